/*
 * Tests the document's rearranging operations on a 2000 x 1500 sheet built card by card: trimming
 * to the selection, gathering and moving away, spreading, moving to a point, stretching, rubber
 * layout steps and quick flips and turns. The Layout fixture builds on DocTest's settings, makes a
 * document and a builder over it, and tests mark fragments through Select before each operation.
 * Table-driven tests call Reset at the top of every row, so each row starts from a fresh document
 * and fresh settings. LayoutOnWindow repeats some checks on a document shown in a scrolled window,
 * where window rects must follow the sheet rects minus the scroll position.
 */
#include "DocBuilder.h"
#include "Grpinfs.h"
#include "SelectionEnv.h"

#include <cmath>
#include <functional>

namespace {

// A quarter turn in radians, passed as the angle of RubberQuickAction mode 2.
constexpr double HalfPi = 1.5707963267948966;

class Layout : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        doc = std::make_unique<TFragSet>(nullptr);
        // The builder keeps a reference to *doc, so the document is made first, and TearDown
        // releases the builder before the document.
        build = std::make_unique<DocBuilder>(*doc);
        doc->ScrWidth = 2000;
        doc->ScrHeight = 1500;
    }
    void TearDown() override
    {
        build.reset();
        doc.reset();
        DocTest::TearDown();
    }
    void Select(std::initializer_list<TFragment*> frags)
    {
        for (TFragment* f : frags) f->Selected = true;
        // Groups are recomputed before the selection is rebuilt from the Selected flags. Tests
        // that do not use Select make the same two calls in the same order.
        doc->UpdateGroups();
        doc->UpdateSelection(false);
    }
    /** Three cards "b", "c", "a" around (100, 40), all selected. */
    std::array<TFragment*, 3> ThreeCards()
    {
        // Created in the order b, c, a, so their text order differs from creation order. The
        // selection's top-left is (100, 40): the smallest Left comes from c and the smallest Top
        // from b.
        TFragment* b = build->Card(300, 40, {}, QStringLiteral("b"));
        TFragment* c = build->Card(100, 200, {}, QStringLiteral("c"));
        TFragment* a = build->Card(500, 300, {}, QStringLiteral("a"));
        Select({a, b, c});
        return {a, b, c};
    }
    /** A fresh document and settings for the next case of a table. */
    void Reset()
    {
        // Tearing down and setting up again also rebuilds DocTest's settings, so no EnvData value
        // from an earlier row survives.
        TearDown();
        SetUp();
    }
    static TPoint TopLeft(const TFragment* f) { return TPoint(f->Rect.Left, f->Rect.Top); }
    std::unique_ptr<TFragSet> doc;
    std::unique_ptr<DocBuilder> build;
};

} // namespace

// ---- Trimming the document to the selection ----

TEST_F(Layout, TrimWithNothingSelectedDeletesEveryFragment)
{
    build->Card(10, 10);
    build->Card(100, 10);
    doc->UpdateGroups();
    doc->TrimToSelection();
    EXPECT_TRUE(doc->Frags->isEmpty());
    EXPECT_EQ(doc->UndoCount, 1);
    EXPECT_TRUE(doc->Modified);
}

TEST_F(Layout, TrimKeepsOnlyShownSelectedFragmentsAndPlacesThemBySettings)
{
    struct Case {
        bool movTop, scrSize, fixSize;
        TPoint first;
        int width, height;
    };
    // Cards are 40 x 20, so b spans (300, 200)-(340, 220). Moved to margin 50, a goes to (50, 50)
    // and b to (250, 170), giving a sheet of 290 + 50 by 190 + 50. Left in place, the sheet is 340
    // + 50 by 220 + 50.
    const Case cases[] = {
        {false, false, false, {100, 80}, 2000, 1500}, // kept in place, sheet untouched
        {true, false, false, {50, 50}, 2000, 1500},   // moved to the margin
        {true, true, false, {50, 50}, 340, 240},      // sheet fitted: maxR 290 + 50, maxB 190 + 50
        {false, true, false, {100, 80}, 390, 270},    // fitted around the unmoved fragments
        {true, true, true, {50, 50}, 800, 600},       // fixed sheet size
    };
    for (const Case& c : cases) {
        Reset();
        EnvData->TrimMargin = 50;
        EnvData->TrimMovTop = c.movTop;
        EnvData->TrimScrSize = c.scrSize;
        EnvData->TrimFixSize = c.fixSize;
        EnvData->TrimFixWd = 800;
        EnvData->TrimFixHi = 600;
        TFragment* a = build->Card(100, 80);
        TFragment* b = build->Card(300, 200);
        build->Card(10, 10);                           // unselected
        TFragment* hidden = build->Card(5, 5);         // selected but hidden
        Select({a, b, hidden});
        // Hidden only after Select, so it stays in the selection but is not kept by the trim.
        hidden->Shown = false;

        doc->TrimToSelection();
        SCOPED_TRACE(testing::Message() << "movTop " << c.movTop << " scrSize " << c.scrSize << " fix " << c.fixSize);
        // Only a and b remain: the unselected card and the hidden selected one are both deleted.
        ASSERT_EQ(doc->Frags->Count(), 2);
        EXPECT_EQ(TopLeft(a), c.first);
        // The selection is shifted as one block, so the 200 between a and b is kept.
        EXPECT_EQ(b->Rect.Left - a->Rect.Left, 200);
        EXPECT_EQ(b->Rect.Width(), 40); // whole rect moves
        EXPECT_EQ(doc->ScrWidth, c.width);
        EXPECT_EQ(doc->ScrHeight, c.height);
        EXPECT_TRUE(doc->SelFrags->isEmpty());
        EXPECT_FALSE(a->Selected);
        EXPECT_EQ(doc->UndoCount, 1);
    }
}

