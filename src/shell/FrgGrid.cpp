/*
 * Keeps a table of fragment IDs for the active document, and shows and drives that document
 * through it. UpdateList fills mRowIds from the document's listed fragments, sorted by the
 * SortMode column or with the selected ones first. Every later use of a row looks its ID up again
 * in the document that is still active. Mouse and key input reaches the handlers through the event
 * filter on the grid and its viewport, with each handler run inside RunGuarded. A show started by
 * the program reads the position, column widths and SortMode from the settings and rebuilds the
 * list, and a close writes them back. The list builder and the input handlers share SortMode,
 * ListOrder, KeepOrder and Doc.
 */
#include "FrgGrid.h"

#include "ChildWin.h"
#include "Envdata.h"
#include "FrgGrid_p.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "GroupList.h"
#include "Guard.h"
#include "Main.h"
#include "Userfunc_draw.h"
#include "Userfunc_ui.h"
#include "inistore.h"

#include <QDockWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>
#include <array>

namespace {

const QString SecFragList = QStringLiteral("FragList");
// Pixel widths used at construction, and as fallbacks when FormShow finds no stored width; the
// order follows the header columns.
constexpr std::array<int, FragGridColumns> DefaultColWidths{70, 50, 200, 100, 100, 120, 50};
// Indexed by SortMode, so entry c must order by header column c; UpdateList checks the range
// before indexing.
constexpr std::array<TFragCompare, FragGridColumns> SortCompares{
    CompareFragByGroup, CompareFragByKind, CompareFragByText, CompareFragByCreated,
    CompareFragByModified, CompareFragByLink, CompareFragByID};

} // namespace

// A null pointer counts as not listed, so a failed lookup can be passed straight in.
bool IsFragListed(const TFragment* f) { return f && f->Shown && f->Kind != fkJunction; }

TFragGrid* EnsureFragGrid(TMindtesMainForm& main)
{
    // Made once and then reused; the main form is both the window's main form and its Qt parent.
    if (!FragGrid) FragGrid = new TFragGrid(&main, &main);
    return FragGrid;
}

TFragGrid::TFragGrid(TMindtesMainForm* main, QWidget* parent) : QMainWindow(parent, Qt::Tool), mMain(main)
{
    KeepAboveOwner(this, parent);
    setObjectName(QStringLiteral("TFragGrid"));
    setWindowTitle(QStringLiteral("断片リスト"));
    resize(555, 455);
    // Only the group list docks here, and only at the left side.
    setDockOptions(QMainWindow::AnimatedDocks);

    ListPanel = new QFrame(this);
    ListPanel->setObjectName(QStringLiteral("ListPanel"));
    ListPanel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(ListPanel);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* grid = new TFragGridView(*this, ListPanel);
    FrgLstGrid = grid;
    layout->addWidget(FrgLstGrid);
    setCentralWidget(ListPanel);

    FrgLstGrid->setColumnCount(FragGridColumns);
    SetGridHeader(FrgLstGrid, QStringLiteral("グループ|種類|テキスト|作成日時|更新日時|リンク先|ID"), QStringLiteral("|"));
    for (int c = 0; c < FragGridColumns; ++c) FrgLstGrid->setColumnWidth(c, DefaultColWidths[size_t(c)]);
    // A single empty row stands for an empty list, as UpdateList also does when there is no
    // document or no fragment.
    FrgLstGrid->setRowCount(1);

    // sectionPressed fires on the press, so the sort changes as the header goes down rather than
    // on release.
    connect(FrgLstGrid->horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this](int column) { RunGuarded([&] { HeaderMouseDown(column); }); });
    FrgLstGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FrgLstGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (mMain && mMain->EditPopupMenu2) mMain->EditPopupMenu2->popup(FrgLstGrid->viewport()->mapToGlobal(pos));
    });
    // The grid itself is watched for focus and keys, and its viewport for mouse presses; both
    // routes end in eventFilter.
    FrgLstGrid->installEventFilter(this);
    mViewport = FrgLstGrid->viewport();
    mViewport->installEventFilter(this);
    SetPanelHighlight(ListPanel, false);
}

