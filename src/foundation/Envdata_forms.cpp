#include "Envdata.h"

#include "inistore.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {

const char* const BorderProperty = "mtFormBorder";

Qt::WindowStates StateFromNumber(int state)
{
    switch (state) {
    case 1: return Qt::WindowMinimized;
    case 2: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
    }
}

/** Area of the overlap of two rectangles, in a type that cannot overflow. */
qint64 OverlapArea(qint64 left, qint64 top, qint64 width, qint64 height, const QRect& screen)
{
    const qint64 w = std::min(left + width, qint64(screen.x()) + screen.width()) - std::max(left, qint64(screen.x()));
    const qint64 h = std::min(top + height, qint64(screen.y()) + screen.height()) - std::max(top, qint64(screen.y()));
    return w > 0 && h > 0 ? w * h : 0;
}

/** Squared distance between the centre of a rectangle and a screen area (0 inside it); values within the widget limits. */
qint64 DistanceToScreen(qint64 left, qint64 top, qint64 width, qint64 height, const QRect& screen)
{
    const qint64 cx = left + width / 2, cy = top + height / 2;
    const qint64 dx = std::max<qint64>({qint64(screen.x()) - cx, 0, cx - (qint64(screen.x()) + screen.width())});
    const qint64 dy = std::max<qint64>({qint64(screen.y()) - cy, 0, cy - (qint64(screen.y()) + screen.height())});
    return dx * dx + dy * dy;
}

/**
 * Places a window's client area (what QWidget::geometry gives and SaveFormPos stores) at the
 * rectangle's position, and gives it the rectangle's size when sized. The frame plays no part,
 * so a window comes back where it was whether or not the window manager has framed it yet.
 */
void PlaceClientArea(QWidget* form, const QRect& r, bool sized)
{
    if (sized) {
        form->setGeometry(r);
        return;
    }
    // move() places the frame: the client area lies the frame's offset further in.
    form->move(r.topLeft() - (form->geometry().topLeft() - form->pos()));
}

/** The areas of the screens the program can show windows on. */
QList<QRect> AvailableAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
    return areas;
}

/**
 * The least and the largest size Qt lets form have. A window's layout sets them when it first
 * runs, which may be only at its showing: run now, so that they are known before it is placed.
 */
std::pair<QSize, QSize> SizeLimitsOf(QWidget* form)
{
    if (QLayout* layout = form->layout()) layout->activate();
    return {form->minimumSize(), form->maximumSize()};
}

/** A wanted length within the limits Qt keeps it in. */
qint64 WithinLimits(qint64 wanted, int least, int most) { return std::max<qint64>(std::min<qint64>(wanted, most), least); }

QMargins NotNegative(const QMargins& m)
{
    return QMargins(std::max(m.left(), 0), std::max(m.top(), 0), std::max(m.right(), 0), std::max(m.bottom(), 0));
}

/**
 * The frame the window system puts around form: its own once it is on the screen, else that of
 * its owner's window (the best guess before the window manager has framed it), none for a
 * frameless window.
 */
QMargins FrameMarginsOf(const QWidget* form)
{
    const Qt::WindowFlags flags = form->windowFlags();
    if (flags.testFlag(Qt::FramelessWindowHint) || flags.testFlag(Qt::X11BypassWindowManagerHint)) return {};
    const QWindow* own = form->windowHandle();
    if (own && (own->isExposed() || !own->frameMargins().isNull())) return NotNegative(own->frameMargins());
    const QWidget* owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    const QWindow* ownerHandle = owner ? owner->windowHandle() : nullptr;
    return ownerHandle && ownerHandle->isExposed() ? NotNegative(ownerHandle->frameMargins()) : QMargins();
}

/** Holds a window placed at client to the screens with the frame it has now. */
void HoldPresentFrame(QWidget* form, const QRect& client)
{
    const QRect held = HoldFrameToScreens(client.x(), client.y(), client.width(), client.height(),
                                          FrameMarginsOf(form), form->minimumSize());
    if (held != client) form->setGeometry(held);
}

/**
 * Holds a placed window's frame to the screens once more at its first exposure: the window manager
 * has framed it by then, and the frame it was placed with was only a guess. A window that was
 * moved, resized or maximised in the meantime is left where it is.
 */
class TFrameWatch : public QObject {
public:
    explicit TFrameWatch(QWidget* form)
        : QObject(form->windowHandle()), mForm(form), mPlaced(form->geometry())
    {
        parent()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            deleteLater();
            if (mForm && mForm->windowState() == Qt::WindowNoState && mForm->geometry() == mPlaced)
                HoldPresentFrame(mForm, mPlaced);
        }
        return false;
    }

private:
    QPointer<QWidget> mForm;
    QRect mPlaced;
};

/** Watches form's window, just placed, until it is first exposed; the latest placement only. */
void HoldFrameWhenFramed(QWidget* form)
{
    QWindow* handle = form->windowHandle();
    if (!handle) return;
    delete handle->findChild<TFrameWatch*>(QString(), Qt::FindDirectChildrenOnly);
    if (!handle->isExposed()) new TFrameWatch(form);
}

} // namespace

