#include "Main_titlemenu.h"

#include "Envdata.h"
#include "Guard.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

namespace {

constexpr int LookInterval = 200; // ms between looks at the pointer; two on the edge make a rest
constexpr int EdgeRows = 2;       // rows of pixels at the top that count as the edge
constexpr int KeepMargin = 8;     // the shown bar stays while the pointer is this close below it

} // namespace

TTitleMenuHider::TTitleMenuHider(QMainWindow* window) : QObject(window), mWindow(window)
{
    mTimer.setInterval(LookInterval);
    connect(&mTimer, &QTimer::timeout, this, &TTitleMenuHider::Tick);
    window->installEventFilter(this);
    qApp->installEventFilter(this);
    // A menu of the bar opening, by the pointer or the keyboard: the bar shows with it.
    for (QAction* item : window->menuBar()->actions()) {
        if (QMenu* menu = item->menu())
            connect(menu, &QMenu::aboutToShow, this, [this] {
                if (mHidden) ShowMenuBar(true);
            });
    }
}

void TTitleMenuHider::Apply()
{
    const Qt::WindowStates state = mWindow->windowState();
    if (state.testFlag(Qt::WindowMinimized)) return; // decided again when the window comes back
    const bool wanted = EnvData && EnvData->HideTitleMenu;
    if (wanted && state.testFlag(Qt::WindowMaximized)) {
        if (mHidden) return;
        mHidden = true;
        mEdgeTicks = 0;
        ShowMenuBar(false);
        ShowTitleBar(false);
        mTimer.start();
    } else if (mHidden) {
        // Restored, or the setting was turned off: an ordinary window again.
        mHidden = false;
        mTimer.stop();
        ShowMenuBar(true);
        ShowTitleBar(true);
    }
}

void TTitleMenuHider::ShowTitleBar(bool show)
{
    // A frameless maximised window rather than a full-screen one: window managers lift a focused
    // full-screen window into a layer of its own, where it may cover the tool windows it owns; a
    // maximised one stays among the ordinary windows, below its tool windows.
    Qt::WindowFlags flags = mWindow->windowFlags();
    flags.setFlag(Qt::FramelessWindowHint, !show);
    if (flags == mWindow->windowFlags()) return;
    // Told to the native window directly: QWidget::setWindowFlags would hide the window and make
    // it anew, losing its maximised state on the way.
    mWindow->overrideWindowFlags(flags);
    if (QWindow* handle = mWindow->windowHandle()) handle->setFlags(flags);
}

bool TTitleMenuHider::OnTopEdge(QPoint pointer, const QRect& window)
{
    return pointer.x() >= window.left() && pointer.x() <= window.right() && pointer.y() >= window.top() - EdgeRows &&
           pointer.y() < window.top() + EdgeRows;
}

bool TTitleMenuHider::MenuBarShows(QPoint pointer, const QRect& window, int barHeight, bool shown, bool menuOpen,
                                   bool restedOnEdge)
{
    if (menuOpen) return true;
    if (pointer.x() < window.left() || pointer.x() > window.right()) return false;
    if (shown) return pointer.y() < window.top() + barHeight + KeepMargin;
    return restedOnEdge && OnTopEdge(pointer, window);
}

void TTitleMenuHider::Tick()
{
    if (!mHidden) return;
    const QMenuBar* bar = mWindow->menuBar();
    const QRect window(mWindow->mapToGlobal(QPoint(0, 0)), mWindow->size());
    const QPoint pointer = QCursor::pos();
    mEdgeTicks = OnTopEdge(pointer, window) ? mEdgeTicks + 1 : 0;
    // In use: a menu of the bar is open, or the bar has an item in hand (keyboard mode).
    bool inUse = bar->activeAction() != nullptr;
    for (const QAction* item : bar->actions())
        if (item->menu() && item->menu()->isVisible()) inUse = true;
    ShowMenuBar(MenuBarShows(pointer, window, bar->sizeHint().height(), MenuBarShown(), inUse, mEdgeTicks >= 2));
}

bool TTitleMenuHider::MenuBarShown() const { return mWindow->menuBar()->maximumHeight() > 0; }

void TTitleMenuHider::ShowMenuBar(bool show)
{
    // Folded to no height rather than hidden: a hidden menu bar takes no Alt with a menu's
    // letter, a folded one does, and its menus open at the top of the window.
    if (MenuBarShown() != show) mWindow->menuBar()->setMaximumHeight(show ? QWIDGETSIZE_MAX : 0);
}

void TTitleMenuHider::OpenFirstMenu()
{
    QMenuBar* bar = mWindow->menuBar();
    if (!mHidden || bar->activeAction() || QApplication::activePopupWidget()) return;
    for (QAction* item : bar->actions()) {
        if (!item->isVisible() || !item->isEnabled()) continue;
        bar->setActiveAction(item);
        return;
    }
}

bool TTitleMenuHider::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // Decided once the state change is over, not in the middle of it.
        if (watched == mWindow)
            QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { Apply(); }); }, Qt::QueuedConnection);
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Alt itself (also the look-ahead at its release) keeps it alone; any other key ends that.
        if (!key->isAutoRepeat())
            mAltAlone = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
        break;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->isAutoRepeat() || key->key() != Qt::Key_Alt) break;
        // Alt alone leads into the menu bar. Only a key released in this window counts; Alt in
        // a tool window leaves the main menus alone.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        const bool here = widget ? widget->window() == mWindow : watched == static_cast<QObject*>(mWindow->windowHandle());
        if (mAltAlone && here) {
            mAltAlone = false;
            if (mHidden) {
                ShowMenuBar(true);
                // Where the style gives Alt alone to the menu bar it takes it itself; elsewhere
                // the first menu opens.
                QTimer::singleShot(0, this, [this] { OpenFirstMenu(); });
            }
        }
        break;
    }
    case QEvent::MouseButtonPress: mAltAlone = false; break;
    default: break;
    }
    return false;
}
