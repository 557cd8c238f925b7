#include "DocHooks.h"
#include "Envdata.h"
#include "FrgGrid.h"
#include "Fraglist.h"
#include "Fragset.h"
#include "GroupList.h"
#include "Grpinfs.h"
#include "SideViewsFixture.h"
#include "inistore.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

/**
 * Three listed cards whose columns sort differently (ID 0 "b" in group 2, ID 1 "c" in group 1,
 * ID 2 "a" without group), a junction and a card of a hidden group, which are not listed.
 */
class FragGridTest : public SideViews {
protected:
    void SetUp() override
    {
        SideViews::SetUp();
        StartWithDoc();
        if (HasFatalFailure()) return;
        AddFrag(*Doc, u"b"_s, {2, -1, -1, -1, -1, -1});
        AddFrag(*Doc, u"c"_s, {1, -1, -1, -1, -1, -1}, fkText, 200, 20);
        AddFrag(*Doc, u"a"_s, {0, -1, -1, -1, -1, -1}, fkText, 400, 20);
        AddFrag(*Doc, QString(), {1, -1, -1, -1, -1, -1}, fkJunction);
        AddFrag(*Doc, u"hidden"_s, {5, -1, -1, -1, -1, -1});
        Doc->GrpInfs->Slots[5].VS = false;
        EnsureFragGrid(*Form)->show();
        Settle();
        Refresh(*Doc);
    }

    QList<int> Ids() const { return FragGrid->RowIds(); }
    /** Paints the grid now, as an expose would. */
    void Paint() { FragGrid->FrgLstGrid->viewport()->grab(); }
    TFragment* Frag(int id) const { return Doc->Frags->FindByID(id); }

};

TEST_F(FragGridTest, SortOrdersAndHeaderClicks)
{
    // Sorted by group at first: group 1, group 2, then no group last.
    EXPECT_EQ(Ids(), (QList<int>{1, 0, 2}));
    struct Step {
        int Column;
        int Direction;
        QList<int> Rows;
    };
    const Step steps[] = {
        {2, 1, {2, 0, 1}},  // another column sorts ascending
        {2, -1, {1, 0, 2}}, // the same column again turns the order round
        {6, 1, {0, 1, 2}},
        {6, -1, {2, 1, 0}},
        {1, 1, {1, 0, 2}}, // all text cards: by group
    };
    for (const Step& s : steps) {
        FragGrid->HeaderMouseDown(s.Column);
        EXPECT_EQ(FragGrid->SortMode, s.Column);
        EXPECT_EQ(EnvData->SortDirec, s.Direction) << s.Column;
        EXPECT_EQ(Ids(), s.Rows) << s.Column;
        EXPECT_TRUE(FragGrid->FrgLstGrid->horizontalHeaderItem(s.Column)->font().bold());
    }

    // A click on the header itself.
    QHeaderView* header = FragGrid->FrgLstGrid->horizontalHeader();
    const int x = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(FragGrid->SortMode, 2);
    EXPECT_EQ(Ids(), (QList<int>{2, 0, 1}));
    EXPECT_FALSE(FragGrid->FrgLstGrid->horizontalHeaderItem(1)->font().bold());
}

TEST_F(FragGridTest, SelectedFirstOrderIsKeptUntilAHeaderClickSortsAscending)
{
    Frag(2)->Selected = true;
    Doc->UpdateSelection(false);
    FragGrid->ListOrder = 1;
    FragGrid->UpdateList(true);
    EXPECT_EQ(Ids(), (QList<int>{2, 1, 0}));

    // A row click keeps the order while the selection changes.
    FragGrid->RowMouseDown(2, {});
    EXPECT_TRUE(Frag(0)->Selected);
    EXPECT_FALSE(Frag(2)->Selected);
    EXPECT_TRUE(FragGrid->KeepOrder);
    FragGrid->UpdateList(true);
    EXPECT_EQ(Ids(), (QList<int>{2, 1, 0}));

    // The first click on the sort column sorts it ascending rather than turning it round.
    EnvData->SortDirec = -1;
    FragGrid->HeaderMouseDown(FragGrid->SortMode);
    EXPECT_EQ(EnvData->SortDirec, 1);
    EXPECT_FALSE(FragGrid->KeepOrder);
    EXPECT_EQ(Ids(), (QList<int>{1, 0, 2}));
}

