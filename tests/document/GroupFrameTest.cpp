/*
 * Tests TGrpFrame, the control that draws one group's frame. They check its state after creation,
 * and how SetFrameRect derives FrameRect, the corner size and the eight HandlePoints from the
 * given bounds, the pen width, the LabelRect and EnvData->GFrameMaxRnd. They also check which
 * pixels Paint colours. The fixture owns a frame with a null parent, a 200×120 RGB image and a
 * TCanvas over that image. PaintOnWhite sets the pen colour, places the frame, clears the image,
 * paints and flushes, so a test can read pixels back with PixelAt.
 */
#include "GroupTestEnv.h"

#include "Envdata.h"
#include "TCanvas.h"
#include "grpframe.h"

#include <QImage>

namespace {

// Wrapping the QRgb in a QColor lets the result compare directly against Qt colour constants.
QColor PixelAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

} // namespace

class GroupFrameTest : public GroupTest {
protected:
    /** Paints the frame, placed on bounds with a red pen, on a white image. */
    void PaintOnWhite(const TRect& bounds)
    {
        Frame.Pen.Color = clRed;
        Frame.SetFrameRect(bounds);
        Image.fill(Qt::white);
        Frame.Paint(Canvas);
        Canvas.Flush();
    }

    TGrpFrame Frame{nullptr};
    QImage Image{200, 120, QImage::Format_RGB32};
    TCanvas Canvas{&Image};
};

TEST_F(GroupFrameTest, CreationGivesAnEmptyHiddenControl)
{
    EXPECT_FALSE(Frame.Visible());
    // A fresh frame has 50×50 bounds at the origin, but its frame and label rects are still empty.
    EXPECT_EQ(Frame.BoundsRect(), TRect(0, 0, 50, 50));
    EXPECT_TRUE(Frame.FrameRect.IsEmpty());
    EXPECT_TRUE(Frame.LabelRect.IsEmpty());
    EXPECT_EQ(Frame.Plate, nullptr);
    EXPECT_EQ(Frame.PlateAlign, 0);
    EXPECT_EQ(Frame.HandlePoints[4], TPoint(0, 0));
}

TEST_F(GroupFrameTest, RoundedCornersMoveTheCornerHandles)
{
    EnvData->GFrameMaxRnd = 60;
    Frame.Pen.Width = 1;
    Frame.SetFrameRect(TRect(10, 20, 110, 60));
    // The bounds are 100×40. Width 40 / 4 = 10 stays under the cap of 60 and is made odd to 11.
    // With pen width 1, right and bottom come in by one (110→109, 60→59). Corner handles sit one
    // pixel inside each rounded corner. The middle handles use (10+109)/2 = 59 and (20+59)/2 = 39.
    EXPECT_EQ(Frame.CornerSize(), 11) << "min(60, 40 / 4) made odd";
    EXPECT_EQ(Frame.FrameRect, TRect(10, 20, 109, 59));
    const std::array<TPoint, 8> expected{TPoint(11, 21),  TPoint(59, 20),  TPoint(108, 21), TPoint(109, 39),
                                         TPoint(108, 58), TPoint(59, 59), TPoint(11, 58),  TPoint(10, 39)};
    EXPECT_EQ(Frame.HandlePoints, expected);

    // A cap of 1 gives a corner size of 0, so the corner handles fall exactly on the frame's
    // corners.
    EnvData->GFrameMaxRnd = 1;
    Frame.SetFrameRect(TRect(10, 20, 110, 60));
    EXPECT_EQ(Frame.CornerSize(), 0);
    EXPECT_EQ(Frame.HandlePoints[0], TPoint(10, 20));
    EXPECT_EQ(Frame.HandlePoints[4], TPoint(109, 59));
}

TEST_F(GroupFrameTest, PenWidthSetsTheFrameInset)
{
    // Left and top move in by width/2. Right and bottom move in by one more than (width−1)/2:
    // widths 0 and 1 give 109/59, width 3 gives 11/21 and 108/58, and width 4 gives 12/22 and
    // 108/58. BoundsRect stays as given whatever the width.
    const std::tuple<int, TRect> cases[] = {
        {0, TRect(10, 20, 109, 59)},
        {1, TRect(10, 20, 109, 59)},
        {3, TRect(11, 21, 108, 58)},
        {4, TRect(12, 22, 108, 58)},
    };
    for (const auto& [width, rect] : cases) {
        Frame.Pen.Width = width;
        Frame.SetFrameRect(TRect(10, 20, 110, 60));
        EXPECT_EQ(Frame.FrameRect, rect) << width;
        EXPECT_EQ(Frame.BoundsRect(), TRect(10, 20, 110, 60));
    }
}

