#include "RegexMatch.h"
#include "Userfunc_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kWide = QString(QChar(0x3000));

QString S(const char16_t* text) { return QString::fromUtf16(text); }

TEST(TextHelpers, CutsAtTheFirstSeparator)
{
    struct Case { QString text, sep, before, after; };
    const Case cases[] = {
        {u"a=b=c"_s, u"="_s, u"a"_s, u"b=c"_s},
        {u"a=b=c"_s, u"=b"_s, u"a"_s, u"=c"_s},
        {u"abc"_s, u";"_s, u"abc"_s, QString()},
        {u"abc"_s, QString(), u"abc"_s, QString()},
        {u"=x"_s, u"="_s, QString(), u"x"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.sep.toStdString());
        EXPECT_EQ(StrBefore(c.text, c.sep), c.before);
        EXPECT_EQ(StrAfter(c.text, c.sep), c.after);
        QString source = c.text;
        EXPECT_EQ(CutToken(source, c.sep), c.before);
        const bool found = !c.sep.isEmpty() && c.text.contains(c.sep);
        EXPECT_EQ(source, found ? c.after : QString());
    }
}

TEST(TextHelpers, TrimAllRemovesOnlyBlanksTabsAndIdeographicSpaces)
{
    EXPECT_EQ(TrimAll(kWide + u" \t a b"_s + kWide + u"c\t "_s + kWide), u"a b"_s + kWide + u"c"_s);
    EXPECT_EQ(TrimAll(u"\r\nx "_s), u"\r\nx"_s);
    EXPECT_EQ(TrimAll(u" \t"_s), QString());
}

TEST(TextHelpers, UpperSameLengthKeepsEveryPosition)
{
    const QString text = S(u"straße ｓｔｒ éa 𐐨x");
    const QString upper = UpperSameLength(text);
    ASSERT_EQ(upper.size(), text.size());
    EXPECT_EQ(upper, S(u"STRAßE ＳＴＲ ÉA 𐐀X"));
}

TEST(TextHelpers, PosTextIgnoresCaseAndKeepsPositionsAfterSharpS)
{
    struct Case { QString part, text; int pos; };
    const Case cases[] = {
        {u"abc"_s, u"xxABC"_s, 3},
        {u"ＡＢ"_s, u"ａｂ"_s, 1},
        {u"x"_s, S(u"straßex"), 7}, // a whole-string upper-casing would give 8
        {S(u"SSE"), S(u"straße"), 0},
        {QString(), u"abc"_s, 0},
        {u"d"_s, u"abc"_s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part.toStdString() + " in " + c.text.toStdString());
        EXPECT_EQ(PosText(c.part, c.text), c.pos);
    }
}

TEST(TextHelpers, LastPosCountsOverlappingOccurrences)
{
    EXPECT_EQ(LastPos(u"aa"_s, u"aaa"_s), 2);
    EXPECT_EQ(LastPos(u"b"_s, u"abcb"_s), 4);
    EXPECT_EQ(LastPos(u"B"_s, u"abcb"_s), 0);
    EXPECT_EQ(LastPos(QString(), u"abc"_s), 0);
}

TEST(TextHelpers, QuotesAndUnquotes)
{
    struct Case { QString text, unquoted; };
    const Case cases[] = {
        {u"\"abc\""_s, u"abc"_s}, {u"'abc'"_s, u"abc"_s}, {u"\""_s, u"\""_s},
        {u"\"\""_s, QString()},    {u"\"abc'"_s, u"\"abc'"_s}, {u"\"\"x\"\""_s, u"\"x\""_s},
    };
    for (const Case& c : cases) EXPECT_EQ(UnquoteStr(c.text), c.unquoted) << c.text.toStdString();

    EXPECT_EQ(QuoteIfSpaced(u"a b"_s), u"\"a b\""_s);
    EXPECT_EQ(QuoteIfSpaced(u"a"_s + kWide + u"b"_s), u"\"a"_s + kWide + u"b\""_s);
    EXPECT_EQ(QuoteIfSpaced(u"\"a b\""_s), u"\"\"a b\"\""_s);
    EXPECT_EQ(QuoteIfSpaced(u"a\tb"_s), u"a\tb"_s);
}

