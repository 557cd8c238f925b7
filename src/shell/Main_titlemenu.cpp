#include "Main_titlemenu.h"

#include "Envdata.h"
#include "Guard.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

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
    window->menuBar()->installEventFilter(this);
    qApp->installEventFilter(this);
}

void TTitleMenuHider::Apply()
{
    const Qt::WindowStates state = mWindow->windowState();
    if (state.testFlag(Qt::WindowMinimized)) return; // decided again when the window comes back
    const bool wanted = EnvData && EnvData->HideTitleMenu;
    const bool maximised = state.testFlag(Qt::WindowMaximized);
    if (mHidden) {
        const bool stillMaximised = maximised && state.testFlag(Qt::WindowFullScreen);
        if (stillMaximised && wanted) return;
        mHidden = false;
        mTimer.stop();
        ShowMenuBar(true);
        // The setting was turned off: an ordinary maximised window. Otherwise the window manager
        // took the window out of full screen or of maximising, which restores it.
        mWindow->setWindowState(stillMaximised ? Qt::WindowMaximized : Qt::WindowNoState);
    } else if (wanted && maximised) {
        mHidden = true;
        mEdgeTicks = 0;
        ShowMenuBar(false);
        mWindow->setWindowState(state | Qt::WindowFullScreen);
        mTimer.start();
    }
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
    ShowMenuBar(MenuBarShows(pointer, window, bar->sizeHint().height(), MenuBarShown(), bar->activeAction() != nullptr,
                             mEdgeTicks >= 2));
}

bool TTitleMenuHider::MenuBarShown() const { return mWindow->menuBar()->maximumHeight() > 0; }

void TTitleMenuHider::ShowMenuBar(bool show)
{
    // Folded to no height rather than hidden: a hidden menu bar takes no Alt with a menu's
    // letter, a folded one does, and its menus open at the top of the window.
    if (MenuBarShown() != show) mWindow->menuBar()->setMaximumHeight(show ? QWIDGETSIZE_MAX : 0);
}

bool TTitleMenuHider::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // Decided once the state change is over, not in the middle of it.
        if (watched == mWindow)
            QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { Apply(); }); }, Qt::QueuedConnection);
        break;
    case QEvent::Shortcut:
        // Alt with a menu's letter: the bar shows before the menu opens below it.
        if (watched == mWindow->menuBar() && mHidden) ShowMenuBar(true);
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
        const bool alone = mAltAlone;
        mAltAlone = false;
        // Alt alone puts the menu bar into its keyboard mode: it shows for that. Only a key
        // released in this window counts; Alt in a tool window leaves the main menus alone.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (alone && mHidden && widget && widget->window() == mWindow) ShowMenuBar(true);
        break;
    }
    case QEvent::MouseButtonPress: mAltAlone = false; break;
    default: break;
    }
    return false;
}
