/*
 * Checks fragment drawing pixel by pixel. FragmentDrawTest places a 400 x 300 sheet window with
 * fixed fonts and colours, and fills its back buffer with kUnder. Any pixel still showing kUnder
 * after Draw was left untouched. Expected sizes come from Measure, so the checks follow the font's
 * real metrics. ScaledDrawTest draws onto a separate page image through printer, image and map
 * canvases. LinkIconTest points the process-wide QIcon theme state at a temporary folder and
 * restores it afterwards.
 */
#include "DocBuilder.h"

#include "Fragment_draw.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Equals the colour given to SetColor, so a pixel showing it was cleared to the window background
// rather than left at kUnder.
constexpr QRgb kWindow = 0x00FF00;   // window colour (green)
constexpr QRgb kUnder = 0xFFFF00;    // what lies on the sheet before a fragment is drawn (yellow)

/** A 400 x 300 document window with a document, fonts and colours fixed for pixel tests. */
class FragmentDrawTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        TFont font;
        font.Name = QStringLiteral("IPAGothic");
        font.SetHeight(-14);
        // The fragment, name plate and symbol fonts are the same, so one Measure result fits every
        // kind.
        for (TFontIndex i : {fnFragment, fnNamePlate, fnSymbol}) EnvData->Fonts[i] = font;
        EnvData->Margin = 3;
        EnvData->InterLine = 2;
        EnvData->FrgBorder = clBlack;
        EnvData->SelFrgFG = clRed;
        EnvData->SelFrgBG = clBlue;
        EnvData->SelectRect = clFuchsia;
        EnvData->ViewInfo.LinkMark = true;
        EnvData->LinkIsIcon = false;
        EnvData->Accept_CR = true;
        // With Accept_CR on, this string inside a card's text ends the current line.
        EnvData->CR_String = QStringLiteral("＼");

        host = std::make_unique<QWidget>();
        window = new TSheetWindow(host.get());
        window->setFrameShape(QFrame::NoFrame);
        // With no frame and no scroll bars, the whole 400 x 300 widget is the client area that
        // buffer coordinates refer to.
        window->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The host is larger than the window, so the window is not clipped.
        host->resize(1000, 1000);
        window->setGeometry(0, 0, 400, 300);
        window->SetColor(static_cast<TColor>(0x00FF00));
        host->show();
        Settle();
        doc = std::make_unique<TFragSet>(window);
        // A range of 3000 lets the visibility test scroll to x = 1000.
        window->HorzScrollBar.SetRange(3000);
        window->VertScrollBar.SetRange(3000);
        Settle();
        // The fill comes after the events have settled, so every pixel starts as kUnder unless a
        // later draw changes it.
        Fill(TRect(0, 0, 400, 300), kUnder);
    }
    void TearDown() override
    {
        // The document was built on window, which host owns, so the document is released first.
        doc.reset();
        host.reset();
        DocTest::TearDown();
    }
    static void Settle()
    {
        // Runs several rounds, so events posted while earlier ones were handled are also
        // delivered.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    void Fill(const TRect& r, QRgb rgb)
    {
        window->Canvas->Brush.Style = TBrushStyle::bsSolid;
        // Converts the QRgb value to the library's colour through its components.
        window->Canvas->Brush.Color = RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
        window->Canvas->FillRect(r);
    }
    // Masking drops the alpha byte of the RGB32 buffer, so results compare with plain 0xRRGGBB
    // constants.
    QRgb PixelAt(int x, int y) const { return window->Buffer().pixel(x, y) & 0xFFFFFF; }
    /** Pixels of the region (right/bottom exclusive) that differ from the colour. */
    int CountOther(const TRect& r, QRgb rgb) const
    {
        const QImage& img = window->Buffer();
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != rgb) ++n;
        return n;
    }
    /** Whether the buffer shows the image's pixels [from, to) of both axes at (x, y). */
    bool ShowsImage(int x, int y, const QImage& image, int from, int to, bool inverted = false) const
    {
        const QImage& img = window->Buffer();
        for (int j = from; j < to; ++j)
            for (int i = from; i < to; ++i) {
                QRgb want = image.pixel(i, j) & 0xFFFFFF;
                // For a pressed mark, each expected pixel is the bitwise complement of the image's
                // colour.
                if (inverted) want = ~want & 0xFFFFFF;
                if ((img.pixel(x + i, y + j) & 0xFFFFFF) != want) return false;
            }
        return true;
    }
    /** A two-line card of wd columns, black on white, linked to a text file. */
    TFragment* LinkedCard(int x, int y, const QString& text, int wd)
    {
        TFragment* card = DocBuilder(*doc).Card(x, y, {}, text);
        card->WD = wd;
        card->HI = 2;
        card->FG = clBlack;
        card->BG = clWhite;
        // A link makes Draw add the link mark, since SetUp turns marks on and icons off.
        card->LK = QStringLiteral("/tmp/notes.txt");
        return card;
    }
    /** Measures with the fragment font on a scratch image like the back buffer. */
    struct Metrics {
        int Column, Pitch, Q;
    };
    static Metrics Measure(const QString& face = QStringLiteral("IPAGothic"))
    {
        QImage scratch(1, 1, QImage::Format_RGB32);
        TCanvas c(&scratch);
        c.Font = EnvData->Fonts[fnFragment];
        c.Font.Name = face;
        // Column is the width of one full-width character. Pitch is the line height including
        // InterLine. Q is the text height of the letter Q.
        return {FullWidthCharWidth(c), CanvasLineHeight(c, EnvData->InterLine), c.TextHeight(QStringLiteral("Q"))};
    }

    std::unique_ptr<QWidget> host;
    TSheetWindow* window = nullptr; // owned by host
    std::unique_ptr<TFragSet> doc;
};

