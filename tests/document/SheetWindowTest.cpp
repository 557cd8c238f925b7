/*
 * Tests TSheetWindow, the scroll area that draws the sheet into an off-screen RGB32 buffer. Its
 * scroll bar wrappers clamp positions to range minus client, repaint requests made in one
 * event-loop turn coalesce into a single RefreshBuffer call that runs on Settle, and the paint
 * event only copies the buffer. Graphic controls are painted over the sheet after it, in list
 * order, and are owned by the window. TestSheet and TestControl paint recognisable colours and log
 * the order of painting, while SheetFixture gives an exact client size so the numbers in the tests
 * hold.
 */
#include "SheetWindow.h"

#include "GraphicControl.h"
#include "TCanvas.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The red sheet, the black mark and the blue control colours that pixel checks compare against.
const QRgb SheetRgb = qRgb(255, 0, 0);
const QRgb MarkRgb = qRgb(0, 0, 0);
const QRgb ControlRgb = qRgb(0, 0, 255);

/** Paints the sheet red with a 4x4 black mark at a document point; logs every refresh. */
class TestSheet : public TSheetWindow {
public:
    using TSheetWindow::TSheetWindow;
    // Counts RefreshBuffer calls, so the tests can see whether requests were coalesced.
    int Refreshes = 0;
    QStringList* Log = nullptr;
    // The mark is drawn minus the scroll position, so after scrolling by (100,30) it appears at
    // (20,20).
    TPoint Mark{120, 50}; // document coordinates

protected:
    void RefreshBuffer() override
    {
        ++Refreshes;
        if (Log) *Log << QStringLiteral("sheet");
        // The canvas is flushed first, so its pending drawing lands before this painter fills the
        // same device.
        Canvas->Flush();
        QPainter painter(Canvas->Device());
        painter.fillRect(ClientRect().toQRect(), QColor(SheetRgb));
        painter.fillRect(Mark.x - HorzScrollBar.Position(), Mark.y - VertScrollBar.Position(), 4, 4,
                         QColor(MarkRgb));
    }
};

/** Fills its bounds blue straight on the canvas's device; logs each paint. */
class TestControl : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    QStringList* Log = nullptr;
    bool* Destroyed = nullptr;
    // Sets the watched flag so a test can see when the window, not the test, deleted the control.
    ~TestControl() override
    {
        if (Destroyed) *Destroyed = true;
    }
    void Paint(TCanvas& canvas) override
    {
        if (Log) *Log << QStringLiteral("control");
        // Flushed for the same reason as in TestSheet before a second painter opens the device.
        canvas.Flush();
        QPainter painter(canvas.Device());
        painter.fillRect(BoundsRect().toQRect(), QColor(ControlRgb));
    }
};

/** Runs the queued work of this event-loop turn (the coalesced repaint). */
void Settle()
{
    // Queued repaints run during processEvents, so calling this once ends a turn with any refresh
    // done.
    QCoreApplication::processEvents();
}

/** A sheet inside a shown host, without frame or scroll bars, so the client size is exact. */
struct SheetFixture {
    QWidget Host;
    TestSheet* Sheet;

    // Sheet is a child of Host, which deletes it. Settle after show runs the first refresh, so
    // tests start with a fresh buffer.
    SheetFixture(int clientWidth = 400, int clientHeight = 300) : Sheet(new TestSheet(&Host))
    {
        Sheet->setFrameShape(QFrame::NoFrame);
        Sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Sheet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Host.resize(1000, 1000);
        Sheet->setGeometry(0, 0, clientWidth, clientHeight);
        Host.show();
        Settle();
    }
};

TEST(SheetWindowScroll, PositionIsClampedToRangeMinusClient)
{
    SheetFixture f(400, 300);
    TSheetWindow& w = *f.Sheet;
    w.HorzScrollBar.SetRange(2020);
    w.VertScrollBar.SetRange(1020);
    struct Case { int set; int horz; int vert; };
    // With a horizontal range of 2020 and a client 400 wide, the maximum is 1620. Vertically, 1020
    // − 300 = 720, so 700 fits across and down alike and 5000 clamps to each maximum.
    const Case cases[] = {{5000, 1620, 720}, {-30, 0, 0}, {700, 700, 700}, {1620, 1620, 720}, {0, 0, 0}};
    for (const Case& c : cases) {
        w.HorzScrollBar.SetPosition(c.set);
        w.VertScrollBar.SetPosition(c.set);
        EXPECT_EQ(w.HorzScrollBar.Position(), c.horz) << c.set;
        EXPECT_EQ(w.VertScrollBar.Position(), c.vert) << c.set;
    }
    EXPECT_EQ(w.HorzScrollBar.MaxPosition(), 1620);
    EXPECT_EQ(w.horizontalScrollBar()->maximum(), 1620);
    // One page step is the client width.
    EXPECT_EQ(w.horizontalScrollBar()->pageStep(), 400);
}

