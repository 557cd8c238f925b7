/*
 * Tests the fragment set: its construction defaults, how it hands out IDs and z-stamps, deleting
 * fragments together with the arrow lines and pointers that refer to them, and rebuilding the
 * group table with UpdateGroups. DocBuilder adds cards, plates, junctions and lines to the set
 * under test. A line's ends are fragment IDs or group numbers depending on its kind, and that
 * decides which lines a deletion or an emptied group removes.
 */
#include "DocBuilder.h"

#include "Grpinfs.h"
#include "SheetWindow.h"
#include "grpframe.h"


namespace {

class FragsetTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        doc = std::make_unique<TFragSet>(nullptr);
        build = std::make_unique<DocBuilder>(*doc);
    }
    void TearDown() override
    {
        // The builder refers to the document, so it is released first.
        build.reset();
        doc.reset();
        DocTest::TearDown();
    }
    // Line kinds in list order, so one comparison shows which lines survived and their order.
    QList<int> LineKinds() const
    {
        QList<int> kinds;
        for (const TArrowLine* line : *doc->Lines) kinds.append(line->Kind);
        return kinds;
    }
    std::unique_ptr<TFragSet> doc;
    std::unique_ptr<DocBuilder> build;
};

TEST_F(FragsetTest, ConstructionSetsTheDefaults)
{
    EXPECT_EQ(doc->ScrWidth, EnvData->DefScrWidth);
    EXPECT_EQ(doc->ScrHeight, EnvData->DefScrHeight);
    EXPECT_EQ(doc->MaxID, -1);
    EXPECT_EQ(doc->ZCounter, -1);
    EXPECT_EQ(doc->UndoIndex, -1);
    EXPECT_EQ(doc->ColGrpFrame, clNone);
    EXPECT_EQ(doc->GrpInfs->DocFrameColor, clNone);
    EXPECT_EQ(doc->GrpInfs->PlateFont, &doc->FontNam);
    EXPECT_EQ(doc->GrpInfs->Frags, doc->Frags);
    EXPECT_EQ(doc->GrpInfs->CurGroup, 1);
    EXPECT_EQ(doc->SelIndex, -1);
    // The undo ring takes memory only for the undo points made.
    for (TFragBuf* buf : doc->UndoBufs) EXPECT_EQ(buf, nullptr);
    for (bool isDefault : doc->FontIsDefault) EXPECT_TRUE(isDefault);
    EXPECT_NE(&doc->FontFrg, &EnvData->Fonts[fnFragment]); // the document's own copies
}

TEST_F(FragsetTest, NewFragmentHandsOutIdsAndZStamps)
{
    // Only a true argument takes a new ID, but every fragment gets the next z-stamp: IDs 0, -1, 1
    // and z 0, 1, 2.
    TFragment* first = doc->NewFragment(true);
    TFragment* noId = doc->NewFragment(false);
    TFragment* second = doc->NewFragment(true);
    EXPECT_EQ(first->ID, 0);
    EXPECT_EQ(noId->ID, -1);
    EXPECT_EQ(second->ID, 1);
    EXPECT_EQ(doc->MaxID, 1);
    EXPECT_EQ(first->ZOrder, 0);
    EXPECT_EQ(noId->ZOrder, 1);
    EXPECT_EQ(second->ZOrder, 2);
    EXPECT_EQ(doc->ZCounter, 2);
    EXPECT_TRUE(first->Shown);
    EXPECT_FALSE(first->Selected);
    EXPECT_EQ(first->TextFont, &doc->FontFrg);
    EXPECT_EQ(first->PlateFont, &doc->FontNam);
    EXPECT_EQ(first->SymbolFont, &doc->FontSym);
    EXPECT_EQ(doc->Frags->Count(), 3);
    EXPECT_EQ(doc->Frags->last(), second);
    EXPECT_FALSE(doc->Modified);
    // IDs of deleted fragments stay counted.
    doc->DeleteFragment(second);
    // IDs are not reused: MaxID is still 1, so the next ID is 2.
    EXPECT_EQ(doc->NewFragment(true)->ID, 2);
}