TEST_F(FragmentDrawTest, TextCardWithTwoLinesAndALinkMark)
{
    TFragment* card = LinkedCard(20, 20, QStringLiteral("あいう＼えお"), 6);
    card->Draw();

    const Metrics m = Measure();
    // The extra 6 is Margin 3 on each side. Six columns wide and two pitches high, the rectangle
    // starts at (20, 20).
    EXPECT_EQ(card->Rect, TRect(20, 20, 20 + 6 * m.Column + 6, 20 + 2 * m.Pitch + 6));
    // The scroll position is 0, so window coordinates equal document coordinates.
    EXPECT_EQ(card->WinRect, card->Rect);
    EXPECT_TRUE(card->LaidOut);
    EXPECT_FALSE(card->Dirty);
    const TRect& r = card->WinRect;
    EXPECT_EQ(PixelAt(r.Left, r.Top), 0x000000u);          // outline
    EXPECT_EQ(PixelAt(r.Right - 1, r.Bottom - 1), 0x000000u);
    EXPECT_EQ(PixelAt(r.Left + 1, r.Top + 1), 0xFFFFFFu);  // background
    EXPECT_EQ(PixelAt(r.Right, r.Top), kUnder);            // nothing outside

    // Line 1 holds three characters, line 2 two: the break string ends line 1.
    const int x0 = r.Left + 3, y1 = r.Top + 3, y2 = y1 + m.Pitch;
    EXPECT_GT(CountOther(TRect(x0 + 2 * m.Column, y1, x0 + 3 * m.Column, y2), 0xFFFFFF), 0);
    EXPECT_GT(CountOther(TRect(x0, y2, x0 + 2 * m.Column, y2 + m.Pitch), 0xFFFFFF), 0);
    EXPECT_EQ(CountOther(TRect(x0 + 2 * m.Column + 2, y2, r.Right - 17, r.Bottom - 3), 0xFFFFFF), 0);

    // The mark sits in the bottom-right corner (its last row and column lie under the outline).
    const QImage& mark = EnvData->LinkMarkBitmap.Image;
    // The mark's top-left is 16 pixels in from the right and bottom edges. Only rows and columns
    // 0..14 are compared, because the last ones are covered by the outline.
    EXPECT_TRUE(ShowsImage(r.Right - 16, r.Bottom - 16, mark, 0, 15));

    // Pressing the mark shows it inverted after the next rendering.
    card->LinkPressed = true;
    // Dirty forces a new rendering. Without it, Draw reuses the cached bitmap and the mark would
    // stay unpressed.
    card->Dirty = true;
    card->Draw();
    EXPECT_TRUE(ShowsImage(r.Right - 16, r.Bottom - 16, mark, 0, 15, true));
}

