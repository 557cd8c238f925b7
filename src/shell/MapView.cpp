/*
 * Draws a scaled overview map of the active document window in a floating tool window and lets a
 * click or drag there scroll that window. MapUpdate renders the whole map into the cached image,
 * using the document and a snapshot of the window's scroll and size, and posts the drawing's text
 * to status pane 2; paintEvent only copies that image. Resizes, moves, activation and showing
 * trigger a redraw. About 300 ms after the last move or resize, AdjustClientSize can snap the
 * window to the document's proportions, and mAdjusting keeps that resize from restarting the
 * timer.
 */
#include "MapView.h"

#include "ChildWin.h"
#include "Envdata.h"
#include "Fragset.h"
#include "Guard.h"
#include "Main.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"
#include "inistore.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace {

/** A moment after the last move or resize event, the move or resize counts as ended. */
constexpr int SizeMoveEndMs = 300;

// Takes a snapshot of the child's scroll positions, client size, colour and band selection, which
// the map draws as the visible region.
TMapViewState ViewStateOf(const TMDIChild& child)
{
    TMapViewState view;
    view.HorzPos = child.HorzScrollBar.Position();
    view.VertPos = child.VertScrollBar.Position();
    view.ClientWidth = child.ClientWidth();
    view.ClientHeight = child.ClientHeight();
    view.WindowColor = child.Color();
    view.Banding = child.Banding;
    view.BandRect = child.BandRect;
    return view;
}

} // namespace

// Each move or resize restarts the single-shot 300 ms timer, so AdjustClientSize runs once, after
// the last one. The zero-interval timer runs MapUpdate at the next pass of the event loop.
TMapViewer::TMapViewer(TMindtesMainForm* main, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowCloseButtonHint), mMain(main)
{
    KeepAboveOwner(this, parent);
    setObjectName(QStringLiteral("TMapViewer"));
    setWindowTitle(QStringLiteral("全体図"));
    setMinimumSize(80, 80);
    resize(129, 104);
    // The map paints every pixel itself from its picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    mSizeMoveEnd = new QTimer(this);
    mSizeMoveEnd->setSingleShot(true);
    mSizeMoveEnd->setInterval(SizeMoveEndMs);
    connect(mSizeMoveEnd, &QTimer::timeout, this, [this] { RunGuarded([this] { AdjustClientSize(); }); });
    mPendingUpdate = new QTimer(this);
    mPendingUpdate->setSingleShot(true);
    mPendingUpdate->setInterval(0);
    connect(mPendingUpdate, &QTimer::timeout, this, [this] { RunGuarded([this] { MapUpdate(); }); });
}

TMapViewer::~TMapViewer() = default;

void TMapViewer::ApplyAlpha()
{
    if (!EnvData) return;
    // A value outside the visible range (only its low byte counted once) would hide the map.
    EnvData->MapAlpha = VisibleMapAlpha(EnvData->MapAlpha);
    // Maps the 0–255 alpha to an opacity of 0.0–1.0, so 128 gives about 0.5.
    setWindowOpacity(EnvData->MapAlpha / 255.0);
}

void TMapViewer::ComputeScale(const TFragSet& doc)
{
    // A document with zero width or height leaves Scale at its previous value.
    if (doc.ScrWidth != 0 && doc.ScrHeight != 0) Scale = MapScale(width(), height(), doc.ScrWidth, doc.ScrHeight);
}

void TMapViewer::MapUpdate()
{
    if (!isVisible() || !EnvData) return;
    TMDIChild* child = mMain ? mMain->ActiveChild() : nullptr;
    TFragSet* doc = child ? child->FragSet : nullptr;
    const int cw = width(), ch = height();
    // The image is reallocated only when the window size changes, and it is never smaller than
    // 1×1.
    if (mImage.size() != size()) mImage = QImage(std::max(cw, 1), std::max(ch, 1), QImage::Format_RGB32);
    // With no document, or one with an empty extent, the map is plain workspace colour.
    if (!doc || doc->ScrWidth == 0 || doc->ScrHeight == 0) {
        mImage.fill(ToQColor(clAppWorkSpace));
        update();
        return;
    }
    ComputeScale(*doc);
    QString readOut;
    {
        // The canvas lives only in this block, so it is gone before the status text is set and the
        // repaint is queued.
        TCanvas canvas(&mImage, TCanvasTarget::Map);
        readOut = DrawOverviewMap(canvas, cw, ch, *doc, ViewStateOf(*child), Scale);
    }
    if (mMain) mMain->SetStatusText(2, readOut);
    update();
}

void TMapViewer::ScheduleMapUpdate()
{
    // A pending redraw is not pushed back: it still comes at the next pass of the event loop.
    if (isVisible() && !mPendingUpdate->isActive()) mPendingUpdate->start();
}

void TMapViewer::FitToWidth()
{
    const TFragSet* doc = mMain ? mMain->ActiveDoc() : nullptr;
    if (!doc || doc->ScrWidth <= 0) return;
    // The 0.999 factor keeps the scaled width just inside the window. For example, width 160 and
    // ScrWidth 4000 give Scale 0.03996, and ScrHeight 3000 then gives height 120 + 2 = 122.
    Scale = width() * 0.999 / doc->ScrWidth;
    resize(width(), RoundToInt(Scale * doc->ScrHeight) + 2);
}

