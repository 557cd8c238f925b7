/*
 * Checks how TArrowLine picks its end points and how it draws and erases itself. The Connect cases
 * feed rectangle handle sets and a scroll offset of (100, 50), then compare the chosen window end
 * points and the document points derived from them. The LineDraw tests draw one fixed horizontal
 * line on the PaintTest window and read buffer pixels to check heads, double and dotted shafts,
 * labels and colours, and that erasing restores the white background. The last two tests draw onto
 * a plain image canvas to cover scaled map drawing and the printer target.
 */
#include "PaintTestEnv.h"

#include "SheetWindow.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"
#include "arwline.h"

#include <QImage>

namespace {

// Builds the handle points the same way the document does, through RectHandlePoints, so Connect
// sees the real handle layout of each rectangle.
THandlePoints Handles(const TRect& r)
{
    THandlePoints p;
    RectHandlePoints(r, p);
    return p;
}

// One Connect scenario: the two rectangles, whether the to-end is a junction point, the
// right-angle setting, the line type and the window end points Connect is expected to choose.
struct ConnectCase {
    const char* name;
    TRect from;
    TRect to;
    bool toIsPoint;
    bool rightAngle;
    int lt;
    TPoint winFrom;
    TPoint winTo;
};

class LineConnect : public DocTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(LineConnect, ChoosesFacingHandlesAndSlidesAlongTheEdge)
{
    const ConnectCase& c = GetParam();
    // Connect reads this global setting. It is set on every case because the Slanted and
    // Straightened cases differ only in it.
    EnvData->GLineRightAngle = c.rightAngle;
    TArrowLine line;
    line.LT = c.lt;
    // The offsets 100 and 50 are what Connect adds to get document points. SideBySide's WinFrom
    // (54, 16) therefore becomes DocFrom (154, 66), which the checks below confirm.
    ASSERT_TRUE(line.Connect(Handles(c.from), Handles(c.to), 100, 50, false, c.toIsPoint));
    EXPECT_EQ(line.WinFrom, c.winFrom);
    EXPECT_EQ(line.WinTo, c.winTo);
    EXPECT_EQ(line.DocFrom, TPoint(c.winFrom.x + 100, c.winFrom.y + 50));
    EXPECT_EQ(line.DocTo, TPoint(c.winTo.x + 100, c.winTo.y + 50));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineConnect,
    ::testing::Values(
        // Equal heights side by side: right and left midpoints pushed out by 4, both slid up by 4.
        ConnectCase{"SideBySide", {10, 10, 50, 30}, {100, 10, 140, 30}, false, false, 1, {54, 16}, {96, 16}},
        // Slightly different heights: slanted without straightening ...
        ConnectCase{"Slanted", {10, 10, 50, 30}, {100, 14, 140, 34}, false, false, 1, {54, 24}, {96, 20}},
        // ... and horizontal at the middle height with it.
        ConnectCase{"Straightened", {10, 10, 50, 30}, {100, 14, 140, 34}, false, true, 1, {54, 22}, {96, 22}},
        // One above the other: bottom and top midpoints, slid left by 4.
        ConnectCase{"Stacked", {10, 10, 50, 30}, {10, 100, 50, 120}, false, false, 1, {26, 34}, {26, 96}},
        // A reversed head on the to-end needs a wider gap: AS / 2 + 4 = 10.
        ConnectCase{"ReverseHeadGap", {10, 10, 50, 30}, {100, 10, 140, 30}, false, false, 6, {54, 16}, {96, 10}},
        // A junction end sits at its centre.
        ConnectCase{"Junction", {100, 90, 140, 110}, {200, 100, 208, 108}, true, false, 1, {144, 104}, {204, 104}}),
    [](const auto& info) { return std::string(info.param.name); });

// A zero-width from-rectangle or a zero-height to-rectangle makes Connect return false. WinFrom
// still holding (1, 2) shows that a refusal writes no end point.
TEST_F(DocTest, LineConnectRefusesAFlatEnd)
{
    TArrowLine line;
    line.WinFrom = TPoint(1, 2);
    EXPECT_FALSE(line.Connect(Handles({10, 10, 10, 30}), Handles({100, 10, 140, 30}), 0, 0, false, false));
    EXPECT_FALSE(line.Connect(Handles({10, 10, 50, 30}), Handles({100, 10, 140, 10}), 0, 0, false, false));
    EXPECT_EQ(line.WinFrom, TPoint(1, 2));
}

/** A horizontal line from (50, 100) to (250, 100) on the window, 12-pixel heads. */
class LineDraw : public PaintTest {
protected:
    // The label font is assigned from the document before Draw, so the label test can measure text
    // height with the same font. The fourth Draw flag draws the line selected and the fifth forces
    // the passed colour; both stay off here.
    void DrawLine(int lt, int at, int lw = 1, const QString& label = {}, bool opposite = false)
    {
        line.LT = lt;
        line.AT = at;
        line.LW = lw;
        line.TX = label;
        line.OP = opposite;
        line.WinFrom = TPoint(50, 100);
        line.WinTo = TPoint(250, 100);
        window->Canvas->Font.Assign(doc->FontLbl);
        line.Draw(window->Canvas, 0, clRed, clBlue, false, false);
    }
    TArrowLine line;
};

// toFilled and fromFilled say whether a probe pixel inside each head triangle is expected to be
// red, which tells filled heads from open or missing ones.
struct HeadCase {
    const char* name;
    int lt;
    int at;
    // Pixels inside the head triangles near each end (between barbs, off the shaft).
    bool toFilled;
    bool fromFilled;
};

class LineHeads : public LineDraw, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(LineHeads, HeadsAtTheRightEndsOpenOrFilled)
{
    const HeadCase& c = GetParam();
    DrawLine(c.lt, c.at);
    EXPECT_TRUE(line.Drawn);
    EXPECT_EQ(line.DrawnColor, clRed);
    EXPECT_EQ(Px(150, 100), Red); // shaft
    // Forward heads point beyond the end; reversed ones stand on it and point back.
    const bool reversed = c.lt == 4 || c.lt == 6;
    // Reversed types 4 and 6 stand their heads on the end points, so the probes move toward the
    // ends: x 246 instead of 240 at the to-end, and x 53 instead of 60 at the from-end.
    const int toX = reversed ? 246 : 240;
    const int fromX = reversed ? 53 : 60;
    EXPECT_EQ(Px(toX, 98) == Red, c.toFilled) << "to-end";
    EXPECT_EQ(Px(fromX, 98) == Red, c.fromFilled) << "from-end";
    // A white pixel three rows above the 1-pixel shaft shows that the shaft spreads no wider than
    // its width.
    EXPECT_EQ(Px(150, 97), White); // nothing beside the shaft
}

INSTANTIATE_TEST_SUITE_P(Types, LineHeads,
                         ::testing::Values(HeadCase{"Plain", 1, 1, false, false}, HeadCase{"Arrow", 2, 1, true, false},
                                           HeadCase{"OpenArrow", 2, 0, false, false},
                                           HeadCase{"DoubleHeaded", 3, 1, true, true},
                                           HeadCase{"OpenDoubleHeaded", 3, 0, false, false},
                                           HeadCase{"ReverseDoubleHeaded", 4, 1, true, true},
                                           HeadCase{"ReverseArrow", 6, 1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineDraw, ForwardHeadTipLiesBeyondTheEndReversedTipsPointInward)
{
    DrawLine(2, 1);
    EXPECT_EQ(Px(251, 100), Red); // tip w pixels beyond the end
    EXPECT_EQ(Px(253, 100), White);
    // Clears the buffer between the two draws so pixels left by the type-2 head cannot pass the
    // white checks for type 4.
    ClearBuffer();
    DrawLine(4, 1);
    // Reversed heads have their base on the ends: nothing beyond either end.
    EXPECT_EQ(Px(252, 100), White);
    EXPECT_EQ(Px(47, 100), White);
    EXPECT_EQ(Px(249, 100), Red);
}

TEST_F(LineDraw, OpenHeadStrokesBothBarbs)
{
    DrawLine(2, 0);
    EXPECT_EQ(Px(240, 97), Red); // upper barb
    EXPECT_EQ(Px(240, 102), Red); // lower barb
    EXPECT_EQ(Px(240, 98), White);
}

TEST_F(LineDraw, DoubleLineDrawsTwoParallelsAndNoCentre)
{
    DrawLine(5, 1, 3);
    // o = 3 div 2 + 3 = 4: 3-pixel lines centred on y 96 and 104.
    for (int y : {95, 96, 97, 103, 104, 105}) EXPECT_EQ(Px(150, y), Red) << y;
    for (int y : {93, 99, 100, 101, 107}) EXPECT_EQ(Px(150, y), White) << y;
}

TEST_F(LineDraw, DottedLineLeavesGaps)
{
    // A width of -1 gives a dotted shaft. Between the heads a solid shaft would colour all 180
    // pixels, so a red count between 30 and 150 shows there are gaps.
    DrawLine(1, 1, -1);
    const int red = Count(TRect(60, 100, 240, 101), Red);
    EXPECT_GT(red, 30);
    EXPECT_LT(red, 150);
}

TEST_F(LineDraw, LabelAboveTheMidpointOrBelowWhenOpposite)
{
    window->Canvas->Font.Assign(doc->FontLbl);
    // The probe boxes hold one text height above or below the midpoint row, leaving half a text
    // height of gap. With th = 14 the above box is rows 78 to 93, the below box rows 106 to 121,
    // and each box has 60 × 16 = 960 pixels.
    const int th = window->Canvas->TextHeight(QStringLiteral(" "));
    const TRect above(120, 100 - th - th / 2 - 1, 180, 100 - th / 2 + 1);
    const TRect below(120, 100 + th / 2 - 1, 180, 100 + th + th / 2 + 1);
    const int area = above.Width() * above.Height();
    DrawLine(1, 1, 1, QStringLiteral("WWWW"));
    // Fewer than area - 20 white pixels means the "WWWW" label put at least 21 pixels of ink in
    // that box.
    EXPECT_LT(Count(above, White), area - 20);
    EXPECT_EQ(Count(below, White), area);
    ClearBuffer();
    DrawLine(1, 1, 1, QStringLiteral("WWWW"), true);
    EXPECT_EQ(Count(above, White), area);
    EXPECT_LT(Count(below, White), area - 20);
}

TEST_F(LineDraw, OwnColourUnlessForcedSelectedInTheSelectionColour)
{
    line.LC = clLime;
    DrawLine(1, 1);
    EXPECT_EQ(line.DrawnColor, clLime);
    EXPECT_EQ(Px(150, 100), 0x00FF00u);
    // With the buffer not cleared, the selected draw paints over the lime shaft in SelectRect,
    // which PaintTest sets to clFuchsia (0xFF00FF).
    line.Draw(window->Canvas, 0, clRed, clBlue, true, false);
    EXPECT_EQ(Px(150, 100), 0xFF00FFu); // SelectRect
    // With the force flag set, DrawnColor becomes the passed clRed even though the line's own LC
    // is lime.
    line.Draw(window->Canvas, 0, clRed, clBlue, false, true);
    EXPECT_EQ(line.DrawnColor, clRed);
}

TEST_F(LineDraw, EraseRestoresTheBackground)
{
    // Goes through every line type. lt % 2 switches between open and filled heads, each line is 3
    // wide with a label, and types above 3 put the label on the opposite side. Erase must
    // therefore wipe every part these draw; the probe box has 250 × 40 = 10000 pixels, all of
    // which must be white again.
    for (int lt : {1, 2, 3, 4, 5, 6}) {
        DrawLine(lt, lt % 2, 3, QStringLiteral("WWWW"), lt > 3);
        ASSERT_GT(Count(TRect(30, 80, 280, 120), Red), 0);
        line.Erase(window);
        EXPECT_FALSE(line.Drawn);
        EXPECT_EQ(Count(TRect(30, 80, 280, 120), White), 250 * 40) << "type " << lt;
    }
    // The line is already erased here, so calling Erase again, and calling it with nullptr, must
    // change nothing.
    line.Erase(window); // not drawn: nothing happens
    line.Erase(nullptr);
}

TEST_F(LineDraw, EraseAllTakesOnlyDrawnLinesOfTheKind)
{
    // Two lines of different kinds in the document's list, at y 50 and y 150, so erasing one kind
    // can be seen on its own row.
    auto* a = new TArrowLine;
    a->Kind = lkFragFrag;
    a->WinFrom = TPoint(10, 50);
    a->WinTo = TPoint(300, 50);
    auto* b = new TArrowLine;
    b->Kind = lkGroupGroup;
    b->WinFrom = TPoint(10, 150);
    b->WinTo = TPoint(300, 150);
    doc->Lines->append(a);
    doc->Lines->append(b);
    a->Draw(window->Canvas, 0, clRed, clBlue, false, false);
    b->Draw(window->Canvas, 0, clRed, clBlue, false, false);
    // EraseAll with a kind erases only the drawn lines of that kind. Below, 0 erases every kind.
    doc->Lines->EraseAll(lkGroupGroup);
    EXPECT_TRUE(a->Drawn);
    EXPECT_FALSE(b->Drawn);
    EXPECT_EQ(Px(100, 50), Red);
    EXPECT_EQ(Px(100, 150), White);
    doc->Lines->EraseAll(0);
    EXPECT_EQ(Px(100, 50), White);

    // a is also in doc->Lines. Drawn is set by hand so that a change would show, and a list
    // outside the document leaves it untouched.
    TArrowList orphan;
    orphan.append(a);
    a->Drawn = true;
    orphan.EraseAll(0); // no owner: nothing
    EXPECT_TRUE(a->Drawn);
}

TEST_F(LineDraw, ScaledDrawUsesDocumentPointsAndMapOnlyDrawnLines)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image, TCanvasTarget::Image);
    TArrowLine l;
    l.DocFrom = TPoint(20, 40);
    l.DocTo = TPoint(300, 40);
    // The line has never been drawn, so DrawMap paints nothing. Only lines already drawn appear on
    // the map.
    l.DrawMap(&canvas, 0.5, clRed);
    canvas.Flush();
    EXPECT_EQ(image.pixel(50, 20) & 0xFFFFFF, White); // never drawn: not on the map
    // At scale 0.5 the document points (20, 40) and (300, 40) map to (10, 20) and (150, 20), so
    // pixel (50, 20) lies on the shaft.
    l.Draw(&canvas, 0.5, clRed, clBlue, false, false);
    canvas.Flush();
    EXPECT_EQ(image.pixel(50, 20) & 0xFFFFFF, Red);
    image.fill(Qt::white);
    // At scale 0.25 the shaft runs along y 10 from x 5 to 75, drawn in the map colour passed here.
    l.DrawMap(&canvas, 0.25, clBlue);
    canvas.Flush();
    EXPECT_EQ(image.pixel(20, 10) & 0xFFFFFF, Blue);
}

TEST_F(LineDraw, PrinterIgnoresTheOwnColourAndFixesTheWidth)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image, TCanvasTarget::Printer);
    // A fixed printer width of 5 makes a line about 5 pixels wide, so rows 48 and 52, each 2 off
    // the shaft at y 50, must both be red.
    EnvData->FixPrnLWidth = 5;
    TArrowLine l;
    l.LC = clLime;
    l.DocFrom = TPoint(10, 50);
    l.DocTo = TPoint(190, 50);
    l.Draw(&canvas, 1.0, clRed, clBlue, false, false);
    canvas.Flush();
    // On the printer target the line's own lime LC is ignored and the passed clRed is used.
    EXPECT_EQ(l.DrawnColor, clRed);
    EXPECT_EQ(image.pixel(100, 52) & 0xFFFFFF, Red);
    EXPECT_EQ(image.pixel(100, 48) & 0xFFFFFF, Red);
}

} // namespace