TEST(SearchWords, SplitsAtBlanksAndIdeographicSpaces)
{
    struct Case { QString query; QStringList words; };
    const Case cases[] = {
        {u"  abc"_s + kWide + u"de\\sf  "_s, {u"abc"_s, u"de f"_s}},
        {u"   "_s, {}},
        {kWide + kWide, {}},
        {u"a\tb c"_s, {u"a\tb"_s, u"c"_s}},
        {u"\\s \\t x\\ty"_s, {u" "_s, u"\t"_s, u"x\ty"_s}},
        {u"\\S"_s, {u"\\S"_s}},
    };
    for (const Case& c : cases) {
        QStringList list{u"stale"_s};
        SplitSearchWords(c.query, list);
        EXPECT_EQ(list, c.words) << c.query.toStdString();
    }
}

TEST(SearchWords, MatchesInTheFourWordModes)
{
    struct Mode { bool allTerms, negate; };
    const Mode modes[4] = {{false, false}, {true, false}, {false, true}, {true, true}};
    struct Case { QString query, text; bool expected[4]; };
    const Case cases[] = {
        {QString(), u"anything"_s, {true, true, true, true}},
        {u"a b"_s, u"xa"_s, {true, false, true, false}},
        {u"a b"_s, u"ab"_s, {true, true, false, false}},
        {u"a b"_s, u"zz"_s, {false, false, true, true}},
        {u"   "_s, u"abc"_s, {false, true, false, true}},
        {u"ABC"_s, u"xabcx"_s, {true, true, false, false}},
        {u"x"_s + kWide + u"\\sy"_s, u"a y"_s, {true, false, true, false}},
    };
    for (const Case& c : cases)
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(MatchSearchWords(c.query, c.text, modes[m].allTerms, modes[m].negate, false), c.expected[m])
                << c.query.toStdString() << " / " << c.text.toStdString() << " mode " << m;
}

