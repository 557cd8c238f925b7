// The options dialog's frame: every control loaded at showing and written back by its rule on
// OK, nothing written on Cancel, the idle-time enabling rules.
#include "OptDlgEnv.h"

#include "Envdata.h"
#include "OptDlg_widgets.h"
#include "spiunit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

namespace {

// Pairs a dialog check box with the bool setting it loads from and writes to, as member pointers,
// so one loop covers every box.
struct CheckCase {
    QCheckBox* TOptionDlg::*Box;
    bool TEnvData::*Setting;
};

// One row per check box; the order decides only which settings the first test sets true.
const CheckCase CheckCases[] = {
    {&TOptionDlg::NoGrpCheckBox, &TEnvData::NewNoGroup},
    {&TOptionDlg::AutoExpCheckBox, &TEnvData::AutoExpand},
    {&TOptionDlg::WdWrapCheckBox, &TEnvData::InputWordWrap},
    {&TOptionDlg::ImeOnCheckBox, &TEnvData::IME_On},
    {&TOptionDlg::AcceptCrCheckBox, &TEnvData::Accept_CR},
    {&TOptionDlg::CrRetKeyCheckBox, &TEnvData::CR_ReturnKey},
    {&TOptionDlg::CtlRetOkCheckBox, &TEnvData::OK_CtrlReturn},
    {&TOptionDlg::LnkIconCheckBox, &TEnvData::LinkIsIcon},
    {&TOptionDlg::LnkRelCheckBox, &TEnvData::LinkRelPath},
    {&TOptionDlg::HomWinMaxCheckBox, &TEnvData::HomWinMaximize},
    {&TOptionDlg::ChildMaxCheckBox, &TEnvData::ChildWinMaximize},
    {&TOptionDlg::HideTitleCheckBox, &TEnvData::HideTitleMenu},
    {&TOptionDlg::RstScrPosCheckBox, &TEnvData::RestoreScrPos},
    {&TOptionDlg::ActDstWinCheckBox, &TEnvData::ActivateDistWin},
    {&TOptionDlg::OpenLastCheckBox, &TEnvData::OpenLastFile},
    {&TOptionDlg::AlwaysShowCheckBox, &TEnvData::AlwaysShowNp},
    {&TOptionDlg::OnlyNpHideGfrmCheckBox, &TEnvData::OnlyNpHideGfrm},
    {&TOptionDlg::NoNpHideGfrmCheckBox, &TEnvData::NoNpHideGfrm},
    {&TOptionDlg::PlateOnGfrmCheckBox, &TEnvData::PlateOnGFrame},
    {&TOptionDlg::GlRightAngCheckBox, &TEnvData::GLineRightAngle},
    {&TOptionDlg::ImgIsBakCheckBox, &TEnvData::ImageIsBack},
    {&TOptionDlg::ShowDstGrpCheckBox, &TEnvData::ShowDstGrp},
    {&TOptionDlg::MapVSelRctCheckBox, &TEnvData::MapViewSelRect},
    {&TOptionDlg::FitMapVCheckBox, &TEnvData::FitMapView},
    {&TOptionDlg::AlignCheckBox, &TEnvData::SpreadAlign},
    {&TOptionDlg::ShuffleCheckBox, &TEnvData::SpreadShuffle},
    {&TOptionDlg::SnapCheckBox, &TEnvData::SnapGrid},
    {&TOptionDlg::CopyCLineCheckBox, &TEnvData::CopyCLine},
    {&TOptionDlg::PosSortCheckBox, &TEnvData::ClipPosSort},
    {&TOptionDlg::NewDropPosCheckBox, &TEnvData::NewDropPos},
    {&TOptionDlg::DropImgCheckBox, &TEnvData::DropImgFile},
    {&TOptionDlg::NewBlkDblClickCheckBox, &TEnvData::NewBlankDblClick},
    {&TOptionDlg::FrmAllSelCheckBox, &TEnvData::FrameAllSelect},
    {&TOptionDlg::ChgGrpModeCtrlCheckBox, &TEnvData::ChgGrpModeCtrl},
    {&TOptionDlg::RDragScrollCheckBox, &TEnvData::RDragScroll},
    {&TOptionDlg::SelJumpFrgCheckBox, &TEnvData::SelJumpFrg},
    {&TOptionDlg::ShiftHorzCheckBox, &TEnvData::WheelShiftHorz},
    {&TOptionDlg::PrintMonoCheckBox, &TEnvData::PrintMonochrome},
    {&TOptionDlg::PrintBgCheckBox, &TEnvData::PrintBackGr},
    {&TOptionDlg::PrintTimeCheckBox, &TEnvData::PrintTime},
    {&TOptionDlg::PrintScrSizeCheckBox, &TEnvData::PrintScrSize},
    {&TOptionDlg::TrmMovCheckBox, &TEnvData::TrimMovTop},
    {&TOptionDlg::TrmSizCheckBox, &TEnvData::TrimScrSize},
    {&TOptionDlg::TrmFixCheckBox, &TEnvData::TrimFixSize},
    {&TOptionDlg::TrmSavCheckBox, &TEnvData::TrimSaveAs},
    {&TOptionDlg::ExportUtf8CheckBox, &TEnvData::ExportUTF8},
    {&TOptionDlg::UseSpiFirstCheckBox, &TEnvData::UseSpiFirst},
};

// Pairs a numeric edit with its setting; Valid is stored unchanged on OK, while Invalid, out of
// range or empty, leaves the setting as it was.
struct NumberCase {
    QLineEdit* TOptionDlg::*Edit;
    std::int32_t TEnvData::*Setting;
    const char* Valid;    // stored as it is
    const char* Invalid;  // out of range or no number: the setting stays
};

// Most rows sit at a bound: the width takes 40 but not 41, the height 1 but not 0, the screen
// height 100 but not 99; an empty text stands for no number.
const NumberCase NumberCases[] = {
    {&TOptionDlg::DefWdEdit, &TEnvData::FrgWidth, "40", "41"},
    {&TOptionDlg::DefHiEdit, &TEnvData::FrgHeight, "1", "0"},
    {&TOptionDlg::NamWdEdit, &TEnvData::NamWidth, "4", "3"},
    {&TOptionDlg::NamHiEdit, &TEnvData::NamHeight, "20", "21"},
    {&TOptionDlg::ImgR1Edit, &TEnvData::ImgRatio1, "20", ""},
    {&TOptionDlg::ImgR2Edit, &TEnvData::ImgRatio2, "7", "99"},
    {&TOptionDlg::ScrWdEdit, &TEnvData::DefScrWidth, "30000", "30001"},
    {&TOptionDlg::ScrHiEdit, &TEnvData::DefScrHeight, "100", "99"},
    {&TOptionDlg::ArngPtEdit, &TEnvData::ArrangePt, "50", "51"},
    {&TOptionDlg::GridSzEdit, &TEnvData::GridSize, "99", ""},
    {&TOptionDlg::TrmMgnEdit, &TEnvData::TrimMargin, "0", "1001"},
    {&TOptionDlg::TrmWdEdit, &TEnvData::TrimFixWd, "123", "50"},
    {&TOptionDlg::TrmHiEdit, &TEnvData::TrimFixHi, "30000", "40000"},
};

} // namespace