TEST_F(Layout, TrimOfAReadOnlyDocumentChangesNothing)
{
    TFragment* a = build->Card(100, 80);
    build->Card(10, 10);
    Select({a});
    doc->ReadOnly = true;
    EnvData->TrimMovTop = true;
    // A read-only document keeps every fragment and place and takes no undo point, even with
    // moving to the top switched on.
    doc->TrimToSelection();
    EXPECT_EQ(doc->Frags->Count(), 2);
    EXPECT_EQ(TopLeft(a), TPoint(100, 80));
    EXPECT_EQ(doc->UndoCount, 0);
}

TEST_F(Layout, TrimUndoBringsBackTheDeletedFragments)
{
    TFragment* a = build->Card(100, 80);
    build->Card(10, 10);
    Select({a});
    doc->TrimToSelection();
    ASSERT_EQ(doc->Frags->Count(), 1);
    // The trim's single undo point holds the deleted card, so undo brings the count back to two.
    doc->Undo();
    EXPECT_EQ(doc->Frags->Count(), 2);
}

// ---- Gathering ----

TEST_F(Layout, GatherCascadesInTextOrderAtTheSelectionsTopLeft)
{
    const auto [a, b, c] = ThreeCards();
    EnvData->SortDirec = -1; // the list's direction must not turn the cascade round
    // With step 1, the cards are placed in text order a, b, c at (100, 40), (101, 41) and (102,
    // 42).
    doc->GatherSelection(false, 1);
    EXPECT_EQ(TopLeft(a), TPoint(100, 40));
    EXPECT_EQ(TopLeft(b), TPoint(101, 41));
    EXPECT_EQ(TopLeft(c), TPoint(102, 42));
    EXPECT_EQ(EnvData->SortDirec, -1);
    EXPECT_LT(a->ZOrder, b->ZOrder); // later ones lie on top
    EXPECT_LT(b->ZOrder, c->ZOrder);
    // Gathered fragments end up at the end of the list in cascade order, so c, the last one, is
    // drawn on top.
    EXPECT_EQ(doc->Frags->last(), c);
    EXPECT_EQ(a->Rect.Width(), 40);
    EXPECT_EQ(doc->UndoCount, 1);
    EXPECT_TRUE(doc->Modified);
    EXPECT_EQ(doc->SelFrags->Count(), 3);
}

TEST_F(Layout, GatherWithAStepSpacesTheCascade)
{
    const auto [a, b, c] = ThreeCards();
    // With step 16, each card is offset 16 in both axes from the one before: b at (100 + 16, 40 +
    // 16), and c at (100 + 32, 40 + 32).
    doc->GatherSelection(false, 16);
    EXPECT_EQ(TopLeft(b), TPoint(116, 56));
    EXPECT_EQ(TopLeft(c), TPoint(132, 72));
    (void)a;
}

TEST_F(Layout, MoveAwayStartsFromTheChosenCorner)
{
    struct Case {
        int corner;
        TPoint first, second; // top-left of the first two in text order (40 x 20 cards)
    };
    // Corners are 0 top-left, 1 top-right, 2 bottom-left and 3 bottom-right. The first card sits
    // 12 in from its corner and each next one is 1 further in. For corner 1, the right edge lands
    // on 2000 - 12, so the left edge is 1948.
    const Case cases[] = {
        {0, {12, 12}, {13, 13}},
        {1, {2000 - 12 - 40, 12}, {2000 - 13 - 40, 13}},
        {2, {12, 1500 - 12 - 20}, {13, 1500 - 13 - 20}},
        {3, {2000 - 12 - 40, 1500 - 12 - 20}, {2000 - 13 - 40, 1500 - 13 - 20}},
    };
    for (const Case& c : cases) {
        Reset();
        EnvData->AwayPosition = c.corner;
        const auto [a, b, cc] = ThreeCards();
        doc->GatherSelection(true, 1);
        SCOPED_TRACE(c.corner);
        EXPECT_EQ(TopLeft(a), c.first);
        EXPECT_EQ(TopLeft(b), c.second);
        EXPECT_EQ(doc->UndoCount, 1);
        (void)cc;
    }
}

