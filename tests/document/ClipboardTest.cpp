/*
 * Tests the clipboard work of TFragSet, within one document and across two. It covers
 * GetSelectedText, CopyToBuffer for copy and cut into the global CutBuffer, PasteFromBuffer at a
 * client point or in place for (-1, -1), and PasteClipboardText. The fixture gives each test a
 * fresh CutBuffer and logs message boxes in Boxes instead of showing them. Helpers build a second
 * document on its own window, texted cards in groups, and a web of lines. The checks cover new
 * IDs, copied groups moved to free group numbers, lines kept only among the copies, plates,
 * coordinate limits, undo, and that a pasted-into document saves and reads back to the same text.
 */
#include "SelectionEnv.h"

#include "CutBuffer.h"
#include "DocFormat.h"
#include "MessageBoxes.h"
#include "fragbuf.h"
#include "grpframe.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

class ClipboardTest : public SelectionTest {
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        // The environment options get the same values in every test.
        EnvData->CopyCLine = true;
        EnvData->ClipPosSort = false;
        EnvData->NewNoGroup = true;
        EnvData->AutoExpand = false;
        // An empty buffer of this test's own; TearDown deletes it and sets the global back to
        // null.
        CutBuffer = new TFragBuf;
        // Each box is answered mrOk and logged as "caption|text", so a warning during a paste
        // neither waits nor goes unchecked.
        SetBoxResponder([this](TBoxKind, const QString& text, const QString& caption) {
            Boxes << caption + u'|' + text;
            return mrOk;
        });
    }
    void TearDown() override
    {
        SetBoxResponder({});
        delete CutBuffer;
        CutBuffer = nullptr;
        // The second document goes before the widget holding its sheet window, and both go before
        // the base teardown.
        Other.reset();
        OtherHost.reset();
        SelectionTest::TearDown();
    }

    /** A text card with text, shown, in the groups given. */
    TFragment* Text(int x, int y, std::initializer_list<int> groups, const QString& text)
    {
        // Card IDs follow the order of creation, which the expected IDs in these tests rely on.
        TFragment* f = Card(x, y, groups);
        f->TX = text;
        return f;
    }
    /** A second document on a window of its own. */
    TFragSet& MakeOther()
    {
        OtherHost = std::make_unique<QWidget>();
        // The sheet is a Qt child of OtherHost, so resetting OtherHost deletes it too.
        auto* sheet = new TSheetWindow(OtherHost.get());
        sheet->setGeometry(0, 0, 400, 300);
        OtherHost->show();
        Other = std::make_unique<TFragSet>(sheet);
        // The scroll ranges reach 20 past the document's scroll size, so a test can set a scroll
        // position, as the paste test does with 30.
        sheet->HorzScrollBar.SetRange(Other->ScrWidth + 20);
        sheet->VertScrollBar.SetRange(Other->ScrHeight + 20);
        return *Other;
    }

    /**
     * Cards a and b (IDs 0 and 1) making up group 4 inside group 2, which holds e (2) too; c (3)
     * in group 1, d (4) without group. Lines FCL 0 -> 1, FGL 0 -> 4 and GFL 4 -> 1 join a, b and
     * group 4; the others lead from them to groups 1 and 2, e and d. Returns a and b.
     */
    std::pair<TFragment*, TFragment*> GroupWithLinesOut()
    {
        TFragment* a = Text(10, 10, {4, 2}, u"a"_s);
        TFragment* b = Text(60, 10, {4, 2}, u"b"_s);
        TFragment* e = Text(110, 10, {2}, u"e"_s);
        Text(160, 10, {1}, u"c"_s);
        TFragment* d = Text(210, 10, {}, u"d"_s);
        Build->Line(lkFragFrag, a->ID, b->ID);
        Build->Line(lkFragGroup, a->ID, 4);
        Build->Line(lkGroupFrag, 4, b->ID);
        // One end outside the copies, while both of a and b stand at the other.
        Build->Line(lkGroupGroup, 4, 1);
        Build->Line(lkGroupGroup, 2, 4);
        // These lines each have an end at d or e, which a copy of a and b leaves behind.
        Build->Line(lkFragGroup, d->ID, 4);
        Build->Line(lkGroupFrag, 4, d->ID);
        Build->Line(lkFragGroup, e->ID, 4);
        Build->Line(lkGroupFrag, 4, e->ID);
        Build->Line(lkFragFrag, a->ID, d->ID);
        return {a, b};
    }
    /** Makes the other document with one card in each group 1..used but the one left free. */
    TFragSet& MakeOtherWithGroups(int used, int leftFree = 0)
    {
        TFragSet& other = MakeOther();
        // Cards take IDs 0 on in creation order and share one rect; with leftFree 0 no group is
        // skipped, as groups start at 1.
        for (int g = 1; g <= used; ++g) {
            if (g == leftFree) continue;
            TFragment* f = other.NewFragment(true);
            f->Groups = Groups({g});
            f->Rect = TRect(300, 250, 340, 270);
        }
        // Registers the groups the new cards hold, so a paste sees them as used.
        other.UpdateGroups();
        return other;
    }
    /** Pastes the buffer into doc at the client point, or in place for (-1, -1); returns the new cards. */
    static QList<const TFragment*> PasteInto(TFragSet& doc, int x, int y)
    {
        // A paste appends its cards, so the cards from index before on are the new ones.
        const int before = doc.Frags->Count();
        doc.PasteFromBuffer(x, y);
        QList<const TFragment*> pasted;
        for (int i = before; i < doc.Frags->Count(); ++i) pasted.append(doc.Frags->at(i));
        return pasted;
    }

    std::unique_ptr<QWidget> OtherHost;
    std::unique_ptr<TFragSet> Other;
    QStringList Boxes;
};

