/*
 * Tests the document's selection, hit testing, group queries, placement of new fragments, link
 * lookup, connection gathering, anchor jumps, focus and grouping, each against a fresh
 * SelectionTest document. A test adds cards with Card, usually calls UpdateGroups so the group
 * table knows its members, then calls one document method and checks fragment flags, the SelFrags
 * list, group slot flags or scroll positions. Select sets exactly the given fragments and rebuilds
 * the selection, so SelFrags comes back in the document's own order rather than the order given.
 * Tests made with a window depend on the 400 x 300 client and on scroll ranges of sheet size + 20.
 */
#include "SelectionEnv.h"

#include "grpframe.h"

namespace {

// Copies SelFrags in its current order into a QList, so a whole expected selection can be compared
// in one EXPECT_EQ.
QList<TFragment*> SelectedList(const TFragSet& doc)
{
    return QList<TFragment*>(doc.SelFrags->cbegin(), doc.SelFrags->cend());
}

} // namespace

TEST_F(SelectionTest, HitTestTakesTheTopmostVisibleFragment)
{
    MakeDoc(false);
    TFragment* under = Card(10, 10, {}, 50, 50);
    TFragment* over = Card(30, 30, {}, 50, 50);
    TFragment* hidden = Card(100, 100);
    hidden->Shown = false;
    // Cards cover [x, x + w), so under spans 10..59 and over spans 30..79; at (40,40) both match
    // and the card made later, over, is returned.
    struct Case { int x, y; TFragment* expected; };
    const Case cases[] = {
        {15, 15, under}, {40, 40, over}, {59, 59, over}, {79, 79, over},
        {80, 80, nullptr},  // right and bottom edges are outside
        {110, 110, nullptr}, // hidden
    };
    for (const Case& c : cases) EXPECT_EQ(Doc->HitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(SelectionTest, HitTestFindsADockedPlateOnlyThroughItsFrameLabel)
{
    MakeDoc(false);
    TFragment* plate = Build->Plate(4);
    plate->Shown = true;
    plate->Rect = plate->WinRect = TRect(10, 10, 60, 30);
    Card(20, 40, {4});
    Doc->UpdateGroups();
    plate->Docked = true;
    TGrpFrame* frame = Doc->GrpInfs->Slots[4].Frame;
    frame->SetBoundsRect(TRect(100, 100, 300, 300));
    frame->SetVisible(true);
    // The label rect is relative to the frame's top-left, so in client coordinates it spans
    // 110..160 x 100..120: (115,105) lies inside it and (165,105) lies just past its right edge.
    frame->LabelRect = TRect(10, 0, 60, 20);

    // Once docked, the plate no longer answers at its own rect.
    EXPECT_EQ(Doc->HitTest(15, 15), nullptr);
    EXPECT_EQ(Doc->HitTest(115, 105), nullptr);
    // Before this flag is set, the label does not find the plate either, as the previous check
    // shows.
    EnvData->PlateOnGFrame = true;
    EXPECT_EQ(Doc->HitTest(115, 105), plate);
    EXPECT_EQ(Doc->HitTest(165, 105), nullptr);
}

TEST_F(SelectionTest, UpdateSelectionListsInReadingOrderAndFlagsGroups)
{
    MakeDoc(false);
    TFragment* right = Card(300, 10, {2});
    TFragment* lower = Card(10, 200, {1});
    TFragment* upper = Card(10, 10, {1, 2});
    Card(500, 10, {2});
    Doc->UpdateGroups();
    right->Selected = lower->Selected = upper->Selected = true;

    // The return value is the number of selected fragments.
    EXPECT_EQ(Doc->UpdateSelection(false), 3);
    // Both cards at x 10 come first (the higher one first) and the card at x 300 comes last,
    // although it is as high as upper: the order goes by left edge before top.
    EXPECT_EQ(SelectedList(*Doc), (QList<TFragment*>{upper, lower, right}));
    const TGrpInf& g1 = Doc->GrpInfs->Slots[1];
    const TGrpInf& g2 = Doc->GrpInfs->Slots[2];
    EXPECT_TRUE(g1.SomeSelected);
    EXPECT_TRUE(g1.AllSelected);
    EXPECT_TRUE(g2.SomeSelected);
    // Group 2 holds right, upper and the unselected card at x 500.
    EXPECT_FALSE(g2.AllSelected); // 2 of its 3 members
    // Slot 0 holds the fragments without a group, and every card here has one.
    EXPECT_FALSE(Doc->GrpInfs->Slots[0].SomeSelected);
    EXPECT_TRUE(EnvData->ListDirty);
}

TEST_F(SelectionTest, DeselectingTheLastFragmentClearsTheSearchMarks)
{
    MakeDoc(false);
    TFragment* a = Card(10, 10);
    Doc->UpdateGroups();
    a->SearchHit = true;
    EnvData->SearchText = QStringLiteral("abc");
    Doc->UpdateSelection(false); // nothing was selected before: marks stay
    EXPECT_TRUE(a->SearchHit);
    EXPECT_EQ(EnvData->SearchText, QStringLiteral("abc"));

    Select({a});
    // Going from one selected fragment to none clears each SearchHit flag and the search text.
    Select({});
    EXPECT_FALSE(a->SearchHit);
    EXPECT_TRUE(EnvData->SearchText.isEmpty());
}

TEST_F(SelectionTest, SelectByRectAddsWhatLiesInsideTheBand)
{
    MakeDoc(false);
    TFragment* inside = Card(10, 10, {}, 20, 20);
    TFragment* edge = Card(40, 10, {}, 20, 20);   // right edge 60 lies on the band's edge
    TFragment* outside = Card(200, 200, {}, 20, 20);
    TFragment* kept = Card(300, 300, {}, 20, 20);
    Doc->UpdateGroups();
    Select({kept});

    struct Case { bool frameAll; bool edgeSelected; };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        // Resetting to kept on each pass stops the first case's additions from carrying over into
        // the second.
        Select({kept});
        EnvData->FrameAllSelect = c.frameAll;
        // The band covers 0..60 x 0..40. inside (10..30) lies wholly within it, edge (40..60) ends
        // exactly on its right edge, and outside and kept lie far beyond it.
        Doc->SelectByRect(0, 0, 60, 40);
        EXPECT_TRUE(inside->Selected);
        EXPECT_EQ(edge->Selected, c.edgeSelected) << c.frameAll;
        EXPECT_FALSE(outside->Selected);
        EXPECT_TRUE(kept->Selected) << "the band only adds";
    }
}

TEST_F(SelectionTest, TinyBandsCountAsAClick)
{
    MakeDoc(false);
    TFragment* a = Card(2, 2, {}, 4, 2);
    Doc->UpdateGroups();
    // 8 x 8 = 64 is treated as a click, which does not pick a even though a lies inside the band.
    Doc->SelectByRect(0, 0, 8, 8); // 64 square pixels
    EXPECT_FALSE(a->Selected);
    // 13 x 5 = 65 is one pixel over the bound, so this one acts as a band and takes in a.
    Doc->SelectByRect(0, 0, 13, 5); // 65
    EXPECT_TRUE(a->Selected);
}

TEST_F(SelectionTest, SelectGroupSelectsExactlyTheVisibleMembers)
{
    MakeDoc(false);
    TFragment* loose = Card(10, 10);
    TFragment* inner = Card(100, 10, {3});
    TFragment* nested = Card(200, 10, {5, 3});
    TFragment* hiddenMember = Card(300, 10, {3});
    hiddenMember->Shown = false;
    Doc->UpdateGroups();

    Doc->SelectGroup(3, false);
    EXPECT_FALSE(loose->Selected);
    EXPECT_TRUE(inner->Selected);
    EXPECT_TRUE(nested->Selected); // member at an outer position
    EXPECT_FALSE(hiddenMember->Selected);
    EXPECT_GT(inner->ZOrder, loose->ZOrder);

    // Passing false drops the earlier selection: inner, picked by the group 3 call, ends up
    // unselected.
    Doc->SelectGroup(0, false); // the fragments without group
    EXPECT_TRUE(loose->Selected);
    EXPECT_FALSE(inner->Selected);
}

TEST_F(SelectionTest, SelectGroupIgnoresNumbersOutsideTheTable)
{
    MakeDoc(false);
    TFragment* a = Card(10, 10, {3});
    Doc->UpdateGroups();
    Select({a});
    // Slots run 0..100, so every number here lies outside the table; even with true as the second
    // argument, the selection of a stays as it was.
    for (int g : {-1, -5, 101, 1000}) {
        Doc->SelectGroup(g, true);
        EXPECT_TRUE(a->Selected) << g;
        EXPECT_EQ(Doc->SelFrags->Count(), 1) << g;
    }
}

TEST_F(SelectionTest, SelectAllAndSelectByColourSkipHiddenFragments)
{
    MakeDoc(false);
    TFragment* red = Card(10, 10);
    TFragment* blue = Card(100, 10);
    TFragment* hiddenRed = Card(200, 10);
    red->BG = hiddenRed->BG = 0x0000FF;
    blue->BG = 0xFF0000;
    hiddenRed->Shown = false;
    Doc->UpdateGroups();

    // SelectAll skips the hidden card.
    Doc->SelectAll(true);
    EXPECT_TRUE(red->Selected && blue->Selected);
    EXPECT_FALSE(hiddenRed->Selected);

    // Selecting by colour replaces the selection: blue is dropped and the hidden card of the same
    // colour is not taken.
    Doc->SelectByBackColor(0x0000FF);
    EXPECT_EQ(SelectedList(*Doc), QList<TFragment*>{red});
    // No card has this colour, so the selection ends up empty.
    Doc->SelectByBackColor(0x00FF00);
    EXPECT_TRUE(Doc->SelFrags->isEmpty());

    Select({red, blue});
    Doc->SelectAll(false);
    EXPECT_TRUE(Doc->SelFrags->isEmpty());
}

TEST_F(SelectionTest, NearestToSelCenterWorksAcrossAHugeSheet)
{
    MakeDoc(false);
    // Squared distances here exceed 32 bits and the old starting minimum.
    TFragment* a = Card(0, 0, {}, 2, 2);
    TFragment* b = Card(60000, 0, {}, 2, 2);
    TFragment* c = Card(200000, 0, {}, 2, 2);
    Doc->UpdateGroups();
    // The centre of the three lies well to the right of b at x 60000 and far from a and c. The
    // squared distances to a and c are near 10^10, beyond 32 bits.
    Select({a, b, c});
    EXPECT_EQ(Doc->NearestToSelCenter(), b);

    Select({});
    EXPECT_EQ(Doc->NearestToSelCenter(), nullptr);
}

TEST_F(SelectionTest, NearestToSelCenterKeepsTheFirstOnTies)
{
    MakeDoc(false);
    TFragment* left = Card(0, 0, {}, 10, 10);
    TFragment* right = Card(100, 0, {}, 10, 10);
    Doc->UpdateGroups();
    // right was given first, yet the rebuilt list starts with left. The selection's centre is at x
    // 55 and each card's centre lies 50 away from it, so the tie goes to the earlier entry.
    Select({right, left});
    EXPECT_EQ(Doc->NearestToSelCenter(), left); // first in reading order
}

TEST_F(SelectionTest, SelectionPointNeedsTwoFragments)
{
    MakeDoc(false);
    TFragment* a = Card(10, 20, {}, 10, 10);
    TFragment* b = Card(50, 60, {}, 10, 10);
    Doc->UpdateGroups();
    Select({a});
    // With fewer than two selected, the point is (0,0) for any index.
    EXPECT_EQ(Doc->SelectionPoint(2, false), TPoint(0, 0));
    Select({a, b});
    // The selection's bounds run from (10,20) to (60,70). Index 0 gives the top-left, 1 gives the
    // middle ((10+60)/2, (20+70)/2) = (35,45), and 2 gives the bottom-right.
    EXPECT_EQ(Doc->SelectionPoint(0, false), TPoint(10, 20));
    EXPECT_EQ(Doc->SelectionPoint(1, false), TPoint(35, 45));
    EXPECT_EQ(Doc->SelectionPoint(2, false), TPoint(60, 70));
    b->SavedRect = TRect(0, 0, 5, 5);
    // With true, the SavedRects are used instead; b's starts at (0,0), so the saved top-left
    // becomes (0,0).
    EXPECT_EQ(Doc->SelectionPoint(0, true), TPoint(0, 0));
}

TEST_F(SelectionTest, CommonAndCurrentGroup)
{
    MakeDoc(false);
    TFragment* a = Card(10, 10, {2, 7});
    TFragment* b = Card(100, 10, {7});
    TFragment* c = Card(200, 10, {4});
    Doc->UpdateGroups();
    // With nothing selected there is no common group.
    EXPECT_EQ(Doc->CommonGroup(), -1);
    Select({a, b});
    // 7 is the only group that both a and b carry; a's group 2 is not shared.
    EXPECT_EQ(Doc->CommonGroup(), 7);
    EXPECT_EQ(Doc->CurrentGroup(), 7);
    Select({a, c});
    EXPECT_EQ(Doc->CommonGroup(), -1);

    Select({});
    Hooks.GroupListShown = true;
    Hooks.GroupListRow = 4;
    // With nothing selected and the group list shown, the result is the list row plus one: row 4
    // gives group 5.
    EXPECT_EQ(Doc->CurrentGroup(), 5);
    Hooks.GroupListRow = 100;
    // Row 100 would give group 101, past the last slot, so 0 is returned instead.
    EXPECT_EQ(Doc->CurrentGroup(), 0);

    Hooks.GroupListShown = false;
    auto& table = Doc->GrpInfs->Slots;
    for (TGrpInf& slot : table) slot.VS = false;
    // With the list hidden, the shown flags decide: when none is set, the result is 1.
    EXPECT_EQ(Doc->CurrentGroup(), 1);
    table[100].VS = true; // the last slot has no group after it
    EXPECT_EQ(Doc->CurrentGroup(), 100);
    table[3].VS = true;
    // Slot 3 is now the lowest shown slot, and the group after it, 4, is chosen ahead of slot 100.
    EXPECT_EQ(Doc->CurrentGroup(), 4);
}

TEST_F(SelectionTest, PlaceNewStepsBatchesByTheNewPositionRule)
{
    MakeDoc(false);
    const int f = std::abs(EnvData->Fonts[fnFragment].Height());
    TFragment* frag = Card(0, 0);
    struct Case { int position; int index; TPoint expected; };
    // Under rule 1 each index steps one pixel right and down from (4,4). By index 100 the place
    // has moved one fragment width (font height times FrgWidth) plus 8 to the right and back to y
    // 4. Rules 0 and 10 give (4,4) at index 0.
    const Case cases[] = {
        {1, 0, {4, 4}}, {1, 1, {5, 5}}, {1, 2, {6, 6}},
        {1, 100, {4 + f * EnvData->FrgWidth + 8, 4}},
        {0, 0, {4, 4}}, {10, 0, {4, 4}},
    };
    for (const Case& c : cases) {
        EnvData->NewPosition = c.position;
        Doc->PlaceNew(frag, c.index, -1, -1);
        EXPECT_EQ(TPoint(frag->Rect.Left, frag->Rect.Top), c.expected) << c.position << "/" << c.index;
    }
    // Given a point, the index is added to both coordinates: (50 + 3, 60 + 3).
    Doc->PlaceNew(frag, 3, 50, 60);
    EXPECT_EQ(TPoint(frag->Rect.Left, frag->Rect.Top), TPoint(53, 63));
    Doc->PlaceNew(nullptr, 0, -1, -1); // nothing happens
}

TEST_F(SelectionTest, FindByLinkIgnoresAsciiCase)
{
    MakeDoc(false);
    TFragment* a = Card(10, 10);
    a->LK = QStringLiteral("/Docs/Plan.MTD");
    // The comparison ignores letter case, but the whole link must match.
    EXPECT_EQ(Doc->FindByLink(QStringLiteral("/docs/plan.mtd")), a);
    EXPECT_EQ(Doc->FindByLink(QStringLiteral("/docs/plan.mt")), nullptr);
    // An empty link finds nothing, even though other fragments have no link.
    EXPECT_EQ(Doc->FindByLink(QString()), nullptr);
}

TEST_F(SelectionTest, CollectConnectedFollowsFragmentLinesThroughJunctions)
{
    MakeDoc(false);
    TFragment* a = Card(10, 10, {1});
    TFragment* j = Build->Junction(60, 10);
    j->Shown = true;
    TFragment* b = Card(100, 10);
    TFragment* lone = Card(200, 10);
    Build->Line(lkFragFrag, a->ID, j->ID);
    Build->Line(lkFragFrag, b->ID, j->ID);
    Build->Line(lkFragGroup, lone->ID, 1);
    Doc->UpdateGroups();

    TFragList list;
    // The count includes the start: a, the junction and b make 3. Only fragment lines are
    // followed, so lone's lkFragGroup line to a's group 1 does not pull lone in.
    EXPECT_EQ(Doc->CollectConnected(a, &list, false), 3);
    EXPECT_TRUE(list.contains(b) && list.contains(j));
    TFragList alone;
    // A fragment with only a group line collects just itself.
    EXPECT_EQ(Doc->CollectConnected(lone, &alone, false), 1);
    TFragList none;
    EXPECT_EQ(Doc->CollectConnected(a, &none, true), 0); // a is not selected

    // Starting from b reaches the same three fragments through the junction and selects them all.
    Doc->SelectConnected(b);
    EXPECT_EQ(Doc->SelFrags->Count(), 3);
    EXPECT_FALSE(lone->Selected);
}

TEST_F(SelectionTest, CollectOverlapsCountsTouchingUnselectedFragments)
{
    MakeDoc(false);
    TFragment* a = Card(10, 10, {}, 20, 20);
    TFragment* touching = Card(30, 10, {}, 20, 20);
    // apart starts at 51, one pixel past touching's right edge at 50, so it meets neither a nor
    // touching.
    TFragment* apart = Card(31 + 20, 10, {}, 20, 20);
    TFragment* selected = Card(15, 15);
    Doc->UpdateGroups();
    Select({a, selected});
    TFragList list;
    // a spans 10..30, and touching starts at 30 on a's right edge, so it counts. selected overlaps
    // a but is itself selected, so it is left out.
    EXPECT_EQ(Doc->CollectOverlaps(a, &list), 1);
    EXPECT_EQ(list.first(), touching);
    EXPECT_FALSE(list.contains(apart));
    EXPECT_EQ(Doc->CollectOverlaps(a, &list), 1); // not added twice
}

TEST_F(SelectionTest, JumpToAnchorFocusesOrSelects)
{
    MakeDoc(true);
    Card(10, 10);
    TFragment* target = Card(900, 700);
    target->TX = QStringLiteral("Plan ABC");
    Doc->UpdateGroups();

    // The text after '#' up to the tab becomes JumpAnchor. With SelJumpFrg off, the jump only
    // scrolls; it neither selects nor focuses.
    Doc->JumpToAnchor(QStringLiteral("#1\tPlan ABC"));
    EXPECT_EQ(Doc->JumpAnchor, QStringLiteral("1"));
    EXPECT_TRUE(Doc->SelFrags->isEmpty());
    EXPECT_EQ(Doc->FocusFrag, nullptr);
    // target's centre (920,710) is brought to the client's middle: 920 − 400/2 across and 710 −
    // 300/2 down.
    EXPECT_EQ(Sheet->HorzScrollBar.Position(), 920 - 200);
    EXPECT_EQ(Sheet->VertScrollBar.Position(), 710 - 150);

    EnvData->SelJumpFrg = true;
    // With SelJumpFrg on, the jump selects the fragment it reaches: target, the only card with
    // text.
    Doc->JumpToAnchor(QStringLiteral("abc"));
    EXPECT_EQ(Doc->JumpAnchor, QStringLiteral("abc"));
    EXPECT_EQ(SelectedList(*Doc), QList<TFragment*>{target});

    // A bare '#' and an anchor that finds nothing both leave JumpAnchor empty rather than keeping
    // the old value.
    for (const QString& miss : {QStringLiteral("#"), QStringLiteral("nothing")}) {
        Doc->JumpAnchor = QStringLiteral("old");
        Doc->JumpToAnchor(miss);
        EXPECT_TRUE(Doc->JumpAnchor.isEmpty()) << miss.toStdString();
    }
}

TEST_F(SelectionTest, FocusFragmentMovesTheFocusMark)
{
    MakeDoc(true);
    TFragment* a = Card(10, 10);
    TFragment* b = Card(100, 10);
    // Focusing a also raises it to the current top z value, ZCounter.
    Doc->FocusFragment(a, true, -1, -1);
    EXPECT_EQ(Doc->FocusFrag, a);
    EXPECT_TRUE(a->Focused);
    EXPECT_EQ(a->ZOrder, Doc->ZCounter);
    // With false the focus is dropped even though b is named: a loses its mark and SelIndex goes
    // back to -1.
    Doc->FocusFragment(b, false, -1, -1);
    EXPECT_EQ(Doc->FocusFrag, nullptr);
    EXPECT_FALSE(a->Focused);
    EXPECT_EQ(Doc->SelIndex, -1);
}

TEST_F(SelectionTest, SelectAndShowKeepsTheFragmentBesideTheSearchWindow)
{
    MakeDoc(true, 400, 300);
    TFragment* other = Card(10, 10);
    TFragment* found = Card(1000, 800, {}, 40, 20);
    found->Draw(); // laid out: its size follows its font
    Doc->UpdateGroups();
    Select({other});
    auto centre = [&] { return TPoint((found->Rect.Left + found->Rect.Right) / 2, (found->Rect.Top + found->Rect.Bottom) / 2); };
    auto scroll = [&] { return TPoint(Sheet->HorzScrollBar.Position(), Sheet->VertScrollBar.Position()); };

    // The search window covers the right part of the sheet: the left part is the larger.
    const QPoint tl = Sheet->ClientToScreen(QPoint(250, 0));
    const QPoint br = Sheet->ClientToScreen(QPoint(400, 300));
    Hooks.SearchWindowShown = true;
    Hooks.SearchWindowBounds = TRect(tl.x(), tl.y(), br.x(), br.y());
    // Window rects are recomputed from the current scroll before each call, because the call
    // before moved the scroll.
    SyncWinRects();
    Doc->SelectAndShow(found);
    EXPECT_EQ(SelectedList(*Doc), QList<TFragment*>{found});
    // The free strip left of the search window is 250 wide, so the fragment's centre lands at x
    // 125 and at y 300/2.
    EXPECT_EQ(scroll(), TPoint(centre().x - 125, centre().y - 150));

    // Only the fragment list window, over the top part: the fragment goes below it.
    Hooks.SearchWindowShown = false;
    const QPoint ftl = Sheet->ClientToScreen(QPoint(0, 0));
    const QPoint fbr = Sheet->ClientToScreen(QPoint(400, 100));
    Hooks.FragListShown = true;
    Hooks.FragListBounds = TRect(ftl.x(), ftl.y(), fbr.x(), fbr.y());
    SyncWinRects();
    Doc->SelectAndShow(found);
    // Below the list the free band spans y 100..300, whose middle is 200. Across, the full width
    // gives 400/2.
    EXPECT_EQ(scroll(), TPoint(centre().x - 200, centre().y - (100 + 100)));

    // Neither window: centred.
    Hooks.FragListShown = false;
    SyncWinRects();
    Doc->SelectAndShow(found);
    EXPECT_EQ(scroll(), TPoint(centre().x - 200, centre().y - 150));

    // A null fragment clears the selection and scrolls nowhere.
    Doc->SelectAndShow(nullptr);
    EXPECT_TRUE(Doc->SelFrags->isEmpty());
}

TEST_F(SelectionTest, GroupSelectionTakesTheSnapshotBeforeResettingTheFrame)
{
    MakeDoc(false);
    TFragment* a = Card(10, 10, {6});
    TFragment* b = Card(100, 10, {6});
    TFragment* c = Card(200, 10);
    Doc->UpdateGroups();
    TGrpInf& slot = Doc->GrpInfs->Slots[6];
    slot.FC = 0x00FF00;
    slot.LW = 5;
    Select({a, b, c});

    EXPECT_EQ(Doc->GroupSelection(false), 6); // the dominant group takes in c
    // Grouping resets the group's frame colour and line width.
    EXPECT_EQ(slot.FC, clNone);
    EXPECT_EQ(slot.LW, 0);
    EXPECT_EQ(c->Groups[0], 6);
    EXPECT_TRUE(Doc->Modified);

    // Undo brings back the colour and width, which shows the undo snapshot was taken before
    // GroupSelection reset them.
    Doc->Undo();
    EXPECT_EQ(Doc->GrpInfs->Slots[6].FC, TColor(0x00FF00));
    EXPECT_EQ(Doc->GrpInfs->Slots[6].LW, 5);
}

TEST_F(SelectionTest, GroupSelectionRefusesAReadOnlyDocument)
{
    MakeDoc(false);
    TFragment* a = Card(10, 10);
    Doc->UpdateGroups();
    Select({a});
    Doc->ReadOnly = true;
    // Refused with -1: no group is assigned, no undo step is recorded and the document stays
    // unmodified.
    EXPECT_EQ(Doc->GroupSelection(true), -1);
    EXPECT_EQ(a->Groups[0], 0);
    EXPECT_EQ(Doc->UndoCount, 0);
    EXPECT_FALSE(Doc->Modified);
}
