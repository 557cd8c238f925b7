#include "ChildWin.h"

#include "BusyScope.h"
#include "DocHooks.h"
#include "Envdata.h"
#include "Fragset.h"
#include "Guard.h"
#include "TCanvas.h"
#include "arwline.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimer>

#include <cstdlib>

namespace {

TMDIChild::THost& Host()
{
    static TMDIChild::THost host;
    return host;
}

TCanvasTool CurrentTool()
{
    return Host().CurrentTool ? Host().CurrentTool() : TCanvasTool::Normal;
}

constexpr int ScrollMargin = 20;   // scroll range = sheet size + this
constexpr int ScrollStep = 16;     // pixels per arrow click
constexpr int AutoScrollStep = 32; // pixels per auto-scroll tick
constexpr int AutoScrollMs = 100;

} // namespace

int ToolCursorId(TCanvasTool tool)
{
    switch (tool) {
    case TCanvasTool::Group: return 9;
    case TCanvasTool::Line: return 10;
    case TCanvasTool::Brush: return 11;
    case TCanvasTool::Normal: break;
    }
    return 0;
}

int ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::AltModifier ? 2 : 0) |
           (modifiers & Qt::ControlModifier ? 4 : 0);
}

TPosShape::TPosShape(TSheetWindow* parent) : TGraphicControl(parent)
{
    SetBounds(0, 0, 15, 16);
    SetVisible(false);
}

void TPosShape::Paint(TCanvas& canvas)
{
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Mode = TPenMode::pmCopy;
    canvas.Brush.Style = TBrushStyle::bsClear;
    // A circle as a shape control draws it: the square of the smaller side, centred.
    const int d = std::min(Width(), Height());
    const int l = Left() + (Width() - d) / 2;
    const int t = Top() + (Height() - d) / 2;
    canvas.Ellipse(l, t, l + d, t + d);
}

TMDIChild::TMDIChild(QWidget* parent) : TSheetWindow(parent)
{
    setObjectName(QStringLiteral("TMDIChild"));
    setAttribute(Qt::WA_DeleteOnClose); // a closed document window is destroyed
    resize(313, 228);
    viewport()->setMouseTracking(true); // moves without a button: position read-out and hints
    PopPosShape = new TPosShape(this);
    ScrollTimer = new QTimer(this);
    connect(ScrollTimer, &QTimer::timeout, this, [this] { RunGuarded([this] { ScrollTimerTimer(); }); });
    FormCreate();
}

TMDIChild::~TMDIChild()
{
    FormDestroy();
}

void TMDIChild::SetHost(THost host)
{
    Host() = std::move(host);
}

const TMDIChild::THost& TMDIChild::HostHooks()
{
    return Host();
}

void TMDIChild::FormCreate()
{
    FragSet = new TFragSet(this);
    VertScrollBar.SetRange(FragSet->ScrHeight + ScrollMargin);
    HorzScrollBar.SetRange(FragSet->ScrWidth + ScrollMargin);
    Banding = CtrlAtPress = Panning = Moved = SkipNextPress = false;
    HintFrag = nullptr;
    SetColor(EnvData->Background);
    for (TControlScrollBar* bar : {&HorzScrollBar, &VertScrollBar}) {
        bar->SetIncrement(ScrollStep);
        bar->SetTracking(true);
    }
    ScrollTimer->setInterval(AutoScrollMs);
    ScrollTimer->stop();
}

void TMDIChild::FormDestroy()
{
    {
        TBusyScope busy;
        delete FragSet;
        FragSet = nullptr;
    }
    // The map now shows the next active document, or nothing.
    DocHooks().RefreshMap();
}

void TMDIChild::RefreshBuffer()
{
    FormPaint();
}

void TMDIChild::FormPaint()
{
    TBusyScope busy;
    if (EnvData) DrawnAtRaise = EnvData->ViewsDirty.Raises();
    // The document installs its sheet painter (Refresh without reloading pictures) on the
    // window it is made for; the base runs it on the freshly erased buffer.
    if (FragSet) TSheetWindow::RefreshBuffer();
}