TEST(SheetWindowScroll, RangeSmallerThanClientDoesNotScroll)
{
    SheetFixture f(400, 300);
    TSheetWindow& w = *f.Sheet;
    // A range of 300 inside a 400 client leaves nothing to scroll, so any position clamps to 0.
    w.HorzScrollBar.SetRange(300);
    w.HorzScrollBar.SetPosition(50);
    EXPECT_EQ(w.HorzScrollBar.Position(), 0);
    EXPECT_EQ(w.HorzScrollBar.MaxPosition(), 0);
    // A negative range is stored as 0.
    w.HorzScrollBar.SetRange(-5);
    EXPECT_EQ(w.HorzScrollBar.Range(), 0);
}

TEST(SheetWindowScroll, ShrinkingRangeOrClientClampsPosition)
{
    SheetFixture f(400, 300);
    TSheetWindow& w = *f.Sheet;
    w.HorzScrollBar.SetRange(2020);
    w.HorzScrollBar.SetPosition(1600);
    // The new maximum is 1000 − 400 = 600, so position 1600 falls back to 600.
    w.HorzScrollBar.SetRange(1000);
    EXPECT_EQ(w.HorzScrollBar.Position(), 600);
    // A wider client leaves less to scroll.
    w.resize(700, 300);
    // 1000 − 700 leaves 300 to scroll, and the position is clamped again to that.
    EXPECT_EQ(w.HorzScrollBar.MaxPosition(), 300);
    EXPECT_EQ(w.HorzScrollBar.Position(), 300);
}

TEST(SheetWindowScroll, VisibleScrollBarsNarrowTheClient)
{
    QWidget host;
    auto* w = new TSheetWindow(&host);
    host.resize(1000, 1000);
    w->setGeometry(0, 0, 400, 300);
    host.show();
    w->HorzScrollBar.SetRange(2020);
    w->VertScrollBar.SetRange(2020);
    Settle();
    // Without SheetFixture's settings the scroll bars show and take space from the 400 x 300
    // viewport.
    EXPECT_LT(w->ClientWidth(), 400);
    EXPECT_LT(w->ClientHeight(), 300);
    w->HorzScrollBar.SetPosition(5000);
    // The clamp uses the narrowed client width, not 400.
    EXPECT_EQ(w->HorzScrollBar.Position(), 2020 - w->ClientWidth());
}

TEST(SheetWindowScroll, IncrementAndTrackingReachTheBar)
{
    SheetFixture f;
    TSheetWindow& w = *f.Sheet;
    w.VertScrollBar.SetIncrement(16);
    w.VertScrollBar.SetTracking(true);
    EXPECT_EQ(w.VertScrollBar.Increment(), 16);
    EXPECT_EQ(w.verticalScrollBar()->singleStep(), 16);
    EXPECT_TRUE(w.VertScrollBar.Tracking());
    w.VertScrollBar.SetTracking(false);
    EXPECT_FALSE(w.verticalScrollBar()->hasTracking());
}

