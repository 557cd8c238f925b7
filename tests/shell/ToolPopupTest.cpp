// The relation-line, group-frame and brush popups, the tool commands and the edge scrolling
// of the main window, on a document window.
#include "ToolShellFixture.h"

#include "Envdata.h"
#include "IdleUpdater.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "RecordingDocHooks.h"
#include "arwline.h"
#include "grpframe.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

/** Two cards joined by a current line, and group 4 of two cards whose frame is highlighted. */
class ToolPopup : public ToolShell {
protected:
    // Builds cards A and B outside any group and cards C and D in group 4, joins A to B with one
    // line, then makes that line current and highlights group 4. The early return matters because
    // a failed ASSERT in the base SetUp only leaves that function, and Doc would still be null
    // here.
    void SetUp() override
    {
        ToolShell::SetUp();
        if (HasFatalFailure()) return;
        A = Card(80, 60)->ID;
        B = Card(300, 60)->ID;
        C = Card(120, 260, {4})->ID;
        D = Card(300, 330, {4})->ID;
        Line(lkFragFrag, A, B);
        // Groups are computed and the window painted before the line is made current and the group
        // highlighted. The popup handlers read both of these.
        Ready();
        Doc->CurLine = Doc->Lines->Items(0);
        Doc->GrpInfs->HighlightGroup = 4;
    }
    // Returns null once every line is gone, so the delete tests can still call it.
    TArrowLine* L() const { return Doc->Lines->isEmpty() ? nullptr : Doc->Lines->Items(0); }
    TGrpInf& Slot4() const { return Doc->GrpInfs->Slots[4]; }
    bool Visible(const char* item) const { return Form->MenuItem(QLatin1String(item))->isVisible(); }
    bool Checked(const char* item) const { return Form->MenuItem(QLatin1String(item))->isChecked(); }
    /** Opens a popup's handler as the menu would before showing. */
    void Open(QMenu* menu) { emit menu->aboutToShow(); }

    int A = 0, B = 0, C = 0, D = 0;
};

// Each case pairs a menu item with a pointer to the TArrowLine field it sets and the value
// expected there. Every choice must mark the document modified and add exactly one undo step.
TEST_F(ToolPopup, LineStyleItemsChangeTheCurrentLine)
{
    struct Case {
        const char* item;
        int TArrowLine::*field;
        int want;
    };
    const Case cases[] = {
        {"GLineType0Item", &TArrowLine::LT, 1}, {"GLineType1Item", &TArrowLine::LT, 2},
        {"GLineType5Item", &TArrowLine::LT, 6}, {"GLineType2Item", &TArrowLine::LT, 3},
        {"GLineType3Item", &TArrowLine::LT, 4}, {"GLineType4Item", &TArrowLine::LT, 5},
        {"GLineDotItem", &TArrowLine::LW, -1},  {"GLineWd0Item", &TArrowLine::LW, 1},
        {"GLineWd1Item", &TArrowLine::LW, 3},   {"GLineWd2Item", &TArrowLine::LW, 5},
        {"GLineWd3Item", &TArrowLine::LW, 9},   {"GLineAtLinItem", &TArrowLine::AT, 0},
        {"GLineAtSldItem", &TArrowLine::AT, 1}, {"GLineAsSItem", &TArrowLine::AS, 8},
        {"GLineAsLItem", &TArrowLine::AS, 16},  {"GLineAsMItem", &TArrowLine::AS, 12},
    };
    // Recorded to show that, while a line is current, the items leave the settings for new lines
    // alone.
    const int defaults = EnvData->CurGLineType;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const int undo = Doc->UndoCount;
        Doc->Modified = false;
        Choose(c.item);
        // The case's member pointer is read from the current line.
        EXPECT_EQ(L()->*c.field, c.want);
        EXPECT_TRUE(Doc->Modified);
        EXPECT_EQ(Doc->UndoCount, undo + 1);
        // The next opening checks the item that now describes the line.
        Open(Form->GLinePopupMenu);
        EXPECT_TRUE(Checked(c.item));
    }
    EXPECT_EQ(EnvData->CurGLineType, defaults) << "the defaults stay";
    // The loop's last choice, GLineAsMItem, set AS to 12. One undo takes back only that step, so
    // AS returns to 16 from GLineAsLItem and LT keeps its value. CurLine is pointed at the line
    // again after the undo.
    const int lt = L()->LT;
    Doc->Undo();
    Doc->CurLine = L();
    EXPECT_EQ(L()->AS, 16) << "each choice is its own undo step";
    EXPECT_EQ(L()->LT, lt);
}

