#include "RegexMatch.h"
#include "Userfunc_text.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

/** Whether this PCRE2 can make machine code at all. */
bool MachineCodeAvailable()
{
    uint32_t jit = 0;
    return pcre2_config(PCRE2_CONFIG_JIT, &jit) >= 0 && jit != 0;
}

/** The fewest steps in which the matcher answers the text (past them, Failed gives way to its answer). */
std::uint64_t StepsNeeded(const TRegexMatcher& rx, const QString& text)
{
    std::uint64_t low = 0, high = TRegexMatcher::TextSteps;
    while (low < high) {
        const std::uint64_t mid = low + (high - low) / 2;
        if (rx.Test(text, mid) == TRegexResult::Failed)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

TEST(RegexMatcher, FindsAllMatchesWithZeroBasedIndexes)
{
    struct Case { QString pattern, text; QList<TRegexMatch> matches; };
    const Case cases[] = {
        {u"ab"_s, u"xabyab"_s, {{1, 2}, {4, 2}}},
        {u"a+"_s, u"caaab a"_s, {{1, 3}, {6, 1}}},
        {u"x*"_s, u"ab"_s, {{0, 0}, {1, 0}, {2, 0}}},
        {u"x*"_s, u"xa"_s, {{0, 1}, {1, 0}, {2, 0}}},
        {u"日本"_s, u"ここは日本、日本"_s, {{3, 2}, {6, 2}}},
        {u"^b"_s, u"a\nb"_s, {}},        // no multi-line mode
        {u"a.b"_s, u"a\nb"_s, {}},       // no single-line mode
        {u"a b"_s, u"ab a b"_s, {{3, 3}}}, // no extended mode
        {u"."_s, QString::fromUtf16(u"𐐨a"), {{0, 2}, {2, 1}}}, // a surrogate pair is one character
        {u"z"_s, u"abc"_s, {}},
        // After an empty match the search moves on: never a second match at the same index.
        {u"|a"_s, u"ab"_s, {{0, 0}, {1, 0}, {2, 0}}},
        {u"x*|."_s, QString::fromUtf16(u"𐐨x"), {{0, 0}, {2, 1}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString() + " in " + c.text.toStdString());
        const TRegexMatcher rx(c.pattern);
        ASSERT_TRUE(rx.IsValid()) << rx.ErrorText().toStdString();
        bool failed = true;
        EXPECT_EQ(rx.FindAll(c.text, &failed), c.matches);
        EXPECT_FALSE(failed);
        EXPECT_EQ(rx.Test(c.text), c.matches.isEmpty() ? TRegexResult::NoMatch : TRegexResult::Match);
    }
}

TEST(RegexMatcher, CaseFoldingOnlyWhenAsked)
{
    EXPECT_FALSE(TRegexMatcher(u"abc"_s).Matches(u"ABC"_s));
    EXPECT_TRUE(TRegexMatcher(u"abc"_s, true).Matches(u"xABC"_s));
    EXPECT_TRUE(TRegexMatcher(u"ａｂ"_s, true).Matches(u"ＡＢ"_s));
}

TEST(RegexMatcher, InvalidPatternsAreRejected)
{
    // \C would match half of a surrogate pair.
    for (const QString& pattern : {u"("_s, u"a)"_s, u"[a"_s, u"*a"_s, u"a{2,1}"_s, u"\\"_s, u"a\\C"_s}) {
        EXPECT_FALSE(IsValidRegEx(pattern)) << pattern.toStdString();
        const TRegexMatcher rx(pattern);
        EXPECT_FALSE(rx.IsValid());
        EXPECT_FALSE(rx.ErrorText().isEmpty());
        EXPECT_EQ(rx.Test(u"a"_s), TRegexResult::NoMatch);
        EXPECT_TRUE(rx.FindAll(u"a"_s).isEmpty());
    }
    EXPECT_FALSE(IsValidRegEx(QString()));
    EXPECT_TRUE(IsValidRegEx(u"a(b|c)*\\d"_s));
    EXPECT_TRUE(IsValidRegEx(u"[あ-ん]+"_s));
}

TEST(RegexMatcher, CatastrophicBacktrackingStopsAtTheBudget)
{
    const QString text = QString(5000, u'a') + u'b';
    const TRegexMatcher rx(u"(a+)+$"_s);
    ASSERT_TRUE(rx.IsValid());
    EXPECT_EQ(rx.Test(text), TRegexResult::Failed);
    EXPECT_FALSE(rx.Matches(text));
    bool failed = false;
    EXPECT_TRUE(rx.FindAll(text, &failed).isEmpty());
    EXPECT_TRUE(failed);

    // The same matcher still works on ordinary text afterwards.
    EXPECT_EQ(rx.FindAll(u"baa"_s), (QList<TRegexMatch>{{1, 2}}));
}

TEST(RegexMatcher, OneBudgetForAllWorkOnAText)
{
    // PCRE2's match limit counts anew at each start position: here every one of the 1,000 stays
    // under it, and the whole search would take seconds without a budget for the text. The
    // budget ends it the same way on every machine, busy or idle.
    const QString text(1000, u'a');
    const TRegexMatcher rx(u"(a|aa){1,18}[bc]"_s);
    ASSERT_TRUE(rx.IsValid());
    EXPECT_EQ(rx.Test(text), TRegexResult::Failed);
    bool failed = false;
    EXPECT_TRUE(rx.FindAll(text, &failed).isEmpty());
    EXPECT_TRUE(failed);

    // Empty repeats that used to be searched for a non-empty match at the same place.
    const TRegexMatcher empty(u"(|){1,1000}"_s);
    ASSERT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.FindAll(QString(), &failed), (QList<TRegexMatch>{{0, 0}}));
    EXPECT_FALSE(failed);
    EXPECT_EQ(empty.FindAll(u"ab"_s, &failed), (QList<TRegexMatch>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_FALSE(failed);
}

TEST(RegexMatcher, OneMatcherServesManyTextsInTurn)
{
    // The match data is reused from text to text: every answer must still be the one a fresh
    // matcher gives.
    const TRegexMatcher rx(u"(a|b)*c"_s);
    ASSERT_TRUE(rx.IsValid());
    EXPECT_EQ(rx.LastEngine(), TRegexEngine::None);
    const QString texts[] = {u"xxabcy"_s, u"c"_s, u"ab"_s, u"ccabc"_s, QString(), u"bac"_s};
    for (int round = 0; round < 2; ++round)
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            const TRegexMatcher fresh(u"(a|b)*c"_s);
            EXPECT_EQ(rx.FindAll(text), fresh.FindAll(text));
            EXPECT_EQ(rx.Test(text), fresh.Test(text));
        }

    // So deep a match needs a large machine-code stack; it gets one and stays in machine code.
    const QString deep = QString(32000, u'a') + u'c';
    const TRegexEngine expected = MachineCodeAvailable() ? TRegexEngine::MachineCode : TRegexEngine::Interpreter;
    bool failed = true;
    EXPECT_EQ(rx.FindAll(deep, &failed), (QList<TRegexMatch>{{0, 32001}}));
    EXPECT_FALSE(failed);
    EXPECT_EQ(rx.LastEngine(), expected);
    EXPECT_EQ(rx.Test(deep), TRegexResult::Match);
    EXPECT_EQ(rx.LastEngine(), expected);
}

TEST(RegexMatcher, AMatchDeeperThanTheMachineCodeStackGoesToTheInterpreter)
{
    // Two million repeats outgrow the machine-code stack, and the interpreter's memory limit
    // after it: the text fails, the same way each time, and shorter ones still match.
    if (!MachineCodeAvailable()) GTEST_SKIP() << "no machine code on this machine";
    const TRegexMatcher rx(u"(a|b)*c"_s);
    const QString deep = QString(2000000, u'a') + u'c';
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(rx.Test(deep), TRegexResult::Failed);
        EXPECT_EQ(rx.LastEngine(), TRegexEngine::Interpreter);
        EXPECT_EQ(rx.Test(u"abc"_s), TRegexResult::Match);
        EXPECT_EQ(rx.LastEngine(), TRegexEngine::MachineCode);
    }
}

TEST(RegexMatcher, ARecursionThatStandsStillFillsOnlyTheSmallStack)
{
    // "(?R)" recurses without moving on: on any stack it would run until the stack is full. The
    // thread's small stack is all it gets before the interpreter stops it, at its first search
    // as at every later one, on any thread.
    if (!MachineCodeAvailable()) GTEST_SKIP() << "no machine code on this machine";
    const auto search = [] {
        for (const QString& pattern : {u"(?R)"_s, u"a|(?R)"_s}) {
            SCOPED_TRACE(pattern.toStdString());
            const TRegexMatcher rx(pattern);
            ASSERT_TRUE(rx.IsValid());
            for (const QString& text : {u"xyz"_s, QString(100, u'x'), QString()}) {
                EXPECT_EQ(rx.Test(text), TRegexResult::Failed);
                EXPECT_EQ(rx.LastStackLimit(), TRegexMatcher::ThreadStackBytes);
                bool failed = false;
                EXPECT_TRUE(rx.FindAll(text, &failed).isEmpty());
                EXPECT_TRUE(failed);
                EXPECT_EQ(rx.LastStackLimit(), TRegexMatcher::ThreadStackBytes);
            }
        }
    };
    search();
    std::thread other(search);
    other.join();
}

TEST(RegexMatcher, ALargerStackIsMadeForADeepTextAlone)
{
    // A repeat over 32,000 characters outgrows the thread's stack: the text gets one in
    // proportion to its length, and the next short text is back on the small one.
    if (!MachineCodeAvailable()) GTEST_SKIP() << "no machine code on this machine";
    const TRegexMatcher rx(u"(a|b)*c"_s);
    const QString deep = QString(32000, u'a') + u'c';
    EXPECT_EQ(rx.Test(deep), TRegexResult::Match);
    EXPECT_EQ(rx.LastEngine(), TRegexEngine::MachineCode);
    EXPECT_GT(rx.LastStackLimit(), TRegexMatcher::ThreadStackBytes);
    EXPECT_LE(rx.LastStackLimit(), std::size_t(deep.size()) * 64);
    EXPECT_EQ(rx.FindAll(u"xabc"_s), (QList<TRegexMatch>{{1, 3}}));
    EXPECT_EQ(rx.LastStackLimit(), TRegexMatcher::ThreadStackBytes);
    EXPECT_EQ(rx.LastEngine(), TRegexEngine::MachineCode);
}

TEST(RegexMatcher, TheBudgetIsCountedInStepsAlikeWhereverTheTextStands)
{
    // The steps a text takes are its own: the same for a fresh matcher and for one that has
    // matched, failed on and given short looks to other texts before. One step fewer, and it fails.
    const QString pattern = u"(a|aa){1,18}[bc]"_s;
    const QString text(12, u'a');
    const TRegexMatcher first(pattern);
    const std::uint64_t needed = StepsNeeded(first, text);
    EXPECT_GT(needed, 1000u);
    const TRegexMatcher used(pattern);
    EXPECT_EQ(used.Test(QString(1000, u'a')), TRegexResult::Failed);
    EXPECT_EQ(used.Test(u"aab"_s, 50), TRegexResult::Match);
    EXPECT_EQ(used.Test(QString(30, u'a'), 10), TRegexResult::Failed);
    for (const TRegexMatcher* rx : {&first, &used}) {
        EXPECT_EQ(rx->Test(text, needed), TRegexResult::NoMatch);
        EXPECT_EQ(rx->Test(text, needed - 1), TRegexResult::Failed);
        EXPECT_EQ(rx->Test(text), TRegexResult::NoMatch);
    }
}

TEST(RegexMatcher, ALoneSurrogateReadsAsAReplacementCharacter)
{
    // A lone surrogate is one character that no pattern item but "." and U+FFFD matches, and the
    // text ends after it. PCRE2's interpreter and its machine code each read invalid UTF-16 their
    // own way (the interpreter found no end of text after it); the matcher gives both the same
    // valid text, so its first answer and its later ones agree.
    const QChar high(0xD800), low(0xDC00);
    struct Case { QString pattern, text; QList<TRegexMatch> matches; };
    const Case cases[] = {
        {u"$"_s, u"ab"_s + high, {{3, 0}}},
        {u"b$"_s, u"ab"_s + low, {}},
        {u"."_s, QString(low) + high + u'a', {{0, 1}, {1, 1}, {2, 1}}},
        {u"\\x{FFFD}"_s, u"a"_s + low, {{1, 1}}},
        {u"a\\x{FFFD}*$"_s, u"a"_s + high + high, {{0, 3}}},
        {u"x*"_s, QString(high) + u'b', {{0, 0}, {1, 0}, {2, 0}}},
        {u"."_s, QString::fromUtf16(u"𐐨") + high, {{0, 2}, {2, 1}}}, // the pair stays one character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        const TRegexMatcher rx(c.pattern);
        ASSERT_TRUE(rx.IsValid()) << rx.ErrorText().toStdString();
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(rx.FindAll(c.text), c.matches);
            EXPECT_EQ(rx.Test(c.text), c.matches.isEmpty() ? TRegexResult::NoMatch : TRegexResult::Match);
        }
    }
}

TEST(RegexMatcher, AFailedTextLeavesTheNextOnesRight)
{
    // A failure lets the match data go; the texts after it, long and short, still get a fresh
    // matcher's answers.
    const QString pattern = u"(a|aa){1,12}[bc]|(\\d+)x"_s;
    const TRegexMatcher rx(pattern);
    ASSERT_TRUE(rx.IsValid());
    const QString slow(60, u'a');
    const QString texts[] = {u"12x ab 3x"_s, QString(200, u'9') + u'x', u"aac"_s, u"x"_s, QString()};
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(rx.Test(slow, 1000), TRegexResult::Failed);
        for (const QString& text : texts) {
            SCOPED_TRACE(text.left(20).toStdString());
            const TRegexMatcher fresh(pattern);
            EXPECT_EQ(rx.FindAll(text), fresh.FindAll(text));
            EXPECT_EQ(rx.Test(text), fresh.Test(text));
        }
    }
}