TFragGrid::~TFragGrid()
{
    // The group list belongs to the main window: it goes back there rather than die with this window.
    if (mMain) mMain->ReclaimGroupList();
}

TFragSet* TFragGrid::ActiveDoc() const { return mMain ? mMain->ActiveDoc() : nullptr; }

void TFragGrid::FollowActiveDoc()
{
    // Doc is compared by pointer only and never dereferenced.
    if (ActiveDoc() != Doc) UpdateList(true);
}

void TFragGrid::UpdateList(bool force)
{
    // Nothing is built while busy or hidden, and ListDirty stays set, so a later call still
    // rebuilds.
    if (!EnvData || EnvData->BusyCount > 0 || !isVisible()) return;
    TFragSet* doc = ActiveDoc();
    // A kept order belongs to the document it was made for.
    if (doc != Doc) KeepOrder = false;
    Doc = doc;
    // An empty document clears the rows whatever force says, and it leaves ListDirty untouched.
    if (!doc || doc->Frags->isEmpty()) {
        mRowIds.clear();
        FrgLstGrid->setRowCount(1);
        FrgLstGrid->viewport()->update();
        return;
    }
    // The flag is cleared before the rebuild, so one rebuild answers any number of changes marked
    // before it.
    if (!force && !EnvData->ListDirty) return;
    EnvData->ListDirty = false;

    // A kept order holds only while the same fragments are listed; a deletion, an undo step that
    // brings others back or a change of visibility gives it up.
    if (KeepOrder && ListOrder == -1 && !ListsSameFragments(*doc)) KeepOrder = false;
    // Rows are rebuilt unless a kept sorted order survived the check above. Example: after a row
    // click turns ListOrder 1 into -1 with KeepOrder set, a refresh with the same IDs leaves the
    // rows where they are.
    if (!KeepOrder || ListOrder != -1) {
        TFragList listed;
        listed.reserve(doc->Frags->size());
        for (TFragment* f : std::as_const(*doc->Frags))
            if (IsFragListed(f)) listed.Add(f);
        // ListOrder 1 puts the selected fragments first; -1 uses the comparer for column SortMode;
        // an out-of-range SortMode keeps the document's own order.
        if (ListOrder == 1) listed.Sort(CompareFragBySelected);
        else if (ListOrder == -1 && SortMode >= 0 && SortMode < FragGridColumns) listed.Sort(SortCompares[size_t(SortMode)]);
        mRowIds.clear();
        mRowIds.reserve(listed.size());
        for (const TFragment* f : std::as_const(listed)) mRowIds.append(f->ID);
    }
    FrgLstGrid->setRowCount(int(mRowIds.size()));
    // A selected-first list is scrolled to the top, so the selected fragments are in view.
    if (ListOrder == 1) FrgLstGrid->scrollToTop();
    // Only a single selected fragment moves the current row; a multiple selection leaves it where
    // it is.
    if (const TFragment* single = doc->SingleSelected(); IsFragListed(single)) SelectFragment(single);
    UpdateHeaderFonts();
    FrgLstGrid->viewport()->update();
}

// Compares as sets, so a change of order alone still returns true. Example: rows {3,5,8} against
// listed {3,5,9} have the same size, but 8 is not found, so the result is false.
bool TFragGrid::ListsSameFragments(const TFragSet& doc) const
{
    QSet<int> listed;
    listed.reserve(mRowIds.size());
    for (const TFragment* f : std::as_const(*doc.Frags))
        if (IsFragListed(f)) listed.insert(f->ID);
    if (listed.size() != mRowIds.size()) return false;
    for (int id : mRowIds)
        if (!listed.contains(id)) return false;
    return true;
}

int TFragGrid::RowOfId(int id) const { return int(mRowIds.indexOf(id)); }

TFragSet* TFragGrid::ListedDoc() const
{
    TFragSet* doc = ActiveDoc();
    // Null between a document switch and the next rebuild, so rows built for one document are
    // never looked up in another.
    return doc == Doc ? doc : nullptr;
}

QHash<int, TFragment*> TFragGrid::LiveIndex() const
{
    const TFragSet* doc = ListedDoc();
    // Built anew on each call; a caller scanning all rows uses it instead of calling FindByID for
    // every row.
    return doc ? doc->Frags->IdIndex() : QHash<int, TFragment*>();
}

