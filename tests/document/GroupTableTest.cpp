/*
 * Tests TGrpInfs, the table with one TGrpInf slot per group number, slot 0 holding fragments in no
 * group, each slot owning a TGrpFrame control. Recount derives member counts, nesting levels,
 * plates and docking from the fragment list. UpdateBounds and UpdateBoundsOf compute each group's
 * frame rect from its visible members, widened by nesting. UpdateFrames then sets the visibility,
 * pen and docked plate of each control. GroupAt, GroupsAt, FrameEdgeAt and CompareFrames hit-test
 * the placed frame rects, and ScaleMembers moves fragments group by group. Most tests follow that
 * order: build fragments, Recount, then bounds or frames, and numbers outside the table are
 * ignored throughout.
 */
#include "GroupTestEnv.h"

#include "DocBuilder.h"
#include "Envdata.h"
#include "Fragset.h"
#include "MessageBoxes.h"
#include "SheetWindow.h"
#include "grpframe.h"

#include <tuple>

namespace {

// Casts to size_t and indexes Slots with no range check, so callers pass only numbers that exist
// in the table.
const TGrpInf& SlotOf(const TGrpInfs& table, int g) { return table.Slots[static_cast<size_t>(g)]; }

} // namespace

// FC starts as clNone, meaning the slot has no colour of its own;
// FramePenFollowsHighlightSlotDocumentAndSetting shows the fallback. Every slot starts shown (VS)
// but empty, and each has a frame of its own.
TEST_F(GroupTest, CreationGivesDefaultSlotsAndHiddenFrames)
{
    EXPECT_EQ(Table->CurGroup, 1);
    EXPECT_EQ(Table->HighlightGroup, 0);
    EXPECT_EQ(Table->PlateFont, &EnvData->Fonts[fnNamePlate]);
    for (int g = 0; g < GroupSlotCount; ++g) {
        const TGrpInf& slot = SlotOf(*Table, g);
        ASSERT_NE(slot.Frame, nullptr);
        EXPECT_FALSE(slot.Frame->Visible());
        EXPECT_TRUE(slot.Empty);
        EXPECT_TRUE(slot.VS);
        EXPECT_EQ(slot.FC, clNone);
    }
    EXPECT_NE(SlotOf(*Table, 1).Frame, SlotOf(*Table, 2).Frame);
}

// The frames are children of the window and stay there after the table is destroyed. They must be
// hidden, without a plate and without a label by then. The final Repaint paints them in that
// state.
TEST_F(GroupTest, FramesBelongToTheWindowAndOutliveTheTableHidden)
{
    TSheetWindow window;
    TFragment* plate = Plate(7, {}, QStringLiteral("P"));
    {
        TGrpInfs table(&window, &Frags);
        EXPECT_EQ(window.GraphicControls().size(), static_cast<size_t>(GroupSlotCount));
        EXPECT_EQ(table.OwnerCanvas, window.Canvas);
        EXPECT_EQ(table.Slots[7].Frame->Parent(), &window);
        EnvData->PlateOnGFrame = true;
        table.Recount();
        table.UpdateFrames(false);
        ASSERT_TRUE(table.Slots[7].Frame->Visible());
        ASSERT_EQ(table.Slots[7].Frame->Plate, plate);
    }
    // The window frees the frames later; until then they paint nothing of the gone document.
    ASSERT_EQ(window.GraphicControls().size(), static_cast<size_t>(GroupSlotCount));
    for (const TGraphicControl* control : window.GraphicControls()) {
        const auto* frame = static_cast<const TGrpFrame*>(control);
        EXPECT_FALSE(frame->Visible());
        EXPECT_EQ(frame->Plate, nullptr);
        EXPECT_TRUE(frame->LabelRect.IsEmpty());
    }
    window.Repaint();
}

