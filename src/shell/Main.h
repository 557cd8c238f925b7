#pragma once

#include "ActionList.h"
#include "TColor.h"

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class QDockWidget;
class QPrinter;
class QSessionManager;
class QTimer;
class QWheelEvent;
class TFindExForm;
class TFragGrid;
class TFragSet;
class TGroupListCtl;
class TMapViewer;
class TMDIChild;
class TMainDocHooks;
class TPrinterProbe;
class QLabel;
class QListWidget;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class TIdleUpdater;
class TTitleMenuHider;
struct TMenuRow;
struct TKeyAction;

/** At most this many document windows are open at once. */
inline constexpr int MaxDocWindows = 40;
/** The name of an untitled document; never a file. */
inline const QString UntitledName = QStringLiteral("無題");

/** The image extension list: one dot-separated string of the extensions the program decodes. */
const QString& ImageExtList();
/**
 * The tool windows' form variables (not owned; null until made, and again once they are gone).
 * The search window's variable FindExForm is in FindEx.h.
 */
extern QPointer<TMapViewer> MapViewer;
extern QPointer<TFragGrid> FragGrid;

/**
 * The key by which an open document is found: the canonical absolute path of an existing file
 * (links resolved), else the cleaned absolute path; compared exactly, as the file system does.
 */
QString DocFileKey(const QString& path);

/** The prefix of the n-th shown item (from 0) of a listing menu: "&1: " ... "&9: ", "&0: ", then three blanks. */
QString MenuItemPrefix(int n);

