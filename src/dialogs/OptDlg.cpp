// The options dialog: its frame, each showing (FormShow), OK and the idle-time enabling rules.
#include "OptDlg.h"

#include "ColorChooser.h"
#include "Envdata.h"
#include "FileAssoc.h"
#include "FontChooser.h"
#include "Guard.h"
#include "MarkList.h"
#include "OptDlg_widgets.h"
#include "PropDlg.h"
#include "UpDownButtons.h"
#include "Userfunc_text.h"
#include "spiunit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

// The one global instance; the destructor clears it only when it points at the dialog being
// destroyed.
TOptionDlg* OptionDlg = nullptr;

// Each export column pairs a two-letter code with its caption; the array order is the order of the
// column list.
const std::array<TExportColumn, 8> ExportColumns{{
    {"GP", u"グループ"},
    {"TP", u"種類"},
    {"TX", u"テキスト"},
    {"FG", u"文字色"},
    {"BG", u"背景色"},
    {"LK", u"リンク先"},
    {"CT", u"作成日時"},
    {"MT", u"更新日時"},
}};

namespace {

/** A check box and the byte-wide setting it shows and stores. */
struct TCheckSetting {
    // Pointer-to-member pairs let one loop load and one loop store every check box, so a new
    // boolean setting needs only a row in CheckSettings.
    QCheckBox* TOptionDlg::*Box;
    bool TEnvData::*Setting;
};

/** A numeric edit's up-down and the setting it shows and stores. */
struct TNumberSetting {
    // The same scheme for numeric edits; only a value that passes UpDownValueOk is stored.
    TUpDown TOptionDlg::*UpDown;
    std::int32_t TEnvData::*Setting;
};

const TCheckSetting CheckSettings[] = {
    {&TOptionDlg::NoGrpCheckBox, &TEnvData::NewNoGroup},
    {&TOptionDlg::AutoExpCheckBox, &TEnvData::AutoExpand},
    {&TOptionDlg::WdWrapCheckBox, &TEnvData::InputWordWrap},
    {&TOptionDlg::ImeOnCheckBox, &TEnvData::IME_On}, // the property dialog's memo reads it whenever it takes the focus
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

const TNumberSetting NumberSettings[] = {
    {&TOptionDlg::WdUpDown, &TEnvData::FrgWidth},
    {&TOptionDlg::HiUpDown, &TEnvData::FrgHeight},
    {&TOptionDlg::NpWdUpDown, &TEnvData::NamWidth},
    {&TOptionDlg::NpHiUpDown, &TEnvData::NamHeight},
    {&TOptionDlg::ImgR1UpDown, &TEnvData::ImgRatio1},
    {&TOptionDlg::ImgR2UpDown, &TEnvData::ImgRatio2},
    {&TOptionDlg::ScrWdUpDown, &TEnvData::DefScrWidth},
    {&TOptionDlg::ScrHiUpDown, &TEnvData::DefScrHeight},
    {&TOptionDlg::ArngPtUpDown, &TEnvData::ArrangePt},
    {&TOptionDlg::GridSzUpDown, &TEnvData::GridSize},
    {&TOptionDlg::TrmMgnUpDown, &TEnvData::TrimMargin},
    {&TOptionDlg::TrmWdUpDown, &TEnvData::TrimFixWd},
    {&TOptionDlg::TrmHiUpDown, &TEnvData::TrimFixHi},
};

/** The integer of a digits-only edit within 1..max, or the fallback when the text holds none. */
int ClampedNumber(const QString& text, int fallback, int max)
{
    // Text that does not parse gives the fallback; otherwise the value is clamped, so "0" becomes
    // 1 and "300" with a maximum of 255 becomes 255.
    std::int32_t value = 0;
    if (!TryParseIniInteger(text, value)) return fallback;
    return std::clamp(value, 1, max);
}

/** The largest number a digits-only edit of this length can hold (a length of 0: no limit). */
int EditMaximum(const QLineEdit* edit)
{
    // Computes 10 raised to the length, minus 1: a maxLength of 3 gives 999. The length is capped
    // at nine digits, so QLineEdit's default 32767 gives 999,999,999, which still fits an int.
    int max = 1;
    for (int i = 0; i < std::min(edit->maxLength(), 9); ++i) max *= 10;
    return max - 1;
}

} // namespace

TOptionDlg::TOptionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TOptionDlg"));
    setWindowTitle(QStringLiteral("オプション設定"));
    GLineSample.Init();
    FLineSample.Init();
    CurDocName.clear();
    mMarkList = std::make_unique<TMarkList>();
    mNumberEdits = new TNumberEdits(this, QStringLiteral(" ]は範囲を超えています"));