TEST_F(Layout, MoveAwayToTheBottomRightPutsTheFirstCornerAt1988By1488)
{
    EnvData->AwayPosition = 3;
    const auto [a, b, c] = ThreeCards();
    doc->GatherSelection(true, 1);
    // 1988 = 2000 - 12 and 1488 = 1500 - 12: the first card's bottom-right corner sits 12 in from
    // the sheet's corner.
    EXPECT_EQ(a->Rect.Right, 1988);
    EXPECT_EQ(a->Rect.Bottom, 1488);
    (void)b;
    (void)c;
}

TEST_F(Layout, GatherRaisesTheNamePlateOfTheCommonGroup)
{
    // The plate is created first, so it starts below both cards. Gathering the group's members
    // lifts it above them.
    TFragment* plate = build->Plate(4, {}, QStringLiteral("plate"));
    TFragment* a = build->Card(100, 100, {4}, QStringLiteral("a"));
    TFragment* b = build->Card(200, 100, {4}, QStringLiteral("b"));
    Select({a, b});
    doc->GatherSelection(false, 1);
    EXPECT_GT(plate->ZOrder, b->ZOrder);
}

// ---- Spreading ----

TEST_F(Layout, SpreadAlignedFillsRowsOfTruncSqrtN)
{
    struct Case {
        int n;
        int sheetWidth;
        std::vector<TPoint> places; // in text order, 40 x 20 cards from (10, 10)
    };
    // Cards are placed 48 apart across (40 + 8) and 28 apart down (20 + 8). A row holds
    // trunc(sqrt(n)) cards, so 5 cards give rows of 2, 2 and 1, and 9 give three rows of 3. On the
    // 100-wide sheet, a second card at 58 would end at 98, so each card starts a new row.
    const Case cases[] = {
        {4, 2000, {{10, 10}, {58, 10}, {10, 38}, {58, 38}}},
        {5, 2000, {{10, 10}, {58, 10}, {10, 38}, {58, 38}, {10, 66}}},
        {9, 2000, {{10, 10}, {58, 10}, {106, 10}, {10, 38}, {58, 38}, {106, 38}, {10, 66}, {58, 66}, {106, 66}}},
        // A narrow sheet breaks a row before a card that would come too near its right edge.
        {4, 100, {{10, 10}, {10, 38}, {10, 66}, {10, 94}}},
    };
    for (const Case& c : cases) {
        Reset();
        EnvData->SpreadAlign = true;
        EnvData->SpreadShuffle = false;
        doc->ScrWidth = c.sheetWidth;
        std::vector<TFragment*> frags;
        for (int i = 0; i < c.n; ++i) {
            // Texts in reverse of creation, places scattered, so order comes from the text.
            TFragment* f = build->Card(10 + 37 * ((i * 5) % 7), 10 + 23 * i, {}, QString(QChar(u'z' - i)));
            f->Selected = true;
            // Inserting at the front keeps frags in text order, so frags[0] is the card whose
            // place is (10, 10).
            frags.insert(frags.begin(), f);
        }
        doc->UpdateGroups();
        doc->UpdateSelection(false);
        doc->SpreadSelection();
        SCOPED_TRACE(testing::Message() << "n " << c.n << " width " << c.sheetWidth);
        for (int i = 0; i < c.n; ++i) EXPECT_EQ(TopLeft(frags[static_cast<size_t>(i)]), c.places[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(doc->UndoCount, 1);
        // Spreading sets ViewsDirty in the settings.
        EXPECT_TRUE(EnvData->ViewsDirty);
    }
}

TEST_F(Layout, SpreadWithJitterAndShuffleStaysNearTheGridAndKeepsSizes)
{
    EnvData->SpreadAlign = false;
    EnvData->SpreadShuffle = true;
    std::vector<TFragment*> frags;
    // Nine cards give three columns. Heights run from 10 to 18 so the test can check that each
    // card keeps its own size.
    for (int i = 0; i < 9; ++i) frags.push_back(build->Card(50 + 3 * i, 60 + 5 * i, {}, QString::number(i), 40, 10 + i));
    for (TFragment* f : frags) f->Selected = true;
    doc->UpdateGroups();
    doc->UpdateSelection(false);
    doc->SpreadSelection();
    int i = 0;
    for (const TFragment* f : frags) {
        EXPECT_EQ(f->Rect.Width(), 40);
        EXPECT_EQ(f->Rect.Height(), 10 + i++);
        EXPECT_GE(f->Rect.Left, 50);
        EXPECT_GE(f->Rect.Top, 60);
        // 50 is the selection's left edge, 3 x 48 is three column pitches, and 16 is room for the
        // jitter.
        EXPECT_LT(f->Rect.Left, 50 + 3 * (40 + 8) + 16); // three columns plus jitter
    }
    EXPECT_EQ(doc->UndoCount, 1);
}

TEST_F(Layout, SpreadOfOneFragmentDoesNothing)
{
    TFragment* a = build->Card(100, 100);
    Select({a});
    // A single selected fragment is left alone: no undo point, and the document is not marked
    // modified.
    doc->SpreadSelection();
    EXPECT_EQ(doc->UndoCount, 0);
    EXPECT_FALSE(doc->Modified);
}

// ---- Moving to a point ----

TEST_F(Layout, MoveToCentresTheSelectionAndKeepsItOnTheSheet)
{
    struct Case {
        int x, y;
        int sheetWidth;
        TPoint first; // new top-left of the card that was at (100, 100)
    };
    // Selection bounds (100, 100)-(240, 170), centre (170, 135).
    const Case cases[] = {
        {500, 400, 2000, {430, 365}},
        {1990, 1490, 2000, {1860, 1430}}, // right and bottom edges pulled back onto the sheet
        {-5, -5, 2000, {0, 0}},           // a point above-left counts as 0; left and top edges clamp
        {60, 60, 2000, {0, 25}},
        {50, 50, 100, {0, 15}},           // wider than the sheet: the left edge stays on it
    };
    // Selection bounds (100, 100)-(240, 170) have centre (170, 135). Target (500, 400) shifts
    // everything by (330, 265), so a goes to (430, 365). For (50, 50) on the 100-wide sheet, a
    // would go to (-20, 15); pulling b's right edge back to 100 gives -40, and the left edge is
    // then clamped to 0.
    for (const Case& c : cases) {
        Reset();
        doc->ScrWidth = c.sheetWidth;
        TFragment* a = build->Card(100, 100);
        TFragment* b = build->Card(200, 150);
        Select({a, b});
        doc->MoveSelectionTo(c.x, c.y);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " width " << c.sheetWidth);
        EXPECT_EQ(TopLeft(a), c.first);
        EXPECT_EQ(b->Rect.Left - a->Rect.Left, 100);
        EXPECT_EQ(b->Rect.Top - a->Rect.Top, 50);
        EXPECT_LE(b->Rect.Bottom, doc->ScrHeight);
        EXPECT_EQ(doc->UndoCount, 1);
        EXPECT_TRUE(doc->Modified);
    }
}

TEST_F(Layout, MoveToWithNothingSelectedTakesNoUndoPoint)
{
    build->Card(100, 100);
    doc->UpdateGroups();
    // With nothing selected the move does nothing, so no undo point is taken.
    doc->MoveSelectionTo(500, 500);
    EXPECT_EQ(doc->UndoCount, 0);
}

// ---- One undo point each ----

TEST_F(Layout, EachRearrangingOperationTakesOneUndoPointThatRestoresThePlaces)
{
    // Each operation runs once on a fresh three-card selection, then undo must put the cards back
    // at their starting places.
    const std::pair<const char*, std::function<void(TFragSet&)>> ops[] = {
        {"gather", [](TFragSet& d) { d.GatherSelection(false, 1); }},
        {"away", [](TFragSet& d) { d.GatherSelection(true, 1); }},
        {"spread", [](TFragSet& d) { d.SpreadSelection(); }},
        {"move to", [](TFragSet& d) { d.MoveSelectionTo(900, 900); }},
    };
    for (const auto& [name, op] : ops) {
        Reset();
        const auto [a, b, c] = ThreeCards();
        op(*doc);
        SCOPED_TRACE(name);
        EXPECT_EQ(doc->UndoCount, 1);
        doc->Undo();
        (void)a;
        (void)b;
        (void)c;
        // Undo replaces the fragments by their snapshot copies.
        ASSERT_EQ(doc->Frags->Count(), 3);
        std::vector<TPoint> places;
        // The snapshot copies may come back in a different order, so places are searched for
        // rather than matched by position.
        for (const TFragment* f : std::as_const(*doc->Frags)) places.push_back(TopLeft(f));
        EXPECT_NE(std::find(places.begin(), places.end(), TPoint(300, 40)), places.end());
        EXPECT_NE(std::find(places.begin(), places.end(), TPoint(100, 200)), places.end());
        EXPECT_NE(std::find(places.begin(), places.end(), TPoint(500, 300)), places.end());
    }
}

// ---- Stretching ----

TEST_F(Layout, StretchModesPlaceFromTheSavedRects)
{
    struct Case {
        int mode;
        double f;
        TPoint a, b;
    };
    // Saved: A (100, 100) and B (300, 200), 40 x 20; bounds top-left (100, 100), centre (220, 160).
    const Case cases[] = {
        {0, 1.0, {100, 100}, {300, 200}},
        {0, 2.0, {0, 50}, {400, 250}},
        {0, 0.0, {200, 150}, {200, 150}}, // centres stacked on the centre
        {1, 2.0, {100, 100}, {500, 300}},
        {2, 2.0, {0, 100}, {400, 200}},
        {3, 2.0, {100, 50}, {300, 250}},
        {0, 3.0, {0, 0}, {500, 300}},     // clamped at the top-left
        {2, 20.0, {0, 100}, {1960, 200}}, // clamped at the right edge
        {3, 30.0, {100, 0}, {300, 1480}}, // clamped at the bottom edge
    };
    for (const Case& c : cases) {
        Reset();
        TFragment* a = build->Card(100, 100);
        TFragment* b = build->Card(300, 200);
        Select({a, b});
        doc->PushUndo(); // the stretch dialog's snapshot: saved rects
        // Stretching starts from the rects saved by PushUndo, so this later move of a has no
        // effect on the result.
        a->Rect = TRect(700, 700, 740, 720); // moved since; stretch works from the saved places
        doc->StretchSelection(c.f, c.mode);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " f " << c.f);
        EXPECT_EQ(TopLeft(a), c.a);
        EXPECT_EQ(TopLeft(b), c.b);
        EXPECT_EQ(a->Rect.Width(), 40);
        EXPECT_EQ(doc->UndoCount, 1); // only the dialog's own
        // Stretching does not mark the document modified.
        EXPECT_FALSE(doc->Modified);
    }
}

