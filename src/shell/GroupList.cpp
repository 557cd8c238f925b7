// The group list: rows, drawing, mouse, keys, row drags and the popup menu.
#include "GroupList.h"

#include "ChildWin.h"
#include "DocHooks.h"
#include "Envdata.h"
#include "FrgGrid.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "Guard.h"
#include "Main.h"
#include "SheetWindow.h"
#include "Userfunc_draw.h"
#include "grpframe.h"

#include <QApplication>
#include <QDockWidget>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>

namespace {

/** The mime type of a group list row being dragged (its group number as text). */
const QString RowMime = QStringLiteral("application/x-mindtessel2-group-row");
/** Presses at or left of this x fall on the check box. */
constexpr int CheckColumnRight = 15;

/** Paints one row of the group list: check box, stripes of the frame and plate colours, text. */
class TGroupRowPainter : public QStyledItemDelegate {
public:
    // The painter's QObject parent is the list passed in, so the list deletes it.
    TGroupRowPainter(TMindtesMainForm& form, TGroupListCtl& ctl, QObject* parent)
        : QStyledItemDelegate(parent), mForm(form), mCtl(ctl)
    {
    }

    // Every row is as tall as the controller's row height, which ApplyOptions sets. This matches
    // the list's uniform item sizes.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), mCtl.RowHeight());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TEnvData& env = *EnvData;
        const QRect R = option.rect;
        const int g = GroupOfRow(index.row());
        painter->save();
        // The background is filled before the document check, so rows are blank when no document
        // is active.
        painter->fillRect(R, ToQColor(env.GroupListBG));
        const TFragSet* doc = mForm.ActiveDoc();
        if (!doc) {
            painter->restore();
            return;
        }
        // Slots are indexed by group number, which GroupOfRow gives for the row.
        const TGrpInf& slot = doc->GrpInfs->Slots[size_t(g)];
        // The box side is 14 px when the font height's magnitude exceeds 13, otherwise 12. The
        // sign of Height is dropped first.
        const int fh = std::abs(env.Fonts[fnGroupList].Height());
        const int s = fh > 13 ? 14 : 12;
        // This is negative when the row is taller than the box. For example, with a row height of
        // 20 and s = 12, inflate = -4, and the box spans top + 4 to bottom - 4, which is 12 px.
        const int inflate = (s - R.height()) / 2;
        const QRect B(QPoint(R.left() + 2, R.top() - inflate), QPoint(R.left() + 2 + s - 1, R.bottom() + inflate));
        // The style's checked indicator is drawn only for shown groups. The outline below is drawn
        // for every row, and for a hidden group its inside is filled with the list background, so
        // the box looks empty.
        if (slot.VS) {
            QStyleOptionButton box;
            box.rect = B;
            box.state = QStyle::State_Enabled | QStyle::State_On;
            box.palette = option.palette;
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
        }
        painter->setPen(ToQColor(clBtnShadow));
        painter->setBrush(slot.VS ? QBrush(Qt::NoBrush) : QBrush(ToQColor(env.GroupListBG)));
        painter->drawRect(B.adjusted(0, 0, -1, -1));

        QRect T = R;
        T.setLeft(R.left() + s + 4);
        // Only the text area takes the highlight of the current row. Otherwise shown groups use
        // GroupListFG and hidden ones GroupListOFF.
        const bool current = index.row() == mForm.GroupListBox->currentRow();
        painter->fillRect(T, ToQColor(current ? clHighlight : env.GroupListBG));
        painter->setPen(ToQColor(current ? clHighlightText : slot.VS ? env.GroupListFG : env.GroupListOFF));
        painter->setFont(option.font);
        const QFontMetrics metrics(option.font);
        // Centred by the font's whole cell, so that underscores stay inside the row.
        painter->setClipRect(T);
        // The 14 px offset leaves room for the two 6 px stripes drawn below.
        painter->drawText(T.left() + 14, R.top() + (R.height() - metrics.height()) / 2 + metrics.ascent(), index.data().toString());
        // Clipping is turned off again so that the drop marker can cover the whole row, including
        // the box.
        painter->setClipping(false);

