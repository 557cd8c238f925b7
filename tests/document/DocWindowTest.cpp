/*
 * Tests how a document and its fragments and lines work with a TSheetWindow: erasing in scrolled
 * window coordinates, binding the scroll bars and group frames, repainting where a deleted
 * fragment's line was, and building the caption. The fixture shows a 400 by 300 window inside a
 * larger host widget, with no frame and no scroll bars, and sets its colour to green. Reading a
 * pixel from Buffer() therefore tells whether something was erased or drawn. The host owns the
 * window and is destroyed in TearDown before the base fixture's own teardown.
 */
#include "DocBuilder.h"

#include "Grpinfs.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "grpframe.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

namespace {

/** A document window of 400 x 300 client pixels, shown in a host widget. */
class DocWindowTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        host = std::make_unique<QWidget>();
        window = new TSheetWindow(host.get());
        window->setFrameShape(QFrame::NoFrame);
        window->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        host->resize(1000, 1000);
        window->setGeometry(0, 0, 400, 300);
        window->SetColor(0x00FF00);
        host->show();
        // Settle runs pending events so the resize and show take effect before any test reads the
        // buffer.
        Settle();
    }
    void TearDown() override
    {
        host.reset();
        DocTest::TearDown();
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Masks off the alpha byte so results compare as plain 0xRRGGBB values.
    QRgb PixelAt(int x, int y) const { return window->Buffer().pixel(x, y) & 0xFFFFFF; }

    std::unique_ptr<QWidget> host;
    TSheetWindow* window = nullptr; // owned by host
};

TEST_F(DocWindowTest, EraseFillsTheWindowRectOnceUntilThePaint)
{
    window->HorzScrollBar.SetRange(2020);
    window->VertScrollBar.SetRange(2020);
    // Scrolling by 10 in both directions shifts window coordinates, so Rect (20,20,60,40) becomes
    // WinRect (10,10,50,30).
    window->HorzScrollBar.SetPosition(10);
    window->VertScrollBar.SetPosition(10);
    Settle();
    ASSERT_EQ(window->HorzScrollBar.Position(), 10);

    TFragment frag(window);
    EXPECT_EQ(frag.Canvas, window->Canvas);
    frag.Rect = TRect(20, 20, 60, 40);
    window->Canvas->Brush.Color = clRed;
    window->Canvas->FillRect(TRect(0, 0, 400, 300));
    // Erase fills WinRect with the window colour set in SetUp. The right and bottom edges are
    // exclusive, so (49,29) turns green and (50,30) stays red.
    frag.Erase();
    EXPECT_TRUE(frag.Erased);
    EXPECT_EQ(frag.WinRect, TRect(10, 10, 50, 30));
    EXPECT_EQ(PixelAt(10, 10), 0x00FF00u);
    EXPECT_EQ(PixelAt(49, 29), 0x00FF00u);
    EXPECT_EQ(PixelAt(50, 30), 0xFF0000u);

    window->Canvas->Brush.Color = clRed;
    window->Canvas->FillRect(TRect(10, 10, 50, 30));
    frag.Erase(); // already erased: nothing painted
    EXPECT_EQ(PixelAt(20, 20), 0xFF0000u);

    // A fragment at 1500 lies outside the 400 by 300 client area. Nothing is painted and Erased
    // stays false, though WinRect is still worked out.
    TFragment away(window);
    away.Rect = TRect(1500, 1500, 1540, 1520);
    away.Erase();
    EXPECT_FALSE(away.Erased);
    EXPECT_EQ(away.WinRect, TRect(1490, 1490, 1530, 1510));
}

TEST_F(DocWindowTest, DocumentTakesTheWindowAndItsScrollBars)
{
    window->HorzScrollBar.SetRange(500);
    {
        // Building the document binds it to the window. It takes the window's scroll bars and
        // resets the horizontal range from 500 to 0, and its group frames are hidden children of
        // the window.
        TFragSet doc(window);
        EXPECT_EQ(doc.HorzBar, &window->HorzScrollBar);
        EXPECT_EQ(doc.VertBar, &window->VertScrollBar);
        EXPECT_EQ(window->HorzScrollBar.Range(), 0);
        EXPECT_EQ(doc.Lines->Owner, window);
        EXPECT_EQ(doc.GrpInfs->OwnerCanvas, window->Canvas);
        EXPECT_EQ(doc.GrpInfs->Slots[1].Frame->Parent(), window);
        EXPECT_FALSE(doc.GrpInfs->Slots[1].Frame->Visible());
        TFragment* frag = doc.NewFragment(true);
        EXPECT_EQ(frag->Owner, window);
        EXPECT_EQ(frag->Canvas, window->Canvas);
    }
    // The frames stay with the window, which frees them when it goes.
    EXPECT_EQ(window->GraphicControls().size(), size_t(GroupSlotCount));
}

TEST_F(DocWindowTest, DeletingAFragmentErasesItsDrawnLines)
{
    TFragSet doc(window);
    DocBuilder build(doc);
    TFragment* a = build.Card(0, 0);
    TFragment* b = build.Card(100, 0);
    TArrowLine* line = build.Line(lkFragFrag, a->ID, b->ID);
    Settle();
    line->WinFrom = TPoint(50, 100);
    line->WinTo = TPoint(150, 100);
    // The line is drawn red straight across (100,100), so that pixel shows whether deleting a
    // repaints the line's place.
    line->Draw(window->Canvas, 0, clRed, clRed, false, false);
    ASSERT_EQ(PixelAt(100, 100), 0xFF0000u);
    doc.DeleteFragment(a);
    EXPECT_TRUE(doc.Lines->isEmpty());
    EXPECT_EQ(PixelAt(100, 100), 0x00FF00u); // the line's place is painted over
}

TEST_F(DocWindowTest, CaptionShowsTitleOrPathAndTheReadOnlyMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.MTD"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    TFragSet doc(window);
    // Backslashes in the name show as forward slashes in the caption.
    doc.FileName = QStringLiteral("C:\\a\\b.MTD"); // no such file: read-only stays as it was
    doc.UpdateCaption();
    EXPECT_EQ(window->Caption(), QStringLiteral("C:/a/b.MTD"));
    doc.ReadOnly = true;
    doc.UpdateCaption();
    EXPECT_EQ(window->Caption(), QStringLiteral("C:/a/b.MTD : 編集禁止"));

    // For a file that exists, ReadOnly is taken from its permissions. Once DataTitle is set, it
    // replaces the path in the caption.
    doc.FileName = path;
    doc.UpdateCaption();
    EXPECT_FALSE(doc.ReadOnly);
    EXPECT_EQ(window->Caption(), path);

    file.setPermissions(QFileDevice::ReadOwner);
    doc.DataTitle = QStringLiteral("表題");
    doc.UpdateCaption();
    EXPECT_TRUE(doc.ReadOnly);
    EXPECT_EQ(window->Caption(), QStringLiteral("表題 : 編集禁止"));

    bool exists = true;
    // An empty path counts as not read-only and reports through exists that there is no such file.
    EXPECT_FALSE(IsFileReadOnly(QString(), &exists));
    EXPECT_FALSE(exists);
}

} // namespace
