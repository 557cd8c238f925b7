/*
 * Tests the property dialog's line counting and width fitting. CountTextLinesWith and
 * FitTextWidthWith take a width function, so the table tests use StubWidth with known widths and
 * columns of 20 pixels. CountLinesSlowly applies the wrap rule one character at a time and is
 * compared with the fast count on random texts. The fixture tests then check the real-font counts,
 * the link-mark column, symbol width, auto-expansion, red heights, clamped size edits and the fit
 * buttons.
 */
#include "PropDlgEnv.h"

#include "Envdata.h"
#include "PropMemo.h"
#include "TCanvas.h"

#include <QImage>
#include <QLineEdit>
#include <QRandomGenerator>

namespace {

// Stand-in widths: "W" 30 pixels, other ASCII (CR and LF too) 10, a surrogate pair 30 and half
// of one alone 5, anything else 20; columns of 20.
int CharWidth(QChar c)
{
    if (c == u'W') return 30;
    // A lone surrogate measures 5, so a split pair measures 10 instead of 30 and any split changes
    // the counts.
    if (c.isSurrogate()) return 5;
    return c.unicode() < 128 ? 10 : 20;
}

int StubWidth(const QString& text)
{
    int w = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A full pair is measured as one 30-pixel character.
        if (i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            w += 30;
            ++i;
        } else {
            w += CharWidth(text[i]);
        }
    }
    return w;
}