TEST_F(OptDlgTest, ShowLoadsEveryCheckBoxAndOkWritesItsInverse)
{
    // Alternate the settings so that a box wired to the wrong setting shows.
    bool on = false;
    // The assignment inside the loop alternates true, false, true and so on, starting with true,
    // so a box wired to its neighbour's setting shows a mismatch.
    for (const CheckCase& c : CheckCases) EnvData->*c.Setting = (on = !on);
    Reshow();
    for (const CheckCase& c : CheckCases) {
        // Applies the member pointer to the dialog to reach this case's check box.
        QCheckBox* box = Dlg.get()->*c.Box;
        EXPECT_EQ(box->isChecked(), EnvData->*c.Setting) << box->text().toStdString();
        // Every box is flipped, so OK must store the inverse of what was loaded.
        box->setChecked(!box->isChecked());
    }
    Dlg->OkActionExecute();
    on = false;
    // The same alternation is rebuilt and each setting must now be its negation: the first, loaded
    // true, must be stored false.
    for (const CheckCase& c : CheckCases) EXPECT_EQ(EnvData->*c.Setting, !(on = !on)) << (Dlg.get()->*c.Box)->text().toStdString();
}

TEST_F(OptDlgTest, NumericEditsStoreOnlyIntegersWithinTheirRange)
{
    for (const NumberCase& c : NumberCases) {
        // Each half starts from a fresh showing, so the edit first shows the stored number and the
        // invalid text cannot leak into the valid check.
        Reshow();
        const std::int32_t before = EnvData->*c.Setting;
        EXPECT_EQ((Dlg.get()->*c.Edit)->text(), QString::number(before));
        (Dlg.get()->*c.Edit)->setText(QLatin1String(c.Invalid));
        Dlg->OkActionExecute();
        EXPECT_EQ(EnvData->*c.Setting, before) << c.Invalid;
        Reshow();
        (Dlg.get()->*c.Edit)->setText(QLatin1String(c.Valid));
        Dlg->OkActionExecute();
        // The valid text is stored as its integer, for example 30000 for the screen width.
        EXPECT_EQ(EnvData->*c.Setting, QByteArray(c.Valid).toInt()) << c.Valid;
    }
}