// Group 3 counts its card and both of its plates, 3 in all. Level is the position of the group in
// a fragment's list: 3 in {3, 8} is level 0 and 8 is level 1. Slot 0 counts only the ungrouped
// image, because plates count in their own group.
TEST_F(GroupTest, RecountCountsLevelsPlatesAndImages)
{
    Card(0, 0, {3, 8});
    Card(0, 0, {8});
    TFragment* image = Card(0, 0, {});
    image->Kind = fkImage;
    Plate(3, {}, QStringLiteral("first"));
    TFragment* last = Plate(3, {}, QStringLiteral("second"));
    Card(0, 0, {2, 5, 9});

    Table->Recount();
    EXPECT_EQ(SlotOf(*Table, 3).Count, 3);
    EXPECT_EQ(SlotOf(*Table, 3).Level, 0);
    EXPECT_EQ(SlotOf(*Table, 3).Plate, last) << "the last plate in list order wins";
    EXPECT_EQ(SlotOf(*Table, 8).Count, 2);
    EXPECT_EQ(SlotOf(*Table, 8).Level, 1);
    EXPECT_EQ(SlotOf(*Table, 9).Level, 2);
    EXPECT_EQ(SlotOf(*Table, 0).Count, 1);
    EXPECT_TRUE(Table->HasImage);
    EXPECT_FALSE(SlotOf(*Table, 8).Empty);
    EXPECT_TRUE(SlotOf(*Table, 4).Empty);

    // A slot whose last member leaves is empty again, keeping its attributes.
    Table->Slots[9].FC = 0x123456;
    // Recount resets count, level and the empty flag but leaves per-slot settings such as FC as
    // they were.
    ClearFrags();
    Table->Recount();
    EXPECT_TRUE(SlotOf(*Table, 9).Empty);
    EXPECT_EQ(SlotOf(*Table, 9).Level, 0);
    EXPECT_EQ(SlotOf(*Table, 9).FC, 0x123456);
    EXPECT_FALSE(Table->HasImage);
}

// A plate docks only when the group frame view is on, its slot is shown and PlateOnGFrame is set.
// It also needs either OnlyNpHideGfrm off or some member besides the plate.
TEST_F(GroupTest, RecountDocksPlatesByTheViewSettings)
{
    struct Case {
        bool groupFrame, shown, plateOnFrame, onlyPlateHides, withMember, docked;
    };
    const Case cases[] = {
        {true, true, true, false, false, true},
        {true, true, true, true, false, false},
        {true, true, true, true, true, true},
        {false, true, true, false, true, false},
        {true, false, true, false, true, false},
        {true, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        ClearFrags();
        EnvData->ViewInfo.GroupFrame = c.groupFrame;
        EnvData->PlateOnGFrame = c.plateOnFrame;
        EnvData->OnlyNpHideGfrm = c.onlyPlateHides;
        Table->Slots[4].VS = c.shown;
        TFragment* plate = Plate(4, {}, QStringLiteral("P"));
        if (c.withMember) Card(0, 0, {4});
        Table->Recount();
        EXPECT_EQ(plate->Docked, c.docked) << c.groupFrame << c.shown << c.plateOnFrame << c.onlyPlateHides
                                           << c.withMember;
    }
}

// Slot 0 records its plate, but a plate with no group never docks onto a frame.
TEST_F(GroupTest, PlateWithoutGroupIsNeverDocked)
{
    EnvData->PlateOnGFrame = true;
    TFragment* plate = Plate(0, {}, QStringLiteral("loose"));
    Card(0, 0, {});
    Table->Recount();
    EXPECT_EQ(SlotOf(*Table, 0).Plate, plate);
    EXPECT_FALSE(plate->Docked);
}

// Numbers out of range (150, −5, 101, 500) are skipped but still take a place in the list. That is
// why 7 in {150, 7} is level 1 and 9 in {2, 101, 9} is level 2.
TEST_F(GroupTest, GroupNumbersOutsideTheTableAreIgnored)
{
    Card(0, 0, {150, 7});
    Card(0, 0, {-5});
    Card(0, 0, {2, 101, 9});
    TFragment* far = Card(0, 0, {500, 5});
    far->Selected = true;
    Table->Recount();
    EXPECT_EQ(SlotOf(*Table, 7).Count, 1);
    EXPECT_EQ(SlotOf(*Table, 7).Level, 1);
    EXPECT_EQ(SlotOf(*Table, 9).Level, 2);
    EXPECT_EQ(Table->Slot(101), nullptr);
    EXPECT_EQ(Table->Slot(-1), nullptr);
    EXPECT_NE(Table->Slot(100), nullptr);

    // UpdateBounds with 0 or an out-of-range number returns without touching the output rect.
    TRect out(1, 2, 3, 4);
    for (int g : {-1, 0, 101, 100000}) {
        Table->UpdateBounds(g, false, &out);
        EXPECT_EQ(out, TRect(1, 2, 3, 4)) << g;
    }
    EnvData->PlateOnGFrame = true;
    Table->UpdateFrames(false);
    EXPECT_FALSE(SlotOf(*Table, 5).MembersRect.IsEmpty());
    // The fragment with {500, 5} is the only member of group 5 and is selected, so group 5 is
    // dominant with a count of 1.
    EXPECT_EQ(Table->DominantGroup(), std::make_pair(5, 1));
    std::array<int, 6> groups{};
    EXPECT_EQ(Table->GroupsAt(-100000, -100000, groups), 0);
    EXPECT_EQ(Table->CompareFrames(5, 500), -2);
    EXPECT_EQ(Table->FrameColor(1000), EnvData->GroupFrame);
}

// GetGroupName returns the group's plate or nullptr. It always overwrites the name: with the
// plate's text, with a numbered label whose number is padded to two places, or with the fixed
// no-group text for 0. Out-of-range numbers get an empty string. The overload without a name
// returns the same pointer.
TEST_F(GroupTest, GetGroupNameTexts)
{
    TFragment* plate = Plate(12, {}, QStringLiteral("企画"));
    Card(0, 0, {12});
    Card(0, 0, {7});
    Table->Recount();

    const std::tuple<int, QString, TFragment*> cases[] = {
        {7, QStringLiteral("グループ  7"), nullptr},
        {12, QStringLiteral("企画"), plate},
        {30, QStringLiteral("グループ 30"), nullptr},
        {100, QStringLiteral("グループ 100"), nullptr},
        {0, QStringLiteral("無所属"), nullptr},
        {101, QString(), nullptr},
        {-1, QString(), nullptr},
    };
    for (const auto& [g, text, result] : cases) {
        QString name = QStringLiteral("stale");
        EXPECT_EQ(Table->GetGroupName(g, &name), result) << g;
        EXPECT_EQ(name, text) << g;
        EXPECT_EQ(Table->GetGroupName(g), result) << g;
    }
}

// NewGroup returns the lowest empty slot from 1 upward. With 1 and 3 in use it returns 2. With
// every number up to MaxGroupNo used, it shows one warning and returns −1.
TEST_F(GroupTest, NewGroupTakesTheFirstEmptySlotAndWarnsWhenFull)
{
    QStringList shown;
    SetBoxResponder([&](TBoxKind kind, const QString& text, const QString& caption) {
        EXPECT_EQ(kind, TBoxKind::Warning);
        shown << text + QLatin1Char('|') + caption;
        return mrOk;
    });
    EXPECT_EQ(Table->NewGroup(), 1);
    Card(0, 0, {1});
    Card(0, 0, {3});
    Table->Recount();
    EXPECT_EQ(Table->NewGroup(), 2);
    EXPECT_TRUE(shown.isEmpty());

    for (int g = 1; g <= MaxGroupNo; ++g) Card(0, 0, {g});
    Table->Recount();
    EXPECT_EQ(Table->NewGroup(), -1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("これ以上グループ化できません|警告")});
    SetBoxResponder({});
}