TEST_F(Layout, StretchRotationByOneQuarterTurnsClockwiseOnScreen)
{
    TFragment* a = build->Card(100, 100);
    TFragment* b = build->Card(300, 100);
    Select({a, b});
    doc->PushUndo();
    // Mode 4 with f = 1.0 is one quarter turn. A's centre (120, 110) is 100 left of (220, 110) and
    // turns to 100 above it, (220, 10), so its top-left is (200, 0).
    doc->StretchSelection(1.0, 4);
    // Centre (220, 110): the left card goes up, the right one down.
    EXPECT_NEAR(a->Rect.Left, 200, 1);
    EXPECT_NEAR(a->Rect.Top, 0, 1);
    EXPECT_NEAR(b->Rect.Left, 200, 1);
    EXPECT_NEAR(b->Rect.Top, 200, 1);
}

TEST_F(Layout, StretchLineUpMakesAColumnOrRowWithGaps)
{
    struct Case {
        double f;
        std::vector<TPoint> places; // of the cards created at (300, 50), (100, 10), (200, 150)
    };
    // 40 x 20 cards; bounds top-left (100, 10). f >= 0 orders by Top, f < 0 by Left.
    const Case cases[] = {
        {1.0, {{100, 34}, {100, 10}, {100, 58}}},
        {2.0, {{100, 84}, {100, 10}, {100, 158}}}, // gaps of 54
        {-1.0, {{188, 10}, {100, 10}, {144, 10}}},
        {-2.0, {{288, 10}, {100, 10}, {194, 10}}}, // gaps of 54
        {0.0, {{300, 50}, {100, 10}, {200, 150}}}, // no movement at 0
    };
    for (const Case& c : cases) {
        Reset();
        TFragment* p = build->Card(300, 50);
        TFragment* q = build->Card(100, 10);
        TFragment* r = build->Card(200, 150);
        Select({p, q, r});
        doc->PushUndo();
        doc->StretchSelection(c.f, 5);
        SCOPED_TRACE(c.f);
        EXPECT_EQ(TopLeft(p), c.places[0]);
        EXPECT_EQ(TopLeft(q), c.places[1]);
        EXPECT_EQ(TopLeft(r), c.places[2]);
    }
}

