/*
 * Tests editing operations on a TFragSet that has no window: deleting the selection and undoing
 * it, adding or reusing relation lines, counting a fragment's lines, creating and removing
 * junctions, splitting a line through a junction, and swapping or releasing group numbers. SetUp
 * gives the group and fragment line styles in EnvData distinct values, so a test can tell which
 * style a line took. Select marks fragments and rebuilds the selection list. LineEnds reduces the
 * lines to (kind, FR, TO) triples in list order. PlaceFrame makes a group slot look filled, with a
 * frame at given client bounds, which is what junction placement reads.
 */
#include "DocBuilder.h"
#include "Grpinfs.h"
#include "grpframe.h"

#include <functional>

namespace {

class EditOps : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        // The document has no window, so these tests work on the data alone.
        doc = std::make_unique<TFragSet>(nullptr);
        build = std::make_unique<DocBuilder>(*doc);
        // Distinct current styles, so a test sees which one a line took.
        EnvData->CurGLineType = 5;
        EnvData->CurGLineWidth = 3;
        EnvData->CurGArrowType = 0;
        EnvData->CurGArrowSize = 16;
        EnvData->CurFLineType = 2;
        EnvData->CurFLineWidth = 5;
        EnvData->CurFArrowType = 2;
        EnvData->CurFArrowSize = 8;
        EnvData->CurTxOpposite = true;
    }
    void TearDown() override
    {
        // build was made from *doc, so it is released before the document.
        build.reset();
        doc.reset();
        DocTest::TearDown();
    }
    void Select(std::initializer_list<TFragment*> frags)
    {
        for (TFragment* f : frags) f->Selected = true;
        // UpdateSelection rebuilds SelFrags from the Selected flags set just above.
        doc->UpdateSelection(false);
    }
    /** The lines as (kind, FR, TO) triples, in list order. */
    std::vector<std::array<int, 3>> LineEnds() const
    {
        std::vector<std::array<int, 3>> ends;
        for (const TArrowLine* l : std::as_const(*doc->Lines)) ends.push_back({l->Kind, l->FR, l->TO});
        return ends;
    }
    /** Makes slot g a shown, non-empty group whose frame covers bounds (client coordinates). */
    void PlaceFrame(int g, const TRect& bounds)
    {
        // Slots is indexed by group number. Area is the frame's size, for example 300 by 300 gives
        // 90000. In these tests the group with the smaller frame comes first in a junction's group
        // list.
        TGrpInf& slot = doc->GrpInfs->Slots[static_cast<size_t>(g)];
        slot.Empty = false;
        slot.Count = 1;
        slot.VS = true;
        slot.Area = bounds.Width() * bounds.Height();
        slot.Frame->SetBoundsRect(bounds);
    }
    std::unique_ptr<TFragSet> doc;
    std::unique_ptr<DocBuilder> build;
};

} // namespace

// ---- Deleting the selection ----

TEST_F(EditOps, DeleteSelectedRemovesTheFragmentsAndTheirLinesAndUndoRestoresThem)
{
    // a is in group 2 and c in group 3. Four of the lines below have a as a fragment end; the
    // other two, b to c and group 2 to group 3, do not.
    TFragment* a = build->Card(10, 10, {2});
    TFragment* b = build->Card(60, 10, {2});
    TFragment* c = build->Card(110, 10, {3});
    const int ida = a->ID, idb = b->ID, idc = c->ID;
    build->Line(lkFragFrag, ida, idb);
    build->Line(lkFragFrag, idc, ida);
    build->Line(lkFragGroup, ida, 3);
    build->Line(lkGroupFrag, 3, ida);
    build->Line(lkFragFrag, idb, idc);
    build->Line(lkGroupGroup, 2, 3);
    doc->UpdateGroups();
    Select({a});

    // One snapshot is taken before the change. Deleting a removes exactly the four lines that end
    // at it as a fragment.
    doc->DeleteSelected();
    EXPECT_EQ(doc->Frags->FindByID(ida), nullptr);
    EXPECT_EQ(doc->Frags->Count(), 2);
    EXPECT_TRUE(doc->SelFrags->isEmpty());
    EXPECT_EQ(LineEnds(), (std::vector<std::array<int, 3>>{{lkFragFrag, idb, idc}, {lkGroupGroup, 2, 3}}));
    EXPECT_EQ(doc->UndoCount, 1);
    EXPECT_TRUE(doc->Modified);
    EXPECT_TRUE(EnvData->ViewsDirty);

    // Undo brings a back selected, with its group and all six lines.
    doc->Undo();
    ASSERT_EQ(doc->Frags->Count(), 3);
    TFragment* back = doc->Frags->FindByID(ida);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Selected);
    EXPECT_EQ(back->Groups, Groups({2}));
    EXPECT_EQ(doc->Lines->Count(), 6);
    EXPECT_NE(doc->Lines->Find(lkFragFrag, ida, idb), nullptr);
    EXPECT_NE(doc->Lines->Find(lkFragGroup, ida, 3), nullptr);
    EXPECT_NE(doc->Lines->Find(lkGroupFrag, 3, ida), nullptr);
}