TFragment* TFragGrid::RowFragment(int row) const
{
    const TFragSet* doc = ListedDoc();
    if (!doc || row < 0 || row >= mRowIds.size()) return nullptr;
    TFragment* f = doc->Frags->FindByID(mRowIds[row]);
    // A row whose fragment was deleted, or is no longer listed, yields null instead of a stale
    // fragment.
    return IsFragListed(f) ? f : nullptr;
}

void TFragGrid::SelectFragment(const TFragment* frag)
{
    if (!frag || ActiveDoc() != Doc) return;
    const int row = RowOfId(frag->ID);
    if (row < 0) return;
    // Keeps the current column; currentColumn is -1 when there is none, and then column 0 is
    // taken.
    FrgLstGrid->setCurrentCell(row, qMax(0, FrgLstGrid->currentColumn()));
    FrgLstGrid->scrollTo(FrgLstGrid->model()->index(row, 0));
}

void TFragGrid::SelectFirstOfGroup(int group)
{
    // Does nothing unless the list is sorted by column 0, the group column.
    if (SortMode != 0) return;
    const QHash<int, TFragment*> index = LiveIndex();
    for (int row = 0; row < mRowIds.size(); ++row) {
        const TFragment* f = index.value(mRowIds[row]);
        if (!IsFragListed(f) || f->Groups[0] != group) continue;
        // Scrolled to the top first and then made current, so the group's first row opens the
        // view.
        FrgLstGrid->scrollTo(FrgLstGrid->model()->index(row, 0), QAbstractItemView::PositionAtTop);
        FrgLstGrid->setCurrentCell(row, qMax(0, FrgLstGrid->currentColumn()));
        return;
    }
}

void TFragGrid::ApplyFont()
{
    if (!EnvData) return;
    const TFont& font = EnvData->Fonts[fnFragList];
    FrgLstGrid->setFont(font.ToQFont());
    // The row height comes from the font, with the inter-line setting plus 12 passed as a
    // percentage; a setting of 8 passes 20.
    const int h = FontLineHeightPct(font, EnvData->FragListInterLine + 12);
    // The minimum section size is lowered to 1 so that a small computed height is not raised; the
    // height itself is clamped to at least 1.
    FrgLstGrid->verticalHeader()->setMinimumSectionSize(1);
    FrgLstGrid->verticalHeader()->setDefaultSectionSize(std::max(h, 1));
    FrgLstGrid->viewport()->update();
}

void TFragGrid::UpdateHeaderFonts()
{
    // Each header item gets a copy of the header font, bold only for the sort column.
    for (int c = 0; c < FragGridColumns; ++c) {
        QTableWidgetItem* item = FrgLstGrid->horizontalHeaderItem(c);
        if (!item) continue;
        QFont font = FrgLstGrid->horizontalHeader()->font();
        font.setBold(c == SortMode);
        item->setFont(font);
    }
}

void TFragGrid::UpdateCaption()
{
    // Counts as docked only while the dock is a child of this window and is neither floating nor
    // hidden.
    const bool docked = mMain && mMain->GroupListDock && mMain->GroupListDock->parentWidget() == this &&
                        !mMain->GroupListDock->isFloating() && !mMain->GroupListDock->isHidden();
    setWindowTitle(docked ? QStringLiteral("グループ／断片リスト") : QStringLiteral("断片リスト"));
    if (mMain && mMain->GroupList) mMain->GroupList->UpdateFocusMarker();
}

void TFragGrid::FormShow()
{
    // Without a screen, 800 by 600 is assumed. The default position centres a 600 by 400 window:
    // an available size of 1920 by 1040 gives 660, 320.
    const QSize screen = this->screen() ? this->screen()->availableSize() : QSize(800, 600);
    EnvData->LoadFormPos(SecFragList, this, (screen.width() - 600) / 2, (screen.height() - 400) / 2, 600, 400);
    ApplyFont();
    for (int c = 0; c < FragGridColumns; ++c)
        FrgLstGrid->setColumnWidth(c, IniStore->ReadInteger(SecFragList, QStringLiteral("ColWidth%1").arg(c), DefaultColWidths[size_t(c)]));
    // ListOrder and KeepOrder are reset, so each showing starts sorted and fully rebuilt.
    SortMode = IniStore->ReadInteger(SecFragList, QStringLiteral("SortMode"), 0);
    ListOrder = -1;
    KeepOrder = false;
    UpdateCaption();
    UpdateList(true);
    // A group list docked here was not written while this window was hidden.
    if (mMain && mMain->GroupListDockedIn(this)) mMain->UpdateGroupList();
}

