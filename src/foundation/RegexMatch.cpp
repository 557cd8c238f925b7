#include "RegexMatch.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

struct TRegexMatcher::Impl {
    pcre2_code* Code = nullptr; // owned
    pcre2_match_context* Context = nullptr; // owned
    QString Error;

    ~Impl() { Clear(); }

    void Clear()
    {
        pcre2_code_free(Code);
        pcre2_match_context_free(Context);
        Code = nullptr;
        Context = nullptr;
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
    // turning every match into an error.
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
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
    d->Context = pcre2_match_context_create(nullptr);
    if (!d->Context) {
        d->Clear();
        d->Error = QStringLiteral("out of memory");
        return false;
    }
    pcre2_set_match_limit(d->Context, MatchLimit);
    pcre2_set_depth_limit(d->Context, DepthLimit);
    return true;
}

bool TRegexMatcher::IsValid() const { return d && d->Code; }

QString TRegexMatcher::ErrorText() const { return d ? d->Error : QString(); }

TRegexResult TRegexMatcher::Test(const QString& text) const
{
    if (!IsValid()) return TRegexResult::NoMatch;
    MatchData md(d->Code);
    if (!md.Data) return TRegexResult::Failed;
    const int rc = pcre2_match(d->Code, Units(text), static_cast<PCRE2_SIZE>(text.size()), 0, 0, md.Data,
                               d->Context);
    if (rc >= 0) return TRegexResult::Match;
    return rc == PCRE2_ERROR_NOMATCH ? TRegexResult::NoMatch : TRegexResult::Failed;
}

QList<TRegexMatch> TRegexMatcher::FindAll(const QString& text, bool* failed) const
{
    QList<TRegexMatch> result;
    bool stopped = false;
    if (IsValid()) {
        MatchData md(d->Code);
        stopped = !md.Data;
        const PCRE2_SPTR16 subject = Units(text);
        const auto length = static_cast<PCRE2_SIZE>(text.size());
        PCRE2_SIZE start = 0;
        uint32_t flags = 0;
        while (!stopped && start <= length) {
            const int rc = pcre2_match(d->Code, subject, length, start, flags, md.Data, d->Context);
            if (rc == PCRE2_ERROR_NOMATCH) {
                if (flags == 0) break;
                // No non-empty match at the place of an empty one: step over one character
                // (a whole surrogate pair) and search on.
                flags = 0;
                if (start >= length) break;
                start += (text[start].isHighSurrogate() && start + 1 < length && text[start + 1].isLowSurrogate())
                             ? 2 : 1;
                continue;
            }
            if (rc < 0) {
                stopped = true;
                break;
            }
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.Data);
            // Only \K inside a lookaround (refused at compile time) could end a match before its start.
            if (ov[0] > ov[1]) break;
            result.append({static_cast<qsizetype>(ov[0]), static_cast<qsizetype>(ov[1] - ov[0])});
            start = ov[1];
            flags = ov[0] == ov[1] ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
        }
    }
    if (failed) *failed = stopped;
    return result;
}
