/*
 * Runs the searches of the find commands. TTextSearch prepares a term once, as upper-cased words
 * or a compiled pattern, then tests texts and reports highlight ranges. TSearchRun applies one
 * search to a batch of texts under a single time limit. HighlightSearch keeps one search per
 * thread and rebuilds it only when the settings it reads change.
 */
#include "Userfunc_search.h"

#include "Envdata.h"
#include "Userfunc_text.h"

#include <algorithm>
#include <optional>

TTextSearch::TTextSearch(const QString& term, bool regex, bool allTerms, bool negate, bool caseSensitive)
    : mTerm(term), mRegex(regex), mAllTerms(allTerms), mNegate(negate), mCaseSensitive(caseSensitive)
{
    if (mRegex) {
        // A pattern leaves mWords empty; Test and HitRanges take the pattern path whenever mRegex
        // is set.
        mMatcher.Compile(term, !caseSensitive);
        return;
    }
    SplitSearchWords(term, mWords);
    mWords.removeAll(QString());
    if (!caseSensitive)
        for (QString& w : mWords) w = UpperSameLength(w);
}

TTextSearch TTextSearch::FromSettings(const QString& term)
{
    return TTextSearch(term, EnvData->SearchRegex, EnvData->SearchAll, EnvData->SearchNegate, EnvData->SearchCase);
}

const TTextSearch& HighlightSearch()
{
    // The highlight neither negates nor needs every term: those only decide which cards are found.
    thread_local std::optional<TTextSearch> search;
    const QString& term = EnvData->SearchText;
    const bool regex = EnvData->SearchRegex, caseSensitive = EnvData->SearchCase;
    // emplace rebuilds the search in the same storage, so a reference returned earlier then refers
    // to the new search.
    if (!search || search->Term() != term || search->IsRegex() != regex || search->IsCaseSensitive() != caseSensitive)
        search.emplace(term, regex, false, false, caseSensitive);
    return *search;
}

bool TTextSearch::IsValid() const { return !mRegex || mMatcher.IsValid(); }

QString TTextSearch::ErrorText() const { return mRegex ? mMatcher.ErrorText() : QString(); }

bool TSearchRun::Matches(const QString& text)
{
    if (!mSearch.IsRegex()) return mSearch.Matches(text);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // The time left is checked before each text. The text that crosses the limit still gets the
    // full step budget; only the texts after it get the short look.
    const std::uint64_t steps = mLeft > Clock::duration::zero() ? TRegexMatcher::TextSteps : GlanceSteps;
    const TRegexResult result = mSearch.Test(text, steps);
    mLeft -= Clock::now() - start;
    if (result == TRegexResult::Failed) ++mUnsearched;
    return result == TRegexResult::Match;
}

bool TTextSearch::Matches(const QString& text) const { return Test(text) == TRegexResult::Match; }

TRegexResult TTextSearch::Test(const QString& text, std::uint64_t steps) const
{
    // An empty term passes even a negated search.
    if (mTerm.isEmpty()) return TRegexResult::Match;
    if (mRegex) return mMatcher.Test(text, steps);
    const QString haystack = mCaseSensitive ? text : UpperSameLength(text);
    auto result = [](bool passes) { return passes ? TRegexResult::Match : TRegexResult::NoMatch; };
    // A term made only of blanks leaves no words, so the result falls to mAllTerms: an all-terms
    // search passes and an any-term search fails.
    for (const QString& word : mWords) {
        const bool passes = haystack.contains(word) != mNegate;
        if (mAllTerms && !passes) return result(false);
        if (!mAllTerms && passes) return result(true);
    }
    // No term decided: every term passed (all terms), or none did (any term).
    return result(mAllTerms);
}

QList<TRegexMatch> TTextSearch::HitRanges(const QString& text) const
{
    QList<TRegexMatch> ranges;
    if (mTerm.isEmpty() || text.isEmpty()) return ranges;
    if (mRegex) {
        // Zero-length matches are dropped because they would mark nothing.
        for (const TRegexMatch& m : mMatcher.FindAll(text))
            if (m.Length > 0) ranges.append(m);
        return ranges;
    }
    if (mNegate) return ranges;
    const QString haystack = mCaseSensitive ? text : UpperSameLength(text);
    qsizetype from = 0;
    for (;;) {
        // Example: with the words "A" and "Z" in "AAZ", the first pass marks A at 0 and Z at 2.
        // The next pass starts at 3, so the A at 1 is not marked.
        qsizetype farthest = -1;
        for (const QString& word : mWords) {
            const qsizetype at = haystack.indexOf(word, from);
            if (at < 0) continue;
            ranges.append({at, word.size()});
            farthest = std::max(farthest, at + word.size());
        }
        // Words are never empty, so every pass that finds something moves on.
        if (farthest <= from) return ranges;
        from = farthest;
    }
}
