/*
 * Tests how the document paints its sheet into the window buffer: ordering and hiding during
 * Refresh, dropping of lines with missing ends, the grid, title placement, mark erasing, the
 * deferred window repaint, plates docked on group frames, and a sample file. SheetPaint puts a
 * DocBuilder on PaintTest's document. Px and Count read pixels back from the buffer, and White
 * marks untouched background. Most tests add cards, call UpdateGroups, then Refresh or Settle, and
 * check fragment state together with pixels.
 */
#include "PaintTestEnv.h"

#include "Grpinfs.h"
#include "RecordingDocHooks.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "arwline.h"
#include "grpframe.h"

namespace {

class SheetPaint : public PaintTest {
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        build = std::make_unique<DocBuilder>(*doc);
    }
    // build is released before the base teardown, the reverse of the order in SetUp.
    void TearDown() override
    {
        build.reset();
        PaintTest::TearDown();
    }
    // A card with the text "x" on a yellow background, so pixel checks can find 0xFFFF00 wherever
    // it is drawn.
    TFragment* YellowCard(int x, int y, std::initializer_list<int> groups = {})
    {
        TFragment* card = build->Card(x, y, groups, QStringLiteral("x"));
        card->BG = clYellow;
        return card;
    }
    std::unique_ptr<DocBuilder> build;
};

TEST_F(SheetPaint, RefreshPutsNamePlatesOnTopInGroupOrder)
{
    TFragment* plate2 = build->Plate(2, {}, QStringLiteral("two"));
    TFragment* plate1 = build->Plate(1, {}, QStringLiteral("one"));
    TFragment* card = build->Card(10, 10, {1});
    build->Card(10, 60, {2});
    doc->UpdateGroups();
    // Refresh moves the plates to the end of Frags in group order: plate1, then plate2 last. Their
    // z orders also end above the card's.
    doc->Refresh(false);
    EXPECT_LT(plate1->ZOrder, plate2->ZOrder);
    EXPECT_GT(plate1->ZOrder, card->ZOrder);
    EXPECT_EQ(doc->Frags->last(), plate2);
    EXPECT_EQ(doc->Frags->at(doc->Frags->size() - 2), plate1);
}

TEST_F(SheetPaint, RefreshHidesFragmentsOfHiddenGroupsAndDeselectsThem)
{
    TFragment* hidden = YellowCard(10, 10, {3});
    TFragment* outer = YellowCard(100, 10, {3, 4}); // shown through group 4
    TFragment* loose = YellowCard(200, 10);
    doc->UpdateGroups();
    doc->Refresh(false);
    EXPECT_EQ(Px(15, 15), 0xFFFF00u); // drawn: yellow
    hidden->Selected = true;
    doc->SelFrags->append(hidden);
    // Group 3 is hidden, so hidden, whose only group is 3, is hidden and deselected. outer stays
    // shown through group 4.
    doc->GrpInfs->Slots[3].VS = false;
    doc->Refresh(false);
    EXPECT_FALSE(hidden->Shown);
    EXPECT_FALSE(hidden->Selected);
    EXPECT_TRUE(doc->SelFrags->isEmpty());
    EXPECT_TRUE(outer->Shown);
    EXPECT_TRUE(loose->Shown);
    EXPECT_EQ(Px(15, 15), White); // erased
    EXPECT_EQ(Px(105, 15), 0xFFFF00u);

    doc->GrpInfs->Slots[0].VS = false; // the no-group slot
    doc->Refresh(false);
    // With slot 0 hidden, the card without a group is hidden as well.
    EXPECT_FALSE(loose->Shown);
}