// Units of the character at i: 2 for a surrogate pair.
qsizetype CharUnits(const QString& text, qsizetype i)
{
    return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

constexpr int Column = 20;

// The plain rule, one character at a time, as the reference for the fast count.
int CountLinesSlowly(const QString& text, int columns, bool acceptCR)
{
    // Pixels per line. With 2 columns the limit is 40: "abcd" (40) fits and "abcde" (50) wraps.
    const int limit = Column * columns;
    const qsizetype len = text.size();
    // Finds the next CRLF from `from` within `window` units (-1 means to the end), as an absolute
    // index or -1.
    auto next = [&](qsizetype from, qsizetype window) -> qsizetype {
        const qsizetype at = QStringView(text).mid(from, window).indexOf(u"\r\n");
        return at < 0 ? -1 : from + at;
    };
    int lines = 1;
    qsizetype s = 0;
    // Only the first search is unbounded; after each line start, the search looks just 80 units
    // ahead. A break 90 characters on is therefore treated as text.
    qsizetype cr = len > 0 ? next(0, -1) : -1;
    qsizetype n = len > 0 ? CharUnits(text, 0) : 1; // units taken, whole characters
    qsizetype before = 0;                            // units taken before the last character
    for (;;) {
        // The last unit taken is the CR of the pending CRLF, so the line ends there and the next
        // one starts after the LF.
        if (acceptCR && cr >= 0 && s + n - 1 == cr) {
            s = cr + 2;
            ++lines;
            cr = s < len ? next(s, 80) : -1;
            n = s < len ? CharUnits(text, s) : 1;
            before = 0;
            continue;
        }
        if (StubWidth(text.mid(s, n)) > limit) {
            s += before == 0 ? n : before;
            // A too-wide final character adds no further line, so "W" at 1 column counts 1.
            if (s >= len) return lines;
            ++lines;
            cr = next(s, 80);
            n = CharUnits(text, s);
            before = 0;
            continue;
        }
        if (s + n < len) {
            before = n;
            n += CharUnits(text, s + n);
            continue;
        }
        return lines;
    }
}

struct LineCase {
    const char* name;
    QString text;
    int columns;
    bool acceptCR;
    int lines;
};
// A case prints as its name: its bytes hold the text's address, which differs from run to run.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CountLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(CountLines, MatchesTheRule)
{
    const LineCase& c = GetParam();
    // The final 7 is the count returned when no columns are given, as the NoColumnsGivesDefault
    // case shows.
    EXPECT_EQ(CountTextLinesWith(StubWidth, c.text, Column, c.columns, c.acceptCR, 7), c.lines);
}

QString Repeat(QChar c, int n)
{
    return QString(n, c);
}

// For example, 漢 is 20 pixels, so 2 columns hold two of them and 漢字漢字漢 takes 3 lines. The pair
// cases check that no surrogate pair is split.
INSTANTIATE_TEST_SUITE_P(
    Table, CountLines,
    ::testing::Values(
        LineCase{"EmptyText", QString(), 4, false, 1},
        LineCase{"ExactlyFull", QStringLiteral("abcd"), 2, false, 1},
        LineCase{"OneOver", QStringLiteral("abcde"), 2, false, 2},
        LineCase{"ThreeLines", QStringLiteral("abcdefghij"), 2, false, 3},
        LineCase{"WideCharactersTwoPerColumnPair", QStringLiteral("漢字漢字漢"), 2, false, 3},
        LineCase{"TooWideCharacterStandsAlone", QStringLiteral("W"), 1, false, 1},
        LineCase{"TwoTooWideCharacters", QStringLiteral("WW"), 1, false, 2},
        LineCase{"TooWideThenNarrow", QStringLiteral("WWa"), 1, false, 3},
        LineCase{"LineBreakCounts", QStringLiteral("ab\r\ncd"), 10, true, 2},
        LineCase{"LineBreakIsTextWithoutAcceptCR", QStringLiteral("ab\r\ncd"), 10, false, 1},
        LineCase{"TrailingBreakAddsEmptyLine", QStringLiteral("ab\r\n"), 10, true, 2},
        LineCase{"OnlyABreak", QStringLiteral("\r\n"), 10, true, 2},
        LineCase{"BreakAndWrap", QStringLiteral("abcdef\r\nab"), 2, true, 3},
        LineCase{"BreakWithinLookAhead", QStringLiteral("x\r\n") + Repeat(u'a', 70) + QStringLiteral("\r\nb"), 100, true, 3},
        LineCase{"BreakBeyondLookAhead", QStringLiteral("x\r\n") + Repeat(u'a', 90) + QStringLiteral("\r\nb"), 100, true, 2},
        LineCase{"NoColumnsGivesDefault", QStringLiteral("abc"), 0, false, 7},
        LineCase{"SurrogatePairIsNeverSplit", QStringLiteral("aaa𠮷aaaaaaa𠮷aaa𠮷𠮷"), 2, false, 8}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(CountLinesFast, AgreesWithThePlainRuleOnRandomTexts)
{
    // A fixed seed, so a failing text recurs on every run.
    QRandomGenerator random(12345);
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("W"), QStringLiteral("漢"), QStringLiteral("\r\n"),
                              QStringLiteral(" "), QStringLiteral("𠮷")};
    // 400 texts of up to 300 pieces, at 1 to 11 columns, with CR accepted or not.
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int n = static_cast<int>(random.bounded(0, 300));
        for (int i = 0; i < n; ++i) text += pieces[random.bounded(0, 6)];
        const int columns = static_cast<int>(random.bounded(1, 12));
        const bool acceptCR = random.bounded(0, 2) == 1;
        // ASSERT stops at the first disagreement and prints the text, columns and switch that
        // caused it.
        ASSERT_EQ(CountTextLinesWith(StubWidth, text, Column, columns, acceptCR, 7),
                  CountLinesSlowly(text, columns, acceptCR))
            << text.toStdString() << " at " << columns << " columns, acceptCR " << acceptCR;
    }
}

struct FitCase {
    const char* name;
    QString text;
    int curWidth;
    bool acceptCR;
    int width;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitWidth : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitWidth, FindsTheNarrowestWidth)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitTextWidthWith(StubWidth, c.text, Column, c.curWidth, c.acceptCR), c.width);
}

