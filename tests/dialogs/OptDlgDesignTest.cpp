// The design tab: holders loaded and stored, items chosen by clicking the preview, the pickers,
// and the preview drawn with the values being edited.
#include "OptDlgEnv.h"

#include "Envdata.h"
#include "OptDlg_widgets.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

// Measures the line height that CanvasLineHeight reports for a font, using a one-pixel scratch
// image only as a surface for the canvas, so the expected plate size is computed apart from the
// dialog.
int LineHeightOf(const TFont& font)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = font;
    return CanvasLineHeight(canvas, 0);
}

} // namespace

TEST_F(OptDlgTest, EveryColourItemIsLoadedAndStoredThroughItsHolder)
{
    // Member pointers in the dialog's colour-item order: item i of the colour list must load from
    // and store to settings[i], so row 6 is FrgBorder, 9 Background, 12 GroupFrame and 18 MapView
    // in the later tests.
    TColor TEnvData::*const settings[ColorItemCount] = {
        &TEnvData::DefFrgFG, &TEnvData::DefFrgBG, &TEnvData::SelFrgFG, &TEnvData::SelFrgBG, &TEnvData::NamFrgFG,
        &TEnvData::NamFrgBG, &TEnvData::FrgBorder, &TEnvData::SelectRect, &TEnvData::SymbolFG, &TEnvData::Background,
        &TEnvData::DataTitle, &TEnvData::FragLine, &TEnvData::GroupFrame, &TEnvData::GroupLine, &TEnvData::LineLabel,
        &TEnvData::GroupListFG, &TEnvData::GroupListOFF, &TEnvData::GroupListBG, &TEnvData::MapView, &TEnvData::AreaFrame,
        &TEnvData::DivLine, &TEnvData::PosGrid, &TEnvData::FindExListFG, &TEnvData::FindExListBG, &TEnvData::OptFind};
    // Each item gets a distinct red part equal to its index, so two swapped holders show up as a
    // mismatch; for example, item 3 gets RGB(3, 100, 200).
    for (int i = 0; i < ColorItemCount; ++i) EnvData->*settings[i] = RGB(i, 100, 200);
    // Values written to EnvData reach the holders only when the dialog is shown again.
    Reshow();
    for (int i = 0; i < ColorItemCount; ++i) {
        EXPECT_EQ(Dlg->GetItemColor(i), RGB(i, 100, 200)) << i;
        Dlg->SetItemColor(i, RGB(i, 1, 2));
    }
    // An index one past the last item reads back 0.
    EXPECT_EQ(Dlg->GetItemColor(ColorItemCount), 0);
    // The new values use green 1 and blue 2, so they cannot be mistaken for the loaded ones.
    Dlg->OkActionExecute();
    for (int i = 0; i < ColorItemCount; ++i) EXPECT_EQ(EnvData->*settings[i], RGB(i, 1, 2)) << i;
}

TEST_F(OptDlgTest, EveryFontItemIsLoadedAndStoredWithoutItsColour)
{
    // Font items in the font list's order: index 0 is fnFragment, 2 fnSymbol, 3 fnLineLabel, 5
    // fnGroupList, 8 fnStatusBar and 9 fnDialog.
    const TFontIndex settings[FontItemCount] = {fnFragment, fnNamePlate, fnSymbol,  fnLineLabel, fnDataTitle,
                                                fnGroupList, fnFragList, fnFindEx, fnStatusBar, fnDialog};
    for (int i = 0; i < FontItemCount; ++i) EnvData->Fonts[settings[i]].Name = QStringLiteral("Face%1").arg(i);
    Reshow();
    for (int i = 0; i < FontItemCount; ++i) {
        EXPECT_EQ(Dlg->FontHolder(i).Name, QStringLiteral("Face%1").arg(i));
        Dlg->FontHolder(i).Name = QStringLiteral("New%1").arg(i);
        // Each item gets its own size, from 7 for item 0 up to 16 for item 9.
        Dlg->FontHolder(i).SetSize(7 + i);
    }
    // The colour is read before OK, so the test shows that storing a font leaves its colour field
    // alone.
    const TColor fragmentColour = EnvData->Fonts[fnFragment].Color;
    Dlg->OkActionExecute();
    for (int i = 0; i < FontItemCount; ++i) {
        EXPECT_EQ(EnvData->Fonts[settings[i]].Name, QStringLiteral("New%1").arg(i));
        EXPECT_EQ(EnvData->Fonts[settings[i]].Size(), 7 + i);
    }
    EXPECT_EQ(EnvData->Fonts[fnFragment].Color, fragmentColour); // the text colour is a setting of its own
}