TEST_F(FragmentDrawTest, SelectedAndFocusedCardsFrameInTheirColours)
{
    DocBuilder build(*doc);
    TFragment* card = build.Card(20, 20, {}, QStringLiteral("x"));
    card->Selected = true;
    card->Draw();
    EXPECT_EQ(PixelAt(card->WinRect.Left, card->WinRect.Top), 0x000000u); // FrgBorder
    // Selection keeps the FrgBorder outline but fills with SelFrgBG.
    EXPECT_EQ(PixelAt(card->WinRect.Left + 1, card->WinRect.Top + 1), 0x0000FFu); // SelFrgBG (blue)
    card->Focused = true;
    // Focus changes the outline to SelectRect. Dirty is set so the change is rendered.
    card->Dirty = true;
    card->Draw();
    EXPECT_EQ(PixelAt(card->WinRect.Left, card->WinRect.Top), 0xFF00FFu); // SelectRect
}

TEST_F(FragmentDrawTest, VerticalFaceWritesColumnsFromTheRight)
{
    // A face name starting with "@" makes the card lay its text out vertically.
    doc->FontFrg.Name = QStringLiteral("@IPAGothic");
    TFragment* card = LinkedCard(30, 20, QStringLiteral("あい＼う"), 4);
    card->Draw();

    const Metrics m = Measure(QStringLiteral("@IPAGothic"));
    // Width and height exchanged: two columns of the line pitch, four full-width cells long.
    EXPECT_EQ(card->Rect, TRect(30, 20, 30 + 2 * m.Pitch + 6, 20 + 4 * m.Column + 6));
    const TRect& r = card->WinRect;
    const int right = r.Right - 3, top = r.Top + 3;
    // First column (right): two characters; second column: one.
    EXPECT_GT(CountOther(TRect(right - m.Pitch, top + m.Column, right, top + 2 * m.Column), 0xFFFFFF), 0);
    EXPECT_GT(CountOther(TRect(right - 2 * m.Pitch, top, right - m.Pitch, top + m.Column), 0xFFFFFF), 0);
    // This blank check starts 16 pixels in from the card's left part, so the mark in the
    // bottom-left corner is not counted.
    EXPECT_EQ(CountOther(TRect(right - 2 * m.Pitch + 16, top + m.Column + 2, right - m.Pitch, r.Bottom - 3), 0xFFFFFF), 0);
    // The mark sits bottom-left for a vertical face (its first column lies under the outline).
    const QImage& mark = EnvData->LinkMarkBitmap.Image;
    // Rows and columns 1..14 are compared, because the mark's first column lies under the outline.
    EXPECT_TRUE(ShowsImage(r.Left, r.Bottom - 16, mark, 1, 15));
}

TEST_F(FragmentDrawTest, ImageWithoutBackgroundIsDrawnTransparent)
{
    DocBuilder build(*doc);
    TFragment* img = build.Card(50, 50);
    img->Kind = fkImage;
    QImage pic(20, 20, QImage::Format_BGR888);
    pic.fill(Qt::blue);
    // The picture is blue with a red 10 x 10 square in the middle. Blue is the corner colour.
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x) pic.setPixel(x, y, qRgb(255, 0, 0));
    img->Bitmap.Image = pic;
    img->PicWidth = 20;
    img->PicHeight = 20;
    img->BG = clNone;
    img->Draw();
    // The rectangle takes the 20 x 20 picture size at (50, 50).
    EXPECT_EQ(img->Rect, TRect(50, 50, 70, 70));
    EXPECT_EQ(PixelAt(50, 50), kWindow); // the frames that clear an old selection border
    // With BG clNone, the corner colour is see-through, so the yellow underneath shows at (53,
    // 53).
    EXPECT_EQ(PixelAt(53, 53), kUnder);  // blue, the corner colour, is see-through
    EXPECT_EQ(PixelAt(60, 60), 0xFF0000u);

    img->BG = clWhite; // an opaque picture
    img->Draw();
    // With an opaque background, the blue picture pixels are drawn as they are.
    EXPECT_EQ(PixelAt(53, 53), 0x0000FFu);

    img->Selected = true;
    img->Focused = true;
    img->Draw();
    // A selected and focused image has a SelectRect frame on its outer pixel and SelFrgBG just
    // inside it.
    EXPECT_EQ(PixelAt(50, 50), 0xFF00FFu); // SelectRect outside
    EXPECT_EQ(PixelAt(51, 51), 0x0000FFu); // SelFrgBG inside

    // Without a picture: the 48 x 48 placeholder.
    img->Bitmap.Clear();
    img->Selected = false;
    img->PicWidth = img->PicHeight = 48;
    img->Draw();
    EXPECT_EQ(PixelAt(50, 50), 0x000000u);
    EXPECT_EQ(PixelAt(70, 70), kWindow);
}

