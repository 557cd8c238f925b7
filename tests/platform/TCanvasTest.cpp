/*
 * Checks the canvas wrapper by drawing on a 40 by 30 RGB32 image filled white and reading single
 * pixels back as TColor values. Every test shares the fixture's Image and the Canvas built on it.
 * Drawing may wait in a painter, so tests call Flush before they refill or compare the QImage
 * directly. Rectangles are read half-open: the right and bottom edges are excluded, and the same
 * holds for clips and dirty rectangles.
 */
#include "TCanvas.h"

#include <QPicture>
#include <gtest/gtest.h>
#include <vector>

namespace {

class CanvasTest : public ::testing::Test {
protected:
    // Image is declared before Canvas, so it is built before the canvas takes its address. The
    // white fill lets any untouched pixel read as clWhite.
    CanvasTest() : Image(40, 30, QImage::Format_RGB32), Canvas(&Image)
    {
        Image.fill(Qt::white);
    }

    // Reads through the canvas rather than the QImage, so results compare against the canvas's
    // colour constants.
    TColor At(int x, int y) { return Canvas.Pixel(x, y); }

    /** True when every pixel of the region has the colour. */
    bool AllOf(const TRect& r, TColor c)
    {
        // Half-open: TRect(3, 3, 7, 5) checks x 3 to 6 and y 3 to 4, and an empty rectangle gives
        // true.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (At(x, y) != c) return false;
        return true;
    }
    // Stops at the first pixel of the colour; an empty rectangle gives false.
    bool AnyOf(const TRect& r, TColor c)
    {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (At(x, y) == c) return true;
        return false;
    }

    /** A picture in every pixel, so a raster operation that misses or repeats a pixel shows. */
    void FillPattern()
    {
        // The channels stay within 0 to 255: x * 6 reaches at most 234, y * 8 at most 232, and
        // blue is masked to the low byte. For example, pixel (5, 10) is (30, 80, 50).
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                Image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 0xFF));
    }

    QImage Image;
    TCanvas Canvas;
};

// The outline lands on x 2 and 7 and y 2 and 5, because the right and bottom coordinates are left
// out. The brush fills only the inside, x 3 to 6 and y 3 to 4.
TEST_F(CanvasTest, RectangleLeavesRightAndBottomOut)
{
    Canvas.Pen.Color = clBlack;
    Canvas.Brush.Color = clRed;
    Canvas.Rectangle(2, 2, 8, 6);
    EXPECT_EQ(At(2, 2), clBlack);
    EXPECT_EQ(At(7, 5), clBlack);
    EXPECT_EQ(At(7, 2), clBlack);
    EXPECT_EQ(At(2, 5), clBlack);
    EXPECT_EQ(At(8, 5), clWhite);
    EXPECT_EQ(At(7, 6), clWhite);
    EXPECT_EQ(At(1, 1), clWhite);
    EXPECT_TRUE(AllOf(TRect(3, 3, 7, 5), clRed));
}

// With no pen, the fill covers x 2 to 6 and y 2 to 4, one pixel short of the box on the right and
// bottom.
TEST_F(CanvasTest, RectangleWithClearPenFillsOnePixelLess)
{
    Canvas.Pen.Style = TPenStyle::psClear;
    Canvas.Brush.Color = clBlue;
    Canvas.Rectangle(TRect(2, 2, 8, 6));
    EXPECT_TRUE(AllOf(TRect(2, 2, 7, 5), clBlue));
    EXPECT_EQ(At(7, 3), clWhite);
    EXPECT_EQ(At(3, 5), clWhite);
}

TEST_F(CanvasTest, RectangleWithClearBrushDrawsOutlineOnly)
{
    Canvas.Brush.Style = TBrushStyle::bsClear;
    Canvas.Rectangle(2, 2, 8, 8);
    EXPECT_EQ(At(2, 4), clBlack);
    EXPECT_EQ(At(7, 4), clBlack);
    EXPECT_TRUE(AllOf(TRect(3, 3, 7, 7), clWhite));
}