// A result of 0 means no change: either the text already wraps at the current width, or there is
// no width. In the last case the second break lies beyond the look-ahead, so 90 a's, CRLF and "bb"
// make one 94-unit line: 940 / 20 = 47 columns.
INSTANTIATE_TEST_SUITE_P(
    Table, FitWidth,
    ::testing::Values(FitCase{"ExactColumns", QStringLiteral("abcd"), 10, false, 2},
                      FitCase{"RoundsUp", QStringLiteral("abcde"), 10, false, 3},
                      FitCase{"EmptyTextOneColumn", QString(), 5, false, 1},
                      FitCase{"AlreadyWrappingChangesNothing", QStringLiteral("abcdefghij"), 4, false, 0},
                      FitCase{"WidestLineCounts", QStringLiteral("abcdef\r\nab"), 10, true, 3},
                      FitCase{"BreakIsTextWithoutAcceptCR", QStringLiteral("abcdef\r\nab"), 10, false, 5},
                      FitCase{"SingleWideCharacterFits", QStringLiteral("W"), 1, false, 1},
                      FitCase{"SinglePairIsOneCharacter", QStringLiteral("𠮷\r\na"), 1, true, 1},
                      FitCase{"NoWidthNoFit", QStringLiteral("ab"), 0, false, 0},
                      FitCase{"BreakBeyondLookAheadJoinsLines",
                              QStringLiteral("x\r\n") + Repeat(u'a', 90) + QStringLiteral("\r\nbb"), 100, true, 47}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

} // namespace

// The dialog's count on a real canvas gives what the fragment's own line count gives.
TEST_F(PropDlgTest, CountTextLinesWithRealFontMatchesTheFragmentCount)
{
    // The image only gives the canvas something to measure with.
    QImage image(10, 10, QImage::Format_RGB32);
    TCanvas canvas(&image);
    canvas.Font = EnvData->Fonts[fnFragment];
    const QString texts[] = {QString(), QStringLiteral("短い"), QStringLiteral("これは長めの断片のテキストで、何行かに折り返されるはずです。"),
                             QStringLiteral("mixed 半角 and 全角 text, with some longer English words in between"),
                             QStringLiteral("一行目\r\n二行目\r\n\r\n四行目")};
    for (bool acceptCR : {false, true}) {
        // The dialog's count and the fragment count are compared with the environment's Accept_CR
        // both off and on.
        EnvData->Accept_CR = acceptCR;
        for (const QString& text : texts)
            for (int width : {1, 3, 8, 20})
                EXPECT_EQ(TFrgPropDlg::CountTextLines(canvas, text, width), ::CountTextLines(canvas, text, width))
                    << text.toStdString() << " at " << width;
    }
}

TEST_F(PropDlgTest, WidthFitOfOneLineCardWithLinkAddsAColumnForTheMark)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    QImage image(10, 10, QImage::Format_RGB32);
    TCanvas canvas(&image);
    canvas.Font = EnvData->Fonts[fnFragment];
    const QString text = QStringLiteral("見出し");
    // A link name adds one column, but only at a height of 1 line and only while LinkMark is on.
    const int plain = Dlg->FitTextWidth(canvas, text, 1, 40);
    ASSERT_GT(plain, 0);
    Dlg->LinkNameEdit->setText(QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(Dlg->FitTextWidth(canvas, text, 1, 40), plain + 1);
    EXPECT_EQ(Dlg->FitTextWidth(canvas, text, 2, 40), plain); // only one-line cards
    EnvData->ViewInfo.LinkMark = false;
    EXPECT_EQ(Dlg->FitTextWidth(canvas, text, 1, 40), plain);
}

TEST_F(PropDlgTest, SymbolWidthFollowsItsText)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    Dlg->TypeSymAction->trigger();
    // A symbol's width follows its text: empty gives 1, up to 4 characters gives 2, and 5 gives 3.
    const std::pair<const char*, int> cases[] = {{"", 1}, {"abc", 2}, {"abcd", 2}, {"abcde", 3}};
    for (const auto& [text, width] : cases) {
        Dlg->Memo1->SetText(QString::fromUtf8(text));
        EXPECT_EQ(Dlg->FrgWdEdit->text(), QString::number(width)) << text;
    }
}

