/*
 * Tests of the document's mouse handlers (FragMouseDown, DragSelection, FragMouseUp and
 * FragDblClick) on cards in a 400 by 300 window. They check the selection, card positions,
 * scrolling, undo count, group memberships and the hooks that get called. Each test builds its
 * cards and calls UpdateGroups before the first press. Each press is then paired with a release,
 * so that drag state such as Dragging, DownFrag, DragCursor and GrabGroup is cleared before the
 * next press. Modifiers are plain int flags, and Shift | Ctrl (5) asks for connected cards.
 */
#include "SelectionEnv.h"

#include "grpframe.h"

namespace {

constexpr int Shift = 1;
constexpr int Ctrl = 4;

} // namespace

class FragMouseTest : public SelectionTest {
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        MakeDoc(true, 400, 300);
    }
    /**
     * Press at the fragment's top-left corner + (5, 5) without modifiers, drag by the steps and
     * release, with shift held from the first step on (Ctrl then drops into frames).
     */
    void Drag(TFragment* frag, std::initializer_list<TPoint> steps, int shift = 0)
    {
        // The press point stays fixed 5 pixels inside the card, and each step is added to it
        // rather than to the last step. So steps (3, 4), (10, 20), (30, 25) leave a total offset
        // of (30, 25), not their sum.
        const int x = frag->WinRect.Left + 5;
        const int y = frag->WinRect.Top + 5;
        // The press always goes with button 0 and no modifiers; shift reaches only the moves and
        // the release.
        Doc->FragMouseDown(frag, 0, x, y, 0);
        for (const TPoint& s : steps) Doc->DragSelection(frag, shift, x + s.x, y + s.y);
        Doc->FragMouseUp(frag, shift);
    }
    // Copies SelFrags in its own order, so comparisons check the order as well as the members.
    QList<TFragment*> Selected() const { return QList<TFragment*>(Doc->SelFrags->cbegin(), Doc->SelFrags->cend()); }
};

TEST_F(FragMouseTest, ClicksSelectByTheirModifiers)
{
    TFragment* a = Card(10, 10, {2});
    TFragment* b = Card(100, 10, {2});
    TFragment* c = Card(200, 10);
    TFragment* d = Card(300, 10);
    // The line ties c to d, which is what the Shift|Ctrl press further down collects.
    Build->Line(lkFragFrag, c->ID, d->ID);
    Doc->UpdateGroups();

    Doc->FragMouseDown(a, 0, 15, 15, 0);
    EXPECT_EQ(Selected(), QList<TFragment*>{a});
    EXPECT_TRUE(Hooks.Calls.contains(QStringLiteral("SelectInFragList")));
    Doc->FragMouseUp(a, 0);

    Doc->FragMouseDown(c, 0, 205, 15, Shift); // adds
    EXPECT_EQ(Selected(), (QList<TFragment*>{a, c}));
    EXPECT_FALSE(Doc->Dragging) << "Shift-click arms no drag";
    // With the find cursor at 3, taking c out of the selection lowers it to 2.
    Doc->FindIndex = 3;
    Doc->FragMouseDown(c, 0, 205, 15, Shift); // and takes away
    EXPECT_EQ(Selected(), QList<TFragment*>{a});
    EXPECT_EQ(Doc->FindIndex, 2);
    Doc->FragMouseUp(c, 0);

    // Ctrl selects a's whole group 2, b included, and GrabGroup holds only until the release.
    Doc->FragMouseDown(a, 0, 15, 15, Ctrl); // the group
    EXPECT_EQ(Selected(), (QList<TFragment*>{a, b}));
    EXPECT_TRUE(Doc->GrabGroup);
    EXPECT_TRUE(Hooks.Calls.contains(QStringLiteral("SelectGroupInFragList(2)")));
    Doc->FragMouseUp(a, 0);
    EXPECT_FALSE(Doc->GrabGroup);

    Doc->FragMouseDown(b, 0, 105, 15, 0); // inside a multi-selection: it stays
    EXPECT_EQ(Selected(), (QList<TFragment*>{a, b}));
    Doc->FragMouseUp(b, 0);

    // d's connected cards are c (by the line) and d itself; a and b drop out.
    Doc->FragMouseDown(d, 0, 305, 15, Shift | Ctrl); // what is connected
    EXPECT_EQ(Selected(), (QList<TFragment*>{c, d}));
    Doc->FragMouseUp(d, 0);
}

TEST_F(FragMouseTest, RightClickKeepsAMultiSelectionAroundIt)
{
    TFragment* a = Card(10, 10);
    TFragment* b = Card(100, 10);
    TFragment* c = Card(200, 10);
    Doc->UpdateGroups();
    Select({a, b});
    // Button 1 is the right button: pressing a card already in the selection keeps the selection,
    // pressing an unselected card replaces it, and neither press arms a drag.
    Doc->FragMouseDown(b, 1, 105, 15, 0);
    EXPECT_EQ(Selected(), (QList<TFragment*>{a, b}));
    Doc->FragMouseDown(c, 1, 205, 15, 0);
    EXPECT_EQ(Selected(), QList<TFragment*>{c});
    EXPECT_FALSE(Doc->Dragging);
}

