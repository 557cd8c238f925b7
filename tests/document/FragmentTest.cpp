/*
 * Tests the fragment's own rules: the defaults of a new fragment, the fixed-size group list kept
 * by AddGroup, GroupIndex, OuterGroup and RemoveGroup, what Assign copies, and how CountTextLines
 * counts wrapped and broken lines. Each case builds a fragment with no owner window.
 */
#include "DocBuilder.h"

#include "TCanvas.h"
#include "Userfunc_draw.h"

#include <QImage>
#include <vector>

namespace {

class FragmentTest : public DocTest {};

TEST_F(FragmentTest, NewFragmentHasTheDefaults)
{
    // Set before construction, so the checks on FG and BG show that the constructor reads them
    // from EnvData.
    EnvData->DefFrgFG = 0x123456;
    EnvData->DefFrgBG = 0x654321;
    TFragment frag(nullptr);
    EXPECT_EQ(frag.ID, -1);
    EXPECT_EQ(frag.Kind, fkText);
    EXPECT_EQ(frag.WD, 4);
    EXPECT_EQ(frag.HI, 1);
    EXPECT_EQ(frag.Rect, TRect(2, 2, 10, 10));
    EXPECT_EQ(frag.Groups, Groups({}));
    EXPECT_FALSE(frag.Shown || frag.Selected || frag.Focused);
    EXPECT_TRUE(frag.Dirty);
    EXPECT_EQ(frag.FG, 0x123456);
    EXPECT_EQ(frag.BG, 0x654321);
    EXPECT_EQ(frag.TextFont, &EnvData->Fonts[fnFragment]);
    EXPECT_EQ(frag.Owner, nullptr);
    EXPECT_EQ(frag.Canvas, nullptr);
    // Creation and modification times start equal.
    EXPECT_EQ(frag.CT, frag.MT);
    EXPECT_GT(frag.CT, 40000.0);
}

// One AddGroup call: the list before, the arguments, the expected return and the list after.
struct AddGroupCase {
    std::vector<int> before;
    int id;
    bool add;
    bool front;
    bool result;
    std::vector<int> after;
};

TEST_F(FragmentTest, AddGroupFollowsItsModes)
{
    // With add true the id goes at the end, or at the front when front is set; a duplicate, group
    // 0 or a full list of six returns false and changes nothing. With add false the list becomes
    // just the id, whatever it held.
    const AddGroupCase cases[] = {
        {{}, 7, true, false, true, {7}},
        {{7}, 9, true, false, true, {7, 9}},
        {{7, 9}, 7, true, false, false, {7, 9}},
        {{7, 9}, 9, true, true, false, {7, 9}},
        {{7, 9}, 3, true, true, true, {3, 7, 9}},
        {{}, 3, true, true, true, {3}},
        {{1, 2, 3, 4, 5, 6}, 8, true, true, false, {1, 2, 3, 4, 5, 6}},
        {{1, 2, 3, 4, 5, 6}, 8, true, false, false, {1, 2, 3, 4, 5, 6}},
        {{1, 2, 3, 4, 5}, 8, true, false, true, {1, 2, 3, 4, 5, 8}},
        {{}, 0, true, false, false, {}},
        {{7, 9, 12}, 5, false, true, true, {5}},
        {{7, 9, 12}, 5, false, false, true, {5}},
    };
    for (const AddGroupCase& c : cases) {
        TFragment frag(nullptr);
        frag.Groups = Groups(c.before);
        EXPECT_EQ(frag.AddGroup(c.id, c.add, c.front), c.result) << c.id;
        EXPECT_EQ(frag.Groups, Groups(c.after)) << c.id;
    }
}

TEST_F(FragmentTest, GroupIndexStopsAtTheFirstEnd)
{
    TFragment frag(nullptr);
    // A fragment in no group reports group 0 at index 0, just as OuterGroup reports 0 for an empty
    // list.
    EXPECT_EQ(frag.GroupIndex(0), 0);
    frag.Groups = {7, -1, 12, -1, -1, -1};
    // The search ends at the first -1, so the 12 behind it is never found.
    EXPECT_EQ(frag.GroupIndex(12), -1);
    EXPECT_EQ(frag.GroupIndex(7), 0);
    EXPECT_EQ(frag.GroupIndex(-1), -1);
    frag.Groups = Groups({7, 9, 12});
    EXPECT_EQ(frag.GroupIndex(12), 2);
}

TEST_F(FragmentTest, OuterGroupIsTheLastValidEntry)
{
    const std::pair<std::vector<int>, int> cases[] = {
        {{}, 0}, {{7}, 7}, {{7, 9}, 9}, {{7, 9, 12}, 12}, {{1, 2, 3, 4, 5}, 5}, {{1, 2, 3, 4, 5, 6}, 6},
    };
    for (const auto& [groups, outer] : cases) {
        TFragment frag(nullptr);
        frag.Groups = Groups(groups);
        EXPECT_EQ(frag.OuterGroup(), outer);
    }
}

TEST_F(FragmentTest, RemoveGroupMovesLaterEntriesInward)
{
    struct Case {
        std::vector<int> before;
        int id;
        int result;
        std::vector<int> after;
    };
    // Returns the index the id held, and later entries move one place in; an absent id, or 0,
    // returns -1 with the list unchanged.
    const Case cases[] = {
        {{7}, 7, 0, {}},
        {{7, 9, 12}, 9, 1, {7, 12}},
        {{7, 9, 12}, 7, 0, {9, 12}},
        {{1, 2, 3, 4, 5, 6}, 6, 5, {1, 2, 3, 4, 5}},
        {{7}, 0, -1, {7}},
        {{}, 0, -1, {}},
        {{7, 9}, 4, -1, {7, 9}},
    };
    for (const Case& c : cases) {
        TFragment frag(nullptr);
        frag.Groups = Groups(c.before);
        EXPECT_EQ(frag.RemoveGroup(c.id), c.result) << c.id;
        EXPECT_EQ(frag.Groups, Groups(c.after)) << c.id;
    }
}

TEST_F(FragmentTest, AssignCopiesPersistentDataOnly)
{
    TFragment src(nullptr);
    src.TX = QStringLiteral("text");
    src.LK = QStringLiteral("/a/b");
    src.Groups = Groups({3, 8});
    src.Kind = fkImage;
    src.Rect = TRect(5, 6, 70, 80);
    src.WD = 2;
    src.HI = 3;
    src.FG = 1;
    src.BG = 2;
    src.Shown = true;
    src.CT = 100.5;
    src.MT = 200.5;
    src.ID = 42;
    src.ZOrder = 9;
    src.Selected = true;
    src.Focused = true;
    src.SavedRect = TRect(1, 1, 2, 2);

    TFragment dst(nullptr);
    dst.ID = 7;
    dst.Dirty = false;
    // With both flags false, text, link, groups, kind, geometry, colours, Shown and times are
    // copied, while ID, ZOrder, selection, Dirty and SavedRect stay as dst had them.
    dst.Assign(src, false, false);
    EXPECT_EQ(dst.TX, src.TX);
    EXPECT_EQ(dst.LK, src.LK);
    EXPECT_EQ(dst.Groups, src.Groups);
    EXPECT_EQ(dst.Kind, fkImage);
    EXPECT_EQ(dst.Rect, src.Rect);
    EXPECT_EQ(dst.WD, 2);
    EXPECT_EQ(dst.HI, 3);
    EXPECT_EQ(dst.FG, 1);
    EXPECT_EQ(dst.BG, 2);
    EXPECT_TRUE(dst.Shown);
    EXPECT_EQ(dst.CT, 100.5);
    EXPECT_EQ(dst.MT, 200.5);
    EXPECT_EQ(dst.ID, 7);
    EXPECT_EQ(dst.ZOrder, 0);
    EXPECT_FALSE(dst.Selected);
    EXPECT_FALSE(dst.Focused);
    EXPECT_FALSE(dst.Dirty);
    EXPECT_EQ(dst.SavedRect, TRect(2, 2, 10, 10));

    // With both flags true, ID and selection are copied too, and a change in selection marks the
    // fragment Dirty.
    dst.Assign(src, true, true);
    EXPECT_EQ(dst.ID, 42);
    EXPECT_TRUE(dst.Selected);
    EXPECT_TRUE(dst.Dirty);
    dst.Dirty = false;
    dst.Assign(src, true, true); // same selection: no new rendering
    EXPECT_FALSE(dst.Dirty);
}

TEST_F(FragmentTest, CountTextLinesCountsWrapsAndBreaks)
{
    QImage image(10, 10, QImage::Format_RGB32);
    TCanvas canvas(&image);
    EXPECT_EQ(CountTextLines(canvas, QString(), 10), 1);
    EnvData->FrgHeight = 7;
    // A zero width gives FrgHeight lines, 7 here.
    EXPECT_EQ(CountTextLines(canvas, QStringLiteral("abc"), 0), 7);

    EnvData->Accept_CR = true;
    // With Accept_CR each CR LF starts a new line, so a trailing one adds an empty line: "abc\r\n"
    // gives 2.
    EXPECT_EQ(CountTextLines(canvas, QStringLiteral("abc\r\n"), 10), 2);
    EXPECT_EQ(CountTextLines(canvas, QStringLiteral("ab\r\ncd\r\nef"), 10), 3);
    EnvData->Accept_CR = false;
    EXPECT_EQ(CountTextLines(canvas, QStringLiteral("ab\r\ncd"), 10), 1);

    // Full-width characters fill one column each.
    const QString wide = QString(6, QChar(0x2500));
    // The width is counted in full-width columns: six such characters take 3 lines at 2 columns
    // and 1 line at 6.
    EXPECT_EQ(CountTextLines(canvas, wide, 2), 3);

    // A character outside the Basic Multilingual Plane is measured and wrapped whole.
    const QString pair = QStringLiteral("𠮷");
    const int w = canvas.TextWidth(pair), col = FullWidthCharWidth(canvas);
    ASSERT_GT(col, 0);
    // ceil(2w / col) columns hold two characters, and the check below makes sure they cannot hold
    // three; with w = col = 16 that is 2 columns, and 32 < 48, so six characters take 3 lines.
    const int columns = (2 * w + col - 1) / col; // room for two, and not for three
    if (columns * col < 3 * w) {
        EXPECT_EQ(CountTextLines(canvas, pair.repeated(6), columns), 3);
    }
    EXPECT_EQ(CountTextLines(canvas, wide, 6), 1);
}

} // namespace