void TMDIChild::RefreshSheet(bool onlyWhenChanged)
{
    if (!FragSet) return;
    // Painting over a buffer that is about to be repainted whole would only be done twice.
    if (BufferStale()) {
        Repaint();
        return;
    }
    if (onlyWhenChanged && EnvData && DrawnAtRaise == EnvData->ViewsDirty.Raises()) return;
    if (EnvData) DrawnAtRaise = EnvData->ViewsDirty.Raises();
    FragSet->Refresh(false);
}

void TMDIChild::resizeEvent(QResizeEvent* event)
{
    TSheetWindow::resizeEvent(event);
    RunGuarded([this] { FormResize(); });
}

void TMDIChild::FormResize()
{
    // The map's frame of the visible area follows the window size.
    DocHooks().RefreshMap();
}

void TMDIChild::FormActivate()
{
    mActive = true;
    if (Host().TakeFocus) Host().TakeFocus();
    SetWindowCursor(ToolCursorId(CurrentTool()));
    // The next refresh tick shows this document's views; its sheet is as it was.
    if (EnvData) EnvData->ViewsDirty.RaiseForSideViews();
    ScrollTimer->start();
}

void TMDIChild::FormDeactivate()
{
    // The release may come to another window, or never (a dialog takes the pointer).
    EndDrags();
    mActive = false;
    ScrollTimer->stop();
    PopPosShape->SetVisible(false);
}

bool TMDIChild::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange: WatchSubWindow(); break;
    // A window of its own (outside an MDI area) follows its own activation.
    case QEvent::WindowActivate:
        if (isWindow() && !mActive) RunGuarded([this] { FormActivate(); });
        break;
    case QEvent::WindowDeactivate:
        // The window holding this one lost the activation: the release will not come here.
        if (isWindow() && mActive)
            RunGuarded([this] { FormDeactivate(); });
        else
            RunGuarded([this] { EndDrags(); });
        break;
    default: break;
    }
    return TSheetWindow::event(event);
}

void TMDIChild::WatchSubWindow()
{
    disconnect(mSubWatch);
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub) return;
    // The state changes arrive in the middle of the area's own activation and maximising; taking
    // the focus there would activate the window the area is leaving, which maximises again and
    // activates this one again, until the stack runs out. The handlers run once the area has
    // settled, for the state the window has then.
    mSubWatch = connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates) {
        if (mActivationQueued) return;
        mActivationQueued = true;
        QMetaObject::invokeMethod(this, [this] { FollowSubWindowState(); }, Qt::QueuedConnection);
    });
}

void TMDIChild::FollowSubWindowState()
{
    mActivationQueued = false;
    const auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub) return;
    const bool active = sub->isVisible() && sub->windowState().testFlag(Qt::WindowActive);
    if (active == mActive) return;
    RunGuarded([this, active] { active ? FormActivate() : FormDeactivate(); });
}

void TMDIChild::ScrollBy(int dx, int dy)
{
    const QPoint pointer = ScreenToClient(QCursor::pos());
    ScrollByAt(dx, dy, TPoint(pointer.x(), pointer.y()));
}

void TMDIChild::ScrollByAt(int dx, int dy, TPoint pointer)
{
    if (dx == 0 && dy == 0) return;
    if (Banding)
        DrawBand(BandRect);
    else if (CurrentTool() == TCanvasTool::Line && FragSet && (FragSet->LineMode == 2 || FragSet->LineMode == 3))
        EraseRubberLine();

    int scrolledX = 0;
    int scrolledY = 0;
    if (dx != 0) {
        const int old = HorzScrollBar.Position();
        HorzScrollBar.SetPosition(old + dx);
        scrolledX = HorzScrollBar.Position() - old;
        DragStart.x -= scrolledX;
    }
    if (dy != 0) {
        const int old = VertScrollBar.Position();
        VertScrollBar.SetPosition(old + dy);
        scrolledY = VertScrollBar.Position() - old;
        DragStart.y -= scrolledY;
    }

    if (FragSet && FragSet->Dragging) {
        // The anchor moves with the sheet, so the step below moves the selection by the scrolled
        // distance plus the pointer's movement; DragSelection refuses a step that would leave
        // the sheet, after the scroll as before it.
        FragSet->DragAnchor.x -= scrolledX;
        FragSet->DragAnchor.y -= scrolledY;
        FragSet->DragSelection(nullptr, ShiftStateOf(QGuiApplication::queryKeyboardModifiers()), pointer.x, pointer.y);
    } else if (Banding) {
        Repaint();
        BandRect = TRect(std::min(DragStart.x, pointer.x), std::min(DragStart.y, pointer.y),
                         std::max(DragStart.x, pointer.x), std::max(DragStart.y, pointer.y));
        DrawBand(BandRect);
    }
}