TEST_F(FragmentDrawTest, SearchHitsShowInSwappedSelectionColours)
{
    EnvData->SearchText = QStringLiteral("ab");
    DocBuilder build(*doc);
    // "Ab" at index 1 and "ab" at index 4 both match "ab", so the match ignores case.
    TFragment* card = build.Card(20, 20, {}, QStringLiteral("xAbyab"));
    card->WD = 10;
    card->BG = clWhite;
    card->Selected = true;
    card->SearchHit = true;
    card->Draw();

    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas c(&scratch);
    c.Font = EnvData->Fonts[fnFragment];
    // lead is how much taller the font's text is than its 14-pixel height. The sample row moves up
    // by it, so it stays above the glyphs and shows the cell background. For example, a text
    // height of 16 gives lead 2 and a row at Top + 3.
    const int lead = std::max(0, c.TextHeight(QStringLiteral("Q")) - 14);
    const int x0 = card->WinRect.Left + 3, y = card->WinRect.Top + 2 + std::max(0, 3 - lead);
    // Returns the x at the horizontal middle of character i, measured with the same font as the
    // card.
    auto cellMiddle = [&](int i) { return x0 + c.TextWidth(card->TX.left(i)) + c.TextWidth(card->TX.mid(i, 1)) / 2; };
    EXPECT_EQ(PixelAt(cellMiddle(0), y), 0x0000FFu); // x: selection background
    // Hit characters swap the selection colours, so their background becomes SelFrgFG (red).
    // Unmatched characters keep SelFrgBG (blue).
    EXPECT_EQ(PixelAt(cellMiddle(1), y), 0xFF0000u); // A: swapped
    EXPECT_EQ(PixelAt(cellMiddle(2), y), 0xFF0000u); // b
    EXPECT_EQ(PixelAt(cellMiddle(3), y), 0x0000FFu); // y
    EXPECT_EQ(PixelAt(cellMiddle(5), y), 0xFF0000u); // b

    // A negating search highlights nothing.
    EnvData->SearchNegate = true;
    card->Dirty = true;
    card->Draw();
    // With SearchNegate set, the hit characters get no highlight.
    EXPECT_EQ(PixelAt(cellMiddle(1), y), 0x0000FFu);

    // Unselected: plain text on the card's own background.
    EnvData->SearchNegate = false;
    card->Selected = false;
    card->Dirty = true;
    card->Draw();
    EXPECT_EQ(PixelAt(cellMiddle(1), y), 0xFFFFFFu);
}

TEST_F(FragmentDrawTest, OutOfViewReleasesTheCachedRendering)
{
    DocBuilder build(*doc);
    TFragment* card = build.Card(20, 20, {}, QStringLiteral("x"));
    card->Draw();
    ASSERT_FALSE(card->Bitmap.Empty());
    const QImage first = card->Bitmap.Image;
    card->Draw(); // not dirty: the rendering is reused
    // The same cache key shows the bitmap was not rendered again.
    EXPECT_EQ(card->Bitmap.Image.cacheKey(), first.cacheKey());

    window->HorzScrollBar.SetPosition(1000);
    Settle();
    // Erased is set by hand, so the check below can tell whether Draw painted the card.
    card->Erased = true;
    card->Draw();
    EXPECT_TRUE(card->Bitmap.Empty());
    EXPECT_TRUE(card->Erased); // not painted
    // Scrolling to 1000 moves the card from document x 20 to window x -980. That is off screen, so
    // its bitmap is released and nothing is painted.
    EXPECT_EQ(card->WinRect.Left, -980);

    // Touching the client's left edge counts as visible.
    window->HorzScrollBar.SetPosition(card->Rect.Right);
    Settle();
    card->Draw();
    // The card's right edge now sits exactly at window x 0. That still counts as in view: the card
    // is rendered and painted, which clears Erased.
    EXPECT_EQ(card->WinRect.Right, 0);
    EXPECT_FALSE(card->Bitmap.Empty());
    EXPECT_FALSE(card->Erased);
}