TEST_F(CanvasTest, LineToLeavesTheEndPointOut)
{
    Canvas.MoveTo(1, 1);
    Canvas.LineTo(10, 1);
    EXPECT_EQ(At(1, 1), clBlack);
    EXPECT_EQ(At(9, 1), clBlack);
    EXPECT_EQ(At(10, 1), clWhite);
    // The pen position moves to the end point even though that pixel is not drawn.
    EXPECT_EQ(Canvas.PenPos(), TPoint(10, 1));

    Canvas.MoveTo(0, 5);
    Canvas.LineTo(5, 10);
    EXPECT_EQ(At(0, 5), clBlack);
    EXPECT_EQ(At(4, 9), clBlack);
    EXPECT_EQ(At(5, 10), clWhite);

    // Every direction: the start drawn, the end left out.
    const int dirs[][2] = {{6, 0}, {-6, 0}, {0, 6}, {0, -6}, {6, 6}, {-6, -6}, {6, -3}, {-3, 6}};
    for (const auto& d : dirs) {
        // Pending drawing is finished before the image is cleared, so it cannot land on the fresh
        // white fill.
        Canvas.Flush();
        Image.fill(Qt::white);
        Canvas.MoveTo(20, 15);
        Canvas.LineTo(20 + d[0], 15 + d[1]);
        EXPECT_EQ(At(20, 15), clBlack) << d[0] << "," << d[1];
        EXPECT_EQ(At(20 + d[0], 15 + d[1]), clWhite) << d[0] << "," << d[1];
        int count = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) count += At(x, y) == clBlack;
        // The start is drawn and the end left out, so a line draws max(|dx|, |dy|) pixels. For
        // example, (6, -3) gives 6.
        EXPECT_EQ(count, std::max(std::abs(d[0]), std::abs(d[1])));
    }
}

