/*
 * The PaintTest fixture pins the drawing environment to known colours, view switches and label
 * font. It then shows a 400 × 300 sheet window inside a larger host widget, makes a document on
 * that window and clears the window buffer to white. Px and Count read that buffer as 0xRRGGBB
 * values. TearDown destroys the document before the host, which owns the window.
 */
#include "PaintTestEnv.h"

#include "SheetWindow.h"
#include "TCanvas.h"

#include <QCoreApplication>
#include <QImage>

void PaintTest::SetUp()
{
    DocTest::SetUp();
    // Seven view switches: every one is on except the last.
    EnvData->ViewInfo = {true, true, true, true, true, true, false};
    EnvData->GLineRightAngle = false;
    EnvData->ImageIsBack = false;
    EnvData->AlwaysShowNp = false;
    EnvData->SelectRect = clFuchsia;
    EnvData->GroupLine = clGreen;
    EnvData->FragLine = clRed;
    EnvData->LineLabel = clBlue;
    EnvData->DivLine = clNavy;
    EnvData->PosGrid = clBlack;
    EnvData->GridSize = 16;
    EnvData->DataTitle = clMaroon;
    EnvData->FixPrnLWidth = 0;
    EnvData->PrintMonochrome = false;
    // The line-label font is fixed by name and height so that text sizes, and the label probe
    // boxes built from them, stay the same from run to run.
    EnvData->Fonts[fnLineLabel].Name = QStringLiteral("IPAGothic");
    EnvData->Fonts[fnLineLabel].SetHeight(-12);

    host = std::make_unique<QWidget>();
    window = new TSheetWindow(host.get());
    window->setFrameShape(QFrame::NoFrame);
    window->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The host is larger than the window so the whole 400 × 300 window fits inside it.
    host->resize(1000, 1000);
    window->setGeometry(0, 0, 400, 300);
    window->SetColor(clWhite);
    host->show();
    doc = std::make_unique<TFragSet>(window);
    // The scroll ranges are the sheet size plus 20 pixels, matching how SelectionTest sets them
    // up.
    window->HorzScrollBar.SetRange(doc->ScrWidth + 20);
    window->VertScrollBar.SetRange(doc->ScrHeight + 20);
    // Lets pending show and resize events run before the buffer is cleared, so the tests start
    // from a white buffer.
    Settle();
    ClearBuffer();
}

void PaintTest::TearDown()
{
    // The document goes first because it was built on the window, and the window goes away with
    // host.
    doc.reset();
    host.reset();
    DocTest::TearDown();
}

void PaintTest::Settle()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QRgb PaintTest::Px(int x, int y) const
{
    // Masking off the alpha byte lets results be compared with the 0xRRGGBB constants.
    return window->Buffer().pixel(x, y) & 0xFFFFFF;
}

int PaintTest::Count(const TRect& area, QRgb rgb) const
{
    const QImage& buffer = window->Buffer();
    int n = 0;
    // No clamping is done, so the area must lie inside the buffer. PrintTest's CountIn clamps
    // instead.
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if ((buffer.pixel(x, y) & 0xFFFFFF) == rgb) ++n;
    return n;
}

void PaintTest::ClearBuffer()
{
    window->Canvas->Brush.Style = TBrushStyle::bsSolid;
    window->Canvas->Brush.Color = window->Color();
    window->Canvas->FillRect(window->ClientRect());
}