void KeepAboveOwner(QWidget* window, QWidget* owner)
{
    const Qt::WindowFlags hints = window->windowFlags() & ~(Qt::WindowType_Mask | Qt::WindowStaysOnTopHint);
    window->setParent(owner, hints | Qt::Tool);
}

QRect OwnerFrame(const QWidget* owner)
{
    const QWidget* window = owner->window();
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameGeometry() : window->frameGeometry();
}

QPoint OwnerPlace(const QWidget* owner) { return owner ? OwnerFrame(owner).topLeft() : QPoint(); }

void CentreOnOwner(QWidget* dialog, const QWidget* owner)
{
    const QRect frame = OwnerFrame(owner);
    const QSize size = dialog->size();
    const QPoint centred = frame.center() - QPoint(size.width() / 2, size.height() / 2);
    dialog->move(HoldToScreens(centred.x(), centred.y(), size.width(), size.height()).topLeft());
}

QRect HoldToScreens(qint64 left, qint64 top, qint64 width, qint64 height, const QList<QRect>& screens)
{
    constexpr qint64 Limit = QWIDGETSIZE_MAX;
    width = std::clamp<qint64>(width, 1, Limit);
    height = std::clamp<qint64>(height, 1, Limit);
    left = std::clamp<qint64>(left, -Limit, Limit);
    top = std::clamp<qint64>(top, -Limit, Limit);
    // A screen without a work area (a zero size while outputs change) cannot hold a window.
    QList<QRect> usable;
    for (const QRect& screen : screens)
        if (screen.width() > 0 && screen.height() > 0) usable.append(screen);
    if (usable.isEmpty()) return QRect(int(left), int(top), int(width), int(height));
    // The screen that shows most of it, else the nearest one.
    const QRect* home = &usable.front();
    qint64 bestArea = -1, bestDistance = 0;
    for (const QRect& screen : usable) {
        const qint64 area = OverlapArea(left, top, width, height, screen);
        const qint64 distance = DistanceToScreen(left, top, width, height, screen);
        if (area > bestArea || (area == 0 && bestArea == 0 && distance < bestDistance)) {
            home = &screen;
            bestArea = area;
            bestDistance = distance;
        }
    }
    const QRect& s = *home;
    width = std::min<qint64>(width, s.width());
    height = std::min<qint64>(height, s.height());
    left = std::clamp<qint64>(left, s.x(), qint64(s.x()) + s.width() - width);
    top = std::clamp<qint64>(top, s.y(), qint64(s.y()) + s.height() - height);
    return QRect(int(left), int(top), int(width), int(height));
}

QRect HoldToScreens(qint64 left, qint64 top, qint64 width, qint64 height)
{
    return HoldToScreens(left, top, width, height, AvailableAreas());
}

QRect HoldFrameToScreens(qint64 left, qint64 top, qint64 width, qint64 height, const QMargins& frame,
                         const QSize& least, const QList<QRect>& screens)
{
    const QMargins m = NotNegative(frame);
    const qint64 across = qint64(m.left()) + m.right(), down = qint64(m.top()) + m.bottom();
    const qint64 leastWidth = std::max(least.width(), 1), leastHeight = std::max(least.height(), 1);
    width = std::max(width, leastWidth);
    height = std::max(height, leastHeight);
    const QRect held = HoldToScreens(left - m.left(), top - m.top(), width + across, height + down, screens);
    // What the frame leaves of the held rectangle, never below the least size: the client then
    // reaches past the screen's right and bottom edges, its title bar still on the screen.
    return QRect(held.x() + m.left(), held.y() + m.top(), int(std::max(held.width() - across, leastWidth)),
                 int(std::max(held.height() - down, leastHeight)));
}

QRect HoldFrameToScreens(qint64 left, qint64 top, qint64 width, qint64 height, const QMargins& frame,
                         const QSize& least)
{
    return HoldFrameToScreens(left, top, width, height, frame, least, AvailableAreas());
}

void SetFormBorder(QWidget* form, TFormBorder border)
{
    form->setProperty(BorderProperty, static_cast<int>(border));
}

TFormBorder FormBorderOf(const QWidget* form)
{
    const QVariant declared = form->property(BorderProperty);
    if (declared.isValid()) return static_cast<TFormBorder>(declared.toInt());
    const bool fixedSize = form->minimumSize() == form->maximumSize();
    if (fixedSize && qobject_cast<const QDialog*>(form)) return TFormBorder::Dialog;
    if (fixedSize || form->windowType() == Qt::Tool) return TFormBorder::Other;
    return TFormBorder::Sizeable;
}