TEST_F(Layout, StretchNeedsTwoSelected)
{
    TFragment* a = build->Card(100, 100);
    Select({a});
    doc->PushUndo();
    a->Rect = TRect(500, 500, 540, 520);
    // With a single fragment selected, stretching leaves it at its moved place and does not go
    // back to the saved one.
    doc->StretchSelection(1.0, 0);
    EXPECT_EQ(TopLeft(a), TPoint(500, 500));
}

TEST_F(Layout, StretchGroupMovesGroupsAsBlocks)
{
    TFragment* a = build->Card(100, 100, {1});
    TFragment* b = build->Card(150, 120, {1});
    TFragment* loose = build->Card(40, 30);
    doc->UpdateGroups();
    doc->PushUndo();
    // No selection is needed. Group 1 moves as a block: its top-left (100, 100) doubles to (200,
    // 200), and b keeps its offset (50, 20) from a. Passing true also scales the ungrouped card,
    // from (40, 30) to (80, 60).
    doc->StretchGroup(2.0, true);
    EXPECT_EQ(TopLeft(a), TPoint(200, 200));
    EXPECT_EQ(TopLeft(b), TPoint(250, 220));
    EXPECT_EQ(TopLeft(loose), TPoint(80, 60));
    // With f = 1 the group goes back to its saved places. Passing false leaves the ungrouped card
    // where the previous stretch put it.
    doc->StretchGroup(1.0, false);
    EXPECT_EQ(TopLeft(a), TPoint(100, 100));
    EXPECT_EQ(TopLeft(loose), TPoint(80, 60)); // fragments without group stay out
}

// ---- Rubber layout ----

TEST_F(Layout, RubberStepPullsUnconnectedFragmentsTowardTheSpacingAndStops)
{
    TFragment* a = build->Card(100, 100);
    TFragment* b = build->Card(400, 100);
    Select({a, b});
    // The cards are 300 apart against a spacing of 200. The pull (300 - 200) x 0.01 = 1 moves each
    // card 1 toward the other.
    EXPECT_TRUE(doc->RubberLayoutStep(100, 200));
    EXPECT_EQ(TopLeft(a), TPoint(101, 100));
    EXPECT_EQ(TopLeft(b), TPoint(399, 100));
    // 298 apart: the pull rounds to zero and the layout stands still.
    EXPECT_FALSE(doc->RubberLayoutStep(100, 200));
    EXPECT_EQ(TopLeft(a), TPoint(101, 100));
    EXPECT_EQ(TopLeft(b), TPoint(399, 100));
    // Rubber steps take no undo point and leave the document unmodified.
    EXPECT_EQ(doc->UndoCount, 0);
    EXPECT_FALSE(doc->Modified);
}