TEST(SearchWords, CaseSensitivityAndSharpS)
{
    EXPECT_FALSE(MatchSearchWords(u"ABC"_s, u"abc"_s, false, false, true));
    EXPECT_TRUE(MatchSearchWords(u"abc"_s, u"abc"_s, false, false, true));
    EXPECT_TRUE(MatchSearchWords(S(u"STRAßE"), S(u"die Straße"), true, false, false));
    EXPECT_FALSE(MatchSearchWords(u"STRASSE"_s, S(u"die Straße"), true, false, false));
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
        {u"."_s, S(u"𐐨a"), {{0, 2}, {2, 1}}}, // a surrogate pair is one character
        {u"z"_s, u"abc"_s, {}},
        // After an empty match the search moves on: never a second match at the same index.
        {u"|a"_s, u"ab"_s, {{0, 0}, {1, 0}, {2, 0}}},
        {u"x*|."_s, S(u"𐐨x"), {{0, 0}, {2, 1}, {3, 0}}},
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
    for (const QString& pattern : {u"("_s, u"a)"_s, u"[a"_s, u"*a"_s, u"a{2,1}"_s, u"\\"_s}) {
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

TEST(RegexMatcher, CatastrophicBacktrackingStopsAtTheLimit)
{
    const QString text = QString(5000, u'a') + u'b';
    const TRegexMatcher rx(u"(a+)+$"_s);
    ASSERT_TRUE(rx.IsValid());
    EXPECT_NE(rx.Test(text), TRegexResult::Match);
    EXPECT_FALSE(rx.Matches(text));
    bool failed = false;
    EXPECT_TRUE(rx.FindAll(text, &failed).isEmpty());
    EXPECT_EQ(failed, rx.Test(text) == TRegexResult::Failed);

    // The same matcher still works on ordinary text afterwards.
    EXPECT_EQ(rx.FindAll(u"baa"_s), (QList<TRegexMatch>{{1, 2}}));
}

TEST(RegexMatcher, OneBudgetForAllWorkOnAText)
{
    // PCRE2's match limit counts anew at each start position: here every one of the 1,000 stays
    // under it, and the whole search would take minutes without a budget for the text.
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
    // The match data is reused from text to text and machine code comes in after the first
    // text: every answer must still be the one a fresh matcher gives.
    const TRegexMatcher rx(u"(a|b)*c"_s);
    ASSERT_TRUE(rx.IsValid());
    const QString texts[] = {u"xxabcy"_s, u"c"_s, u"ab"_s, u"ccabc"_s, QString(), u"bac"_s};
    for (int round = 0; round < 2; ++round)
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            const TRegexMatcher fresh(u"(a|b)*c"_s);
            EXPECT_EQ(rx.FindAll(text), fresh.FindAll(text));
            EXPECT_EQ(rx.Test(text), fresh.Test(text));
        }

    // So deep a match outgrows the machine-code stack; the interpreter, within its depth limit,
    // still finds it.
    const QString deep = QString(32000, u'a') + u'c';
    bool failed = true;
    EXPECT_EQ(rx.FindAll(deep, &failed), (QList<TRegexMatch>{{0, 32001}}));
    EXPECT_FALSE(failed);
    EXPECT_EQ(rx.Test(deep), TRegexResult::Match);
}

TEST(RegexMatcher, ACallersDeadlineEndsTheWork)
{
    // Some thousand steps, well within the text's own budget; a deadline already past stops
    // them at the first look at the clock. A text done in fewer steps never reads the clock.
    const TRegexMatcher rx(u"(a|aa){1,18}[bc]"_s);
    ASSERT_TRUE(rx.IsValid());
    const QString text(12, u'a');
    const auto past = TRegexMatcher::Clock::now() - std::chrono::seconds(1);
    EXPECT_EQ(rx.Test(text), TRegexResult::NoMatch);
    EXPECT_EQ(rx.Test(text, past), TRegexResult::Failed);
    EXPECT_EQ(rx.Test(u"aab"_s, past), TRegexResult::Match);
}

TEST(RegexMatcher, AFailedTextLeavesTheNextOnesRight)
{
    // A failure lets the match data go; the texts after it, long and short, with and without
    // machine code, still get a fresh matcher's answers.
    const QString pattern = u"(a|aa){1,12}[bc]|(\\d+)x"_s;
    const TRegexMatcher rx(pattern);
    ASSERT_TRUE(rx.IsValid());
    const auto past = TRegexMatcher::Clock::now() - std::chrono::seconds(1);
    const QString slow(60, u'a');
    const QString texts[] = {u"12x ab 3x"_s, QString(200, u'9') + u'x', u"aac"_s, u"x"_s, QString()};
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(rx.Test(slow, past), TRegexResult::Failed);
        for (const QString& text : texts) {
            SCOPED_TRACE(text.left(20).toStdString());
            const TRegexMatcher fresh(pattern);
            EXPECT_EQ(rx.FindAll(text), fresh.FindAll(text));
            EXPECT_EQ(rx.Test(text, past), fresh.Test(text));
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
        const auto past = TRegexMatcher::Clock::now() - std::chrono::seconds(1);
        for (int round = 0; round < 20; ++round)
            for (size_t i = 0; i < texts.size(); ++i) {
                if (rx.FindAll(texts[i]) != expected[i]) ++wrong;
                if (rx.Test(slow, past) != TRegexResult::Failed) ++wrong;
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

TEST(CsvFields, SplitsStrictlyAtCommas)
{
    struct Case { QString line; int max; QStringList fields; };
    const Case cases[] = {
        {u"1,2,3"_s, 2, {u"1"_s, u"2"_s, QString()}},
        {QString(), 6, {}},
        {u"x,"_s, 6, {u"x"_s, QString()}},
        {u"a,,b"_s, 6, {u"a"_s, QString(), u"b"_s}},
        {u" a , b\t"_s, 6, {u" a "_s, u" b\t"_s}},
        {u"\"a,b\",c"_s, 6, {u"a,b"_s, u"c"_s}},
        {u"\"say \"\"hi\"\"\",x"_s, 6, {u"say \"hi\""_s, u"x"_s}},
        {u"\"open,end"_s, 6, {u"open,end"_s}},
        {u"\"a\"b,c"_s, 6, {u"a"_s, u"b"_s, u"c"_s}},
        {u","_s, 6, {QString(), QString()}},
        {u"a,b"_s, 0, {QString(), QString()}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCsvFields(c.line, c.max), c.fields) << c.line.toStdString();
}

TEST(CommandLine, SplitArgsHonoursQuotesAndTabs)
{
    struct Case { QString text; QStringList args; };
    const Case cases[] = {
        {u"a \"b c\"  d"_s, {u"a"_s, u"b c"_s, u"d"_s}},
        {u"\"abc"_s, {u"abc"_s}},
        {QString(), {}},
        {u"   \r\n "_s, {}},
        {u"a \"\" b"_s, {u"a"_s, u"b"_s}},
        {u"a\tb"_s, {u"a"_s, u"b"_s}},
        {u"\"x\t\ty\""_s, {u"x"_s, QString(), u"y"_s}},
        {u"-Iset.ini"_s + kWide + u"doc.MTD"_s, {u"-Iset.ini"_s + kWide + u"doc.MTD"_s}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitArgs(c.text), c.args) << c.text.toStdString();
}

TEST(TimeStamps, ParsesFixedPositionsAndFallsBackToNow)
{
    TDateTime expected = 0;
    ASSERT_TRUE(TryEncodeDate(2023, 1, 2, expected));
    EXPECT_DOUBLE_EQ(ParseTimeStamp(u"2023/01/02 00:00:00"_s), expected);
    TDateTime time = 0;
    ASSERT_TRUE(TryEncodeTime(13, 4, 5, 0, time));
    EXPECT_DOUBLE_EQ(ParseTimeStamp(u"2023-01-02T13:04:05 and more"_s), expected + time);
    // A field is an integer text of its own: blanks before it, a sign or hexadecimal digits.
    EXPECT_DOUBLE_EQ(ParseTimeStamp(u"2023/ 1/+2 13:$4:05"_s), expected + time);
    EXPECT_DOUBLE_EQ(ParseTimeStamp(u"x7E7/01/02 00:00:00"_s), expected);

    for (const QString& bad : {u"2023/00/02 10:00:00"_s, u"2023/02/30 10:00:00"_s, u"2023/01/02"_s,
                               u"2023/01/02 24:00:00"_s, u"2023/01/02 10:60:00"_s, u"0000/01/02 10:00:00"_s,
                               u"yyyy/mm/dd hh:nn:ss"_s}) {
        const TDateTime before = Now();
        const TDateTime parsed = ParseTimeStamp(bad);
        EXPECT_GE(parsed, before) << bad.toStdString();
        EXPECT_LE(parsed, Now()) << bad.toStdString();
    }
}

TEST(TimeStamps, TheTryingFormReportsABadStampAndKeepsTheValue)
{
    TDateTime value = 42;
    for (const QString& bad : {u"2023/02/30 10:00:00"_s, u"2023/01/02"_s, QString(), u"31.12.2023 10:00:00"_s}) {
        EXPECT_FALSE(TryParseTimeStamp(bad, value)) << bad.toStdString();
        EXPECT_EQ(value, 42);
    }
    TDateTime expected = 0;
    ASSERT_TRUE(TryEncodeDate(1999, 12, 31, expected));
    ASSERT_TRUE(TryParseTimeStamp(u"1999/12/31 00:00:00"_s, value));
    EXPECT_DOUBLE_EQ(value, expected);
}

class FileListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Root = Dir.path();
        for (const char16_t* folder : {u"sub", u"sub/deep", u".hidden"}) ASSERT_TRUE(QDir(Root).mkpath(S(folder)));
        for (const char16_t* file : {u"a.MTD", u"b.mtd", u"c.txt", u"d.MTDX", u"sub/e.Mtd", u"sub/deep/f.MTD",
                                     u".hidden/g.MTD", u".h.MTD", u"sub.MTD.bak"})
            Touch(Root + u'/' + S(file));
        ASSERT_TRUE(QDir(Root).mkpath(u"sub.MTD"_s)); // a folder is never listed
        // A link back up the tree must not be followed; a link to a file is a file.
        ASSERT_TRUE(QFile::link(Root, Root + u"/sub/loop"_s));
        ASSERT_TRUE(QFile::link(Root + u"/a.MTD"_s, Root + u"/sub/link.MTD"_s));
    }

    static void Touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    QStringList Relative(const QStringList& list) const
    {
        QStringList names;
        for (const QString& path : list) names.append(QDir(Root).relativeFilePath(path));
        names.sort();
        return names;
    }

    QTemporaryDir Dir;
    QString Root;
};

TEST_F(FileListTest, ListsMatchingFilesOfOneFolder)
{
    QStringList list{u"kept"_s};
    GetFileList(Root, u"*.MTD"_s, list, false);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.front(), u"kept"_s);
    for (qsizetype i = 1; i < list.size(); ++i) EXPECT_TRUE(QDir::isAbsolutePath(list[i]));
    EXPECT_EQ(Relative(list.mid(1)), (QStringList{u".h.MTD"_s, u"a.MTD"_s, u"b.mtd"_s}));
}

TEST_F(FileListTest, WalksSubfoldersDepthFirstWithoutFollowingFolderLinks)
{
    QStringList list;
    GetFileList(Root, u"*.mtd"_s, list, true);
    EXPECT_EQ(Relative(list), (QStringList{u".h.MTD"_s, u".hidden/g.MTD"_s, u"a.MTD"_s, u"b.mtd"_s,
                                           u"sub/deep/f.MTD"_s, u"sub/e.Mtd"_s, u"sub/link.MTD"_s}));
    // Depth first: the files below a folder come in one run, entered where the listing meets it.
    const QStringList names = [&] {
        QStringList n;
        for (const QString& path : list) n.append(QDir(Root).relativeFilePath(path));
        return n;
    }();
    for (const QString& prefix : {u"sub/"_s, u"sub/deep/"_s, u".hidden/"_s}) {
        const auto inside = [&prefix](const QString& name) { return name.startsWith(prefix); };
        const auto first = std::find_if(names.begin(), names.end(), inside);
        const auto count = std::count_if(names.begin(), names.end(), inside);
        ASSERT_GE(names.end() - first, count);
        EXPECT_TRUE(std::all_of(first, first + count, inside)) << names.join(u' ').toStdString();
    }
}

TEST_F(FileListTest, MaskWildcards)
{
    struct Case { QString mask; QStringList names; };
    const Case cases[] = {
        {u"?.MTD"_s, {u"a.MTD"_s, u"b.mtd"_s}},
        {u"*.txt"_s, {u"c.txt"_s}},
        {u"*"_s, {u".h.MTD"_s, u"a.MTD"_s, u"b.mtd"_s, u"c.txt"_s, u"d.MTDX"_s, u"sub.MTD.bak"_s}},
        {u"*.MTD*"_s, {u".h.MTD"_s, u"a.MTD"_s, u"b.mtd"_s, u"d.MTDX"_s, u"sub.MTD.bak"_s}},
        {u"A.*"_s, {u"a.MTD"_s}},
        {u"??"_s, {}},
    };
    for (const Case& c : cases) {
        QStringList list;
        GetFileList(Root, c.mask, list, false);
        EXPECT_EQ(Relative(list), c.names) << c.mask.toStdString();
    }
}

TEST_F(FileListTest, MissingFolderAddsNothing)
{
    QStringList list{u"kept"_s};
    GetFileList(Root + u"/none"_s, u"*"_s, list, true);
    GetFileList(QString(), u"*"_s, list, true);
    GetFileList(Root + u"/a.MTD"_s, u"*"_s, list, true);
    EXPECT_EQ(list, QStringList{u"kept"_s});
}

} // namespace
