/*
 * Tests image export, printing through a printer canvas and PDF output of a document. PrintTest
 * adds a DocBuilder, a temporary directory and pinned border and print settings to PaintTest.
 * YellowCard places cards in a colour that is easy to find. SavedImage and Printed return a QImage
 * to probe with pixel counts.
 */
#include "PaintTestEnv.h"

#include "Errors.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "arwline.h"
#include "grpframe.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

constexpr QRgb Yellow = 0xFFFF00;
constexpr QRgb Black = 0x000000;
constexpr QRgb Navy = 0x000080;

// Clamps the area to the image bounds, so probe rectangles may reach past the image edges.
int CountIn(const QImage& image, const TRect& area, QRgb rgb)
{
    int n = 0;
    for (int y = std::max(0, area.Top); y < std::min(image.height(), area.Bottom); ++y)
        for (int x = std::max(0, area.Left); x < std::min(image.width(), area.Right); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == rgb) ++n;
    return n;
}

QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

class PrintTest : public PaintTest {
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        build = std::make_unique<DocBuilder>(*doc);
        // The black border gives the one-pixel outline the tests look for. Division mode 0
        // together with DivLine on lets the first test show that no division lines appear.
        EnvData->FrgBorder = clBlack;
        EnvData->PrintBackGr = false;
        EnvData->PrintScrSize = false;
        EnvData->PrintTime = false;
        EnvData->ViewInfo.DivLine = true;
        doc->ScrDivMode = 0;
    }
    void TearDown() override
    {
        build.reset();
        PaintTest::TearDown();
    }
    TFragment* YellowCard(int x, int y, std::initializer_list<int> groups = {})
    {
        TFragment* card = build->Card(x, y, groups);
        card->BG = clYellow;
        return card;
    }
    /** Saves the document as PNG and reads the file back. */
    QImage SavedImage()
    {
        const QString path = dir.filePath(QStringLiteral("sheet.png"));
        EXPECT_TRUE(doc->SaveImage(path));
        return QImage(path);
    }
    /** A white page drawn through a printer canvas. */
    QImage Printed(int w, int h, int footer = 0)
    {
        // Draws onto a white page of the given size through a printer-target canvas. footer is the
        // height DrawToCanvas keeps for the time-stamp footer.
        QImage page(w, h, QImage::Format_RGB32);
        page.fill(Qt::white);
        TCanvas canvas(&page, TCanvasTarget::Printer);
        doc->DrawToCanvas(&canvas, w, h, footer);
        canvas.Flush();
        return page;
    }

    std::unique_ptr<DocBuilder> build;
    QTemporaryDir dir;
};

TEST_F(PrintTest, SavedImageCoversTheUsedPartOfTheSheet)
{
    TFragment* card = YellowCard(100, 80);
    TFragment* other = YellowCard(300, 200);
    doc->UpdateGroups();
    const QImage image = SavedImage();
    ASSERT_FALSE(image.isNull());
    // The saved image is 1.05 times the right and bottom extent of the farthest card. A Right of
    // 360, for example, would give a width of 378.
    EXPECT_EQ(image.width(), static_cast<int>(1.05 * other->Rect.Right));
    EXPECT_EQ(image.height(), static_cast<int>(1.05 * other->Rect.Bottom));
    const TRect r = card->Rect;
    EXPECT_EQ(At(image, r.Left + 3, r.Top + 3), Yellow);
    EXPECT_EQ(At(image, r.Left, r.Top + 5), Black); // one-pixel outline
    EXPECT_EQ(At(image, r.Left - 2, r.Top + 5), White);
    EXPECT_EQ(At(image, 5, 5), White);               // the window colour
    // No navy pixels anywhere: with ScrDivMode 0 no division lines are saved.
    EXPECT_EQ(CountIn(image, TRect(0, 0, image.width(), image.height()), Navy), 0);
}

TEST_F(PrintTest, SavedImageIsTheWholeSheetWithDivisionLines)
{
    YellowCard(100, 80);
    // Mode 1 saves the whole sheet with 2 × 2 division lines in the navy DivLine colour. More navy
    // pixels than the sheet height means more than one full-height line.
    doc->ScrDivMode = 1;
    doc->ScrDivX = 2;
    doc->ScrDivY = 2;
    doc->UpdateGroups();
    const QImage image = SavedImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), doc->ScrWidth);
    EXPECT_EQ(image.height(), doc->ScrHeight);
    EXPECT_GT(CountIn(image, TRect(0, 0, image.width(), image.height()), Navy), doc->ScrHeight);
}

