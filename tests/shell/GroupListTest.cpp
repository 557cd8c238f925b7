/*
 * Drives the main window's group list against one document built by the fixture, and checks row
 * texts, check boxes, group moves, drops and the popup commands. Each test acts through the list,
 * its menu or the keyboard, then reads the document's group table and undo count: the shown flags,
 * member counts and current group. The list and the table must therefore agree after every Settle
 * or Refresh. The read-only cases fix the rule that a read-only document can still show and hide
 * groups but never move them. The last test checks the row and group numbering on its own.
 */
#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragset.h"
#include "GroupList.h"
#include "Grpinfs.h"
#include "SideViewsFixture.h"

#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <functional>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

/**
 * A document with groups of every kind: 3 with 12 cards, 7 and 9 empty, 2 with a name plate,
 * 5 nested in 6, 4 hidden, 100 with one card, and no card without group.
 */
class GroupListTest : public SideViews {
protected:
    // Builds the layout every test counts on: 12 cards in group 3, a plate and one card in 2, one
    // card in both 5 and 6, one in 4 and one in 100. Groups 1 and 7 to 99 stay empty. The early
    // return after a fatal failure keeps the steps below from running without a document.
    void SetUp() override
    {
        SideViews::SetUp();
        StartWithDoc();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 12; ++i) AddFrag(*Doc, u"c%1"_s.arg(i), {3, -1, -1, -1, -1, -1});
        Plate = AddFrag(*Doc, u"見出し"_s, {2, -1, -1, -1, -1, -1}, fkPlate);
        Plate->BG = 0x00FF00;
        AddFrag(*Doc, u"plated"_s, {2, -1, -1, -1, -1, -1});
        AddFrag(*Doc, u"nested"_s, {5, 6, -1, -1, -1, -1});
        AddFrag(*Doc, u"hidden"_s, {4, -1, -1, -1, -1, -1});
        AddFrag(*Doc, u"last"_s, {100, -1, -1, -1, -1, -1});
        // Group 4 is hidden only after its card is added, so it has a member but its shown flag is
        // false; Refresh then rewrites the rows from this table.
        Doc->GrpInfs->Slots[4].VS = false;
        Doc->GrpInfs->CurGroup = 3;
        Refresh(*Doc);
    }

    QListWidget* List() const { return Form->GroupListBox; }
    QString Row(int row) const { return List()->item(row)->text(); }
    /** A click in the check-box column of the group's row. */
    void ClickBox(int g, Qt::KeyboardModifiers modifiers = {})
    {
        // x = 6 falls in the check-box column at the row's left edge, and y is the row's centre,
        // so the click lands on the box and not on the text.
        const QRect r = List()->visualRect(List()->model()->index(RowOfGroup(g), 0));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, QPoint(6, r.center().y()));
        Settle();
    }
    /** A double click as the platform sends it: a click, then the double click and its release. */
    void DoubleClick(QPoint p)
    {
        // The separate first click matters on a box: together with the double click it makes two
        // toggles, so a double-clicked box ends as it was, with two undo points.
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(List()->viewport(), Qt::LeftButton, {}, p);
        Settle();
    }
    /** Alt+Up typed into the focused list; false when the platform gives the list no focus. */
    bool AltUpInFocusedList()
    {
        Form->activateWindow();
        List()->setFocus();
        Settle();
        // Some platforms give no focus to a window during a test run; callers skip then rather
        // than fail.
        if (!List()->hasFocus()) return false;
        QTest::keyClick(List(), Qt::Key_Up, Qt::AltModifier);
        Settle();
        return true;
    }
    std::vector<int> ShownGroups() const
    {
        std::vector<int> shown;
        // Slots are indexed by group number, so the result lists shown groups in ascending order,
        // which the expectations compare element by element.
        for (int g = 0; g < GroupSlotCount; ++g)
            if (Doc->GrpInfs->Slots[size_t(g)].VS) shown.push_back(g);
        return shown;
    }

    // Kept so tests can read the plate's z-order after the list raises it.
    TFragment* Plate = nullptr;
};

