/*
 * Tests the document's undo ring. PushUndo stores a snapshot of the document, Undo and Redo swap
 * the live document with a stored one, and ChangeAllOrNothing rolls back a change that throws.
 * Each test builds a document through the SelectionTest fixture, pushes, changes it, then checks
 * what Undo or Redo brings back: fragments, IDs, selection, scroll positions, lines and group slot
 * settings. It also checks that no pointer into freed fragments survives. MaxID is not lowered by
 * Undo, so the IDs of undone fragments are not reused.
 */
#include "SelectionEnv.h"

#include "DocFileIO.h"
#include "Errors.h"
#include "fragbuf.h"
#include "grpframe.h"

namespace {

// Fragment IDs in list order, a cheap way to compare which fragments a document holds.
QList<int> Ids(const TFragSet& doc)
{
    QList<int> ids;
    for (const TFragment* f : std::as_const(*doc.Frags)) ids.append(f->ID);
    return ids;
}

} // namespace

TEST_F(SelectionTest, UndoAndRedoExchangeTheDocumentWithTheSnapshot)
{
    MakeDoc(false);
    TFragment* a = Card(10, 10);
    Card(100, 10);
    Doc->UpdateGroups();
    Select({a});
    // The snapshot holds cards 0 and 1, with card 0 selected.
    Doc->PushUndo();

    // Changes made after the push: the first card moves 50 to the right and a third card is added.
    Doc->Frags->first()->Rect.Offset(50, 0);
    Card(300, 10);
    const int maxId = Doc->MaxID;
    EXPECT_EQ(Ids(*Doc), (QList<int>{0, 1, 2}));

    Doc->Undo();
    EXPECT_EQ(Ids(*Doc), (QList<int>{0, 1}));
    EXPECT_EQ(Doc->Frags->first()->Rect.Left, 10);
    EXPECT_TRUE(Doc->Frags->first()->Selected);
    EXPECT_EQ(Doc->SelFrags->Count(), 1);
    EXPECT_LT(Doc->Frags->at(0)->ZOrder, Doc->Frags->at(1)->ZOrder); // old paint order, new stamps
    // Undo keeps MaxID at the later value, which counts the undone card 2.
    EXPECT_EQ(Doc->MaxID, maxId);
    EXPECT_EQ(Doc->UndoCount, 0);
    EXPECT_EQ(Doc->RedoCount, 1);

    Doc->Redo();
    EXPECT_EQ(Ids(*Doc), (QList<int>{0, 1, 2}));
    EXPECT_EQ(Doc->Frags->first()->Rect.Left, 60);
    EXPECT_EQ(Doc->UndoCount, 1);
    EXPECT_EQ(Doc->RedoCount, 0);

    // The new fragment takes MaxID + 1 rather than reusing ID 2, which is held by the redone card.
    Doc->NewFragment(true);
    EXPECT_EQ(Doc->Frags->last()->ID, maxId + 1); // IDs of undone fragments stay used
}

TEST_F(SelectionTest, UndoAndRedoMarkTheDocumentModified)
{
    MakeDoc(false);
    Card(10, 10);
    Doc->Undo(); // nothing to undo or redo: nothing changes
    Doc->Redo();
    EXPECT_FALSE(Doc->Modified);

    Doc->PushUndo();
    Card(50, 50);
    Doc->Modified = false; // saved
    Doc->Undo();
    // Undo marks the document modified even right after a save, and Redo does the same.
    EXPECT_TRUE(Doc->Modified);
    Doc->Modified = false;
    Doc->Redo();
    EXPECT_TRUE(Doc->Modified);
}

TEST_F(SelectionTest, APushAfterUndosDiscardsTheRedoSteps)
{
    MakeDoc(false);
    // Each push stores the document before the next card, so the snapshots hold 0, 1 and 2 cards.
    for (int i = 0; i < 3; ++i) {
        Doc->PushUndo();
        Card(10 * i, 10);
    }
    // Two undos bring back the one-card snapshot and leave the undo count at 1.
    Doc->Undo();
    Doc->Undo();
    EXPECT_EQ(Doc->RedoCount, 2);
    // A push after undos drops every redo step and raises the undo count from 1 to 2.
    Doc->PushUndo();
    EXPECT_EQ(Doc->RedoCount, 0);
    EXPECT_EQ(Doc->UndoCount, 2);
    // With no redo step left, Redo changes nothing and the one card stays.
    Doc->Redo();
    EXPECT_EQ(Doc->Frags->Count(), 1);
}