TEST_F(OptDlgTest, OutOfRangeEditsAreRedAndInRangeOnesAreNot)
{
    // Out-of-range text turns red at once while typing, and an empty edit counts as out of range
    // too.
    Dlg->DefWdEdit->setText(QStringLiteral("41"));
    EXPECT_EQ(Dlg->DefWdEdit->palette().color(QPalette::Text), QColor(255, 0, 0));
    Dlg->GridSzEdit->setText(QString());
    EXPECT_EQ(Dlg->GridSzEdit->palette().color(QPalette::Text), QColor(255, 0, 0));
    Dlg->DefWdEdit->setText(QStringLiteral("40"));
    EXPECT_NE(Dlg->DefWdEdit->palette().color(QPalette::Text), QColor(255, 0, 0));
}

TEST_F(OptDlgTest, EditsWithoutRangeAreKeptWithinUsableValues)
{
    struct Case {
        TLabeledEdit* TOptionDlg::*Edit;
        std::int32_t TEnvData::*Setting;
        const char* Text;
        int Stored;
    };
    // Values are kept usable rather than refused: map alpha 300 becomes 255, 0 becomes 1 and empty
    // gives 255; wheel amount 0 becomes 1, empty gives 16 and 999 is kept.
    const Case cases[] = {
        {&TOptionDlg::MapAlphaEdit, &TEnvData::MapAlpha, "128", 128},
        {&TOptionDlg::MapAlphaEdit, &TEnvData::MapAlpha, "300", 255},  // beyond a byte
        {&TOptionDlg::MapAlphaEdit, &TEnvData::MapAlpha, "0", 1},      // would hide the map
        {&TOptionDlg::MapAlphaEdit, &TEnvData::MapAlpha, "", 255},
        {&TOptionDlg::ScrQtyEdit, &TEnvData::WheelScrQty, "0", 1},     // would stop wheel scrolling
        {&TOptionDlg::ScrQtyEdit, &TEnvData::WheelScrQty, "", 16},
        {&TOptionDlg::ScrQtyEdit, &TEnvData::WheelScrQty, "999", 999},
    };
    for (const Case& c : cases) {
        Reshow();
        (Dlg.get()->*c.Edit)->setText(QLatin1String(c.Text));
        Dlg->OkActionExecute();
        EXPECT_EQ(EnvData->*c.Setting, c.Stored) << c.Text;
    }
    // At most three characters, so 999 is the largest wheel amount that can be typed.
    EXPECT_EQ(Dlg->ScrQtyEdit->maxLength(), 3);
}

TEST_F(OptDlgTest, CombosMapTheirIndexes)
{
    // The fixture's NewPosition of 5 shows as index 4, so the stored value is the index plus one,
    // as the write below confirms with index 8 giving 9.
    EXPECT_EQ(Dlg->NewPosCombo->currentIndex(), 4);
    EXPECT_EQ(Dlg->AwayPosCombo->currentIndex(), 2);
    EXPECT_EQ(Dlg->MovCsrCombo->currentIndex(), 2); // the right grabbing hand
    Dlg->NewPosCombo->setCurrentIndex(8);
    Dlg->AwayPosCombo->setCurrentIndex(0);
    Dlg->MovCsrCombo->setCurrentIndex(1);
    // These four combos store their index unchanged.
    Dlg->PlateAlignComboBox->setCurrentIndex(2);
    Dlg->PlateShapeComboBox->setCurrentIndex(1);
    Dlg->MinPrnLWCombo->setCurrentIndex(5);
    Dlg->ScaleOptComboBox->setCurrentIndex(4);
    Dlg->OkActionExecute();
    EXPECT_EQ(EnvData->NewPosition, 9);
    EXPECT_EQ(EnvData->AwayPosition, 0);
    EXPECT_EQ(EnvData->MoveCurosr, HNDGRB_L);
    EXPECT_EQ(EnvData->PlateAlign, 2);
    EXPECT_EQ(EnvData->PlateShape, 1);
    EXPECT_EQ(EnvData->FixPrnLWidth, 5);
    EXPECT_EQ(EnvData->WicScaleOpt, 4);
}