TEST_F(GroupListTest, RowsShowCountsNamesAndTheNoGroupRow)
{
    struct Case {
        bool HideBlank;
        int Group;
        QString Text;
        bool Hidden;
    };
    // A row is the member count right-aligned in three places, or ___ when empty, then the group's
    // name. Group 2 takes its plate's text as its name and counts 2 members, the plate and the
    // card "plated".
    const Case cases[] = {
        {false, 3, u" 12: グループ  3"_s, false},
        {false, 7, u"___: グループ  7"_s, false},
        {false, 2, u"  2: 見出し"_s, false},
        {false, 5, u"  1: グループ  5"_s, false},
        {false, 6, u"  1: グループ  6"_s, false},
        {false, 4, u"  1: グループ  4"_s, false}, // hidden groups keep their row
        {false, 100, u"  1: グループ 100"_s, false},
        {false, 0, u"___: 無所属"_s, false},
        {true, 3, u" 12: グループ  3"_s, false},
        {true, 7, QString(), true},
        {true, 9, QString(), true},
        {true, 0, u"___: 無所属"_s, false}, // the no-group row is never left out
    };
    for (const Case& c : cases) {
        // The option is toggled only when it differs, so the cases can run in HideBlank order
        // without a reset between them.
        if (EnvData->HideBlkGrpItem != c.HideBlank) Form->GroupList->GListHideBlkItemClick();
        EXPECT_EQ(Row(RowOfGroup(c.Group)), c.Text) << c.Group << " hide " << c.HideBlank;
        EXPECT_EQ(List()->isRowHidden(RowOfGroup(c.Group)), c.Hidden) << c.Group << " hide " << c.HideBlank;
    }
    // 101 rows: one for each of groups 1 to 100 plus the no-group row, whether or not some rows
    // are hidden.
    EXPECT_EQ(List()->count(), 101);
    EXPECT_EQ(List()->currentRow(), RowOfGroup(3));
}

TEST_F(GroupListTest, HidingEmptyRowsMovesTheSelectionToTheNextRowShown)
{
    Doc->GrpInfs->CurGroup = 7;
    Refresh(*Doc);
    // Row 6, because group g sits at row g - 1.
    ASSERT_EQ(List()->currentRow(), 6);
    Form->GroupList->GListHideBlkItemClick();
    EXPECT_TRUE(EnvData->HideBlkGrpItem);
    // Groups 7, 8 and 9 are empty: the selection goes down to group 100, the next row shown.
    EXPECT_EQ(Doc->GrpInfs->CurGroup, 100);
    // Group 100 is row 99 by the same rule.
    EXPECT_EQ(List()->currentRow(), 99);
}

TEST_F(GroupListTest, CheckBoxClicksToggleWithOneUndoPointEach)
{
    // Each click should add exactly one undo point, counted from here.
    const int undo = Doc->UndoCount;
    ClickBox(3);
    EXPECT_FALSE(Doc->GrpInfs->Slots[3].VS);
    EXPECT_TRUE(Doc->Modified);
    EXPECT_EQ(Doc->UndoCount, undo + 1);

    // Shift on a shown group hides every group, itself included.
    ClickBox(2, Qt::ShiftModifier);
    EXPECT_TRUE(ShownGroups().empty());
    EXPECT_EQ(Doc->UndoCount, undo + 2);
    // Shift on a hidden group shows it alone.
    ClickBox(6, Qt::ShiftModifier);
    EXPECT_EQ(ShownGroups(), std::vector<int>{6});

    // Undo goes back one click at a time: first the Shift show, then the Shift hide, which brings
    // back the state left by the first click, then the first click itself.
    Doc->Undo();
    EXPECT_TRUE(ShownGroups().empty());
    Doc->Undo();
    EXPECT_FALSE(Doc->GrpInfs->Slots[3].VS);
    EXPECT_TRUE(Doc->GrpInfs->Slots[2].VS);
    Doc->Undo();
    EXPECT_TRUE(Doc->GrpInfs->Slots[3].VS);
}

TEST_F(GroupListTest, ADoubleClickOnACheckBoxOnlyToggles)
{
    // The rect is taken before the double click; the rows do not move.
    const QRect r = List()->visualRect(List()->model()->index(RowOfGroup(3), 0));
    Doc->SelectAll(false);
    const int undo = Doc->UndoCount;
    DoubleClick(QPoint(6, r.center().y()));
    // Both clicks toggled; the double click selected nothing.
    EXPECT_TRUE(Doc->GrpInfs->Slots[3].VS);
    // Group 3 is shown again with two undo points: two toggles starting from shown.
    EXPECT_EQ(Doc->UndoCount, undo + 2);
    EXPECT_TRUE(Doc->SelFrags->isEmpty());

    // On the text a double click selects the group's cards.
    DoubleClick(r.center());
    // The selection set is rebuilt before counting; 12 is group 3's member count.
    Doc->UpdateSelection(false);
    EXPECT_EQ(Doc->SelFrags->Count(), 12);
}

