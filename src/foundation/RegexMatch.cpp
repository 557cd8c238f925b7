#include "RegexMatch.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <chrono>
#include <cstdint>

struct TRegexMatcher::Impl {
    pcre2_code* Code = nullptr; // owned
    QString Error;

    ~Impl() { Clear(); }

    void Clear()
    {
        pcre2_code_free(Code);
        Code = nullptr;
    }
};

namespace {

PCRE2_SPTR16 Units(const QString& s) { return reinterpret_cast<PCRE2_SPTR16>(s.utf16()); }

/** Match data that frees itself. */
struct MatchData {
    pcre2_match_data* Data;
    explicit MatchData(const pcre2_code* code) : Data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(Data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
};

/**
 * The work allowed on one text: every match on it, from every start position, shares one
 * deadline. PCRE2's own match limit counts again from zero at each start position and for each
 * call, so on its own it does not bound the time a text takes.
 */
class TTextBudget {
public:
    using Clock = std::chrono::steady_clock;

    TTextBudget() : mDeadline(Clock::now() + TRegexMatcher::TextBudget), mContext(pcre2_match_context_create(nullptr))
    {
        if (!mContext) return;
        pcre2_set_match_limit(mContext, TRegexMatcher::MatchLimit);
        pcre2_set_depth_limit(mContext, TRegexMatcher::DepthLimit);
        pcre2_set_callout(mContext, &TTextBudget::Step, this);
    }
    ~TTextBudget() { pcre2_match_context_free(mContext); }
    TTextBudget(const TTextBudget&) = delete;
    TTextBudget& operator=(const TTextBudget&) = delete;

    /** The match context that carries the limits and the budget; null when out of memory. */
    pcre2_match_context* Context() const { return mContext; }

private:
    /** Called before every item of the pattern (automatic callouts): ends the match when time is up. */
    static int Step(pcre2_callout_block*, void* data)
    {
        auto* self = static_cast<TTextBudget*>(data);
        // Reading the clock at every step would cost more than most steps.
        if ((++self->mSteps & 0xFF) != 0) return 0;
        return Clock::now() < self->mDeadline ? 0 : PCRE2_ERROR_CALLOUT;
    }

    Clock::time_point mDeadline;
    std::uint64_t mSteps = 0;
    pcre2_match_context* mContext; // owned
};

} // namespace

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

TRegexResult TRegexMatcher::Test(const QString& text) const
{
    if (!IsValid()) return TRegexResult::NoMatch;
    const TTextBudget budget;
    MatchData md(d->Code);
    if (!md.Data || !budget.Context()) return TRegexResult::Failed;
    const int rc = pcre2_match(d->Code, Units(text), static_cast<PCRE2_SIZE>(text.size()), 0, 0, md.Data,
                               budget.Context());
    if (rc >= 0) return TRegexResult::Match;
    return rc == PCRE2_ERROR_NOMATCH ? TRegexResult::NoMatch : TRegexResult::Failed;
}

QList<TRegexMatch> TRegexMatcher::FindAll(const QString& text, bool* failed) const
{
    QList<TRegexMatch> result;
    bool stopped = false;
    if (IsValid()) {
        const TTextBudget budget;
        MatchData md(d->Code);
        stopped = !md.Data || !budget.Context();
        const PCRE2_SPTR16 subject = Units(text);
        const auto length = static_cast<PCRE2_SIZE>(text.size());
        PCRE2_SIZE start = 0;
        while (!stopped && start <= length) {
            const int rc = pcre2_match(d->Code, subject, length, start, 0, md.Data, budget.Context());
            if (rc == PCRE2_ERROR_NOMATCH) break;
            if (rc < 0) {
                stopped = true;
                break;
            }
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.Data);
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
