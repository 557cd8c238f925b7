#include "RegexMatch.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <mutex>

namespace {

PCRE2_SPTR16 Units(const QString& s) { return reinterpret_cast<PCRE2_SPTR16>(s.utf16()); }

/** The machine-code stack each thread keeps for its texts: deep enough for a repeat over some 20,000 characters. */
constexpr size_t ThreadStackMax = TRegexMatcher::ThreadStackBytes;

/**
 * A deeper text gets a stack of its own, in proportion to its length: only a match that works
 * its way through the text goes deeper with it, while a recursion that stands still (such as
 * "(?R)") would fill any stack and is caught by the interpreter at once. About twice what a
 * repeat needs per character, up to a repeat over a million characters.
 */
size_t TextStackMax(size_t length)
{
    constexpr size_t perCharacter = 64;
    constexpr size_t largest = 64 * 1024 * 1024;
    return std::min(largest, std::max(ThreadStackMax, length * perCharacter));
}

/** A machine-code stack; only the pages a match touches are used. Null when it cannot be made. */
struct TJitStack {
    explicit TJitStack(size_t max) : Stack(pcre2_jit_stack_create(32 * 1024, max, nullptr)), Max(Stack ? max : 0) {}
    ~TJitStack() { pcre2_jit_stack_free(Stack); }
    TJitStack(const TJitStack&) = delete;
    TJitStack& operator=(const TJitStack&) = delete;

    pcre2_jit_stack* Stack;
    size_t Max;
};

/**
 * This thread's machine-code stack, made at its first match by machine code; one text at a time
 * uses it. Small, so what a thread keeps stays small.
 */
const TJitStack& ThreadJitStack()
{
    thread_local const TJitStack stack(ThreadStackMax);
    return stack;
}

/**
 * The text with each lone surrogate read as U+FFFD: valid UTF-16 of the same length, so that both
 * engines read it alike (each treats invalid UTF in its own way) and no check is needed per match.
 * Shares the text's data when it has no lone surrogate.
 */
QString ValidUtf16(const QString& text)
{
    QString valid = text;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) continue;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        else
            valid[i] = QChar::ReplacementCharacter;
    }
    return valid;
}

} // namespace

/**
 * The compiled pattern and what every match of it reuses: the match context with the limits and
 * the step callout, and the match data. Its address never changes (the matcher holds it by
 * pointer), so the context can carry it to the callout. All of it but Error changes while a text
 * is matched (the machine code is added to Code), so a text is matched under Lock.
 */
struct TRegexMatcher::Impl {
    std::mutex Lock;                        // held for the whole work on one text
    pcre2_code* Code = nullptr;             // owned
    pcre2_match_data* Data = nullptr;       // owned; made for Code
    pcre2_match_context* Context = nullptr; // owned; made once, carries this Impl to Step
    enum class Jit { Untried, Made, Unavailable } Machine = Jit::Untried;
    TRegexEngine Last = TRegexEngine::None;
    size_t LastStack = 0;                   // the largest machine-code stack the last text was given
    std::uint64_t StepsLeft = 0;            // of the text being matched
    std::unique_ptr<TJitStack> TextStack;   // of the text being matched, when the thread's was too small
    QString Error;