    BuildFrame();

    // The choosers are kept in members, each parented to this dialog, so the rest of the dialog
    // calls these rather than the Qt dialogs directly.
    ChooseFile = [this](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, QString(), filter);
    };
    ChooseFolder = [this](const QString& caption, const QString& start) {
        return QFileDialog::getExistingDirectory(this, caption, start);
    };
    ChooseColor = [this](TColor current) { return ChooseColorWithCustomColors(this, current); };
    ChooseFont = [this](const TFont& current, bool fixedOnly) { return ChooseFontDialog(this, current, fixedOnly); };

    // The enabling rules follow the controls while the dialog is open.
    mIdle = new QTimer(this);
    mIdle->setInterval(150);
    // Every 150 ms while the dialog is visible, OkActionUpdate re-derives the enabled state of the
    // controls from their current values, inside RunGuarded.
    connect(mIdle, &QTimer::timeout, this, [this] {
        if (isVisible()) RunGuarded([this] { OkActionUpdate(); });
    });
    mIdle->start();
}

TOptionDlg::~TOptionDlg()
{
    // The markers go before the controls they frame.
    mMarkList.reset();
    // Clearing the global here keeps it from pointing at a freed dialog.
    if (OptionDlg == this) OptionDlg = nullptr;
}

bool TOptionDlg::Execute()
{
    // Centred on the main window at every showing; the dialog keeps no placement of its own.
    if (QWidget* owner = parentWidget()) CentreOnOwner(this, owner);
    return exec() == QDialog::Accepted;
}

void TOptionDlg::showEvent(QShowEvent* event)
{
    // Closing is reset on each showing, because done left it true the last time the dialog closed.
    mNumberEdits->Closing = false;
    // Only programmatic shows reload the settings; a spontaneous show from the window system, such
    // as a restore, keeps edits in progress.
    if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
    QDialog::showEvent(event);
}

void TOptionDlg::done(int result)
{
    // A range warning must never hold the dialog open: leaving the edit on the way out is no exit.
    mNumberEdits->Closing = true;
    QDialog::done(result);
}

void TOptionDlg::PageControl1Change()
{
    // The dialog's help context follows the active page.
    if (QWidget* page = PageControl1->Page(PageControl1->ActivePageIndex()))
        setProperty("HelpContext", page->property("HelpContext"));
    if (PageControl1->Page(PageControl1->ActivePageIndex()) == TabSheet1) TabSheet1Show();
}

void TOptionDlg::FormShow()
{
    // Without the settings object nothing is loaded, and the controls keep whatever they held.
    if (!EnvData) return;
    mShowing = true;
    // Clearing the find text and running the search at once removes the markers of any earlier
    // search before the pages are reloaded.
    FindEdit->clear(); // runs the search with an empty text: no markers, no marked tabs
    FindEditChange();
    PageControl1Change();

    ShowDesignTab();
    ShowOtherTabs();
    FillShortCutTab();
    FillExportColumns(EnvData->CsvFormat);
    mShowing = false;
    // TabSheet1Show runs once more after mShowing is lowered, then the enabling rules are applied
    // to the freshly loaded controls.
    TabSheet1Show();
    OkActionUpdate();
}