// Only groups whose every member is selected count. The result is the group and its selected
// count, or (−1, 0) when there is none. Group 1 has 5 members but only 2 selected, so group 4 wins
// with 3.
TEST_F(GroupTest, DominantGroupNeedsEveryMemberSelected)
{
    EXPECT_EQ(Table->DominantGroup(), std::make_pair(-1, 0));
    for (int i = 0; i < 3; ++i) Card(0, 0, {4})->Selected = true;
    for (int i = 0; i < 5; ++i) Card(0, 0, {1})->Selected = i < 2;
    Table->Recount();
    EXPECT_EQ(Table->DominantGroup(), std::make_pair(4, 3));

    // Equal counts: the lower number wins; fragments without group count in slot 0.
    ClearFrags();
    for (int g : {3, 2, 3, 2}) Card(0, 0, {g})->Selected = true;
    Table->Recount();
    EXPECT_EQ(Table->DominantGroup(), std::make_pair(2, 2));
    ClearFrags();
    for (int i = 0; i < 2; ++i) Card(0, 0, {})->Selected = true;
    Table->Recount();
    EXPECT_EQ(Table->DominantGroup(), std::make_pair(0, 2));
}

// The first card's outer group 6 counts too, so 6 has both members selected. Group 2 has an
// unselected member and drops out.
TEST_F(GroupTest, DominantGroupCountsEnclosingGroups)
{
    Card(0, 0, {2, 6})->Selected = true;
    Card(0, 0, {6})->Selected = true;
    Card(0, 0, {2})->Selected = false;
    Table->Recount();
    EXPECT_EQ(Table->DominantGroup(), std::make_pair(6, 2));
}