    Impl()
    {
        Context = pcre2_match_context_create(nullptr);
        if (!Context) return;
        pcre2_set_match_limit(Context, TRegexMatcher::MatchLimit);
        pcre2_set_depth_limit(Context, TRegexMatcher::DepthLimit);
        pcre2_set_heap_limit(Context, TRegexMatcher::HeapLimitKiB);
        pcre2_set_callout(Context, &Impl::Step, this);
    }
    ~Impl()
    {
        Clear();
        pcre2_match_context_free(Context);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void Clear()
    {
        pcre2_match_data_free(Data);
        Data = nullptr;
        pcre2_code_free(Code);
        Code = nullptr;
        Machine = Jit::Untried;
        Last = TRegexEngine::None;
    }

    /** Whether matching can start: the pattern compiled and its match data and context exist. */
    bool Ready()
    {
        if (!Code || !Context) return false;
        if (!Data) Data = pcre2_match_data_create_from_pattern(Code, nullptr);
        if (Machine == Jit::Untried) {
            // Where machine code cannot be made (no JIT on this machine, no memory for it) the
            // interpreter matches every text, with the same callouts and limits.
            Machine = pcre2_jit_compile(Code, PCRE2_JIT_COMPLETE) == 0 ? Jit::Made : Jit::Unavailable;
        }
        return Data != nullptr;
    }

    /** Starts the budget of a new text. */
    void BeginText(std::uint64_t steps)
    {
        StepsLeft = steps;
        LastStack = 0;
    }
    /** After a text: a stack made for it is let go, so that no thread keeps a large one. */
    void EndText() { TextStack.reset(); }

    /**
     * One match from start of the valid UTF-16 subject. A match that outgrows the thread's
     * machine-code stack is tried again on the text's own, larger one, and one that outgrows
     * that too by the interpreter, which may go deeper within its heap limit; the budget goes on
     * counting.
     */
    int Match(PCRE2_SPTR16 subject, PCRE2_SIZE length, PCRE2_SIZE start)
    {
        if (Machine == Jit::Made) {
            int rc = PCRE2_ERROR_JIT_STACKLIMIT;
            if (!TextStack) rc = MatchOnStack(ThreadJitStack(), subject, length, start);
            if (rc == PCRE2_ERROR_JIT_STACKLIMIT && (TextStack || TextStackMax(length) > ThreadStackMax)) {
                if (!TextStack) TextStack = std::make_unique<TJitStack>(TextStackMax(length));
                rc = MatchOnStack(*TextStack, subject, length, start);
            }
            if (rc != PCRE2_ERROR_JIT_STACKLIMIT) {
                Last = TRegexEngine::MachineCode;
                return rc;
            }
        }
        Last = TRegexEngine::Interpreter;
        return pcre2_match(Code, subject, length, start, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, Data, Context);
    }

    int MatchOnStack(const TJitStack& stack, PCRE2_SPTR16 subject, PCRE2_SIZE length, PCRE2_SIZE start)
    {
        // A stack that could not be made is null: PCRE2 then uses its small one on the machine stack.
        LastStack = std::max(LastStack, stack.Max);
        pcre2_jit_stack_assign(Context, nullptr, stack.Stack);
        return pcre2_match(Code, subject, length, start, PCRE2_NO_UTF_CHECK, Data, Context);
    }

    /** After a failed text: the interpreter's frames may have grown large, and are let go. */
    void DropFrames()
    {
        pcre2_match_data_free(Data);
        Data = nullptr;
    }

    /**
     * Called before every item of the pattern (automatic callouts): one step of the text's budget.
     * PCRE2's own match limit counts again from zero at each start position, so on its own it
     * does not bound the work on a text.
     */
    static int Step(pcre2_callout_block*, void* data)
    {
        auto* self = static_cast<Impl*>(data);
        if (self->StepsLeft == 0) return PCRE2_ERROR_CALLOUT;
        --self->StepsLeft;
        return 0;
    }
};

TRegexMatcher::TRegexMatcher() : d(std::make_unique<Impl>()) {}

TRegexMatcher::TRegexMatcher(const QString& pattern, bool caseless) : TRegexMatcher()
{
    Compile(pattern, caseless);
}

TRegexMatcher::~TRegexMatcher() = default;
TRegexMatcher::TRegexMatcher(TRegexMatcher&& other) noexcept = default;
TRegexMatcher& TRegexMatcher::operator=(TRegexMatcher&& other) noexcept = default;

bool TRegexMatcher::Compile(const QString& pattern, bool caseless)
{
    if (!d) d = std::make_unique<Impl>();
    d->Clear();
    d->Error.clear();
    // UTF mode only tells PCRE2 that the code units are UTF-16 (a surrogate pair is one character,
    // case folding covers all of Unicode); texts are made valid UTF-16 before they are matched, and
    // \C, which could end a match inside a pair, is refused. The automatic callouts count the steps.
    uint32_t options = PCRE2_UTF | PCRE2_NEVER_BACKSLASH_C | PCRE2_AUTO_CALLOUT;
    if (caseless) options |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    d->Code = pcre2_compile(Units(pattern), static_cast<PCRE2_SIZE>(pattern.size()), options, &errorCode,
                            &errorOffset, nullptr);
    if (!d->Code) {
        PCRE2_UCHAR16 message[256];
        const int len = pcre2_get_error_message(errorCode, message, 256);
        d->Error = QStringLiteral("%1 (%2)")
                       .arg(QString::fromUtf16(reinterpret_cast<const char16_t*>(message), len > 0 ? len : 0))
                       .arg(errorOffset);
        return false;
    }
    return true;
}

bool TRegexMatcher::IsValid() const { return d && d->Code; }

QString TRegexMatcher::ErrorText() const { return d ? d->Error : QString(); }

TRegexEngine TRegexMatcher::LastEngine() const
{
    if (!d) return TRegexEngine::None;
    const std::lock_guard lock(d->Lock);
    return d->Last;
}

size_t TRegexMatcher::LastStackLimit() const
{
    if (!d) return 0;
    const std::lock_guard lock(d->Lock);
    return d->LastStack;
}

TRegexResult TRegexMatcher::Test(const QString& text, std::uint64_t steps) const
{
    if (!IsValid()) return TRegexResult::NoMatch;
    const QString subject = ValidUtf16(text);
    const std::lock_guard lock(d->Lock);
    if (!d->Ready()) return TRegexResult::Failed;
    d->BeginText(steps);
    const int rc = d->Match(Units(subject), static_cast<PCRE2_SIZE>(subject.size()), 0);
    d->EndText();
    if (rc >= 0) return TRegexResult::Match;
    if (rc == PCRE2_ERROR_NOMATCH) return TRegexResult::NoMatch;
    d->DropFrames();
    return TRegexResult::Failed;
}

QList<TRegexMatch> TRegexMatcher::FindAll(const QString& text, bool* failed) const
{
    QList<TRegexMatch> result;
    bool stopped = false;
    if (IsValid()) {
        const QString valid = ValidUtf16(text);
        const std::lock_guard lock(d->Lock);
        stopped = !d->Ready();
        d->BeginText(TextSteps);
        const PCRE2_SPTR16 subject = Units(valid);
        const auto length = static_cast<PCRE2_SIZE>(valid.size());
        PCRE2_SIZE start = 0;
        while (!stopped && start <= length) {
            const int rc = d->Match(subject, length, start);
            if (rc == PCRE2_ERROR_NOMATCH) break;
            if (rc < 0) {
                stopped = true;
                d->DropFrames();
                break;
            }
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(d->Data);
            // Only \K inside a lookaround (refused at compile time) could end a match before its start.
            if (ov[0] > ov[1]) break;
            result.append({static_cast<qsizetype>(ov[0]), static_cast<qsizetype>(ov[1] - ov[0])});
            start = ov[1];
            if (ov[0] == ov[1]) {
                // An empty match: the next search starts one character (a whole surrogate pair)
                // further, so no index is reported twice and "x*" cannot stand still.
                if (start >= length) break;
                start += valid[start].isHighSurrogate() && start + 1 < length ? 2 : 1;
            }
        }
        d->EndText();
    }
    if (failed) *failed = stopped;
    return result;
}