TEST_F(OptDlgTest, SizesAreLoadedListedAndStored)
{
    // Item is the entry chosen in the size list: 0 frame width, 1 roundness, 2 to 4 the three line
    // spacings, 5 margin.
    struct Case {
        int Item;
        int Value;       // the setting
        int Shown;       // index selected in the value list
        int Count;       // entries in the value list
        int Choose;      // index then chosen
        int Stored;
    };
    // Roundness entries are ten apart, so index 3 stores 30 and 115 is shown at index 11 (110); a
    // spacing of 50 is index 2 of 0, 25, 50, 75, 100.
    const Case cases[] = {
        {0, 2, 1, 10, 4, 5},     // frame width: i + 1
        {1, 115, 11, 12, 3, 30}, // roundness: 110 is the last entry
        {1, 200, 1, 12, 0, 0},   // beyond the list: the second entry, not the first
        {2, 50, 2, 5, 4, 100},   // spacings in steps of 25 %
        {3, 75, 3, 5, 1, 25},
        {4, 0, 0, 5, 2, 50},
        {5, 3, 3, 21, 20, 20},   // margin
    };
    for (const Case& c : cases) {
        // Only the setting under test is changed; the others keep the values from SetUp.
        switch (c.Item) {
        case 0: EnvData->GFrameLineWidth = c.Value; break;
        case 1: EnvData->GFrameMaxRnd = c.Value; break;
        case 2: EnvData->GroupListInterLine = c.Value; break;
        case 3: EnvData->FragListInterLine = c.Value; break;
        case 4: EnvData->FindExInterLine = c.Value; break;
        default: EnvData->Margin = c.Value; break;
        }
        Reshow();
        // After each showing neither list has a choice or entries until an item is chosen.
        EXPECT_EQ(Dlg->SizSpComboBox->currentIndex(), -1);
        EXPECT_EQ(Dlg->SizValComboBox->count(), 0);
        Dlg->SizSpComboBox->setCurrentIndex(c.Item);
        // The handler is called directly after the index is set; it fills the value list and
        // selects the entry for the current value.
        Dlg->SizSpComboBoxChange();
        EXPECT_EQ(Dlg->SizValComboBox->count(), c.Count) << c.Item;
        EXPECT_EQ(Dlg->SizValComboBox->currentIndex(), c.Shown) << c.Item << " " << c.Value;
        Dlg->SizValComboBox->setCurrentIndex(c.Choose);
        Dlg->SizValComboBoxChange();
        Dlg->OkActionExecute();
        // All six settings are read in Item order, so c.Item picks the one under test.
        const int stored[] = {EnvData->GFrameLineWidth, EnvData->GFrameMaxRnd, EnvData->GroupListInterLine,
                              EnvData->FragListInterLine, EnvData->FindExInterLine, EnvData->Margin};
        EXPECT_EQ(stored[c.Item], c.Stored) << c.Item;
    }
}

TEST_F(OptDlgTest, ClickingThePreviewChoosesItsItems)
{
    // Click points are taken from the sample bounds the dialog exposes rather than from fixed
    // pixels.
    const TRect frg = Dlg->NrmFrgImage.Bounds;
    const TRect frame = Dlg->GrpFrmShapeBounds;
    struct Case {
        int X, Y;
        int Color, Font, Size;
    };
    // Each case gives the expected colour row, font index (-1: no font item, so the font button is
    // off) and size item (-1: not checked).
    const Case cases[] = {
        {frg.Left + 1, frg.Top + 10, 6, 0, -1},                 // the border band: 断片の輪郭
        {frg.Left + 6, frg.Bottom - 6, 1, 0, -1},               // inside, below the first line: the background
        {frg.Left + 6, frg.Top + 5, 0, 0, -1},                  // on the caption: the text colour
        {Dlg->SelFrgImage.Bounds.Left + 30, Dlg->SelFrgImage.Bounds.Bottom - 6, 3, 0, -1},
        {frame.Left + 2, frame.Top + 2, 12, -1, 1},             // a corner: roundness
        {frame.Left + 100, frame.Bottom - 1, 12, -1, 0},        // the middle of a side: line width
        {frame.Right + 10, frame.Top + 60, 9, -1, 0},           // empty panel: the background
    };
    for (const Case& c : cases) {
        Dlg->SamplePanelMouseDown(c.X, c.Y);
        EXPECT_EQ(Dlg->ColListBox->currentRow(), c.Color) << c.X << "," << c.Y;
        EXPECT_EQ(Dlg->FontComboBox->currentIndex(), c.Font) << c.X << "," << c.Y;
        EXPECT_EQ(Dlg->FontButton->isEnabled(), c.Font >= 0);
        if (c.Size >= 0) {
            EXPECT_EQ(Dlg->SizSpComboBox->currentIndex(), c.Size);
        }
    }
    // The corner shows the current roundness in the value list.
    Dlg->SamplePanelMouseDown(frame.Left + 2, frame.Top + 2);
    EXPECT_EQ(Dlg->SizValComboBox->currentText(), QStringLiteral("30"));

    // The symbol label picks SymbolFG (row 8) and fnSymbol (index 2).
    Dlg->SymLabelClick();
    EXPECT_EQ(Dlg->ColListBox->currentRow(), 8);
    EXPECT_EQ(Dlg->FontComboBox->currentIndex(), 2);
    // The group list's colour depends on the clicked row: row 4 gives item 16 and row 1 gives item
    // 15; both choose fnGroupList and the group list spacing, shown as the fixture's 25.
    Dlg->GrpCheckListBoxClick(4);
    EXPECT_EQ(Dlg->ColListBox->currentRow(), 16);
    EXPECT_EQ(Dlg->FontComboBox->currentIndex(), 5);
    EXPECT_EQ(Dlg->SizSpComboBox->currentIndex(), 2);
    EXPECT_EQ(Dlg->SizValComboBox->currentText(), QStringLiteral("25%"));
    Dlg->GrpCheckListBoxClick(1);
    EXPECT_EQ(Dlg->ColListBox->currentRow(), 15);
    // The status bar picks fnStatusBar.
    Dlg->StatusBar1Click();
    EXPECT_EQ(Dlg->FontComboBox->currentIndex(), 8);
    // On the group relation line, or beside it on the label.
    Dlg->GLinePBoxMouseDown(Dlg->GLineSample.WinFrom.x + 1, Dlg->GLineSample.WinFrom.y - 1);
    EXPECT_EQ(Dlg->ColListBox->currentRow(), 13);
    Dlg->GLinePBoxMouseDown(Dlg->GLinePBoxBounds.Width() - 2, Dlg->GLinePBoxBounds.Height() - 2);
    EXPECT_EQ(Dlg->ColListBox->currentRow(), 14);
    EXPECT_EQ(Dlg->FontComboBox->currentIndex(), 3);
}