// With no current line, the label, delete and two further items are hidden. Each style item writes
// both the G and F defaults, for example GLineType5Item sets CurGLineType and CurFLineType to 6.
TEST_F(ToolPopup, WithoutACurrentLineTheItemsSetTheDefaults)
{
    Doc->CurLine = nullptr;
    Open(Form->GLinePopupMenu);
    for (const char* item : {"GLine_s3", "GLineLblItem", "GLine_s4", "GLineDelItem"}) EXPECT_FALSE(Visible(item)) << item;

    Choose("GLineType5Item");
    EXPECT_EQ(EnvData->CurGLineType, 6);
    EXPECT_EQ(EnvData->CurFLineType, 6);
    Choose("GLineDotItem");
    EXPECT_EQ(EnvData->CurGLineWidth, -1);
    EXPECT_EQ(EnvData->CurFLineWidth, -1);
    Choose("GLineAtLinItem");
    EXPECT_EQ(EnvData->CurFArrowType, 0);
    Choose("GLineAsSItem");
    EXPECT_EQ(EnvData->CurGArrowSize, 8);
    // Compared with the value before the choice, so the toggle is checked whatever the setting
    // started as.
    const bool opposite = EnvData->CurTxOpposite;
    Choose("GLineOpsItem");
    EXPECT_EQ(EnvData->CurTxOpposite, !opposite);

    // The next opening checks the items that match the new defaults, and unchecks the others.
    Open(Form->GLinePopupMenu);
    for (const char* item : {"GLineType5Item", "GLineDotItem", "GLineAtLinItem", "GLineAsSItem"})
        EXPECT_TRUE(Checked(item)) << item;
    EXPECT_FALSE(Checked("GLineType1Item"));
    EXPECT_FALSE(Doc->Modified) << "defaults are settings";
    EXPECT_EQ(Doc->UndoCount, 0);
    EXPECT_EQ(L()->LT, 1) << "no line changes";

    // With the line tool idle the cursor stays the line tool's.
    Run("ToolGLine");
    W->SetWindowCursor(0);
    Choose("GLineWd2Item");
    EXPECT_EQ(W->WinCursor, 10);
}

TEST_F(ToolPopup, LabelSideColourSplitReverseAndDelete)
{
    // Label: the input query, then one undo step.
    QueryAnswer = u"新しいラベル"_s;
    Choose("GLineLblItem");
    EXPECT_EQ(QueryCaptions, QStringList{u"関係線ラベル"_s});
    EXPECT_EQ(L()->TX, u"新しいラベル"_s);
    EXPECT_EQ(Doc->UndoCount, 1);
    QueryAnswer.reset();
    Choose("GLineLblItem");
    EXPECT_EQ(L()->TX, u"新しいラベル"_s) << "cancelled: nothing";
    EXPECT_EQ(Doc->UndoCount, 1);

    Choose("GLineOpsItem");
    EXPECT_TRUE(L()->OP);
    EXPECT_EQ(Doc->UndoCount, 2);

    // Colour: the dialog starts from the brush colour, not the line's.
    EnvData->BrushTool = 0x00ABCDEF;
    L()->LC = 0x00111111;
    ColorAnswer = 0x00222222;
    Choose("GLineColItem");
    EXPECT_EQ(ColorAsked, QList<TColor>{0x00ABCDEF});
    EXPECT_EQ(Doc->Lines->Items(0)->LC, 0x00222222);
    EXPECT_EQ(Doc->CurLine, nullptr) << "the colour shows, not the highlight";
    EXPECT_EQ(Doc->UndoCount, 3);
    // The colour command cleared CurLine, so the line is made current again before the cancelled
    // attempt.
    Doc->CurLine = L();
    ColorAnswer.reset();
    Choose("GLineColItem");
    EXPECT_EQ(L()->LC, 0x00222222) << "cancelled: nothing";
    EXPECT_EQ(Doc->UndoCount, 3);

    // Reversing swaps the two ends: A to B becomes B to A.
    Choose("GLineRevItem");
    EXPECT_EQ(L()->FR, B);
    EXPECT_EQ(L()->TO, A);
    EXPECT_EQ(Doc->UndoCount, 4);

    // Split: a junction in the middle and two lines.
    Choose("GLineJncItem");
    ASSERT_EQ(Doc->Lines->Count(), 2);
    EXPECT_EQ(Doc->UndoCount, 5);
    const TArrowLine* half = Doc->Lines->Items(0);
    const int junction = half->TO == A ? half->FR : half->TO;
    ASSERT_NE(ById(junction), nullptr);
    EXPECT_EQ(ById(junction)->Kind, fkJunction);

    // Deleting one half leaves the junction to the other; deleting that too removes it.
    Ready();
    Doc->CurLine = Doc->Lines->Items(0);
    Choose("GLineDelItem");
    EXPECT_EQ(Doc->Lines->Count(), 1);
    EXPECT_NE(ById(junction), nullptr);
    Doc->CurLine = Doc->Lines->Items(0);
    QTest::keyClick(W, Qt::Key_Delete); // the canvas's Delete key runs the same command
    EXPECT_EQ(Doc->Lines->Count(), 0);
    EXPECT_EQ(ById(junction), nullptr) << "a junction without lines goes";
    // The count of 7 is the five steps above plus one for each delete. One undo takes back only
    // the second delete.
    EXPECT_EQ(Doc->UndoCount, 7);
    Doc->Undo();
    EXPECT_EQ(Doc->Lines->Count(), 1);
    EXPECT_NE(ById(junction), nullptr) << "one undo brings back line and junction";
}