// Cards are 40×20. Group 3's frame is 16 around its only member, (84, 84, 156, 136), and its area
// is 72 × 52.
TEST_F(GroupTest, UpdateBoundsWidensFramesByNestingLevel)
{
    Card(100, 100, {3, 8});
    Card(200, 100, {8});
    Table->Recount();

    TRect out;
    Table->UpdateBounds(3, false, &out);
    EXPECT_EQ(out, TRect(100, 100, 140, 120));
    EXPECT_EQ(SlotOf(*Table, 3).FrameRect, TRect(84, 84, 156, 136)) << "16 around an innermost member";
    EXPECT_EQ(SlotOf(*Table, 3).Area, 72 * 52);
    EXPECT_EQ(SlotOf(*Table, 3).Frame->BoundsRect(), TRect(84, 84, 156, 136));

    Table->UpdateBounds(8, false, &out);
    EXPECT_EQ(out, TRect(100, 100, 240, 120));
    // 16 + (line width 2 + 8) around the member one level down, 16 around the other.
    EXPECT_EQ(SlotOf(*Table, 8).FrameRect, TRect(74, 74, 256, 146));

    // With LW 5, the level-1 member gets 16 + 5 + 8 = 29 (100 − 29 = 71, 120 + 29 = 149). The
    // right edge stays 256 because the card at 200 is level 0 in group 8.
    Table->Slots[8].LW = 5;
    Table->UpdateBounds(8, false, &out);
    EXPECT_EQ(SlotOf(*Table, 8).FrameRect, TRect(71, 71, 256, 149));
}

// FrameRect uses the document's Rect, while the control uses WinRect. The WinRect is offset by
// (−100, −50), so 284, 184 becomes 184, 134 on screen.
TEST_F(GroupTest, UpdateBoundsUsesWindowCoordinatesForTheControl)
{
    TFragment* card = Card(300, 200, {2});
    card->WinRect = card->Rect.Offsetted(-100, -50);
    Table->Recount();
    Table->UpdateBounds(2, false, nullptr);
    EXPECT_EQ(SlotOf(*Table, 2).FrameRect, TRect(284, 184, 356, 236));
    EXPECT_EQ(SlotOf(*Table, 2).Frame->BoundsRect(), TRect(184, 134, 256, 186));
}

// When excludeSelected is true, selected members are left out unless the slot has AllSelected. The
// out rect then grows from 140 to 340.
TEST_F(GroupTest, UpdateBoundsLeavesOutSelectedUnlessAllAreSelected)
{
    Card(100, 100, {2});
    Card(300, 100, {2})->Selected = true;
    Table->Recount();
    TRect out;
    Table->UpdateBounds(2, true, &out);
    EXPECT_EQ(out, TRect(100, 100, 140, 120));
    Table->Slots[2].AllSelected = true;
    Table->UpdateBounds(2, true, &out);
    EXPECT_EQ(out, TRect(100, 100, 340, 120));

    // Hidden members do not count; without a visible member the rect is empty.
    for (TFragment* f : std::as_const(Frags)) f->Shown = false;
    Table->UpdateBounds(2, false, &out);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(SlotOf(*Table, 2).Area, 0);
}

// With the default alignment 0, the label sits hp + 12 from the left. The line runs through the
// label's middle, and the slot's frame rect is raised so there is room above the members for the
// upper half of the plate.
TEST_F(GroupTest, DockedPlateSitsOnTheTopEdge)
{
    EnvData->PlateOnGFrame = true;
    TFragment* plate = Plate(5, {}, QStringLiteral("Plate"));
    Card(300, 300, {5});
    Table->Recount();
    Table->UpdateFrames(false);

    const TGrpInf& slot = SlotOf(*Table, 5);
    const TGrpFrame& frame = *slot.Frame;
    ASSERT_TRUE(plate->Docked);
    EXPECT_TRUE(frame.Visible());
    EXPECT_EQ(frame.Plate, plate);
    // The plate itself is not a member of the rect; the frame is at least as wide as the plate.
    EXPECT_EQ(slot.MembersRect.Top, 300);
    EXPECT_EQ(slot.MembersRect.Bottom, 320);
    EXPECT_GT(slot.MembersRect.Width(), 40);
    const int hp = frame.Pen.Width / 2;
    EXPECT_EQ(frame.LabelRect.Top, hp);
    EXPECT_EQ(frame.LabelRect.Left, hp + 4 + 8);
    EXPECT_GT(frame.LabelRect.Height(), 0);
    EXPECT_LE(frame.LabelRect.Right, frame.Width());
    // The frame line runs through the middle of the plate; the frame reaches above the plate's room.
    EXPECT_EQ(frame.FrameRect.Top, frame.Top() + hp + frame.LabelRect.Height() / 2);
    EXPECT_LT(slot.FrameRect.Top, 284 - frame.LabelRect.Height() / 2);
    EXPECT_EQ(frame.LabelFont.Name, Table->PlateFont->Name);
}