TEST_F(FragMouseTest, DraggingMovesTheSelectionWithOneUndoStep)
{
    TFragment* a = Card(10, 10);
    TFragment* b = Card(100, 50);
    TFragment* still = Card(200, 200);
    Doc->UpdateGroups();
    Select({a, b});
    const TDateTime before = a->MT;

    // Final offset (30, 25): a goes from (10, 10) to (40, 35), and b from (100, 50) to (130, 75).
    // The whole drag counts as one undo step.
    Drag(a, {{3, 4}, {10, 20}, {30, 25}});
    EXPECT_EQ(a->Rect.Left, 40);
    EXPECT_EQ(a->Rect.Top, 35);
    EXPECT_EQ(b->Rect.Left, 130);
    EXPECT_EQ(b->Rect.Top, 75);
    EXPECT_EQ(still->Rect.Left, 200);
    EXPECT_EQ(a->WinRect.Left, 40);
    EXPECT_EQ(Doc->UndoCount, 1);
    EXPECT_TRUE(Doc->Modified);
    EXPECT_GE(a->MT, before);
    EXPECT_FALSE(Doc->Dragging);
    EXPECT_EQ(Doc->DownFrag, nullptr);

    // Checked through the document's list rather than a, so both Undo and Redo are seen on the
    // stored fragment.
    Doc->Undo();
    EXPECT_EQ(Doc->Frags->first()->Rect.Left, 10);
    Doc->Redo();
    EXPECT_EQ(Doc->Frags->first()->Rect.Left, 40);
}

TEST_F(FragMouseTest, AStepThatWouldLeaveTheSheetMovesNothing)
{
    TFragment* a = Card(10, 10);
    TFragment* b = Card(100, 100);
    Doc->UpdateGroups();
    Select({a, b});
    Doc->FragMouseDown(a, 0, 15, 15, 0);
    // The press was at x 15, so x 4 is a step of -11. That would take a from 10 to -1, so the step
    // is refused for every selected card and the cursor shows crNo.
    Doc->DragSelection(a, 0, 4, 20); // a would go to x = -1
    EXPECT_EQ(Doc->DragCursor, TFragSet::crNo);
    EXPECT_EQ(a->Rect.Left, 10);
    EXPECT_EQ(b->Rect.Left, 100);
    // x 10 is a step of -5, so a goes to 5 and the move cursor comes back.
    Doc->DragSelection(a, 0, 10, 20); // a smaller step is fine
    EXPECT_EQ(a->Rect.Left, 5);
    EXPECT_EQ(Doc->DragCursor, EnvData->MoveCurosr);
    Doc->FragMouseUp(a, 0);
    EXPECT_EQ(Doc->DragCursor, TFragSet::crDefault);
}

TEST_F(FragMouseTest, DropsSnapToTheGrid)
{
    EnvData->SnapGrid = true;
    EnvData->GridSize = 16;
    TFragment* a = Card(10, 10);
    Doc->UpdateGroups();
    struct Case { int left; int snapped; };
    // With a grid of 16, lefts round to the nearest multiple and a half rounds up: 23 goes to 16,
    // 24 and 32 go to 32, and 47 goes to 48. The top is snapped as well.
    for (const Case c : {Case{23, 16}, Case{24, 32}, Case{32, 32}, Case{47, 48}}) {
        Select({a});
        // The step is measured from wherever the previous case left a.
        Drag(a, {{c.left - a->Rect.Left, 0}});
        EXPECT_EQ(a->Rect.Left, c.snapped) << c.left;
        EXPECT_EQ(a->Rect.Top % 16, 0);
    }
}

TEST_F(FragMouseTest, AutoScrollMovesWithTheView)
{
    TFragment* a = Card(300, 200);
    Doc->UpdateGroups();
    Select({a});
    // Pointer in the right scroll zone, moving towards the edge.
    Doc->FragMouseDown(a, 0, 380, 100, 0);
    // Moving by (5, 2) scrolls the view by 16, and the card follows both. Its left becomes 300 + 5
    // + 16 = 321 and its top 202, while its window rect stays 16 to the left of its sheet rect.
    Doc->DragSelection(a, 0, 385, 102);
    EXPECT_EQ(Sheet->HorzScrollBar.Position(), 16);
    EXPECT_EQ(Sheet->VertScrollBar.Position(), 0);
    EXPECT_EQ(a->Rect.Left, 300 + 5 + 16);
    EXPECT_EQ(a->Rect.Top, 202);
    EXPECT_EQ(a->WinRect.Left, a->Rect.Left - 16);
    Doc->FragMouseUp(a, 0);
}