TEST_F(FragGridTest, RowsFollowDeleteUndoAndRedoWithoutStalePointers)
{
    FragGrid->ListOrder = 1;
    FragGrid->UpdateList(true);
    FragGrid->RowMouseDown(0, {}); // kept order
    ASSERT_TRUE(FragGrid->KeepOrder);
    const int row = FragGrid->RowOfId(1);

    // Deleted and not yet refreshed: the row shows nothing rather than a freed card.
    Doc->SelectAndShow(Frag(1));
    Doc->DeleteSelected();
    EXPECT_EQ(FragGrid->RowFragment(row), nullptr);
    Paint();
    FragGrid->UpdateList(true);
    EXPECT_EQ(FragGrid->RowOfId(1), -1);
    EXPECT_EQ(Ids().size(), 2);

    // Undo brings new objects for every card; the rows find them by ID.
    Doc->Undo();
    Settle();
    ASSERT_NE(FragGrid->RowOfId(1), -1);
    for (int r = 0; r < Ids().size(); ++r) EXPECT_EQ(FragGrid->RowFragment(r), Frag(Ids()[r]));
    Paint();
    Doc->Redo();
    Settle();
    EXPECT_EQ(FragGrid->RowOfId(1), -1);
    Paint();

    // An undo that keeps the same cards keeps the order and follows the new objects.
    FragGrid->ListOrder = 1;
    FragGrid->UpdateList(true);
    FragGrid->RowMouseDown(0, {});
    const QList<int> kept = Ids();
    Doc->PushUndo();
    Frag(0)->TX = u"changed"_s;
    Doc->Undo();
    FragGrid->UpdateList(true);
    EXPECT_EQ(Ids(), kept);
    EXPECT_EQ(FragGrid->RowFragment(FragGrid->RowOfId(0))->TX, u"b"_s);
    Paint();
}

TEST_F(FragGridTest, AnotherDocumentIsNeverShownThroughOldRows)
{
    const int row = FragGrid->RowOfId(0);
    TFragSet* other = NewDoc();
    ASSERT_NE(other, Doc);
    EXPECT_EQ(FragGrid->RowFragment(row), nullptr);
    Paint();
    FragGrid->UpdateList(false);
    EXPECT_TRUE(Ids().isEmpty());
    EXPECT_EQ(FragGrid->FrgLstGrid->rowCount(), 1); // the header and one empty row
}