// The card is 200 wide, so the frame is wider than the plate. Align 0 puts the label 12 from the
// left edge, 1 centres it in the frame width, and 2 puts it 12 from the right edge, each offset by
// hp.
TEST_F(GroupTest, PlateAlignmentPlacesTheLabel)
{
    EnvData->PlateOnGFrame = true;
    Plate(5, {}, QStringLiteral("Plate"));
    Card(300, 300, {5}, 200, 20);
    Table->Recount();
    for (int align : {0, 1, 2}) {
        EnvData->PlateAlign = align;
        Table->UpdateFrames(false);
        const TGrpInf& slot = SlotOf(*Table, 5);
        const TRect& label = slot.Frame->LabelRect;
        const int hp = slot.Frame->Pen.Width / 2;
        const int wd = slot.FrameRect.Width();
        const int expected = align == 0 ? hp + 12 : align == 1 ? (wd - label.Width()) / 2 + hp : wd + hp - 12 - label.Width();
        EXPECT_EQ(label.Left, expected) << align;
        EXPECT_EQ(slot.Frame->PlateAlign, align);
    }
}

// The '@' font name turns the plate vertical. It sits 12 below the top, flush with the right edge,
// and the right line moves in to half the label's width.
TEST_F(GroupTest, VerticalPlateSitsOnTheRightEdge)
{
    EnvData->PlateOnGFrame = true;
    Table->PlateFont->Name = QStringLiteral("@IPAGothic");
    Plate(5, {}, QStringLiteral("縦"));
    Card(300, 300, {5}, 40, 200);
    Table->Recount();
    Table->UpdateFrames(false);
    const TGrpFrame& frame = *SlotOf(*Table, 5).Frame;
    const int hp = frame.Pen.Width / 2;
    const int wd = SlotOf(*Table, 5).FrameRect.Width();
    EXPECT_EQ(frame.LabelRect.Right, wd + hp - 1);
    EXPECT_EQ(frame.LabelRect.Top, hp + 12);
    EXPECT_EQ(frame.FrameRect.Top, frame.Top() + hp) << "no room at the top for a vertical plate";
    const int wprime = frame.Width() - frame.Pen.Width + 1;
    EXPECT_EQ(frame.FrameRect.Right, frame.Left() + wprime + hp - frame.LabelRect.Width() / 2 - 1)
        << "the line runs through the middle of the plate";
}

// When the group holds only its plate and OnlyNpHideGfrm is set, the frame is hidden and the plate
// stays undocked.
TEST_F(GroupTest, GroupOfOnlyItsPlateHidesItsFrameWhenAsked)
{
    EnvData->PlateOnGFrame = true;
    EnvData->OnlyNpHideGfrm = true;
    TFragment* plate = Plate(6, {}, QStringLiteral("alone"));
    Table->Recount();
    Table->UpdateFrames(false);
    EXPECT_FALSE(SlotOf(*Table, 6).Frame->Visible());
    EXPECT_FALSE(plate->Docked);
}

// A frame shows only for a non-empty slot with VS set while the group frame view is on.
// NoNpHideGfrm also hides group 1, which has no plate.
TEST_F(GroupTest, UpdateFramesVisibility)
{
    Card(0, 0, {1});
    Card(0, 0, {2});
    Table->Slots[2].VS = false;
    Table->Recount();
    Table->UpdateFrames(false);
    EXPECT_TRUE(SlotOf(*Table, 1).Frame->Visible());
    EXPECT_FALSE(SlotOf(*Table, 2).Frame->Visible());
    EXPECT_FALSE(SlotOf(*Table, 3).Frame->Visible()) << "empty";

    EnvData->NoNpHideGfrm = true;
    Table->UpdateFrames(false);
    EXPECT_FALSE(SlotOf(*Table, 1).Frame->Visible());

    EnvData->NoNpHideGfrm = false;
    EnvData->ViewInfo.GroupFrame = false;
    Table->UpdateFrames(false);
    EXPECT_FALSE(SlotOf(*Table, 1).Frame->Visible());
}

// The pen colour comes from the first match in this order: the highlight group gets 0x0000FF, then
// the slot's FC unless it is clNone, then DocFrameColor unless it is clNone, then the fallback
// expected here as 0x112233. The pen width follows LW, which defaults to 2.
TEST_F(GroupTest, FramePenFollowsHighlightSlotDocumentAndSetting)
{
    Card(0, 0, {1});
    Table->Recount();
    struct Case {
        int highlight;
        TColor fc, doc, expected;
    };
    const Case cases[] = {
        {0, clNone, clNone, 0x112233},
        {0, clNone, 0x445566, 0x445566},
        {0, 0x778899, 0x445566, 0x778899},
        {1, 0x778899, 0x445566, 0x0000FF},
    };
    for (const Case& c : cases) {
        Table->HighlightGroup = c.highlight;
        Table->Slots[1].FC = c.fc;
        Table->DocFrameColor = c.doc;
        Table->UpdateFrames(false);
        EXPECT_EQ(SlotOf(*Table, 1).Frame->Pen.Color, c.expected) << c.highlight << ' ' << c.fc << ' ' << c.doc;
    }
    EXPECT_EQ(SlotOf(*Table, 1).Frame->Pen.Width, 2);
    Table->Slots[1].LW = 4;
    Table->UpdateFrames(false);
    EXPECT_EQ(SlotOf(*Table, 1).Frame->Pen.Width, 4);
}