TEST_F(EditOps, DeleteSelectedWithNothingSelectedStillTakesASnapshot)
{
    build->Card(10, 10);
    doc->DeleteSelected();
    EXPECT_EQ(doc->Frags->Count(), 1);
    EXPECT_EQ(doc->UndoCount, 1);
    EXPECT_TRUE(doc->Modified);
}

TEST_F(EditOps, DeleteSelectedLeavesAReadOnlyDocumentAlone)
{
    TFragment* a = build->Card(10, 10);
    build->Line(lkFragFrag, a->ID, build->Card(60, 10)->ID);
    doc->UpdateGroups();
    Select({a});
    doc->ReadOnly = true;
    // A read-only document blocks the whole operation: no snapshot, no Modified, and the selection
    // is left as it was.
    doc->DeleteSelected();
    EXPECT_EQ(doc->Frags->Count(), 2);
    EXPECT_EQ(doc->Lines->Count(), 1);
    EXPECT_EQ(doc->UndoCount, 0);
    EXPECT_FALSE(doc->Modified);
    EXPECT_EQ(doc->SelFrags->Count(), 1);
}

// ---- Adding relation lines ----

TEST_F(EditOps, RefusedLineRequestsChangeNothing)
{
    const int a = build->Card(10, 10)->ID;
    const int b = build->Card(60, 10)->ID;
    build->Line(lkGroupGroup, 3, 5);
    struct Case {
        const char* what;
        std::function<TArrowLine*()> add;
    };
    // Group numbers must lie in 1..100 and the two ends must differ. Fragment ends must exist and
    // differ. AddFrgGrpLine accepts only the two fragment-group kinds. Each refusal returns
    // nullptr and leaves the one existing line and Modified as they were.
    const Case cases[] = {
        {"group to itself", [&] { return doc->AddGrpLine(3, 3); }},
        {"group 0", [&] { return doc->AddGrpLine(0, 5); }},
        {"group 101", [&] { return doc->AddGrpLine(5, 101); }},
        {"negative group", [&] { return doc->AddGrpLine(-1, 5); }},
        {"fragment to itself", [&] { return doc->AddFrgLine(a, a); }},
        {"missing fragment", [&] { return doc->AddFrgLine(a, 999); }},
        {"missing from-fragment", [&] { return doc->AddFrgLine(-1, b); }},
        {"kind 1 through AddFrgGrpLine", [&] { return doc->AddFrgGrpLine(lkGroupGroup, a, 3); }},
        {"kind 2 through AddFrgGrpLine", [&] { return doc->AddFrgGrpLine(lkFragFrag, a, b); }},
        {"kind 3 to group 0", [&] { return doc->AddFrgGrpLine(lkFragGroup, a, 0); }},
        {"kind 3 to group 101", [&] { return doc->AddFrgGrpLine(lkFragGroup, a, 101); }},
        {"kind 3 from a missing fragment", [&] { return doc->AddFrgGrpLine(lkFragGroup, 999, 3); }},
        {"kind 4 from group 101", [&] { return doc->AddFrgGrpLine(lkGroupFrag, 101, a); }},
        {"kind 4 to a missing fragment", [&] { return doc->AddFrgGrpLine(lkGroupFrag, 3, 999); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.add(), nullptr);
        EXPECT_EQ(LineEnds(), (std::vector<std::array<int, 3>>{{lkGroupGroup, 3, 5}}));
        EXPECT_FALSE(doc->Modified);
    }
}

TEST_F(EditOps, AnExistingGroupLineIsReusedWithTheNewDirectionAndTheCurrentStyle)
{
    TArrowLine* old = build->Line(lkGroupGroup, 3, 5);
    old->LC = 0x00112233;
    old->TX = QStringLiteral("label");
    old->LT = 2;
    // The request 5 to 3 finds the stored 3 to 5 line. That line turns round and takes the current
    // group style (LT 5, LW 3, AT 0, AS 16, text on the opposite side), while its colour and label
    // stay.
    TArrowLine* line = doc->AddGrpLine(5, 3);
    EXPECT_EQ(line, old);
    EXPECT_EQ(doc->Lines->Count(), 1);
    EXPECT_EQ(line->FR, 5);
    EXPECT_EQ(line->TO, 3);
    EXPECT_EQ(line->LT, 5);
    EXPECT_EQ(line->LW, 3);
    EXPECT_EQ(line->AT, 0);
    EXPECT_EQ(line->AS, 16);
    EXPECT_TRUE(line->OP);
    EXPECT_EQ(line->LC, TColor(0x00112233));
    EXPECT_EQ(line->TX, QStringLiteral("label"));
    EXPECT_TRUE(doc->Modified);
}

TEST_F(EditOps, ANewLineIsAppendedWithTheFragmentLineStyle)
{
    const int a = build->Card(10, 10)->ID;
    const int b = build->Card(60, 10)->ID;
    build->Line(lkGroupGroup, 3, 5);
    // No fragment line exists yet, so a new one is appended. It takes the current fragment style
    // LT 2, LW 5, AT 2, AS 8, with no colour and no label.
    TArrowLine* line = doc->AddFrgLine(a, b);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(doc->Lines->back(), line);
    EXPECT_EQ(line->Kind, lkFragFrag);
    EXPECT_EQ(line->FR, a);
    EXPECT_EQ(line->TO, b);
    EXPECT_EQ(line->LT, 2);
    EXPECT_EQ(line->LW, 5);
    EXPECT_EQ(line->AT, 2);
    EXPECT_EQ(line->AS, 8);
    EXPECT_EQ(line->LC, clNone);
    EXPECT_TRUE(line->TX.isEmpty());
    // The reverse request reuses it.
    EXPECT_EQ(doc->AddFrgLine(b, a), line);
    EXPECT_EQ(line->FR, b);
    EXPECT_EQ(doc->Lines->Count(), 2);
}

TEST_F(EditOps, FragmentGroupLinesAreReusedAcrossTheTwoKinds)
{
    const int f = build->Card(10, 10)->ID;
    struct Case {
        int oldKind, oldFR, oldTO; // the existing line
        int kind, a, b;            // the request
        bool reused;
    };
    // A line between the same fragment and group is reused whether it is stored as FragGroup or
    // GroupFrag, and it takes the requested kind and direction. A different group, or a
    // group-group line with the same numbers, is not reused, and a second line is added.
    const Case cases[] = {
        {lkGroupFrag, 2, f, lkFragGroup, f, 2, true},
        {lkFragGroup, f, 2, lkGroupFrag, 2, f, true},
        {lkFragGroup, f, 2, lkFragGroup, f, 2, true},
        {lkGroupFrag, 2, f, lkGroupFrag, 2, f, true},
        {lkFragGroup, f, 3, lkFragGroup, f, 2, false},
        {lkGroupGroup, f, 2, lkFragGroup, f, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldKind << " -> " << c.kind);
        // Each case starts from an empty line list.
        doc->Lines->FreeAll();
        TArrowLine* old = build->Line(c.oldKind, c.oldFR, c.oldTO);
        TArrowLine* line = doc->AddFrgGrpLine(c.kind, c.a, c.b);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line == old, c.reused);
        EXPECT_EQ(doc->Lines->Count(), c.reused ? 1 : 2);
        EXPECT_EQ(line->Kind, c.kind);
        EXPECT_EQ(line->FR, c.a);
        EXPECT_EQ(line->TO, c.b);
    }
}