        // Group 0 and hidden groups get no stripes. Otherwise the frame colour stripe comes first,
        // then the plate's background if the group has a name plate, with clNone shown as the
        // window colour.
        if (g >= 1 && slot.VS) {
            const TColor pen = slot.Frame ? slot.Frame->Pen.Color : doc->GrpInfs->FrameColor(g);
            painter->fillRect(QRect(T.left(), R.top() + 1, 6, R.height() - 2), ToQColor(pen));
            if (const TFragment* plate = doc->GrpInfs->GetGroupName(g))
                painter->fillRect(QRect(T.left() + 6, R.top() + 1, 6, R.height() - 2), ToQColor(plate->BG == clNone ? clWindow : plate->BG));
        }
        // While a row drag is over the list, the row under it gets the style's focus frame as a
        // drop marker.
        if (index.row() == mCtl.DropRow()) {
            QStyleOptionFocusRect focus;
            focus.rect = R;
            focus.palette = option.palette;
            QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
        painter->restore();
    }

private:
    TMindtesMainForm& mForm;
    TGroupListCtl& mCtl;
};

} // namespace

// Returns empty text for an unknown slot. It also returns empty text for an empty group above 0
// while blank groups are hidden. Empty groups show underscores in place of the count. Otherwise
// the count is right-aligned in three places: Count 7 gives "  7: " followed by the name.
QString GroupRowText(const TGrpInfs& groups, int g, bool hideBlank)
{
    const TGrpInf* slot = groups.Slot(g);
    if (!slot) return QString();
    if (slot->Empty && g >= 1 && hideBlank) return QString();
    QString name;
    groups.GetGroupName(g, &name);
    if (slot->Empty) return QStringLiteral("___: ") + name;
    return QString::asprintf("%3u: ", unsigned(slot->Count)) + name;
}

// Only groups from 1 up with a count of 0 are hidden, and only while hideBlank is set. An unknown
// slot is not hidden.
bool GroupRowHidden(const TGrpInfs& groups, int g, bool hideBlank)
{
    const TGrpInf* slot = groups.Slot(g);
    return hideBlank && g >= 1 && slot && slot->Count == 0;
}

TGroupListCtl::TGroupListCtl(TMindtesMainForm& form)
    : QObject(&form), mForm(form), mList(form.GroupListBox), mViewport(form.GroupListBox->viewport()),
      mDock(form.GroupListDock)
{
    setObjectName(QStringLiteral("GroupListCtl"));
    // The painter belongs to the list, which may outlive this object in another window.
    mList->setItemDelegate(new TGroupRowPainter(form, *this, mList));
    mList->setUniformItemSizes(true);
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own item drag is off. Row drags start from the event filter's mouse-move handling in
    // StartRowDrag.
    mList->setDragEnabled(false);
    // The viewport must accept drops so that its drag events reach eventFilter.
    mList->viewport()->setAcceptDrops(true);
    mList->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The list's filter handles keys and focus, the viewport's handles mouse and drop events, and
    // the dock's handles the end of a floating drag.
    mList->installEventFilter(this);
    mList->viewport()->installEventFilter(this);
    mDock->installEventFilter(this);
    // The list repaints the rows whose current state changed itself.
    connect(mList, &QListWidget::currentRowChanged, this, [this] {
        // Updating is set while the code moves the current row itself, so that such moves do not
        // run the click handler and raise a plate.
        if (!Updating) RunGuarded([this] { GroupListBoxClick(); });
    });
    CreatePopupItems();
    // Before each show, the menu's check marks and enabled states are set from the current dock
    // state and document.
    connect(mForm.GlistPopupMenu, &QMenu::aboutToShow, this, [this] { RunGuarded([this] { GlistPopupMenuPopup(); }); });
    // The two moves are also the list's Alt+Up and Alt+Down, which outlive the menu: what the
    // menu could not offer for one document must not stay disabled for the next. Their
    // handlers check the document themselves.
    connect(mForm.GlistPopupMenu, &QMenu::aboutToHide, this, [this] {
        for (QAction* move : {GListUpItem, GListDownItem}) move->setEnabled(true);
    });
}