// The defaults for new lines are set apart from the old line's style. Anything the halves share
// with the old line must therefore come from that line. LT becomes 2 on both halves where the old
// line had 3.
TEST_F(ToolPopup, SplitHalvesTakeTheOldStyleColourAndLabel)
{
    // The styles of new lines differ from the old line's in every field.
    EnvData->CurFLineType = 1;
    EnvData->CurFLineWidth = 1;
    EnvData->CurFArrowType = 1;
    EnvData->CurFArrowSize = 8;
    EnvData->CurTxOpposite = false;
    TArrowLine* old = L();
    old->LT = 3;
    old->LW = 5;
    old->LC = 0x00445566;
    old->AT = 0;
    old->AS = 16;
    old->TX = u"理由"_s;
    old->OP = true;
    Ready();
    Doc->CurLine = L();
    Choose("GLineJncItem");
    ASSERT_EQ(Doc->Lines->Count(), 2);
    Ready();
    const TArrowLine* first = Doc->Lines->Items(0);
    const TArrowLine* second = Doc->Lines->Items(1);
    // The first half starts at the junction and ends at A.
    const int j = first->FR;
    ASSERT_NE(ById(j), nullptr);
    EXPECT_EQ(ById(j)->Kind, fkJunction);
    // A double-headed line becomes two arrows from the junction, each head at its old end.
    EXPECT_EQ(first->TO, A);
    EXPECT_EQ(second->FR, j);
    EXPECT_EQ(second->TO, B);
    for (const TArrowLine* half : {first, second}) {
        EXPECT_EQ(half->LT, 2);
        EXPECT_EQ(half->LW, 5);
        EXPECT_EQ(half->LC, 0x00445566);
        EXPECT_EQ(half->DrawnColor, 0x00445566) << "drawn in the old line's own colour";
        EXPECT_EQ(half->AT, 0);
        EXPECT_EQ(half->AS, 16);
    }
    // The label and its side go to the second half; the first takes the side for new lines.
    EXPECT_TRUE(first->TX.isEmpty());
    EXPECT_FALSE(first->OP);
    EXPECT_EQ(second->TX, u"理由"_s);
    EXPECT_TRUE(second->OP);
    EXPECT_TRUE(Doc->Modified);
    EXPECT_EQ(Doc->UndoCount, 1);
}