TEST_F(FragsetTest, DeleteFragmentRemovesItsLinesAndItself)
{
    TFragment* a = build->Card(0, 0, {1});
    TFragment* b = build->Card(100, 0, {2});
    TFragment* j = build->Junction(50, 50);
    build->Line(lkFragFrag, a->ID, b->ID);  // goes
    build->Line(lkFragFrag, b->ID, a->ID);  // goes
    build->Line(lkFragFrag, b->ID, j->ID);  // stays
    build->Line(lkFragGroup, a->ID, 2);     // goes
    build->Line(lkFragGroup, 1, a->ID);     // stays: a's ID is not its fragment end
    build->Line(lkGroupFrag, 2, a->ID);     // goes
    build->Line(lkGroupFrag, a->ID, 1);     // stays
    build->Line(lkGroupGroup, a->ID, 2);    // stays: group to group
    TArrowLine* current = build->Line(lkFragFrag, j->ID, a->ID);
    // These pointers all name a, so each must be cleared when a goes.
    doc->CurLine = current;
    doc->SelFrags->append(a);
    doc->FocusFrag = a;
    doc->DownFrag = a;
    doc->LinkMarkFrag = a;

    doc->DeleteFragment(a);
    // Left: b to j, the two lines where a's ID sits at a group end, and the group-to-group line.
    EXPECT_EQ(LineKinds(), (QList<int>{lkFragFrag, lkFragGroup, lkGroupFrag, lkGroupGroup}));
    EXPECT_EQ(doc->Frags->Count(), 2);
    EXPECT_EQ(doc->Frags->indexOf(a), -1);
    EXPECT_TRUE(doc->SelFrags->isEmpty());
    EXPECT_EQ(doc->FocusFrag, nullptr);
    EXPECT_EQ(doc->DownFrag, nullptr);
    EXPECT_EQ(doc->LinkMarkFrag, nullptr);
    EXPECT_EQ(doc->CurLine, nullptr);
    // Neither adding nor deleting sets Modified here.
    EXPECT_FALSE(doc->Modified);
}

TEST_F(FragsetTest, DeleteFragmentMatchesLineEndsThroughTheFirstFragmentWithTheId)
{
    TFragment* a = build->Card(0, 0);
    TFragment* twin = build->Card(0, 0);
    twin->ID = a->ID; // a damaged file can repeat an ID
    build->Line(lkFragFrag, a->ID, 99);
    doc->DeleteFragment(twin); // the ID names a, so the line stays
    EXPECT_EQ(doc->Lines->Count(), 1);
    // Deleting a removes the line, since a is the first fragment with that ID.
    doc->DeleteFragment(a);
    EXPECT_EQ(doc->Lines->Count(), 0);
}

TEST_F(FragsetTest, DeletingANamePlateClearsItInEveryGroup)
{
    TFragment* plate = build->Plate(3, {}, QStringLiteral("title"));
    doc->UpdateGroups();
    ASSERT_EQ(doc->GrpInfs->Slots[3].Plate, plate);
    doc->GrpInfs->Slots[7].Plate = plate; // a plate that titles several groups
    for (int g : {3, 7}) {
        doc->GrpInfs->Slots[g].Frame->Plate = plate;
        doc->GrpInfs->Slots[g].Frame->LabelRect = TRect(1, 2, 3, 4);
    }
    // Every slot whose plate is this fragment is cleared, along with its frame's plate and label
    // rectangle, not only the group the plate belongs to.
    doc->DeleteFragment(plate);
    for (int g : {3, 7}) {
        EXPECT_EQ(doc->GrpInfs->Slots[g].Plate, nullptr);
        EXPECT_EQ(doc->GrpInfs->Slots[g].Frame->Plate, nullptr);
        EXPECT_EQ(doc->GrpInfs->Slots[g].Frame->LabelRect, TRect());
    }
}

TEST_F(FragsetTest, DeleteFragmentsInBulkMatchesOneByOne)
{
    // Two identical documents: one deletes fragment by fragment, the other in one call.
    TFragSet other(nullptr);
    DocBuilder otherBuild(other);
    QList<TFragment*> mine, theirs;
    // Cards cycle through groups 1 to 3; lines use all four kinds, with ends spread by 7 and 11
    // modulo 30, so some ends repeat and some name deleted cards.
    for (int i = 0; i < 30; ++i) {
        build->Card(i * 10, 0, {1 + i % 3});
        otherBuild.Card(i * 10, 0, {1 + i % 3});
    }
    for (int i = 0; i < 60; ++i) {
        const int kind = 1 + i % 4;
        build->Line(kind, (i * 7) % 30, (i * 11) % 30);
        otherBuild.Line(kind, (i * 7) % 30, (i * 11) % 30);
    }
    // Every fourth card, eight in all, is deleted.
    for (int i = 0; i < 30; i += 4) {
        mine.append(doc->Frags->at(i));
        theirs.append(other.Frags->at(i));
    }
    for (TFragment* frag : mine) doc->DeleteFragment(frag);
    other.DeleteFragments(theirs);
    // Both ways must leave the same lines in the same order and the same fragments.
    ASSERT_EQ(doc->Lines->Count(), other.Lines->Count());
    for (int i = 0; i < doc->Lines->Count(); ++i) {
        EXPECT_EQ(doc->Lines->Items(i)->Kind, other.Lines->Items(i)->Kind);
        EXPECT_EQ(doc->Lines->Items(i)->FR, other.Lines->Items(i)->FR);
        EXPECT_EQ(doc->Lines->Items(i)->TO, other.Lines->Items(i)->TO);
    }
    ASSERT_EQ(doc->Frags->Count(), other.Frags->Count());
    for (int i = 0; i < doc->Frags->Count(); ++i) EXPECT_EQ(doc->Frags->at(i)->ID, other.Frags->at(i)->ID);
}