// The item helper adds an action with an object name and runs its handler through RunGuarded.
// Every menu action goes through it.
void TGroupListCtl::CreatePopupItems()
{
    QMenu* menu = mForm.GlistPopupMenu;
    auto item = [this](QMenu* into, const char* name, const QString& caption, std::function<void()> run) {
        QAction* action = into->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [run = std::move(run)] { RunGuarded(run); });
        return action;
    };
    GListUpItem = item(menu, "GListUpItem", QStringLiteral("上へ(&U)"), [this] { GListUpItemClick(); });
    GListDownItem = item(menu, "GListDownItem", QStringLiteral("下へ(&D)"), [this] { GListDownItemClick(); });
    // Alt+Up and Alt+Down act only while the list has the focus.
    GListUpItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    GListDownItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    for (QAction* move : {GListUpItem, GListDownItem}) {
        // As widget shortcuts added to the list, the two moves fire on Alt+Up and Alt+Down while
        // the list has focus, even with the menu closed.
        move->setShortcutContext(Qt::WidgetShortcut);
        mList->addAction(move);
    }
    menu->addSeparator();
    // Tags 0, 1 and 2 select show all, show non-empty and hide all in GListDispItemClick.
    GListShowAllItem = item(menu, "GListShowAllItem", QStringLiteral("全てのグループを表示(&A)"), [this] { GListDispItemClick(0); });
    GListNotBlankItem = item(menu, "GListNotBlankItem", QStringLiteral("空でないグループを表示(&B)"), [this] { GListDispItemClick(1); });
    GListClrAllItem = item(menu, "GListClrAllItem", QStringLiteral("全てのグループを隠す(&C)"), [this] { GListDispItemClick(2); });
    menu->addSeparator();
    GListHideBlkItem = item(menu, "GListHideBlkItem", QStringLiteral("空グループ項目は非表示(&L)"), [this] { GListHideBlkItemClick(); });
    GListHideBlkItem->setCheckable(true);
    menu->addSeparator();
    QMenu* pos = menu->addMenu(QStringLiteral("リストの位置(&P)"));
    pos->setObjectName(QStringLiteral("GListPosItem"));
    pos->menuAction()->setObjectName(QStringLiteral("GListPosItem"));
    // The numbers passed to DockGroupList are the same Align values that GlistPopupMenuPopup
    // compares: 3 left, 4 right, 1 top, 2 bottom.
    GListLeftItem = item(pos, "GListLeftItem", QStringLiteral("左(&L)"), [this] { mForm.DockGroupList(3); });
    GListRightItem = item(pos, "GListRightItem", QStringLiteral("右(&R)"), [this] { mForm.DockGroupList(4); });
    GListTopItem = item(pos, "GListTopItem", QStringLiteral("上(&T)"), [this] { mForm.DockGroupList(1); });
    GListBottomItem = item(pos, "GListBottomItem", QStringLiteral("下(&B)"), [this] { mForm.DockGroupList(2); });
    pos->addSeparator();
    GListDockFlist = item(pos, "GListDockFlist", QStringLiteral("断片リスト(&D)"), [this] { mForm.DockGroupListToFragList(); });
    menu->addSeparator();
    GListFloatItem = item(menu, "GListFloatItem", QStringLiteral("浮動(&F)"), [this] {
        // An already floating list is left as it is. Otherwise the docked place is saved before
        // the list floats.
        if (mForm.GroupListDock->isFloating()) return;
        mForm.SaveGroupListDock();
        mForm.FloatGroupList();
    });
    GListHideItem = item(menu, "GListHideItem", QStringLiteral("リストを隠す(&H)"), [this] {
        // Hiding the list hands the focus back to the main window.
        mForm.GroupListDock->hide();
        mForm.activateWindow();
        mForm.setFocus();
    });
    // These actions are checkable so that GlistPopupMenuPopup can tick the one that matches the
    // list's place.
    for (QAction* check : {GListLeftItem, GListRightItem, GListTopItem, GListBottomItem, GListDockFlist, GListFloatItem})
        check->setCheckable(true);
}

void TGroupListCtl::ApplyOptions()
{
    // Without an environment, the list keeps its current look.
    if (!EnvData) return;
    const TFont& font = EnvData->Fonts[fnGroupList];
    mList->setFont(font.ToQFont());
    QPalette palette = mList->palette();
    palette.setColor(QPalette::Base, ToQColor(EnvData->GroupListBG));
    palette.setColor(QPalette::Text, ToQColor(EnvData->GroupListFG));
    mList->setPalette(palette);
    // The row height comes from the font's line height scaled by the inter-line setting, and is at
    // least 1.
    mRowHeight = std::max(1, FontLineHeightPct(font, EnvData->GroupListInterLine));
    // Every row is measured again.
    mList->doItemsLayout();
    mList->viewport()->update();
}