TEST_F(FragmentDrawTest, HiddenAndDockedFragmentsAreLaidOutButNotPainted)
{
    DocBuilder build(*doc);
    TFragment* card = build.Card(20, 20, {}, QStringLiteral("x"));
    card->Shown = false;
    card->Draw();
    // A hidden card is still laid out, but the buffer under it stays kUnder.
    EXPECT_TRUE(card->LaidOut);
    EXPECT_EQ(PixelAt(21, 21), kUnder);
    TFragment* plate = build.Plate(1, {}, QStringLiteral("p"));
    plate->Rect = TRect(100, 100, 110, 110);
    plate->Docked = true;
    plate->Draw();
    // A docked plate is not painted at its rectangle either.
    EXPECT_EQ(PixelAt(101, 101), kUnder);
}

TEST_F(FragmentDrawTest, JunctionShowsOnlyWhenSelected)
{
    DocBuilder build(*doc);
    TFragment* j = build.Junction(100, 100);
    j->WD = 9;
    j->HI = 9;
    j->Draw();
    EXPECT_EQ(j->Rect, TRect(100, 100, 108, 108));
    // An unselected junction leaves its whole area untouched.
    EXPECT_EQ(CountOther(TRect(100, 100, 108, 108), kUnder), 0);
    j->Selected = true;
    j->Focused = true;
    j->Dirty = true;
    j->Draw();
    EXPECT_EQ(PixelAt(100, 100), 0xFF00FFu);
    EXPECT_EQ(PixelAt(107, 107), 0xFF00FFu);
    // When selected, only a one-pixel SelectRect frame is drawn; the inside stays kUnder.
    EXPECT_EQ(PixelAt(103, 103), kUnder); // one pixel only
}

TEST_F(FragmentDrawTest, SymbolShowsOnlyItsGlyphs)
{
    DocBuilder build(*doc);
    TFragment* sym = build.Card(100, 100, {}, QStringLiteral("■"));
    sym->Kind = fkSymbol;
    sym->FG = clBlack;
    sym->Draw();
    const TRect& r = sym->WinRect;
    // A symbol has no outline or background, but its glyph adds ink inside its rectangle.
    EXPECT_EQ(PixelAt(r.Left, r.Top), kUnder);
    EXPECT_GT(CountOther(r, kUnder), 0);
    sym->Selected = true;
    sym->Dirty = true;
    sym->Draw();
    EXPECT_EQ(PixelAt(r.Left, r.Top), 0x0000FFu);
    // When selected, the symbol gets a two-pixel SelFrgBG frame.
    EXPECT_EQ(PixelAt(r.Left + 1, r.Top + 1), 0x0000FFu); // two pixels
}

TEST_F(FragmentDrawTest, DrawAllPaintsEveryFragmentOfTheList)
{
    DocBuilder build(*doc);
    build.Card(20, 20, {}, QStringLiteral("a"));
    build.Card(200, 20, {}, QStringLiteral("b"));
    doc->Frags->DrawAll();
    for (TFragment* f : *doc->Frags) {
        EXPECT_TRUE(f->LaidOut);
        EXPECT_EQ(PixelAt(f->WinRect.Left, f->WinRect.Top), 0x000000u);
    }
}

// ---- scaled output and the map ----------------------------------------------------------------

class ScaledDrawTest : public FragmentDrawTest {
protected:
    // A separate page keeps scaled and map output apart from the window buffer.
    QImage page{300, 300, QImage::Format_RGB32};
    QRgb At(int x, int y) const { return page.pixel(x, y) & 0xFFFFFF; }
};

