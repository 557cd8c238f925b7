/*
 * Unit tests for drawing helpers: handle points around a rectangle, hit tests on rectangle frames,
 * rounding and scaling, line heights, per-character coloured text laid out horizontally and
 * vertically, and font spec parsing. Geometry tests are plain value checks. DrawTextTest draws
 * into a white 120 by 60 image through a TCanvas with a 20-pixel IPAGothic font, then inspects
 * pixels and the canvas's dirty rect. Vertical layout is selected by a face name starting with
 * "@".
 */
#include "Userfunc_draw.h"

#include "TCanvas.h"
#include "TFont.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// ---- geometry --------------------------------------------------------------------------------

TEST(HandlePoints, CornersAndTruncatedMidpointsClockwise)
{
    THandlePoints p;
    // The rect is (left, top, right, bottom). Handles run clockwise from the top-left corner, and
    // the midpoints truncate: 5/2 gives 2 and 3/2 gives 1.
    RectHandlePoints(TRect(0, 0, 5, 3), p);
    const THandlePoints expected = {TPoint(0, 0), TPoint(2, 0), TPoint(5, 0), TPoint(5, 1),
                                    TPoint(5, 3), TPoint(2, 3), TPoint(0, 3), TPoint(0, 1)};
    EXPECT_EQ(p, expected);

    // A reversed rect keeps its given order. The top midpoint is 10 + (4 - 10)/2 = 7.
    RectHandlePoints(TRect(10, 10, 4, 4), p);
    const THandlePoints reversed = {TPoint(10, 10), TPoint(7, 10), TPoint(4, 10), TPoint(4, 7),
                                    TPoint(4, 4),   TPoint(7, 4),  TPoint(10, 4), TPoint(10, 7)};
    EXPECT_EQ(p, reversed);

    RectHandlePoints(TRect(-5, -5, 0, 0), p);
    EXPECT_EQ(p[1], TPoint(-3, -5)) << "-5 + 5/2 truncates toward zero";
}

TEST(HandlePoints, FlatOnlyWithoutWidthOrHeight)
{
    const struct {
        TRect r;
        bool flat;
    } cases[] = {{TRect(3, 3, 3, 9), true}, {TRect(3, 3, 9, 3), true}, {TRect(3, 3, 4, 4), false}, {TRect(0, 0, 0, 0), true}};
    for (const auto& c : cases) {
        THandlePoints p;
        RectHandlePoints(c.r, p);
        EXPECT_EQ(IsHandleRectFlat(p), c.flat) << c.r.Left << "," << c.r.Top << "," << c.r.Right << "," << c.r.Bottom;
    }
}

TEST(HandlePoints, InflateMovesCornersDiagonallyAndMidpointsAcross)
{
    THandlePoints p;
    RectHandlePoints(TRect(0, 0, 10, 10), p);
    // Corners move outward on both axes, while midpoints move only across their own side. For
    // example, the top midpoint (5,0) becomes (5,-3) and the right one (10,5) becomes (15,5).
    InflateHandlePoints(p, 5, 3);
    const THandlePoints expected = {TPoint(-5, -3), TPoint(5, -3), TPoint(15, -3), TPoint(15, 5),
                                    TPoint(15, 13), TPoint(5, 13), TPoint(-5, 13), TPoint(-5, 5)};
    EXPECT_EQ(p, expected);
    // Inflating by the negative amounts gives back the original points.
    InflateHandlePoints(p, -5, -3);
    THandlePoints back;
    RectHandlePoints(TRect(0, 0, 10, 10), back);
    EXPECT_EQ(p, back);
}

TEST(Geometry, RectFromPointsNormalises)
{
    TRect a, b;
    RectFromPoints(a, 10, 20, 5, 30);
    RectFromPoints(b, 5, 30, 10, 20);
    EXPECT_EQ(a, TRect(5, 20, 10, 30));
    EXPECT_EQ(b, a);
}