// The sum is box side (14), gap (4), text offset (14), the sample row's width, the scroll bar and
// 8 px of slack. The result is at least 120.
int TGroupListCtl::DefaultWidth() const
{
    // Wide enough for a full row in the list's font: box, stripes, count and a numbered name.
    const QFontMetrics metrics(mList->font());
    const int text = metrics.horizontalAdvance(QStringLiteral("999: グループ 100"));
    return std::max(120, 14 + 4 + 14 + text + mList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
}

// Returns null when there is no active document or it is read-only. The move actions use this.
TFragSet* TGroupListCtl::WritableDoc() const
{
    TFragSet* doc = mForm.ActiveDoc();
    return doc && !doc->ReadOnly ? doc : nullptr;
}

// No current row counts as group 0. The group's name plate, if any, gets the next Z counter so it
// paints above the other fragments, and the canvas is flushed at once.
void TGroupListCtl::GroupListBoxClick()
{
    TFragSet* doc = mForm.ActiveDoc();
    if (!doc) return;
    const int row = mList->currentRow();
    const int g = row < 0 ? 0 : GroupOfRow(row);
    doc->GrpInfs->CurGroup = g;
    if (TFragment* plate = doc->GrpInfs->GetGroupName(g)) {
        plate->ZOrder = ++doc->ZCounter;
        plate->Draw();
        if (doc->Owner) doc->Owner->FlushCanvas();
    }
}

// An unknown group number is ignored. Undo is pushed before the shown flag flips. With others set,
// every other slot is hidden too, so the group is left shown alone when it was hidden before.
void TGroupListCtl::ToggleGroup(TFragSet& doc, int g, bool others)
{
    TGrpInf* slot = doc.GrpInfs->Slot(g);
    if (!slot) return;
    doc.PushUndo();
    slot->VS = !slot->VS;
    if (others)
        for (int k = 0; k < GroupSlotCount; ++k)
            if (k != g) doc.GrpInfs->Slots[size_t(k)].VS = false;
    doc.DrawGrpLines();
    doc.Modified = true;
    // The fragment list drops or takes back the group's cards at the sheet's next paint.
    EnvData->ListDirty = true;
    mList->viewport()->update();
    if (doc.Owner) doc.Owner->Invalidate();
}

// CheckToggled is set again on each press from the press x alone. The press position is kept even
// off the box, so a later move can start a row drag.
void TGroupListCtl::GroupListBoxMouseDown(const QPoint& pos, Qt::KeyboardModifiers modifiers)
{
    mList->setFocus();
    const QModelIndex index = mList->indexAt(pos);
    if (!index.isValid()) return;
    // Only the clicks of one double click on a check box are kept from acting as a double click.
    CheckToggled = pos.x() <= CheckColumnRight;
    // Only the shown flags change: a read-only document may be looked at group by group too.
    if (CheckToggled)
        if (TFragSet* doc = mForm.ActiveDoc()) ToggleGroup(*doc, GroupOfRow(index.row()), modifiers.testFlag(Qt::ShiftModifier));
    mPressed = true;
    mPressPos = pos;
}

// If the first press of a double click toggled a check box, the double click does nothing else. An
// empty group clears the selection and may open the property dialog for a new fragment in that
// group. The common group only clears the selection. Any other group selects its fragments and the
// fragment list's first one.
void TGroupListCtl::GroupListBoxDblClick()
{
    if (CheckToggled) {
        CheckToggled = false;
        return;
    }
    TFragSet* doc = mForm.ActiveDoc();
    const int row = mList->currentRow();
    if (!doc || row < 0) return;
    const int g = GroupOfRow(row);
    const TGrpInf& slot = doc->GrpInfs->Slots[size_t(g)];
    if (slot.Empty) {
        doc->SelectAll(false);
        if (doc->Owner) doc->Owner->Invalidate();
        if (EnvData->NewBlankDblClick && !doc->ReadOnly) {
            TPropDlgRequest request;
            request.Doc = doc;
            request.NewFrag = true;
            request.GroupGiven = true;
            request.GroupNo = g;
            // The group path holds the group followed by -1 in every other slot.
            request.GroupPath = {g, -1, -1, -1, -1, -1};
            DocHooks().OpenPropertyDialog(request);
            DocHooks().CloseInputMethod();
        }
    } else if (g == doc->CommonGroup()) {
        doc->SelectAll(false);
        if (doc->Owner) doc->Owner->Invalidate();
    } else {
        doc->SelectGroup(g, true);
        if (FragGrid) FragGrid->SelectFirstOfGroup(g);
    }
    CheckToggled = false;
}

// The return value tells eventFilter whether the key is consumed. Enter alone acts as a double
// click. With Shift it shows the current group alone, and with Ctrl it toggles just that group.
bool TGroupListCtl::GroupListBoxKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        TFragSet* doc = mForm.ActiveDoc();
        if (!doc) return true;
        if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
            GroupListBoxDblClick();
        } else if (const int row = mList->currentRow(); row >= 0) {
            ToggleGroup(*doc, GroupOfRow(row), modifiers.testFlag(Qt::ShiftModifier));
        }
        return true;
    }
    case Qt::Key_Escape:
        mForm.activateWindow();
        mForm.setFocus();
        return true;
    // Left is swallowed. Right is also swallowed, and moves the focus to the fragment grid only
    // when this list is docked in that window.
    case Qt::Key_Left: return true;
    case Qt::Key_Right:
        if (mList->hasFocus() && FragGrid && mForm.GroupListDockedIn(FragGrid)) {
            FragGrid->activateWindow();
            FragGrid->FrgLstGrid->setFocus();
        }
        return true;
    default:
        // Up and Down move over the rows shown (empty groups' rows are left out while hidden).
        return false;
    }
}