TEST_F(PropDlgTest, AutoExpandGrowsTheHeightButNotBelowTheDefault)
{
    EnvData->Accept_CR = true;
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    // A new card starts at FrgHeight, 3.
    ASSERT_EQ(Dlg->FrgHiEdit->text(), QStringLiteral("3"));
    Dlg->Memo1->SetText(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5"));
    EXPECT_EQ(Dlg->FrgHiEdit->text(), QStringLiteral("5"));
    Dlg->Memo1->SetText(QStringLiteral("1\r\n2\r\n3\r\n4"));
    EXPECT_EQ(Dlg->FrgHiEdit->text(), QStringLiteral("4"));
    // Two lines leave the height at 4: auto-expansion only grows it.
    Dlg->Memo1->SetText(QStringLiteral("1\r\n2"));
    EXPECT_EQ(Dlg->FrgHiEdit->text(), QStringLiteral("4"));
}

TEST_F(PropDlgTest, HeightShowsRedOnlyAboveTheKindsDefault)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    auto red = [this] { return Dlg->FrgHiEdit->palette().color(QPalette::Text) == ToQColor(clRed); };
    // 3 equals FrgHeight, so it is not red, while 4 is. Symbol and image kinds show no red here,
    // and a plate is red above NamHeight.
    Dlg->FrgHiEdit->setText(QStringLiteral("3"));
    EXPECT_FALSE(red());
    Dlg->FrgHiEdit->setText(QStringLiteral("4"));
    EXPECT_TRUE(red());
    Dlg->TypeSymAction->trigger();
    EXPECT_FALSE(red());
    Dlg->TypeImgAction->trigger();
    Dlg->FrgHiEdit->setText(QStringLiteral("9"));
    EXPECT_FALSE(red());
    Dlg->TypePltAction->trigger();
    ASSERT_EQ(Dlg->Kind, fkPlate);
    Dlg->FrgHiEdit->setText(QStringLiteral("2")); // above NamHeight 1
    EXPECT_TRUE(red());
}

TEST_F(PropDlgTest, SizeEditsClampButKeepAnEmptyText)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    // 99 becomes 40 and 0 becomes 1, but an emptied edit stays empty.
    Dlg->FrgWdEdit->setText(QStringLiteral("99"));
    EXPECT_EQ(Dlg->FrgWdEdit->text(), QStringLiteral("40"));
    Dlg->FrgHiEdit->setText(QStringLiteral("0"));
    EXPECT_EQ(Dlg->FrgHiEdit->text(), QStringLiteral("1"));
    Dlg->FrgWdEdit->setText(QString());
    EXPECT_EQ(Dlg->FrgWdEdit->text(), QString());
}

TEST_F(PropDlgTest, FitButtonsShrinkWidthAndCountLines)
{
    EnvData->Accept_CR = true;
    EnvData->AutoExpand = false;
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    // With auto-expansion off, the height changes only through the fit buttons.
    Dlg->FrgWdEdit->setText(QStringLiteral("40"));
    Dlg->Memo1->SetText(QStringLiteral("ab\r\ncd\r\nef"));
    Dlg->FitHeight(false);
    EXPECT_EQ(Dlg->FrgHiEdit->text(), QStringLiteral("3"));
    Dlg->FitWidth(false);
    const int w = Dlg->FrgWdEdit->text().toInt();
    EXPECT_GE(w, 1);
    EXPECT_LT(w, 40);
    // Fitted, the text keeps its three lines.
    Dlg->FitHeight(false);
    EXPECT_EQ(Dlg->FrgHiEdit->text(), QStringLiteral("3"));
}