void TMDIChild::DrawBand(const TRect& r)
{
    TCanvas& c = *Canvas;
    c.Pen.Width = 1;
    c.Pen.Style = TPenStyle::psSolid;
    c.Pen.Mode = TPenMode::pmNot;
    c.Brush.Style = TBrushStyle::bsClear;
    c.Rectangle(r);
    c.Pen.Mode = TPenMode::pmCopy;
    c.Brush.Style = TBrushStyle::bsSolid;
    FlushCanvas();
}

void TMDIChild::ScrollTimerTimer()
{
    const QPoint p = ScreenToClient(QCursor::pos());
    AutoScrollAt(TPoint(p.x(), p.y()));
}

void TMDIChild::AutoScrollAt(TPoint pointer)
{
    if (!FragSet || !FragSet->Dragging) return;
    const bool running = ScrollTimer->isActive();
    ScrollTimer->stop(); // no tick may start inside this one
    if (pointer.x >= ClientWidth()) ScrollByAt(AutoScrollStep, 0, pointer);
    if (pointer.y >= ClientHeight()) ScrollByAt(0, AutoScrollStep, pointer);
    if (HorzScrollBar.Position() > 0 && pointer.x <= 0) ScrollByAt(-AutoScrollStep, 0, pointer);
    if (VertScrollBar.Position() > 0 && pointer.y <= 0) ScrollByAt(0, -AutoScrollStep, pointer);
    if (running) ScrollTimer->start();
}

// ---- Canvas input: the Qt events become the form's handlers ----

void TMDIChild::NoteButtons(const QMouseEvent* event)
{
    // Set before the handlers: a popup opened by a release while another button is still held
    // offers its commands in the middle of that drag.
    if (FragSet) FragSet->MouseHeld = event->buttons() != Qt::NoButton;
}

void TMDIChild::mousePressEvent(QMouseEvent* event)
{
    NoteButtons(event);
    const QPoint p = event->position().toPoint();
    const int shift = ShiftStateOf(event->modifiers());
    RunGuarded([&] { FormMouseDown(event->button(), shift, p.x(), p.y()); });
}

void TMDIChild::mouseMoveEvent(QMouseEvent* event)
{
    NoteButtons(event);
    const QPoint p = event->position().toPoint();
    const int shift = ShiftStateOf(event->modifiers(), event->buttons());
    RunGuarded([&] { FormMouseMove(shift, p.x(), p.y()); });
}

void TMDIChild::mouseReleaseEvent(QMouseEvent* event)
{
    NoteButtons(event);
    const QPoint p = event->position().toPoint();
    const int shift = ShiftStateOf(event->modifiers());
    RunGuarded([&] { FormMouseUp(event->button(), shift, p.x(), p.y()); });
}

void TMDIChild::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt reports the second press as a double-click; the handlers expect the double-click
    // first and then the press that came with it. Only the left button double-clicks; the
    // others' second press is a plain press.
    NoteButtons(event);
    const QPoint p = event->position().toPoint();
    const int shift = ShiftStateOf(event->modifiers());
    RunGuarded([&] {
        if (event->button() == Qt::LeftButton) FormDblClick();
        FormMouseDown(event->button(), shift, p.x(), p.y());
    });
}

void TMDIChild::keyPressEvent(QKeyEvent* event)
{
    const int shift = ShiftStateOf(event->modifiers());
    RunGuarded([&] { FormKeyDown(event->key(), shift); });
}

void TMDIChild::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat()) return; // a held key is released once
    const int shift = ShiftStateOf(event->modifiers());
    RunGuarded([&] { FormKeyUp(event->key(), shift); });
}
