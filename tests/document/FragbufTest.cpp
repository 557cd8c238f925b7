/*
 * Checks TFragBuf, which holds fragments, lines and group slots outside a document. It starts from
 * EnvData's sheet size and empty slot rects. NewFragment draws IDs and z-orders from counters that
 * survive Clear. A snapshot built with Assign, AssignFrom and a slot copy keeps its values when
 * the document changes, and SourceWindow lets go of a window once it is deleted.
 */
#include "DocBuilder.h"

#include "Grpinfs.h"
#include "SheetWindow.h"
#include "fragbuf.h"

namespace {

class FragbufTest : public DocTest {};

TEST_F(FragbufTest, NewFragmentCountsOnAcrossClear)
{
    TFragBuf buf;
    EXPECT_EQ(buf.ScrWidth, EnvData->DefScrWidth);
    EXPECT_EQ(buf.ScrHeight, EnvData->DefScrHeight);
    EXPECT_EQ(buf.GrpSlots[5].FrameRect, TRect());
    EXPECT_EQ(buf.GrpSlots[5].MembersRect, TRect());
    // Without an ID a fragment gets -1, yet it still takes z-order 0, so the next one gets ID 0
    // and z-order 1.
    TFragment* noId = buf.NewFragment(false);
    TFragment* first = buf.NewFragment(true);
    EXPECT_EQ(noId->ID, -1);
    EXPECT_EQ(first->ID, 0);
    EXPECT_EQ(noId->ZOrder, 0);
    EXPECT_EQ(first->ZOrder, 1);
    EXPECT_TRUE(first->Shown);
    EXPECT_EQ(first->Owner, nullptr);
    EXPECT_EQ(first->Canvas, nullptr);
    EXPECT_EQ(first->TextFont, &EnvData->Fonts[fnFragment]);
    buf.Lines->append(new TArrowLine);
    buf.Clear();
    EXPECT_TRUE(buf.Frags->isEmpty());
    EXPECT_TRUE(buf.Lines->isEmpty());
    // Clear empties the lists but not the counters: the next fragment is ID 1 with z-order 2, so
    // no ID is handed out twice.
    TFragment* next = buf.NewFragment(true);
    EXPECT_EQ(next->ID, 1);
    EXPECT_EQ(next->ZOrder, 2);
}

TEST_F(FragbufTest, SnapshotHoldsCopiesThatShareNothing)
{
    TFragSet doc(nullptr);
    DocBuilder build(doc);
    TFragment* card = build.Card(10, 20, {3}, QStringLiteral("card"));
    build.Plate(3, {}, QStringLiteral("plate"));
    TArrowLine* line = build.Line(lkFragGroup, card->ID, 3);
    line->TX = QStringLiteral("label");
    doc.UpdateGroups();
    doc.GrpInfs->Slots[3].FC = 0x123456;

    TFragBuf buf;
    for (const TFragment* frag : std::as_const(*doc.Frags)) buf.NewFragment(false)->Assign(*frag, true, true);
    buf.Lines->AssignFrom(*doc.Lines);
    buf.GrpSlots = doc.GrpInfs->Slots;

    // The document is changed after copying; the snapshot must still show the old values.
    card->TX = QStringLiteral("changed");
    card->Groups = Groups({4});
    line->TX = QStringLiteral("changed");
    line->TO = 4;
    doc.GrpInfs->Slots[3].FC = 0;
    doc.GrpInfs->Slots[3].Count = 0;

    ASSERT_EQ(buf.Frags->Count(), 2);
    const TFragment* copy = buf.Frags->at(0);
    EXPECT_NE(copy, card);
    EXPECT_EQ(copy->ID, card->ID);
    EXPECT_EQ(copy->TX, QStringLiteral("card"));
    EXPECT_EQ(copy->Groups, Groups({3}));
    EXPECT_EQ(copy->Rect, TRect(10, 20, 50, 40));
    EXPECT_EQ(copy->Owner, nullptr);
    ASSERT_EQ(buf.Lines->Count(), 1);
    EXPECT_NE(buf.Lines->Items(0), line);
    EXPECT_EQ(buf.Lines->Items(0)->TX, QStringLiteral("label"));
    EXPECT_EQ(buf.Lines->Items(0)->TO, 3);
    EXPECT_EQ(buf.GrpSlots[3].FC, 0x123456);
    // Count 2 covers the card and plate that were in group 3 when the slots were copied.
    EXPECT_EQ(buf.GrpSlots[3].Count, 2);
    // The frame control is the one object of the slot, in document and snapshot alike.
    EXPECT_EQ(buf.GrpSlots[3].Frame, doc.GrpInfs->Slots[3].Frame);
}

TEST_F(FragbufTest, SourceWindowForgetsAClosedWindow)
{
    TFragBuf buf;
    auto* window = new TSheetWindow;
    buf.SourceWindow = window;
    EXPECT_EQ(buf.SourceWindow.data(), window);
    delete window;
    // The buffer's pointer turns null by itself once the window is deleted, so no dangling window
    // is kept.
    EXPECT_TRUE(buf.SourceWindow.isNull());
}

} // namespace
