#pragma once

#include "ActionList.h"

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <span>

class QDockWidget;
class QSessionManager;
class QTimer;
class QWheelEvent;
class TFragSet;
class TMDIChild;
class TMainDocHooks;
class QLabel;
class QListWidget;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class TIdleUpdater;
struct TMenuRow;

/** At most this many document windows are open at once. */
inline constexpr int MaxDocWindows = 40;
/** The name of an untitled document; never a file. */
inline const QString UntitledName = QStringLiteral("無題");

/** The image extension list: one dot-separated string of the extensions the program decodes. */
const QString& ImageExtList();
/**
 * The tool windows' form variables (not owned; null until made, and again once they are gone).
 * The overview map, the fragment list and the search window are placeholder windows for now.
 */
extern QPointer<QWidget> MapViewer;
extern QPointer<QWidget> FragGrid;
extern QPointer<QWidget> FindExForm;

/**
 * The key by which an open document is found: the canonical absolute path of an existing file
 * (links resolved), else the cleaned absolute path; compared exactly, as the file system does.
 */
QString DocFileKey(const QString& path);

/** Number of tool-button images; index i is ":/icons/btnNN.svg". */
inline constexpr int BtnImgCount = 33;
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

    /** Handles the items of the last drop (DropState, DropItems); posted by the drop target. */
    void DropReceived();
    /** A command line handed over by a second instance: raises the window, opens its documents. */
    void WMCopyData(const QString& commandLine);
    /** The document names of a handed-over command line: its arguments without the switches. */
    static QStringList HandOverNames(const QString& commandLine);

    /**
     * The one document-opening operation: "無題" makes an untitled window; a document file (with
     * an optional "#anchor" after ".MTD", or "#anchor" alone for the active document) is
     * activated when open, else read into a new window. Null when no window was opened or
     * activated (limit reached, not a document, a missing file not to be created, a failed read).
     */
    TMDIChild* OpenDocWindow(const QString& name);
    /** The document of the active document window, or null. */
    TFragSet* ActiveDoc() const;
    /**
     * The active document window: the MDI area's current window, which stays current while a
     * tool window has the focus. Null when no document window is open.
     */
    TMDIChild* ActiveChild() const;
    /** The open document windows in creation order. */
    QList<TMDIChild*> DocWindows() const;

    /**
     * The immediate refresh of the active sheet and the side views; nothing while Timer1 is off.
     * sheetOnlyWhenChanged (the timer and window activation): the sheet is not drawn again when
     * nothing was changed since it was last drawn whole (TMDIChild::RefreshSheet).
     */
    void RefreshViews(bool sheetOnlyWhenChanged = false);
    /** The 250 ms deferred refresh: acts on ViewsDirty / ListDirty when idle and active. */
    void Timer1Timer();
    /** The deferred-refresh timer; runs from the end of the first showing to shut-down. */
    QTimer* Timer1 = nullptr;

    /**
     * The session is ending: every document window is asked to close (with its save prompt);
     * the main window closes only when all did. Connected to QGuiApplication::commitDataRequest.
     */
    void QueryEndSession(QSessionManager& manager);

    /** Chooses a document to open: returns the path, empty when cancelled. Replaceable for tests. */
    using OpenNameChooser = std::function<QString(QWidget* parent)>;
    static void SetOpenNameChooser(OpenNameChooser chooser);
    // Save As takes its name from TMDIChild::ChooseSaveName (replaceable there).

    // File commands.
    void FileNewExecute();
    void FileOpenExecute();
    void FileSaveExecute();
    void FileSaveAsExecute();
    void FileCloseExecute();
    /** Fills the recent-file items when the File menu opens. */
    void File1Click();
    void FileHstItemClick(int tag);
    // Jump history.
    void GoBackExecute();
    void GoForwardExecute();

protected:
    bool event(QEvent* event) override;
    /** The application-wide handler: wheel turns go to the active document window; back, forward, close. */
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    /** Connects the File and Jump commands and the recent-file items. */
    void ConnectFileCommands();
    /** Connects the edit commands that work on the active document, with their enabling rules. */
    void ConnectEditCommands();
    /** Connects stretch, group stretch, rubber layout and per-document options, with their enabling. */
    void ConnectLayoutTools();
    /** Closes the rubber layout window at shut-down (it writes its place and bars). */
    void CloseLayoutTools();
    /** Writes shortcuts, tool bars, placement and the last file, then the settings file (once, at exit). */
    void SaveSettingsAtExit(const QString& lastFile);
    /** Gives the document windows the main window's popups, status bar, tools and focus. */
    void InstallCanvasHost();
    /** Opens the documents of the command line, or the last file, or the home document. */
    void OpenStartupDocuments();
    /** A new document window in the MDI area, shown; maximised when alone and ChildWinMaximize is on. */
    TMDIChild* NewDocWindow(const QString& caption);
    /** Shows an open window: maximised when alone and ChildWinMaximize is on, else restored from minimised. */
    void ShowDocWindow(TMDIChild* child);
    /** Makes the dropped items of a file drop (state 1) or a web-link drop (state 4) into documents or fragments. */
    void DropItemsInto(TFragSet* doc, TMDIChild* child);
    /** Scrolls the active document window for a wheel turn over it or the overview map; true when handled. */
    bool RedirectWheel(QObject* watched, QWheelEvent* wheel);
    /** Runs an enabled action as a menu would. */
    void RunAction(const char* name);

    QPointer<QWidget> mLastChild; // the QMdiSubWindow last activated: current while a tool window has the focus
    std::unique_ptr<TMainDocHooks> mHooks;

    QHash<QString, QAction*> mItems;
    QHash<QString, QMenu*> mMenus;
    std::array<QLabel*, 4> mStatusPanels{};
    QString mStartupFiles;
    bool mShown = false;
};