TEST_F(OptDlgTest, NoColourIsOfferedOnlyForTheMapBackground)
{
    // OkActionUpdate refreshes the enabled state for the chosen row; for the map background (row
    // 9) there is no "no colour" choice, and running the action anyway leaves the fixture's white.
    Dlg->ColListBox->setCurrentRow(9);
    Dlg->OkActionUpdate();
    EXPECT_FALSE(Dlg->DisableColAction->isEnabled());
    EXPECT_TRUE(Dlg->ColButton->isEnabled());
    Dlg->DisableColActionExecute();
    EXPECT_EQ(Dlg->GetItemColor(9), clWhite);
    // Row 18 (MapView) can be set to clNone, and OK stores it.
    Dlg->ColListBox->setCurrentRow(18);
    Dlg->OkActionUpdate();
    EXPECT_TRUE(Dlg->DisableColAction->isEnabled());
    Dlg->DisableColActionExecute();
    Dlg->OkActionExecute();
    EXPECT_EQ(EnvData->MapView, clNone);
}

TEST_F(OptDlgTest, ColourPickerOffersTheHoldersColourAndStoresTheChoice)
{
    // Row 6 is the fragment border, so the picker is handed the fixture's clGray.
    Dlg->ColListBox->setCurrentRow(6);
    TColor offered = 0;
    Dlg->ChooseColor = [&offered](TColor current) -> std::optional<TColor> {
        offered = current;
        return clGreen;
    };
    Dlg->ColButtonClick();
    EXPECT_EQ(offered, clGray);
    // The border colour is every sample's pen.
    EXPECT_EQ(Dlg->NrmFrgImage.Pen.Color, clGreen);
    EXPECT_EQ(Dlg->PlateImage.Pen.Color, clGreen);
    // reject discards the holders, so the setting keeps clGray.
    Dlg->reject();
    EXPECT_EQ(EnvData->FrgBorder, clGray);

    // Cancel in the colour dialog changes nothing.
    Reshow();
    Dlg->ColListBox->setCurrentRow(1);
    // An empty optional is how the picker reports Cancel.
    Dlg->ChooseColor = [](TColor) { return std::optional<TColor>(); };
    Dlg->ColButtonClick();
    EXPECT_EQ(Dlg->GetItemColor(1), EnvData->DefFrgBG);
}

