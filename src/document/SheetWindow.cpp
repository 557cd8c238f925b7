#include "SheetWindow.h"

#include "GraphicControl.h"
#include "Guard.h"
#include "TCanvas.h"

#include <QAbstractEventDispatcher>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

// ---- TControlScrollBar ----

TControlScrollBar::TControlScrollBar(TSheetWindow& window, Qt::Orientation orientation)
    : mWindow(window), mOrientation(orientation)
{
}

QScrollBar* TControlScrollBar::Bar() const
{
    return mOrientation == Qt::Horizontal ? mWindow.horizontalScrollBar() : mWindow.verticalScrollBar();
}

int TControlScrollBar::ClientExtent() const
{
    return mOrientation == Qt::Horizontal ? mWindow.ClientWidth() : mWindow.ClientHeight();
}

void TControlScrollBar::Sync()
{
    QScrollBar* bar = Bar();
    bar->setPageStep(std::max(1, ClientExtent()));
    // Lowering the maximum clamps the value; the scroll area then scrolls the contents.
    bar->setRange(0, MaxPosition());
}

void TControlScrollBar::SetRange(int range)
{
    mRange = std::max(0, range);
    Sync();
}

int TControlScrollBar::Position() const
{
    return Bar()->value();
}

void TControlScrollBar::SetPosition(int position)
{
    Sync(); // the client size may have changed since the last resize event
    Bar()->setValue(std::clamp(position, 0, MaxPosition()));
}

int TControlScrollBar::MaxPosition() const
{
    return std::max(0, mRange - ClientExtent());
}

int TControlScrollBar::Increment() const
{
    return Bar()->singleStep();
}

void TControlScrollBar::SetIncrement(int increment)
{
    Bar()->setSingleStep(increment);
}

bool TControlScrollBar::Tracking() const
{
    return Bar()->hasTracking();
}

void TControlScrollBar::SetTracking(bool tracking)
{
    Bar()->setTracking(tracking);
}

// ---- TSheetWindow ----

TSheetWindow::TSheetWindow(QWidget* parent)
    : QAbstractScrollArea(parent),
      mBuffer(1, 1, QImage::Format_RGB32),
      mCanvas(std::make_unique<TCanvas>(&mBuffer, TCanvasTarget::Window)),
      HorzScrollBar(*this, Qt::Horizontal),
      VertScrollBar(*this, Qt::Vertical),
      Canvas(mCanvas.get())
{
    // The buffer covers the whole viewport, so Qt need not clear it before a paint event.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    mBuffer.fill(ToQColor(ColorToRGB(mColor)));
    HorzScrollBar.Sync();
    VertScrollBar.Sync();
    // Drawing done at any moment reaches the screen before the event loop sleeps.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TSheetWindow::FlushCanvas);
    Invalidate();
}

TSheetWindow::~TSheetWindow()
{
    std::vector<TGraphicControl*> controls;
    controls.swap(mControls);
    for (TGraphicControl* control : controls) {
        control->mParent = nullptr;
        delete control;
    }
}

void TSheetWindow::SetColor(TColor color)
{
    if (color == mColor) return;
    mColor = color;
    Invalidate();
}

int TSheetWindow::ClientWidth() const
{
    return viewport()->width();
}

int TSheetWindow::ClientHeight() const
{
    return viewport()->height();
}

QPoint TSheetWindow::ScreenToClient(const QPoint& screen) const
{
    return viewport()->mapFromGlobal(screen);
}

TPoint TSheetWindow::ScreenToClient(const TPoint& screen) const
{
    const QPoint p = ScreenToClient(screen.toQPoint());
    return TPoint(p.x(), p.y());
}

QPoint TSheetWindow::ClientToScreen(const QPoint& client) const
{
    return viewport()->mapToGlobal(client);
}

void TSheetWindow::Invalidate()
{
    mStale = true;
    if (mRefreshQueued) return;
    mRefreshQueued = true;
    QMetaObject::invokeMethod(this, &TSheetWindow::RunQueuedRefresh, Qt::QueuedConnection);
}