namespace {

// The IDs of the list's cards, in list order.
QList<int> Ids(const TFragList& list)
{
    QList<int> ids;
    for (const TFragment* f : list) ids.append(f->ID);
    return ids;
}

/** Whether some card of frags holds the ID, or holds group g that no other card of the document holds. */
bool NamedByCards(const TFragSet& doc, const QList<const TFragment*>& frags, int end, bool groupEnd)
{
    // A card end is named when one of frags has that ID.
    if (!groupEnd) return std::any_of(frags.begin(), frags.end(), [end](const TFragment* f) { return f->ID == end; });
    if (!IsGroupNo(end)) return false;
    // A group end counts only when at least one card holds the group and each holder is among
    // frags. Group 5 held by the two pasted cards alone is named; a group also held by a card
    // there before the paste is not.
    bool held = false;
    for (const TFragment* f : std::as_const(*doc.Frags)) {
        if (f->GroupIndex(end) < 0) continue;
        if (!frags.contains(f)) return false;
        held = true;
    }
    return held;
}

/** The lines of the document from index first on, each as "TAG FR -> TO" when an end names anything but the cards. */
QStringList LinesLeavingCards(const TFragSet& doc, int first, const QList<const TFragment*>& frags)
{
    QStringList stray;
    // With first taken as the line count before a paste, these are the paste's lines.
    for (int i = first; i < doc.Lines->Count(); ++i) {
        const TArrowLine* line = doc.Lines->at(i);
        if (!NamedByCards(doc, frags, line->FR, FromIsGroup(line->Kind)) ||
            !NamedByCards(doc, frags, line->TO, ToIsGroup(line->Kind)))
            stray << u"%1 %2 -> %3"_s.arg(DocFormat::LineTag(line->Kind)).arg(line->FR).arg(line->TO);
    }
    return stray;
}

/** Saves the document as text, reads the text into a new document and saves that: the two texts must agree. */
void ExpectSameAfterReadingBack(TFragSet& doc)
{
    const QString path = u"/nonexistent/paste.MTD"_s;
    // Both saves use the same path, so any difference in the texts comes from the documents.
    const QString saved = doc.BuildFileText(path);
    TFragSet back(nullptr);
    back.LoadFromText(saved, path, false);
    EXPECT_EQ(back.BuildFileText(path), saved);
}

} // namespace

TEST_F(ClipboardTest, SelectedTextHasAHeaderPerGroup)
{
    MakeDoc(false);
    TFragment* a = Text(0, 0, {3}, u"A"_s);
    TFragment* b = Text(0, 100, {}, u"B"_s);
    // A plate for group 3, texted "P".
    TFragment* plate = Build->Plate(3, {}, u"P"_s);
    TFragment* other = Text(0, 200, {5}, u"C"_s);
    Doc->UpdateGroups();

    EXPECT_EQ(Doc->GetSelectedText(), QString());
    Select({a, b, plate});
    // Ungrouped B comes first under its header; then group 3 follows, headed by its plate's text
    // after ';', then its card.
    EXPECT_EQ(Doc->GetSelectedText(), u";無所属\nB\n;P\nA\n"_s);
    Select({a, b});
    // The plate need not be selected for its text to head group 3.
    EXPECT_EQ(Doc->GetSelectedText(), u";無所属\nB\nA\n"_s);
    Select({plate, other});
    EXPECT_EQ(Doc->GetSelectedText(), u"C\n"_s); // a group without selected text cards gives no header
}

TEST_F(ClipboardTest, CopyKeepsOnlyCompletelySelectedGroupsAndTheLinesAmongTheCopies)
{
    MakeDoc(true);
    TFragment* a = Text(10, 10, {3, 5}, u"a"_s);
    TFragment* b = Text(60, 10, {3, 5}, u"b"_s);
    TFragment* c = Text(110, 10, {5}, u"c"_s);
    TFragment* d = Text(160, 10, {5}, u"d"_s);
    Build->Line(lkFragFrag, a->ID, b->ID);
    Build->Line(lkFragFrag, b->ID, d->ID); // d stays behind
    Build->Line(lkGroupGroup, 3, 5); // group 5 stays behind with d
    Doc->UpdateGroups();
    Select({a, b, c});

    Doc->CopyToBuffer(false);

    // Group 3 is copied whole, since a and b are all its cards. Group 5 also holds the unselected
    // d, so every copy drops it, and c is left with the list {0}.
    ASSERT_EQ(CutBuffer->Frags->Count(), 3);
    EXPECT_EQ(Ids(*CutBuffer->Frags), (QList<int>{a->ID, b->ID, c->ID}));
    EXPECT_EQ(CutBuffer->Frags->at(0)->Groups, Groups({3}));
    EXPECT_EQ(CutBuffer->Frags->at(2)->Groups, Groups({0}));
    EXPECT_FALSE(CutBuffer->Frags->at(0)->Selected);
    // Of the three lines only a -> b has both ends among the copies.
    ASSERT_EQ(CutBuffer->Lines->Count(), 1);
    EXPECT_EQ(CutBuffer->Lines->at(0)->Kind, lkFragFrag);
    // Copied and a SourceWindow naming this sheet mark the buffer as a copy from this window.
    EXPECT_TRUE(CutBuffer->Copied);
    EXPECT_EQ(CutBuffer->SourceWindow.data(), Sheet);
    // Copy leaves the document as it was, without selection.
    EXPECT_EQ(Doc->Frags->Count(), 4);
    EXPECT_TRUE(Doc->SelFrags->isEmpty());
    EXPECT_FALSE(Doc->Modified);
    EXPECT_EQ(Doc->UndoCount, 0);
}