TEST_F(OptDlgTest, FontPickerRules)
{
    bool fixedAsked = false;
    TFont answer;
    answer.Name = QStringLiteral("IPAMincho");
    answer.SetSize(14);
    // The stub keeps every other field of the offered font, changes only name and size, and
    // records whether fixed-pitch fonts were asked for.
    Dlg->ChooseFont = [&](const TFont& current, bool fixedOnly) -> std::optional<TFont> {
        fixedAsked = fixedOnly;
        TFont f = current;
        f.Name = answer.Name;
        f.SetSize(answer.Size());
        return f;
    };
    // No font item is chosen after showing, so the button returns without calling the picker.
    Dlg->FontButtonClick(); // no font item: nothing asked
    EXPECT_FALSE(fixedAsked);

    Dlg->FontComboBox->setCurrentIndex(5); // the group list: fixed-pitch fonts only
    Dlg->FontButtonClick();
    EXPECT_TRUE(fixedAsked);
    EXPECT_EQ(Dlg->GrpListFont.Name, QStringLiteral("IPAMincho"));
    // The list's row height follows the new font with the group list spacing of 25 %.
    EXPECT_EQ(Dlg->GrpCheckListBox->RowHeight, FontLineHeightPct(Dlg->GrpListFont, 25));

    Dlg->FontComboBox->setCurrentIndex(0); // the fragment font also serves the selected sample, in its own colour
    Dlg->SetItemColor(2, clRed);
    Dlg->FontButtonClick();
    EXPECT_FALSE(fixedAsked);
    EXPECT_EQ(Dlg->SelFrgImage.Font.Name, QStringLiteral("IPAMincho"));
    // The selected sample takes its text colour from colour item 2, set just above.
    EXPECT_EQ(Dlg->SelFrgImage.Font.Color, clRed);

    // The dialog font is applied to the whole application, so the original is saved here and
    // restored at the end for later tests.
    const QFont appFont = QApplication::font();
    Dlg->FontComboBox->setCurrentIndex(9); // the dialog font: at most 10 points, applied at once
    Dlg->FontButtonClick();
    // The picker returned 14 points, which is held down to 10.
    EXPECT_EQ(Dlg->WFont.Dialog.Size(), 10);
    EXPECT_EQ(QApplication::font().family(), Dlg->WFont.Dialog.ToQFont().family());
    EXPECT_EQ(QApplication::font().pixelSize(), Dlg->WFont.Dialog.ToQFont().pixelSize());
    Dlg->OkActionExecute();
    EXPECT_EQ(EnvData->Fonts[fnDialog].Size(), 10);
    QApplication::setFont(appFont);
}

TEST_F(OptDlgTest, PlateSampleFollowsItsFontAndTheMargin)
{
    // With no margin the plate is one line plus 2 pixels high and its text starts at (1, 1).
    EnvData->Margin = 0;
    Reshow();
    const int h = LineHeightOf(Dlg->PlateImage.Font);
    EXPECT_EQ(Dlg->PlateImage.Bounds.Height(), h + 2);
    EXPECT_EQ(Dlg->PlateImage.Bounds.Width(), Dlg->NrmFrgImage.Bounds.Width());
    EXPECT_EQ(Dlg->SampleTextOrigin(Dlg->PlateImage), TPoint(1, 1));

    EnvData->Fonts[fnNamePlate].Name = QStringLiteral("@IPAGothic");
    EnvData->Margin = 3;
    Reshow();
    EXPECT_EQ(Dlg->PlateImage.Bounds.Height(), 70); // upright: as high as the fragment sample is wide
    // Upright, the width becomes line height plus twice the margin plus 2, and the text starts
    // margin + 1 in from the right and top; with h = 16 the width is 24 and the origin (20, 4).
    EXPECT_EQ(Dlg->PlateImage.Bounds.Width(), h + 2 * 3 + 2);
    EXPECT_EQ(Dlg->SampleTextOrigin(Dlg->PlateImage), TPoint(Dlg->PlateImage.Bounds.Width() - 4, 4));
}

TEST_F(OptDlgTest, PreviewIsDrawnWithTheValuesBeingEdited)
{
    // The sample is drawn off screen; a pixel three in from the bottom right lies in the fill and
    // the middle of the left edge lies on the border.
    const QImage before = Dlg->RenderSampleImage(Dlg->NrmFrgImage, QStringLiteral("断片"));
    EXPECT_EQ(before.pixelColor(before.width() - 3, before.height() - 3), ToQColor(EnvData->DefFrgBG));
    EXPECT_EQ(before.pixelColor(0, before.height() / 2), ToQColor(EnvData->FrgBorder));
    // The sample is drawn from the holder value, not EnvData, so the new fill shows before OK.
    Dlg->SetItemColor(1, clAqua);
    const QImage after = Dlg->RenderSampleImage(Dlg->NrmFrgImage, QStringLiteral("断片"));
    EXPECT_EQ(after.pixelColor(after.width() - 3, after.height() - 3), ToQColor(clAqua));

    // The panel shows the background being edited.
    Dlg->SetItemColor(9, clLime);
    // The design page is shown and events are run so the panel can paint before it is grabbed.
    Dlg->TabSheet1Show();
    Dlg->PageControl1->SetActivePageIndex(0);
    Settle();
    const QImage panel = Dlg->SamplePanel->grab().toImage();
    EXPECT_EQ(panel.pixelColor(240, 150), ToQColor(clLime));
}