TEST(Geometry, PointOnRectFrame)
{
    const struct {
        int x, y, tol;
        bool on;
    } cases[] = {
        {96, 120, 4, true},   {103, 120, 4, true},  {104, 120, 4, false}, {150, 125, 4, false},
        {95, 120, 4, false},  {204, 120, 4, false}, {203, 120, 4, true},  {150, 96, 4, true},
        {150, 154, 4, false}, {150, 153, 4, true},  {100, 120, 0, false}, {99, 120, 0, false},
        {150, 125, std::numeric_limits<int>::max(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PtOnRectFrame(c.x, c.y, 100, 100, 200, 150, c.tol), c.on) << c.x << "," << c.y << " tol " << c.tol;
}

TEST(Geometry, PointOnRoundRectFrameNearACorner)
{
    const struct {
        int x, y;
        bool on;
    } cases[] = {{101, 101, true}, {150, 100, false}, {110, 110, true}, {112, 112, false},
                 {199, 149, true}, {190, 100, true},  {150, 125, false}, {80, 100, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PtOnRoundRectFrame(c.x, c.y, 100, 100, 200, 150, 16), c.on) << c.x << "," << c.y;
}

TEST(Geometry, RoundToIntAddsHalfAndTruncates)
{
    const struct {
        double v;
        int r;
    } cases[] = {{0.5, 1},   {-0.5, 0},  {-1.5, -1}, {-2.3, -1}, {2.5, 3},  {2.4, 2},
                 {-0.6, 0},  {-2.5, -2}, {-2.7, -2}, {0.0, 0},   {1e300, std::numeric_limits<int>::max()},
                 {-1e300, std::numeric_limits<int>::min()}, {std::nan(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.v), c.r) << c.v;
}

TEST(Geometry, ScaleRectRoundsEachSide)
{
    TRect r(1, 3, -3, -4);
    // Each side is rounded on its own: 1 * 0.5 = 0.5 gives 1, 3 gives 1.5 and then 2, -3 gives
    // -1.5 and then -1, and -4 gives -2 and then -1.
    ScaleRect(r, 0.5);
    EXPECT_EQ(r, TRect(1, 2, -1, -1));
    TRect z(10, 20, 30, 40);
    ScaleRect(z, 1.25);
    // 10 * 1.25 = 12.5 gives 13, and 30 * 1.25 = 37.5 gives 38.
    EXPECT_EQ(z, TRect(13, 25, 38, 50));
}

// ---- metrics and text ------------------------------------------------------------------------

class DrawTextTest : public ::testing::Test {
protected:
    DrawTextTest() : Image(120, 60, QImage::Format_RGB32), Canvas(&Image)
    {
        Image.fill(Qt::white);
        Canvas.Font.Name = QStringLiteral("IPAGothic");
        Canvas.Font.SetHeight(-20);
        Canvas.Font.Color = clBlack;
    }

    // Scans r with the right and bottom edges excluded.
    bool AnyOf(const TRect& r, TColor c)
    {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (Canvas.Pixel(x, y) == c) return true;
        return false;
    }

    QImage Image;
    TCanvas Canvas;
};

TEST_F(DrawTextTest, CanvasLineHeightAddsOnlyExtraBeyondTheLeading)
{
    const int h = Canvas.TextHeight(QStringLiteral("Q"));
    // The internal leading is how far the text height exceeds the 20-pixel font height, and never
    // below 0.
    const int lead = std::max(0, h - 20);
    ASSERT_GT(h, 0);
    EXPECT_EQ(Canvas.FontInternalLeading(), lead);
    const struct {
        int extra, result;
    } cases[] = {{0, h}, {-4, h}, {lead, h}, {lead + 5, h + 5}, {1, h + std::max(0, 1 - lead)}};
    for (const auto& c : cases) EXPECT_EQ(CanvasLineHeight(Canvas, c.extra), c.result) << c.extra;
}

TEST_F(DrawTextTest, FontLineHeightsMatchTheCanvas)
{
    const int h = Canvas.TextHeight(QStringLiteral("Q"));
    const int lead = std::max(0, h - 20);
    EXPECT_EQ(FontLineHeight(Canvas.Font, 7), CanvasLineHeight(Canvas, 7));
    EXPECT_EQ(FontLineHeightPct(Canvas.Font, 0), h);
    EXPECT_EQ(FontLineHeightPct(Canvas.Font, -10), h);
    // The percentage is taken of h, and the leading is subtracted from it, never going below 0.
    // For example, 25 adds 25*h/100 - lead.
    EXPECT_EQ(FontLineHeightPct(Canvas.Font, 25), h + std::max(0, 25 * h / 100 - lead));
    EXPECT_EQ(FontLineHeightPct(Canvas.Font, 100), h + std::max(0, h - lead));
}

TEST_F(DrawTextTest, FullWidthColumnIsTheBoxDrawingLine)
{
    EXPECT_EQ(FullWidthCharWidth(Canvas), Canvas.TextWidth(QStringLiteral("─")));
    EXPECT_EQ(FullWidthCharWidth(Canvas), 20) << "a full-width face gives one em";
}

TEST_F(DrawTextTest, ColoredTextDrawsEachCharacterInItsColours)
{
    const QString text = QStringLiteral("a𠮷b"); // four code units, three characters
    ASSERT_EQ(text.size(), 4);
    // Colours are indexed by code unit. Index 2 is the low surrogate of 𠮷, so blue and fuchsia are
    // never used.
    const std::vector<TColor> fg = {clBlack, clNavy, clFuchsia, clMaroon};
    const std::vector<TColor> bg = {clRed, clLime, clBlue, clYellow};
    const int wa = Canvas.TextWidth(QStringLiteral("a"));
    const int wk = Canvas.TextWidth(QStringLiteral("𠮷"));
    const int wb = Canvas.TextWidth(QStringLiteral("b"));
    const int h = Canvas.TextHeight(text);
    DrawColoredText(Canvas, 2, 3, text, fg, bg);

    EXPECT_EQ(Canvas.TakeDirtyRect(), TRect(2, 3, 2 + wa + wk + wb, 3 + h)) << "cells side by side";
    EXPECT_TRUE(AnyOf(TRect(2, 3, 2 + wa, 3 + h), clRed));
    EXPECT_TRUE(AnyOf(TRect(2 + wa, 3, 2 + wa + wk, 3 + h), clLime));
    EXPECT_TRUE(AnyOf(TRect(2 + wa + wk, 3, 2 + wa + wk + wb, 3 + h), clYellow));
    EXPECT_FALSE(AnyOf(TRect(0, 0, 120, 60), clBlue)) << "the low surrogate has no cell of its own";
    EXPECT_FALSE(AnyOf(TRect(0, 0, 120, 60), clFuchsia));
    // The canvas keeps the colours of the last cell drawn, index 3.
    EXPECT_EQ(Canvas.Brush.Color, clYellow);
    EXPECT_EQ(Canvas.Font.Color, clMaroon);
}

TEST_F(DrawTextTest, ColoredTextWithNothingToDrawOrShortColours)
{
    Canvas.Brush.Color = clSilver;
    // Empty text draws nothing and leaves the brush alone.
    DrawColoredText(Canvas, 0, 0, QString(), {}, {});
    EXPECT_TRUE(Canvas.TakeDirtyRect().IsEmpty());
    EXPECT_EQ(Canvas.Brush.Color, clSilver);

    // Colours for the first character only: the rest keep them.
    const std::vector<TColor> one = {clAqua};
    DrawColoredText(Canvas, 0, 0, QStringLiteral("xyz"), one, one);
    // The z cell, past "xy", still shows aqua.
    EXPECT_TRUE(AnyOf(TRect(Canvas.TextWidth(QStringLiteral("xy")), 0, Canvas.TextWidth(QStringLiteral("xyz")), 10), clAqua));
}

TEST_F(DrawTextTest, ColoredTextVerticalStacksCellsDownwards)
{
    Canvas.Font.Name = QStringLiteral("@IPAGothic");
    const QString text = QStringLiteral("あ𠮷");
    const std::vector<TColor> fg = {clBlack, clBlack, clBlack};
    const std::vector<TColor> bg = {clRed, clLime, clBlue};
    const int h = Canvas.TextHeight(text);
    const int w1 = Canvas.TextWidth(QStringLiteral("あ"));
    const int w2 = Canvas.TextWidth(QStringLiteral("𠮷"));
    DrawColoredTextVert(Canvas, 60, 2, text, fg, bg);
    // Cells stack downward in the column from x - h to x, each as tall as its horizontal width.
    EXPECT_TRUE(AnyOf(TRect(60 - h, 2, 60, 2 + w1), clRed));
    EXPECT_TRUE(AnyOf(TRect(60 - h, 2 + w1, 60, 2 + w1 + w2), clLime));
    EXPECT_FALSE(AnyOf(TRect(0, 0, 120, 60), clBlue));
    EXPECT_FALSE(AnyOf(TRect(60, 0, 120, 60), clRed)) << "the column lies left of x";
}

TEST_F(DrawTextTest, VerticalFaceKeepsKanaUprightAndTurnsLatin)
{
    Canvas.Brush.Color = clYellow;
    Canvas.Font.Name = QStringLiteral("@IPAGothic");
    const int h = Canvas.TextHeight(QStringLiteral("あ"));
    const int w = Canvas.TextWidth(QStringLiteral("あ"));
    const int wl = Canvas.TextWidth(QStringLiteral("ab"));
    // The kana comes first, then the Latin run "ab".
    TextOutVert(Canvas, 30, 2, QStringLiteral("あab"));
    Canvas.Flush();
    // Captures the kana cell for comparison with an upright drawing.
    const QImage vertical = Image.copy(30 - h, 2, h, w);
    EXPECT_EQ(Canvas.TakeDirtyRect().Top, 2);
    EXPECT_TRUE(AnyOf(TRect(30 - h, 2 + w, 30, 2 + w + wl), clYellow)) << "the Latin run follows below";
    EXPECT_FALSE(AnyOf(TRect(0, 2 + w + wl + 1, 120, 60), clYellow));

    // The kana cell looks exactly like the same character drawn upright.
    QImage upright(120, 60, QImage::Format_RGB32);
    upright.fill(Qt::white);
    {
        TCanvas c(&upright);
        c.Font = Canvas.Font;
        c.Brush.Color = clYellow;
        // Centres the upright character in the h by w cell, offset by (h - w)/2 on each axis.
        c.TextRect(TRect(30 - h, 2, 30, 2 + w), 30 - h + (h - w) / 2, 2 + (w - h) / 2, QStringLiteral("あ"));
    }
    EXPECT_EQ(vertical, upright.copy(30 - h, 2, h, w));

    // A horizontal face turns the kana as well.
    Image.fill(Qt::white);
    Canvas.Font.Name = QStringLiteral("IPAGothic");
    TextOutVert(Canvas, 30, 2, QStringLiteral("あ"));
    Canvas.Flush();
    // With a face name lacking "@", the same kana comes out different from the upright cell.
    EXPECT_NE(Image.copy(30 - h, 2, h, w), vertical);
}

// ---- fonts -----------------------------------------------------------------------------------

TEST(FontSpec, AppliesNameSizeAndStyle)
{
    struct Case {
        const char16_t* spec;
        const char16_t* name;
        int size;
        bool bold, italic;
    };
    // The spec reads name, size, bold, italic. Fields that do not parse keep the base name and
    // size, and an empty size field does too. Style flags are true only for "1", so "true", "12"
    // or a missing field give false. Quotes allow a comma in the name, negative sizes are taken as
    // given, and underline and strike-out are always cleared while the colour is kept.
    const Case cases[] = {
        {u"Arial", u"Arial", 9, false, false},
        {u",0,1,1", u"Base", 9, true, true},
        {u"X,abc,1", u"X", 9, true, false},
        {u"X,12,true,0", u"X", 12, false, false},
        {u"\"A,B\",14,0,1", u"A,B", 14, false, true},
        {u"Arial,Bold,12,1,0", u"Arial", 9, false, true},
        {u"ＭＳ ゴシック,-11,1,0", u"ＭＳ ゴシック", -11, true, false},
        {u"", u"Base", 9, false, false},
    };
    for (const Case& c : cases) {
        TFont f;
        // Each case starts from the same base font with every style set.
        f.Name = QStringLiteral("Base");
        f.SetSize(9);
        f.Color = clRed;
        f.Style.Bold = f.Style.Italic = f.Style.Underline = f.Style.StrikeOut = true;
        ApplyFontSpec(&f, QString::fromUtf16(c.spec));
        const QString spec = QString::fromUtf16(c.spec);
        EXPECT_EQ(f.Name, QString::fromUtf16(c.name)) << spec.toStdString();
        EXPECT_EQ(f.Size(), c.size) << spec.toStdString();
        EXPECT_EQ(f.Style.Bold, c.bold) << spec.toStdString();
        EXPECT_EQ(f.Style.Italic, c.italic) << spec.toStdString();
        EXPECT_FALSE(f.Style.Underline);
        EXPECT_FALSE(f.Style.StrikeOut);
        EXPECT_EQ(f.Color, clRed);
    }
    ApplyFontSpec(nullptr, QStringLiteral("Arial,12,1,1")); // ignored
}

TEST(FontSpec, SameFontComparesNameSizeAndStyleOnly)
{
    TFont a;
    a.Name = QStringLiteral("Arial");
    a.SetSize(10);
    TFont b = a;
    b.Color = clRed;
    b.Charset = 0;
    // Colour and charset are ignored by SameFont.
    EXPECT_TRUE(SameFont(a, b));
    b.Name = QStringLiteral("arial");
    // The name comparison is case-sensitive.
    EXPECT_FALSE(SameFont(a, b));
    b = a;
    b.SetSize(11);
    EXPECT_FALSE(SameFont(a, b));
    b = a;
    b.Style.Underline = true;
    EXPECT_FALSE(SameFont(a, b));
}

} // namespace