// A drop needs a writable document, a row above the no-group row, and a current group above 0,
// which is the group being dragged.
bool TGroupListCtl::GroupListDragAcceptable(int row) const
{
    const TFragSet* doc = mForm.ActiveDoc();
    // The no-group row takes no drop: exchanging with it would make the current group 101.
    return doc && !doc->ReadOnly && row >= 0 && row < NoGroupRow && doc->GrpInfs->CurGroup > 0;
}

// The current group follows its contents to the target, so the selection stays on the moved group
// after the swap.
void TGroupListCtl::MoveCurrentGroup(TFragSet& doc, int target)
{
    doc.SwapGroups(doc.GrpInfs->CurGroup, target);
    doc.GrpInfs->CurGroup = target;
    mForm.RefreshViews();
    mForm.UpdateGroupList();
}

void TGroupListCtl::GroupListBoxDragDrop(int row)
{
    // The marker is cleared first, so a refused drop also removes it.
    SetDropRow(-1);
    if (!GroupListDragAcceptable(row)) return;
    MoveCurrentGroup(*mForm.ActiveDoc(), GroupOfRow(row));
}

// Moves only groups from 2 up to MaxGroupNo. While blank groups are hidden, the target is the
// nearest lower group with a count. For example, with c = 5, groups 4 and 3 empty and group 2
// holding cards, 5 swaps with 2. With no such group nothing moves.
void TGroupListCtl::GListUpItemClick()
{
    TFragSet* doc = WritableDoc();
    if (!doc) return;
    const TGrpInfs& groups = *doc->GrpInfs;
    const int c = groups.CurGroup;
    if (c < 2 || c > MaxGroupNo) return;
    int target = c - 1;
    if (EnvData->HideBlkGrpItem) {
        target = -1;
        for (int g = c - 1; g >= 1 && target < 0; --g)
            if (groups.Slots[size_t(g)].Count > 0) target = g;
        if (target < 0) return;
    }
    MoveCurrentGroup(*doc, target);
}

// Moves only groups from 1 to 99. While blank groups are hidden, it searches upward as far as
// MaxGroupNo for the nearest group with a count, and does nothing if there is none.
void TGroupListCtl::GListDownItemClick()
{
    TFragSet* doc = WritableDoc();
    if (!doc) return;
    const TGrpInfs& groups = *doc->GrpInfs;
    const int c = groups.CurGroup;
    if (c < 1 || c > 99) return;
    int target = c + 1;
    if (EnvData->HideBlkGrpItem) {
        target = -1;
        for (int g = c + 1; g <= MaxGroupNo && target < 0; ++g)
            if (groups.Slots[size_t(g)].Count > 0) target = g;
        if (target < 0) return;
    }
    MoveCurrentGroup(*doc, target);
}