TEST(SheetWindowScroll, ScrollingShiftsBufferAtOnceAndRepaintsOnce)
{
    SheetFixture f(400, 300);
    TestSheet& w = *f.Sheet;
    w.HorzScrollBar.SetRange(2020);
    w.VertScrollBar.SetRange(1020);
    Settle();
    ASSERT_EQ(w.Buffer().pixel(120, 50), MarkRgb);
    const int before = w.Refreshes;

    w.HorzScrollBar.SetPosition(100);
    w.VertScrollBar.SetPosition(30);
    // Before the repaint the old drawing has moved with the sheet.
    EXPECT_TRUE(w.BufferStale());
    EXPECT_EQ(w.Refreshes, before);
    // Before any refresh the old drawing has already been shifted: the mark from (120,50) appears
    // at (20,20).
    EXPECT_EQ(w.Buffer().pixel(20, 20), MarkRgb);
    EXPECT_NE(w.Buffer().pixel(120, 50), MarkRgb);

    Settle();
    EXPECT_EQ(w.Refreshes, before + 1);
    EXPECT_FALSE(w.BufferStale());
    EXPECT_EQ(w.Buffer().pixel(20, 20), MarkRgb);
    // The strip exposed at the right and bottom is filled by the one refresh.
    EXPECT_EQ(w.Buffer().pixel(380, 280), SheetRgb); // strip exposed by the scroll is painted
}

TEST(SheetWindowScroll, ScrollBarMovementScrollsTheSheet)
{
    SheetFixture f(400, 300);
    TestSheet& w = *f.Sheet;
    w.HorzScrollBar.SetRange(2020);
    // Moving the Qt bar itself moves the wrapper's position by one page, 400.
    w.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(w.HorzScrollBar.Position(), 400);
    Settle();
    w.Mark = TPoint(410, 10);
    // Repaint refreshes at once: the mark at document x 410 shows at 410 − 400 = 10.
    w.Repaint();
    EXPECT_EQ(w.Buffer().pixel(10, 10), MarkRgb);
}

TEST(SheetWindowGeometry, ClientRectAndBufferFollowViewport)
{
    SheetFixture f(400, 300);
    TSheetWindow& w = *f.Sheet;
    EXPECT_EQ(w.ClientRect(), TRect(0, 0, 400, 300));
    EXPECT_EQ(w.ClientWidth(), 400);
    EXPECT_EQ(w.ClientHeight(), 300);
    EXPECT_EQ(w.Buffer().size(), QSize(400, 300));
    EXPECT_EQ(w.Buffer().format(), QImage::Format_RGB32);

    w.resize(250, 150);
    EXPECT_EQ(w.ClientRect(), TRect(0, 0, 250, 150));
    EXPECT_EQ(w.Buffer().size(), QSize(250, 150));
    // A resize replaces the buffer at the new size and queues a refresh.
    EXPECT_TRUE(w.BufferStale());
}

TEST(SheetWindowGeometry, ScreenAndClientPointsRoundTrip)
{
    SheetFixture f;
    TSheetWindow& w = *f.Sheet;
    const QPoint screen = w.ClientToScreen(QPoint(10, 20));
    EXPECT_EQ(w.ScreenToClient(screen), QPoint(10, 20));
    EXPECT_EQ(w.ScreenToClient(TPoint(screen.x(), screen.y())), TPoint(10, 20));
    // The viewport's own origin maps to client (0,0), so the client area is the viewport.
    EXPECT_EQ(w.ScreenToClient(w.viewport()->mapToGlobal(QPoint(0, 0))), QPoint(0, 0));
}

