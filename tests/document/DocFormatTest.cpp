/*
 * Unit tests for the DocFormat helpers, each tested on its own without a document. The helpers map
 * fragment tags, line tags and split-mode names to numbers and back. They write colours, group
 * lists and fonts as text, quote values so they stay on one line, and split file text into lines
 * and key=value pairs.
 */
#include "DocFormat.h"

#include "TFont.h"
#include "Userfunc_draw.h"

#include <gtest/gtest.h>

using namespace DocFormat;

TEST(DocFormat, TagsAndKindsMapBothWays)
{
    // Fragment kinds fkText through fkJunction map to tags and back. Kinds 0 and 17 fall back to
    // TXT, and an unknown or lower-case tag reads as fkText.
    for (int kind = fkText; kind <= fkJunction; ++kind) EXPECT_EQ(FragmentKindOfTag(FragmentTag(kind)), kind);
    EXPECT_EQ(FragmentTag(0), u"TXT");
    EXPECT_EQ(FragmentTag(17), u"TXT");
    EXPECT_EQ(FragmentKindOfTag(u"img"), fkText); // tags are matched exactly
    // Line kinds run from 1 to 4. Kinds 0 and 5 have no tag, and an unknown tag reads as 0.
    for (int kind = 1; kind <= 4; ++kind) EXPECT_EQ(LineKindOfTag(LineTag(kind)), kind);
    EXPECT_TRUE(LineTag(0).isEmpty());
    EXPECT_TRUE(LineTag(5).isEmpty());
    EXPECT_EQ(LineKindOfTag(u"fcl"), 0);
    // Split modes 0 to 6 map to names and back. An unknown mode writes NON, and an unknown name
    // reads as 0.
    for (int mode = 0; mode <= 6; ++mode) EXPECT_EQ(DivModeOfName(DivModeName(mode)), mode);
    EXPECT_EQ(DivModeName(9), u"NON");
    EXPECT_EQ(DivModeOfName(u"dvn"), 0);
}

TEST(DocFormat, HexColoursAreEightLowerCaseDigits)
{
    EXPECT_EQ(HexColor(clNone), QStringLiteral("0x1fffffff"));
    EXPECT_EQ(HexColor(0), QStringLiteral("0x00000000"));
    // Negative colours print as their 32-bit two's complement: -16777201 is 0xff00000f.
    EXPECT_EQ(HexColor(-16777201), QStringLiteral("0xff00000f"));
    EXPECT_EQ(HexColor(0xABCDEF), QStringLiteral("0x00abcdef"));
}

TEST(DocFormat, TextsAndLabelsAreQuotedForOneLine)
{
    const QString br = QStringLiteral("＼");
    // A lone quote becomes four: the doubled quote inside the enclosing pair.
    EXPECT_EQ(QuoteFragmentText(QStringLiteral("\""), br), QStringLiteral("\"\"\"\""));
    EXPECT_EQ(QuoteFragmentText(QString(), br), QStringLiteral("\"\""));
    EXPECT_EQ(QuoteFragmentText(QStringLiteral("a\r\nb\rc\nd"), br), QStringLiteral("\"a＼b＼c＼d\""));
    // CR, then CR LF, then LF, then CR make four breaks, because CR LF counts as one.
    EXPECT_EQ(QuoteFragmentText(QStringLiteral("\r\r\n\n\r"), br), QStringLiteral("\"＼＼＼＼\""));
    // A quote in the break text is doubled like every other.
    EXPECT_EQ(QuoteFragmentText(QStringLiteral("x\ny\""), QStringLiteral("<\">")), QStringLiteral("\"x<\"\">y\"\"\""));
    // Unquoting turns each doubled quote back into one. The input here has no enclosing quotes.
    EXPECT_EQ(UnquoteFragmentText(u"a\"\"b\"\"\"\""), QStringLiteral("a\"b\"\""));
    // Labels keep inner quotes as they are and turn each CR and each LF into a space, so CR LF
    // gives two spaces.
    EXPECT_EQ(QuoteLabel(QStringLiteral("x\"y\r\nz")), QStringLiteral("\"x\"y  z\""));
    EXPECT_EQ(OneLine(QStringLiteral("a\rb\nc")), QStringLiteral("a b c"));
    // A quote pair is removed only when the value is at least two long and both starts and ends
    // with a quote. A lone quote, or a value without its opening quote, is returned unchanged.
    EXPECT_EQ(StripQuotePair(u"\"\""), u"");
    EXPECT_EQ(StripQuotePair(u"\""), u"\"");
    EXPECT_EQ(StripQuotePair(u"\"a\"b\""), u"a\"b");
    EXPECT_EQ(StripQuotePair(u"a\""), u"a\"");
}