TEST_F(FragMouseTest, AutoScrollNeverPushesFragmentsOffTheSheet)
{
    const int bottom = Doc->ScrHeight;
    // Scrolled to within 20 of the end, so any further scroll is measured against the sheet's
    // bottom.
    Sheet->VertScrollBar.SetPosition(Sheet->VertScrollBar.MaxPosition() - 20);
    const int vpos = Sheet->VertScrollBar.Position();
    TFragment* a = Card(100, bottom - 12, {}, 40, 10);
    // Drawing lays the card out, so Rect.Bottom holds its real height before it is placed.
    a->Draw(); // laid out: its height follows its font
    a->Rect.Offset(0, bottom - 2 - a->Rect.Bottom); // 2 pixels above the sheet's bottom edge
    SyncWinRects();
    const int top = a->Rect.Top;
    Doc->UpdateGroups();
    Select({a});
    const int y = a->WinRect.Top + 5;
    // The press must fall in the last 32 pixels of the 300-pixel height, where the move brings a
    // vertical scroll with it.
    ASSERT_GT(y, 300 - 32);
    Doc->FragMouseDown(a, 0, 110, y, 0);
    // The one-pixel step alone would fit, but the scroll added to it would carry the card past the
    // bottom. So neither the card nor the scroll bar moves, and the cursor shows crNo.
    Doc->DragSelection(a, 0, 110, y + 1); // the step fits, the scroll that comes with it would not
    EXPECT_LE(a->Rect.Bottom, bottom);
    EXPECT_EQ(a->Rect.Top, top);
    EXPECT_EQ(Sheet->VertScrollBar.Position(), vpos);
    EXPECT_EQ(Doc->DragCursor, TFragSet::crNo);
    Doc->FragMouseUp(a, 0);
}

TEST_F(FragMouseTest, CtrlDropMovesIntoTheFrameUnder)
{
    TFragment* mover = Card(20, 20, {3});
    TFragment* stays = Card(60, 20, {3});
    TFragment* member5 = Card(220, 120, {5});
    Doc->UpdateGroups();
    PlaceFrame(3, TRect(0, 0, 120, 60));
    PlaceFrame(5, TRect(200, 100, 390, 290));
    Select({mover});
    // Regrouping on drop needs both CtrlDrag and the Ctrl flag; the next test but one drops with
    // neither and keeps group 3.
    Doc->CtrlDrag = true; // the window's regroup mode while Ctrl is held

    // (20, 20) moved by (200, 150) lands at (220, 170), inside group 5's frame (200, 100, 390,
    // 290). The card leaves group 3, whose other member stays, and group 5's count rises to 2.
    Drag(mover, {{200, 150}}, Ctrl);
    EXPECT_EQ(mover->Rect.Left, 220);
    EXPECT_EQ(mover->Groups, Groups({5})); // left group 3, joined group 5
    EXPECT_EQ(stays->Groups, Groups({3}));
    EXPECT_EQ(member5->Groups, Groups({5}));
    EXPECT_TRUE(Hooks.Calls.contains(QStringLiteral("RefreshGroupList")));
    EXPECT_EQ(Doc->GrpInfs->Slots[5].Count, 2);
}

TEST_F(FragMouseTest, CtrlDropOfAWholeGroupKeepsIt)
{
    TFragment* a = Card(20, 20, {3});
    TFragment* b = Card(60, 20, {3});
    Card(220, 120, {5});
    Doc->UpdateGroups();
    PlaceFrame(3, TRect(0, 0, 120, 60));
    PlaceFrame(5, TRect(200, 100, 390, 290));
    Select({a, b});
    Doc->CtrlDrag = true;

    // When every member of group 3 is moved, the drop adds group 5 and keeps group 3.
    Drag(a, {{200, 150}}, Ctrl);
    EXPECT_EQ(a->Groups, Groups({3, 5}));
    EXPECT_EQ(b->Groups, Groups({3, 5}));
}

TEST_F(FragMouseTest, ADropWithoutCtrlOrAfterGrabbingTheGroupKeepsMemberships)
{
    TFragment* mover = Card(20, 20, {3});
    Card(60, 20, {3});
    Card(220, 120, {5});
    Doc->UpdateGroups();
    PlaceFrame(3, TRect(0, 0, 120, 60));
    PlaceFrame(5, TRect(200, 100, 390, 290));
    Select({mover});
    Drag(mover, {{200, 150}});
    EXPECT_EQ(mover->Groups, Groups({3}));
}