void TSheetWindow::RunQueuedRefresh()
{
    mRefreshQueued = false;
    // A Repaint since the request has already brought the buffer up to date.
    if (mStale) RunGuarded([this] { Repaint(); });
}

void TSheetWindow::Repaint()
{
    mStale = false;
    mCanvas->Flush();
    mBuffer.fill(ToQColor(ColorToRGB(mColor)));
    {
        const QScopedValueRollback<bool> refreshing(mRefreshingBuffer, true);
        RefreshBuffer();
    }
    PaintGraphicControls();
    mCanvas->TakeDirtyRect(); // the whole viewport is updated below
    viewport()->update();
}

void TSheetWindow::RefreshBuffer()
{
    if (mSheetPainter) mSheetPainter();
}

std::function<void()> TSheetWindow::SetSheetPainter(std::function<void()> painter)
{
    std::swap(mSheetPainter, painter);
    return painter;
}

void TSheetWindow::FlushCanvas()
{
    const TRect dirty = TRect::Intersect(mCanvas->TakeDirtyRect(), ClientRect());
    if (!dirty.IsEmpty()) viewport()->update(dirty.toQRect());
}

const QImage& TSheetWindow::Buffer() const
{
    mCanvas->Flush();
    return mBuffer;
}

void TSheetWindow::PaintGraphicControls()
{
    const TRect client = ClientRect();
    // A control's Paint must not add or remove controls.
    for (TGraphicControl* control : mControls) {
        if (!control->Visible()) continue;
        const TRect area = TRect::Intersect(control->BoundsRect(), client);
        if (area.IsEmpty()) continue;
        // Each control gets the canvas as a fresh control canvas would be: its own tools, its own clip.
        const TPen pen = mCanvas->Pen;
        const TBrush brush = mCanvas->Brush;
        const TFont font = mCanvas->Font;
        mCanvas->SetClipRect(area);
        control->Paint(*mCanvas);
        mCanvas->ClearClipRect();
        mCanvas->Pen = pen;
        mCanvas->Brush = brush;
        mCanvas->Font = font;
    }
}

void TSheetWindow::paintEvent(QPaintEvent* event)
{
    // Only copies the buffer: the sheet is drawn outside paint events.
    mCanvas->Flush();
    QPainter painter(viewport());
    // Part by part: a thin diagonal update (a rubber line) copies its strips, not its bounding box.
    for (const QRect& r : event->region()) painter.drawImage(r, mBuffer, r);
}

void TSheetWindow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    ResizeBuffer(viewport()->size());
    HorzScrollBar.Sync();
    VertScrollBar.Sync();
    Invalidate();
}

void TSheetWindow::scrollContentsBy(int dx, int dy)
{
    // Move what is drawn, as a window scroll does, so drawing before the repaint lands right.
    ShiftBuffer(dx, dy);
    viewport()->update();
    Invalidate();
}

void TSheetWindow::ResizeBuffer(const QSize& size)
{
    const QSize newSize = size.expandedTo(QSize(1, 1)); // QPainter cannot begin on a null image
    if (newSize == mBuffer.size()) return;
    mCanvas->Flush();
    QImage resized(newSize, QImage::Format_RGB32);
    resized.fill(ToQColor(ColorToRGB(mColor)));
    {
        QPainter painter(&resized);
        painter.drawImage(0, 0, mBuffer);
    }
    mBuffer.swap(resized);
    mCanvas->SetDevice(&mBuffer);
}

void TSheetWindow::ShiftBuffer(int dx, int dy)
{
    mCanvas->Flush();
    const QImage old = mBuffer; // shared until fill() detaches the buffer
    mBuffer.fill(ToQColor(ColorToRGB(mColor)));
    QPainter painter(&mBuffer);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(dx, dy, old);
}

void TSheetWindow::AddControl(TGraphicControl* control)
{
    mControls.push_back(control);
    if (control->Visible()) Invalidate();
}

void TSheetWindow::RemoveControl(TGraphicControl* control)
{
    std::erase(mControls, control);
}

void TSheetWindow::ControlChanged()
{
    // The sheet painting places the group frames; the buffer was erased before it and the
    // controls are painted after it, so their changes need no second repaint.
    if (mRefreshingBuffer) return;
    Invalidate();
}
