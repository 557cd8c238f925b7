#pragma once

#include "QFragList.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>

/** The search window's section of the settings file. */
inline const QString SecFindEx = QStringLiteral("FindEx");

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableView;
class TFragSet;
class TResultDelegate;
class TResultModel;
class TSheetWindow;
class TTermBoxMenu;
class TSearchRun;

/**
 * The search window: finds fragment texts across the open documents, the document files of a
 * folder, or those of a folder and its subfolders, as a new search, an addition to the listed
 * results, or a narrowing of them. The hits are sorted into an eight-column grid whose text
 * column highlights the matches; from there a hit is opened in its document, edited, followed,
 * or the whole list copied into the paste buffer.
 *
 * A non-modal tool window that stays on top. It reaches the documents through its host, which
 * the main window installs.
 */
class TFindExForm : public QWidget {
    Q_OBJECT
public:
    /** What the window asks of the main window. */
    struct THost {
        /** The documents of the open document windows, in the windows' order. */
        std::function<QList<TFragSet*>()> OpenDocs;
        /** The document of the active document window, or null. */
        std::function<TFragSet*()> ActiveDoc;
        /** Opens or activates the document file through the one document-opening operation; its document or null. */
        std::function<TFragSet*(const QString& fileName)> OpenDoc;
        /** Activates the open document window (a document without a file); its document, or null when it is gone. */
        std::function<TFragSet*(TSheetWindow* window)> ActivateDoc;
        /** Runs the main window's property command (EditProperty) on the active document. */
        std::function<void()> EditProperty;
    };
    /** Installs the host (an empty one answers "no documents"). */
    static void SetHost(THost host);

    explicit TFindExForm(QWidget* parent = nullptr);
    ~TFindExForm() override;

    // ---- Controls ----
    QComboBox* FindComboBox;
    QComboBox* FindModeComboBox;
    QComboBox* ObjModeComboBox;   // 0 open documents, 1 folder, 2 folder and subfolders
    QCheckBox* CaseChkBox;
    QComboBox* ObjDirComboBox;    // the folder
    QPushButton* RefDirBtn;
    QComboBox* ExeModeComboBox;   // 0 new search, 1 add, 2 narrow
    QPushButton* StartBtn;
    QTableView* ResultGrid;
    TResultModel* ResultModel;
    QStatusBar* StatusBar1;
    QProgressBar* ProgressBar;
    TTermBoxMenu* TermMenu;
    QMenu* PopupMenu1;            // the grid's pop-up menu

    // ---- Actions ----
    QAction* StartAction;
    QAction* CopyListAction;
    QAction* ClrListAction;
    QAction* CopyAnchorAction;
    QAction* PropertyAction;
    QAction* JumpAction;

    /** The listed results (owned), in list order; row i + 1 of the grid shows result i after a fill. */
    TQFragList Results;
    /** The document files the last folder run found. */
    QStringList FolderFiles;
    /** Pause with the full progress bar at the end of a run, in milliseconds (0 in tests). */
    int EndPauseMs = 100;
    /** The time all matching of one run may take before slow texts are no longer tried. */
    std::chrono::milliseconds RunTimeLimit{5000};

    /** Text of status panel 0 (count), 1 (outcome) or 2 (file, trouble). */
    QString StatusText(int panel) const;
    void SetStatusText(int panel, const QString& text);

    // ---- Handlers ----
    void FormShow();
    void FormClose();
    /** One run of the chosen kind over the chosen target. */
    void StartActionExecute();
    /** The enabling of Start and the folder controls, the term box's colour and the snippet menu. */
    void StartActionUpdate();
    /** Opens the current row's result in its document and selects its fragment. */
    void ResultGridClick();
    /** Shift: follows the link of the shown result; otherwise its properties. */
    void ResultGridDblClick();
    /** Enter with Shift follows the link, with Ctrl opens the properties. */
    void ResultGridKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void CopyListActionExecute();
    void ClrListActionExecute();
    void CopyAnchorActionExecute();
    void PropertyActionExecute();
    void JumpActionExecute();
    void ClearStatusMsg();
    /** The folder dialog "検索対象のフォルダ"; the chosen folder goes into the folder box. */
    void RefDirBtnClick();
    /** Chooses a folder: returns it, empty when cancelled. Replaceable for tests. */
    std::function<QString(const QString& start)> ChooseFolder;

    /** The grid's current row names a listed result whose fragment is the only one selected in the active document. */
    bool ResultIsCurrent() const;
    /** Fills grid row index + 1 from result index again; nothing for an index past the list. */
    void SetResultRow(int index);
    /** The result of the grid's current row; null when the row names none. */
    TQFrag* CurrentResult() const;
    /**
     * Reads one document file for the run: appends its hits to the results (an add run leaves
     * out those already listed); returns their number. Raises EMindtesError when it cannot be read.
     */
    int ScanFile(const QString& path, TSearchRun& search);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /** The installed host. */
    static THost& Host();
    void BuildControls();
    void BuildActions();
    /** The folder box's items to "ObjDir0".."ObjDir19". */
    void SaveFolderHistory();
    /** The folder to the top of the folder items (once, letter case as the file system). */
    void PutFolderOnTop(const QString& folder);
    void RunNarrow(TSearchRun& search);
    /** Lists the hits of the folder's files; false when the folder has no document file. */
    bool RunFolder(TSearchRun& search, const QString& folder, bool subfolders);
    void RunOpenDocs(TSearchRun& search);
    void SetProgress(int position);
    void ShowCount();
    /** The folder that column 0 of the grid is made relative to (empty for open documents). */
    QString RowFolder() const;
    /** The document that shows the result: opened or activated; null when none. */
    TFragSet* OpenResultDoc(const TQFrag& result) const;
    /** The result's document is the active one. */
    bool IsActiveResultDoc(const TQFrag& result, const TFragSet* doc) const;

    std::array<QLabel*, 3> mPanels{};
    QSet<QString> mListed;     // an add run: keys of the results listed before it
    bool mFilling = false;     // the grid is being filled: row changes are not clicks
    int mUnreadable = 0;       // files of the last folder run that could not be read
    int mBadDates = 0;         // date-times of the last folder run that did not parse
    QString mFirstError;       // why the first unreadable file failed
};

/** The one search window; null until made and again once it is gone. */
extern QPointer<TFindExForm> FindExForm;
