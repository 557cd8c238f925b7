#pragma once

#include "RegexMatch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

/**
 * One search of the find commands, prepared once for many texts: the word search of modes 0-3
 * (the terms of SplitSearchWords, any or all of them, each found or, negated, missing) or a
 * regular expression (mode 4) compiled once. Case is ignored (UpperSameLength) unless
 * caseSensitive. An empty term passes every text in either kind.
 */
class TTextSearch {
public:
    TTextSearch(const QString& term, bool regex, bool allTerms, bool negate, bool caseSensitive);
    /** The search that the settings object's flags describe (SearchRegex, SearchAll, SearchNegate, SearchCase). */
    static TTextSearch FromSettings(const QString& term);

    const QString& Term() const { return mTerm; }
    bool IsRegex() const { return mRegex; }
    bool IsCaseSensitive() const { return mCaseSensitive; }
    /** False only for a regular expression that does not compile. */
    bool IsValid() const;
    /** The compiler's message for a pattern that does not compile; empty otherwise. */
    QString ErrorText() const;
    /** Whether the text passes. A pattern stopped by its match limits counts as no match. */
    bool Matches(const QString& text) const;
    /**
     * Whether the text passes, or Failed when a pattern was stopped within the given steps or by
     * its limits (see TRegexMatcher::Test); a word search never fails.
     */
    TRegexResult Test(const QString& text, std::uint64_t steps = TRegexMatcher::TextSteps) const;
    /**
     * The parts of the text to highlight, in the order they were found (0-based UTF-16 index and
     * length, never empty): every match of a pattern; for words, the highlight passes, each pass
     * taking every term's next occurrence from its start and the next pass starting at the
     * farthest end marked. None for an empty term, a negated word search or an invalid pattern.
     */
    QList<TRegexMatch> HitRanges(const QString& text) const;

private:
    QString mTerm;
    bool mRegex;
    bool mAllTerms;
    bool mNegate;
    bool mCaseSensitive;
    QStringList mWords;     // the terms, upper-cased unless case-sensitive; empty ones dropped
    TRegexMatcher mMatcher; // regex mode: the compiled term
};

/**
 * The search whose hits a selected card highlights: EnvData->SearchText as words or, with
 * SearchRegex, a regular expression, case by SearchCase. Compiled once and shared by every card
 * until one of the three changes (one search per find, not one per card); each thread keeps its own.
 */
const TTextSearch& HighlightSearch();

/**
 * One search over many texts with one time limit for all its matching, so that a pattern slow on
 * every text cannot hold the window. The clock is read between texts only: while the matching has
 * taken less than the limit, each text gets the matcher's full step budget; after that, only a
 * short look (GlanceSteps), so the texts the pattern is quick on are still matched. Either way a
 * text's answer is counted in steps, never cut by the clock. A text the pattern could not finish
 * counts as a miss and as unsearched. Word searches are never timed.
 */
class TSearchRun {
public:
    /** The steps of a short look: enough for a pattern that is quick on the text. */
    static constexpr std::uint64_t GlanceSteps = 4096;

    TSearchRun(const TTextSearch& search, std::chrono::milliseconds limit) : mSearch(search), mLeft(limit) {}

    bool Matches(const QString& text);
    /** The texts left unsearched so far. */
    int Unsearched() const { return mUnsearched; }

private:
    const TTextSearch& mSearch;
    std::chrono::steady_clock::duration mLeft; // matching time left; at or below zero, only short looks
    int mUnsearched = 0;
};