TEST_F(Layout, RubberStepSettlesConnectedFragmentsAtTheRestLength)
{
    // Joined by a line drawn 150 long with rest length 100: each moves 5 toward the other,
    // whichever way the line runs.
    for (bool fromA : {true, false}) {
        Reset();
        TFragment* a = build->Card(100, 100);
        TFragment* b = build->Card(290, 100);
        // The line's direction must not matter, so both directions are tried.
        TArrowLine* line = fromA ? build->Line(lkFragFrag, a->ID, b->ID) : build->Line(lkFragFrag, b->ID, a->ID);
        // The drawn line runs from a's right edge (140) to b's left edge (290), a length of 150.
        line->DocFrom = fromA ? TPoint(140, 110) : TPoint(290, 110);
        line->DocTo = fromA ? TPoint(290, 110) : TPoint(140, 110);
        Select({a, b});
        EXPECT_TRUE(doc->RubberLayoutStep(100, 200));
        SCOPED_TRACE(fromA);
        EXPECT_EQ(TopLeft(a), TPoint(105, 100));
        EXPECT_EQ(TopLeft(b), TPoint(285, 100));

        // Repeated steps (the window redraws the line between them) stop near the rest length.
        int steps = 0;
        do {
            TPoint& endA = fromA ? line->DocFrom : line->DocTo;
            TPoint& endB = fromA ? line->DocTo : line->DocFrom;
            // The drawn ends are set to a's right edge and b's left edge at mid-height, so the
            // line's length always equals the gap between the cards.
            endA = TPoint(a->Rect.Right, a->Rect.Top + 10);
            endB = TPoint(b->Rect.Left, b->Rect.Top + 10);
        } while (doc->RubberLayoutStep(100, 200) && ++steps < 100);
        EXPECT_LT(steps, 100);
        const int gap = b->Rect.Left - a->Rect.Right;
        EXPECT_GE(gap, 100);
        EXPECT_LT(gap, 120);
    }
}

TEST_F(Layout, RubberStepSeparatesFragmentsOnTheSamePlaceAlongOneAxis)
{
    TFragment* a = build->Card(100, 100);
    TFragment* b = build->Card(100, 100);
    Select({a, b});
    EXPECT_TRUE(doc->RubberLayoutStep(100, 200));
    const int dx = std::abs(a->Rect.Left - b->Rect.Left);
    const int dy = std::abs(a->Rect.Top - b->Rect.Top);
    // Cards on the same place are pushed apart along one axis only, 4 in total between them.
    EXPECT_EQ(dx + dy, 4);
    EXPECT_TRUE(dx == 0 || dy == 0);
}

TEST_F(Layout, RubberStepsSpreadACrowdOfUnconnectedCardsInsteadOfHeapingIt)
{
    // Thirty cards 80 x 20 in rows 300 apart, 250 between the rows, all selected (spacing 200).
    std::vector<TFragment*> cards;
    // Six columns 300 apart and five rows 250 apart.
    for (int i = 0; i < 30; ++i) cards.push_back(build->Card(50 + (i % 6) * 300, 50 + (i / 6) * 250, {}, {}, 80, 20));
    for (TFragment* f : cards) f->Selected = true;
    doc->UpdateGroups();
    doc->UpdateSelection(false);
    int steps = 0;
    // Steps run until one moves nothing, with at most 2000 steps.
    while (doc->RubberLayoutStep(100, 200) && ++steps < 2000) {
    }
    EXPECT_LT(steps, 2000) << "the layout comes to rest";
    // Each card ends near the spacing from its nearest neighbour: closer than 100 a push of one
    // pixel or more would still move it, and no card stays as far away as it started.
    double nearestMin = 1e9, nearestMax = 0;
    for (const TFragment* a : cards) {
        double nearest = 1e9;
        for (const TFragment* b : cards)
            if (a != b) nearest = std::min(nearest, std::hypot(double(a->Rect.Left - b->Rect.Left), double(a->Rect.Top - b->Rect.Top)));
        nearestMin = std::min(nearestMin, nearest);
        nearestMax = std::max(nearestMax, nearest);
    }
    EXPECT_GE(nearestMin, 90.0);
    EXPECT_LT(nearestMax, 250.0);
    // No two cards may overlap once the layout has settled.
    for (size_t i = 0; i < cards.size(); ++i)
        for (size_t j = i + 1; j < cards.size(); ++j)
            EXPECT_FALSE(TRect::Intersects(cards[i]->Rect, cards[j]->Rect)) << i << " " << j;
}