TEST_F(FragsetTest, UpdateGroupsDropsLinesOfEmptiedGroups)
{
    TFragment* only = build->Card(0, 0, {4});
    build->Card(100, 100, {5});
    build->Card(200, 200, {6});
    const int other = doc->Frags->at(2)->ID;
    build->Line(lkGroupGroup, 4, 5);       // goes with group 4
    build->Line(lkGroupGroup, 6, 5);       // stays
    build->Line(lkFragGroup, other, 4);    // goes
    build->Line(lkGroupFrag, 4, other);    // goes
    build->Line(lkGroupFrag, 5, other);    // stays
    build->Line(lkFragFrag, other, 1);     // not a group line
    build->Line(lkGroupGroup, 5, 250);     // a group number outside the table goes too
    build->Line(lkFragGroup, other, -7);
    doc->CurLine = doc->Lines->Items(1);
    // Group 4 loses its only card, so UpdateGroups must drop each line with 4 at a group end; the
    // ends 250 and -7 lie outside the group table and go too.
    doc->DeleteFragment(only);
    EnvData->ListDirty = false;
    doc->UpdateGroups();
    EXPECT_EQ(LineKinds(), (QList<int>{lkGroupGroup, lkGroupFrag, lkFragFrag}));
    EXPECT_EQ(doc->Lines->Items(0)->FR, 6);
    // CurLine is cleared once lines are dropped, here even though the 6 to 5 line it named is
    // kept.
    EXPECT_EQ(doc->CurLine, nullptr);
    EXPECT_TRUE(EnvData->ListDirty);
    EXPECT_TRUE(doc->GrpInfs->Slots[4].Empty);
    EXPECT_EQ(doc->GrpInfs->Slots[5].Count, 1);
}

// A group whose only member is hidden keeps its lines, but they are marked as not drawn; the 5 to
// 5 line of a visible group stays drawn.
TEST_F(FragsetTest, UpdateGroupsOnlyErasesLinesOfGroupsWithoutVisibleMembers)
{
    TFragment* hidden = build->Card(0, 0, {4});
    hidden->Shown = false;
    build->Card(0, 0, {5});
    TArrowLine* line = build->Line(lkGroupGroup, 4, 5);
    line->Drawn = true;
    TArrowLine* shown = build->Line(lkGroupGroup, 5, 5);
    shown->Drawn = true;
    doc->UpdateGroups();
    ASSERT_EQ(doc->Lines->Count(), 2);
    EXPECT_FALSE(line->Drawn);
    EXPECT_TRUE(shown->Drawn);
}

TEST_F(FragsetTest, RecountCountsNestedMemberships)
{
    build->Card(0, 0, {3, 8});
    build->Card(0, 0, {3});
    TFragment* plate = build->Plate(8);
    build->Card(0, 0);
    TFragment* image = build->Card(0, 0, {200}); // out of range: counted nowhere
    image->Kind = fkImage;
    doc->UpdateGroups();
    const TGrpInfs& table = *doc->GrpInfs;
    // Slot 3 counts both cards; slot 8 counts its card and its plate and sits one level inside 3,
    // because that card is also in 3; the ungrouped card counts in slot 0.
    EXPECT_EQ(table.Slots[3].Count, 2);
    EXPECT_EQ(table.Slots[3].Level, 0);
    EXPECT_EQ(table.Slots[8].Count, 2);
    EXPECT_EQ(table.Slots[8].Level, 1);
    EXPECT_EQ(table.Slots[8].Plate, plate);
    EXPECT_EQ(table.Slots[0].Count, 1);
    EXPECT_FALSE(table.Slots[3].Empty);
    EXPECT_TRUE(table.Slots[9].Empty);
    // The image in group 200 is counted in no slot but still sets HasImage.
    EXPECT_TRUE(table.HasImage);
}

TEST_F(FragsetTest, GroupNamesAndNewGroup)
{
    QString name;
    // Without a plate, the name is made from the number and nullptr is returned; group 0 has a
    // fixed name, and 101, past the table, gets an empty one.
    EXPECT_EQ(doc->GrpInfs->GetGroupName(7, &name), nullptr);
    EXPECT_EQ(name, QStringLiteral("グループ  7"));
    doc->GrpInfs->GetGroupName(0, &name);
    EXPECT_EQ(name, QStringLiteral("無所属"));
    doc->GrpInfs->GetGroupName(101, &name);
    EXPECT_TRUE(name.isEmpty());
    TFragment* plate = build->Plate(7, {}, QStringLiteral("title"));
    build->Card(0, 0, {1});
    doc->UpdateGroups();
    // A plate supplies the group's name and is returned.
    EXPECT_EQ(doc->GrpInfs->GetGroupName(7, &name), plate);
    EXPECT_EQ(name, QStringLiteral("title"));
    // Group 1 holds a card and 7 a plate, so the group handed out is 2.
    EXPECT_EQ(doc->GrpInfs->NewGroup(), 2);
}

} // namespace