// ---- Counting lines and junction points ----

TEST_F(EditOps, CountLinesCountsOnlyTheFragmentEnds)
{
    TFragment* a = build->Card(10, 10);
    TFragment* b = build->Card(60, 10);
    const int ida = a->ID;  // 0: also used as a group number below
    const int idb = b->ID;  // 1
    build->Line(lkFragFrag, ida, idb);
    build->Line(lkFragFrag, idb, ida);
    build->Line(lkFragGroup, ida, 5);
    build->Line(lkGroupFrag, 5, ida);
    build->Line(lkFragGroup, idb, ida); // group end with a's number: not a's line
    build->Line(lkGroupFrag, ida, idb); // likewise
    build->Line(lkGroupGroup, ida, idb);
    // Only fragment ends count. For a, that is the two fragment lines plus the two lines to and
    // from group 5, giving 4. b likewise gets 4: the two fragment lines plus the two lines where b
    // is the fragment end. The group-group line adds nothing.
    EXPECT_EQ(doc->CountLines(a), 4);
    EXPECT_EQ(doc->CountLines(b), 4);
    EXPECT_EQ(doc->CountLines(nullptr), 0);
    // A second fragment with a's ID is not the one the lines name.
    TFragment* twin = build->Card(0, 0);
    twin->ID = ida;
    // Zero for the twin shows that an equal ID alone does not make the lines the twin's.
    EXPECT_EQ(doc->CountLines(twin), 0);
}