TEST_F(CanvasTest, SlantedLinesAreTheSameOnEveryImageFormatAndKeepToTheClip)
{
    // RGB32 takes the direct pixel path, RGB888 hands the dots to the painter.
    QImage other(40, 30, QImage::Format_RGB888);
    other.fill(Qt::white);
    TCanvas otherCanvas(&other);
    for (TCanvas* c : {&Canvas, &otherCanvas}) {
        c->Pen.Color = clRed;
        c->SetClipRect(TRect(3, 2, 30, 25));
        // Both lines begin and end outside the image and the clip, so only the clipped middle
        // should appear. The count above 30 shows that something was drawn.
        c->MoveTo(-10, -7);
        c->LineTo(45, 33);
        c->MoveTo(38, 1);
        c->LineTo(2, 28);
        c->Flush();
    }
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            EXPECT_EQ(Image.pixel(x, y), other.pixel(x, y)) << x << "," << y;
            const bool isRed = At(x, y) == clRed;
            red += isRed;
            if (isRed) {
                EXPECT_TRUE(TRect(3, 2, 30, 25).Contains(x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(red, 30);
}

TEST_F(CanvasTest, PenChangesReachThePainter)
{
    Canvas.Pen.Color = clRed;
    Canvas.MoveTo(0, 0);
    Canvas.LineTo(5, 0);
    Canvas.Pen.Color = clBlue;
    Canvas.LineTo(10, 0);
    // A clear pen draws nothing but still moves the pen position, so x 10 to 14 stay white.
    Canvas.Pen.Style = TPenStyle::psClear;
    Canvas.LineTo(15, 0);
    EXPECT_EQ(At(2, 0), clRed);
    EXPECT_EQ(At(7, 0), clBlue);
    EXPECT_EQ(At(12, 0), clWhite);
}

TEST_F(CanvasTest, XorChangesPixelsAndTwiceRestoresThem)
{
    FillPattern();
    const QImage before = Image.copy();
    Canvas.Pen.Mode = TPenMode::pmXor;
    Canvas.Pen.Color = RGB(0x35, 0xA0, 0x5C);
    Canvas.Brush.Color = RGB(0x11, 0x22, 0x33);
    // Xor applied twice gives back the original value, so running the same strokes twice must
    // restore the image. The lambda resets the brush to solid at its end, so the second pass fills
    // the first rectangle again.
    auto draw = [&] {
        Canvas.MoveTo(1, 1);
        Canvas.LineTo(30, 17);
        Canvas.LineTo(30, 2);
        Canvas.LineTo(3, 25);
        Canvas.Polyline({TPoint(2, 28), TPoint(20, 20), TPoint(38, 28)});
        Canvas.Rectangle(5, 5, 25, 15);
        Canvas.Brush.Style = TBrushStyle::bsClear;
        Canvas.Rectangle(8, 2, 36, 27);
        Canvas.Brush.Style = TBrushStyle::bsSolid;
    };
    draw();
    Canvas.Flush();
    EXPECT_NE(Image, before);
    // The fill is the brush colour (RRGGBB 112233) xor the picture.
    EXPECT_EQ(Image.pixel(10, 10) & 0xFFFFFFu, (before.pixel(10, 10) ^ 0x112233u) & 0xFFFFFFu);
    draw();
    Canvas.Flush();
    EXPECT_EQ(Image, before);
}

TEST_F(CanvasTest, NotModeAndFocusRectTwiceRestore)
{
    FillPattern();
    const QImage before = Image.copy();
    Canvas.Pen.Mode = TPenMode::pmNot;
    Canvas.MoveTo(0, 10);
    Canvas.LineTo(39, 10);
    // FillPattern gave (30, 80, 50) at (5, 10), so the inverted pixel is (225, 175, 205).
    EXPECT_EQ(Canvas.Pixel(5, 10), RGB(255 - 30, 255 - 80, 255 - 50));
    // The second line inverts the first back. After that, only the single focus rectangle still
    // differs from the copy.
    Canvas.MoveTo(0, 10);
    Canvas.LineTo(39, 10);
    Canvas.DrawFocusRect(TRect(3, 3, 20, 17));
    Canvas.Flush();
    EXPECT_NE(Image, before);
    Canvas.DrawFocusRect(TRect(3, 3, 20, 17));
    Canvas.Flush();
    EXPECT_EQ(Image, before);
}

TEST_F(CanvasTest, TextBackgroundFollowsTheBrush)
{
    Canvas.Font.Name = QStringLiteral("IPAGothic");
    Canvas.Font.SetHeight(-14);
    Canvas.Font.Color = clBlack;
    Canvas.Brush.Color = clYellow;
    const int w = Canvas.TextWidth(QStringLiteral("Wg"));
    const int h = Canvas.TextHeight(QStringLiteral("Wg"));
    ASSERT_GT(w, 4);
    EXPECT_EQ(h, Canvas.FontAscent() + Canvas.FontDescent());
    // With a solid brush, the whole w by h text cell is filled yellow behind the glyphs, and the
    // pen position moves right by the text width.
    Canvas.TextOut(2, 2, QStringLiteral("Wg"));
    EXPECT_EQ(Canvas.PenPos(), TPoint(2 + w, 2));
    const TRect box(2, 2, 2 + w, 2 + h);
    EXPECT_FALSE(AnyOf(box, clWhite));
    EXPECT_TRUE(AnyOf(box, clYellow));
    EXPECT_FALSE(AllOf(box, clYellow)) << "glyphs drawn";
    EXPECT_EQ(At(2 + w, 3), clWhite);
    EXPECT_EQ(At(2, 2 + h), clWhite);

    Canvas.Flush();
    Image.fill(Qt::white);
    // With a clear brush no background is drawn, so the cell keeps the white beneath the glyphs.
    Canvas.Brush.Style = TBrushStyle::bsClear;
    Canvas.TextOut(2, 2, QStringLiteral("Wg"));
    EXPECT_FALSE(AnyOf(box, clYellow));
    EXPECT_TRUE(AnyOf(box, clWhite));
    EXPECT_FALSE(AllOf(box, clWhite));
}

TEST_F(CanvasTest, InternalLeadingIsCellHeightLessEmHeight)
{
    Canvas.Font.Name = QStringLiteral("IPAGothic");
    Canvas.Font.SetHeight(-20);
    // The internal leading is the cell height minus the 20 pixel em height, floored at 0.
    EXPECT_EQ(Canvas.FontInternalLeading(), std::max(0, Canvas.TextHeight(QStringLiteral("Q")) - 20));
    Canvas.Font.SetHeight(-40);
    EXPECT_GE(Canvas.TextHeight(QStringLiteral("Q")), 40) << "metrics follow the font";
}

TEST_F(CanvasTest, FontsTakingTurnsKeepTheirOwnMeasures)
{
    // Text cards and name plates take turns on one canvas: each font measures as on a canvas
    // of its own, however often they alternate, and a new device measures afresh.
    struct Face {
        QString Name;
        int Height;
        bool Bold;
    };
    const Face faces[] = {{QStringLiteral("IPAGothic"), -12, false}, {QStringLiteral("IPAGothic"), -24, true},
                          {QStringLiteral("IPAMincho"), -16, false}};
    const QString text = QStringLiteral("断片 Wg");
    auto use = [](TCanvas& canvas, const Face& face) {
        canvas.Font.Name = face.Name;
        canvas.Font.SetHeight(face.Height);
        canvas.Font.Style.Bold = face.Bold;
    };
    // Reference measures come from a fresh canvas for each face, so no earlier font can affect
    // them.
    std::vector<std::pair<int, int>> alone;
    for (const Face& face : faces) {
        QImage image(10, 10, QImage::Format_RGB32);
        TCanvas own(&image);
        use(own, face);
        alone.emplace_back(own.TextWidth(text), own.TextHeight(text));
    }
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < std::size(faces); ++i) {
            use(Canvas, faces[i]);
            EXPECT_EQ(Canvas.TextWidth(text), alone[i].first) << i;
            EXPECT_EQ(Canvas.TextHeight(text), alone[i].second) << i;
        }
    }
    QImage other(20, 20, QImage::Format_RGB32);
    // A new device must not reuse measures taken on the old one.
    Canvas.SetDevice(&other);
    use(Canvas, faces[1]);
    EXPECT_EQ(Canvas.TextWidth(text), alone[1].first);
}

TEST_F(CanvasTest, TextRectClipsToItsRectangle)
{
    Canvas.Font.Color = clBlack;
    Canvas.Brush.Color = clAqua;
    Canvas.TextRect(TRect(0, 0, 6, 20), 0, 0, QStringLiteral("WWWWWW"));
    EXPECT_TRUE(AllOf(TRect(6, 0, 40, 30), clWhite));
    EXPECT_TRUE(AnyOf(TRect(0, 0, 6, 20), clAqua));
    // The dirty area is the text rectangle itself, since the text is clipped to it.
    EXPECT_EQ(Canvas.TakeDirtyRect(), TRect(0, 0, 6, 20));
    // The drawing limit outside the call stays in force.
    Canvas.SetClipRect(TRect(20, 20, 30, 30));
    Canvas.TextRect(TRect(0, 0, 6, 20), 0, 0, QStringLiteral("W"));
    // If the call had left its own clip in place, FillRect would reach (10, 10). Only the outer
    // clip (20, 20)-(30, 30) may take the aqua brush.
    Canvas.FillRect(TRect(0, 0, 40, 30));
    EXPECT_EQ(At(10, 10), clWhite);
    EXPECT_EQ(At(25, 25), clAqua);
}

TEST_F(CanvasTest, RotatedTextRunsDownLeftOfItsOrigin)
{
    Canvas.Brush.Color = clYellow;
    Canvas.TextOutRotated(20, 2, QStringLiteral("ab"), -900);
    // The yellow background lies left of x 20 and below y 2: the text runs downward, on the left
    // of its origin.
    EXPECT_EQ(At(19, 3), clYellow);
    EXPECT_EQ(At(21, 3), clWhite);
    EXPECT_EQ(At(19, 1), clWhite);
}

TEST_F(CanvasTest, TransparentBitmapLeavesItsKeyColourOut)
{
    TBitmap bmp;
    ASSERT_TRUE(bmp.SetSize(4, 4));
    bmp.Image.fill(QColor(255, 0, 255));
    bmp.Image.setPixelColor(1, 1, QColor(0, 0, 255));
    bmp.Image.setPixelColor(2, 2, QColor(0, 0, 255));

    // Without Transparent set, every pixel is drawn, key colour included.
    Canvas.Draw(10, 10, bmp);
    EXPECT_EQ(At(10, 10), clFuchsia);

    bmp.Transparent = true;
    bmp.TransparentColor = clFuchsia;
    // The fuchsia key is left out, so only the two blue pixels reach the canvas, offset by (20,
    // 10).
    Canvas.Draw(20, 10, bmp);
    EXPECT_EQ(At(20, 10), clWhite);
    EXPECT_EQ(At(21, 11), clBlue);
    EXPECT_EQ(At(22, 12), clBlue);

    // Without a key colour the bottom-left pixel gives it; stretched, the key stays out.
    bmp.TransparentColor = clNone;
    // The bottom-left source pixel (0, 3) is fuchsia, so that becomes the key. Stretching 4 to 8
    // doubles each pixel: source (1, 1) covers (2, 22), and (7, 27) comes from source (3, 3), the
    // key.
    Canvas.StretchDraw(TRect(0, 20, 8, 28), bmp);
    EXPECT_EQ(At(0, 20), clWhite);
    EXPECT_EQ(At(2, 22), clBlue);
    EXPECT_EQ(At(7, 27), clWhite);
}

TEST_F(CanvasTest, StretchDrawScalesAnImage)
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(0, 1, qRgb(0, 0, 255));
    img.setPixel(1, 1, qRgb(0, 0, 0));
    // Each source pixel covers a 5 by 5 block: (11, 11) comes from (0, 0) and (18, 11) from (1,
    // 0). (20, 20) lies just outside the half-open target.
    Canvas.StretchDraw(TRect(10, 10, 20, 20), img);
    EXPECT_EQ(At(11, 11), clRed);
    EXPECT_EQ(At(18, 11), clLime);
    EXPECT_EQ(At(11, 18), clBlue);
    EXPECT_EQ(At(20, 20), clWhite);
}

