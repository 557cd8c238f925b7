/*
 * Tests TArrowLine and TArrowList against fixed worked cases. The line tests cover defaults, what
 * Assign copies or leaves, hit testing of a line and its end handles with tolerances that grow
 * with width and line type, and Reverse. The list tests cover lookups, RenumberEnd under marks,
 * and deep copying. They go through a fixture that owns heap lines and frees them after each test.
 */
#include "arwline.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

// Only the kind and the two end IDs are set; every other field keeps its default.
TArrowLine MakeLine(int kind, int from, int to)
{
    TArrowLine line;
    line.Kind = kind;
    line.FR = from;
    line.TO = to;
    return line;
}

TEST(ArrowLine, InitAndAssign)
{
    TArrowLine line;
    EXPECT_EQ(line.Kind, 0);
    EXPECT_EQ(line.LT, 1);
    EXPECT_EQ(line.LW, 1);
    EXPECT_EQ(line.LC, clNone);
    EXPECT_EQ(line.DrawnColor, clNone);
    EXPECT_EQ(line.AT, 1);
    EXPECT_EQ(line.AS, 12);

    // Each stored attribute of src differs from its default, so each check below shows whether
    // Assign copied it.
    TArrowLine src = MakeLine(lkFragGroup, 4, 9);
    src.LT = 5;
    src.LW = -1;
    src.LC = 0x123;
    src.AT = 0;
    src.AS = 16;
    src.TX = QStringLiteral("label");
    src.OP = true;
    src.WinFrom = TPoint(1, 2);
    src.DrawnColor = 0x456;
    // dst carries drawing state and a document coordinate of its own, to show which of these
    // Assign clears and which it keeps.
    TArrowLine dst;
    dst.Drawn = true;
    dst.FrRenumbered = true;
    dst.DocTo = TPoint(5, 5);
    dst.Assign(src);
    EXPECT_EQ(dst.Kind, lkFragGroup);
    EXPECT_EQ(dst.FR, 4);
    EXPECT_EQ(dst.TO, 9);
    EXPECT_EQ(dst.LT, 5);
    EXPECT_EQ(dst.LW, -1);
    EXPECT_EQ(dst.LC, 0x123);
    EXPECT_EQ(dst.AT, 0);
    EXPECT_EQ(dst.AS, 16);
    EXPECT_EQ(dst.TX, QStringLiteral("label"));
    EXPECT_TRUE(dst.OP);
    // Assign copies the stored attributes but brings back empty window and document coordinates
    // and DrawnColor; Drawn and FrRenumbered keep dst's values.
    EXPECT_EQ(dst.WinFrom, TPoint());
    EXPECT_EQ(dst.DocTo, TPoint());
    EXPECT_TRUE(dst.Drawn);
    EXPECT_TRUE(dst.FrRenumbered);
    EXPECT_EQ(dst.DrawnColor, clNone);
    // Unlike Assign, Init also resets Drawn and clears the text.
    dst.Init();
    EXPECT_FALSE(dst.Drawn);
    EXPECT_TRUE(dst.TX.isEmpty());
}