TEST(DocFormat, GroupListsStayCompact)
{
    // Results have six slots, with -1 marking the unused ones. 101, 200, negative numbers and
    // unreadable fields are dropped, repeats collapse, at most six values are kept, and an empty
    // result becomes group 0. 0x and $ hex forms are read.
    const struct {
        const char16_t* value;
        TGroupList groups;
    } cases[] = {
        {u"0", {0, -1, -1, -1, -1, -1}},
        {u"", {0, -1, -1, -1, -1, -1}},
        {u"3,1", {3, 1, -1, -1, -1, -1}},
        {u"3,101,x,-1,1", {3, 1, -1, -1, -1, -1}},
        {u"5,5,6", {5, 6, -1, -1, -1, -1}},
        {u"1,2,3,4,5,6,7", {1, 2, 3, 4, 5, 6}},
        {u"200", {0, -1, -1, -1, -1, -1}},
        {u"0x0a,$0b", {10, 11, -1, -1, -1, -1}},
        // Quoted fields, empty fields and a seventh field read as CSV reads them.
        {u"\"4\",\"5,6\",7", {4, 7, -1, -1, -1, -1}},
        {u"\"2\"\"\",3", {3, -1, -1, -1, -1, -1}},
        {u",2,,3,", {2, 3, -1, -1, -1, -1}},
        {u" 8, 9 ", {8, -1, -1, -1, -1, -1}},
        {u"1,2,3,4,5,6,9", {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseGroupList(QStringView(c.value)), c.groups) << QString::fromUtf16(c.value).toStdString();
    // Writing stops at the first -1, so a 7 after a gap is lost. Writing does not check the range.
    EXPECT_EQ(FormatGroupList({0, -1, -1, -1, -1, -1}), QStringLiteral("0"));
    EXPECT_EQ(FormatGroupList({3, 1, -1, 7, -1, -1}), QStringLiteral("3,1"));
    EXPECT_EQ(FormatGroupList({100, -7, 2147483647, -2147483647 - 1, 0, 5}), QStringLiteral("100,-7,2147483647,-2147483648,0,5"));
}

TEST(DocFormat, LinesEndAtAnyBreakAndKeyLinesAtTheFirstEquals)
{
    const QString text = QStringLiteral("a\r\nb\nc\rd\r\n\r\ne");
    // CR LF, LF and CR each end a line. An empty line between breaks is kept, but a final break
    // adds no empty line.
    const QList<QStringView> lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[3], u"d");
    EXPECT_TRUE(lines[4].isEmpty());
    EXPECT_EQ(SplitLines(QStringLiteral("x\r\n")).size(), 1);
    EXPECT_TRUE(SplitLines(QString()).isEmpty());

    QStringView key, value;
    // Only the first equals sign splits, so a value may contain more of them. A line without one
    // is not a key line.
    ASSERT_TRUE(SplitKeyLine(u"TX=\"a=b\"", key, value));
    EXPECT_EQ(key, u"TX");
    EXPECT_EQ(value, u"\"a=b\"");
    EXPECT_FALSE(SplitKeyLine(u">GRP", key, value));
}

TEST(DocFormat, FontSpecHasFourFields)
{
    TFont font;
    font.Name = QStringLiteral("@ＭＳ 明朝");
    font.SetSize(12);
    font.Style.Italic = true;
    // The four fields are name, size, bold flag and italic flag, in that order.
    EXPECT_EQ(FontSpec(font), QStringLiteral("@ＭＳ 明朝,12,0,1"));
}

TEST(DocFormat, FontNamesWithCommasAndQuotesReadBackWhole)
{
    // Names with commas or quotes must survive being written by FontSpec and read back by
    // ApplyFontSpec, with the size and style intact.
    for (const QString& name : {QStringLiteral("Quoted, Name"), QStringLiteral("\"Lead"), QStringLiteral("Mid\"dle"),
                               QStringLiteral("\"a\",\"b\""), QStringLiteral(","), QStringLiteral("Plain Name")}) {
        TFont font;
        font.Name = name;
        font.SetSize(14);
        font.Style.Bold = true;
        TFont back;
        ApplyFontSpec(&back, FontSpec(font));
        EXPECT_EQ(back.Name, name) << FontSpec(font).toStdString();
        EXPECT_EQ(back.Size(), 14);
        EXPECT_TRUE(back.Style.Bold);
        EXPECT_FALSE(back.Style.Italic);
    }
    TFont plain;
    plain.Name = QStringLiteral("Plain");
    plain.SetSize(9);
    EXPECT_EQ(FontSpec(plain), QStringLiteral("Plain,9,0,0")); // unchanged where nothing needs quoting
}
