#pragma once

#include "TColor.h"
#include "TRect.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <array>

class QAction;
class QDockWidget;
class QListWidget;
class QMouseEvent;
class TFragSet;
class TGrpInfs;
class TMindtesMainForm;

/** The settings section of the group list's look and placement. */
inline const QString GroupListSection = QStringLiteral("GroupList");

/** Row r (0..99) shows group r + 1; the last row, 100, shows group 0 (no group). */
inline constexpr int NoGroupRow = 100;
inline constexpr int GroupOfRow(int row) { return row == NoGroupRow ? 0 : row + 1; }
/** The row of a group; 0 or less gives the no-group row, numbers above 100 the last group's row. */
inline constexpr int RowOfGroup(int g) { return g <= 0 ? NoGroupRow : (g > 100 ? 100 : g) - 1; }

/** The main window's dock area of a group list alignment (1 top, 2 bottom, 3 left, 4 right); none for others. */
inline constexpr Qt::DockWidgetArea GroupListArea(int align)
{
    return align == 1   ? Qt::TopDockWidgetArea
           : align == 2 ? Qt::BottomDockWidgetArea
           : align == 3 ? Qt::LeftDockWidgetArea
           : align == 4 ? Qt::RightDockWidgetArea
                        : Qt::NoDockWidgetArea;
}
/** The alignment of a dock area; 0 for none. */
inline constexpr int GroupListAlign(Qt::DockWidgetArea area)
{
    return area == Qt::TopDockWidgetArea      ? 1
           : area == Qt::BottomDockWidgetArea ? 2
           : area == Qt::LeftDockWidgetArea   ? 3
           : area == Qt::RightDockWidgetArea  ? 4
                                              : 0;
}

/**
 * The text of the group list's row of group g (0..100): the member count as "%3u: " or "___: "
 * for an empty group, then the group's name ("無所属" for 0); empty for an empty group 1..100
 * when hideBlank is on.
 */
QString GroupRowText(const TGrpInfs& groups, int g, bool hideBlank);
/** The row of group g is left out of the list: hideBlank is on and g (1..100) has no members. */
bool GroupRowHidden(const TGrpInfs& groups, int g, bool hideBlank);

/**
 * What the main window's group list (GroupListBox, 101 rows) does with the mouse, the keyboard,
 * row drags and its popup menu GlistPopupMenu, and how its rows are drawn. A read-only document
 * keeps its groups where they are; only their shown flags may change.
 */
class TGroupListCtl : public QObject {
    Q_OBJECT
public:
    /** Takes over the main window's GroupListBox and fills GlistPopupMenu. */
    explicit TGroupListCtl(TMindtesMainForm& form);

    /** The font, colours and row height from the settings; the rows are measured again. */
    void ApplyOptions();
    /** The rows' height: the GroupList font's line height with ListInterLine percent of spacing. */
    int RowHeight() const { return mRowHeight; }
    /**
     * Schedules the repaint of the rows whose check box or colour stripes changed since they
     * were last looked at (row texts repaint themselves), so one change repaints one row.
     */
    void RepaintChangedLooks(const TFragSet* doc);
    /** The list's frame: in the highlight colour while it has the focus in the fragment list window. */
    void UpdateFocusMarker();
    /** The list's width when none is remembered: 120 pixels, or what a whole row needs in the list's font. */
    int DefaultWidth() const;
    /** The row shown as the target of a row drag, -1 none. */
    int DropRow() const { return mDropRow; }

    // Handlers; Qt's events call them, tests may too. Client coordinates of the list's viewport.
    /** The selected row changed (mouse or keys): it becomes the current group and its plate comes to the top. */
    void GroupListBoxClick();
    void GroupListBoxMouseDown(const QPoint& pos, Qt::KeyboardModifiers modifiers);
    void GroupListBoxDblClick();
    /** A key on the list; true when it was handled and goes no further. */
    bool GroupListBoxKeyDown(int key, Qt::KeyboardModifiers modifiers);
    /** Whether a dragged row may be dropped on the row (the current group is exchanged with its group). */
    bool GroupListDragAcceptable(int row) const;
    void GroupListBoxDragDrop(int row);
    void GListUpItemClick();
    void GListDownItemClick();
    /** tag 0 shows every group, 1 the groups with members, 2 none. */
    void GListDispItemClick(int tag);
    void GListHideBlkItemClick();
    void GlistPopupMenuPopup();

    /** A mouse-down has just toggled a check box: the double click of the same clicks is not a double click. */
    bool CheckToggled = false;

    QAction* GListUpItem = nullptr;
    QAction* GListDownItem = nullptr;
    QAction* GListShowAllItem = nullptr;
    QAction* GListNotBlankItem = nullptr;
    QAction* GListClrAllItem = nullptr;
    QAction* GListHideBlkItem = nullptr;
    QAction* GListLeftItem = nullptr;
    QAction* GListRightItem = nullptr;
    QAction* GListTopItem = nullptr;
    QAction* GListBottomItem = nullptr;
    QAction* GListDockFlist = nullptr;
    QAction* GListFloatItem = nullptr;
    QAction* GListHideItem = nullptr;

    /** Set while the rows are written from the document, so that the list's own signals do not act. */
    bool Updating = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreatePopupItems();
    /** The active document when its groups may be moved, else null. */
    TFragSet* WritableDoc() const;
    /** The check box of the group: inverted, with Shift every other group hidden. */
    void ToggleGroup(TFragSet& doc, int g, bool others);
    /** Exchanges the current group with target and makes target current. */
    void MoveCurrentGroup(TFragSet& doc, int target);
    /** The row a row drag left off, or a drop changed: the shown drop target. */
    void SetDropRow(int row);
    void StartRowDrag();

    /** What a row shows besides its text: check box, frame and plate colours. */
    struct TRowLook {
        bool HasDoc = false;
        bool Shown = false;
        TColor Frame = clNone;
        TColor Plate = clNone;
        bool operator==(const TRowLook&) const = default;
    };
    TRowLook LookOf(const TFragSet* doc, int row) const;

    TMindtesMainForm& mForm;
    QListWidget* mList;
    std::array<TRowLook, 101> mLooks{};
    QObject* mViewport; // compared only
    QDockWidget* mDock; // the list's dock; the filter does not ask the main window, which may be going
    int mRowHeight = 16;
    int mDropRow = -1;
    QPoint mPressPos;       // where the left button went down on a row
    bool mPressed = false;  // the left button is down on a row: a move may start a row drag
};