void TFragGrid::FormClose()
{
    EnvData->SaveFormPos(SecFragList, this);
    // One width per column is stored under ColWidth0, ColWidth1 and so on, the keys FormShow reads
    // back.
    for (int c = 0; c < FrgLstGrid->columnCount(); ++c)
        IniStore->WriteInteger(SecFragList, QStringLiteral("ColWidth%1").arg(c), FrgLstGrid->columnWidth(c));
    IniStore->WriteInteger(SecFragList, QStringLiteral("SortMode"), SortMode);
}

void TFragGrid::HeaderMouseDown(int column)
{
    FollowActiveDoc();
    if (!ActiveDoc()) return;
    // Leaving a selected-first order sets KeepOrder, so the press below sorts by the pressed
    // column ascending instead of reversing.
    if (ListOrder != -1) {
        ListOrder = -1;
        KeepOrder = true;
    }
    // A press on the sort column of an unkept list flips SortDirec; any other press sorts
    // ascending by the pressed column. Example: sorted by column 2, pressing 2 flips the
    // direction, and pressing 4 sets SortMode 4 and SortDirec 1.
    if (!KeepOrder && column == SortMode) {
        EnvData->SortDirec = -EnvData->SortDirec;
    } else {
        EnvData->SortDirec = 1;
        SortMode = column;
        KeepOrder = false;
    }
    UpdateList(true);
    // Lets the double click that follows this press do nothing; a row press clears it.
    HeaderClicked = true;
}

void TFragGrid::RowMouseDown(int row, Qt::KeyboardModifiers modifiers)
{
    FollowActiveDoc();
    TFragSet* doc = ActiveDoc();
    if (!doc) return;
    // A row press turns a selected-first list into a kept sorted list, so the rows stay still
    // while the selection changes.
    if (ListOrder != -1) {
        ListOrder = -1;
        KeepOrder = true;
    }
    // A press below the last row gives row -1, so only the repaint and the flag reset happen.
    if (TFragment* f = RowFragment(row)) {
        if (modifiers.testFlag(Qt::ControlModifier)) doc->SelectGroup(f->Groups[0], true);
        else doc->SelectAndShow(f);
        doc->GrpInfs->RepaintChanged(true);
    }
    FrgLstGrid->viewport()->update();
    HeaderClicked = false;
}

void TFragGrid::RunProperty()
{
    TAction* property = mMain ? mMain->Action(QStringLiteral("EditProperty")) : nullptr;
    if (!property) return;
    // OnUpdate runs first so that the enabled state is current before it is checked.
    if (property->OnUpdate) property->OnUpdate();
    if (property->isEnabled()) property->trigger();
}

void TFragGrid::FrgLstGridDblClick()
{
    FollowActiveDoc();
    TFragSet* doc = ActiveDoc();
    if (doc && !HeaderClicked) {
        // Shift is read from the live keyboard state, because the double-click handler is given no
        // modifiers.
        if (QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier)) {
            if (TFragment* single = doc->SingleSelected()) doc->OpenLink(single);
        } else {
            RunProperty();
        }
    }
    // Cleared in every case, so only the one double click right after a header press is skipped.
    HeaderClicked = false;
}

int TFragGrid::FirstSelectedRow() const
{
    const QHash<int, TFragment*> index = LiveIndex();
    for (int row = 0; row < mRowIds.size(); ++row)
        if (const TFragment* f = index.value(mRowIds[row]); IsFragListed(f) && f->Selected) return row;
    return -1;
}

void TFragGrid::SelectRow(int row)
{
    TFragSet* doc = ActiveDoc();
    TFragment* f = RowFragment(row);
    if (!doc || !f) return;
    FrgLstGrid->setCurrentCell(row, qMax(0, FrgLstGrid->currentColumn()));
    doc->SelectAndShow(f);
    FrgLstGrid->viewport()->update();
}

