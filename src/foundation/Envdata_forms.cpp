#include "Envdata.h"

#include "inistore.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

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
    // Until its native window exists a window's position counts its frame; made now (winId makes
    // it), the position is the client's.
    if (!form->testAttribute(Qt::WA_WState_Created)) form->winId();
    if (sized) {
        form->setGeometry(r);
        return;
    }
    // move() places the frame: the client area lies the frame's offset further in.
    form->move(r.topLeft() - (form->geometry().topLeft() - form->pos()));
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
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
    return HoldToScreens(left, top, width, height, areas);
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
    // Held with the size Qt will give it, so that its minimum cannot push it off the screen again.
    const QSize least = form->minimumSize();
    PlaceClientArea(form, HoldToScreens(x, y, std::max(w, least.width()), std::max(h, least.height())), sized);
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
        toolBar->setGeometry(HoldToScreens(l, t, qint64(r) - l, qint64(b) - t));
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