TEST(RegexMatcher, ThreadsSharingAMatcherTakeTurns)
{
    // Every thread's answers are the ones of a matcher of its own, while the others match, fail
    // and let go of the match data at the same time.
    const QString pattern = u"(a|aa){1,12}[bc]|(\\d+)x"_s;
    const TRegexMatcher rx(pattern);
    ASSERT_TRUE(rx.IsValid());
    const QString slow(60, u'a');
    std::vector<QString> texts;
    for (int i = 0; i < 50; ++i) texts.push_back(u"%1x ab %2x"_s.arg(QString(i, u'7')).arg(i));
    std::vector<QList<TRegexMatch>> expected;
    for (const QString& text : texts) expected.push_back(TRegexMatcher(pattern).FindAll(text));

    std::atomic<int> wrong{0};
    auto work = [&] {
        for (int round = 0; round < 20; ++round)
            for (size_t i = 0; i < texts.size(); ++i) {
                if (rx.FindAll(texts[i]) != expected[i]) ++wrong;
                if (rx.Test(slow, 1000) != TRegexResult::Failed) ++wrong;
                if (rx.Test(texts[i]) != TRegexResult::Match) ++wrong;
            }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(RegexMatcher, RecompilesAndMoves)
{
    TRegexMatcher rx;
    EXPECT_FALSE(rx.IsValid());
    EXPECT_FALSE(rx.Compile(u"("_s));
    EXPECT_TRUE(rx.Compile(u"b"_s));
    TRegexMatcher moved = std::move(rx);
    EXPECT_TRUE(moved.Matches(u"abc"_s));
    EXPECT_TRUE(moved.Compile(u"z"_s));
    EXPECT_FALSE(moved.Matches(u"abc"_s));
}

} // namespace