TEST_F(PrintTest, SavedImageDrawsLinesAndFramesInTheirColours)
{
    TFragment* a = YellowCard(100, 100, {1});
    TFragment* b = YellowCard(400, 100, {1});
    build->Line(lkFragFrag, a->ID, b->ID);
    doc->GrpInfs->Slots[1].FC = clBlue;
    EnvData->GFrameLineWidth = 3;
    doc->UpdateGroups();
    const QImage image = SavedImage();
    ASSERT_FALSE(image.isNull());
    const TArrowLine* line = doc->Lines->at(0);
    ASSERT_TRUE(line->Drawn);
    // The midpoint of the line in document coordinates. The 5 × 5 box around it must contain red,
    // the FragLine colour.
    const int mx = (line->DocFrom.x + line->DocTo.x) / 2, my = (line->DocFrom.y + line->DocTo.y) / 2;
    EXPECT_GT(CountIn(image, TRect(mx - 2, my - 2, mx + 3, my + 3), Red), 0);
    const TRect frame = doc->GrpInfs->Slots[1].FrameRect;
    const int fx = (frame.Left + frame.Right) / 2;
    // Looks for the group's blue FC colour near the top edge of a frame 3 pixels wide. Twelve
    // pixels below that edge lies the white inside of the frame.
    EXPECT_GT(CountIn(image, TRect(fx - 2, frame.Top - 2, fx + 3, frame.Top + 4), Blue), 0);
    EXPECT_EQ(At(image, fx, frame.Top + 12), White);
}

TEST_F(PrintTest, FailedImageSaveLeavesNoFile)
{
    YellowCard(10, 10);
    doc->UpdateGroups();
    // A path in a missing directory and an unknown extension must both fail without creating the
    // file.
    const QString cases[] = {dir.filePath(QStringLiteral("missing/sheet.png")),
                             dir.filePath(QStringLiteral("sheet.unknownext"))};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(doc->SaveImage(path));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(PrintTest, PrintScalesTheUsedPartToThePage)
{
    TFragment* card = YellowCard(360, 280);
    doc->UpdateGroups();
    doc->Refresh(false);
    // The rectangle is set after Refresh so the content ends exactly at (400, 300), which the
    // scale worked out below relies on.
    card->Rect = TRect(360, 280, 400, 300); // content ends at (400, 300)
    // s = min(0.95 * 800 / 400, 0.95 * 1200 / 300) = 1.9
    const QImage page = Printed(800, 1200);
    // At scale 1.9 the card's corner lands at (684, 532).
    const int left = static_cast<int>(1.9 * 360), top = static_cast<int>(1.9 * 280);
    EXPECT_EQ(At(page, left + 4, top + 4), Yellow);
    EXPECT_EQ(At(page, left, top + 4), Black);
    EXPECT_EQ(At(page, left - 3, top + 4), White);
    EXPECT_EQ(At(page, 360 + 5, 280 + 5), White); // nothing at the unscaled place
}

TEST_F(PrintTest, PrintScrSizeFitsTheWholeSheet)
{
    EnvData->PrintScrSize = true;
    TFragment* card = YellowCard(1000, 750);
    doc->UpdateGroups();
    // Sheet 2000 x 1500 on 1000 x 1500: s = min(0.5, 1.0) = 0.5.
    const QImage page = Printed(1000, 1500);
    EXPECT_EQ(card->Rect.Left, 1000);
    // 750 × 0.5 = 375, so row 378 is just below the scaled top edge, and x 500 is the scaled left
    // outline.
    EXPECT_EQ(At(page, 500, 378), Black); // outline at the scaled place
    EXPECT_EQ(At(page, 504, 378), Yellow);
    EXPECT_EQ(At(page, 497, 378), White);
}

TEST_F(PrintTest, MonochromePrintsEveryLineAndLabelBlack)
{
    EnvData->PrintMonochrome = true;
    TFragment* a = YellowCard(20, 20, {1});
    TFragment* b = YellowCard(220, 20, {2});
    TFragment* c = YellowCard(20, 200, {2});
    TArrowLine* own = build->Line(lkFragFrag, a->ID, b->ID);
    own->LC = clRed;
    own->TX = QStringLiteral("label");
    build->Line(lkGroupGroup, 1, 2)->TX = QStringLiteral("gg");
    build->Line(lkFragGroup, c->ID, 1)->TX = QStringLiteral("fg");
    // The line colour, label colour and group frame colour are all set to visible colours, so the
    // counts below show that monochrome output replaces each of them.
    doc->ColLinLbl = clBlue;
    doc->GrpInfs->Slots[1].FC = clRed;
    doc->UpdateGroups();
    doc->Refresh(false);
    for (const TArrowLine* line : std::as_const(*doc->Lines)) ASSERT_TRUE(line->Drawn);

    const QImage page = Printed(600, 600);
    const TRect all(0, 0, 600, 600);
    EXPECT_EQ(CountIn(page, all, Red), 0);
    EXPECT_EQ(CountIn(page, all, Blue), 0);
    EXPECT_EQ(CountIn(page, all, Yellow), 0);
    EXPECT_EQ(CountIn(page, all, 0x008000), 0); // the group-line colour
    EXPECT_GT(CountIn(page, all, Black), 100);
}

TEST_F(PrintTest, FooterHeightIsThreePointOneSevenMillimetres)
{
    EXPECT_EQ(TFragSet::PrintFooterHeight(3300, 279), 37);
    // A second argument of 0 gives a footer height of 0.
    EXPECT_EQ(TFragSet::PrintFooterHeight(3300, 0), 0);
}

TEST_F(PrintTest, FooterTimeStampIsRightAlignedBelowTheContent)
{
    // An empty document: only the footer is printed.
    const QImage page = Printed(600, 400, 24);
    EXPECT_GT(CountIn(page, TRect(400, 376, 600, 400), Black), 0);
    EXPECT_EQ(CountIn(page, TRect(0, 376, 150, 400), Black), 0);
    EXPECT_EQ(CountIn(page, TRect(0, 0, 600, 370), Black), 0);
}

TEST_F(PrintTest, PrintBackgroundFillsThePageWithTheWindowColour)
{
    EnvData->PrintBackGr = true;
    window->SetColor(clYellow);
    const QImage page = Printed(100, 100);
    EXPECT_EQ(At(page, 50, 50), Yellow);
    // Monochrome output drops the background fill, leaving the page white.
    EnvData->PrintMonochrome = true;
    const QImage mono = Printed(100, 100);
    EXPECT_EQ(At(mono, 50, 50), White);
}

TEST_F(PrintTest, PrintToPdfWritesTheFile)
{
    YellowCard(100, 100);
    doc->UpdateGroups();
    EnvData->PrintTime = true;
    // The file's first four bytes "%PDF" show that a PDF was written.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    printer.setOutputFileName(path);
    doc->PrintDocument(printer);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4) == "%PDF");
}