TEST_F(CanvasTest, DirtyRectIsTheUnionOfWhatWasDrawn)
{
    EXPECT_TRUE(Canvas.TakeDirtyRect().IsEmpty());
    Canvas.Rectangle(2, 3, 8, 9);
    Canvas.FillRect(TRect(20, 20, 25, 22));
    // The union of (2, 3, 8, 9) and (20, 20, 25, 22) is (2, 3, 25, 22). Taking the rectangle
    // resets it to empty.
    EXPECT_EQ(Canvas.TakeDirtyRect(), TRect(2, 3, 25, 22));
    EXPECT_TRUE(Canvas.TakeDirtyRect().IsEmpty());
    Canvas.FillRect(TRect(-5, -5, 100, 3));
    EXPECT_EQ(Canvas.TakeDirtyRect(), TRect(0, 0, 40, 3)) << "cut to the device";
    Canvas.SetClipRect(TRect(0, 0, 5, 5));
    Canvas.FillRect(TRect(0, 0, 10, 10));
    EXPECT_EQ(Canvas.TakeDirtyRect(), TRect(0, 0, 5, 5)) << "cut to the clip";
}

TEST_F(CanvasTest, ClipRectLimitsDrawing)
{
    Canvas.Brush.Color = clRed;
    Canvas.SetClipRect(TRect(5, 5, 10, 10));
    EXPECT_TRUE(Canvas.HasClipRect());
    Canvas.FillRect(TRect(0, 0, 20, 20));
    EXPECT_EQ(At(4, 4), clWhite);
    EXPECT_EQ(At(5, 5), clRed);
    EXPECT_EQ(At(9, 9), clRed);
    EXPECT_EQ(At(10, 10), clWhite);
    // The clip survives the end of painting.
    Canvas.Flush();
    Canvas.Brush.Color = clBlue;
    Canvas.FillRect(TRect(0, 0, 20, 20));
    EXPECT_EQ(At(4, 4), clWhite);
    EXPECT_EQ(At(6, 6), clBlue);
    Canvas.ClearClipRect();
    Canvas.FillRect(TRect(0, 0, 20, 20));
    EXPECT_EQ(At(4, 4), clBlue);
}