TEST_F(SelectionTest, TheRingKeepsTheLastHundredSteps)
{
    MakeDoc(false);
    struct Case { int pushes; };
    for (const Case c : {Case{100}, Case{101}, Case{250}}) {
        // A fresh document and builder for each case, so pushes from an earlier case do not count.
        Doc = std::make_unique<TFragSet>(nullptr);
        Build = std::make_unique<DocBuilder>(*Doc);
        // Push k stores a document of k - 1 fragments.
        for (int k = 1; k <= c.pushes; ++k) {
            Doc->PushUndo();
            Build->Card(k, k);
        }
        // However many pushes are made, the undo count is capped at UndoRingSize.
        EXPECT_EQ(Doc->UndoCount, UndoRingSize);
        int undone = 0;
        while (Doc->UndoCount > 0) {
            Doc->Undo();
            ++undone;
        }
        EXPECT_EQ(undone, UndoRingSize);
        // The oldest step left is push (pushes - 99).
        EXPECT_EQ(Doc->Frags->Count(), c.pushes - UndoRingSize) << c.pushes;
        // An undo past the oldest kept step changes nothing.
        Doc->Undo();
        EXPECT_EQ(Doc->Frags->Count(), c.pushes - UndoRingSize);
        for (int i = 0; i < UndoRingSize; ++i) Doc->Redo();
        // Redoing every step returns to the live document as it was after the last push.
        EXPECT_EQ(Doc->Frags->Count(), c.pushes) << c.pushes;
        EXPECT_EQ(Doc->RedoCount, 0);
    }
}

TEST_F(SelectionTest, UndoRestoresSheetScrollLinesAndGroupSlots)
{
    MakeDoc(true);
    TFragment* a = Card(10, 10, {3});
    TFragment* b = Card(100, 10, {3});
    Build->Line(lkFragFrag, a->ID, b->ID);
    Doc->UpdateGroups();
    TGrpInf& slot = Doc->GrpInfs->Slots[3];
    slot.FC = 0x0000FF;
    slot.LW = 4;
    slot.VS = true;
    Sheet->HorzScrollBar.SetPosition(120);
    Sheet->VertScrollBar.SetPosition(80);
    Doc->PushUndo();

    // The frame control is kept so the test can check that Undo keeps it and does not replace it.
    TGrpFrame* frame = slot.Frame;
    slot.FC = clNone;
    slot.LW = 0;
    slot.VS = false;
    Doc->ScrWidth = 5000;
    Doc->Lines->FreeAll();
    Doc->Undo();

    // ScrWidth comes back to its value at the push, and the horizontal scroll range follows it at
    // ScrWidth + 20.
    EXPECT_EQ(Doc->ScrWidth, EnvData->DefScrWidth);
    EXPECT_EQ(Sheet->HorzScrollBar.Range(), Doc->ScrWidth + 20);
    EXPECT_EQ(Sheet->HorzScrollBar.Position(), 120);
    EXPECT_EQ(Sheet->VertScrollBar.Position(), 80);
    // LastHPos is set from the restored horizontal position.
    EXPECT_EQ(Doc->LastHPos, 120);
    ASSERT_EQ(Doc->Lines->Count(), 1);
    EXPECT_EQ(Doc->Lines->first()->Kind, lkFragFrag);
    const TGrpInf& restored = Doc->GrpInfs->Slots[3];
    EXPECT_EQ(restored.FC, TColor(0x0000FF));
    EXPECT_EQ(restored.LW, 4);
    EXPECT_TRUE(restored.VS);
    EXPECT_EQ(restored.Frame, frame); // each slot keeps its own frame control
    // The member count is worked out again for the restored slot: the two cards in group 3.
    EXPECT_EQ(restored.Count, 2);
}

TEST_F(SelectionTest, PushUndoSetsEverySavedRect)
{
    MakeDoc(false);
    TFragment* a = Card(10, 10);
    a->SavedRect = TRect();
    a->Rect.Offset(5, 5);
    Doc->PushUndo();
    // PushUndo copies the current Rect into SavedRect, even after SavedRect was cleared.
    EXPECT_EQ(a->SavedRect, a->Rect);
}