// Each case fixes read-only state, highlighted group, the plate-on-frame setting and whether the
// group has a plate. It lists which frame items show and whether the colour item is enabled.
TEST_F(ToolPopup, FramePopupOffersByDocumentAndGroup)
{
    struct Case {
        const char* what;
        bool readOnly;
        int highlight;
        bool plateSetting;
        bool hasPlate;
        bool items;     // select, release, width
        bool nameItem;  // name plate
        bool colorItem; // enabled
    };
    const Case cases[] = {
        {"writable, highlighted", false, 4, true, false, true, true, true},
        {"plates not on frames", false, 4, false, false, true, false, true},
        {"the group has a plate", false, 4, true, true, true, false, true},
        {"no frame highlighted", false, 0, true, false, false, false, false},
        {"read-only", true, 4, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc->ReadOnly = c.readOnly;
        Doc->GrpInfs->HighlightGroup = c.highlight;
        EnvData->PlateOnGFrame = c.plateSetting;
        // Switching card C between a plate and a text card decides whether group 4 has a plate.
        // UpdateGroups then recomputes the groups before the menu opens.
        ById(C)->Kind = c.hasPlate ? fkPlate : fkText;
        Doc->UpdateGroups();
        Open(Form->GFrmPopupMenu);
        for (const char* item : {"GFrmSelItem", "GFrmRelItem", "GFrmLwidthItem"}) EXPECT_EQ(Visible(item), c.items) << item;
        EXPECT_EQ(Visible("GFrmNameItem"), c.nameItem);
        // The colour item is always visible. Only its enabling follows the case.
        EXPECT_TRUE(Visible("GFrmLcolorItem"));
        EXPECT_EQ(Form->MenuItem(u"GFrmLcolorItem"_s)->isEnabled(), c.colorItem);
    }
}

TEST_F(ToolPopup, FrameCommandsActOnTheHighlightedGroup)
{
    // Width: one undo step, 0 meaning the setting.
    Choose("GFrmLw7Item");
    EXPECT_EQ(Slot4().LW, 7);
    EXPECT_EQ(Slot4().Frame->Pen.Width, 7);
    Choose("GFrmLw0Item");
    EXPECT_EQ(Slot4().LW, 0);
    // A width of 0 is stored as such, but the frame draws with the setting GFrameLineWidth.
    EXPECT_EQ(Slot4().Frame->Pen.Width, EnvData->GFrameLineWidth);
    EXPECT_EQ(Doc->UndoCount, 2);
    EXPECT_TRUE(Doc->Modified);

    // Select: every member, and no frame stays highlighted.
    Choose("GFrmSelItem");
    QList<int> selected;
    // The IDs are sorted because the test does not rely on the order of SelFrags.
    for (const TFragment* f : std::as_const(*Doc->SelFrags)) selected.append(f->ID);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (QList<int>{C, D}));
    EXPECT_EQ(Doc->GrpInfs->HighlightGroup, 0);

    // Release: the selected members leave the group in one undo step, the others stay.
    ById(D)->Selected = false;
    Doc->UpdateSelection(false);
    Doc->GrpInfs->HighlightGroup = 4;
    const int undo = Doc->UndoCount;
    Choose("GFrmRelItem");
    EXPECT_EQ(ById(C)->Groups[0], 0);
    EXPECT_EQ(ById(D)->Groups[0], 4);
    EXPECT_EQ(Doc->GrpInfs->HighlightGroup, 0);
    EXPECT_EQ(Doc->UndoCount, undo + 1);
    // Undo lowers UndoCount again, so after this undo the count is back at `undo`. The next block
    // expects exactly that.
    Doc->Undo();
    EXPECT_EQ(ById(C)->Groups[0], 4);

    // Without a selected member the item has nothing to release.
    Doc->SelectAll(false);
    Doc->UpdateSelection(false);
    Doc->GrpInfs->HighlightGroup = 4;
    emit Form->GFrmPopupMenu->aboutToShow();
    EXPECT_FALSE(Form->MenuItem(u"GFrmRelItem"_s)->isEnabled());
    Form->GFrmRelItemClick();
    EXPECT_EQ(ById(D)->Groups[0], 4);
    EXPECT_EQ(Doc->UndoCount, undo);
}