TEST_F(EditOps, NewJunctionIsASelectedPointInTheGroupsUnderIt)
{
    PlaceFrame(4, TRect(0, 0, 300, 300));
    PlaceFrame(7, TRect(50, 50, 150, 150));
    doc->GrpInfs->Slots[7].VS = true;
    doc->GrpInfs->Slots[0].VS = false;
    const int maxId = doc->MaxID;
    // The junction takes the next ID, MaxID+1, and is an 8 by 8 point placed at (100,120). Frames
    // 4 and 7 both contain that point, so it joins both, 7 first. It is appended to Frags and
    // selected, and Modified is left as it was.
    TFragment* j = doc->NewJunction(100, 120);
    EXPECT_EQ(j->ID, maxId + 1);
    EXPECT_EQ(j->Kind, fkJunction);
    EXPECT_EQ(j->WD, 8);
    EXPECT_EQ(j->HI, 8);
    EXPECT_EQ(j->Rect.Left, 100);
    EXPECT_EQ(j->Rect.Top, 120);
    EXPECT_TRUE(j->Selected);
    EXPECT_TRUE(j->Shown);
    EXPECT_EQ(j->Groups, Groups({7, 4}));
    EXPECT_EQ(doc->Frags->back(), j);
    EXPECT_FALSE(doc->Modified);

    // No frame contains (400,400), so this junction has no groups. By this point slot 0 is visible
    // again.
    TFragment* outside = doc->NewJunction(400, 400);
    EXPECT_EQ(outside->Groups, Groups({}));
    EXPECT_TRUE(doc->GrpInfs->Slots[0].VS);
}

TEST_F(EditOps, DeleteOrphanJunctionsKeepsJunctionsThatALineUses)
{
    TFragment* card = build->Card(10, 10);
    TFragment* used = build->Junction(60, 10);
    TFragment* orphan = build->Junction(90, 10);
    TFragment* lonelyCard = build->Card(120, 10);
    const int orphanId = orphan->ID;
    build->Line(lkFragFrag, card->ID, used->ID);
    // The junction used by the card's line stays, and so does the card with no lines. Only the
    // unused junction goes, and Modified is set.
    doc->DeleteOrphanJunctions();
    EXPECT_EQ(doc->Frags->FindByID(orphanId), nullptr);
    EXPECT_EQ(doc->Frags->Count(), 3);
    EXPECT_TRUE(doc->Frags->contains(used));
    EXPECT_TRUE(doc->Frags->contains(lonelyCard));
    EXPECT_TRUE(doc->Modified);

    doc->Modified = false;
    doc->DeleteOrphanJunctions(); // nothing left to delete
    EXPECT_FALSE(doc->Modified);
}

// ---- Splitting a line ----

