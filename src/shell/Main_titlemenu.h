#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>

class QMainWindow;

/**
 * The setting HideTitleMenu: a maximised main window shows neither a title bar nor a menu bar
 * (it stays maximised without a frame and folds its menu bar away), so the document windows
 * have the whole height and the tool windows it owns stay above it.
 * The menus stay at hand: their shortcuts work as ever, Alt with a menu's letter opens that menu,
 * Alt alone leads into the menu bar, and the menu bar shows while it is in use or while the
 * pointer rests at the window's top edge. With the setting off, maximising is ordinary.
 */
class TTitleMenuHider : public QObject {
public:
    /** Watches window's state changes; window owns the hider. */
    explicit TTitleMenuHider(QMainWindow* window);

    /** Brings the window in line with the setting and its state (after the options changed). */
    void Apply();
    /** The title bar and the menu bar are hidden now. */
    bool Hidden() const { return mHidden; }
    /** The menu bar shows: always but while hidden, and then while revealed. */
    bool MenuBarShown() const;

    /**
     * Whether the hidden menu bar shows: while a menu of it is open; once the pointer has rested
     * on the top edge of the window (global coordinates); and, shown, while the pointer stays
     * within the bar's height and a little more.
     */
    static bool MenuBarShows(QPoint pointer, const QRect& window, int barHeight, bool shown, bool menuOpen,
                             bool restedOnEdge);
    /** The pointer is on the top edge of the window: the top two rows of pixels. */
    static bool OnTopEdge(QPoint pointer, const QRect& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /** One look at the pointer and the menus: the menu bar shows or hides. */
    void Tick();
    void ShowMenuBar(bool show);
    /** The window manager's frame with its title bar: shown, or asked away. */
    void ShowTitleBar(bool show);
    /** After Alt alone: the first menu opens unless the menu bar took the key itself. */
    void OpenFirstMenu();

    QMainWindow* mWindow;
    QTimer mTimer;          // looks at the pointer while the title is hidden
    bool mHidden = false;
    int mEdgeTicks = 0;     // ticks in a row with the pointer on the top edge
    bool mAltAlone = false; // Alt is down and nothing else came since
};