TEST_F(GroupListTest, AltUpAndDownSwapTheCurrentGroupSkippingEmptyOnesWhenHidden)
{
    struct Case {
        bool HideBlank;
        int From;
        bool Up;
        int To;
    };
    // Without hiding, up from 1 and down from 100 stay put at the ends. With empty rows hidden,
    // groups 1 and 7 to 99 drop out, so 6 and 100 become neighbours and 2 has nothing above it to
    // swap with.
    const Case cases[] = {
        {false, 3, true, 2},   {false, 3, false, 4}, {false, 1, true, 1},   {false, 100, false, 100},
        {true, 5, false, 6},   {true, 6, false, 100}, {true, 100, true, 6}, {true, 2, true, 2},
    };
    for (const Case& c : cases) {
        EnvData->HideBlkGrpItem = c.HideBlank;
        // The probe keeps the From group non-empty and shows that members follow their group.
        // Moves persist from case to case, so only the current group and the probe are checked.
        TFragment* probe = AddFrag(*Doc, u"probe"_s, {c.From, -1, -1, -1, -1, -1});
        Doc->GrpInfs->CurGroup = c.From;
        Refresh(*Doc);
        c.Up ? Form->GroupList->GListUpItemClick() : Form->GroupList->GListDownItemClick();
        EXPECT_EQ(Doc->GrpInfs->CurGroup, c.To) << c.From << (c.Up ? " up" : " down");
        // The members go with their group, and the list keeps the moved group selected.
        EXPECT_EQ(probe->Groups[0], c.To) << c.From;
        EXPECT_EQ(List()->currentRow(), RowOfGroup(c.To)) << c.From;
        // Removing the probe and recounting keeps it out of the next case's counts.
        Doc->DeleteFragment(probe);
        Doc->UpdateGroups();
    }
}

TEST_F(GroupListTest, AltUpShortcutWorksWhileTheListHasTheFocus)
{
    if (!AltUpInFocusedList()) GTEST_SKIP() << "no keyboard focus on this platform";
    // Alt+Up swapped group 3 with 2; the first card, c0, went with it.
    EXPECT_EQ(Doc->GrpInfs->CurGroup, 2);
    EXPECT_EQ(Doc->Frags->first()->Groups[0], 2);
}

TEST_F(GroupListTest, AltUpAndDownComeBackAfterThePopupOfAReadOnlyDocument)
{
    QMenu* popup = Form->GlistPopupMenu;
    Doc->ReadOnly = true;
    // Opening the popup on a read-only document disables the move items, the same actions the
    // Alt+Up and Alt+Down shortcuts run.
    popup->popup(List()->mapToGlobal(QPoint(20, 20)));
    Settle();
    EXPECT_FALSE(Form->GroupList->GListUpItem->isEnabled()) << "the menu offers no move";
    popup->hide();
    Settle();
    // The shortcuts outlive the menu: a writable document moves its groups with them again.
    Doc->ReadOnly = false;
    // They are enabled again without reopening the menu, so the shortcuts work as soon as the
    // document is writable.
    EXPECT_TRUE(Form->GroupList->GListUpItem->isEnabled());
    EXPECT_TRUE(Form->GroupList->GListDownItem->isEnabled());
    if (!AltUpInFocusedList()) GTEST_SKIP() << "no keyboard focus on this platform";
    EXPECT_EQ(Doc->GrpInfs->CurGroup, 2);
}

TEST_F(GroupListTest, RowDropsStayInsideTheGroupTable)
{
    Doc->GrpInfs->CurGroup = 3;
    // The no-group row takes no drop: the current group would become 101.
    EXPECT_FALSE(Form->GroupList->GroupListDragAcceptable(NoGroupRow));
    Form->GroupList->GroupListBoxDragDrop(NoGroupRow);
    EXPECT_EQ(Doc->GrpInfs->CurGroup, 3);

    // A drop on group 9's row moves the current group there, carrying all 12 cards and leaving
    // group 3 empty.
    EXPECT_TRUE(Form->GroupList->GroupListDragAcceptable(RowOfGroup(9)));
    Form->GroupList->GroupListBoxDragDrop(RowOfGroup(9));
    EXPECT_EQ(Doc->GrpInfs->CurGroup, 9);
    EXPECT_EQ(Doc->GrpInfs->Slots[9].Count, 12);
    EXPECT_TRUE(Doc->GrpInfs->Slots[3].Empty);
}