/** Number of tool-button images; index i is ":/icons/btnNN.svg". */
inline constexpr int BtnImgCount = 33;
/** The tool-button image of an index; a null icon outside 0 .. BtnImgCount - 1. */
QIcon BtnImgIcon(int index);
/** The program's icon (windows, the about box). */
QIcon ProgramIcon();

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
    /** The first showing places the window, its status bar and tool bars before Qt lays it out. */
    void setVisible(bool visible) override;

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
    /** Hides the title bar and the menu bar of the maximised window when HideTitleMenu is on. */
    TTitleMenuHider* TitleMenu = nullptr;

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
    /** The actions of ActionList1 as the shortcut editor lists them (Main_options.cpp). */
    QList<TKeyAction> ShortCutKeyActions() const;
    /** The search window, made at its first use (Main_find.cpp). */
    TFindExForm* FindWindow();
    /**
     * The property dialog with its shortcuts read (section ShortCut2). The first screen does
     * not need it: it is made once the window stands, or earlier at its first use.
     */
    void EnsurePropertyDialog();

    // ---- The commands of the File, Edit, Jump, View, Window, Option and Help menus ----
    // (Main_file.cpp, Main_editcmds.cpp, Main_jump.cpp, Main_view.cpp, Main_enable.cpp,
    // Main_status.cpp, Main_close.cpp.)
    //
    // Every command is enabled by the rules of the enabling table (Main_enable.cpp), and only
    // while its action has an OnExecute: a command without work behind it is never offered.
    // OptionSetup runs the dialog that SetOptionDialogRunner installs.

    /** A file dialog as a command sets it up; Filter is in the "text|pattern|text|pattern" form. */
    struct TFileDialogRequest {
        bool Save = false;
        QString Title;
        QString Filter;
        QString DefaultExt;  // without the dot
        QString FileName;    // proposed name
        int FilterIndex = 1; // 1-based; the chosen one on return
    };
    /** Shows the dialog: returns the chosen path ("" for Cancel) and sets the chosen FilterIndex. */
    using FileDialogChooser = std::function<QString(QWidget* parent, TFileDialogRequest& request)>;
    /** Replaces the file dialogs of Merge, Import, the exports and image output (tests); empty: Qt's. */
    static void SetFileDialogChooser(FileDialogChooser chooser);
    /** Shows the print dialog for printer; true for OK. Replaceable for tests; empty: QPrintDialog. */
    using PrintDialogRunner = std::function<bool(QWidget* parent, QPrinter& printer)>;
    static void SetPrintDialogRunner(PrintDialogRunner runner);
    /**
     * Runs the options dialog (TOptionDlg) modally and returns true for OK. The main window
     * installs it; while none is installed (tests) the command OptionSetup is disabled.
     */
    using OptionDialogRunner = std::function<bool(QWidget* parent)>;
    static void SetOptionDialogRunner(OptionDialogRunner runner);
    static bool OptionDialogInstalled();

    // File commands (Main_file.cpp).
    void FileMergeExecute();
    void FileAllSaveEndExecute();
    void TextImportExecute();
    void TextExportExecute();
    void CsvExportExecute();
    void TsvExportExecute();
    void FliePrintExecute();
    void FileImgOutExecute();

    // Edit commands (Main_editcmds.cpp).
    void EditPasteExExecute();
    void EditNewClipExecute();
    void EditGatherExecute();
    void EditSpreadExecute();
    void EditAwayExecute();
    void EditMovePosExecute();
    void EditTrimExecute();
    void EditPrevSelExecute();
    void EditNextSelExecute();
    void CopyAnchorActionExecute();
    /**
     * Opening of the canvas popup over a document window at a client point: the Edit menu's
     * update, a views refresh, the position marker and the remembered popup point.
     */
    void EditPopupMenuPopup(TMDIChild* window, QPoint client);
    /** The canvas popup has closed: the remembered point is forgotten. */
    void EditPopupMenuClosed();

    // Jump history, recent files and dynamic menus (Main_jump.cpp).
    void GoJumpExecute();
    void GoHomeExecute();
    void Go1Click();
    void JumpListItemClick(int tag);
    void Window1Click();
    void SelWinItemClick(int tag);
    void Edit1Click();
    /** Fills the group-selection submenus of the Edit menu and the canvas popup. */
    void EditSelGroupItemClick();
    void EditSelGrpItemClick(int group);
    void EditMoveToGroupItemClick();
    void MoveToGroupItemClick(int group);
    void EditMoveToWinItemClick();
    void MovToWinItemClick(int tag);
    /** Connects the menus filled when they open to their filling (once; the first showing calls it). */
    void ConnectMenuFilling();
    /** The list items of a menu filled when it opens, made at the first call. */
    QList<QAction*> ListItemsOf(const char* menuName);

    // View, window, option and help commands (Main_view.cpp).
    void Show1Click();
    void ShowToolItemClick(int tag);
    void ShowStatusBarExecute();
    void ShowNamePlateExecute();
    void ShowGFrameExecute();
    void ShowGLineExecute();
    void ShowFLineExecute();
    void ShowLinkMarkExecute();
    void ShowDivLineExecute();
    void ShowPosGridExecute();
    void WindowTileHExecute();
    void WindowTileVExecute();
    void WindowCascadeExecute();
    void WindowArrangeExecute();
    void WindowActMaxExecute();
    /** Closes the search window, runs the options dialog and on OK applies the settings (OptionSetupApply). */
    void OptionSetupExecute();
    /**
     * Applies the settings to every open document (window colour, the fonts that follow the
     * settings, re-rendering with pictures reloaded) and to the side views (group list,
     * fragment list, status bar, overview map): what the options dialog's OK asks for.
     */
    void OptionSetupApply();
    /** The application's default font becomes the Dialog font of the settings. */
    void ApplyDialogFont();
    void HelpContentsExecute();
    void HelpHomePageExecute();
    void HelpAboutExecute();
    /** F1: the help page of the highlighted menu command, else of the focused window; false when an action owns F1. */
    bool ApplicationHelp();

    // Enabling and the status bar (Main_enable.cpp, Main_status.cpp).
    /** The updater of the status bar counts (panels 0 and 1). */
    void DispStatusUpdate();
    /** The status bar's font, height and panel widths from the StatusBar font of the settings. */
    void SizeStatusBar();

    // Canvas tools, the relation-line, group-frame and brush popups, scrolling (Main_tools.cpp).
    // The popup commands act on the active document's current line or highlighted frame, and
    // nothing on a read-only document.
    void ToolNormalExecute();
    void ToolGroupExecute();
    void ToolGLineExecute();
    void ToolBrushExecute();
    /** Shows the line items and check marks of the current line, or of the defaults without one. */
    void GLinePopupMenuPopup();
    /** Type (tag 0 .. 5), width (-10, 10 .. 13), arrow shape (20, 21) or size (30 .. 32). */
    void GLineTypeItemClick(int tag);
    void GLineLblItemClick();
    void GLineOpsItemClick();
    void GLineColItemClick();
    void GLineJncItemClick();
    void GLineRevItemClick();
    void GLineDelItemClick();
    void GFrmPopupMenuPopup();
    void GFrmSelItemClick();
    void GFrmRelItemClick();
    void GFrmNameItemClick();
    /** Frame line width tag 0 (the setting) .. 10. */
    void GFrmSetLwItemClick(int tag);
    void GFrmLcolorItemClick();
    void BrushPanelClick();
    void BrushChsBgColItemClick();
    /** Scrolls the active document window: tag 0 top, 1 bottom, 2 left, 3 right, 4 centre. */
    void ExMoveExecute(int tag);
    /**
     * The background-colour menu: lists the document's background colours and pops up at the
     * pointer; tag 0 selects the fragments of the colour picked, 1 makes it the brush colour.
     */
    void EditSelBgColExecute(int tag);
    void SelBgColItemClick(TColor color);

    /** The colour dialog and input query of the canvas commands; empty members: Qt's dialogs. */
    struct TCanvasDialogs {
        std::function<std::optional<TColor>(QWidget* parent, TColor initial)> ChooseColor;
        std::function<bool(const QString& caption, const QString& prompt, QString& value)> InputQuery;
    };
    /** Replaces the dialogs (tests); an empty struct brings Qt's back. */
    static void SetCanvasDialogs(TCanvasDialogs dialogs);
    static std::optional<TColor> CanvasChooseColor(QWidget* parent, TColor initial);
    static bool CanvasInputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value);
    // ---- The group list and its placement, the side-view commands (Main_grouplist*.cpp) ----
    /** Rewrites the group list's rows that changed, from the active document; nothing while busy or hidden. */
    void UpdateGroupList();
    /** Docks the group list at an edge of the main window by Align: 1 top, 2 bottom, 3 left, 4 right. */
    void DockGroupList(int align);
    /** Docks the group list at the left side of the fragment list window. */
    void DockGroupListToFragList();
    /** Floats the group list in a window of its own at its remembered place. */
    void FloatGroupList();
    /** Stores the group list's placement into section "GroupList" (only while the list is shown). */
    void SaveGroupListDock();
    /** The View command: hides the shown group list, or shows it at its last place. */
    void ShowGrpLstExecute();
    /** The group list is shown (where it is docked may itself be hidden). */
    bool GroupListShown() const;
    /** The group list is docked, not floating, in that window. */
    bool GroupListDockedIn(const QWidget* window) const;
    /**
     * A drag of the floating group list ended at a screen point: over the fragment list window it
     * docks there, over the main window (from the fragment list window) at its edge by Align.
     */
    void GroupListDragEnded(const QPoint& globalPos);
    /** Takes the group list back from the fragment list window that is being destroyed. */
    void ReclaimGroupList();
    /** The group list's rows, mouse, keys, row drags and popup; owned through the QObject parent. */
    TGroupListCtl* GroupList = nullptr;