// RecordingDocHooks captures the property-dialog request instead of opening the dialog.
TEST_F(ToolPopup, NamePlateItemAsksForAPlateInTheGroup)
{
    RecordingDocHooks hooks;
    EnvData->PlateOnGFrame = true;
    // A horizontal scroll of 10 shows that the position is given in client coordinates.
    W->HorzScrollBar.SetPosition(10);
    Ready();
    Doc->GrpInfs->HighlightGroup = 4;
    Choose("GFrmNameItem");
    ASSERT_EQ(hooks.PropRequests.size(), 1u);
    const TPropDlgRequest& r = hooks.PropRequests[0];
    const TRect& members = Slot4().MembersRect;
    EXPECT_TRUE(r.NewFrag);
    EXPECT_TRUE(r.MakePlate);
    EXPECT_EQ(r.GroupNo, 4);
    // For a MembersRect.Left of 120, PosX would be 120 + 30 - 10 = 140. The vertical scroll is 0,
    // so PosY carries only the 30 offset.
    EXPECT_EQ(r.PosX, members.Left + 30 - 10) << "client coordinates";
    EXPECT_EQ(r.PosY, members.Top + 30);
    EXPECT_EQ(r.GroupPath[0], 4);
}

// The document colour, the setting and the brush colour all differ. Each case asserts that the
// colour dialog opens with the brush colour.
TEST_F(ToolPopup, FrameColourEqualToADefaultIsNoColourOfItsOwn)
{
    Doc->ColGrpFrame = 0x00334455;
    EnvData->GroupFrame = 0x00667788;
    EnvData->BrushTool = 0x00010203;
    struct Case {
        TColor chosen;
        TColor stored;
    };
    // The setting's colour is not what a frame without its own colour shows while the document
    // has a frame colour: chosen, it is kept as the frame's own.
    const Case cases[] = {{0x00AA0000, 0x00AA0000}, {0x00334455, clNone}, {0x00667788, 0x00667788}};
    // Each case also saves the document to text and loads it into a fresh TFragSet. This checks
    // that the stored FC and the colour FrameColor(4) gives come back unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        Doc->GrpInfs->HighlightGroup = 4;
        ColorAsked.clear();
        ColorAnswer = c.chosen;
        Choose("GFrmLcolorItem");
        EXPECT_EQ(ColorAsked, QList<TColor>{0x00010203}) << "the dialog starts from the brush colour";
        EXPECT_EQ(Slot4().FC, c.stored);
        EXPECT_EQ(Doc->GrpInfs->HighlightGroup, 0);
        // No colour of its own: the frame draws in the document's colour, and so it comes back.
        const TColor drawn = c.stored == clNone ? Doc->ColGrpFrame : c.chosen;
        EXPECT_EQ(Slot4().Frame->Pen.Color, drawn);
        TFragSet copy(nullptr);
        copy.LoadFromText(Doc->BuildFileText(Dir.filePath(u"copy.MTD"_s)), Dir.filePath(u"copy.MTD"_s), false);
        EXPECT_EQ(copy.GrpInfs->Slots[4].FC, c.stored);
        EXPECT_EQ(copy.GrpInfs->FrameColor(4), drawn);
    }
    // Without a document colour the setting is the fallback.
    Doc->ColGrpFrame = clNone;
    Slot4().FC = clNone;
    Doc->GrpInfs->UpdateFrames(false);
    EXPECT_EQ(Slot4().Frame->Pen.Color, 0x00667788);
    // The count of 3 is one undo step for each of the three cases. The cancelled choice after it
    // adds none.
    EXPECT_EQ(Doc->UndoCount, 3);
    ColorAnswer.reset();
    Doc->GrpInfs->HighlightGroup = 4;
    Choose("GFrmLcolorItem");
    EXPECT_EQ(Doc->UndoCount, 3) << "cancelled: nothing";
}