TEST(SheetWindowGeometry, CaptionIsTheWindowTitle)
{
    TSheetWindow w;
    w.SetCaption(QStringLiteral("無題"));
    EXPECT_EQ(w.Caption(), QStringLiteral("無題"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("無題"));
}

TEST(SheetWindowPaint, PaintEventOnlyCopiesTheBuffer)
{
    SheetFixture f;
    TestSheet& w = *f.Sheet;
    Settle();
    const int before = w.Refreshes;
    w.Invalidate();
    w.viewport()->repaint();
    // The grab shows the buffer from before Invalidate, and no refresh happens inside the paint
    // event.
    const QImage shown = w.viewport()->grab().toImage();
    EXPECT_EQ(w.Refreshes, before);
    EXPECT_TRUE(w.BufferStale());
    EXPECT_EQ(shown.pixel(120, 50), MarkRgb); // what the buffer held
    EXPECT_EQ(shown.pixel(5, 5), SheetRgb);
    Settle();
    EXPECT_EQ(w.Refreshes, before + 1);
}

TEST(SheetWindowPaint, RequestsOfOneTurnGiveOneRefresh)
{
    // Each way of asking for a repaint, mixed within one event-loop turn.
    const std::function<void(TestSheet&)> requests[] = {
        [](TestSheet& w) {
            w.Invalidate();
            w.Invalidate();
            w.SetColor(clAqua);
            w.resize(300, 200);
            w.HorzScrollBar.SetPosition(10);
        },
        // Repainting at once satisfies the queued request.
        [](TestSheet& w) {
            w.Invalidate();
            // Repaint refreshes at once and clears the stale state, so the earlier Invalidate adds
            // no second refresh.
            w.Repaint();
            EXPECT_FALSE(w.BufferStale());
        },
    };
    for (const auto& request : requests) {
        SheetFixture f;
        TestSheet& w = *f.Sheet;
        w.HorzScrollBar.SetRange(2020);
        Settle();
        const int before = w.Refreshes;
        request(w);
        Settle();
        EXPECT_EQ(w.Refreshes, before + 1);
        // A second Settle proves no further refresh was left queued.
        Settle();
        EXPECT_EQ(w.Refreshes, before + 1);
    }
}

TEST(SheetWindowPaint, DefaultRefreshShowsTheWindowColour)
{
    TSheetWindow w;
    w.resize(50, 40);
    w.show();
    w.SetColor(RGB(10, 20, 30));
    Settle();
    EXPECT_EQ(w.Buffer().pixel(5, 5), qRgb(10, 20, 30));
    EXPECT_EQ(w.Color(), RGB(10, 20, 30));
}

TEST(SheetWindowPaint, QueuedRefreshOfADestroyedWindowIsDropped)
{
    auto* w = new TestSheet;
    // Queues a refresh and then deletes the window before the queue runs.
    w->Invalidate();
    delete w;
    Settle(); // must not touch the freed window
    SUCCEED();
}

TEST(SheetWindowControls, ControlsArePaintedAfterTheSheetInListOrder)
{
    SheetFixture f;
    TestSheet& w = *f.Sheet;
    QStringList log;
    w.Log = &log;
    auto* shown = new TestControl(&w);
    shown->Log = &log;
    shown->SetBounds(10, 10, 20, 20);
    auto* hidden = new TestControl(&w);
    hidden->Log = &log;
    hidden->SetBounds(40, 10, 20, 20);
    hidden->SetVisible(false);
    auto* outside = new TestControl(&w);
    outside->Log = &log;
    outside->SetBounds(500, 10, 20, 20);
    Settle();

    // One control entry: hidden is skipped, and outside, at x 500, lies past the 400-wide client
    // and is not painted.
    EXPECT_EQ(log, QStringList({QStringLiteral("sheet"), QStringLiteral("control")}));
    const QImage& buffer = w.Buffer();
    EXPECT_EQ(buffer.pixel(15, 15), ControlRgb);
    EXPECT_EQ(buffer.pixel(45, 15), SheetRgb);
    EXPECT_EQ(buffer.pixel(5, 5), SheetRgb);
    // All three remain listed whether painted or not.
    EXPECT_EQ(w.GraphicControls().size(), 3u);
}

TEST(SheetWindowControls, ChangesInvalidateOnlyWhenSomethingShowsDifferently)
{
    SheetFixture f;
    TestSheet& w = *f.Sheet;
    auto* c = new TestControl(&w);
    c->SetBounds(10, 10, 20, 20);
    Settle();
    ASSERT_FALSE(w.BufferStale());

    // The same bounds and visibility as before change nothing on screen, so no refresh is queued.
    c->SetBounds(10, 10, 20, 20);
    c->SetVisible(true);
    EXPECT_FALSE(w.BufferStale());

    c->SetLeft(30);
    EXPECT_TRUE(w.BufferStale());
    Settle();
    EXPECT_EQ(w.Buffer().pixel(35, 15), ControlRgb);
    EXPECT_EQ(w.Buffer().pixel(15, 15), SheetRgb);

    c->SetVisible(false);
    EXPECT_TRUE(w.BufferStale());
    Settle();
    // Moving a hidden control changes its bounds without queueing a refresh.
    c->SetTop(50); // moving a hidden control shows nothing new
    EXPECT_FALSE(w.BufferStale());
    EXPECT_EQ(c->BoundsRect(), TRect(30, 50, 50, 70));
}

/** A sheet whose painting places a control, as the sheet painting places the group frames. */
class PlacingSheet : public TestSheet {
public:
    using TestSheet::TestSheet;
    TestControl* Placed = nullptr;
    TRect PlaceAt;

protected:
    // Places the control during the sheet's own painting, after the sheet has been drawn.
    void RefreshBuffer() override
    {
        TestSheet::RefreshBuffer();
        // These changes occur inside the refresh and queue no further one.
        Placed->SetBoundsRect(PlaceAt);
        Placed->SetVisible(true);
    }
};

TEST(SheetWindowControls, ControlsPlacedWhileTheSheetIsPaintedNeedNoSecondRepaint)
{
    QWidget host;
    auto* w = new PlacingSheet(&host);
    w->setFrameShape(QFrame::NoFrame);
    w->setGeometry(0, 0, 200, 100);
    w->Placed = new TestControl(w);
    w->Placed->SetVisible(false);
    w->PlaceAt = TRect(10, 10, 30, 30);
    host.show();
    Settle();
    // The second Settle shows no extra refresh was queued by the placement.
    Settle();
    EXPECT_EQ(w->Refreshes, 1);
    EXPECT_FALSE(w->BufferStale());
    EXPECT_EQ(w->Buffer().pixel(15, 15), ControlRgb) << "painted after the sheet, where it was placed";

    // Moved by the next painting: painted there, the old place erased with the sheet.
    w->PlaceAt = TRect(50, 10, 70, 30);
    // The old place at x 10 is covered by the sheet fill and the control is drawn at x 50.
    w->Repaint();
    Settle();
    EXPECT_EQ(w->Refreshes, 2);
    EXPECT_EQ(w->Buffer().pixel(55, 15), ControlRgb);
    EXPECT_EQ(w->Buffer().pixel(15, 15), SheetRgb);

    // A change outside the painting still asks for one.
    w->Placed->SetLeft(100);
    // SetLeft outside RefreshBuffer marks the buffer stale as usual.
    EXPECT_TRUE(w->BufferStale());
    Settle();
    EXPECT_EQ(w->Refreshes, 3);
}

TEST(SheetWindowControls, WindowFreesItsControlsAndEarlyDeleteUnlists)
{
    bool firstGone = false;
    bool secondGone = false;
    auto w = std::make_unique<TSheetWindow>();
    auto* first = new TestControl(w.get());
    first->Destroyed = &firstGone;
    auto* second = new TestControl(w.get());
    second->Destroyed = &secondGone;
    EXPECT_EQ(first->Parent(), w.get());

    // Deleting a control early removes it from the window's list, so the window will not delete it
    // again.
    delete first;
    EXPECT_TRUE(firstGone);
    ASSERT_EQ(w->GraphicControls().size(), 1u);
    EXPECT_EQ(w->GraphicControls().front(), second);

    // Destroying the window deletes the control still listed.
    w.reset();
    EXPECT_TRUE(secondGone);
}

TEST(SheetWindowControls, ControlWithoutParentStandsAlone)
{
    TestControl c(nullptr);
    c.SetBounds(1, 2, -3, 4);
    c.Invalidate();
    // The negative width is stored as 0: right equals left at 1, and bottom is 2 + 4 = 6. With no
    // parent, Invalidate has no window to mark.
    EXPECT_EQ(c.BoundsRect(), TRect(1, 2, 1, 6));
}

TEST(SheetWindowCanvas, DrawingReachesBufferAndOnlyItsRectIsUpdated)
{
    SheetFixture f;
    TestSheet& w = *f.Sheet;
    Settle();

    struct PaintSpy : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy;
    // The spy collects every region the viewport is asked to paint.
    w.viewport()->installEventFilter(&spy);

    w.Canvas->Brush.Color = clBlue;
    w.Canvas->Brush.Style = TBrushStyle::bsSolid;
    w.Canvas->FillRect(TRect(5, 5, 15, 15));
    // Canvas drawing lands in the buffer at once; clBlue reads back as (0,0,255).
    EXPECT_EQ(w.Buffer().pixel(10, 10), ControlRgb);
    w.FlushCanvas();
    Settle();
    // FlushCanvas asks to update only the drawn rect: TRect(5,5,15,15) is QRect(5,5,10,10), and
    // (200,200) stays outside the region.
    EXPECT_TRUE(spy.Painted.contains(QRect(5, 5, 10, 10)));
    EXPECT_FALSE(spy.Painted.contains(QPoint(200, 200)));
}

} // namespace