TEST_F(GroupListTest, AReadOnlyDocumentKeepsItsGroupsWhereTheyAre)
{
    Doc->ReadOnly = true;
    Doc->Modified = false;
    const int undo = Doc->UndoCount;
    Form->GroupList->GListUpItemClick();
    Form->GroupList->GListDownItemClick();
    EXPECT_FALSE(Form->GroupList->GroupListDragAcceptable(RowOfGroup(9)));
    Form->GroupList->GroupListBoxDragDrop(RowOfGroup(9));
    Settle();
    EXPECT_EQ(Doc->GrpInfs->CurGroup, 3);
    EXPECT_EQ(Doc->GrpInfs->Slots[3].Count, 12);
    EXPECT_EQ(Doc->GrpInfs->Slots[2].Count, 2);
    EXPECT_TRUE(Doc->GrpInfs->Slots[9].Empty);
    EXPECT_EQ(Doc->UndoCount, undo);
    EXPECT_FALSE(Doc->Modified);

    // The show and hide items stay enabled because they change only shown flags, which a read-only
    // document still allows.
    Form->GroupList->GlistPopupMenuPopup();
    EXPECT_FALSE(Form->GroupList->GListUpItem->isEnabled());
    EXPECT_FALSE(Form->GroupList->GListDownItem->isEnabled());
    for (QAction* show : {Form->GroupList->GListShowAllItem, Form->GroupList->GListNotBlankItem, Form->GroupList->GListClrAllItem})
        EXPECT_TRUE(show->isEnabled()) << qPrintable(show->objectName());
}

TEST_F(GroupListTest, AReadOnlyDocumentStillShowsAndHidesItsGroups)
{
    // Every group is shown at the start but 4 (hidden); 7, 8, 9 and 0 are empty.
    std::vector<int> all(static_cast<size_t>(GroupSlotCount));
    // Erasing by index works because all holds 0 upward, so index equals group number: erasing
    // index 4 removes group 4, and index 3 still holds group 3.
    std::iota(all.begin(), all.end(), 0);
    std::vector<int> allBut4 = all;
    allBut4.erase(allBut4.begin() + 4);
    std::vector<int> allBut3And4 = allBut4;
    allBut3And4.erase(allBut3And4.begin() + 3);
    struct Case {
        const char* Path;
        std::function<void()> Act;
        std::vector<int> Shown;
    };
    // Ctrl+Enter toggles current group 3 like its check box, and Shift+Enter on the shown group 3
    // hides all. Showing those with members includes group 4 because it has a card.
    const Case cases[] = {
        {"check box", [&] { ClickBox(3); }, allBut3And4},
        {"check box with Shift", [&] { ClickBox(4, Qt::ShiftModifier); }, {4}},
        {"Ctrl+Enter", [&] { QTest::keyClick(List(), Qt::Key_Return, Qt::ControlModifier); }, allBut3And4},
        {"Shift+Enter", [&] { QTest::keyClick(List(), Qt::Key_Return, Qt::ShiftModifier); }, {}},
        {"show all", [&] { Form->GroupList->GListDispItemClick(0); }, all},
        {"show those with members", [&] { Form->GroupList->GListDispItemClick(1); }, {2, 3, 4, 5, 6, 100}},
        {"hide all", [&] { Form->GroupList->GListDispItemClick(2); }, {}},
    };
    Doc->ReadOnly = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        // Each case starts from the same flags and current group, so no case depends on the one
        // before.
        for (int g = 0; g < GroupSlotCount; ++g) Doc->GrpInfs->Slots[size_t(g)].VS = g != 4;
        Doc->GrpInfs->CurGroup = 3;
        Refresh(*Doc);
        Doc->Modified = false;
        const int undo = Doc->UndoCount;
        c.Act();
        Settle();
        EXPECT_EQ(ShownGroups(), c.Shown);
        EXPECT_TRUE(Doc->Modified);
        // Exactly one undo point, even when a command sets many flags.
        EXPECT_EQ(Doc->UndoCount, undo + 1);
        // Only the shown flags changed.
        EXPECT_TRUE(Doc->ReadOnly);
        EXPECT_EQ(Doc->GrpInfs->Slots[3].Count, 12);
        EXPECT_EQ(Doc->GrpInfs->Slots[2].Count, 2);
    }
}