TEST_F(EditOps, SplitLineWithoutACurrentLineDoesNothing)
{
    build->Line(lkFragFrag, build->Card(10, 10)->ID, build->Card(60, 10)->ID);
    // With no CurLine set, SplitLine returns false and changes nothing.
    EXPECT_FALSE(doc->SplitLine());
    EXPECT_EQ(doc->Frags->Count(), 2);
    EXPECT_EQ(doc->Lines->Count(), 1);
    EXPECT_FALSE(doc->Modified);
}

TEST_F(EditOps, SplitLineKeepsTheHeadsAtTheOldEnds)
{
    struct Case {
        int oldLT;
        int firstLT;
        bool firstFromJunction; // the first half runs J -> A
        int secondLT;
    };
    // Line types 1 and 5 carry over to both halves. With 2 and 6, only the second half keeps the
    // type and the first half becomes type 1. Types 3 and 4 turn the first half round to run from
    // the junction, as types 2 and 6 respectively, so the heads stay at the old ends. The unknown
    // type 7 gives both halves the current fragment line type, 2.
    const Case cases[] = {
        {1, 1, false, 1}, {5, 5, false, 5}, {2, 1, false, 2}, {6, 1, false, 6},
        {3, 2, true, 2},  {4, 6, true, 6},  {7, 2, false, 2}, // unknown type: the current style
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldLT);
        doc->Lines->FreeAll();
        doc->Frags->FreeAll();
        doc->SelFrags->clear();
        const int a = build->Card(10, 10)->ID;
        const int b = build->Card(200, 10)->ID;
        TArrowLine* old = build->Line(lkFragFrag, a, b);
        old->LT = c.oldLT;
        old->LW = 9;
        old->LC = 0x00445566;
        old->AT = 1;
        old->AS = 12;
        old->OP = false;
        old->TX = QStringLiteral("old label");
        doc->CurLine = old;

        // SplitLine clears CurLine and leaves two lines: the first joins the old start and the
        // junction, the second runs from the junction to the old end.
        ASSERT_TRUE(doc->SplitLine());
        EXPECT_EQ(doc->CurLine, nullptr);
        ASSERT_EQ(doc->Lines->Count(), 2);
        const int j = doc->Frags->back()->ID;
        const TArrowLine* first = doc->Lines->at(0);
        const TArrowLine* second = doc->Lines->at(1);
        EXPECT_EQ(first->LT, c.firstLT);
        EXPECT_EQ(first->FR, c.firstFromJunction ? j : a);
        EXPECT_EQ(first->TO, c.firstFromJunction ? a : j);
        EXPECT_EQ(second->LT, c.secondLT);
        EXPECT_EQ(second->FR, j);
        EXPECT_EQ(second->TO, b);
        // Both halves keep the width, colour and arrow settings. The label and its side move to
        // the second half, while the first gets an empty label and the current CurTxOpposite.
        for (const TArrowLine* half : {first, second}) {
            EXPECT_EQ(half->Kind, lkFragFrag);
            EXPECT_EQ(half->LW, 9);
            EXPECT_EQ(half->LC, TColor(0x00445566));
            EXPECT_EQ(half->AT, 1);
            EXPECT_EQ(half->AS, 12);
        }
        EXPECT_TRUE(first->TX.isEmpty());
        EXPECT_TRUE(first->OP); // CurTxOpposite
        EXPECT_EQ(second->TX, QStringLiteral("old label"));
        EXPECT_FALSE(second->OP);
        EXPECT_TRUE(doc->Modified);
    }
}