TEST_F(ScaledDrawTest, ZoomScalesTheBoxAndAppliesThePrintRules)
{
    EnvData->PrintMonochrome = true;
    EnvData->FixPrnLWidth = 0;
    EnvData->FrgBorder = clGreen;
    DocBuilder build(*doc);
    TFragment* card = build.Card(10, 10, {}, QString());
    card->WD = 4;
    card->BG = clRed;

    page.fill(0x0000FF);
    {
        TCanvas c(&page, TCanvasTarget::Printer);
        // The canvas is destroyed at the end of the block, before the page is read.
        card->DrawScaled(c, 2.0);
    }
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas mc(&scratch);
    mc.Font = EnvData->Fonts[fnFragment];
    mc.Font.SetHeight(-28);
    const int p = CanvasLineHeight(mc, 0);
    // At zoom 2 the card starts at (20, 20). Its width is 4 line heights of the doubled, 28-pixel
    // font, plus margins of 6 on each side.
    const TRect box(20, 20, 20 + 4 * p + 12, 20 + p + 4 + 12);
    EXPECT_EQ(At(box.Left + 6, box.Top + 6), 0xFFFFFFu);         // monochrome: white paper
    EXPECT_EQ(At(box.Right - 6, box.Bottom - 6), 0xFFFFFFu);
    // On a monochrome printer, the fill is white and the outline black, even though BG is red and
    // FrgBorder is green.
    EXPECT_EQ(At(box.Left, (box.Top + box.Bottom) / 2), 0x000000u); // black outline
    EXPECT_EQ(At(box.Right + 3, box.Top + 6), 0x0000FFu);         // nothing beyond the box

    // Zoom 0: scale 1 without the print rules: the card's colours and a one-pixel outline.
    page.fill(0x0000FF);
    {
        TCanvas c(&page, TCanvasTarget::Image);
        card->DrawScaled(c, 0.0);
    }
    // Zoom 0 on an image canvas draws at scale 1: a one-pixel green outline at (10, 10) and red
    // inside.
    EXPECT_EQ(At(10, 10), 0x008000u);
    EXPECT_EQ(At(11, 11), 0xFF0000u);
}

TEST_F(ScaledDrawTest, ScaledImageIsStretchedAndJunctionsAreLeftOut)
{
    DocBuilder build(*doc);
    TFragment* img = build.Card(10, 10);
    img->Kind = fkImage;
    img->Bitmap.Image = QImage(10, 10, QImage::Format_BGR888);
    img->Bitmap.Image.fill(Qt::red);
    img->Rect = TRect(10, 10, 20, 20);
    TFragment* j = build.Junction(50, 50);
    j->Selected = true;
    page.fill(0x0000FF);
    {
        TCanvas c(&page, TCanvasTarget::Printer);
        img->DrawScaled(c, 3.0);
        j->DrawScaled(c, 3.0);
    }
    // The 10 x 10 image at (10, 10), scaled by 3, covers 30..59 on both axes.
    EXPECT_EQ(At(30, 30), 0xFF0000u);
    EXPECT_EQ(At(59, 59), 0xFF0000u);
    EXPECT_EQ(At(60, 60), 0x0000FFu);
    // The selected junction, which would land at (150, 150), is not drawn on the page.
    EXPECT_EQ(At(150, 150), 0x0000FFu);
}

TEST_F(ScaledDrawTest, MapBoxesAreAtLeastThreePixelsAndNeedALayout)
{
    EnvData->FrgBorder = clGreen;
    DocBuilder build(*doc);
    TFragment* card = build.Card(100, 100, {}, QString(), 40, 20);
    card->BG = clRed;
    TFragment* tiny = build.Card(200, 200, {}, QString(), 4, 4);
    page.fill(0x0000FF);
    TCanvas c(&page, TCanvasTarget::Map);
    card->DrawMap(c, 0.5);
    c.Flush();
    // A fragment that was never laid out is left off the map.
    EXPECT_EQ(At(55, 55), 0x0000FFu); // never laid out: not on the map

    card->LaidOut = tiny->LaidOut = true;
    card->DrawMap(c, 0.5);
    tiny->DrawMap(c, 0.5);
    c.Flush();
    // At scale 0.5, the 40 x 20 card becomes a box covering 50..69 by 50..59, with a green border
    // and a red fill.
    EXPECT_EQ(At(50, 50), 0x008000u);
    EXPECT_EQ(At(55, 55), 0xFF0000u);
    EXPECT_EQ(At(69, 59), 0x008000u);
    EXPECT_EQ(At(70, 60), 0x0000FFu);
    // The 4 x 4 card scales to 2 x 2 at (100, 100) and is grown to the minimum of 3 x 3.
    EXPECT_EQ(At(102, 102), 0x008000u); // 2 x 2 grown to 3 x 3
    EXPECT_EQ(At(103, 103), 0x0000FFu);
}