void TMapViewer::AdjustClientSize()
{
    const TFragSet* doc = mMain ? mMain->ActiveDoc() : nullptr;
    if (!doc || !EnvData || !EnvData->FitMapView) return;
    const int w = RoundToInt(Scale * doc->ScrWidth) + 2;
    const int h = RoundToInt(Scale * doc->ScrHeight) + 2;
    QSize size = this->size();
    // A difference of up to 2 pixels is left alone, so rounding does not cause repeated resizes.
    // For example, with Scale 0.04 and ScrWidth 4000 the target is 162, so a width of 161 stays
    // and 170 becomes 162.
    if (std::abs(size.width() - w) > 2) size.setWidth(w);
    if (std::abs(size.height() - h) > 2) size.setHeight(h);
    if (size == this->size()) return;
    // The flag stops resizeEvent from restarting the size-move timer for this resize.
    mAdjusting = true;
    resize(size);
    mAdjusting = false;
}

void TMapViewer::FormShow()
{
    ApplyAlpha();
    // Without a screen, 800×600 is assumed. On 1920×1080 the default position is (652, 630).
    const QSize screen = this->screen() ? this->screen()->availableSize() : QSize(800, 600);
    EnvData->LoadFormPos(QStringLiteral("MapViewer"), this, (screen.width() - 640) / 2 + 12,
                         (screen.height() - 480) / 2 + 330, 160, 120);
    TMDIChild* child = mMain ? mMain->ActiveChild() : nullptr;
    TFragSet* doc = child ? child->FragSet : nullptr;
    if (!doc || doc->ScrWidth == 0 || doc->ScrHeight == 0) return;
    ComputeScale(*doc);
    // While EnvData->BusyCount is nonzero the pointer is not moved.
    if (EnvData->BusyCount != 0) return;
    // The pointer goes to the view's centre on the map, where a click keeps the view in place.
    const TMapViewState view = ViewStateOf(*child);
    // HorzPos 1000, ClientWidth 800 and Scale 0.04 give x = 1400 × 0.04 = 56.
    const int x = static_cast<int>(std::trunc((view.HorzPos + view.ClientWidth / 2) * Scale));
    const int y = static_cast<int>(std::trunc((view.VertPos + view.ClientHeight / 2) * Scale));
    QCursor::setPos(mapToGlobal(QPoint(x, y)));
}

void TMapViewer::ScrollDocTo(int x, int y)
{
    TMDIChild* child = mMain ? mMain->ActiveChild() : nullptr;
    if (!child || !child->FragSet || Scale <= 0) return;
    // This is the inverse of the mapping in FormShow: x 56 at Scale 0.04 gives 1400 − 400 = 1000
    // for an 800-pixel-wide client.
    child->HorzScrollBar.SetPosition(static_cast<int>(std::trunc(x / Scale)) - child->ClientWidth() / 2);
    child->VertScrollBar.SetPosition(static_cast<int>(std::trunc(y / Scale)) - child->ClientHeight() / 2);
    child->Invalidate();
}

void TMapViewer::FormMouseDown(Qt::MouseButton button, int x, int y)
{
    if (button == Qt::LeftButton && mMain && mMain->ActiveDoc()) ScrollDocTo(x, y);
}

void TMapViewer::FormMouseMove(Qt::MouseButtons buttons, int x, int y)
{
    if (!buttons.testFlag(Qt::LeftButton)) return;
    // Dragging beyond the map's edges does not scroll.
    if (x < 0 || x > width() || y < 0 || y > height()) return;
    ScrollDocTo(x, y);
}

void TMapViewer::FormMouseUp()
{
    if (TMDIChild* child = mMain ? mMain->ActiveChild() : nullptr) child->Invalidate();
}

void TMapViewer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows the program requests restore the saved position and move the pointer; shows
    // reported by the window system just redraw.
    if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
    RunGuarded([this] { MapUpdate(); });
}

void TMapViewer::closeEvent(QCloseEvent* event)
{
    if (EnvData && IniStore) EnvData->SaveFormPos(QStringLiteral("MapViewer"), this);
    QWidget::closeEvent(event);
}

void TMapViewer::paintEvent(QPaintEvent*)
{
    // A picture of another size is stale (the window was resized before it was shown).
    if (mImage.size() != size()) RunGuarded([this] { MapUpdate(); });
    QPainter painter(this);
    if (mImage.size() == size()) painter.drawImage(0, 0, mImage);
    else painter.fillRect(rect(), ToQColor(clAppWorkSpace));
}

void TMapViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RunGuarded([this] { MapUpdate(); });
    if (!mAdjusting && isVisible()) mSizeMoveEnd->start();
}

void TMapViewer::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (isVisible()) mSizeMoveEnd->start();
}

void TMapViewer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) RunGuarded([this] { MapUpdate(); });
}

void TMapViewer::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunGuarded([&] { FormMouseDown(event->button(), p.x(), p.y()); });
}

void TMapViewer::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunGuarded([&] { FormMouseMove(event->buttons(), p.x(), p.y()); });
}

void TMapViewer::mouseReleaseEvent(QMouseEvent*)
{
    RunGuarded([this] { FormMouseUp(); });
}

void TMapViewer::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Control, Alt, Escape or any Ctrl or Alt combination hand focus back to the main window and
    // are not passed on.
    if (key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Escape || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        if (mMain) {
            mMain->activateWindow();
            mMain->setFocus();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}