TEST_F(Layout, RubberStepIsLimitedTo50PixelsPerAxis)
{
    // The sheet is widened so that b, at 2100 to 2140, lies on it and is not held back by the
    // right edge.
    doc->ScrWidth = 3000;
    TFragment* a = build->Card(100, 100);
    TFragment* b = build->Card(2100, 100);
    TArrowLine* line = build->Line(lkFragFrag, a->ID, b->ID);
    line->DocFrom = TPoint(100, 110);
    line->DocTo = TPoint(2100, 110);
    Select({a, b});
    // The line is 2000 long against a rest length of 10. The pull far exceeds 50, so each card
    // moves 50 along x, and StepX records the step taken.
    EXPECT_TRUE(doc->RubberLayoutStep(10, 200));
    EXPECT_EQ(TopLeft(a), TPoint(150, 100));
    EXPECT_EQ(TopLeft(b), TPoint(2050, 100));
    EXPECT_DOUBLE_EQ(a->StepX, 50.0);
    EXPECT_DOUBLE_EQ(b->StepX, -50.0);
}

TEST_F(Layout, RubberStepLeavesTheHeldFragmentAndKeepsToTheSheet)
{
    TFragment* a = build->Card(0, 0);
    TFragment* b = build->Card(100, 0);
    TFragment* c = build->Card(400, 0);
    Select({a, b, c});
    // The fragment held down as DownFrag does not move, although it still pushes its neighbours.
    doc->DownFrag = c;
    // Spacing 400: a and b push apart by 3 (a stops at the sheet's edge), c pushes b back by 1.
    EXPECT_TRUE(doc->RubberLayoutStep(100, 400));
    EXPECT_EQ(a->Rect.Left, 0);
    EXPECT_EQ(a->Rect.Top, 0);
    EXPECT_EQ(TopLeft(b), TPoint(102, 0));
    EXPECT_EQ(TopLeft(c), TPoint(400, 0));
}

TEST_F(Layout, RubberStepKeepsClusterMembersTwiceTheRestLengthApart)
{
    // a - j - b: a and b are in one cluster without a direct line, 60 apart with rest length 100.
    TFragment* a = build->Card(100, 300);
    TFragment* b = build->Card(160, 300);
    // The junction sits far below the two cards, and its lines connect a and b into one cluster.
    TFragment* j = build->Junction(130, 500);
    build->Line(lkFragFrag, a->ID, j->ID);
    build->Line(lkFragFrag, j->ID, b->ID);
    Select({a, b});
    EXPECT_TRUE(doc->RubberLayoutStep(100, 200));
    // F = (60 - 200) x 0.05 = -7 along x.
    EXPECT_EQ(TopLeft(a), TPoint(93, 300));
    EXPECT_EQ(TopLeft(b), TPoint(167, 300));
}

TEST_F(Layout, RubberStepCountsNoClusterThroughAHiddenFragment)
{
    TFragment* a = build->Card(100, 300);
    TFragment* b = build->Card(160, 300);
    TFragment* j = build->Junction(130, 500);
    build->Line(lkFragFrag, a->ID, j->ID);
    build->Line(lkFragFrag, j->ID, b->ID);
    Select({a, b});
    // Once the junction is hidden, a and b count as unconnected and get the weaker pull.
    j->Shown = false;
    EXPECT_TRUE(doc->RubberLayoutStep(100, 200));
    // Unconnected: F = (60 - 200) x 0.01 = -1.4 along x, moved by trunc(1.4).
    EXPECT_EQ(TopLeft(a), TPoint(99, 300));
    EXPECT_EQ(TopLeft(b), TPoint(161, 300));
}

TEST_F(Layout, RubberStepNeedsTwoSelected)
{
    TFragment* a = build->Card(0, 0);
    build->Card(500, 0);
    Select({a});
    // A single selected fragment gives no step: the call returns false and nothing moves.
    EXPECT_FALSE(doc->RubberLayoutStep(100, 200));
    EXPECT_EQ(TopLeft(a), TPoint(0, 0));
}

TEST_F(Layout, QuickActionsFlipAndTurnAboutTheCentre)
{
    TFragment* a = build->Card(100, 100);
    TFragment* b = build->Card(300, 200);
    Select({a, b});
    // Centre (220, 160).
    doc->RubberQuickAction(1, 0);
    EXPECT_EQ(TopLeft(a), TPoint(300, 100));
    EXPECT_EQ(TopLeft(b), TPoint(100, 200));
    doc->RubberQuickAction(1, 0);
    EXPECT_EQ(TopLeft(a), TPoint(100, 100));
    doc->RubberQuickAction(0, 0);
    EXPECT_EQ(TopLeft(a), TPoint(100, 200));
    EXPECT_EQ(TopLeft(b), TPoint(300, 100));
    doc->RubberQuickAction(0, 0);
    EXPECT_EQ(TopLeft(a), TPoint(100, 100));
    EXPECT_EQ(doc->UndoCount, 0);
    EXPECT_FALSE(doc->Modified);
}

