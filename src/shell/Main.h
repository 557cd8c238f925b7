#pragma once

#include "ActionList.h"

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <array>
#include <span>

class QDockWidget;
class QLabel;
class QListWidget;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class TIdleUpdater;
struct TMenuRow;

/** Number of tool-button images; index i is ":/icons/btnNN.svg". */
inline constexpr int BtnImgCount = 29;
/** The tool-button image of an index; a null icon outside 0 .. BtnImgCount - 1. */
QIcon BtnImgIcon(int index);

/**
 * The main window: the frame around the document windows with the menus, the command actions,
 * the three tool bars, the group list dock, the status bar and the popup menus. It creates the
 * settings store and the settings object at construction and frees them at destruction.
 */
class TMindtesMainForm : public QMainWindow {
    Q_OBJECT
public:
    /** args: the command-line arguments after the program name ("-I" names the settings file). */
    explicit TMindtesMainForm(const QStringList& args, QWidget* parent = nullptr);
    ~TMindtesMainForm() override;

    /** The command actions, in design order; every menu item, button and popup item points to one. */
    TActionList* ActionList1;
    /** The status-bar updater's own action list (one action, DispStatus). */
    TActionList* ActionList2;
    TAction* Action(const QString& name) const { return ActionList1->Find(name); }
    /** A menu or popup item by its name ("FileNewItem", "PopCutItem", "F_s1", "FileHistoryItem"). */
    QAction* MenuItem(const QString& name) const { return mItems.value(name); }
    /** A top-level menu ("File1" ... "Help1") or popup menu ("EditPopupMenu", ...) by name. */
    QMenu* Menu(const QString& name) const { return mMenus.value(name); }

    QMdiArea* MdiArea = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolBar* ToolBar3 = nullptr;
    /** Shows the brush colour beside the tool-mode buttons. */
    QToolButton* BrushPanel = nullptr;
    QListWidget* GroupListBox = nullptr;
    /** The group list's dock: docked at an edge or floating. */
    QDockWidget* GroupListDock = nullptr;
    /** The popups of the canvas, the fragment list, relation lines, group frames, brush, colours, group list. */
    QMenu* EditPopupMenu = nullptr;
    QMenu* EditPopupMenu2 = nullptr;
    QMenu* GLinePopupMenu = nullptr;
    QMenu* GFrmPopupMenu = nullptr;
    QMenu* BrushPopupMenu = nullptr;
    QMenu* BgColPopupMenu = nullptr;
    QMenu* GlistPopupMenu = nullptr;
    /** The idle-time updater of the actions and the status bar counts. */
    TIdleUpdater* IdleUpdater = nullptr;

    /** The text of status panel 0 .. 3. */
    QString StatusText(int panel) const;
    void SetStatusText(int panel, const QString& text);

    /** The documents named on the command line, joined with TAB. */
    const QString& StartupFiles() const { return mStartupFiles; }
    /** Where a canvas popup menu was opened (client coordinates of the document window); (-1, -1) none. */
    QPoint PopupPoint{-1, -1};

    /** Handles the items of the last drop (DropItems); posted by the drop target. */
    void DropReceived();
    /** A command line handed over by a second instance: raises the window, opens its documents. */
    void WMCopyData(const QString& commandLine);
    /** The document names of a handed-over command line: its arguments without the switches. */
    static QStringList HandOverNames(const QString& commandLine);
    /** The one document-opening operation; null while the document window is not there. */
    QWidget* OpenDocWindow(const QString& fileName);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QStringList& args);
    void FormShow();
    void FormDestroy();
    /** Makes ActionList1 and ActionList2 and the main menu from the action table. */
    void CreateActions();
    void CreateToolBars();
    void CreateDockAndStatusBar();
    void CreatePopupMenus();
    /** Builds menu items (and, for rows with a caption, the actions) from a table into root or the menu bar. */
    void BuildMenuRows(std::span<const TMenuRow> rows, QMenu* root);
    QMenu* NewPopupMenu(const QString& name);
    /** Status panel 3 shows the hints of menus and buttons. */
    void ShowHint(const QString& hint);

    QHash<QString, QAction*> mItems;
    QHash<QString, QMenu*> mMenus;
    std::array<QLabel*, 4> mStatusPanels{};
    QString mStartupFiles;
    bool mShown = false;
};