TEST_F(ClipboardTest, PasteIntoAnotherDocumentGivesNewIdsGroupsAndRenumberedLines)
{
    MakeDoc(true);
    TFragment* a = Text(100, 50, {5}, u"a"_s);
    TFragment* b = Text(200, 80, {5}, u"b"_s);
    Build->Line(lkFragFrag, a->ID, b->ID);
    Build->Line(lkFragGroup, a->ID, 5);
    Doc->UpdateGroups();
    Select({a, b});
    Doc->CopyToBuffer(false);

    TFragSet& other = MakeOther();
    // These five cards take IDs 0..4, so the pasted cards must take 5 and 6.
    for (int i = 0; i < 5; ++i) {
        TFragment* f = other.NewFragment(true);
        f->Groups = Groups({1});
        f->Rect = TRect(300, 250, 340, 270);
    }
    TFragment* before = other.Frags->first();
    // One card is selected beforehand, to show the paste adds to the selection rather than
    // replacing it.
    before->Selected = true;
    other.UpdateGroups();
    other.UpdateSelection(false);
    // The paste point is a client point, so this scroll of 30 shifts it by 30 in document
    // coordinates.
    other.Owner->HorzScrollBar.SetPosition(30);

    other.PasteFromBuffer(100, 120);

    ASSERT_EQ(other.Frags->Count(), 7);
    const TFragment* pa = other.Frags->at(5);
    const TFragment* pb = other.Frags->at(6);
    EXPECT_EQ(pa->TX, u"a"_s);
    EXPECT_EQ(std::make_pair(pa->ID, pb->ID), std::make_pair(5, 6));
    EXPECT_EQ(other.MaxID, 6);
    // The buffer's top-left lands on the client point, scrolled.
    EXPECT_EQ(pa->Rect.Left, 100 + 30);
    EXPECT_EQ(pa->Rect.Top, 120);
    // The cards keep their distances: b stays 100 to the right of a.
    EXPECT_EQ(pb->Rect.Left - pa->Rect.Left, 100);
    // Group 5 became group 2, the first free group of this document.
    EXPECT_EQ(pa->Groups, Groups({2}));
    EXPECT_TRUE(pa->Selected && pb->Selected && before->Selected);
    EXPECT_EQ(other.SelFrags->Count(), 3);
    ASSERT_EQ(other.Lines->Count(), 2);
    // Both lines follow the cards: a -> b becomes 5 -> 6, and a -> group 5 becomes 5 -> 2.
    EXPECT_EQ(std::make_pair(other.Lines->at(0)->FR, other.Lines->at(0)->TO), std::make_pair(5, 6));
    EXPECT_EQ(std::make_pair(other.Lines->at(1)->FR, other.Lines->at(1)->TO), std::make_pair(5, 2));
    EXPECT_TRUE(other.Modified);
    // The whole paste is one undo step.
    EXPECT_EQ(other.UndoCount, 1);
    EXPECT_TRUE(CutBuffer->Copied);
    // The source document is untouched.
    EXPECT_EQ(Doc->Frags->Count(), 2);
    EXPECT_EQ(Doc->Lines->Count(), 2);

    // A second paste makes another new group and new IDs again.
    other.PasteFromBuffer(100, 120);
    ASSERT_EQ(other.Frags->Count(), 9);
    EXPECT_EQ(other.Frags->at(7)->ID, 7);
    EXPECT_EQ(other.Frags->at(7)->Groups, Groups({3}));
    // Each paste adds both lines again, giving 4.
    EXPECT_EQ(other.Lines->Count(), 4);
}

TEST_F(ClipboardTest, PasteAtAPointInsideAFrameJoinsThatGroup)
{
    MakeDoc(true);
    TFragment* a = Text(10, 10, {4}, u"a"_s);
    TFragment* free = Text(60, 10, {}, u"free"_s);
    Doc->UpdateGroups();
    Select({a, free});
    Doc->CopyToBuffer(false);
    // "seven" is made after the copy, so it is not in the buffer; its frame is then set around the
    // paste point (260, 160).
    Text(300, 200, {7}, u"seven"_s);
    Doc->UpdateGroups();
    PlaceFrame(7, TRect(250, 150, 390, 290));

    Doc->PasteFromBuffer(260, 160);

    ASSERT_EQ(Doc->Frags->Count(), 5);
    EXPECT_EQ(Doc->Frags->at(3)->Groups, Groups({1, 7})); // group 4 copied into new group 1, inside 7
    // The card that had no group joins group 7 alone.
    EXPECT_EQ(Doc->Frags->at(4)->Groups, Groups({7}));
}