TEST_F(CanvasTest, FrameRectUsesTheBrushColour)
{
    Canvas.Brush.Color = clGreen;
    // A one pixel outline in the brush colour, with the right edge at x 8 and the bottom at y 6.
    Canvas.FrameRect(TRect(2, 2, 9, 7));
    EXPECT_EQ(At(2, 2), clGreen);
    EXPECT_EQ(At(8, 6), clGreen);
    EXPECT_EQ(At(8, 4), clGreen);
    EXPECT_EQ(At(9, 6), clWhite);
    EXPECT_TRUE(AllOf(TRect(3, 3, 8, 6), clWhite));
}

TEST_F(CanvasTest, EllipsePieAndPolygonFillInsideTheirBox)
{
    Canvas.Brush.Color = clRed;
    // The box's right edge is excluded, so the outline reaches x 10. The corner (0, 0) lies
    // outside the ellipse.
    Canvas.Ellipse(0, 0, 11, 11);
    EXPECT_EQ(At(5, 5), clRed);
    EXPECT_EQ(At(10, 5), clBlack);
    EXPECT_EQ(At(11, 5), clWhite);
    EXPECT_EQ(At(0, 0), clWhite);

    // A quarter from the ray to the east, counter-clockwise, to the ray to the north.
    Canvas.Pie(15, 0, 36, 21, 36, 10, 25, 0);
    EXPECT_EQ(At(30, 6), clRed);
    EXPECT_EQ(At(20, 15), clWhite);
    EXPECT_EQ(At(20, 6), clWhite);

    Canvas.Polygon({TPoint(0, 29), TPoint(10, 19), TPoint(20, 29)});
    EXPECT_EQ(At(10, 26), clRed);
    EXPECT_EQ(At(2, 20), clWhite);
}