TEST_F(OptDlgTest, AnUnknownMoveCursorShowsTheArrowAndStoresZero)
{
    // HNDPIC_L is not among the combo's cursors, so the arrow at index 0 is shown and OK writes 0
    // rather than keeping the old value.
    EnvData->MoveCurosr = HNDPIC_L;
    Reshow();
    EXPECT_EQ(Dlg->MovCsrCombo->currentIndex(), 0);
    EXPECT_EQ(Dlg->MovCsrCombo->currentText(), QStringLiteral("矢印"));
    Dlg->OkActionExecute();
    EXPECT_EQ(EnvData->MoveCurosr, 0);
}

TEST_F(OptDlgTest, TextsAndTrackBarAreWrittenBack)
{
    // The label is the caption, a blank and the track bar value, and follows each move at once; 80
    // is the fixture's quality.
    EXPECT_EQ(Dlg->JpgQLabel->text(), QStringLiteral("JPEG保存品質 80"));
    Dlg->JpgQTrackBar->setValue(55);
    EXPECT_EQ(Dlg->JpgQLabel->text(), QStringLiteral("JPEG保存品質 55"));
    Dlg->CrStrEdit->setText(QStringLiteral("<br>"));
    Dlg->HomeWinEdit->setText(QStringLiteral("/tmp/home.MTD"));
    Dlg->OkActionExecute();
    EXPECT_EQ(EnvData->JpegQuality, 55);
    EXPECT_EQ(EnvData->CR_String, QStringLiteral("<br>"));
    EXPECT_EQ(EnvData->HomeWindow, QStringLiteral("/tmp/home.MTD"));
}

TEST_F(OptDlgTest, DisabledCheckBoxesAreStoredAsTheyStand)
{
    Dlg->CtlRetOkCheckBox->setChecked(true);
    Dlg->AcceptCrCheckBox->setChecked(false);
    // Unchecking AcceptCr, then running its click handler and the enabling rules, disables the
    // Return-key box and the break string edit.
    Dlg->AcceptCrCheckBoxClick();
    Dlg->OkActionUpdate();
    EXPECT_FALSE(Dlg->CrRetKeyCheckBox->isEnabled());
    EXPECT_FALSE(Dlg->CrStrEdit->isEnabled());
    // Disabled boxes are written as they stand, so both settings stay true although neither box
    // can be changed now.
    Dlg->OkActionExecute();
    EXPECT_TRUE(EnvData->CR_ReturnKey);
    EXPECT_TRUE(EnvData->OK_CtrlReturn);
}

