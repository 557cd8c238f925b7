/*
 * The SelectionTest fixture pins the environment settings that selection, snapping and frame
 * behaviour depend on. MakeDoc optionally shows a sheet window of the given client size, then
 * makes the document and its builder; it must be called before Card, PlaceFrame or Select. Card
 * adds a shown card and recomputes every card's window rectangle from the current scroll position.
 * TearDown destroys the builder, the document and then the host.
 */
#include "SelectionEnv.h"

#include "grpframe.h"

#include <QCoreApplication>

void SelectionTest::SetUp()
{
    DocTest::SetUp();
    EnvData->NewPosition = 1;
    EnvData->SelJumpFrg = false;
    EnvData->PlateOnGFrame = false;
    EnvData->FrameAllSelect = false;
    EnvData->ImageIsBack = false;
    EnvData->SnapGrid = false;
    EnvData->GridSize = 16;
    EnvData->ShowDstGrp = false;
    EnvData->MoveCurosr = HNDGRB_L;
    EnvData->ViewInfo.LinkMark = true;
    EnvData->ViewInfo.FragLine = true;
    EnvData->ViewInfo.GroupFrame = true;
}

void SelectionTest::TearDown()
{
    // The builder goes first because it was built on the document.
    Build.reset();
    Doc.reset(); // the document goes before its window
    Host.reset();
    DocTest::TearDown();
}

void SelectionTest::MakeDoc(bool withWindow, int cw, int ch)
{
    // Without a window, no sheet is made and the document is built on whatever Sheet already
    // holds.
    if (withWindow) {
        Host = std::make_unique<QWidget>();
        Sheet = new TSheetWindow(Host.get());
        Sheet->setFrameShape(QFrame::NoFrame);
        Sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Sheet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The host is 100 pixels larger than the sheet, so the whole cw × ch client area fits
        // inside it.
        Host->resize(cw + 100, ch + 100);
        Sheet->setGeometry(0, 0, cw, ch);
        Host->show();
        Settle();
    }
    Doc = std::make_unique<TFragSet>(Sheet);
    Build = std::make_unique<DocBuilder>(*Doc);
    if (Sheet) {
        Sheet->HorzScrollBar.SetRange(Doc->ScrWidth + 20);
        Sheet->VertScrollBar.SetRange(Doc->ScrHeight + 20);
    }
}

TFragment* SelectionTest::Card(int x, int y, std::initializer_list<int> groups, int w, int h)
{
    TFragment* frag = Build->Card(x, y, groups, {}, w, h);
    frag->Shown = true;
    // SavedRect starts equal to Rect.
    frag->SavedRect = frag->Rect;
    SyncWinRects();
    return frag;
}

void SelectionTest::SyncWinRects()
{
    // A window rectangle is the document rectangle shifted back by the scroll position. A card at
    // (100, 80) with scroll positions 20 and 10 gets a window corner of (80, 70); with no sheet
    // both offsets are 0.
    const int h = Sheet ? Sheet->HorzScrollBar.Position() : 0;
    const int v = Sheet ? Sheet->VertScrollBar.Position() : 0;
    for (TFragment* f : std::as_const(*Doc->Frags)) f->WinRect = f->Rect.Offsetted(-h, -v);
}

void SelectionTest::PlaceFrame(int g, const TRect& bounds)
{
    // Slots is indexed by group number. Besides placing and showing the frame, the slot's Area is
    // set to width × height and VS is set to true.
    TGrpInf& slot = Doc->GrpInfs->Slots[static_cast<size_t>(g)];
    slot.Frame->SetBoundsRect(bounds);
    slot.Frame->SetVisible(true);
    slot.Area = bounds.Width() * bounds.Height();
    slot.VS = true;
}

void SelectionTest::Select(std::initializer_list<TFragment*> frags)
{
    // Every card is deselected first so that exactly the given cards end up selected before
    // UpdateSelection runs.
    for (TFragment* f : std::as_const(*Doc->Frags)) f->Selected = false;
    for (TFragment* f : frags) f->Selected = true;
    Doc->UpdateSelection(false);
}

void SelectionTest::Settle()
{
    QCoreApplication::processEvents();
}