TEST_F(GroupFrameTest, HorizontalLabelLowersTheFrameLine)
{
    Frame.Pen.Width = 1;
    // The label is 20 high, so the top line drops to 20 + 20/2 = 30. The label is in control
    // coordinates: the top handle's x of 59 is 49 from the left edge, inside 30..70, so the handle
    // moves up to the control's top edge.
    Frame.LabelRect = TRect(30, 0, 70, 20);
    Frame.SetFrameRect(TRect(10, 20, 110, 80));
    EXPECT_EQ(Frame.FrameRect.Top, 30) << "10 below the control's top, through the plate's middle";
    EXPECT_EQ(Frame.HandlePoints[1], TPoint(59, 20)) << "lines attach at the plate's top";

    // 49 lies outside 4..40, so the plate does not cover the middle handle and it stays on the
    // line at y 30.
    Frame.LabelRect = TRect(4, 0, 40, 20);
    Frame.SetFrameRect(TRect(10, 20, 110, 80));
    EXPECT_EQ(Frame.HandlePoints[1].y, 30) << "a plate off the middle leaves the point on the line";
}

TEST_F(GroupFrameTest, VerticalLabelMovesTheRightLine)
{
    Frame.Pen.Width = 1;
    // A font name starting with '@' makes the label vertical here. A label 20 wide moves the right
    // line from 109 to 109 − 10 = 99. The right handle stays on the control's edge at x 110, y
    // (20+79)/2 = 49. The top handle's x becomes (10+99)/2 = 54.
    Frame.LabelFont.Name = QStringLiteral("@IPAGothic");
    Frame.LabelRect = TRect(80, 10, 100, 50);
    Frame.SetFrameRect(TRect(10, 20, 110, 80));
    EXPECT_EQ(Frame.FrameRect, TRect(10, 20, 99, 79));
    EXPECT_EQ(Frame.HandlePoints[3], TPoint(110, 49));
    EXPECT_EQ(Frame.HandlePoints[1], TPoint(54, 20));
}

TEST_F(GroupFrameTest, PaintsASquareFrame)
{
    Frame.Pen.Width = 1;
    // Edges run from 10 to 109 and from 10 to 59, so x 110 is already outside the line and stays
    // white.
    PaintOnWhite(TRect(10, 10, 110, 60));
    EXPECT_EQ(PixelAt(Image, 50, 10), QColor(Qt::red));
    EXPECT_EQ(PixelAt(Image, 10, 30), QColor(Qt::red));
    EXPECT_EQ(PixelAt(Image, 109, 30), QColor(Qt::red));
    EXPECT_EQ(PixelAt(Image, 50, 59), QColor(Qt::red));
    EXPECT_EQ(PixelAt(Image, 50, 30), QColor(Qt::white));
    EXPECT_EQ(PixelAt(Image, 110, 30), QColor(Qt::white));
}

TEST_F(GroupFrameTest, PaintsRoundedCorners)
{
    EnvData->GFrameMaxRnd = 40;
    PaintOnWhite(TRect(10, 10, 110, 90)); // r = 20 made odd: 21
    EXPECT_EQ(PixelAt(Image, 10, 10), QColor(Qt::white)) << "the corner is cut";
    EXPECT_EQ(PixelAt(Image, 60, 10), QColor(Qt::red));
    EXPECT_EQ(PixelAt(Image, 10, 50), QColor(Qt::red));
}

// clLime is the same value as Qt::green, so the unselected plate fills with green. The label spans
// x 30..70 and y 10..30 in the image, because the control starts at (10, 10) and the line runs at
// y 20.
TEST_F(GroupFrameTest, PaintsTheDockedPlateOverTheLine)
{
    TFragment* plate = Card(0, 0, {});
    plate->Kind = fkPlate;
    plate->BG = clLime;
    EnvData->FrgBorder = clBlue;
    EnvData->SelFrgBG = clYellow;
    EnvData->PlateShape = 0;
    Frame.Pen.Width = 1;
    Frame.Plate = plate;
    Frame.LabelRect = TRect(20, 0, 60, 20);

    // A selected plate fills with EnvData->SelFrgBG instead of its own BG.
    const std::tuple<bool, QColor> cases[] = {{false, Qt::green}, {true, Qt::yellow}};
    for (const auto& [selected, fill] : cases) {
        plate->Selected = selected;
        PaintOnWhite(TRect(10, 10, 110, 80));
        EXPECT_EQ(PixelAt(Image, 90, 20), QColor(Qt::red)) << "the frame line runs at the plate's middle";
        EXPECT_EQ(PixelAt(Image, 30, 15), QColor(Qt::blue)) << "one-pixel border";
        EXPECT_EQ(PixelAt(Image, 33, 20), fill) << "the plate covers the line";
        EXPECT_EQ(PixelAt(Image, 90, 12), QColor(Qt::white)) << "nothing above the line but the plate";
    }
}

// Without a plate, the label still lowers the line to y 20 but nothing is drawn in its place.
TEST_F(GroupFrameTest, LabelWithoutPlateIsNotPainted)
{
    Frame.Pen.Width = 1;
    Frame.LabelRect = TRect(20, 0, 60, 20);
    PaintOnWhite(TRect(10, 10, 110, 80));
    EXPECT_EQ(PixelAt(Image, 50, 20), QColor(Qt::red));
    EXPECT_EQ(PixelAt(Image, 33, 15), QColor(Qt::white));
}