void TGroupListCtl::GListDispItemClick(int tag)
{
    TFragSet* doc = mForm.ActiveDoc();
    // Tags outside 0 to 2 are ignored. Every slot is set, group 0 included: 0 shows all, 1 shows
    // those not Empty, 2 hides all.
    if (!doc || tag < 0 || tag > 2) return;
    doc->PushUndo();
    for (TGrpInf& slot : doc->GrpInfs->Slots) slot.VS = tag == 0 || (tag == 1 && !slot.Empty);
    doc->Modified = true;
    if (doc->Owner) doc->Owner->Invalidate();
    mForm.RefreshViews();
    mList->viewport()->update();
}

// The setting lives in the environment, so it applies to the list for every document.
void TGroupListCtl::GListHideBlkItemClick()
{
    EnvData->HideBlkGrpItem = !EnvData->HideBlkGrpItem;
    mForm.UpdateGroupList();
    mList->viewport()->update();
    TFragSet* doc = mForm.ActiveDoc();
    if (!EnvData->HideBlkGrpItem || !doc) return;
    // The selection moves down to the first row still shown (the no-group row at the latest).
    int row = std::max(0, mList->currentRow());
    while (row < NoGroupRow && mList->isRowHidden(row)) ++row;
    doc->GrpInfs->CurGroup = GroupOfRow(row);
    // Updating keeps currentRowChanged from running the click handler for this move.
    Updating = true;
    mList->setCurrentRow(row);
    Updating = false;
}

void TGroupListCtl::GlistPopupMenuPopup()
{
    // The float item is ticked when floating, the fragment-list item when docked there, and one
    // side item from Align otherwise.
    const bool floating = mForm.GroupListDock->isFloating();
    const bool inFragList = FragGrid && EnvData->DockHost == FragGrid.data();
    const int align = EnvData->Align;
    GListFloatItem->setChecked(floating);
    GListLeftItem->setChecked(!floating && !inFragList && align == 3);
    GListRightItem->setChecked(!floating && !inFragList && align == 4);
    GListTopItem->setChecked(!floating && !inFragList && align == 1);
    GListBottomItem->setChecked(!floating && !inFragList && align == 2);
    GListDockFlist->setChecked(!floating && inFragList);
    GListNotBlankItem->setVisible(!EnvData->HideBlkGrpItem);
    GListHideBlkItem->setChecked(EnvData->HideBlkGrpItem);
    // Moving groups would change a read-only document; showing and hiding them only needs one.
    const TFragSet* writable = WritableDoc();
    const int c = writable ? writable->GrpInfs->CurGroup : 0;
    // These are the same group ranges GListUpItemClick and GListDownItemClick accept.
    GListUpItem->setEnabled(writable && c >= 2 && c <= MaxGroupNo);
    GListDownItem->setEnabled(writable && c >= 1 && c <= 99);
    const bool doc = mForm.ActiveDoc() != nullptr;
    for (QAction* show : {GListShowAllItem, GListNotBlankItem, GListClrAllItem}) show->setEnabled(doc);
}

// The viewport is repainted only when the marked row changes. -1 means no marker.
void TGroupListCtl::SetDropRow(int row)
{
    if (row == mDropRow) return;
    mDropRow = row;
    mList->viewport()->update();
}

// The drag carries the current group number. exec blocks until the drag ends, and the marker is
// cleared afterwards whether or not there was a drop.
void TGroupListCtl::StartRowDrag()
{
    const TFragSet* doc = mForm.ActiveDoc();
    if (!doc) return;
    auto* mime = new QMimeData;
    mime->setData(RowMime, QByteArray::number(doc->GrpInfs->CurGroup));
    auto* drag = new QDrag(mList);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    SetDropRow(-1);
}

// A snapshot of what a row shows. Without a document it is the default look. Frame and plate
// colours are filled only for shown groups from 1 up, as the painter draws them.
TGroupListCtl::TRowLook TGroupListCtl::LookOf(const TFragSet* doc, int row) const
{
    TRowLook look;
    if (!doc) return look;
    const int g = GroupOfRow(row);
    const TGrpInf& slot = doc->GrpInfs->Slots[size_t(g)];
    look.HasDoc = true;
    look.Shown = slot.VS;
    if (g >= 1 && slot.VS) {
        look.Frame = slot.Frame ? slot.Frame->Pen.Color : doc->GrpInfs->FrameColor(g);
        if (const TFragment* plate = doc->GrpInfs->GetGroupName(g)) look.Plate = plate->BG;
    }
    return look;
}