// Hidden slots are skipped unless they have a plate. A point on the right edge misses, while
// points on the left and top edges hit.
TEST_F(GroupTest, GroupAtPrefersTheSmallestBounds)
{
    PlaceFrame(5, TRect(0, 0, 100, 100), 0);
    PlaceFrame(2, TRect(30, 30, 70, 70), 0);
    PlaceFrame(9, TRect(30, 30, 70, 70), 0);
    EXPECT_EQ(Table->GroupAt(50, 50), 2) << "equal areas: the lower number";
    EXPECT_EQ(Table->GroupAt(10, 10), 5);
    EXPECT_EQ(Table->GroupAt(100, 50), 0) << "right edge is outside";
    EXPECT_EQ(Table->GroupAt(0, 0), 5) << "left and top edges are inside";
    Table->Slots[2].VS = false;
    Table->Slots[9].VS = false;
    EXPECT_EQ(Table->GroupAt(50, 50), 5);
    TFragment* plate = Card(0, 0, {9});
    Table->Slots[9].Plate = plate;
    EXPECT_EQ(Table->GroupAt(50, 50), 9) << "a hidden group with a visible plate counts";
}

// The result lists the containing groups with the smaller third PlaceFrame value first, pads with
// −1 and returns the first entry. If some fragment's list is exactly the set found, its order is
// used instead: {5, 2} turns the result into 5, 2. A point in no frame gives {0}.
TEST_F(GroupTest, GroupsAtOrdersInnermostFirstOrCopiesAFragment)
{
    PlaceFrame(5, TRect(0, 0, 100, 100), 900);
    PlaceFrame(2, TRect(30, 30, 70, 70), 400);
    std::array<int, 6> out{};
    EXPECT_EQ(Table->GroupsAt(50, 50, out), 2);
    EXPECT_EQ(out, (std::array<int, 6>{2, 5, -1, -1, -1, -1}));

    Card(500, 500, {5, 2, 9}); // three groups: not the same set
    EXPECT_EQ(Table->GroupsAt(50, 50, out), 2);
    Card(500, 500, {5, 2});
    EXPECT_EQ(Table->GroupsAt(50, 50, out), 5);
    EXPECT_EQ(out, (std::array<int, 6>{5, 2, -1, -1, -1, -1}));

    EXPECT_EQ(Table->GroupsAt(10, 10, out), 5);
    EXPECT_EQ(out, (std::array<int, 6>{5, -1, -1, -1, -1, -1}));
    EXPECT_EQ(Table->GroupsAt(500, 500, out), 0);
    EXPECT_EQ(out, (std::array<int, 6>{0, -1, -1, -1, -1, -1}));
}

TEST_F(GroupTest, GroupsAtIgnoresASeventhFrame)
{
    // Groups are collected in number order and only six fit, so group 16 is left out although its
    // value of 994 is the smallest. The six are then ordered by value.
    for (int i = 0; i < 7; ++i) PlaceFrame(10 + i, TRect(-i, -i, 100 + i, 100 + i), 1000 - i);
    std::array<int, 6> out{};
    EXPECT_EQ(Table->GroupsAt(50, 50, out), 15);
    EXPECT_EQ(out, (std::array<int, 6>{15, 14, 13, 12, 11, 10}));
}

TEST_F(GroupTest, FrameEdgeAtFindsLinesNearTheFrame)
{
    PlaceFrame(4, TRect(100, 100, 200, 160), 0); // frame rect (100, 100, 199, 159); h = 2 + 6
    // A point hits when it lies less than h/2 from a line. With h 8, x 97 is 3 from the left edge
    // and hits, 96 is 4 away and misses. The centre (150, 130) is too far from every line.
    const std::tuple<int, int, int> cases[] = {
        {101, 130, 4}, {97, 130, 4}, {96, 130, 0}, {150, 130, 0}, {202, 158, 4},
        {150, 96, 0},  {150, 97, 4}, {100, 300, 0}, {100, 107, 4},
    };
    for (const auto& [x, y, g] : cases) EXPECT_EQ(Table->FrameEdgeAt(x, y), g) << x << ',' << y;
    Table->Slots[4].LW = 10; // h = 16, near = 8
    EXPECT_EQ(Table->FrameEdgeAt(93, 130), 4);
    Table->Slots[4].VS = false;
    EXPECT_EQ(Table->FrameEdgeAt(101, 130), 0);
}