TEST_F(SheetPaint, DanglingFragmentLineGoesAtThePaint)
{
    TFragment* a = YellowCard(10, 10);
    TFragment* b = YellowCard(200, 10);
    TArrowLine* keep = build->Line(lkFragFrag, a->ID, b->ID);
    TArrowLine* gone = build->Line(lkFragFrag, a->ID, 77);
    build->Line(lkGroupFrag, 5, 78);
    // CurLine points at a line that Refresh removes, and it ends up cleared along with it.
    doc->CurLine = gone;
    RecordingDocHooks hooks;
    doc->Refresh(false);
    ASSERT_EQ(doc->Lines->size(), 1);
    EXPECT_EQ(doc->Lines->first(), keep);
    EXPECT_EQ(doc->CurLine, nullptr);
    EXPECT_TRUE(keep->Drawn);
    // Drawn in the fragment-line colour between the two cards.
    EXPECT_EQ(Px((keep->WinFrom.x + keep->WinTo.x) / 2, keep->WinFrom.y), Red);
    // Refresh reports to the hooks in this order: the map first, then the fragment list with
    // argument 0.
    EXPECT_EQ(hooks.Calls, (QStringList{QStringLiteral("RefreshMap"), QStringLiteral("RefreshFragList(0)")}));
}

TEST_F(SheetPaint, GroupLineToAHiddenGroupIsConnectedButNotDrawn)
{
    YellowCard(20, 20, {1});
    YellowCard(300, 20, {2});
    TArrowLine* line = build->Line(lkGroupGroup, 1, 2);
    doc->UpdateGroups();
    doc->Refresh(false);
    EXPECT_TRUE(line->Drawn);
    EXPECT_EQ(Px((line->WinFrom.x + line->WinTo.x) / 2, line->WinFrom.y), 0x008000u);
    // Hiding group 2 keeps the line's end points computed but skips its drawing.
    doc->GrpInfs->Slots[2].VS = false;
    ClearBuffer();
    doc->Refresh(false);
    EXPECT_FALSE(line->Drawn);
    EXPECT_NE(line->WinTo, TPoint()); // still connected
}

TEST_F(SheetPaint, GridSkipsOnePaintAfterTheSkipFlag)
{
    EnvData->ViewInfo.PosGrid = true;
    EnvData->GridSize = 16;
    doc->SkipGrid = true;
    doc->Paint();
    EXPECT_EQ(Px(16, 16), White);
    EXPECT_FALSE(doc->SkipGrid);
    // The flag affected only that one paint. Grid dots sit at multiples of GridSize from 16 on,
    // and not at the origin.
    doc->Paint();
    EXPECT_EQ(Px(16, 16), 0u);
    EXPECT_EQ(Px(32, 48), 0u);
    EXPECT_EQ(Px(17, 16), White);
    EXPECT_EQ(Px(0, 0), White); // strictly right of and below the corner
}

TEST_F(SheetPaint, TitleAtItsKeypadPlace)
{
    doc->DataTitle = QStringLiteral("TITLE");
    doc->FontTit.Name = QStringLiteral("IPAGothic");
    doc->FontTit.SetHeight(-20);
    doc->ScrWidth = 400;
    doc->ScrHeight = 300;
    // Position 1 puts the title in the top-left area and leaves the bottom band white. A white
    // count below the area means something was drawn.
    doc->TitlePos = 1;
    doc->DrawTitle(window->Canvas, 0, 400, 300);
    EXPECT_LT(Count(TRect(0, 0, 100, 40), White), 100 * 40);
    EXPECT_EQ(Count(TRect(0, 200, 400, 300), White), 400 * 100);
    ClearBuffer();
    // Position 9 moves the title to the bottom-right area and leaves the top band white.
    doc->TitlePos = 9;
    doc->DrawTitle(window->Canvas, 0, 400, 300);
    EXPECT_EQ(Count(TRect(0, 0, 400, 100), White), 400 * 100);
    EXPECT_LT(Count(TRect(300, 260, 400, 300), White), 100 * 40);
}

