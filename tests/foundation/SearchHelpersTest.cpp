/*
 * Checks the text search type's marked ranges, its validity and its yes/no decision. Two helpers
 * build it in word mode or regular-expression mode. The tests compare HitRanges output, given as
 * start and length pairs, against exact lists. They also check that Matches agrees with the shared
 * MatchSearchWords function for each all-terms and negate setting.
 */
#include "Userfunc_search.h"
#include "Userfunc_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Ranges = QList<TRegexMatch>;

// The constructor takes the term, the pattern flag, the all-terms flag, negate and case
// sensitivity, in the same order the mode test below passes them.
TTextSearch Words(const QString& term, bool caseSensitive = false, bool negate = false)
{
    return TTextSearch(term, false, false, negate, caseSensitive);
}

TTextSearch Pattern(const QString& term, bool caseSensitive = false)
{
    return TTextSearch(term, true, false, false, caseSensitive);
}

TEST(TextSearch, WordPassesMarkEachTermFromWhereTheLastPassEnded)
{
    // Pass 1 from 0: "ab" at 0, "b" at 1 -> next pass from 2; pass 2: "ab" at 3, "b" at 4; pass 3 finds none.
    EXPECT_EQ(Words(u"ab b"_s).HitRanges(u"abxab"_s), (Ranges{{0, 2}, {1, 1}, {3, 2}, {4, 1}}));
    // An occurrence starting inside the last pass's span is skipped.
    EXPECT_EQ(Words(u"aa"_s).HitRanges(u"aaa"_s), (Ranges{{0, 2}}));
    EXPECT_EQ(Words(u"A"_s).HitRanges(u"xaXA"_s), (Ranges{{1, 1}, {3, 1}}));
    // Case-sensitive, so the lower-case "a" at 1 is not marked.
    EXPECT_EQ(Words(u"A"_s, true).HitRanges(u"xaXA"_s), (Ranges{{3, 1}}));
}

TEST(TextSearch, NothingIsMarkedForAnEmptyTermOrANegatedSearch)
{
    EXPECT_TRUE(Words(QString()).HitRanges(u"abc"_s).isEmpty());
    EXPECT_TRUE(Words(u"b"_s, false, true).HitRanges(u"abc"_s).isEmpty());
    // Blanks alone give no terms: no pass can run forever on an empty one.
    EXPECT_TRUE(Words(u"   "_s).HitRanges(u"a b"_s).isEmpty());
    // The ideographic space U+3000 counts as a blank too.
    EXPECT_TRUE(Words(u"\u3000"_s).HitRanges(u"a b"_s).isEmpty());
}

TEST(TextSearch, PatternsThatMatchEmptyEndAndMarkOnlyRealMatches)
{
    // The empty matches at 0 and 3 are not marked; only the run "xx" at 1 and the "x" at 4 are.
    EXPECT_EQ(Pattern(u"x*"_s).HitRanges(u"axxbx"_s), (Ranges{{1, 2}, {4, 1}}));
    EXPECT_TRUE(Pattern(u"x*"_s).HitRanges(u"abc"_s).isEmpty());
    // Matches still succeeds, because the pattern matches the empty text at 0.
    EXPECT_TRUE(Pattern(u"x*"_s).Matches(u"abc"_s));
    EXPECT_TRUE(Pattern(u"^"_s).HitRanges(u"abc"_s).isEmpty());
    EXPECT_EQ(Pattern(u"B"_s).HitRanges(u"abcb"_s), (Ranges{{1, 1}, {3, 1}}));
    EXPECT_EQ(Pattern(u"B"_s, true).HitRanges(u"abcb"_s), Ranges{});
}

TEST(TextSearch, AnInvalidPatternIsReportedAndMatchesNothing)
{
    const TTextSearch bad = Pattern(u"a("_s);
    EXPECT_FALSE(bad.IsValid());
    EXPECT_FALSE(bad.ErrorText().isEmpty());
    // An invalid pattern matches nothing, not even its own text.
    EXPECT_FALSE(bad.Matches(u"a("_s));
    EXPECT_TRUE(bad.HitRanges(u"a("_s).isEmpty());
    // In word mode the same text is a plain word and is valid.
    EXPECT_TRUE(Words(u"a("_s).IsValid());
}

TEST(TextSearch, TheModesDecideLikeTheSharedWordMatch)
{
    struct Case { bool all, negate; bool expected; };
    // "red blue" against a text holding only "red".
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, true}, {true, true, false}};
    for (const Case& c : cases) {
        const TTextSearch search(u"red blue"_s, false, c.all, c.negate, false);
        // Streaming the two flags names the failing case.
        EXPECT_EQ(search.Matches(u"a RED car"_s), c.expected) << c.all << c.negate;
        EXPECT_EQ(MatchSearchWords(u"red blue"_s, u"a RED car"_s, c.all, c.negate, false), c.expected);
    }
}

} // namespace
