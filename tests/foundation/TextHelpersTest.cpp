/*
 * Tests the shared text helpers. They cover cutting at a separator, trimming, same-length
 * upper-casing, case-blind positions and quoting. They also cover splitting and matching search
 * words, CSV fields, command-line arguments, fixed-position timestamps and recursive file listing.
 * Positions are 1-based with 0 for not found, as "abc" at 3 in "xxABC" shows. FileListTest builds
 * a temporary tree with mixed-case names, a hidden folder and file, a folder named like a match,
 * and links. It compares the listings relative to its root, sorted.
 */
#include "Userfunc_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The ideographic space U+3000, which several helpers treat like a blank.
const QString kWide = QString(QChar(0x3000));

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
        // CutToken returns the text before the separator and leaves the rest in source. With an
        // empty or missing separator it returns the whole text and empties source.
        EXPECT_EQ(CutToken(source, c.sep), c.before);
        const bool found = !c.sep.isEmpty() && c.text.contains(c.sep);
        EXPECT_EQ(source, found ? c.after : QString());
    }
}

TEST(TextHelpers, TrimAllRemovesOnlyBlanksTabsAndIdeographicSpaces)
{
    // Only spaces, tabs and U+3000 at either end are removed; the ones between words stay.
    EXPECT_EQ(TrimAll(kWide + u" \t a b"_s + kWide + u"c\t "_s + kWide), u"a b"_s + kWide + u"c"_s);
    // Line breaks are not trimmed.
    EXPECT_EQ(TrimAll(u"\r\nx "_s), u"\r\nx"_s);
    EXPECT_EQ(TrimAll(u" \t"_s), QString());
}

TEST(TextHelpers, UpperSameLengthKeepsEveryPosition)
{
    const QString text = QString::fromUtf16(u"straße ｓｔｒ éa 𐐨x");
    // ß keeps its place, because upper-casing it to "SS" would add a character. Full-width letters
    // and the letter stored as a surrogate pair are upper-cased in place.
    const QString upper = UpperSameLength(text);
    ASSERT_EQ(upper.size(), text.size());
    EXPECT_EQ(upper, QString::fromUtf16(u"STRAßE ＳＴＲ ÉA 𐐀X"));
}

TEST(TextHelpers, PosTextIgnoresCaseAndKeepsPositionsAfterSharpS)
{
    struct Case { QString part, text; int pos; };
    // An empty or absent part gives 0. "SSE" is not found in "straße", since ß is not widened to
    // SS when comparing.
    const Case cases[] = {
        {u"abc"_s, u"xxABC"_s, 3},
        {u"ＡＢ"_s, u"ａｂ"_s, 1},
        {u"x"_s, QString::fromUtf16(u"straßex"), 7}, // a whole-string upper-casing would give 8
        {QString::fromUtf16(u"SSE"), QString::fromUtf16(u"straße"), 0},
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
    // Overlapping occurrences count, so the last start of "aa" in "aaa" is 2.
    EXPECT_EQ(LastPos(u"aa"_s, u"aaa"_s), 2);
    EXPECT_EQ(LastPos(u"b"_s, u"abcb"_s), 4);
    // Case matters here, unlike in PosText.
    EXPECT_EQ(LastPos(u"B"_s, u"abcb"_s), 0);
    EXPECT_EQ(LastPos(QString(), u"abc"_s), 0);
}

TEST(TextHelpers, QuotesAndUnquotes)
{
    struct Case { QString text, unquoted; };
    // One matching pair of double or single quotes is removed. A lone quote or a mixed pair is
    // left as it is, and "" becomes empty.
    const Case cases[] = {
        {u"\"abc\""_s, u"abc"_s}, {u"'abc'"_s, u"abc"_s}, {u"\""_s, u"\""_s},
        {u"\"\""_s, QString()},    {u"\"abc'"_s, u"\"abc'"_s}, {u"\"\"x\"\""_s, u"\"x\""_s},
    };
    for (const Case& c : cases) EXPECT_EQ(UnquoteStr(c.text), c.unquoted) << c.text.toStdString();

    EXPECT_EQ(QuoteIfSpaced(u"a b"_s), u"\"a b\""_s);
    EXPECT_EQ(QuoteIfSpaced(u"a"_s + kWide + u"b"_s), u"\"a"_s + kWide + u"b\""_s);
    // Text already in quotes is quoted again.
    EXPECT_EQ(QuoteIfSpaced(u"\"a b\""_s), u"\"\"a b\"\""_s);
    // A tab is not a reason to quote.
    EXPECT_EQ(QuoteIfSpaced(u"a\tb"_s), u"a\tb"_s);
}

TEST(SearchWords, SplitsAtBlanksAndIdeographicSpaces)
{
    struct Case { QString query; QStringList words; };
    // Blanks and U+3000 separate words, but tabs do not. Inside a word \s becomes a space and \t a
    // tab, while \S stays as written.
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
        // The list is replaced rather than appended to, so "stale" is gone.
        SplitSearchWords(c.query, list);
        EXPECT_EQ(list, c.words) << c.query.toStdString();
    }
}

TEST(SearchWords, MatchesInTheFourWordModes)
{
    struct Mode { bool allTerms, negate; };
    const Mode modes[4] = {{false, false}, {true, false}, {false, true}, {true, true}};
    struct Case { QString query, text; bool expected[4]; };
    // An empty query matches in every mode. Blanks alone give no words, so any-term fails and
    // all-terms holds. With negate, the expectations require some word to be missing in any-term
    // mode and every word to be missing in all-terms mode. So "a b" in "xa" reads true, false,
    // true, false.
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
    // Case-blind matching keeps ß as one letter, so "STRAßE" finds "Straße" and "STRASSE" does
    // not.
    EXPECT_TRUE(MatchSearchWords(QString::fromUtf16(u"STRAßE"), QString::fromUtf16(u"die Straße"), true, false, false));
    EXPECT_FALSE(MatchSearchWords(u"STRASSE"_s, QString::fromUtf16(u"die Straße"), true, false, false));
}