TEST_F(GroupListTest, ShowItemsSetEveryShownFlagInOneUndoStep)
{
    const int undo = Doc->UndoCount;
    Form->GroupList->GListDispItemClick(1);
    EXPECT_EQ(ShownGroups(), (std::vector<int>{2, 3, 4, 5, 6, 100}));
    Form->GroupList->GListDispItemClick(2);
    EXPECT_TRUE(ShownGroups().empty());
    Form->GroupList->GListDispItemClick(0);
    // Every slot is shown, the no-group slot included, after three commands and three undo points.
    EXPECT_EQ(ShownGroups().size(), size_t(GroupSlotCount));
    EXPECT_EQ(Doc->UndoCount, undo + 3);
}

TEST_F(GroupListTest, NewFragmentsTakeTheCurrentGroupEvenBeforeTheRowsAreRewritten)
{
    ASSERT_TRUE(DocHooks().GroupListVisible());
    // A current group set by the document (undo, a file) before any refresh of the list.
    Doc->GrpInfs->CurGroup = 5;
    Doc->SelectAll(false);
    Doc->UpdateSelection(false);
    EXPECT_EQ(Doc->CurrentGroup(), 5);
    Doc->GrpInfs->CurGroup = 0;
    EXPECT_EQ(Doc->CurrentGroup(), 0);

    // And a row chosen in the list becomes the current group at once.
    List()->setCurrentRow(RowOfGroup(7));
    EXPECT_EQ(Doc->GrpInfs->CurGroup, 7);
    EXPECT_EQ(Doc->CurrentGroup(), 7);
}

TEST_F(GroupListTest, ClickingARowRaisesTheGroupsPlate)
{
    const int before = Plate->ZOrder;
    List()->setCurrentRow(RowOfGroup(2));
    EXPECT_EQ(Doc->GrpInfs->CurGroup, 2);
    EXPECT_GT(Plate->ZOrder, before);
    // The plate rises to the top: its z-order equals the document's counter after the row change.
    EXPECT_EQ(Plate->ZOrder, Doc->ZCounter);
}

TEST_F(GroupListTest, WithoutADocumentEveryRowIsBlank)
{
    // CloseNoAsk and Modified false let the window close without a save prompt, leaving no
    // document open.
    Doc->CloseNoAsk = true;
    Doc->Modified = false;
    Form->DocWindows().first()->CloseWindow();
    Settle();
    // Called directly to rewrite the rows for the case with no document.
    Form->UpdateGroupList();
    for (int row = 0; row < List()->count(); ++row) {
        EXPECT_TRUE(Row(row).isEmpty());
        EXPECT_TRUE(List()->isRowHidden(row));
    }
    EXPECT_EQ(List()->currentRow(), 0);
}

TEST_F(GroupListTest, PopupChecksFollowThePlacementAndTheHideOption)
{
    // Placement 4 checks the Right item.
    Form->DockGroupList(4);
    Form->GroupList->GlistPopupMenuPopup();
    EXPECT_TRUE(Form->GroupList->GListRightItem->isChecked());
    EXPECT_FALSE(Form->GroupList->GListLeftItem->isChecked());
    EXPECT_TRUE(Form->GroupList->GListNotBlankItem->isVisible());
    Form->GroupList->GListHideBlkItemClick();
    Form->FloatGroupList();
    Form->GroupList->GlistPopupMenuPopup();
    EXPECT_TRUE(Form->GroupList->GListFloatItem->isChecked());
    EXPECT_FALSE(Form->GroupList->GListRightItem->isChecked());
    // With empty rows hidden, the item that shows only groups with members is itself hidden.
    EXPECT_FALSE(Form->GroupList->GListNotBlankItem->isVisible());
    EXPECT_TRUE(Form->GroupList->GListHideBlkItem->isChecked());
}

TEST(GroupListRows, RowAndGroupNumbersMapBothWays)
{
    // Group g sits at row g - 1, and the no-group row maps back to group 0.
    EXPECT_EQ(GroupOfRow(0), 1);
    EXPECT_EQ(GroupOfRow(99), 100);
    EXPECT_EQ(GroupOfRow(NoGroupRow), 0);
    EXPECT_EQ(RowOfGroup(0), NoGroupRow);
    // Out-of-range groups are clamped: -1 goes to the no-group row, and 101 goes to row 99, the
    // last group's row.
    EXPECT_EQ(RowOfGroup(-1), NoGroupRow);
    EXPECT_EQ(RowOfGroup(1), 0);
    EXPECT_EQ(RowOfGroup(100), 99);
    EXPECT_EQ(RowOfGroup(101), 99);
}

} // namespace