TEST_F(CanvasTest, PixelsCopiesAndTargets)
{
    Canvas.SetPixel(3, 4, clBlue);
    EXPECT_EQ(Canvas.Pixel(3, 4), clBlue);
    // Coordinates outside the device read as clNone instead of failing.
    EXPECT_EQ(Canvas.Pixel(-1, 4), clNone);
    EXPECT_EQ(Canvas.Pixel(40, 0), clNone);

    QImage other(10, 10, QImage::Format_RGB32);
    other.fill(qRgb(0, 128, 0));
    TCanvas source(&other);
    Canvas.CopyRect(TRect(20, 20, 25, 25), source, TRect(0, 0, 5, 5));
    EXPECT_EQ(At(20, 20), clGreen);
    EXPECT_EQ(At(24, 24), clGreen);
    EXPECT_EQ(At(25, 25), clWhite);
    // Within one image, overlapping.
    Canvas.CopyRect(TRect(22, 22, 27, 27), Canvas, TRect(20, 20, 25, 25));
    EXPECT_EQ(At(26, 26), clGreen);

    EXPECT_EQ(Canvas.Target(), TCanvasTarget::Image);
    QPicture picture;
    TCanvas printer(&picture, TCanvasTarget::Printer);
    EXPECT_TRUE(printer.IsPrinter());
    // The xor mode must not keep a printer canvas from recording; the picture only has to be
    // non-empty.
    printer.Pen.Mode = TPenMode::pmXor; // no raster operations there: drawn as a copy
    printer.Rectangle(0, 0, 10, 10);
    printer.TextOut(0, 0, QStringLiteral("a"));
    printer.Flush();
    EXPECT_GT(picture.size(), 0u);
}

TEST_F(CanvasTest, CanvasWithoutDeviceDrawsNothing)
{
    // Without a device, drawing does nothing and leaves no dirty area. Measuring text still gives
    // a width, and pixels read as clNone.
    TCanvas none(nullptr);
    none.Rectangle(0, 0, 5, 5);
    none.TextOut(0, 0, QStringLiteral("x"));
    EXPECT_GT(none.TextWidth(QStringLiteral("x")), 0);
    EXPECT_TRUE(none.TakeDirtyRect().IsEmpty());
    EXPECT_EQ(none.Pixel(0, 0), clNone);
}

} // namespace