TEST_F(EditOps, SplitLineJoinsTheOldEndsThroughTheJunctionByKind)
{
    // Groups 2 and 9 have members, so recounting keeps the lines that end at them.
    const int f = build->Card(10, 10, {2})->ID;
    const int g = build->Card(200, 10, {9})->ID;
    struct Case {
        int kind, fr, to;
        std::array<int, 3> first, second; // kind, FR, TO; -2 stands for the junction
    };
    // A group end stays a group end, joined to the junction as GroupFrag or FragGroup, and a
    // fragment end gives a FragFrag half. With old type 1 the direction is kept, so FR of the
    // first half and TO of the second are the old ends.
    const Case cases[] = {
        {lkGroupGroup, 2, 9, {lkGroupFrag, 2, -2}, {lkFragGroup, -2, 9}},
        {lkFragFrag, f, g, {lkFragFrag, f, -2}, {lkFragFrag, -2, g}},
        {lkFragGroup, f, 9, {lkFragFrag, f, -2}, {lkFragGroup, -2, 9}},
        {lkGroupFrag, 2, g, {lkGroupFrag, 2, -2}, {lkFragFrag, -2, g}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        doc->Lines->FreeAll();
        TArrowLine* old = build->Line(c.kind, c.fr, c.to);
        old->LT = 1;
        doc->CurLine = old;
        ASSERT_TRUE(doc->SplitLine());
        const int j = doc->Frags->back()->ID;
        // Replaces the -2 placeholder with the junction's actual ID.
        auto resolve = [j](std::array<int, 3> e) {
            for (int& v : e)
                if (v == -2) v = j;
            return e;
        };
        EXPECT_EQ(LineEnds(), (std::vector<std::array<int, 3>>{resolve(c.first), resolve(c.second)}));
    }
}

TEST_F(EditOps, SplitLinePutsTheJunctionOnTheMiddleInTheGroupsThere)
{
    TFragment* a = build->Card(10, 10, {2});
    TFragment* b = build->Card(200, 10, {9});
    doc->UpdateGroups();
    PlaceFrame(2, TRect(0, 0, 120, 120));
    PlaceFrame(9, TRect(150, 0, 300, 120));
    PlaceFrame(4, TRect(0, 0, 400, 400));
    Select({a});
    TArrowLine* old = build->Line(lkGroupGroup, 2, 9);
    old->DocFrom = TPoint(100, 100);
    old->DocTo = TPoint(41, 40); // halves truncate toward zero: (-29, -30)
    doc->CurLine = old;
    // The middle is DocFrom plus half the difference: (100-29, 100-30) = (71,70). The 8 by 8
    // junction is centred there, so its Left and Top are 67 and 66. Frames 2 and 4 contain that
    // point; frame 9 does not.
    ASSERT_TRUE(doc->SplitLine());
    TFragment* j = doc->Frags->back();
    EXPECT_EQ(j->Rect.Left, 100 - 29 - 4);
    EXPECT_EQ(j->Rect.Top, 100 - 30 - 4);
    EXPECT_EQ(j->Groups, Groups({2, 4}));
    // The junction joins the earlier selection.
    EXPECT_EQ(doc->SelFrags->Count(), 2);
    EXPECT_TRUE(doc->SelFrags->contains(a));
    EXPECT_FALSE(doc->SelFrags->contains(b));
}

// ---- Group numbers ----

TEST_F(EditOps, SwapGroupsExchangesNumbersLinesAndSlots)
{
    TFragment* f = build->Card(10, 10, {2, 7});
    TFragment* other = build->Card(60, 10, {9});
    build->Card(110, 10, {7});
    build->Line(lkGroupGroup, 2, 9);
    build->Line(lkFragGroup, f->ID, 2);
    build->Line(lkGroupFrag, 7, other->ID);
    build->Line(lkFragFrag, 2, 7); // fragment IDs, not groups
    doc->UpdateGroups();
    doc->GrpInfs->Slots[2].FC = 0x000000AA;
    doc->GrpInfs->Slots[7].FC = 0x000000BB;
    doc->GrpInfs->Slots[7].LW = 5;
    TGrpFrame* frame2 = doc->GrpInfs->Slots[2].Frame;

    // Swapping 2 and 7 renames them in place in every fragment's group list, so f's {2,7} becomes
    // {7,2}. It does the same in the group ends of lines. The FragFrag line keeps 2 and 7, since
    // those are fragment IDs. Slot settings and frames change places, and the counts are
    // recomputed.
    doc->SwapGroups(2, 7);
    EXPECT_EQ(f->Groups, Groups({7, 2}));
    EXPECT_EQ(other->Groups, Groups({9}));
    EXPECT_EQ(LineEnds(), (std::vector<std::array<int, 3>>{{lkGroupGroup, 7, 9},
                                                          {lkFragGroup, f->ID, 7},
                                                          {lkGroupFrag, 2, other->ID},
                                                          {lkFragFrag, 2, 7}}));
    EXPECT_EQ(doc->GrpInfs->Slots[7].FC, TColor(0x000000AA));
    EXPECT_EQ(doc->GrpInfs->Slots[2].FC, TColor(0x000000BB));
    EXPECT_EQ(doc->GrpInfs->Slots[2].LW, 5);
    EXPECT_EQ(doc->GrpInfs->Slots[7].Frame, frame2);
    EXPECT_EQ(doc->GrpInfs->Slots[7].Count, 1); // recounted: f alone holds 7 now
    // Group 2 now holds f and the third card, whose 7 became 2.
    EXPECT_EQ(doc->GrpInfs->Slots[2].Count, 2);
    EXPECT_TRUE(doc->Modified);
}

TEST_F(EditOps, GroupNumbersOutsideTheTableAreIgnored)
{
    TFragment* f = build->Card(10, 10, {2, 7});
    build->Line(lkGroupGroup, 2, 7);
    doc->UpdateGroups();
    // Numbers outside 1..100, including -5 swapped with itself, are ignored: nothing changes, no
    // snapshot is taken and Modified stays false.
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{-1, 2}, {2, 101}, {101, 7}, {-5, -5}})
        doc->SwapGroups(a, b);
    for (int g : {-1, 101, 100000}) doc->ReleaseFromGroup(g);
    EXPECT_EQ(f->Groups, Groups({2, 7}));
    EXPECT_EQ(LineEnds(), (std::vector<std::array<int, 3>>{{lkGroupGroup, 2, 7}}));
    EXPECT_EQ(doc->UndoCount, 0);
    EXPECT_FALSE(doc->Modified);
}