void TOptionDlg::ShowOtherTabs()
{
    const TEnvData& e = *EnvData;
    // Each table row reads its setting through the member pointers; numeric values go through
    // SetUpDownPos.
    for (const TCheckSetting& c : CheckSettings) (this->*c.Box)->setChecked(e.*c.Setting);
    for (const TNumberSetting& n : NumberSettings) SetUpDownPos(this->*n.UpDown, e.*n.Setting);

    // 断片
    NewPosCombo->setCurrentIndex(e.NewPosition - 1);
    AwayPosCombo->setCurrentIndex(e.AwayPosition);
    // CursorIds[0] selects item 1, CursorIds[1] selects item 2, and any other value selects item
    // 0; the store step maps back the same way, with item 0 stored as 0.
    MovCsrCombo->setCurrentIndex(e.MoveCurosr == CursorIds[0] ? 1 : e.MoveCurosr == CursorIds[1] ? 2 : 0);
    CrStrEdit->setText(e.CR_String);
    ScaleOptComboBox->setCurrentIndex(e.WicScaleOpt);
    // Called after the check boxes are loaded, so the CR options start enabled or disabled to
    // match the loaded value.
    AcceptCrCheckBoxClick();

    // ウィンドウ
    HomeWinEdit->setText(e.HomeWindow);
    // Setting the current document as home needs a document name.
    SetCurHomBtn->setEnabled(!CurDocName.isEmpty());

    // 表示
    PlateAlignComboBox->setCurrentIndex(e.PlateAlign);
    PlateShapeComboBox->setCurrentIndex(e.PlateShape);
    MapAlphaEdit->setText(QString::asprintf("%i", e.MapAlpha));

    // その他1
    ScrQtyEdit->setText(QString::asprintf("%i", e.WheelScrQty));
    MinPrnLWCombo->setCurrentIndex(e.FixPrnLWidth);
    JpgQTrackBar->setValue(e.JpegQuality);
    // The change handler is called directly, so its effect follows the loaded value even when
    // setValue found the slider already there.
    JpgQTrackBarChange();
    PrintMonoCheckBoxClick();

    // プラグイン
    FillSpiList(e.SpiDir);

    // 関連付け
    AssociateListBox->clear();
    AssociateListBox->addItems(e.AssocList);
    // Delete stays disabled until an association row is chosen.
    AsoDelBtn->setEnabled(false);

    // The numeric edits are coloured as the loaded values deserve.
    mNumberEdits->RecolorAll();
}

void TOptionDlg::OkActionExecute()
{
    // OK does nothing while the dialog is hidden or the settings object is missing.
    if (!isVisible() || !EnvData) return;
    StoreDesignTab();
    StoreOtherTabs();
    accept();
}

void TOptionDlg::StoreOtherTabs()
{
    TEnvData& e = *EnvData;
    // Every table check box is written back through its member pointer.
    for (const TCheckSetting& c : CheckSettings) e.*c.Setting = (this->*c.Box)->isChecked();
    // A numeric edit is stored only when it holds an integer within its range.
    for (const TNumberSetting& n : NumberSettings) {
        const TUpDown& updown = this->*n.UpDown;
        if (!UpDownValueOk(updown)) continue;
        // The edit that the up-down drives holds the text; if it fails to parse, the setting keeps
        // its old value.
        if (const auto* edit = qobject_cast<const QLineEdit*>(updown.Associate.data())) TryParseIniInteger(edit->text(), e.*n.Setting);
    }

    // 断片
    e.NewPosition = NewPosCombo->currentIndex() + 1;
    e.AwayPosition = AwayPosCombo->currentIndex();
    const int cursor = MovCsrCombo->currentIndex();
    // The reverse of the mapping used when loading: item 1 stores CursorIds[0], item 2 stores
    // CursorIds[1], and item 0 stores 0.
    e.MoveCurosr = cursor == 1 ? CursorIds[0] : cursor == 2 ? CursorIds[1] : 0;
    e.CR_String = CrStrEdit->text();
    e.WicScaleOpt = ScaleOptComboBox->currentIndex();

    // ウィンドウ
    e.HomeWindow = HomeWinEdit->text();

    // 表示. The map's opacity keeps within 1..255: 0 or more than a byte would hide the map.
    e.PlateAlign = PlateAlignComboBox->currentIndex();
    e.PlateShape = PlateShapeComboBox->currentIndex();
    // An empty or non-numeric opacity stores 255, fully opaque.
    e.MapAlpha = ClampedNumber(MapAlphaEdit->text(), 255, 255);

    // その他1. A wheel step of 0 would stop wheel scrolling.
    e.WheelScrQty = ClampedNumber(ScrQtyEdit->text(), 16, EditMaximum(ScrQtyEdit));
    e.FixPrnLWidth = MinPrnLWCombo->currentIndex();
    e.JpegQuality = JpgQTrackBar->value();

    // その他2
    e.CsvFormat = ExportColumnsFormat();

    // プラグイン: a changed folder (compared exactly) brings a new plug-in manager.
    if (SpiDirEdit->text() != e.SpiDir) {
        e.SpiDir = SpiDirEdit->text();
        // The old manager is freed and the global nulled before the new one is built, so a
        // throwing constructor cannot leave the global pointing at freed memory.
        delete SpiManager;
        SpiManager = nullptr;
        SpiManager = new TSpiManager(e.SpiDir);
    }

    // 関連付け: the icons cached by extension may now belong to other programs.
    e.AssocList.clear();
    for (int i = 0; i < AssociateListBox->count(); ++i) e.AssocList.append(AssociateListBox->item(i)->text());
    // The extension icon cache is emptied, so icons are looked up again under the new
    // associations.
    e.ExtIconCache.clear();
}