// On a read-only document with no current line, the style items still change the settings for new
// lines. They mark nothing modified and add no undo step.
TEST_F(ToolPopup, ReadOnlyDocumentStillSetsTheStyleOfNewLines)
{
    Doc->ReadOnly = true;
    Doc->CurLine = nullptr;
    EnvData->CurTxOpposite = false;
    Open(Form->GLinePopupMenu);
    // The styles of new lines are settings, not the document's.
    for (const char* item : {"GLineType0Item", "GLineType5Item", "GLineDotItem", "GLineWd3Item", "GLineAtItem",
                             "GLineAtLinItem", "GLineAsItem", "GLineAsSItem", "GLineOpsItem"})
        EXPECT_TRUE(Form->MenuItem(QLatin1String(item))->isEnabled()) << item;
    // What needs a line has none to work on.
    for (const char* item : {"GLineColItem", "GLineJncItem", "GLineRevItem"})
        EXPECT_FALSE(Form->MenuItem(QLatin1String(item))->isEnabled()) << item;

    Choose("GLineType5Item");
    Choose("GLineWd3Item");
    Choose("GLineAsSItem");
    Choose("GLineOpsItem");
    EXPECT_EQ(EnvData->CurGLineType, 6);
    EXPECT_EQ(EnvData->CurFLineType, 6);
    EXPECT_EQ(EnvData->CurGLineWidth, 9);
    EXPECT_EQ(EnvData->CurFLineWidth, 9);
    EXPECT_EQ(EnvData->CurGArrowSize, 8);
    EXPECT_EQ(EnvData->CurFArrowSize, 8);
    EXPECT_TRUE(EnvData->CurTxOpposite);
    EXPECT_EQ(Doc->UndoCount, 0);
    EXPECT_FALSE(Doc->Modified);
    Open(Form->GLinePopupMenu);
    EXPECT_TRUE(Checked("GLineType5Item"));
}

// Every item that would change the line or the frame is disabled. Only GLineRetItem stays enabled.
TEST_F(ToolPopup, ReadOnlyDocumentOffersNoChange)
{
    Doc->ReadOnly = true;
    Open(Form->GLinePopupMenu);
    for (const char* item : {"GLineType1Item", "GLineWd2Item", "GLineLblItem", "GLineOpsItem", "GLineColItem",
                             "GLineJncItem", "GLineRevItem", "GLineDelItem", "GLineAtSldItem", "GLineAsLItem"})
        EXPECT_FALSE(Form->MenuItem(QLatin1String(item))->isEnabled()) << item;
    EXPECT_TRUE(Form->MenuItem(u"GLineRetItem"_s)->isEnabled()) << "back to the normal tool";

    // Called all the same (a shortcut, a stale menu), the commands change nothing.
    ColorAnswer = 0x00222222;
    QueryAnswer = u"x"_s;
    Form->GLineTypeItemClick(1);
    Form->GLineLblItemClick();
    Form->GLineOpsItemClick();
    Form->GLineColItemClick();
    Form->GLineJncItemClick();
    Form->GLineRevItemClick();
    Form->GLineDelItemClick();
    Form->GFrmSelItemClick();
    Form->GFrmRelItemClick();
    Form->GFrmSetLwItemClick(5);
    Form->GFrmLcolorItemClick();
    QTest::keyClick(W, Qt::Key_Delete);
    EXPECT_EQ(Doc->Lines->Count(), 1);
    EXPECT_EQ(L()->LT, 1);
    EXPECT_EQ(Slot4().LW, 0);
    EXPECT_EQ(Slot4().FC, clNone);
    EXPECT_EQ(Doc->UndoCount, 0);
    EXPECT_FALSE(Doc->Modified);
}