TEST_F(EditOps, ReleaseFromGroupTakesOnlyTheSelectedFragmentsOutOfIt)
{
    TFragment* inner = build->Card(10, 10, {2, 5});
    TFragment* only = build->Card(60, 10, {2});
    TFragment* stays = build->Card(110, 10, {2});
    TFragment* plate2 = build->Plate(2, {5}, QStringLiteral("two"));
    TFragment* plate5 = build->Plate(5, {}, QStringLiteral("five"));
    TFragment* nested = build->Plate(6, {2}, QStringLiteral("six"));
    for (TFragment* f : {inner, only, plate2, plate5, nested}) f->Selected = true;
    doc->UpdateGroups();
    doc->UpdateSelection(false);

    // Only selected fragments leave group 2. plate2 was the plate of group 2, so it turns into a
    // text fragment in its remaining group 5. nested lists 2 only as an extra group and stays the
    // plate of 6. stays keeps group 2, so the slot remains filled with a count of 1. The call took
    // one snapshot.
    doc->ReleaseFromGroup(2);
    EXPECT_EQ(inner->Groups, Groups({5}));
    EXPECT_EQ(only->Groups, Groups({}));
    EXPECT_EQ(stays->Groups, Groups({2})) << "not selected: it stays in the group";
    EXPECT_EQ(plate2->Groups, Groups({5}));
    EXPECT_EQ(plate2->Kind, fkText);
    EXPECT_EQ(plate5->Kind, fkPlate);
    EXPECT_EQ(nested->Kind, fkPlate); // 2 was not its primary group
    EXPECT_EQ(nested->Groups, Groups({6}));
    EXPECT_FALSE(doc->GrpInfs->Slots[2].Empty);
    EXPECT_EQ(doc->GrpInfs->Slots[2].Count, 1);
    EXPECT_EQ(doc->UndoCount, 1);
    EXPECT_TRUE(doc->Modified);

    // An unselected plate stays the plate of its group.
    plate2->Kind = fkPlate;
    plate2->Groups = Groups({2});
    plate2->Selected = false;
    doc->UpdateGroups();
    doc->UpdateSelection(false);
    // plate2 is not selected, so it keeps both its plate kind and group 2; this second call takes
    // the second snapshot.
    doc->ReleaseFromGroup(2);
    EXPECT_EQ(plate2->Kind, fkPlate);
    EXPECT_EQ(plate2->Groups, Groups({2}));

    // A group nobody holds still takes a snapshot and marks the document.
    doc->Modified = false;
    doc->ReleaseFromGroup(40);
    // UndoCount reaches 3: one snapshot for each of the three ReleaseFromGroup calls.
    EXPECT_EQ(doc->UndoCount, 3);
    EXPECT_TRUE(doc->Modified);
}