TEST_F(OptDlgTest, CancelWritesNothingAndTheNextShowingStartsFromTheSettings)
{
    // One change of each kind: box, number, clamped edit, combo, colour, font, association list
    // and export columns.
    Dlg->NoGrpCheckBox->setChecked(true);
    Dlg->DefWdEdit->setText(QStringLiteral("20"));
    Dlg->MapAlphaEdit->setText(QStringLiteral("9"));
    Dlg->NewPosCombo->setCurrentIndex(0);
    Dlg->SetItemColor(9, clBlue);
    Dlg->WFont.DataTitle.Name = QStringLiteral("Other");
    Dlg->AssociateListBox->addItem(QStringLiteral("png=\"/usr/bin/viewer\""));
    Dlg->ExpItemListBox2->clear();
    // Reject writes nothing, so every setting keeps the fixture's value.
    Dlg->reject();
    EXPECT_FALSE(EnvData->NewNoGroup);
    EXPECT_EQ(EnvData->FrgWidth, 10);
    EXPECT_EQ(EnvData->MapAlpha, 200);
    EXPECT_EQ(EnvData->NewPosition, 5);
    EXPECT_EQ(EnvData->Background, clWhite);
    EXPECT_EQ(EnvData->Fonts[fnDataTitle].Name, QStringLiteral("IPAGothic"));
    EXPECT_EQ(EnvData->AssocList.size(), 1);
    EXPECT_EQ(EnvData->CsvFormat, QStringLiteral("GP,TP,TX,LK,CT,MT"));
    // A new showing reloads every control from the settings, discarding the rejected edits.
    Reshow();
    EXPECT_FALSE(Dlg->NoGrpCheckBox->isChecked());
    EXPECT_EQ(Dlg->DefWdEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(Dlg->GetItemColor(9), clWhite);
    EXPECT_EQ(Dlg->AssociateListBox->count(), 1);
}

TEST_F(OptDlgTest, OkWithoutTheDialogShownDoesNothing)
{
    Dlg->NoGrpCheckBox->setChecked(true);
    // OK acts only while the dialog is shown, so a hidden dialog writes nothing.
    Dlg->hide();
    Dlg->OkActionExecute();
    EXPECT_FALSE(EnvData->NewNoGroup);
}

TEST_F(OptDlgTest, PlugInManagerIsRebuiltOnlyForAChangedFolder)
{
    // The manager kept keeps a mark in its folder name (which nothing else reads); a new one names
    // its own folder. Its address would not tell: a new one may get the old one's address back.
    const QString kept = QStringLiteral("kept");
    ASSERT_NE(SpiManager, nullptr);
    SpiManager->Folder = kept;
    Dlg->OkActionExecute();
    EXPECT_EQ(SpiManager->Folder, kept);
    Reshow();
    Dlg->SpiDirEdit->setText(QStringLiteral("/nonexistent/Plugins"));
    // A changed folder rebuilds the manager; for a folder that does not exist it loads no
    // plug-ins, and its folder gains a trailing slash.
    Dlg->OkActionExecute();
    EXPECT_EQ(EnvData->SpiDir, QStringLiteral("/nonexistent/Plugins"));
    ASSERT_NE(SpiManager, nullptr);
    EXPECT_EQ(SpiManager->Folder, QStringLiteral("/nonexistent/Plugins/"));
    EXPECT_TRUE(SpiManager->Plugins.isEmpty());
    SpiManager->Folder = kept;
    Reshow();
    // The folder comparison heeds case, so a change of case alone rebuilds the manager.
    Dlg->SpiDirEdit->setText(QStringLiteral("/nonexistent/plugins")); // only the case differs
    Dlg->OkActionExecute();
    EXPECT_EQ(EnvData->SpiDir, QStringLiteral("/nonexistent/plugins"));
    EXPECT_EQ(SpiManager->Folder, QStringLiteral("/nonexistent/plugins/"));
}

TEST_F(OptDlgTest, OkCopiesTheAssociationsAndEmptiesTheIconCache)
{
    EnvData->ExtIconCache.insert(QStringLiteral("txt"), QIcon());
    // The extension is turned into png and its line is appended after the fixture's txt line.
    Dlg->AsoExtEdit->setText(QStringLiteral(".PNG"));
    Dlg->AsoAppEdit->setText(QStringLiteral("/usr/bin/viewer"));
    Dlg->AsoAddBtnClick();
    // OK copies the whole list into the settings and empties the extension icon cache.
    Dlg->OkActionExecute();
    EXPECT_EQ(EnvData->AssocList,
              QStringList({QStringLiteral("txt=\"/usr/bin/editor\""), QStringLiteral("png=\"/usr/bin/viewer\"")}));
    EXPECT_TRUE(EnvData->ExtIconCache.isEmpty());
}

TEST_F(OptDlgTest, TheActiveTabIsKeptBetweenShowings)
{
    EXPECT_EQ(Dlg->PageControl1->ActivePageIndex(), 5); // その他1 at the first showing
    Dlg->PageControl1->SetActivePageIndex(7);
    // Bringing tab 7 to the front sets the dialog's HelpContext property to 20.
    EXPECT_EQ(Dlg->property("HelpContext").toInt(), 20);
    Dlg->reject();
    Reshow();
    // After Cancel and a new showing the same tab page is still in front.
    EXPECT_EQ(Dlg->PageControl1->Page(Dlg->PageControl1->ActivePageIndex()), Dlg->TabSheet7);
}

TEST_F(OptDlgTest, EnablingRulesFollowTheControls)
{
    struct Case {
        bool Mov, Siz, Fix;
        bool Margin, FixBox, Sizes;
    };
    // Columns are Mov, Siz, Fix, then the expected margin, fixed-size box and size edits: the
    // margin needs Mov or Siz, the fixed-size box needs Siz, and the size edits need Siz and Fix
    // together.
    const Case cases[] = {
        {false, false, false, false, false, false}, {true, false, true, true, false, false},
        {false, true, false, true, true, false},    {false, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        Dlg->TrmMovCheckBox->setChecked(c.Mov);
        Dlg->TrmSizCheckBox->setChecked(c.Siz);
        Dlg->TrmFixCheckBox->setChecked(c.Fix);
        Dlg->OkActionUpdate();
        EXPECT_EQ(Dlg->TrmMgnEdit->isEnabled(), c.Margin);
        EXPECT_EQ(Dlg->TrmFixCheckBox->isEnabled(), c.FixBox);
        EXPECT_EQ(Dlg->TrmWdEdit->isEnabled(), c.Sizes);
        EXPECT_EQ(Dlg->TrmHiEdit->isEnabled(), c.Sizes);
    }

    Dlg->CrRetKeyCheckBox->setChecked(false);
    Dlg->OkActionUpdate();
    // Control-Return for OK needs the Return-key box checked.
    EXPECT_FALSE(Dlg->CtlRetOkCheckBox->isEnabled());
    Dlg->PrintMonoCheckBox->setChecked(true);
    // Monochrome printing disables the background option through its click handler, without
    // OkActionUpdate.
    Dlg->PrintMonoCheckBoxClick();
    EXPECT_FALSE(Dlg->PrintBgCheckBox->isEnabled());

    // Add needs both edits filled; Change and Delete need a current row in the list.
    EXPECT_FALSE(Dlg->AsoAddBtn->isEnabled());
    EXPECT_FALSE(Dlg->AsoDelBtn->isEnabled());
    Dlg->AsoExtEdit->setText(QStringLiteral("txt"));
    Dlg->AsoAppEdit->setText(QStringLiteral("/bin/x"));
    Dlg->OkActionUpdate();
    EXPECT_TRUE(Dlg->AsoAddBtn->isEnabled());
    EXPECT_FALSE(Dlg->AsoChgBtn->isEnabled());
    Dlg->AssociateListBox->setCurrentRow(0);
    Dlg->OkActionUpdate();
    EXPECT_TRUE(Dlg->AsoChgBtn->isEnabled());
    EXPECT_TRUE(Dlg->AsoDelBtn->isEnabled());

    // The registration buttons depend on IsAdmin; without it both are disabled and the label says
    // why.
    EXPECT_FALSE(Dlg->SizValComboBox->isEnabled());
    EXPECT_TRUE(Dlg->RegExtBtn->isEnabled());
    EXPECT_TRUE(Dlg->AdminLabel->text().isEmpty());
    EnvData->IsAdmin = false;
    Dlg->OkActionUpdate();
    EXPECT_FALSE(Dlg->RegExtBtn->isEnabled());
    EXPECT_FALSE(Dlg->DelExtBtn->isEnabled());
    EXPECT_EQ(Dlg->AdminLabel->text(), QStringLiteral("管理者権限がありません"));
}

TEST_F(OptDlgTest, CurrentFileButtonNeedsAFile)
{
    // SetCurHomBtn is enabled only with a document name, which is read when the dialog is shown,
    // hence the Reshow after setting CurDocName.
    EXPECT_FALSE(Dlg->SetCurHomBtn->isEnabled()); // no active document, or an untitled one
    Dlg->CurDocName = QStringLiteral("/tmp/doc.MTD");
    Reshow();
    EXPECT_TRUE(Dlg->SetCurHomBtn->isEnabled());
    Dlg->SetCurHomBtnClick();
    // The button copies that name into the home window edit.
    EXPECT_EQ(Dlg->HomeWinEdit->text(), QStringLiteral("/tmp/doc.MTD"));
}