TEST_F(GroupTest, CompareFramesTellsNesting)
{
    PlaceFrame(1, TRect(0, 0, 100, 100), 0);
    PlaceFrame(2, TRect(10, 10, 50, 50), 0);
    PlaceFrame(3, TRect(200, 200, 300, 300), 0);
    PlaceFrame(4, TRect(50, 50, 150, 150), 0);
    PlaceFrame(5, TRect(0, 0, 100, 100), 0);
    // The result is −1 when a lies inside b, 1 when b lies inside a, and 0 for the same group.
    // Disjoint or crossing frames, group 0 and out-of-range numbers give −2. Equal rects of
    // different groups count as inside (1, 5 gives −1).
    const std::tuple<int, int, int> cases[] = {
        {2, 1, -1}, {1, 2, 1}, {1, 3, -2}, {1, 4, -2}, {1, 5, -1},
        {1, 1, 0},  {0, 1, -2}, {1, 101, -2}, {-7, 2, -2},
    };
    for (const auto& [a, b, r] : cases) EXPECT_EQ(Table->CompareFrames(a, b), r) << a << ' ' << b;
}

TEST_F(GroupTest, ScaleMembersMovesGroupsAsBlocks)
{
    TFragment* a = Card(100, 50, {1});
    TFragment* b = Card(200, 80, {1});
    TFragment* c = Card(300, 300, {2});
    TFragment* both = Card(150, 60, {1, 2});
    TFragment* loose = Card(10, 20, {});
    TFragment* hidden = Card(400, 400, {3});
    Table->Slots[3].VS = false;
    Table->Recount();

    // Each call starts from SavedRect, so a factor of 1.0 restores every Rect. The later call with
    // 0.5 takes a from 100 to 50, not from 200.
    Table->ScaleMembers(false, 1.0);
    for (TFragment* f : std::as_const(Frags)) EXPECT_EQ(f->Rect, f->SavedRect);

    // Group 2 moves its top-left (150, 60) to (300, 120) and c keeps its offset (150, 240): 450,
    // 360. With true, the group-less fragment scales too (10, 20 → 20, 40). The hidden group 3
    // stays put.
    Table->ScaleMembers(true, 2.0);
    // Group 1: top-left (100, 50) doubles, members keep their offsets.
    EXPECT_EQ(a->Rect.Left, 200);
    EXPECT_EQ(a->Rect.Top, 100);
    EXPECT_EQ(b->Rect.Left, 300);
    EXPECT_EQ(b->Rect.Top, 130);
    // Group 2's top-left is (150, 60), from the member it shares with group 1.
    EXPECT_EQ(c->Rect.Left, 450);
    EXPECT_EQ(c->Rect.Top, 360);
    EXPECT_EQ(both->Rect.Left, 300) << "the highest group's offset wins";
    EXPECT_EQ(both->Rect.Top, 120);
    EXPECT_EQ(loose->Rect.Left, 20);
    EXPECT_EQ(loose->Rect.Top, 40);
    EXPECT_EQ(hidden->Rect.Left, 400);
    EXPECT_EQ(a->Rect.Right, 140) << "only Left and Top change";

    Table->ScaleMembers(false, 0.5);
    EXPECT_EQ(loose->Rect.Left, 20) << "no-group fragments stay without the flag";
    EXPECT_EQ(a->Rect.Left, 50);
    EXPECT_EQ(a->Rect.Top, 25);
}

// UpdateBoundsOf must give exactly the frame and label rects of separate UpdateBounds calls, for
// both settings of excludeSelected.
TEST_F(GroupTest, OnePassOverTheFragmentsGivesEveryGroupItsOwnBounds)
{
    EnvData->PlateOnGFrame = true;
    // Nested groups with plates inside outer groups, a list naming a group twice, a hidden and a
    // selected member, and a group whose members are all selected.
    Plate(4, {2}, QStringLiteral("inner"), 500, 40);
    Plate(2, {}, QStringLiteral("outer"), 10, 10);
    Card(100, 100, {4, 2});
    Card(300, 220, {2, 6});
    Card(420, 80, {6, 6, 9});
    Card(60, 400, {9})->Selected = true;
    Card(700, 700, {9})->Shown = false;
    Card(250, 260, {11})->Selected = true;
    Table->Recount();
    Table->Slots[11].AllSelected = true;
    for (const bool excludeSelected : {false, true}) {
        SCOPED_TRACE(excludeSelected);
        std::array<TRect, GroupSlotCount> single, label;
        for (int g = 1; g <= MaxGroupNo; ++g) {
            Table->UpdateBounds(g, excludeSelected);
            single[static_cast<size_t>(g)] = SlotOf(*Table, g).FrameRect;
            label[static_cast<size_t>(g)] = SlotOf(*Table, g).Frame->LabelRect;
        }
        std::array<bool, GroupSlotCount> all;
        all.fill(true);
        // Rects are cleared first so the comparison proves that UpdateBoundsOf wrote them.
        for (int g = 1; g <= MaxGroupNo; ++g) Table->Slots[static_cast<size_t>(g)].FrameRect = TRect();
        Table->UpdateBoundsOf(all, excludeSelected);
        for (int g = 1; g <= MaxGroupNo; ++g) {
            EXPECT_EQ(SlotOf(*Table, g).FrameRect, single[static_cast<size_t>(g)]) << g;
            EXPECT_EQ(SlotOf(*Table, g).Frame->LabelRect, label[static_cast<size_t>(g)]) << g;
        }
        // Only the groups asked for are updated.
        std::array<bool, GroupSlotCount> some{};
        some[6] = true;
        Table->Slots[2].FrameRect = Table->Slots[6].FrameRect = TRect();
        Table->UpdateBoundsOf(some, excludeSelected);
        EXPECT_TRUE(SlotOf(*Table, 2).FrameRect.IsEmpty());
        EXPECT_EQ(SlotOf(*Table, 6).FrameRect, single[6]);
    }
}