// Each tool action must become checked and set the window cursor and the document's LineMode to
// the case's values. Only ToolGLine sets LineMode to 1.
TEST_F(ToolPopup, ToolCommandsSetModeCursorAndEnabling)
{
    // Everything is selected first, so that clearing the selection by ToolGLine can be seen.
    Doc->SelectAll(true);
    struct Case {
        const char* action;
        int cursor;
        int lineMode;
    };
    const Case cases[] = {{"ToolGLine", 10, 1}, {"ToolGruop", 9, 0}, {"ToolBrush", 11, 0}, {"ToolNrm", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Run(c.action);
        EXPECT_TRUE(Form->Action(QLatin1String(c.action))->isChecked());
        EXPECT_EQ(W->WinCursor, c.cursor);
        EXPECT_EQ(Doc->LineMode, c.lineMode);
    }
    Run("ToolGLine");
    EXPECT_TRUE(Doc->SelFrags->isEmpty()) << "the line tool starts with nothing selected";
    EXPECT_FALSE(ById(A)->Selected);

    // A read-only document offers only the normal tool; without a window, none.
    Doc->ReadOnly = true;
    Form->IdleUpdater->RunNow();
    for (const char* tool : {"ToolGruop", "ToolGLine", "ToolBrush"}) EXPECT_FALSE(Form->Action(QLatin1String(tool))->isEnabled()) << tool;
    EXPECT_TRUE(Form->Action(u"ToolNrm"_s)->isEnabled());
    Doc->ReadOnly = false;
    Doc->Modified = false;
    // Modified is cleared so that CloseWindow does not ask. Doc is set to null so that TearDown
    // leaves the closed document alone.
    ASSERT_TRUE(W->CloseWindow());
    Doc = nullptr;
    Settle();
    Form->IdleUpdater->RunNow();
    EXPECT_FALSE(Form->Action(u"ToolNrm"_s)->isEnabled());
    // The buttons change also without a window.
    Form->ToolBrushExecute();
    EXPECT_TRUE(Form->Action(u"ToolBrush"_s)->isChecked());
}

// BrushChsColItem and a click on BrushPanel both open the colour dialog with the current brush
// colour. A cancelled dialog leaves the colour unchanged.
TEST_F(ToolPopup, BrushColourFromTheDialogOrTheDocument)
{
    EnvData->BrushTool = 0x00010101;
    ColorAnswer = 0x000000FF;
    Choose("BrushChsColItem");
    EXPECT_EQ(ColorAsked, QList<TColor>{0x00010101});
    EXPECT_EQ(EnvData->BrushTool, 0x000000FF);
    // TColor 0x000000FF appears as #ff0000 in the style sheet, so the lowest byte is red.
    EXPECT_TRUE(Form->BrushPanel->styleSheet().contains(u"#ff0000"_s)) << "the panel shows it";
    ColorAnswer.reset();
    Form->BrushPanel->click();
    EXPECT_EQ(EnvData->BrushTool, 0x000000FF) << "cancelled: nothing";
    EXPECT_EQ(ColorAsked.size(), 2);

    // From the document's background colours: each once, in list order.
    ById(A)->BG = 0x00112233;
    ById(B)->BG = 0x00445566;
    ById(C)->BG = 0x00112233;
    ById(D)->BG = clNone;
    Choose("BrushChsBgColItem");
    QList<TColor> offered;
    QAction* second = nullptr;
    // Only visible items count. Each item carries its colour as an unsigned value in data().
    for (QAction* item : Form->BgColPopupMenu->actions()) {
        if (!item->isVisible()) continue;
        offered.append(static_cast<TColor>(item->data().toUInt()));
        if (offered.size() == 2) second = item;
    }
    EXPECT_EQ(offered, (QList<TColor>{0x00112233, 0x00445566}));
    ASSERT_NE(second, nullptr);
    second->trigger();
    Form->BgColPopupMenu->close();
    EXPECT_EQ(EnvData->BrushTool, 0x00445566);
    EXPECT_TRUE(Doc->SelFrags->isEmpty()) << "picking a brush colour selects nothing";
    EXPECT_FALSE(Doc->Modified);
}

// The client area is resized to 500 x 400 against the fixture's ranges of 2020 and 1520. The
// highest position is the range minus the client size. Centring gives (2020 - 500) / 2 = 760
// horizontally and (1520 - 400) / 2 = 560 vertically.
TEST_F(ToolPopup, EdgeMovesScrollTheSheet)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(W->parentWidget());
    // The difference between the subwindow and its client area is added, so that the client area
    // comes out at exactly 500 x 400.
    sub->resize(500 + sub->width() - W->ClientWidth(), 400 + sub->height() - W->ClientHeight());
    Settle();
    ASSERT_EQ(W->ClientWidth(), 500);
    ASSERT_EQ(W->ClientHeight(), 400);
    Run("ExMoveCenter");
    EXPECT_EQ(W->HorzScrollBar.Position(), (2020 - 500) / 2); // 760
    EXPECT_EQ(W->VertScrollBar.Position(), (1520 - 400) / 2);
    Run("ExMovRight");
    EXPECT_EQ(W->HorzScrollBar.Position(), 2020 - 500);
    Run("ExMovBottom");
    EXPECT_EQ(W->VertScrollBar.Position(), 1520 - 400);
    Run("ExMovLeft");
    EXPECT_EQ(W->HorzScrollBar.Position(), 0);
    Run("ExMovTop");
    EXPECT_EQ(W->VertScrollBar.Position(), 0);

    // A sheet that fits the window does not move.
    W->VertScrollBar.SetRange(300);
    Run("ExMovBottom");
    Run("ExMoveCenter");
    EXPECT_EQ(W->VertScrollBar.Position(), 0);
}

} // namespace