void TOptionDlg::AcceptCrCheckBoxClick()
{
    const bool on = AcceptCrCheckBox->isChecked();
    // The CR-return key option and the CR string edit apply only while CR input is accepted.
    CrRetKeyCheckBox->setEnabled(on);
    CrStrEdit->setEnabled(on);
}

void TOptionDlg::OkActionUpdate()
{
    // Ctrl+Return as OK is offered only while Return is set to insert a line break.
    CtlRetOkCheckBox->setEnabled(CrRetKeyCheckBox->isChecked());

    auto setNumberEnabled = [this](QLineEdit* edit, bool on) {
        edit->setEnabled(on);
        // A numeric edit's up-down buttons are enabled or disabled together with the edit.
        if (TUpDownButtons* buttons = mNumberEdits->ButtonsOf(edit)) buttons->setEnabled(on);
    };
    // The trim margin applies to moving or sizing trims. Fixed width and height need both sizing
    // and the fixed-size option.
    setNumberEnabled(TrmMgnEdit, TrmMovCheckBox->isChecked() || TrmSizCheckBox->isChecked());
    TrmFixCheckBox->setEnabled(TrmSizCheckBox->isChecked());
    const bool fixed = TrmSizCheckBox->isChecked() && TrmFixCheckBox->isChecked();
    setNumberEnabled(TrmWdEdit, fixed);
    setNumberEnabled(TrmHiEdit, fixed);

    const bool both = !AsoExtEdit->text().isEmpty() && !AsoAppEdit->text().isEmpty();
    const bool chosen = ChosenAssociation() != nullptr;
    AsoAddBtn->setEnabled(both);
    // Add needs both an extension and an application; Change also needs a chosen association;
    // Delete needs only the chosen association.
    AsoChgBtn->setEnabled(both && chosen);
    AsoDelBtn->setEnabled(chosen);

    // The size value list is enabled only once a size kind is chosen.
    SizValComboBox->setEnabled(SizSpComboBox->currentIndex() >= 0);

    const bool admin = EnvData && EnvData->IsAdmin;
    // Registering and removing the extension association need administrator rights, and the label
    // explains when they are missing.
    RegExtBtn->setEnabled(admin);
    DelExtBtn->setEnabled(admin);
    AdminLabel->setText(admin ? QString() : QStringLiteral("管理者権限がありません"));

    // The actions of the design tab, the plug-in tab and the export columns.
    const int colorItem = ColListBox->currentRow();
    DisableColAction->setEnabled(colorItem == 18);
    ColButton->setEnabled(colorItem >= 0);
    QListWidgetItem* spiRow = SpiListBox->currentItem();
    // The current row counts only if it is also selected. The configure action then needs a
    // plug-in in range that has a configuration dialog.
    const int spi = spiRow && spiRow->isSelected() ? SpiListBox->currentRow() : -1;
    ConfigSpiAction->setEnabled(SpiManager && spi >= 0 && spi < SpiManager->Plugins.size() &&
                                SpiManager->Plugins[spi]->ConfigurationDlg);
    AddExpItemAction->setEnabled(!ExpItemListBox1->selectedItems().isEmpty());
    DelExpItemAction->setEnabled(!ExpItemListBox2->selectedItems().isEmpty());
    const int focused = ExpItemListBox2->currentRow();
    const bool one = ExpItemListBox2->selectedItems().size() == 1;
    // Moving an export column needs exactly one selected item; with four items, Up needs a focused
    // row of 1..3 and Down a focused row of 0..2.
    UpExpItemAction->setEnabled(one && focused >= 1);
    DowExpItemAction->setEnabled(one && focused >= 0 && focused < ExpItemListBox2->count() - 1);
}

bool TOptionDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FindEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter in the find box runs the search and is consumed, so it never reaches the
        // dialog as a press of the default OK button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunGuarded([this] { FindEditChange(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