TEST_F(SelectionTest, UndoForgetsEveryPointerIntoTheOldFragments)
{
    MakeDoc(true);
    TFragment* a = Card(10, 10, {2});
    TFragment* plate = Build->Plate(2);
    plate->Shown = true;
    Doc->UpdateGroups();
    // The frame points at a plate that lives in the snapshot's counterpart, which Undo will free.
    Doc->GrpInfs->Slots[2].Frame->Plate = plate;
    Select({a});
    Doc->PushUndo();

    // As after find and "next selected": focus on a fragment, a press and a held link mark.
    Doc->FocusFragment(a, true, -1, -1);
    Doc->DownFrag = a;
    Doc->LinkMarkFrag = a;
    // Cleared so that only the refresh calls made by Undo are seen.
    Hooks.Calls.clear();
    Doc->Undo();

    // Undo clears every pointer that could still address a fragment of the replaced document.
    EXPECT_EQ(Doc->FocusFrag, nullptr);
    EXPECT_EQ(Doc->DownFrag, nullptr);
    EXPECT_EQ(Doc->LinkMarkFrag, nullptr);
    EXPECT_TRUE(Hooks.Calls.contains(QStringLiteral("RefreshFragList(1)")));
    EXPECT_TRUE(Hooks.Calls.contains(QStringLiteral("RefreshGroupList")));
    // The frame shows the restored plate, never the freed one.
    const TGrpInf& slot = Doc->GrpInfs->Slots[2];
    ASSERT_NE(slot.Plate, nullptr);
    EXPECT_TRUE(Doc->Frags->contains(slot.Plate));
    EXPECT_EQ(slot.Frame->Plate, slot.Plate);
    // Operations that follow touch only live fragments (AddressSanitizer watches).
    Doc->UpdateSelection(true);
    Doc->SelectAll(false);
    Doc->FragMouseUp(nullptr, 0);
    Settle();
}

TEST_F(SelectionTest, AChangeThatFailsPartWayLeavesTheDocumentAsItWas)
{
    MakeDoc(false);
    Card(10, 10);
    Card(100, 10);
    Doc->UpdateGroups();
    Doc->PushUndo(); // an earlier step, which stays
    Doc->DataTitle = QStringLiteral("元");
    Doc->ColBackground = 0x112233;
    const TFont font = Doc->FontFrg;
    const int maxId = Doc->MaxID;

    // A merge whose options are read before the read fails among its fragments.
    const QString text = QStringLiteral("[Option]\r\nDataTitle=\"他\"\r\nScrWidth=4321\r\nColBackground=255\r\n"
                                        "FontFrg=\"Serif,20,1,0,128\"\r\n[Fragment]\r\n>TXT\r\nTX=\"a\"\r\n<\r\n"
                                        ">TXT\r\nTX=\"b\"\r\n<\r\n");
    SetReadFaultHook([](qsizetype line) {
        if (line == 10) throw EMindtesError(QStringLiteral("読めません"));
    });
    // ChangeAllOrNothing restores the document and then passes the error on.
    EXPECT_THROW(Doc->ChangeAllOrNothing([&] { Doc->LoadFromText(text, QString(), true); }), EMindtesError);
    SetReadFaultHook({});
    EXPECT_EQ(Ids(*Doc), (QList<int>{0, 1}));
    EXPECT_EQ(Doc->DataTitle, QStringLiteral("元"));
    EXPECT_NE(Doc->ScrWidth, 4321);
    EXPECT_EQ(Doc->ColBackground, 0x112233);
    EXPECT_EQ(Doc->FontFrg.Name, font.Name);
    // The font is still marked as the default, even though the merge had read a font setting.
    EXPECT_TRUE(Doc->FontIsDefault[0]);
    EXPECT_EQ(Doc->MaxID, maxId);
    EXPECT_FALSE(Doc->Modified);
    // The failed change leaves no undo step: only the earlier push remains.
    EXPECT_EQ(Doc->UndoCount, 1);

    // The same change whole: one step, and undone in one.
    Doc->ChangeAllOrNothing([&] { Doc->LoadFromText(text, QString(), true); });
    // The merge adds its two text cards to the two already there.
    EXPECT_EQ(Doc->Frags->Count(), 4);
    // The whole change counts as a single undo step.
    EXPECT_EQ(Doc->UndoCount, 2);
    Doc->Undo();
    EXPECT_EQ(Ids(*Doc), (QList<int>{0, 1}));
}