signals:
    /** The first showing has ended (its start-up documents opened, or its failure reported). */
    void FirstShowingEnded();

protected:
    bool event(QEvent* event) override;
    /** The application-wide handler: wheel turns go to the active document window; back, forward, close. */
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QStringList& args);
    /** The first showing's placement of this window, its status bar and tool bars, before it is laid out and shown. */
    void PlaceAtFirstShowing();
    /** The rest of the first showing, once this window is on the screen. */
    void FormShow();
    /** Lays out what the first showing added and holds the painting until it has all run, so the first screen is painted once. */
    void SettleFirstScreen();
    /** What the first screen does not show, made or started once the window stands. */
    void StartAfterFirstScreen();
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
    /** Connects the find command and the search window's tool command, and answers the search window (Main_find.cpp). */
    void ConnectFindCommands();
    void EditFindExecute();
    void ToolFindExExecute();
    /** Closes the search window when it is shown (at shut-down). */
    void CloseFindWindow();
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
    /** Installs the options dialog as the one OptionSetup runs (Main_options.cpp). */
    void ConnectOptionCommands();
    /** The tool, line, frame, brush and scroll commands with their popups and enabling (Main_tools.cpp). */
    void CreateToolCommands();
    /** The brush panel shows the brush colour (setting BrushTool). */
    void ShowBrushColor();
    /** Runs an enabled action as a menu would. */
    void RunAction(const char* name);
    /** Connects the commands of Main_file.cpp, Main_editcmds.cpp, Main_jump.cpp and Main_view.cpp. */
    void ConnectMenuCommands();
    /** The enabling rules of every action and the status bar updater. */
    void ConnectEnabling();
    /** Asks every document window about unsaved changes; false at the first Cancel. */
    bool QueryCloseDocuments();
    /** Shut-down after every window agreed: busy, timer stopped, settings written once. */
    void FormClose(const QString& lastFile);
    /** Reads and writes the shortcut sections ShortCut and ShortCut2. */
    void LoadShortCutSections();
    /** Shows the chosen file dialog; "" for Cancel. */
    QString ChooseFile(TFileDialogRequest& request);
    /** The point for Paste at the mouse and Move to the mouse: the popup point (then forgotten), else the pointer. */
    QPoint TakeMouseCommandPoint();
    /** Stores the document's place (file name, "#" and its last jump anchor) at the jump-history cursor. */
    void StoreJumpPlace(const TFragSet& doc);
    /** Tiles the document windows above each other (horizontal) or side by side. */
    void TileDocWindows(bool horizontal);
    /** Makes the group list's controller and connects the group list, fragment list and map commands. */
    void ConnectSideViews();
    /** The group list's rows, look and placement from the settings (first showing). */
    void RestoreGroupList();
    /** Writes the side views' visibility and the group list's placement, and closes the tool windows (exit). */
    void SaveSideViewsAtExit();
    /** Moves the group list's dock into the main window or the fragment list window. */
    void MoveGroupListDock(QMainWindow* host);
    /** Gives the docked group list its width (Horizontal) or height in host, now and once host is laid out. */
    void SizeGroupListDock(QMainWindow* host, int size, Qt::Orientation orientation);

    QPointer<QWidget> mLastChild; // the QMdiSubWindow last activated: current while a tool window has the focus
    std::unique_ptr<TMainDocHooks> mHooks;
    QPointer<QObject> mPropKeysReadFor; // the property dialog whose shortcuts were read
    TPrinterProbe* mPrinterProbe = nullptr; // a child of this window, once started

    QHash<QString, QAction*> mItems;
    QHash<QString, QMenu*> mMenus;
    std::array<QLabel*, 4> mStatusPanels{};
    QString mStartupFiles;
    bool mPlaced = false; // the first showing's placement is done
    bool mShown = false;
    bool mClosed = false;       // shut-down has run: a second close only closes
    QString mExitLastFile;      // Save all and quit: the last file noted before the windows closed
    bool mExitLastFileSet = false;
    QSize mUnDockSize{200, 200}; // the group list's size when it floats (keys UnDockWidth, UnDockHeight)
};
