/*
 * Tests the fragment list and the comparison functions that order fragments, including the merge
 * sort they run through. FraglistTest creates each fragment with Make, which records it in owned
 * so TearDown frees it. The lists built inside each test only hold pointers to those fragments.
 * Most tests set EnvData->SortDirec partway through and then sort again, to show which keys follow
 * the direction and which do not.
 */
#include "DocBuilder.h"

#include <climits>

namespace {

class FraglistTest : public DocTest {
protected:
    // Fragments owned by the test; the lists under test only borrow them.
    TFragment* Make(int id, int kind = fkText)
    {
        auto* frag = new TFragment(nullptr);
        frag->ID = id;
        frag->Kind = kind;
        // Equal creation and modification times make the time-based orders tie unless a test
        // changes one of them.
        frag->CT = frag->MT = 1000.0;
        // The fragment is recorded in owned, so the lists in a test can be dropped without freeing
        // anything.
        owned.append(frag);
        return frag;
    }
    void TearDown() override
    {
        // Frees every fragment Make created, after the test's own lists are gone.
        owned.FreeAll();
        DocTest::TearDown();
    }
    static QList<int> Ids(const TFragList& list)
    {
        QList<int> ids;
        // Flattens a list to its IDs so a whole order can be checked in one comparison.
        for (const TFragment* f : list) ids.append(f->ID);
        return ids;
    }
    TFragList owned;
};

TEST_F(FraglistTest, LookupsFindTheFirstMatch)
{
    TFragList list;
    // IDs 3 and -1 each appear twice, so every lookup below must return the first of the
    // duplicates.
    list << Make(-1) << Make(3) << Make(3) << Make(-1);
    list[0]->TX = QStringLiteral("xABCx");
    EXPECT_EQ(list.IndexOfID(3), 1);
    EXPECT_EQ(list.IndexOfID(-1), 0);
    EXPECT_EQ(list.IndexOfID(99), -1);
    EXPECT_EQ(list.FindByID(3), list[1]);
    EXPECT_EQ(list.FindByID(99), nullptr);
    // "abc" is found inside "xABCx", so the text search ignores case and matches a substring. The
    // empty query finds nothing.
    EXPECT_EQ(list.FindByText(QStringLiteral("abc")), list[0]);
    EXPECT_EQ(list.FindByText(QString()), nullptr);
    EXPECT_EQ(list.FindByText(QStringLiteral("zzz")), nullptr);
    // list[2] also has ID 3, yet the index maps 3 to list[1]: the first fragment with an ID wins.
    const QHash<int, TFragment*> index = list.IdIndex();
    EXPECT_EQ(index.value(3), list[1]);
    EXPECT_EQ(index.value(-1), list[0]);
}

TEST_F(FraglistTest, TopLeftTakesEachAxisApart)
{
    TFragList list;
    // An empty list gives the sentinel (999999, 999999).
    EXPECT_EQ(list.TopLeft(), TPoint(999999, 999999));
    list << Make(0) << Make(1);
    list[0]->Rect = TRect(30, 200, 40, 210);
    list[1]->Rect = TRect(100, 50, 110, 60);
    // Left 30 comes from the first rectangle and Top 50 from the second, so no single fragment
    // supplies the result.
    EXPECT_EQ(list.TopLeft(), TPoint(30, 50));
}

TEST_F(FraglistTest, FreeAllSkipsNullAndEmptiesTheList)
{
    TFragList list;
    // The null entry in the middle must be passed over, not deleted.
    list << new TFragment(nullptr) << nullptr << new TFragment(nullptr);
    list.FreeAll();
    EXPECT_TRUE(list.isEmpty());
    {
        TFragList borrowed;
        borrowed << Make(1);
    } // destroying a list leaves its fragments alive
    // The fragment survived the end of borrowed's scope, so destroying a list does not free its
    // fragments.
    EXPECT_EQ(owned[0]->ID, 1);
}

TEST_F(FraglistTest, GroupOrderSortsByMembershipsThenKindThenNoGroupLast)
{
    TFragment* g5 = Make(0);
    g5->Groups = Groups({5});
    TFragment* none = Make(1);
    TFragment* g3 = Make(2);
    g3->Groups = Groups({3});
    TFragment* g3in8 = Make(3);
    g3in8->Groups = Groups({3, 8});
    TFragment* g3symbol = Make(4, fkSymbol);
    g3symbol->Groups = Groups({3});
    TFragment* g3plate = Make(5, fkPlate);
    g3plate->Groups = Groups({3});
    TFragment* g3image = Make(6, fkImage);
    g3image->Groups = Groups({3});

    TFragList list;
    list << g5 << none << g3 << g3in8 << g3symbol << g3plate << g3image;
    // IDs 5, 2, 6, 4 are the fragments only in group 3, in kind order plate, text, image, symbol.
    // ID 3, in groups 3 and 8, follows them. Then comes ID 0 in group 5, and ungrouped ID 1 comes
    // last.
    list.Sort(CompareFragByGroup);
    EXPECT_EQ(Ids(list), (QList<int>{5, 2, 6, 4, 3, 0, 1}));

    EnvData->SortDirec = -1;
    list.Sort(CompareFragByGroup);
    // Groups reverse, yet within group 3 the kind order stays.
    EXPECT_EQ(Ids(list), (QList<int>{1, 0, 3, 5, 2, 6, 4}));
}

TEST_F(FraglistTest, GroupOrderTieBreaksWithoutOverflow)
{
    TFragment* older = Make(1);
    TFragment* newer = Make(2);
    // newer gets the larger creation time, and everything else about the two fragments is equal.
    newer->CT = older->CT + 10.0 / 1440.0;
    EXPECT_GT(CompareFragByGroup(older, newer), 0); // newer first
    EXPECT_LT(CompareFragByGroup(newer, older), 0);

    // INT_MAX minus INT_MIN does not fit in an int, so this pair catches a comparison done by
    // subtraction. The lower ID sorts first.
    TFragment* a = Make(INT_MAX);
    TFragment* b = Make(INT_MIN);
    EXPECT_GT(CompareFragByGroup(a, b), 0);
    EXPECT_LT(CompareFragByGroup(b, a), 0);
    EXPECT_EQ(CompareFragByGroup(a, a), 0);

    // These two colour values are also far enough apart that their difference would overflow.
    a->BG = static_cast<TColor>(0x80000005);
    b->BG = 0x7FFFFFFF;
    EXPECT_LT(CompareFragByGroup(b, a), 0); // higher colour value first
    EXPECT_GT(CompareFragByGroup(a, b), 0);

    a->BG = b->BG;
    a->LK = QStringLiteral("x");
    EXPECT_LT(CompareFragByGroup(a, b), 0); // empty link last

    // The group keys are again an overflowing pair. A direction of INT_MIN cannot be negated, so
    // only its sign may be used.
    a->Groups = Groups({INT_MAX});
    b->Groups = Groups({INT_MIN + 1});
    EXPECT_GT(CompareFragByGroup(a, b), 0);
    EnvData->SortDirec = INT_MIN; // only the sign of the direction counts
    EXPECT_LT(CompareFragByGroup(a, b), 0);
}

TEST_F(FraglistTest, ColumnOrdersFollowTheDirection)
{
    TFragment* empty = Make(1);
    TFragment* b = Make(2);
    b->TX = QStringLiteral("b");
    TFragment* a = Make(3);
    a->TX = QStringLiteral("a");
    TFragment* upper = Make(4);
    upper->TX = QStringLiteral("B"); // ordinal: capitals first

    TFragList list;
    list << empty << b << a << upper;
    list.Sort(CompareFragByText);
    // The ordinal order puts "B" (4) before "a" (3) and "b" (2), and the empty text (1) comes
    // last. Reversing the direction reverses all four, including the empty one.
    EXPECT_EQ(Ids(list), (QList<int>{4, 3, 2, 1}));
    EnvData->SortDirec = -1;
    list.Sort(CompareFragByText);
    EXPECT_EQ(Ids(list), (QList<int>{1, 2, 3, 4}));
    list.Sort(CompareFragByID);
    EXPECT_EQ(Ids(list), (QList<int>{4, 3, 2, 1}));
    EnvData->SortDirec = 1;
    list.Sort(CompareFragByID);
    EXPECT_EQ(Ids(list), (QList<int>{1, 2, 3, 4}));

    a->LK = QStringLiteral("l");
    list.Sort(CompareFragByLink);
    EXPECT_EQ(list[0], a);

    // With direction 1, the fragment with the larger time comes first for both the created and the
    // modified orders.
    b->CT = 2000.0;
    upper->MT = 3000.0;
    list.Sort(CompareFragByCreated);
    EXPECT_EQ(list[0], b);
    list.Sort(CompareFragByModified);
    EXPECT_EQ(list[0], upper);
}

TEST_F(FraglistTest, KindOrderTiesSymbolsAndJunctions)
{
    TFragment* symbol = Make(1, fkSymbol);
    TFragment* junction = Make(2, fkJunction);
    TFragment* image = Make(3, fkImage);
    TFragment* text = Make(4, fkText);
    TFragment* plate = Make(5, fkPlate);
    EXPECT_EQ(CompareFragByKind(symbol, junction), 0);
    TFragList list;
    list << symbol << junction << image << text << plate;
    list.Sort(CompareFragByKind);
    // The ascending kind order is plate, text, image, then symbol and junction tied. The reverse
    // keeps symbol before junction, since a stable sort leaves tied items in their previous order.
    EXPECT_EQ(Ids(list), (QList<int>{5, 4, 3, 1, 2})); // stable: symbol stays before junction
    EnvData->SortDirec = -1;
    list.Sort(CompareFragByKind);
    EXPECT_EQ(Ids(list), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(FraglistTest, SelectedAndZOrders)
{
    TFragment* low = Make(1);
    low->ZOrder = 1;
    TFragment* image = Make(2, fkImage);
    image->ZOrder = 9;
    TFragment* high = Make(3);
    high->ZOrder = 5;
    high->Selected = true;

    TFragList list;
    list << high << image << low;
    list.Sort(CompareFragByZOrder);
    // ZOrder ascending gives 1, 5, 9, which are IDs 1, 3, 2. With ImageIsBack set, the image goes
    // first despite its ZOrder of 9.
    EXPECT_EQ(Ids(list), (QList<int>{1, 3, 2}));
    EnvData->ImageIsBack = true;
    list.Sort(CompareFragByZOrder);
    EXPECT_EQ(Ids(list), (QList<int>{2, 1, 3}));
    list.Sort(CompareFragBySelected);
    EXPECT_EQ(list[0], high);

    // The extreme Z values must still compare by sign without wrapping.
    low->ZOrder = INT_MIN;
    high->ZOrder = INT_MAX;
    EXPECT_LT(CompareFragByZOrder(low, high), 0);
}

TEST_F(FraglistTest, PositionOrderReadsColumnByColumn)
{
    TFragment* a = Make(1);
    TFragment* b = Make(2);
    a->Rect = TRect(0, 100, 100, 120);
    // a spans 0..100 and b spans 60..160, so they overlap by 40 columns. The overlap is not more
    // than 50, so they are separate columns and the lower Left wins: a first.
    b->Rect = TRect(60, 10, 160, 30); // overlap 40, not more than 50: by Left
    EXPECT_LT(CompareFragByPosition(a, b), 0);
    b->Rect = TRect(40, 10, 160, 30); // overlap 60: one column, by Top
    EXPECT_GT(CompareFragByPosition(a, b), 0);
    // These rectangles overlap heavily in x, and their widths overflow int. They form one column,
    // so b's INT_MIN Top puts b first.
    a->Rect = TRect(INT_MIN, INT_MAX - 1, INT_MAX, INT_MAX);
    b->Rect = TRect(INT_MAX - 1, INT_MIN, INT_MAX, INT_MIN + 1); // one column: by Top
    EXPECT_GT(CompareFragByPosition(a, b), 0);
    EXPECT_LT(CompareFragByPosition(b, a), 0);
}

TEST_F(FraglistTest, CoordinateOrdersBreakTiesOnTheOtherAxis)
{
    TFragment* a = Make(1);
    TFragment* b = Make(2);
    a->Rect = TRect(10, 50, 20, 60);
    b->Rect = TRect(10, 20, 20, 30);
    // With both Left values at 10, the X order falls back to Top (50 > 20). The Y order is decided
    // by Top directly.
    EXPECT_GT(CompareFragByX(a, b), 0);
    EXPECT_GT(CompareFragByY(a, b), 0);
    // Now the Tops tie at 50, so the Y order falls back to Left (10 > INT_MIN) without
    // overflowing.
    b->Rect = TRect(INT_MIN, 50, 0, 60);
    EXPECT_GT(CompareFragByX(a, b), 0);
    EXPECT_GT(CompareFragByY(a, b), 0);
    EXPECT_EQ(CompareFragByY(a, a), 0);
}

TEST(MergeSort, IsStableAndSafeWithAnyComparison)
{
    QList<std::pair<int, int>> items;
    // Keys 0..4 repeat across 257 items, and the second member records input order, so equal keys
    // must keep ascending seconds.
    for (int i = 0; i < 257; ++i) items.append({(i * 7919) % 5, i});
    MergeSort(items, [](const auto& a, const auto& b) { return (a.first > b.first) - (a.first < b.first); });
    for (qsizetype i = 1; i < items.size(); ++i) {
        ASSERT_LE(items[i - 1].first, items[i].first);
        if (items[i - 1].first == items[i].first) {
            ASSERT_LT(items[i - 1].second, items[i].second);
        }
    }
    // A comparison that contradicts itself still leaves a permutation of the items.
    QList<int> values;
    for (int i = 0; i < 1000; ++i) values.append(i);
    int calls = 0;
    // The comparison cycles through -1, 0, 1 regardless of its arguments. The result must still
    // hold each of 0..999 exactly once.
    MergeSort(values, [&](int, int) { return (++calls % 3) - 1; });
    QList<int> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(sorted[i], i);
}

TEST_F(FraglistTest, PositionSortOfACycleKeepsEveryFragment)
{
    // Three fragments whose reading order is a cycle: a before b, b before c, c before a.
    TFragment* a = Make(1);
    TFragment* b = Make(2);
    TFragment* c = Make(3);
    // a/c overlap by 30, so they compare by Left and a goes first. c/b overlap by 70 and b/a by
    // 60, so both compare by Top: c (10) before b (60), and b before a (100).
    a->Rect = TRect(0, 100, 100, 110);
    b->Rect = TRect(40, 60, 140, 70);
    c->Rect = TRect(70, 10, 170, 20);
    ASSERT_LT(CompareFragByPosition(a, c), 0);
    ASSERT_LT(CompareFragByPosition(c, b), 0);
    ASSERT_LT(CompareFragByPosition(b, a), 0);
    TFragList list;
    // The 90 entries repeat the cycle, so the sort meets contradictory comparisons many times. It
    // must still keep all 30 copies of each fragment.
    for (int i = 0; i < 30; ++i) list << a << b << c;
    list.Sort(CompareFragByPosition);
    EXPECT_EQ(list.size(), 90);
    EXPECT_EQ(list.count(a), 30);
    EXPECT_EQ(list.count(b), 30);
    EXPECT_EQ(list.count(c), 30);
}

} // namespace
