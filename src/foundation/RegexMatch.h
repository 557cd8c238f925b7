#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <memory>

/**
 * One regular-expression match: Index is the 0-based UTF-16 index of its first code unit in the
 * text and Length its length in UTF-16 code units, so text.mid(Index, Length) is the matched text.
 * (These are QString indexes, unlike the 1-based positions of the text helpers.)
 */
struct TRegexMatch {
    qsizetype Index = 0;
    qsizetype Length = 0;
    bool operator==(const TRegexMatch&) const = default;
};

/** Outcome of one test: Failed means a match limit, the text budget or the caller's deadline stopped the search. */
enum class TRegexResult { NoMatch, Match, Failed };

/**
 * A regular expression compiled once by PCRE2 (16-bit library) and matched directly on QString's
 * UTF-16 data. The pattern is compiled with no matching options (no multi-line, single-line,
 * extended or explicit-capture mode), only case folding when asked; the text is read as UTF-16
 * (invalid surrogates are tolerated). All the work on one text (one Test, or one FindAll with all
 * its matches) shares one time budget, besides PCRE2's match and depth limits, so a pattern with
 * catastrophic backtracking ends with Failed instead of freezing the window.
 *
 * The second text matched also compiles the pattern to machine code where PCRE2 can, and every
 * match reuses the matcher's own match data and context. Threads that share a matcher take turns:
 * the work on one text holds it, at most the text budget.
 */
class TRegexMatcher
{
public:
    using Clock = std::chrono::steady_clock;

    /** Limits given to every match; far above what ordinary patterns on fragment texts need. */
    static constexpr unsigned MatchLimit = 1000000;
    static constexpr unsigned DepthLimit = 100000;
    /** The time all matching on one text may take; a paint must not wait much longer. */
    static constexpr std::chrono::milliseconds TextBudget{100};

    TRegexMatcher();
    explicit TRegexMatcher(const QString& pattern, bool caseless = false);
    ~TRegexMatcher();
    TRegexMatcher(TRegexMatcher&& other) noexcept;
    TRegexMatcher& operator=(TRegexMatcher&& other) noexcept;
    TRegexMatcher(const TRegexMatcher&) = delete;
    TRegexMatcher& operator=(const TRegexMatcher&) = delete;

    /** Compiles the pattern, replacing any earlier one; false (and ErrorText) when it does not compile. */
    bool Compile(const QString& pattern, bool caseless = false);
    bool IsValid() const;
    /** PCRE2's message for the last failed compilation, with the 0-based offset of the error. */
    QString ErrorText() const;

    /** Whether the pattern matches anywhere in the text. An invalid matcher gives NoMatch. */
    TRegexResult Test(const QString& text) const;
    /**
     * Test() that also ends at the deadline when it comes before the text budget is spent, so
     * that a caller can give many texts one deadline in all.
     */
    TRegexResult Test(const QString& text, Clock::time_point deadline) const;
    /** Test() == Match: a limit failure counts as no match. */
    bool Matches(const QString& text) const { return Test(text) == TRegexResult::Match; }
    /**
     * All non-overlapping matches from left to right, never two at the same index: after an empty
     * match the search goes on one character further. When a limit or the text budget stops the
     * search, *failed (if given) is set and the matches found before stay in the result;
     * otherwise *failed is cleared.
     */
    QList<TRegexMatch> FindAll(const QString& text, bool* failed = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