TEST_F(PrintTest, PrinterThatCannotStartRaisesTheError)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("missing/out.pdf"));
    printer.setOutputFileName(path);
    // The output directory does not exist, so the printer cannot start. PrintDocument throws
    // EMindtesError and no file is created.
    EXPECT_THROW(doc->PrintDocument(printer), EMindtesError);
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace

namespace {

// A name plate docked on its group frame must show in its own colour in the saved image, with the
// border-colour outline, and must lose that colour in monochrome print.
TEST_F(PrintTest, DockedNamePlateIsDrawnOnItsFrame)
{
    EnvData->PlateOnGFrame = true;
    EnvData->PlateShape = 0;
    TFragment* plate = build->Plate(1, {}, QStringLiteral("name"));
    plate->BG = clLime;
    YellowCard(100, 120, {1});
    YellowCard(260, 160, {1});
    doc->UpdateGroups();
    doc->Refresh(false);
    const TGrpInf& slot = doc->GrpInfs->Slots[1];
    ASSERT_TRUE(slot.Frame->HasLabel());
    const int hs = window->HorzScrollBar.Position(), vs = window->VertScrollBar.Position();
    // LabelRect is relative to the frame. Adding the frame's window position and the scroll
    // positions turns it into document coordinates, the coordinates of the saved image.
    const TRect label = slot.Frame->LabelRect.Offsetted(slot.Frame->Left() + hs, slot.Frame->Top() + vs);

    const QImage image = SavedImage();
    ASSERT_FALSE(image.isNull());
    const TRect inner = label.Inflated(-2, -2);
    // Shrinking the label by 2 pixels on each side skips the outline. More than half of what
    // remains must be lime.
    EXPECT_GT(CountIn(image, inner, 0x00FF00), inner.Width() * inner.Height() / 2);
    EXPECT_EQ(At(image, label.Left, label.Top + label.Height() / 2), Black); // FrgBorder outline

    // Printed in monochrome the plate is paper white with a black outline.
    EnvData->PrintMonochrome = true;
    // In monochrome no lime pixel may be left on the printed page.
    const QImage page = Printed(800, 800);
    EXPECT_EQ(CountIn(page, TRect(0, 0, 800, 800), 0x00FF00), 0);
}

} // namespace
