#include "RegexMatch.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace {

PCRE2_SPTR16 Units(const QString& s) { return reinterpret_cast<PCRE2_SPTR16>(s.utf16()); }

/** The machine-code stack may grow to this; deeper matches go to the interpreter instead. */
constexpr size_t JitStackMax = 1024 * 1024;

} // namespace

/**
 * The compiled pattern and what every match of it reuses: the match context with the limits, the
 * budget callout and the machine-code stack, and the match data. Its address never changes (the
 * matcher holds it by pointer), so the context can carry it to the callout. All of it but Error
 * changes while a text is matched (the machine code is added to Code), so a text is matched
 * under Lock.
 */
struct TRegexMatcher::Impl {
    std::mutex Lock;                        // held for the whole work on one text
    pcre2_code* Code = nullptr;             // owned
    pcre2_match_data* Data = nullptr;       // owned; made for Code
    pcre2_match_context* Context = nullptr; // owned; made once, carries this Impl to Step
    pcre2_jit_stack* JitStack = nullptr;    // owned; made with the machine code
    int Texts = 0;                          // texts matched since the pattern was compiled
    QString Error;

    // The budget of the text being matched (see BeginText and Step).
    Clock::time_point Latest;   // the caller's deadline
    Clock::time_point Deadline; // the text's own, from the first clock reading on
    bool Timing = false;
    std::uint32_t Steps = 0;

    Impl()
    {
        Context = pcre2_match_context_create(nullptr);
        if (!Context) return;
        pcre2_set_match_limit(Context, TRegexMatcher::MatchLimit);
        pcre2_set_depth_limit(Context, TRegexMatcher::DepthLimit);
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
        if (Context) pcre2_jit_stack_assign(Context, nullptr, nullptr);
        pcre2_jit_stack_free(JitStack);
        JitStack = nullptr;
        Texts = 0;
    }

    /** Whether matching can start: the pattern compiled and its match data and context exist. */
    bool Ready()
    {
        if (!Code || !Context) return false;
        if (!Data) Data = pcre2_match_data_create_from_pattern(Code, nullptr);
        if (Texts < 2 && ++Texts == 2) {
            // Machine code pays once a pattern meets a second text; a pattern checked for validity
            // or tried on one text does not wait for it. Where it cannot be made (no JIT, an item
            // it does not take) the interpreter matches, with the same callouts and limits.
            if (pcre2_jit_compile(Code, PCRE2_JIT_COMPLETE) == 0) {
                JitStack = pcre2_jit_stack_create(32 * 1024, JitStackMax, nullptr);
                if (JitStack) pcre2_jit_stack_assign(Context, nullptr, JitStack);
            }
        }
        return Data != nullptr;
    }

    /** Starts the budget of a new text: it ends TextBudget after it starts, or at latest. */
    void BeginText(Clock::time_point latest)
    {
        Latest = latest;
        Timing = false;
        Steps = 0;
    }

    /** One match from start; a stack the machine code outgrew is retried by the interpreter. */
    int Match(PCRE2_SPTR16 subject, PCRE2_SIZE length, PCRE2_SIZE start)
    {
        int rc = pcre2_match(Code, subject, length, start, 0, Data, Context);
        // The depth limit may allow the interpreter deeper than the machine-code stack goes; the
        // budget goes on counting.
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT) rc = pcre2_match(Code, subject, length, start, PCRE2_NO_JIT, Data, Context);
        return rc;
    }

    /** After a failed text: the interpreter's frames may have grown large, and are let go. */
    void DropFrames()
    {
        pcre2_match_data_free(Data);
        Data = nullptr;
    }

    /**
     * Called before every item of the pattern (automatic callouts): ends the match when the
     * text's time is up. PCRE2's own match limit counts again from zero at each start position
     * and for each call, so on its own it does not bound the time a text takes.
     */
    static int Step(pcre2_callout_block*, void* data)
    {
        auto* self = static_cast<Impl*>(data);
        // Reading the clock at every step would cost more than most steps; most texts are done
        // before the first reading, which starts the text's budget.
        if ((++self->Steps & 0xFF) != 0) return 0;
        const Clock::time_point now = Clock::now();
        if (!self->Timing) {
            self->Timing = true;
            self->Deadline = std::min(now + TRegexMatcher::TextBudget, self->Latest);
        }
        return now < self->Deadline ? 0 : PCRE2_ERROR_CALLOUT;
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
    // case folding covers all of Unicode); MATCH_INVALID_UTF keeps a lone surrogate in a text from
    // turning every match into an error. The automatic callouts let the text budget end a match.
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_AUTO_CALLOUT;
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

TRegexResult TRegexMatcher::Test(const QString& text) const { return Test(text, Clock::time_point::max()); }

TRegexResult TRegexMatcher::Test(const QString& text, Clock::time_point deadline) const
{
    if (!IsValid()) return TRegexResult::NoMatch;
    const std::lock_guard lock(d->Lock);
    if (!d->Ready()) return TRegexResult::Failed;
    d->BeginText(deadline);
    const int rc = d->Match(Units(text), static_cast<PCRE2_SIZE>(text.size()), 0);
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
        const std::lock_guard lock(d->Lock);
        stopped = !d->Ready();
        d->BeginText(Clock::time_point::max());
        const PCRE2_SPTR16 subject = Units(text);
        const auto length = static_cast<PCRE2_SIZE>(text.size());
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
                start += text[start].isHighSurrogate() && start + 1 < length && text[start + 1].isLowSurrogate() ? 2 : 1;
            }
        }
    }
    if (failed) *failed = stopped;
    return result;
}
