#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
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

/** Outcome of one test: Failed means the text's step budget or one of PCRE2's limits stopped the search. */
enum class TRegexResult { NoMatch, Match, Failed };

/** Which of PCRE2's engines matched a text. */
enum class TRegexEngine { None, MachineCode, Interpreter };

/**
 * A regular expression compiled once by PCRE2 (16-bit library) and matched directly on QString's
 * UTF-16 data. The pattern is compiled with no matching options (no multi-line, single-line,
 * extended or explicit-capture mode), only case folding when asked; \C, which would split a
 * character, is refused. The text is read as UTF-16 in which a lone surrogate reads as U+FFFD
 * (one code unit for one, so indexes stay).
 *
 * All the work on one text (one Test, or one FindAll with all its matches) shares one budget of
 * steps, counted by a callout before every item of the pattern that the match reaches: a pattern
 * with catastrophic backtracking ends with Failed instead of freezing the window, after the same
 * steps on every machine however busy, so a text's answer never depends on the clock. PCRE2's
 * match, depth and heap limits stay as a backstop.
 *
 * The first text matched compiles the pattern to machine code where PCRE2 can, which then matches
 * every text, on a small machine-code stack of the thread's own, or, for a text that outgrows it,
 * on a stack made for the text in proportion to its length and let go after it; a text only goes
 * to the interpreter when it outgrows even that stack (or no machine code can be made), so the
 * engine that answers depends on the pattern and the text alone. A recursion that never moves on
 * (such as "(?R)") thus fills only the small stack before the interpreter stops it. Every match reuses the matcher's own
 * match data and context; threads that share a matcher take turns, one text at a time.
 */
class TRegexMatcher
{
public:
    /**
     * The steps all matching on one text may take: on an ordinary machine about 100 ms of machine
     * code (some five times that in the interpreter), far above what ordinary patterns need.
     */
    static constexpr std::uint64_t TextSteps = 12'000'000;
    /** PCRE2's own limits, a backstop behind the budget: per start position, the interpreter's depth and memory. */
    static constexpr std::uint32_t MatchLimit = 100'000'000;
    static constexpr std::uint32_t DepthLimit = 10'000'000;
    static constexpr std::uint32_t HeapLimitKiB = 64 * 1024;
    /** The machine-code stack each thread keeps: enough for a repeat over some 20,000 characters. */
    static constexpr std::size_t ThreadStackBytes = 1024 * 1024;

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

    /**
     * Whether the pattern matches anywhere in the text, within the given steps (a caller may give
     * less than the text budget, for a short look). An invalid matcher gives NoMatch.
     */
    TRegexResult Test(const QString& text, std::uint64_t steps = TextSteps) const;
    /** Test() == Match: a limit failure counts as no match. */
    bool Matches(const QString& text) const { return Test(text) == TRegexResult::Match; }
    /**
     * All non-overlapping matches from left to right, never two at the same index: after an empty
     * match the search goes on one character further. When the budget or a limit stops the
     * search, *failed (if given) is set and the matches found before stay in the result;
     * otherwise *failed is cleared.
     */
    QList<TRegexMatch> FindAll(const QString& text, bool* failed = nullptr) const;
    /** The engine that last matched a text (None before the first), for the tests and benchmarks. */
    TRegexEngine LastEngine() const;
    /** The largest machine-code stack the last text was given (0 when none), for the tests. */
    std::size_t LastStackLimit() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