TEST_F(SheetPaint, EraseMarksOverpaintsOutlinesOfUnselectedSymbols)
{
    TFragment* sym = build->Card(50, 50, {}, QStringLiteral("*"));
    sym->Kind = fkSymbol;
    sym->WinRect = TRect(50, 50, 90, 70);
    window->Canvas->Brush.Color = clRed;
    window->Canvas->FillRect(TRect(40, 40, 100, 80));
    // Returns true when it overpaints something: the outer two pixels along the unselected
    // symbol's window rect turn white, while the inside keeps its red.
    EXPECT_TRUE(doc->EraseMarks());
    EXPECT_EQ(Px(50, 50), White);
    EXPECT_EQ(Px(51, 51), White);
    EXPECT_EQ(Px(52, 52), Red);
    sym->Selected = true;
    // Once the only symbol is selected, nothing is erased and the result is false.
    EXPECT_FALSE(doc->EraseMarks());
}

TEST_F(SheetPaint, WindowRepaintRunsTheRefreshOutsideThePaintEvent)
{
    YellowCard(10, 10);
    const int busy = EnvData->BusyCount;
    window->Invalidate();
    EXPECT_TRUE(window->BufferStale());
    Settle();
    EXPECT_FALSE(window->BufferStale());
    EXPECT_EQ(Px(15, 15), 0xFFFF00u);
    // The queued refresh leaves the busy counter where it found it.
    EXPECT_EQ(EnvData->BusyCount, busy);
}

TEST_F(SheetPaint, NamePlateDockedOnItsFrame)
{
    EnvData->PlateOnGFrame = true;
    EnvData->OnlyNpHideGfrm = false;
    EnvData->NoNpHideGfrm = false;
    EnvData->GroupFrame = clBlue;
    YellowCard(60, 80, {1});
    YellowCard(160, 120, {1});
    TFragment* plate = build->Plate(1, {}, QStringLiteral("name"));
    plate->BG = clLime;
    doc->UpdateGroups();
    window->Invalidate();
    Settle();
    ASSERT_TRUE(plate->Docked);
    TGrpFrame* frame = doc->GrpInfs->Slots[1].Frame;
    ASSERT_TRUE(frame->Visible());
    ASSERT_TRUE(frame->HasLabel());
    // LabelRect is relative to the frame, so it is shifted by the frame's left and top into client
    // coordinates before pixels are read.
    const TRect label = frame->LabelRect.Offsetted(frame->Left(), frame->Top());
    // The plate sits on the frame's top line, over the frame, in its own background.
    EXPECT_EQ(Px(label.Left + 2, label.Top + 2), 0x00FF00u);
    EXPECT_EQ(Px(frame->FrameRect.Left, (frame->FrameRect.Top + frame->FrameRect.Bottom) / 2), Blue);
}

TEST_F(SheetPaint, GroupNumbersOutsideTheTableNeverIndexTheShownFlags)
{
    TFragment* card = build->Card(10, 10);
    card->Groups = {500, -1, -1, -1, -1, -1};
    // In a debug build the Refresh must stop on the out-of-range group 500. In a release build the
    // statement only runs and is not checked.
    EXPECT_DEBUG_DEATH(doc->Refresh(false), "");
}

} // namespace

TEST_F(SheetPaint, SampleDocumentRendersEveryKindOfContent)
{
    // The fixture holds Japanese text, every fragment kind, nested groups and every line kind.
    ASSERT_EQ(doc->LoadFromFile(QStringLiteral(MT_FIXTURES_DIR "/sample.MTD"), false), 5);
    doc->Refresh(true);
    Settle();
    // Something other than the background was drawn near each of the first fragments.
    for (const TFragment* frag : std::as_const(*doc->Frags)) {
        // Only shown fragments whose window rect starts inside the 400 x 300 client are checked,
        // each clipped to the client, and each must show at least one non-white pixel there.
        if (!frag->Shown || frag->WinRect.Left >= 400 || frag->WinRect.Top >= 300) continue;
        const TRect r = TRect::Intersect(frag->WinRect, TRect(0, 0, 400, 300));
        EXPECT_LT(Count(r, White), r.Width() * r.Height()) << "fragment " << frag->ID;
    }
    EXPECT_GT(doc->Lines->size(), 0);
}