void TEnvData::LoadFormPos(const QString& section, QWidget* form, int left, int top, int width, int height)
{
    const TIniStore& ini = *IniStore;
    const TFormBorder border = FormBorderOf(form);
    const int x = ini.ReadInteger(section, QStringLiteral("WinLeft"), left);
    const int y = ini.ReadInteger(section, QStringLiteral("WinTop"), top);
    const bool sized = height > 0 && width > 0 && border != TFormBorder::Dialog;
    int w = form->width(), h = form->height();
    if (sized) {
        w = ini.ReadInteger(section, QStringLiteral("WinWidth"), width);
        h = ini.ReadInteger(section, QStringLiteral("WinHeight"), height);
        if (w < 1) w = width;
        if (h < 1) h = height;
    }
    // Until its native window exists a window's position counts its frame, and the frame is not
    // known; made now (winId makes it), the position is the client's.
    if (!form->testAttribute(Qt::WA_WState_Created)) form->winId();
    // Held with the size Qt will give it, so that its limits cannot push it off the screen again,
    // and with its frame, so that its title bar stays on the screen.
    const auto [least, most] = SizeLimitsOf(form);
    PlaceClientArea(form,
                    HoldFrameToScreens(x, y, WithinLimits(w, least.width(), most.width()),
                                       WithinLimits(h, least.height(), most.height()), FrameMarginsOf(form), least),
                    sized);
    HoldFrameWhenFramed(form);
    if (border == TFormBorder::Sizeable)
        form->setWindowState(StateFromNumber(ini.ReadInteger(section, QStringLiteral("WinState"), 0) & 0xFF));
}

void TEnvData::SaveFormPos(const QString& section, QWidget* form)
{
    TIniStore& ini = *IniStore;
    const TFormBorder border = FormBorderOf(form);
    // The client area, as LoadFormPos places it.
    QRect bounds = form->geometry();
    if (border == TFormBorder::Sizeable) {
        const Qt::WindowStates state = form->windowState();
        // A window the window manager made full screen comes back maximised.
        const bool maximized = state.testFlag(Qt::WindowMaximized) || state.testFlag(Qt::WindowFullScreen);
        // The bounds written are the normal ones, whatever state the window is in now.
        if ((maximized || state.testFlag(Qt::WindowMinimized)) && form->normalGeometry().isValid())
            bounds = form->normalGeometry();
        ini.WriteInteger(section, QStringLiteral("WinState"), maximized ? 2 : 0);
        form->setWindowState(state & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    }
    ini.WriteInteger(section, QStringLiteral("WinLeft"), bounds.x());
    ini.WriteInteger(section, QStringLiteral("WinTop"), bounds.y());
    if (border != TFormBorder::Dialog) {
        ini.WriteInteger(section, QStringLiteral("WinWidth"), bounds.width());
        ini.WriteInteger(section, QStringLiteral("WinHeight"), bounds.height());
    }
}

void TEnvData::LoadToolBar(const QString& section, QToolBar* toolBar)
{
    const TIniStore& ini = *IniStore;
    if (ini.ReadBool(section, QStringLiteral("Floating"), false)) {
        const int l = ini.ReadInteger(section, QStringLiteral("FltLeft"), 100);
        const int t = ini.ReadInteger(section, QStringLiteral("FltTop"), 100);
        const int r = ini.ReadInteger(section, QStringLiteral("FltRight"), 200);
        const int b = ini.ReadInteger(section, QStringLiteral("FltBottom"), 200);
        // A tool bar that is a window of its own is a floating one (QToolBar::isFloating).
        toolBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        // Held with the size Qt will give it: a bar recorded narrower than its least size would
        // otherwise be widened past the screen's edge, and come back elsewhere at the next start.
        const auto [least, most] = SizeLimitsOf(toolBar);
        toolBar->setGeometry(HoldFrameToScreens(l, t, WithinLimits(qint64(r) - l, least.width(), most.width()),
                                                WithinLimits(qint64(b) - t, least.height(), most.height()),
                                                FrameMarginsOf(toolBar), least));
    } else {
        toolBar->move(toolBar->x(), ini.ReadInteger(section, QStringLiteral("DockTop"), toolBar->y()));
        toolBar->move(ini.ReadInteger(section, QStringLiteral("DockLeft"), toolBar->x()), toolBar->y());
    }
    toolBar->setVisible(ini.ReadBool(section, QStringLiteral("Visible"), true));
}

void TEnvData::SaveToolBar(const QString& section, QToolBar* toolBar)
{
    TIniStore& ini = *IniStore;
    const bool floating = toolBar->isFloating();
    ini.WriteBool(section, QStringLiteral("Visible"), !toolBar->isHidden());
    ini.WriteBool(section, QStringLiteral("Floating"), floating);
    if (floating) {
        const QRect r = toolBar->geometry();
        ini.WriteInteger(section, QStringLiteral("FltLeft"), r.x());
        ini.WriteInteger(section, QStringLiteral("FltTop"), r.y());
        ini.WriteInteger(section, QStringLiteral("FltRight"), r.x() + r.width());
        ini.WriteInteger(section, QStringLiteral("FltBottom"), r.y() + r.height());
    } else {
        ini.WriteInteger(section, QStringLiteral("DockTop"), toolBar->y());
        ini.WriteInteger(section, QStringLiteral("DockLeft"), toolBar->x());
    }
}