bool TFragGrid::FrgLstGridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Escape hands focus back to the main window even when there is no document, and the key is
    // consumed.
    if (key == Qt::Key_Escape) {
        if (mMain) {
            mMain->activateWindow();
            mMain->setFocus();
        }
        return true;
    }
    FollowActiveDoc();
    TFragSet* doc = ActiveDoc();
    if (!doc) return false;
    // -1 when nothing listed is selected: Up then does nothing, while Down moves to row 0 whenever
    // there is a row.
    int i = FirstSelectedRow();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers.testFlag(Qt::ShiftModifier)) {
            if (TFragment* single = doc->SingleSelected()) doc->OpenLink(single);
        } else if (!doc->ReadOnly && !doc->SelFrags->isEmpty()) {
            RunProperty();
        }
        // Return and Enter are not consumed, so the grid still receives them after the action.
        return false;
    case Qt::Key_Left:
        // Left moves focus to the group list box only while that list is docked here; otherwise
        // the grid keeps the key.
        if (mMain && mMain->GroupListDockedIn(this)) {
            mMain->GroupListBox->setFocus();
            return true;
        }
        return false;
    case Qt::Key_Up:
        // Steps stop at the ends: Up on row 0 selects row 0 again.
        if (i > 0) --i;
        if (i >= 0) SelectRow(i);
        return true;
    case Qt::Key_Down:
        if (i < int(mRowIds.size()) - 1) ++i;
        if (i >= 0) SelectRow(i);
        return true;
    default: return false;
    }
}

void TFragGrid::SetPanelHighlight(QFrame* panel, bool on)
{
    if (!panel) return;
    QPalette palette = panel->palette();
    // Turning the highlight off takes this window's Window colour, not the panel's, so an earlier
    // highlight is not carried over.
    palette.setColor(QPalette::Window, on ? palette.color(QPalette::Highlight) : this->palette().color(QPalette::Window));
    panel->setPalette(palette);
}

void TFragGrid::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows from the window system neither reload the settings nor rebuild the list.
    if (!event->spontaneous() && EnvData && IniStore) RunGuarded([this] { FormShow(); });
}

void TFragGrid::closeEvent(QCloseEvent* event)
{
    // Settings are saved before the base handler runs.
    if (EnvData && IniStore) RunGuarded([this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

void TFragGrid::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    // Deactivation clears the focus marker. Activation sets it when the grid has focus, and
    // otherwise moves focus to a group list docked here.
    if (!isActiveWindow()) {
        SetPanelHighlight(ListPanel, false);
        return;
    }
    if (FrgLstGrid->hasFocus()) SetPanelHighlight(ListPanel, true);
    else if (mMain && mMain->GroupListDockedIn(this)) mMain->GroupListBox->setFocus();
}

bool TFragGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FrgLstGrid) {
        if (event->type() == QEvent::FocusIn) SetPanelHighlight(ListPanel, true);
        else if (event->type() == QEvent::FocusOut) SetPanelHighlight(ListPanel, false);
        else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            bool handled = false;
            RunGuarded([&] { handled = FrgLstGridKeyDown(key->key(), key->modifiers()); });
            // A handled key is eaten; any other key goes on to the grid's own handling.
            return handled;
        }
        return false;
    }
    if (watched == mViewport) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Other buttons only bring the list up to date and fall through, so the grid still
            // gets them.
            if (mouse->button() != Qt::LeftButton) {
                FollowActiveDoc();
                return false;
            }
            // A row spans the grid's width, blank part right of the last column included.
            const int row = FrgLstGrid->rowAt(mouse->position().toPoint().y());
            // The press is not eaten, so the grid still moves its current cell, while RowMouseDown
            // changes the document's selection.
            RunGuarded([&] { RowMouseDown(row, mouse->modifiers()); });
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // Qt sends no second press with a double click, so nothing has to be skipped after it.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) RunGuarded([this] { FrgLstGridDblClick(); });
            // Every double click is eaten, so the grid's own double-click handling never runs.
            return true;
        }
    }
    return false;
}