TEST_F(GroupTest, UpdateFramesSeesEachPlateAsTheGroupsBeforeItLeftIt)
{
    // Groups are updated in number order, each docking its own plate first: a plate of group 7
    // inside groups 3 and 9 counts for 3 as it was before the update (not docked) and is left
    // out of 9, which comes after 7 has docked it.
    EnvData->PlateOnGFrame = true;
    TFragment* plate = Plate(7, {3, 9}, QStringLiteral("seven"), 600, 600);
    Card(100, 100, {7, 3, 9});
    Table->Recount();
    // Recount has just docked the plate, so it is reset here to show how UpdateFrames treats a
    // plate that is not yet docked.
    plate->Docked = false;
    Table->UpdateFrames(false);
    EXPECT_TRUE(plate->Docked);
    EXPECT_TRUE(SlotOf(*Table, 3).MembersRect.Contains(600, 600));
    EXPECT_FALSE(SlotOf(*Table, 9).MembersRect.Contains(600, 600));
    // Settled, the next update leaves it out of both.
    Table->UpdateFrames(false);
    EXPECT_FALSE(SlotOf(*Table, 3).MembersRect.Contains(600, 600));
}

TEST_F(GroupTest, RepaintChangedClearsMarks)
{
    Table->Slots[3].RepaintMark = true;
    Table->Slots[4].RepaintMark = true;
    // RepaintChanged clears every mark, whether or not the slot's frame was repainted.
    Table->RepaintChanged(false);
    EXPECT_FALSE(SlotOf(*Table, 3).RepaintMark);
    EXPECT_FALSE(SlotOf(*Table, 4).RepaintMark);
}

TEST_F(GroupTest, RepaintChangedInvalidatesVisibleFrames)
{
    TSheetWindow window;
    TGrpInfs table(&window, &Frags);
    window.Repaint();
    ASSERT_FALSE(window.BufferStale());
    table.Slots[3].RepaintMark = true;
    table.RepaintChanged(false);
    EXPECT_FALSE(window.BufferStale()) << "hidden frames are not repainted";

    table.Slots[3].Frame->SetVisible(true);
    window.Repaint();
    table.Slots[3].RepaintMark = true;
    table.RepaintChanged(false);
    EXPECT_TRUE(window.BufferStale());

    window.Repaint();
    // With true, the window is invalidated even though no mark is set.
    table.RepaintChanged(true);
    EXPECT_TRUE(window.BufferStale());
}

class GroupTableInDocument : public DocTest {};

// A document's table uses the document's FontNam as its plate font. It reads ColGrpFrame again at
// each UpdateFrames, and uses EnvData->GroupFrame until ColGrpFrame is set.
TEST_F(GroupTableInDocument, FramesReadTheDocumentColourAtEveryUpdate)
{
    TFragSet doc(nullptr);
    DocBuilder build(doc);
    TFragment* card = build.Card(100, 100, {1});
    card->Shown = true;
    // WinRect equals Rect, so the control and the document coordinates agree.
    card->WinRect = card->Rect;
    doc.UpdateGroups();
    TGrpInfs& table = *doc.GrpInfs;
    EXPECT_EQ(table.PlateFont, &doc.FontNam);

    table.UpdateFrames(false);
    EXPECT_EQ(table.Slots[1].Frame->Pen.Color, EnvData->GroupFrame);
    doc.ColGrpFrame = 0x0A0B0C;
    table.UpdateFrames(false);
    EXPECT_EQ(table.Slots[1].Frame->Pen.Color, 0x0A0B0C);
    EXPECT_EQ(table.Slots[1].MembersRect, TRect(100, 100, 140, 120));
}
