#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

class QFrame;
class QTableWidget;
class TFragment;
class TFragSet;
class TMindtesMainForm;

/** Number of columns of the fragment list: group, kind, text, created, modified, link, ID. */
inline constexpr int FragGridColumns = 7;

/** A fragment the list shows: visible and not a junction. */
bool IsFragListed(const TFragment* frag);
/** The text of a fragment's cell in a column of the fragment list (0..6); empty for another column. */
QString FragCellText(const TFragment& frag, int column);

/**
 * The fragment list window "断片リスト": a tool window kept above the main window, listing the visible fragments
 * of the active document (junctions left out) in a seven-column grid, sorted by a column or with
 * the selected fragments first. It follows the document's selection and drives it (a row click
 * selects and shows the fragment, Ctrl+click its group, Up and Down step through the rows), opens
 * the property dialog or follows the link, and can hold the group list docked at its left side
 * (its caption is then "グループ／断片リスト"). It is a QMainWindow so that the group list's dock
 * widget can dock in it.
 *
 * The rows hold fragment IDs, never pointers: a fragment is looked up in the active document
 * whenever a row is drawn or used, so rows outlive deletions and undo steps harmlessly.
 */
class TFragGrid : public QMainWindow {
    Q_OBJECT
public:
    /** main: the main window (active document, popup, actions, group list); may be null. */
    explicit TFragGrid(TMindtesMainForm* main, QWidget* parent = nullptr);
    ~TFragGrid() override;

    /** Rebuilds and redraws the list; without force only when the setting object's ListDirty is set. */
    void UpdateList(bool force);
    /** When the fragment is listed, its row becomes the current row (scrolled into view). */
    void SelectFragment(const TFragment* frag);
    /** While sorted by group: the first row of the group becomes the top and current row. */
    void SelectFirstOfGroup(int group);
    /** The grid font and row height from the settings (FragList font and ListInterLine). */
    void ApplyFont();
    /** The caption follows whether the group list is docked here. */
    void UpdateCaption();

    /** The active document when it is the one listed, else null. */
    TFragSet* ListedDoc() const;
    /** The fragment a row shows (rows from 0), looked up in the active document; null when gone. */
    TFragment* RowFragment(int row) const;
    /** The IDs of the listed fragments in row order. */
    const QList<int>& RowIds() const { return mRowIds; }
    /** The row of a listed fragment ID, -1 when not listed. */
    int RowOfId(int id) const;

    QFrame* ListPanel = nullptr;       // frames the grid; its colour is the focus marker
    QTableWidget* FrgLstGrid = nullptr;

    int SortMode = 0;        // sort column 0..6
    int ListOrder = -1;      // -1 sorted by SortMode; 1 selected fragments first
    bool KeepOrder = false;  // the rows keep their order instead of being rebuilt
    bool HeaderClicked = false; // the last press was on the header: the double click that follows does nothing
    /** The document the list was last built for; compared only, never followed (it may be gone). */
    const TFragSet* Doc = nullptr;

    // Input handlers; Qt's events call them, tests may too.
    /** A press on the header of column c. */
    void HeaderMouseDown(int column);
    /** A left-button press on a data row (-1: below the rows). */
    void RowMouseDown(int row, Qt::KeyboardModifiers modifiers);
    void FrgLstGridDblClick();
    /** A key on the grid; true when it was handled and goes no further. */
    bool FrgLstGridKeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormClose();
    /** The active document of the main window, or null. */
    TFragSet* ActiveDoc() const;
    /** Rebuilds the list when the active document is not the one listed. */
    void FollowActiveDoc();
    /** ID -> fragment of the active document when it is the one listed; empty otherwise. */
    QHash<int, TFragment*> LiveIndex() const;
    /** The document lists exactly the fragments of the rows (by ID). */
    bool ListsSameFragments(const TFragSet& doc) const;
    /** Index of the first listed fragment that is selected, -1 when none. */
    int FirstSelectedRow() const;
    /** Makes the fragment of the row the only selected one and shows it. */
    void SelectRow(int row);
    /** Runs the main window's property command as a menu would. */
    void RunProperty();
    void SetPanelHighlight(QFrame* panel, bool on);
    /** Shows the sort column in bold in the header. */
    void UpdateHeaderFonts();

    QPointer<TMindtesMainForm> mMain;
    QList<int> mRowIds; // IDs of the listed fragments in row order
    QObject* mViewport = nullptr; // the grid's viewport; compared only (it may be going)
};

/**
 * The main window's fragment list window (FragGrid), made hidden at the first call: the start
 * pays for it only when it is on the first screen. The main window owns it and deletes it first
 * as it goes. Code that only acts on the window when it is there tests FragGrid instead.
 */
TFragGrid* EnsureFragGrid(TMindtesMainForm& main);