TEST(CsvFields, SplitsStrictlyAtCommas)
{
    struct Case { QString line; int max; QStringList fields; };
    // A field at or past max is kept but comes back empty: "1,2,3" with max 2 gives an empty third
    // field, and max 0 blanks both. Blanks are kept, and a doubled quote inside quotes gives one
    // quote. An unclosed quote runs to the end, and text right after a closing quote starts a new
    // field.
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
    // Blanks, tabs and line breaks separate arguments, and quotes group them. An empty pair gives
    // no argument, and an unclosed quote runs to the end. Tabs still split inside quotes, so two
    // tabs give an empty argument. U+3000 does not split.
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
    // The separators are not checked: '-' and 'T' serve like '/' and ' ', and text after the
    // seconds is ignored.
    EXPECT_DOUBLE_EQ(ParseTimeStamp(u"2023-01-02T13:04:05 and more"_s), expected + time);
    // A field is an integer text of its own: blanks before it, a sign or hexadecimal digits.
    EXPECT_DOUBLE_EQ(ParseTimeStamp(u"2023/ 1/+2 13:$4:05"_s), expected + time);
    // "x7E7" is read as hexadecimal 7E7, which is 2023.
    EXPECT_DOUBLE_EQ(ParseTimeStamp(u"x7E7/01/02 00:00:00"_s), expected);

    // Month 0, February 30, a missing time, hour 24, minute 60, year 0 and letters in place of
    // digits all fall back to the current time.
    for (const QString& bad : {u"2023/00/02 10:00:00"_s, u"2023/02/30 10:00:00"_s, u"2023/01/02"_s,
                               u"2023/01/02 24:00:00"_s, u"2023/01/02 10:60:00"_s, u"0000/01/02 10:00:00"_s,
                               u"yyyy/mm/dd hh:nn:ss"_s}) {
        const TDateTime before = Now();
        const TDateTime parsed = ParseTimeStamp(bad);
        // Bracketing the result between two Now() calls shows the fallback is the time of the
        // call.
        EXPECT_GE(parsed, before) << bad.toStdString();
        EXPECT_LE(parsed, Now()) << bad.toStdString();
    }
}

TEST(TimeStamps, TheTryingFormReportsABadStampAndKeepsTheValue)
{
    TDateTime value = 42;
    for (const QString& bad : {u"2023/02/30 10:00:00"_s, u"2023/01/02"_s, QString(), u"31.12.2023 10:00:00"_s}) {
        EXPECT_FALSE(TryParseTimeStamp(bad, value)) << bad.toStdString();
        // A failed parse leaves the value as it was.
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
        for (const char16_t* folder : {u"sub", u"sub/deep", u".hidden"}) ASSERT_TRUE(QDir(Root).mkpath(QString::fromUtf16(folder)));
        for (const char16_t* file : {u"a.MTD", u"b.mtd", u"c.txt", u"d.MTDX", u"sub/e.Mtd", u"sub/deep/f.MTD",
                                     u".hidden/g.MTD", u".h.MTD", u"sub.MTD.bak"})
            Touch(Root + u'/' + QString::fromUtf16(file));
        // Named like a match, so a listing that took folders for files would show it.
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
        // Paths come back absolute. Making them relative to Root and sorting them frees the
        // comparison from listing order.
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
    // Results are appended, so "kept" stays first.
    GetFileList(Root, u"*.MTD"_s, list, false);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.front(), u"kept"_s);
    for (qsizetype i = 1; i < list.size(); ++i) EXPECT_TRUE(QDir::isAbsolutePath(list[i]));
    // Matching ignores case and includes the dot-file. d.MTDX, sub.MTD.bak and the folder sub.MTD
    // are left out.
    EXPECT_EQ(Relative(list.mid(1)), (QStringList{u".h.MTD"_s, u"a.MTD"_s, u"b.mtd"_s}));
}

TEST_F(FileListTest, WalksSubfoldersDepthFirstWithoutFollowingFolderLinks)
{
    QStringList list;
    // The hidden folder is searched too, each file appears once even though sub/loop points back
    // at the root, and the file link is listed like a file.
    GetFileList(Root, u"*.mtd"_s, list, true);
    EXPECT_EQ(Relative(list), (QStringList{u".h.MTD"_s, u".hidden/g.MTD"_s, u"a.MTD"_s, u"b.mtd"_s,
                                           u"sub/deep/f.MTD"_s, u"sub/e.Mtd"_s, u"sub/link.MTD"_s}));
    // Depth first: the files below a folder come in one run, entered where the listing meets it.
    const QStringList names = [&] {
        QStringList n;
        for (const QString& path : list) n.append(QDir(Root).relativeFilePath(path));
        return n;
    }();
    // For each folder, the files below it must form one unbroken run. The run starts at the first
    // such name, and the next count names from there must all be inside.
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
    // '?' stands for exactly one character and '*' for any run. Without recursion only files of
    // the top folder are listed, so even "*" shows no folder.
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
    // A missing folder, an empty name and a file path each add nothing and leave the existing
    // entry.
    GetFileList(Root + u"/none"_s, u"*"_s, list, true);
    GetFileList(QString(), u"*"_s, list, true);
    GetFileList(Root + u"/a.MTD"_s, u"*"_s, list, true);
    EXPECT_EQ(list, QStringList{u"kept"_s});
}

} // namespace