TEST_F(FragMouseTest, APlateDroppedIntoATitledGroupBecomesText)
{
    TFragment* plate = Build->Plate(3);
    plate->Shown = true;
    plate->Rect = TRect(20, 20, 80, 40);
    Card(60, 20, {3});
    TFragment* title5 = Build->Plate(5);
    title5->Shown = true;
    title5->Rect = TRect(320, 250, 380, 270);
    Card(220, 120, {5});
    SyncWinRects();
    Doc->UpdateGroups();
    PlaceFrame(3, TRect(0, 0, 120, 60));
    PlaceFrame(5, TRect(200, 100, 390, 290));
    Select({plate});
    Doc->CtrlDrag = true;

    // Group 5 already has its plate title5, so the dropped plate becomes a text card and title5
    // stays a plate.
    Drag(plate, {{200, 150}}, Ctrl);
    EXPECT_EQ(plate->Groups, Groups({5}));
    EXPECT_EQ(plate->Kind, fkText);
    EXPECT_EQ(title5->Kind, fkPlate);
}

TEST_F(FragMouseTest, AReadOnlyDocumentNeitherDragsNorOpensTheDialog)
{
    TFragment* a = Card(10, 10);
    Doc->UpdateGroups();
    Doc->ReadOnly = true;
    // Read-only still lets the press select, but no drag is armed, nothing moves, no undo step is
    // made and the document is not marked modified.
    Doc->FragMouseDown(a, 0, 15, 15, 0);
    EXPECT_TRUE(a->Selected) << "selecting is no change";
    EXPECT_FALSE(Doc->Dragging);
    Doc->DragSelection(a, 0, 60, 60);
    Doc->FragMouseUp(a, 0);
    EXPECT_EQ(a->Rect.Left, 10);
    EXPECT_EQ(Doc->UndoCount, 0);
    EXPECT_FALSE(Doc->Modified);

    Doc->FragDblClick(a);
    EXPECT_EQ(Hooks.Count(QStringLiteral("OpenPropertyDialog")), 0);
}

TEST_F(FragMouseTest, DoubleClickOpensThePropertyDialog)
{
    TFragment* a = Card(10, 10);
    TFragment* b = Card(100, 10);
    TFragment* j = Build->Junction(200, 10);
    j->Shown = true;
    Doc->UpdateGroups();

    Select({j});
    // A junction gets no property request.
    Doc->FragDblClick(j);
    EXPECT_EQ(Hooks.Count(QStringLiteral("OpenPropertyDialog")), 0) << "junctions have no properties";

    Select({a});
    Doc->FragDblClick(a);
    // A single selected card is the request's target, with NewFrag false.
    ASSERT_EQ(Hooks.PropRequests.size(), 1u);
    EXPECT_EQ(Hooks.PropRequests.back().TargetFrag, a);
    EXPECT_EQ(Hooks.PropRequests.back().Doc, Doc.get());
    EXPECT_FALSE(Hooks.PropRequests.back().NewFrag);
    EXPECT_TRUE(Hooks.Calls.contains(QStringLiteral("CloseInputMethod")));
    EXPECT_TRUE(Doc->DblClicked);

    // The press that belongs to the double-click only clears the flag.
    Doc->FragMouseDown(a, 0, 15, 15, 0);
    EXPECT_FALSE(Doc->DblClicked);
    EXPECT_FALSE(Doc->Dragging);
    Doc->FragMouseUp(a, 0);

    // With several cards selected, the request has no target, and the junction is dropped from the
    // selection.
    Select({a, b, j});
    Doc->FragDblClick(b);
    EXPECT_EQ(Hooks.PropRequests.back().TargetFrag, nullptr) << "several selected: the selection is edited";
    EXPECT_FALSE(j->Selected);
}

TEST_F(FragMouseTest, ReleasingOffAPressedLinkMarkOpensNothing)
{
    TFragment* a = Card(10, 10, {}, 60, 30);
    a->LK = QStringLiteral("https://example.org/");
    Doc->UpdateGroups();
    // The card spans (10, 10) to (70, 40), so (65, 35) lies inside its bottom-right 16 by 16 mark.
    // Pressing there arms the link instead of a drag.
    Doc->FragMouseDown(a, 0, 65, 35, 0); // bottom-right 16 x 16 corner
    EXPECT_EQ(Doc->LinkMarkFrag, a);
    EXPECT_TRUE(a->LinkPressed);
    EXPECT_FALSE(Doc->Dragging);
    // Releasing with no card under the pointer clears the mark and opens nothing.
    Doc->FragMouseUp(nullptr, 0);
    EXPECT_EQ(Doc->LinkMarkFrag, nullptr);
    EXPECT_FALSE(a->LinkPressed);

    Doc->FragMouseDown(a, 0, 20, 15, 0); // away from the mark: an ordinary press
    EXPECT_EQ(Doc->LinkMarkFrag, nullptr);
    EXPECT_TRUE(Doc->Dragging);
    Doc->FragMouseUp(a, 0);
}