TEST_F(FragGridTest, HidingAGroupInTheGroupListTakesItsCardsOut)
{
    ASSERT_NE(FragGrid->RowOfId(1), -1);
    QListWidget* list = Form->GroupListBox;
    const QRect r = list->visualRect(list->model()->index(RowOfGroup(1), 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(6, r.center().y()));
    Settle();
    // The next tick of the refresh timer, with the program active.
    QApplication::setActiveWindow(Form);
    Settle();
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    Form->Timer1Timer();
    EXPECT_EQ(FragGrid->RowOfId(1), -1);
    EXPECT_EQ(Ids().size(), 2);
}

TEST_F(FragGridTest, CellTexts)
{
    TFragment* f = Frag(0);
    f->Groups = {3, 5, -1, -1, -1, -1};
    EXPECT_EQ(FragCellText(*f, 0), u"3,5"_s);
    f->Groups = {0, -1, -1, -1, -1, -1};
    EXPECT_EQ(FragCellText(*f, 0), u"無所属"_s);
    f->Groups = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(FragCellText(*f, 0), QString());
    EXPECT_EQ(FragCellText(*f, 1), u"断片"_s);
    f->LK = u"http://example.org/"_s;
    EXPECT_EQ(FragCellText(*f, 1), u"断片→"_s);
    f->Kind = fkPlate;
    EXPECT_EQ(FragCellText(*f, 1), u"表札"_s);
    f->Kind = fkImage;
    EXPECT_EQ(FragCellText(*f, 1), u"画像"_s);
    f->CT = FromQDateTime(QDateTime(QDate(2023, 4, 5), QTime(9, 7, 3)));
    EXPECT_EQ(FragCellText(*f, 3), u"23/04/05 09:07"_s);
    EXPECT_EQ(FragCellText(*f, 6), u"0"_s);
}

TEST_F(FragGridTest, UpAndDownStepThroughTheRows)
{
    Doc->SelectAll(false);
    Doc->UpdateSelection(false);
    // Nothing selected: Up does nothing, Down takes the first row.
    EXPECT_TRUE(FragGrid->FrgLstGridKeyDown(Qt::Key_Up, {}));
    EXPECT_EQ(Doc->SingleSelected(), nullptr);
    FragGrid->FrgLstGridKeyDown(Qt::Key_Down, {});
    EXPECT_EQ(Doc->SingleSelected(), Frag(Ids()[0]));
    FragGrid->FrgLstGridKeyDown(Qt::Key_Up, {});
    EXPECT_EQ(Doc->SingleSelected(), Frag(Ids()[0]));
    for (int i = 0; i < 4; ++i) FragGrid->FrgLstGridKeyDown(Qt::Key_Down, {});
    EXPECT_EQ(Doc->SingleSelected(), Frag(Ids().last()));
    EXPECT_EQ(FragGrid->FrgLstGrid->currentRow(), Ids().size() - 1);
}

TEST_F(FragGridTest, CtrlClickSelectsTheRowsGroupAndHooksMoveTheCurrentRow)
{
    FragGrid->RowMouseDown(FragGrid->RowOfId(2), Qt::ControlModifier);
    // Group 0: every visible card without group.
    Doc->UpdateSelection(false);
    EXPECT_EQ(Doc->SelFrags->Count(), 1);
    EXPECT_TRUE(Frag(2)->Selected);

    DocHooks().SelectInFragList(Frag(0));
    EXPECT_EQ(FragGrid->FrgLstGrid->currentRow(), FragGrid->RowOfId(0));
    DocHooks().SelectGroupInFragList(1);
    EXPECT_EQ(FragGrid->FrgLstGrid->currentRow(), FragGrid->RowOfId(1));
}

TEST_F(FragGridTest, ColumnWidthsAndSortColumnAreKeptOverAClose)
{
    FragGrid->FrgLstGrid->setColumnWidth(2, 333);
    FragGrid->HeaderMouseDown(4);
    FragGrid->close();
    EXPECT_EQ(IniStore->ReadInteger(u"FragList"_s, u"ColWidth2"_s, 0), 333);
    EXPECT_EQ(IniStore->ReadInteger(u"FragList"_s, u"SortMode"_s, 0), 4);
    FragGrid->FrgLstGrid->setColumnWidth(2, 50);
    FragGrid->SortMode = 0;
    EnsureFragGrid(*Form)->show();
    Settle();
    EXPECT_EQ(FragGrid->FrgLstGrid->columnWidth(2), 333);
    EXPECT_EQ(FragGrid->SortMode, 4);
}

TEST_F(FragGridTest, APressRightOfTheLastColumnSelectsTheRow)
{
    // A row spans the grid's width: a press in the blank part right of the last column counts.
    FragGrid->HeaderMouseDown(6); // rows by ID: 0, 1, 2
    QTableWidget* grid = FragGrid->FrgLstGrid;
    FragGrid->resize(900, 300);
    for (int c = 0; c < grid->columnCount(); ++c) grid->setColumnWidth(c, 40);
    Settle();
    const QRect row1 = grid->visualRect(grid->model()->index(1, grid->columnCount() - 1));
    const QPoint blank(grid->viewport()->width() - 4, row1.center().y());
    ASSERT_GT(blank.x(), row1.right());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, blank);
    Settle();
    EXPECT_TRUE(Frag(1)->Selected);
    EXPECT_FALSE(Frag(0)->Selected);
}

TEST_F(FragGridTest, TheGroupListDockedHereShowsWhichListHasTheFocus)
{
    Form->DockGroupListToFragList();
    Settle();
    ASSERT_TRUE(Form->GroupListDockedIn(FragGrid));
    QListWidget* list = Form->GroupListBox;
    // The frame's left edge, half-way down the list.
    auto frameColour = [&] { return list->grab().toImage().pixelColor(0, list->height() / 2); };
    const QColor highlight = FragGrid->palette().color(QPalette::Active, QPalette::Highlight);
    FragGrid->activateWindow();
    list->setFocus();
    Settle();
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(frameColour(), highlight);
    FragGrid->FrgLstGrid->setFocus();
    Settle();
    EXPECT_NE(frameColour(), highlight);
    // Docked in the main window, the list has no marker.
    Form->DockGroupList(3);
    Form->activateWindow();
    list->setFocus();
    Settle();
    EXPECT_NE(frameColour(), highlight);
}

TEST_F(FragGridTest, CellsPaintByKindAndSelection)
{
    Frag(0)->BG = 0x0000FF; // red, unselected
    Frag(1)->Selected = true;
    Doc->UpdateSelection(false);
    FragGrid->HeaderMouseDown(6); // rows by ID: 0, 1, 2
    const QImage image = FragGrid->FrgLstGrid->viewport()->grab().toImage();
    QTableWidget* grid = FragGrid->FrgLstGrid;
    auto at = [&](int row, int column) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        return image.pixelColor(r.right() - 3, r.center().y());
    };
    EXPECT_EQ(at(0, 2), ToQColor(0x0000FF));
    EXPECT_EQ(at(1, 2), ToQColor(EnvData->SelFrgBG));
    EXPECT_EQ(at(1, 3), ToQColor(EnvData->SelFrgBG));
    EXPECT_EQ(at(0, 3), ToQColor(clWindow));
}

} // namespace