TEST(ArrowLine, HitTestUsesWidthTolerance)
{
    struct Case {
        TPoint from, to;
        int lw, lt, x, y;
        bool hit;
    };
    // Each case is from, to, LW, LT, the point and the expected hit. Together they fix a tolerance
    // of 6 for LW 1, and 8 for |LW| 3 or for LT 5. The box around the ends grows by that tolerance
    // inclusively: x 106 on a line ending at 100 hits, 107 does not. In the last case the ends
    // differ by more than a 32-bit int holds.
    const Case cases[] = {
        {{0, 0}, {100, 0}, 1, 1, 50, 5, true},     // horizontal: |dy| < 6
        {{0, 0}, {100, 0}, 1, 1, 50, 6, false},
        {{0, 0}, {100, 0}, 1, 5, 50, 7, true},     // double line: tolerance 8
        {{0, 0}, {100, 0}, 1, 1, 107, 0, false},   // beyond the grown box
        {{0, 0}, {100, 0}, 1, 1, 106, 0, true},    // box bounds are inclusive
        {{0, 0}, {0, 100}, 3, 1, 8, 50, false},     // vertical: |dx| < 8
        {{0, 0}, {0, 100}, -3, 1, 7, 50, true},     // abs(LW)
        {{0, 0}, {100, 100}, 1, 1, 50, 55, true},   // diagonal: distance 5 < 6
        {{0, 0}, {100, 100}, 1, 1, 50, 60, false},
        {{0, 0}, {100, 50}, 9, 1, 90, 40, true},
        {{0, 0}, {100, 50}, 9, 1, 90, 20, false},
        {{-2147483000, 0}, {2147483000, 0}, 1, 1, 0, 3, true},
    };
    for (const Case& c : cases) {
        TArrowLine line;
        line.WinFrom = c.from;
        line.WinTo = c.to;
        line.LW = c.lw;
        line.LT = c.lt;
        EXPECT_EQ(line.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    }
}

TEST(ArrowLine, EndHandlesAreStrictDiscs)
{
    TArrowLine line;
    line.WinFrom = TPoint(10, 10);
    line.WinTo = TPoint(200, 10);
    line.LW = 1; // radius 7
    // An end is hit only when the squared distance is strictly below the squared radius: (10,16)
    // gives 36 < 49, while (10,17) gives exactly 49 and misses. HitFromEnd looks at WinFrom alone,
    // so (200,10) misses.
    EXPECT_TRUE(line.HitFromEnd(10, 16));
    EXPECT_FALSE(line.HitFromEnd(10, 17));
    EXPECT_FALSE(line.HitFromEnd(200, 10));
    EXPECT_TRUE(line.HitToEnd(204, 14)); // 32 < 49
    EXPECT_FALSE(line.HitToEnd(205, 15));
    // LT 5 widens the radius to 9: (10,18) gives 64 < 81, while (10,19) gives exactly 81 and
    // misses.
    line.LT = 5; // radius 9
    EXPECT_TRUE(line.HitFromEnd(10, 18));
    EXPECT_FALSE(line.HitFromEnd(10, 19));
}

TEST(ArrowLine, ReverseTurnsTheDirection)
{
    struct Case {
        int kind, lt;
        int kindAfter, ltAfter, frAfter, toAfter;
    };
    // For line types 3 and 4 the types trade places and the ends stay, so the direction lives in
    // LT. Otherwise the ends swap: FragGroup and GroupFrag trade kinds, while FragFrag and
    // GroupGroup keep theirs.
    const Case cases[] = {
        {lkFragGroup, 3, lkFragGroup, 4, 1, 2},
        {lkFragFrag, 4, lkFragFrag, 3, 1, 2},
        {lkFragGroup, 2, lkGroupFrag, 2, 2, 1},
        {lkGroupFrag, 1, lkFragGroup, 1, 2, 1},
        {lkGroupGroup, 6, lkGroupGroup, 6, 2, 1},
        {lkFragFrag, 5, lkFragFrag, 5, 2, 1},
    };
    for (const Case& c : cases) {
        TArrowLine line = MakeLine(c.kind, 1, 2);
        line.LT = c.lt;
        line.Reverse();
        EXPECT_EQ(line.Kind, c.kindAfter);
        EXPECT_EQ(line.LT, c.ltAfter);
        EXPECT_EQ(line.FR, c.frAfter);
        EXPECT_EQ(line.TO, c.toAfter);
    }
}

class ArrowListTest : public ::testing::Test {
protected:
    TArrowLine* Add(int kind, int from, int to)
    {
        // The list holds the heap copy; TearDown frees it through FreeAll.
        auto* line = new TArrowLine(MakeLine(kind, from, to));
        list.append(line);
        return line;
    }
    void TearDown() override { list.FreeAll(); }
    TArrowList list;
};

TEST_F(ArrowListTest, FindMatchesKindAndEitherDirection)
{
    TArrowLine* l1 = Add(lkFragFrag, 1, 2);
    TArrowLine* l2 = Add(lkFragGroup, 1, 2);
    TArrowLine* l3 = Add(lkFragGroup, 2, 1);
    // The kind must match exactly, the ends may match in either order, and the first match in list
    // order wins.
    EXPECT_EQ(list.Find(lkFragFrag, 2, 1), l1);
    EXPECT_EQ(list.Find(lkFragGroup, 2, 1), l2); // the first in list order
    EXPECT_EQ(list.Find(lkFragGroup, 1, 2), l2);
    EXPECT_EQ(list.Find(lkGroupGroup, 1, 2), nullptr);
    EXPECT_EQ(list.Find(lkFragFrag, 1, 3), nullptr);
    list.removeOne(l2);
    delete l2;
    // With l2 out of the list, the reversed l3 is the first match.
    EXPECT_EQ(list.Find(lkFragGroup, 1, 2), l3);
}

TEST_F(ArrowListTest, LineAtGivesTheFirstHit)
{
    TArrowLine* a = Add(lkFragFrag, 1, 2);
    TArrowLine* b = Add(lkFragFrag, 3, 4);
    a->WinFrom = TPoint(0, 100);
    a->WinTo = TPoint(100, 100);
    b->WinFrom = TPoint(50, 0);
    b->WinTo = TPoint(50, 200);
    // (50,100) lies on both lines, and the earlier one in the list wins.
    EXPECT_EQ(list.LineAt(50, 100), a);
    EXPECT_EQ(list.LineAt(50, 10), b);
    EXPECT_EQ(list.LineAt(300, 300), nullptr);
    EXPECT_EQ(list.Items(1), b);
}

TEST_F(ArrowListTest, RenumberEndReplacesEachEndOnce)
{
    TArrowLine* self = Add(lkFragFrag, 5, 5);
    TArrowLine* ff = Add(lkFragFrag, 5, 6);
    TArrowLine* back = Add(lkFragFrag, 6, 5);
    TArrowLine* fg = Add(lkFragGroup, 5, 5);
    TArrowLine* gf = Add(lkGroupFrag, 5, 5);
    TArrowLine* gg = Add(lkGroupGroup, 5, 5);
    using Ends = std::pair<int, int>;
    const auto ends = [](const TArrowLine* line) { return Ends(line->FR, line->TO); };

    // A paste that swaps the IDs 5 and 6: each end moves once, whatever the order of the calls.
    list.ClearMarks();
    // Card ends equal to 5 become 6 and are marked; group ends (the TO of fg, the FR of gf, both
    // of gg) stay.
    list.RenumberEnd(5, 6);
    EXPECT_EQ(ends(self), Ends(6, 6)); // a line from the card to itself stays one
    EXPECT_EQ(ends(ff), Ends(6, 6));
    EXPECT_EQ(ends(back), Ends(6, 6));
    EXPECT_EQ(ends(fg), Ends(6, 5)); // the group end stays
    EXPECT_EQ(ends(gf), Ends(5, 6));
    EXPECT_EQ(ends(gg), Ends(5, 5));
    // Only unmarked ends move: the original 6s of ff and back become 5, while the marked ends from
    // the first call stay.
    list.RenumberEnd(6, 5); // must not take the ends just renumbered from 5 to 6
    EXPECT_EQ(ends(self), Ends(6, 6));
    EXPECT_EQ(ends(ff), Ends(6, 5));
    EXPECT_EQ(ends(back), Ends(5, 6));
    EXPECT_EQ(ends(fg), Ends(6, 5));
    EXPECT_EQ(ends(gf), Ends(5, 6));
    // The 5s of ff and back are marked, so they do not move to 7.
    list.RenumberEnd(5, 7);
    EXPECT_EQ(ends(ff), Ends(6, 5));
    EXPECT_EQ(ends(back), Ends(5, 6));

    // The next paste starts afresh.
    list.ClearMarks();
    // ClearMarks drops every mark, so every card end reading 6 becomes 5.
    list.RenumberEnd(6, 5);
    EXPECT_EQ(ends(self), Ends(5, 5));
    EXPECT_EQ(ends(ff), Ends(5, 5));
    EXPECT_EQ(ends(back), Ends(5, 5));
    EXPECT_EQ(ends(fg), Ends(5, 5));
    EXPECT_EQ(ends(gf), Ends(5, 5));
    EXPECT_EQ(ends(gg), Ends(5, 5));
}

TEST_F(ArrowListTest, AssignFromMakesIndependentCopies)
{
    TArrowLine* src = Add(lkGroupFrag, 3, 8);
    src->TX = QStringLiteral("label");
    src->WinFrom = TPoint(4, 4);
    src->Drawn = true;
    // The null entry is skipped by AssignFrom, which leaves a copy of one line.
    list.append(nullptr);
    TArrowList copy;
    copy.append(new TArrowLine);
    // The blank line copy held is replaced by new lines made as Assign makes them, so coordinates
    // and Drawn come back cleared.
    copy.AssignFrom(list);
    ASSERT_EQ(copy.Count(), 1);
    TArrowLine* dup = copy.Items(0);
    EXPECT_NE(dup, src);
    EXPECT_EQ(dup->Kind, lkGroupFrag);
    EXPECT_EQ(dup->TX, QStringLiteral("label"));
    EXPECT_EQ(dup->WinFrom, TPoint());
    EXPECT_FALSE(dup->Drawn);
    dup->TX = QStringLiteral("changed");
    EXPECT_EQ(src->TX, QStringLiteral("label"));
    copy.AssignFrom(copy); // onto itself: unchanged
    EXPECT_EQ(copy.Count(), 1);
    copy.FreeAll();
    EXPECT_TRUE(copy.isEmpty());
}

} // namespace