// Compares each row's look with the cached one and repaints only the rows that changed. Rows
// beyond the cache or the list are skipped.
void TGroupListCtl::RepaintChangedLooks(const TFragSet* doc)
{
    for (int row = 0; row < int(mLooks.size()) && row < mList->count(); ++row) {
        const TRowLook look = LookOf(doc, row);
        if (look == mLooks[size_t(row)]) continue;
        mLooks[size_t(row)] = look;
        mList->update(mList->model()->index(row, 0));
    }
}

// The Box frame is drawn in the WindowText colour. That colour is the highlight while the list has
// focus and the window colour otherwise, which hides the frame.
void TGroupListCtl::UpdateFocusMarker()
{
    // Docked in the fragment list window, a frame in the highlight colour shows which of the
    // window's two lists has the focus.
    const bool framed = FragGrid && mForm.GroupListDockedIn(FragGrid);
    // Only a list docked in the fragment list window gets a frame.
    mList->setFrameShape(framed ? QFrame::Box : QFrame::NoFrame);
    // A plain box is drawn in the text colour; a list's own sunken shadow would draw it grey.
    mList->setFrameShadow(QFrame::Plain);
    QPalette palette = mList->palette();
    palette.setColor(QPalette::WindowText, mList->palette().color(mList->hasFocus() ? QPalette::Highlight : QPalette::Window));
    mList->setPalette(palette);
}

bool TGroupListCtl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mDock) {
        // The end of a drag of the list's title bar; Qt finishes its own drop first.
        if (event->type() == QEvent::MouseButtonRelease && mDock->isFloating()) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            QTimer::singleShot(0, this, [this, pos] { RunGuarded([&] { mForm.GroupListDragEnded(pos); }); });
        }
        return false;
    }
    if (watched == mList && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        UpdateFocusMarker();
        return false;
    }
    // Unhandled keys such as Up and Down return false and go on to the list.
    if (watched == mList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        RunGuarded([&] { handled = GroupListBoxKeyDown(key->key(), key->modifiers()); });
        return handled;
    }
    // The viewport as it was at the start: during the list's destruction it may not be asked for.
    if (watched != mViewport) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The right press is consumed so that the current group does not change under the popup.
        if (mouse->button() == Qt::RightButton) {
            // The popup opens over the list without choosing another group.
            mList->setFocus();
            return true;
        }
        if (mouse->button() != Qt::LeftButton) return false;
        // Not consumed, so the list still moves its current row, and currentRowChanged then runs
        // GroupListBoxClick.
        RunGuarded([&] { GroupListBoxMouseDown(mouse->position().toPoint(), mouse->modifiers()); });
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        // Qt's double click stands for the second press too: on a check box it toggles again.
        RunGuarded([&] {
            // The double click handler reads CheckToggled from the first press before the second
            // press sets it again.
            GroupListBoxDblClick();
            GroupListBoxMouseDown(mouse->position().toPoint(), mouse->modifiers());
        });
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Any move clears the check-box mark, so a later double click acts normally.
        CheckToggled = false;
        if (!mPressed || !mouse->buttons().testFlag(Qt::LeftButton)) return false;
        // Moves within the start distance are swallowed. Past it, the press is spent, so each
        // press starts at most one drag.
        if ((mouse->position().toPoint() - mPressPos).manhattanLength() < QApplication::startDragDistance()) return true;
        mPressed = false;
        RunGuarded([this] { StartRowDrag(); });
        return true;
    }
    case QEvent::MouseButtonRelease: mPressed = false; return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Only drags carrying the row mime type are handled here.
        if (!drag->mimeData()->hasFormat(RowMime)) return false;
        const QModelIndex index = mList->indexAt(drag->position().toPoint());
        const int row = index.isValid() ? index.row() : -1;
        SetDropRow(row);
        if (GroupListDragAcceptable(row)) drag->acceptProposedAction();
        else if (event->type() == QEvent::DragEnter) drag->acceptProposedAction(); // follow the drag over refused rows
        else drag->ignore();
        return true;
    }
    case QEvent::DragLeave: SetDropRow(-1); return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasFormat(RowMime)) return false;
        const QModelIndex index = mList->indexAt(drop->position().toPoint());
        RunGuarded([&] { GroupListBoxDragDrop(index.isValid() ? index.row() : -1); });
        // A drop on a refused row is still accepted, which ends the drag without any change.
        drop->acceptProposedAction();
        return true;
    }
    default: return false;
    }
}