TEST_F(ClipboardTest, CutDeletesTheSelectionAndUndoBringsItBack)
{
    MakeDoc(true);
    TFragment* a = Text(10, 10, {2}, u"a"_s);
    TFragment* b = Text(60, 10, {2}, u"b"_s);
    TFragment* c = Text(110, 10, {}, u"c"_s);
    Build->Line(lkFragFrag, a->ID, c->ID);
    Doc->UpdateGroups();
    Select({a, b});

    Doc->CopyToBuffer(true);

    // Only c, ID 2, is left; a and b keep IDs 0 and 1 in the buffer.
    EXPECT_EQ(Ids(*Doc->Frags), (QList<int>{2}));
    // The line a -> c went with a.
    EXPECT_TRUE(Doc->Lines->isEmpty());
    EXPECT_TRUE(Doc->SelFrags->isEmpty());
    // Group 2 lost all its cards, so its slot is empty.
    EXPECT_TRUE(Doc->GrpInfs->Slots[2].Empty);
    EXPECT_TRUE(Doc->Modified);
    EXPECT_EQ(Doc->UndoCount, 1);
    // Copied false marks the buffer as filled by a cut.
    EXPECT_FALSE(CutBuffer->Copied);
    EXPECT_EQ(Ids(*CutBuffer->Frags), (QList<int>{0, 1}));
    EXPECT_TRUE(CutBuffer->Lines->isEmpty()); // the line to c has one end in the buffer

    // Undo brings back the cards, the line, and the selection of a and b.
    Doc->Undo();
    EXPECT_EQ(Ids(*Doc->Frags), (QList<int>{0, 1, 2}));
    EXPECT_EQ(Doc->Lines->Count(), 1);
    EXPECT_EQ(Doc->SelFrags->Count(), 2);
}

TEST_F(ClipboardTest, CutThenPasteInPlaceKeepsTheGroupsFourPixelsOff)
{
    MakeDoc(true);
    TFragment* a = Text(10, 10, {2, 6}, u"a"_s);
    Text(60, 10, {6}, u"stays"_s);
    Doc->UpdateGroups();
    Select({a});
    Doc->CopyToBuffer(true);

    // In place the buffer lands at its own coordinates plus 4 each way, so 10 becomes 14.
    Doc->PasteFromBuffer(-1, -1);

    ASSERT_EQ(Doc->Frags->Count(), 2);
    const TFragment* back = Doc->Frags->at(1);
    EXPECT_EQ(back->TX, u"a"_s);
    EXPECT_EQ(back->Groups, Groups({2})); // group 6 was not copied whole
    EXPECT_EQ(back->Rect.Left, 14);
    EXPECT_EQ(back->Rect.Top, 14);
    // The pasted card takes ID 2, after the highest ID 1, not its old 0, though 0 is free after
    // the cut.
    EXPECT_EQ(back->ID, 2);
    EXPECT_TRUE(back->Selected);
    // Once pasted, a cut buffer is marked copied too.
    EXPECT_TRUE(CutBuffer->Copied);
}

TEST_F(ClipboardTest, PasteInPlaceIntoAnotherDocumentTakesFreeGroupsAndKeepsThePlate)
{
    // Copy and cut alike: moving cards to another window is a cut and a paste in place there.
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        MakeDoc(true);
        TFragment* plate = Build->Plate(3, {}, u"P"_s);
        TFragment* a = Text(10, 10, {3}, u"a"_s);
        Build->Line(lkFragGroup, a->ID, 3);
        Doc->UpdateGroups();
        Select({plate, a});
        Doc->CopyToBuffer(cut);

        // The other document uses groups 1 and 3 already; group 3 has a plate of its own.
        TFragSet& other = MakeOther();
        for (int g : {1, 3}) {
            TFragment* f = other.NewFragment(true);
            f->Groups = Groups({g});
            f->Rect = TRect(300, 250, 340, 270);
        }
        TFragment* otherPlate = other.NewFragment(true);
        otherPlate->Kind = fkPlate;
        otherPlate->Groups = Groups({3});
        other.UpdateGroups();

        other.PasteFromBuffer(-1, -1);

        // The other document's three cards come first, then the pasted plate and a.
        ASSERT_EQ(other.Frags->Count(), 5);
        const TFragment* pastedPlate = other.Frags->at(3);
        const TFragment* pastedA = other.Frags->at(4);
        EXPECT_EQ(pastedPlate->Kind, fkPlate) << "a name plate stays a name plate";
        EXPECT_EQ(pastedPlate->Groups, Groups({2})) << "the first free group of this document";
        EXPECT_EQ(pastedA->Groups, Groups({2}));
        // The pasted plate becomes group 2's plate, since group 2 had none.
        EXPECT_EQ(other.GrpInfs->Slots[2].Plate, pastedPlate);
        EXPECT_EQ(other.GrpInfs->Slots[3].Plate, otherPlate) << "group 3 of this document is left alone";
        // Group 3 keeps its two cards; the pasted cards, though copied from a group 3, did not
        // join it.
        EXPECT_EQ(other.GrpInfs->Slots[3].Count, 2);
        ASSERT_EQ(other.Lines->Count(), 1);
        // The line a -> group 3 becomes the new ID of a -> group 2.
        EXPECT_EQ(std::make_pair(other.Lines->at(0)->FR, other.Lines->at(0)->TO), std::make_pair(pastedA->ID, 2));
        // Both documents and their helpers are dropped, so the next round builds them anew.
        Other.reset();
        OtherHost.reset();
        Build.reset();
        Doc.reset();
    }
}