// ---- link icons -------------------------------------------------------------------------------

/** Icon look-ups against a theme folder the test controls; the global theme state is restored. */
class LinkIconTest : public FragmentDrawTest {
protected:
    void SetUp() override
    {
        FragmentDrawTest::SetUp();
        // QIcon theme settings are process-wide, so they are saved here and restored in TearDown
        // for later tests.
        savedPaths = QIcon::themeSearchPaths();
        savedFallback = QIcon::fallbackSearchPaths();
        savedTheme = QIcon::themeName();
        savedFallbackTheme = QIcon::fallbackThemeName();
        // The search path holds only the temporary folder, and the named theme does not exist
        // there, so no icon theme is found.
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setFallbackSearchPaths({});
        QIcon::setFallbackThemeName(QStringLiteral("mt-none"));
        QIcon::setThemeName(QStringLiteral("mt-none"));
        page.fill(0x0000FF);
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(savedPaths);
        QIcon::setFallbackSearchPaths(savedFallback);
        QIcon::setFallbackThemeName(savedFallbackTheme);
        QIcon::setThemeName(savedTheme);
        FragmentDrawTest::TearDown();
    }
    /** A theme with one red 16 x 16 icon for HTML files. */
    void MakeHtmlTheme()
    {
        QDir dir(themes.path());
        dir.mkpath(QStringLiteral("mt-test/16x16/mimetypes"));
        QFile index(dir.filePath(QStringLiteral("mt-test/index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        // Declares one fixed-size 16-pixel directory, where text-html.png is then looked up.
        index.write("[Icon Theme]\nName=mt-test\nDirectories=16x16/mimetypes\n\n"
                    "[16x16/mimetypes]\nSize=16\nType=Fixed\n");
        index.close();
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("mt-test/16x16/mimetypes/text-html.png"))));
        QIcon::setThemeName(QStringLiteral("mt-test"));
    }
    QRgb At(int x, int y) const { return page.pixel(x, y) & 0xFFFFFF; }

    QTemporaryDir themes;
    QImage page{64, 64, QImage::Format_RGB32};
    QStringList savedPaths, savedFallback;
    QString savedTheme, savedFallbackTheme;
};

TEST_F(LinkIconTest, WithoutAThemeAPlainPageIsDrawn)
{
    {
        TCanvas c(&page);
        EXPECT_TRUE(DrawLinkIcon(QStringLiteral("/docs/report.pdf"), c, 10, 10, false));
    }
    // With no theme icon, DrawLinkIcon still draws a plain white page with a grey left edge, and
    // returns true.
    EXPECT_EQ(At(10 + 6, 10 + 3), 0xFFFFFFu);     // the white page
    EXPECT_EQ(At(10 + 2, 10 + 8), 0x606060u);     // its left edge
    EXPECT_EQ(At(10, 10), 0x0000FFu);             // outside the page shape
    // The result is cached under the file extension.
    EXPECT_TRUE(EnvData->ExtIconCache.contains(QStringLiteral(".pdf")));
}