TEST_F(Layout, TwoQuarterTurnsEqualFlippingBothWays)
{
    TFragment* a = build->Card(400, 300);
    TFragment* b = build->Card(600, 420);
    TFragment* c = build->Card(480, 500);
    Select({a, b, c});
    const std::array<TRect, 3> start{a->Rect, b->Rect, c->Rect};
    // Two quarter turns make a half turn, which should match flipping both ways up to rounding,
    // hence the tolerance of 2.
    doc->RubberQuickAction(2, HalfPi);
    doc->RubberQuickAction(2, HalfPi);
    const std::array<TPoint, 3> turned{TopLeft(a), TopLeft(b), TopLeft(c)};
    a->Rect = start[0];
    b->Rect = start[1];
    c->Rect = start[2];
    doc->RubberQuickAction(0, 0);
    doc->RubberQuickAction(1, 0);
    const std::array<TPoint, 3> flipped{TopLeft(a), TopLeft(b), TopLeft(c)};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(turned[i].x, flipped[i].x, 2) << i;
        EXPECT_NEAR(turned[i].y, flipped[i].y, 2) << i;
    }
}

TEST_F(Layout, QuickActionKeepsTopLeftOnTheSheet)
{
    TFragment* a = build->Card(0, 0);
    TFragment* b = build->Card(200, 0);
    Select({a, b});
    // Centre (120, 10): a turns to 100 above it and stops at the top edge.
    doc->RubberQuickAction(2, HalfPi);
    EXPECT_EQ(a->Rect.Top, 0);
    EXPECT_NEAR(a->Rect.Left, 100, 1);
    EXPECT_EQ(b->Rect.Top, 100);
    EXPECT_EQ(a->Rect.Height(), 20);
}

// ---- On a document window ----

namespace {

class LayoutOnWindow : public SelectionTest {
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        MakeDoc(true, 400, 300);
        Doc->ScrWidth = 2000;
        Doc->ScrHeight = 1500;
        // The scroll ranges are set from the sheet size so that the scroll positions used by the
        // tests are within range.
        Sheet->HorzScrollBar.SetRange(Doc->ScrWidth + 20);
        Sheet->VertScrollBar.SetRange(Doc->ScrHeight + 20);
    }
};

} // namespace

TEST_F(LayoutOnWindow, MoveToTakesTheClientPointInTheScrolledSheet)
{
    TFragment* a = Card(100, 100);
    TFragment* b = Card(200, 150);
    Doc->UpdateGroups();
    Select({a, b});
    Sheet->HorzScrollBar.SetPosition(100);
    Sheet->VertScrollBar.SetPosition(50);
    Hooks.Calls.clear();
    // The client point (200, 150) plus the scroll (100, 50) gives the sheet point (300, 200).
    // Against the centre (170, 135), that shifts a by (130, 65) to (230, 165), and its window left
    // edge becomes 230 - 100.
    Doc->MoveSelectionTo(200, 150); // the sheet point (300, 200)
    EXPECT_EQ(a->Rect.Left, 230);
    EXPECT_EQ(a->Rect.Top, 165);
    EXPECT_EQ(a->WinRect.Left, 130); // drawn at its new place
    EXPECT_GE(Hooks.Count(QStringLiteral("RefreshMap")), 1);
}

TEST_F(LayoutOnWindow, EveryOperationRedrawsAndRefreshesTheMap)
{
    const std::pair<const char*, std::function<void(TFragSet&)>> ops[] = {
        {"gather", [](TFragSet& d) { d.GatherSelection(false, 1); }},
        {"away", [](TFragSet& d) { d.GatherSelection(true, 1); }},
        {"spread", [](TFragSet& d) { d.SpreadSelection(); }},
        {"stretch", [](TFragSet& d) { d.StretchSelection(1.5, 4); }},
        {"group stretch", [](TFragSet& d) { d.StretchGroup(1.5, true); }},
        {"rubber", [](TFragSet& d) { d.RubberLayoutStep(100, 600); }},
        {"quick", [](TFragSet& d) { d.RubberQuickAction(2, HalfPi); }},
        {"trim", [](TFragSet& d) { d.TrimToSelection(); }},
    };
    TFragment* a = Card(100, 100, {1});
    TFragment* b = Card(200, 150, {1});
    TFragment* c = Card(60, 220);
    Build->Line(lkFragFrag, a->ID, b->ID);
    // A line from c to group 1, so that group lines are also redrawn by the operations.
    Build->Line(lkFragGroup, c->ID, 1);
    Doc->UpdateGroups();
    Doc->DrawFrgLines();
    Select({a, b, c});
    // The snapshot gives the stretch operations saved rects to work from.
    Doc->PushUndo();
    // The operations run one after another on the same document, each starting from the places the
    // previous one left.
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        Hooks.Calls.clear();
        op(*Doc);
        EXPECT_GE(Hooks.Count(QStringLiteral("RefreshMap")), 1);
        for (const TFragment* f : std::as_const(*Doc->Frags)) {
            EXPECT_GE(f->Rect.Left, 0);
            EXPECT_GE(f->Rect.Top, 0);
            // Each fragment's window rect must be its sheet rect shifted by the horizontal scroll
            // position.
            EXPECT_EQ(f->WinRect.Left, f->Rect.Left - Sheet->HorzScrollBar.Position());
        }
    }
}