TEST_F(ClipboardTest, APasteElsewhereLeavesTheBufferForThePasteBackInPlace)
{
    // The other document numbers its groups differently. What the paste there numbers is its
    // own: the paste back in place brings the cards home to the group they were copied from.
    struct Case {
        const char* what;
        bool cut;
        bool atPoint; // the paste into the other document
    };
    const Case cases[] = {
        {"copy, paste at a point", false, true},
        {"copy, paste in place", false, false},
        {"cut, paste at a point", true, true},
        {"cut, paste in place", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeDoc(true);
        TFragment* plate = Build->Plate(1, {}, u"P"_s);
        TFragment* a = Text(10, 10, {1}, u"a"_s);
        Build->Line(lkFragFrag, plate->ID, a->ID);
        Build->Line(lkFragGroup, a->ID, 1);
        // Group 2 holds a card and plate Q, so it is in use here as well.
        Text(300, 200, {2}, u"two"_s);
        TFragment* plate2 = Build->Plate(2, {}, u"Q"_s);
        const QList<int> copiedIds{plate->ID, a->ID};
        Doc->UpdateGroups();
        Select({plate, a});
        Doc->CopyToBuffer(c.cut);

        TFragSet& other = MakeOther();
        // The other document uses groups 1 and 2, so the paste there moves the copied group 1 to
        // 3.
        for (int g : {1, 2}) {
            TFragment* f = other.NewFragment(true);
            f->Groups = Groups({g});
            f->Rect = TRect(300, 250, 340, 270);
        }
        other.UpdateGroups();
        if (c.atPoint)
            other.PasteFromBuffer(20, 20);
        else
            other.PasteFromBuffer(-1, -1);
        ASSERT_EQ(other.Frags->Count(), 4);
        EXPECT_EQ(other.Frags->at(3)->Groups[0], 3) << "a free group of the other document";

        // The buffer holds what was copied.
        EXPECT_EQ(Ids(*CutBuffer->Frags), copiedIds);
        for (const TFragment* b : std::as_const(*CutBuffer->Frags)) EXPECT_EQ(b->Groups, Groups({1}));
        ASSERT_EQ(CutBuffer->Lines->Count(), 2);
        // The card-to-group line still points at group 1, not 3.
        EXPECT_EQ(CutBuffer->Lines->at(1)->TO, 1);

        const int before = Doc->Frags->Count();
        // Back home in place, the cards rejoin group 1, whether it still holds the originals
        // (copy) or was emptied (cut).
        Doc->PasteFromBuffer(-1, -1);

        ASSERT_EQ(Doc->Frags->Count(), before + 2);
        const TFragment* pastedPlate = Doc->Frags->at(before);
        const TFragment* pastedA = Doc->Frags->at(before + 1);
        EXPECT_EQ(pastedPlate->Groups, Groups({1}));
        EXPECT_EQ(pastedA->Groups, Groups({1}));
        EXPECT_EQ(Doc->GrpInfs->Slots[2].Plate, plate2) << "group 2 of this document is left alone";
        // A cut removed the original plate, so the pasted plate fills group 1's plate slot.
        if (c.cut) {
            EXPECT_EQ(pastedPlate->Kind, fkPlate) << "back home the plate is a plate again";
            EXPECT_EQ(Doc->GrpInfs->Slots[1].Plate, pastedPlate);
        } else {
            // The copied plate still titles group 1; a second plate there is a text card.
            EXPECT_EQ(pastedPlate->Kind, fkText);
            EXPECT_EQ(Doc->GrpInfs->Slots[1].Plate, Doc->Frags->FindByID(copiedIds[0]));
        }
        // The lines join the pasted cards and group 1; none leads to group 3 from the other
        // document.
        EXPECT_NE(Doc->Lines->Find(lkFragFrag, pastedPlate->ID, pastedA->ID), nullptr);
        EXPECT_NE(Doc->Lines->Find(lkFragGroup, pastedA->ID, 1), nullptr);
        EXPECT_EQ(Doc->Lines->Find(lkFragGroup, pastedA->ID, 3), nullptr);
        Other.reset();
        OtherHost.reset();
        Build.reset();
        Doc.reset();
    }
}

TEST_F(ClipboardTest, CutOnAReadOnlyDocumentAndPasteOfAnEmptyBufferDoNothing)
{
    MakeDoc(true);
    TFragment* a = Text(10, 10, {}, u"a"_s);
    Doc->UpdateGroups();
    Select({a});
    Doc->ReadOnly = true;
    // On a read-only document a cut leaves the document, buffer, undo count and modified state as
    // they were.
    Doc->CopyToBuffer(true);
    EXPECT_EQ(Doc->Frags->Count(), 1);
    EXPECT_TRUE(CutBuffer->Frags->isEmpty());
    EXPECT_EQ(Doc->UndoCount, 0);
    EXPECT_FALSE(Doc->Modified);

    // The buffer is still empty, so a paste at a point or in place changes nothing.
    Doc->PasteFromBuffer(5, 5);
    Doc->PasteFromBuffer(-1, -1);
    EXPECT_EQ(Doc->Frags->Count(), 1);
    EXPECT_EQ(Doc->UndoCount, 0);
    EXPECT_FALSE(Doc->Modified);
}

TEST_F(ClipboardTest, PastedPlateMeetingAnotherPlateBecomesAText)
{
    MakeDoc(true);
    TFragment* plate = Build->Plate(3, {}, u"P"_s);
    TFragment* image = Text(10, 10, {3}, QString());
    image->Kind = fkImage;
    Doc->UpdateGroups();
    Select({plate, image});
    Doc->CopyToBuffer(false);

    Doc->PasteFromBuffer(-1, -1); // in place: groups kept, group 3 already has its plate

    ASSERT_EQ(Doc->Frags->Count(), 4);
    // The pasted plate meets group 3's plate and becomes a text card; the image keeps its kind,
    // and the slot keeps the original plate.
    EXPECT_EQ(Doc->Frags->at(2)->Kind, fkText);
    EXPECT_EQ(Doc->Frags->at(3)->Kind, fkImage);
    EXPECT_EQ(Doc->GrpInfs->Slots[3].Plate, plate);
}

TEST_F(ClipboardTest, UnplacedBufferFragmentsArePlacedByTheNewFragmentRule)
{
    MakeDoc(true);
    for (int i = 0; i < 2; ++i) {
        // Cards put straight into the buffer, with IDs 40 and 41 and -1 for the left and top.
        TFragment* f = CutBuffer->NewFragment(false);
        f->ID = 40 + i;
        f->TX = u"found"_s;
        f->Rect = TRect(-1, -1, 20, 20);
    }
    // Marked copied, as a copy would leave the buffer.
    CutBuffer->Copied = true;

    Doc->PasteFromBuffer(-1, -1);

    ASSERT_EQ(Doc->Frags->Count(), 2);
    EXPECT_EQ(Doc->Frags->at(0)->Rect.Left, 4); // NewPosition 1: top-left, one pixel per index
    EXPECT_EQ(Doc->Frags->at(1)->Rect.Left, 5);
    // In an empty document they take IDs 0 and 1, not 40 and 41.
    EXPECT_EQ(Ids(*Doc->Frags), (QList<int>{0, 1}));
}

TEST_F(ClipboardTest, PasteOfClipboardTextImportsItsLines)
{
    MakeDoc(true);
    // Lines may end in \r\n, \n or \r; the line "-" makes no card, so five lines give four cards.
    QGuiApplication::clipboard()->setText(u"a\r\n-\r\n;Plate\nb\rc"_s);

    EXPECT_EQ(Doc->PasteClipboardText(), 4);

    ASSERT_EQ(Doc->Frags->Count(), 4);
    // The line after ';' becomes a plate of new group 1.
    EXPECT_EQ(Doc->Frags->at(1)->Kind, fkPlate);
    EXPECT_EQ(Doc->Frags->at(1)->Groups[0], 1);
    // The returned 4 is the number of cards made, and they form one undo step.
    EXPECT_EQ(Doc->Frags->at(3)->TX, u"c"_s);
    EXPECT_EQ(Doc->UndoCount, 1);
    Doc->Undo();
    EXPECT_EQ(Doc->Frags->Count(), 0);

    QGuiApplication::clipboard()->clear();
    // An empty clipboard makes nothing and adds no undo step.
    EXPECT_EQ(Doc->PasteClipboardText(), 0);
    EXPECT_EQ(Doc->UndoCount, 0);
}

TEST_F(ClipboardTest, CopiedTextPastesBackAsTheSameCards)
{
    MakeDoc(true);
    TFragment* a = Text(10, 10, {3}, u"A"_s);
    TFragment* plate = Build->Plate(3, {}, u"P"_s);
    TFragment* b = Text(10, 100, {}, u"B"_s);
    Doc->UpdateGroups();
    Select({a, plate, b});
    // The selection goes as text through the system clipboard, not through CutBuffer.
    QGuiApplication::clipboard()->setText(Doc->GetSelectedText());

    TFragSet& other = MakeOther();
    other.PasteClipboardText();

    // B, under the ungrouped header, comes first with group 0; the plate and A share one new
    // group.
    ASSERT_EQ(other.Frags->Count(), 3);
    EXPECT_EQ(other.Frags->at(0)->TX, u"B"_s);
    EXPECT_EQ(other.Frags->at(0)->Groups[0], 0);
    EXPECT_EQ(other.Frags->at(1)->Kind, fkPlate);
    EXPECT_EQ(other.Frags->at(1)->TX, u"P"_s);
    EXPECT_EQ(other.Frags->at(2)->TX, u"A"_s);
    EXPECT_EQ(other.Frags->at(1)->Groups[0], other.Frags->at(2)->Groups[0]);
}

TEST_F(ClipboardTest, CopyTakesALineOnlyWhenEachEndIsAmongTheCopies)
{
    MakeDoc(true);
    const auto [a, b] = GroupWithLinesOut();
    // One copy at both ends: a card alone in its group, with a line to that group.
    TFragment* alone = Text(260, 10, {6}, u"alone"_s);
    Build->Line(lkFragGroup, alone->ID, 6);
    Doc->UpdateGroups();
    Select({a, b, alone});

    Doc->CopyToBuffer(false);

    // Each kept line as its tag and ends, in buffer order.
    QStringList copied;
    for (const TArrowLine* line : std::as_const(*CutBuffer->Lines))
        copied << u"%1 %2 -> %3"_s.arg(DocFormat::LineTag(line->Kind)).arg(line->FR).arg(line->TO);
    // Kept are the three lines within a, b and group 4, and alone -> group 6. Dropped are the
    // lines to groups 1 and 2, whose cards c and e were not copied, and those with an end at d or
    // e.
    EXPECT_EQ(copied, (QStringList{u"FCL 0 -> 1"_s, u"FGL 0 -> 4"_s, u"GFL 4 -> 1"_s, u"FGL 5 -> 6"_s}));
}

TEST_F(ClipboardTest, PastedLinesJoinOnlyThePastedCardsThereAndBack)
{
    struct Case {
        const char* what;
        bool atPoint; // the paste into the other document
    };
    const Case cases[] = {{"in place", false}, {"at a point", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeDoc(true);
        const auto [a, b] = GroupWithLinesOut();
        Doc->UpdateGroups();
        Select({a, b});
        Doc->CopyToBuffer(false);

        // The other document has cards under the same IDs and groups under the same numbers.
        TFragSet& other = MakeOtherWithGroups(3);
        // loose (ID 3) has no group; fourth (ID 4) holds group 4, so groups 1 to 4 are used and
        // the paste takes 5.
        TFragment* loose = other.NewFragment(true);
        loose->Rect = TRect(300, 280, 340, 300);
        TFragment* fourth = other.NewFragment(true);
        fourth->Rect = TRect(350, 280, 390, 300);
        fourth->Groups = Groups({4});
        other.UpdateGroups();
        const QList<const TFragment*> there = c.atPoint ? PasteInto(other, 20, 150) : PasteInto(other, -1, -1);

        ASSERT_EQ(there.size(), 2);
        EXPECT_EQ(there[0]->Groups, Groups({5}));
        EXPECT_EQ(other.Lines->Count(), 3);
        // Only the three lines among a, b and group 4 come along, and each end names a pasted card
        // or a group only pasted cards hold.
        EXPECT_EQ(LinesLeavingCards(other, 0, there), QStringList());
        ExpectSameAfterReadingBack(other);

        // Back: the pasted cards, copied there, pasted here at a point.
        for (TFragment* f : std::as_const(*other.Frags)) f->Selected = there.contains(f);
        other.UpdateSelection(false);
        other.CopyToBuffer(false);
        const int lines = Doc->Lines->Count();
        const QList<const TFragment*> back = PasteInto(*Doc, 200, 150);

        ASSERT_EQ(back.size(), 2);
        // Here groups 1, 2 and 4 are used, so the copy of group 5 comes home as group 3, the first
        // free one.
        EXPECT_EQ(back[0]->Groups, Groups({3}));
        EXPECT_EQ(Doc->Lines->Count(), lines + 3);
        EXPECT_EQ(LinesLeavingCards(*Doc, lines, back), QStringList());
        ExpectSameAfterReadingBack(*Doc);

        Other.reset();
        OtherHost.reset();
        Build.reset();
        Doc.reset();
    }
}

TEST_F(ClipboardTest, PasteWithoutFreeGroupsLeavesTheCardsOutOfGroupsAndWarnsOnce)
{
    struct Case {
        const char* what;
        int freeGroup; // the one group the other document leaves free; 0 for none
        bool atPoint;  // inside the frame of group 7 of the other document
        std::vector<int> groupsOfA, groupsOfE, groupsOfD;
    };
    const Case cases[] = {
        {"all groups used, in place", 0, false, {}, {}, {}},
        {"all groups used, at a point in a frame", 0, true, {7}, {7}, {7}},
        {"one group free, in place", 57, false, {57}, {}, {}},
        {"one group free, at a point in a frame", 57, true, {57, 7}, {7}, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeDoc(true);
        TFragment* a = Text(10, 10, {4, 2}, u"a"_s);
        TFragment* b = Text(60, 10, {4, 2}, u"b"_s);
        TFragment* e = Text(110, 10, {2}, u"e"_s);
        TFragment* d = Text(160, 10, {}, u"d"_s);
        Build->Line(lkGroupGroup, 4, 2);
        Build->Line(lkFragGroup, a->ID, 4);
        Doc->UpdateGroups();
        Select({a, b, e, d});
        Doc->CopyToBuffer(false);

        // Every group 1..MaxGroupNo gets a card except freeGroup; with 0, none is left free.
        TFragSet& other = MakeOtherWithGroups(MaxGroupNo, c.freeGroup);
        TGrpInf& seven = other.GrpInfs->Slots[7];
        // Group 7's frame is shown and given an area, so the point (150, 150) falls inside it.
        seven.Frame->SetBoundsRect(TRect(0, 0, 390, 290));
        seven.Frame->SetVisible(true);
        seven.Area = 390 * 290;
        Boxes.clear();
        const QList<const TFragment*> pasted = c.atPoint ? PasteInto(other, 150, 150) : PasteInto(other, -1, -1);

        ASSERT_EQ(pasted.size(), 4);
        // Groups 4 and 2 are both copied whole, since e was selected too. With one free group,
        // group 4 takes it and group 2 finds none, so e ends up without a group. With none free,
        // only the frame's group 7 remains.
        EXPECT_EQ(pasted[0]->Groups, Groups(c.groupsOfA));
        EXPECT_EQ(pasted[1]->Groups, Groups(c.groupsOfA));
        EXPECT_EQ(pasted[2]->Groups, Groups(c.groupsOfE));
        EXPECT_EQ(pasted[3]->Groups, Groups(c.groupsOfD));
        for (const TFragment* f : pasted)
            EXPECT_EQ(DocFormat::ParseGroupList(DocFormat::FormatGroupList(f->Groups)), f->Groups) << "as the reader gives it";
        EXPECT_EQ(Boxes, QStringList{u"警告|これ以上グループ化できません"_s}) << "one warning for the paste";
        ExpectSameAfterReadingBack(other);

        Other.reset();
        OtherHost.reset();
        Build.reset();
        Doc.reset();
    }
}

TEST_F(ClipboardTest, PastedCardsStayWithinTheCoordinatesADocumentHolds)
{
    struct Case {
        const char* what;
        TRect first, second; // the copied cards
        bool atPoint;        // at (100, 50), else in place
        int firstLeft, firstTop, secondLeft, secondTop;
    };
    const int m = DocFormat::MaxDocCoord;
    // Case 1: the (4, 4) move is cut to (0, 2), because first's Left is already m and its Top m -
    // 2; second lands at (m - 50, 2). Case 2: the point (100, 50) would put second at (m + 90, m +
    // 20), so the block moves back by (90, 70) and first lands at (10, 30).
    const Case cases[] = {
        // In place the block moves by less than (4, 4) where that would pass the limit.
        {"in place at the limit", TRect(m, m - 2, m + 40, m + 18), TRect(m - 50, 0, m - 10, 20), false, m, m, m - 50, 2},
        // At a point the block's top-left goes where it can, the cards keeping their distances.
        {"at a point, the block wider than the room", TRect(0, 0, 40, 20), TRect(m - 10, m - 30, m + 30, m - 10), true, 10, 30, m, m},
        // A block wider than the whole range keeps as much as it can; the card beyond stops at the limit.
        {"in place, the block wider than the range", TRect(-m, 0, -m + 40, 20), TRect(m + 10, 0, m + 50, 20), false, -m, 4, m, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeDoc(true);
        TFragment* first = Text(0, 0, {}, u"first"_s);
        first->Rect = c.first;
        TFragment* second = Text(0, 0, {}, u"second"_s);
        second->Rect = c.second;
        Doc->UpdateGroups();
        Select({first, second});
        Doc->CopyToBuffer(false);

        TFragSet& other = MakeOther();
        const QList<const TFragment*> pasted = c.atPoint ? PasteInto(other, 100, 50) : PasteInto(other, -1, -1);

        ASSERT_EQ(pasted.size(), 2);
        // Each card is found by its text rather than by paste order.
        const bool firstFirst = pasted[0]->TX == u"first"_s;
        const TFragment* f = pasted[firstFirst ? 0 : 1];
        const TFragment* s = pasted[firstFirst ? 1 : 0];
        EXPECT_EQ(std::make_pair(f->Rect.Left, f->Rect.Top), std::make_pair(c.firstLeft, c.firstTop));
        EXPECT_EQ(std::make_pair(s->Rect.Left, s->Rect.Top), std::make_pair(c.secondLeft, c.secondTop));
        // Keeping cards inside the limits moves them but does not change their size.
        EXPECT_EQ(f->Rect.Width(), c.first.Width());
        ExpectSameAfterReadingBack(other);

        Other.reset();
        OtherHost.reset();
        Build.reset();
        Doc.reset();
    }
}

TEST_F(ClipboardTest, ALineFromACardToItselfJoinsThePastedCardToItself)
{
    struct Case {
        const char* what;
        bool atPoint;
    };
    const Case cases[] = {{"in place", false}, {"at a point", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeDoc(true);
        Text(10, 10, {}, u"a"_s);
        TFragment* b = Text(60, 10, {}, u"b"_s);
        // The line from b to itself is the copy's only line.
        Build->Line(lkFragFrag, b->ID, b->ID);
        Doc->UpdateGroups();
        Select({b});
        Doc->CopyToBuffer(false);
        ASSERT_EQ(CutBuffer->Lines->Count(), 1);

        // The other document holds a card under the copied ID.
        TFragSet& other = MakeOtherWithGroups(2);
        // The other document already has a card with b's ID 1, so the pasted card needs a new ID.
        ASSERT_NE(other.Frags->FindByID(b->ID), nullptr);
        const QList<const TFragment*> pasted = c.atPoint ? PasteInto(other, 20, 150) : PasteInto(other, -1, -1);

        ASSERT_EQ(pasted.size(), 1);
        const int id = pasted[0]->ID;
        ASSERT_EQ(other.Lines->Count(), 1);
        EXPECT_EQ(other.Lines->at(0)->Kind, lkFragFrag);
        // Both ends follow the new ID, and the line stays card to card.
        EXPECT_EQ(std::make_pair(other.Lines->at(0)->FR, other.Lines->at(0)->TO), std::make_pair(id, id));
        ExpectSameAfterReadingBack(other);
        const QString path = u"/nonexistent/self.MTD"_s;
        TFragSet back(nullptr);
        // Reading the saved text again keeps the self-line with both ends at the new ID.
        back.LoadFromText(other.BuildFileText(path), path, false);
        ASSERT_EQ(back.Lines->Count(), 1);
        EXPECT_EQ(std::make_pair(back.Lines->at(0)->FR, back.Lines->at(0)->TO), std::make_pair(id, id));

        Other.reset();
        OtherHost.reset();
        Build.reset();
        Doc.reset();
    }
}