TEST_F(LinkIconTest, WebLinksTakeTheThemeIconOfHtmlFiles)
{
    MakeHtmlTheme();
    {
        TCanvas c(&page);
        EXPECT_TRUE(DrawLinkIcon(QStringLiteral("https://example.org/x.php"), c, 10, 10, false));
        EXPECT_TRUE(DrawLinkIcon(QStringLiteral("HTTP://example.org/"), c, 40, 10, true));
    }
    // Both web links use the theme's text-html icon. The pressed one is inverted, so red becomes
    // cyan.
    EXPECT_EQ(At(18, 18), 0xFF0000u);
    EXPECT_EQ(At(48, 18), 0x00FFFFu); // pressed: inverted
    // Both links share one cache entry.
    EXPECT_EQ(EnvData->ExtIconCache.size(), 1);
}

TEST_F(LinkIconTest, IconFilesShowThemselvesAndFailuresAreCachedUntilCleared)
{
    QTemporaryDir dir;
    const QString ico = dir.filePath(QStringLiteral("green.ico"));
    QImage green(16, 16, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(ico, "ICO"));
    const QString dead = dir.filePath(QStringLiteral("gone.ico"));
    {
        TCanvas c(&page);
        EXPECT_TRUE(DrawLinkIcon(ico, c, 10, 10, false));
        EXPECT_TRUE(DrawLinkIcon(dead, c, 40, 10, false)); // falls back to the type's icon
    }
    // An .ico link shows the icon file's own pixels.
    EXPECT_EQ(At(18, 18), 0x00FF00u);
    // The missing file falls back to the plain page drawn for its type.
    EXPECT_EQ(At(40 + 6, 10 + 3), 0xFFFFFFu);
    ASSERT_TRUE(EnvData->PathIconCache.contains(dead));
    // The failed load is cached as a null icon.
    EXPECT_TRUE(EnvData->PathIconCache.value(dead).isNull());

    // Clearing drops only the failed entries; the loaded icon stays cached.
    ClearLinkIconFailures();
    EXPECT_FALSE(EnvData->PathIconCache.contains(dead));
    EXPECT_TRUE(EnvData->PathIconCache.contains(ico));
}

TEST_F(LinkIconTest, CardsShowIconsButLinksIntoDocumentsKeepTheMark)
{
    MakeHtmlTheme();
    EnvData->LinkIsIcon = true;
    DocBuilder build(*doc);
    TFragment* web = build.Card(20, 20, {}, QStringLiteral("w"));
    web->LK = QStringLiteral("https://example.org/");
    TFragment* other = build.Card(20, 100, {}, QStringLiteral("d"));
    other->LK = QStringLiteral("/notes/other.MTD#12");
    doc->Frags->DrawAll();
    // With LinkIsIcon on, a web link gets the red theme icon in its bottom-right corner.
    EXPECT_EQ(PixelAt(web->WinRect.Right - 8, web->WinRect.Bottom - 8), 0xFF0000u);
    // A link to an .MTD document keeps the link mark instead of an icon.
    EXPECT_TRUE(ShowsImage(other->WinRect.Right - 16, other->WinRect.Bottom - 16, EnvData->LinkMarkBitmap.Image, 0, 15));

    EnvData->ViewInfo.LinkMark = false; // marks switched off
    other->Dirty = true;
    other->Draw();
    EXPECT_FALSE(ShowsImage(other->WinRect.Right - 16, other->WinRect.Bottom - 16, EnvData->LinkMarkBitmap.Image, 0, 15));
}

TEST_F(LinkIconTest, ImagesShowTheMarkOnlyForMp3Links)
{
    DocBuilder build(*doc);
    TFragment* img = build.Card(20, 20);
    img->Kind = fkImage;
    img->PicWidth = img->PicHeight = 48;
    img->LK = QStringLiteral("/music/song.MP3");
    img->Draw();
    // The 48 x 48 placeholder gets the full 16 x 16 mark for an .MP3 link, matched despite the
    // capitals.
    EXPECT_TRUE(ShowsImage(20 + 48 - 16, 20 + 48 - 16, EnvData->LinkMarkBitmap.Image, 0, 16));
    // Moving the rectangle to x 100 gives the second check its own area.
    img->Rect = TRect(100, 20, 100, 20);
    img->LK = QStringLiteral("/pictures/p.png");
    img->Draw();
    // A .png link draws no mark on an image.
    EXPECT_FALSE(ShowsImage(100 + 48 - 16, 20 + 48 - 16, EnvData->LinkMarkBitmap.Image, 0, 16));
}

} // namespace
