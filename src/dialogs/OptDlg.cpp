// The options dialog: its frame, each showing (FormShow), OK and the idle-time enabling rules.
#include "OptDlg.h"

#include "Envdata.h"
#include "FileAssoc.h"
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
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontDialog>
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

TOptionDlg* OptionDlg = nullptr;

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

/** The integer of a digits-only edit within 1..max, or the fallback when the text holds none. */
int ClampedNumber(const QString& text, int fallback, int max)
{
    std::int32_t value = 0;
    if (!TryParseIniInteger(text, value)) return fallback;
    return std::clamp(value, 1, max);
}

/** The largest number a digits-only edit of this length can hold (a length of 0: no limit). */
int EditMaximum(const QLineEdit* edit)
{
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

    BuildFrame();

    ChooseFile = [this](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, QString(), filter);
    };
    ChooseFolder = [this](const QString& caption, const QString& start) {
        return QFileDialog::getExistingDirectory(this, caption, start);
    };
    ChooseColor = [this](TColor current, QStringList& customColors) -> std::optional<TColor> {
        // The custom colours of the settings ("ColorA=RRGGBB" lines, 0x00BBGGRR values) go to the
        // dialog's sixteen slots and come back from them.
        for (int i = 0; i < customColors.size() && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ToQColor(static_cast<TColor>(customColors[i].section(QLatin1Char('='), 1).toUInt(nullptr, 16))));
        const QColor chosen = QColorDialog::getColor(ToQColor(current), this, QStringLiteral("色の設定"));
        for (int i = 0; i < customColors.size() && i < QColorDialog::customCount(); ++i)
            customColors[i] = customColors[i].section(QLatin1Char('='), 0, 0) + QLatin1Char('=') +
                              QString::asprintf("%06X", static_cast<unsigned>(FromQColor(QColorDialog::customColor(i))));
        if (!chosen.isValid()) return std::nullopt;
        return FromQColor(chosen);
    };
    ChooseFont = [this](const TFont& current, bool fixedOnly) -> std::optional<TFont> {
        bool ok = false;
        QFontDialog::FontDialogOptions options;
        if (fixedOnly) options |= QFontDialog::MonospacedFonts;
        const QFont chosen = QFontDialog::getFont(&ok, current.ToQFont(), this, QStringLiteral("フォント"), options);
        if (!ok) return std::nullopt;
        TFont font = current;
        font.Name = (current.IsVertical() ? QStringLiteral("@") : QString()) + chosen.family();
        font.SetSize(chosen.pointSize() > 0 ? chosen.pointSize() : current.Size());
        font.Style.Bold = chosen.bold();
        font.Style.Italic = chosen.italic();
        font.Style.Underline = chosen.underline();
        font.Style.StrikeOut = chosen.strikeOut();
        return font;
    };

    // The enabling rules follow the controls while the dialog is open.
    mIdle = new QTimer(this);
    mIdle->setInterval(150);
    connect(mIdle, &QTimer::timeout, this, [this] {
        if (isVisible()) RunGuarded([this] { OkActionUpdate(); });
    });
    mIdle->start();
}

TOptionDlg::~TOptionDlg()
{
    // The markers go before the controls they frame.
    mMarkList.reset();
    if (OptionDlg == this) OptionDlg = nullptr;
}

bool TOptionDlg::Execute()
{
    // Centred on the main window at every showing; the dialog keeps no placement of its own.
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    return exec() == QDialog::Accepted;
}

void TOptionDlg::showEvent(QShowEvent* event)
{
    mClosing = false;
    if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
    QDialog::showEvent(event);
}

void TOptionDlg::done(int result)
{
    // A range warning must never hold the dialog open: leaving the edit on the way out is no exit.
    mClosing = true;
    QDialog::done(result);
}

void TOptionDlg::PageControl1Change()
{
    if (QWidget* page = PageControl1->Page(PageControl1->ActivePageIndex()))
        setProperty("HelpContext", page->property("HelpContext"));
    if (PageControl1->Page(PageControl1->ActivePageIndex()) == TabSheet1) TabSheet1Show();
}

void TOptionDlg::FormShow()
{
    if (!EnvData) return;
    mShowing = true;
    FindEdit->clear(); // runs the search with an empty text: no markers, no marked tabs
    FindEditChange();
    PageControl1Change();

    ShowDesignTab();
    ShowOtherTabs();
    FillShortCutTab();
    FillExportColumns(EnvData->CsvFormat);
    mShowing = false;
    TabSheet1Show();
    OkActionUpdate();
}

void TOptionDlg::ShowOtherTabs()
{
    const TEnvData& e = *EnvData;
    auto check = [](QCheckBox* box, bool on) { box->setChecked(on); };

    // 断片
    SetUpDownPos(WdUpDown, e.FrgWidth);
    SetUpDownPos(HiUpDown, e.FrgHeight);
    SetUpDownPos(NpWdUpDown, e.NamWidth);
    SetUpDownPos(NpHiUpDown, e.NamHeight);
    SetUpDownPos(ImgR1UpDown, e.ImgRatio1);
    SetUpDownPos(ImgR2UpDown, e.ImgRatio2);
    NewPosCombo->setCurrentIndex(e.NewPosition - 1);
    AwayPosCombo->setCurrentIndex(e.AwayPosition);
    MovCsrCombo->setCurrentIndex(e.MoveCurosr == CursorIds[0] ? 1 : e.MoveCurosr == CursorIds[1] ? 2 : 0);
    check(NoGrpCheckBox, e.NewNoGroup);
    check(AutoExpCheckBox, e.AutoExpand);
    check(WdWrapCheckBox, e.InputWordWrap);
    check(ImeOnCheckBox, e.IME_On);
    check(AcceptCrCheckBox, e.Accept_CR);
    check(CrRetKeyCheckBox, e.CR_ReturnKey);
    check(CtlRetOkCheckBox, e.OK_CtrlReturn);
    CrStrEdit->setText(e.CR_String);
    check(LnkIconCheckBox, e.LinkIsIcon);
    check(LnkRelCheckBox, e.LinkRelPath);
    ScaleOptComboBox->setCurrentIndex(e.WicScaleOpt);
    AcceptCrCheckBoxClick();

    // ウィンドウ
    HomeWinEdit->setText(e.HomeWindow);
    check(HomWinMaxCheckBox, e.HomWinMaximize);
    SetUpDownPos(ScrWdUpDown, e.DefScrWidth);
    SetUpDownPos(ScrHiUpDown, e.DefScrHeight);
    check(ChildMaxCheckBox, e.ChildWinMaximize);
    check(HideTitleCheckBox, e.HideTitleMenu);
    check(RstScrPosCheckBox, e.RestoreScrPos);
    check(ActDstWinCheckBox, e.ActivateDistWin);
    check(OpenLastCheckBox, e.OpenLastFile);
    SetCurHomBtn->setEnabled(!CurDocName.isEmpty());

    // 表示
    check(AlwaysShowCheckBox, e.AlwaysShowNp);
    check(OnlyNpHideGfrmCheckBox, e.OnlyNpHideGfrm);
    check(NoNpHideGfrmCheckBox, e.NoNpHideGfrm);
    check(PlateOnGfrmCheckBox, e.PlateOnGFrame);
    PlateAlignComboBox->setCurrentIndex(e.PlateAlign);
    PlateShapeComboBox->setCurrentIndex(e.PlateShape);
    check(GlRightAngCheckBox, e.GLineRightAngle);
    check(ImgIsBakCheckBox, e.ImageIsBack);
    check(ShowDstGrpCheckBox, e.ShowDstGrp);
    check(MapVSelRctCheckBox, e.MapViewSelRect);
    check(FitMapVCheckBox, e.FitMapView);
    MapAlphaEdit->setText(QString::asprintf("%i", e.MapAlpha));

    // その他1
    check(AlignCheckBox, e.SpreadAlign);
    check(ShuffleCheckBox, e.SpreadShuffle);
    SetUpDownPos(ArngPtUpDown, e.ArrangePt);
    SetUpDownPos(GridSzUpDown, e.GridSize);
    check(SnapCheckBox, e.SnapGrid);
    check(CopyCLineCheckBox, e.CopyCLine);
    check(PosSortCheckBox, e.ClipPosSort);
    check(NewDropPosCheckBox, e.NewDropPos);
    check(DropImgCheckBox, e.DropImgFile);
    check(NewBlkDblClickCheckBox, e.NewBlankDblClick);
    check(FrmAllSelCheckBox, e.FrameAllSelect);
    check(ChgGrpModeCtrlCheckBox, e.ChgGrpModeCtrl);
    check(RDragScrollCheckBox, e.RDragScroll);
    check(SelJumpFrgCheckBox, e.SelJumpFrg);
    ScrQtyEdit->setText(QString::asprintf("%i", e.WheelScrQty));
    check(ShiftHorzCheckBox, e.WheelShiftHorz);
    check(PrintMonoCheckBox, e.PrintMonochrome);
    check(PrintBgCheckBox, e.PrintBackGr);
    check(PrintTimeCheckBox, e.PrintTime);
    check(PrintScrSizeCheckBox, e.PrintScrSize);
    MinPrnLWCombo->setCurrentIndex(e.FixPrnLWidth);
    JpgQTrackBar->setValue(e.JpegQuality);
    JpgQTrackBarChange();
    PrintMonoCheckBoxClick();

    // その他2
    check(TrmMovCheckBox, e.TrimMovTop);
    check(TrmSizCheckBox, e.TrimScrSize);
    check(TrmFixCheckBox, e.TrimFixSize);
    check(TrmSavCheckBox, e.TrimSaveAs);
    SetUpDownPos(TrmMgnUpDown, e.TrimMargin);
    SetUpDownPos(TrmWdUpDown, e.TrimFixWd);
    SetUpDownPos(TrmHiUpDown, e.TrimFixHi);
    check(ExportUtf8CheckBox, e.ExportUTF8);

    // プラグイン
    FillSpiList(e.SpiDir);
    check(UseSpiFirstCheckBox, e.UseSpiFirst);

    // 関連付け
    AssociateListBox->clear();
    AssociateListBox->addItems(e.AssocList);
    AsoDelBtn->setEnabled(false);

    // The change handlers colour the numeric edits as the loaded values deserve.
    for (QLineEdit* edit : mNumberEdits) NumberEditChange(edit);
}

void TOptionDlg::OkActionExecute()
{
    if (!isVisible() || !EnvData) return;
    StoreDesignTab();
    StoreOtherTabs();
    accept();
}

void TOptionDlg::StoreOtherTabs()
{
    TEnvData& e = *EnvData;
    // A numeric edit is stored only when it holds an integer within its range.
    auto number = [](const TUpDown& updown, std::int32_t& setting) {
        if (!UpDownValueOk(updown)) return;
        if (const auto* edit = qobject_cast<const QLineEdit*>(updown.Associate.data()))
            TryParseIniInteger(edit->text(), setting);
    };

    // 断片
    number(WdUpDown, e.FrgWidth);
    number(HiUpDown, e.FrgHeight);
    number(NpWdUpDown, e.NamWidth);
    number(NpHiUpDown, e.NamHeight);
    number(ImgR1UpDown, e.ImgRatio1);
    number(ImgR2UpDown, e.ImgRatio2);
    e.NewPosition = NewPosCombo->currentIndex() + 1;
    e.AwayPosition = AwayPosCombo->currentIndex();
    const int cursor = MovCsrCombo->currentIndex();
    e.MoveCurosr = cursor == 1 ? CursorIds[0] : cursor == 2 ? CursorIds[1] : 0;
    e.NewNoGroup = NoGrpCheckBox->isChecked();
    e.AutoExpand = AutoExpCheckBox->isChecked();
    e.InputWordWrap = WdWrapCheckBox->isChecked();
    e.IME_On = ImeOnCheckBox->isChecked(); // the property dialog's memo reads it whenever it takes the focus
    e.Accept_CR = AcceptCrCheckBox->isChecked();
    e.CR_ReturnKey = CrRetKeyCheckBox->isChecked();
    e.OK_CtrlReturn = CtlRetOkCheckBox->isChecked();
    e.CR_String = CrStrEdit->text();
    e.LinkIsIcon = LnkIconCheckBox->isChecked();
    e.LinkRelPath = LnkRelCheckBox->isChecked();
    e.WicScaleOpt = ScaleOptComboBox->currentIndex();

    // ウィンドウ
    e.HomeWindow = HomeWinEdit->text();
    e.HomWinMaximize = HomWinMaxCheckBox->isChecked();
    number(ScrWdUpDown, e.DefScrWidth);
    number(ScrHiUpDown, e.DefScrHeight);
    e.ChildWinMaximize = ChildMaxCheckBox->isChecked();
    e.HideTitleMenu = HideTitleCheckBox->isChecked();
    e.RestoreScrPos = RstScrPosCheckBox->isChecked();
    e.ActivateDistWin = ActDstWinCheckBox->isChecked();
    e.OpenLastFile = OpenLastCheckBox->isChecked();

    // 表示. The map's opacity keeps within 1..255: 0 or more than a byte would hide the map.
    e.AlwaysShowNp = AlwaysShowCheckBox->isChecked();
    e.OnlyNpHideGfrm = OnlyNpHideGfrmCheckBox->isChecked();
    e.NoNpHideGfrm = NoNpHideGfrmCheckBox->isChecked();
    e.PlateOnGFrame = PlateOnGfrmCheckBox->isChecked();
    e.PlateAlign = PlateAlignComboBox->currentIndex();
    e.PlateShape = PlateShapeComboBox->currentIndex();
    e.GLineRightAngle = GlRightAngCheckBox->isChecked();
    e.ImageIsBack = ImgIsBakCheckBox->isChecked();
    e.ShowDstGrp = ShowDstGrpCheckBox->isChecked();
    e.MapViewSelRect = MapVSelRctCheckBox->isChecked();
    e.FitMapView = FitMapVCheckBox->isChecked();
    e.MapAlpha = ClampedNumber(MapAlphaEdit->text(), 255, 255);

    // その他1. A wheel step of 0 would stop wheel scrolling.
    e.SpreadAlign = AlignCheckBox->isChecked();
    e.SpreadShuffle = ShuffleCheckBox->isChecked();
    number(ArngPtUpDown, e.ArrangePt);
    number(GridSzUpDown, e.GridSize);
    e.SnapGrid = SnapCheckBox->isChecked();
    e.CopyCLine = CopyCLineCheckBox->isChecked();
    e.ClipPosSort = PosSortCheckBox->isChecked();
    e.NewDropPos = NewDropPosCheckBox->isChecked();
    e.DropImgFile = DropImgCheckBox->isChecked();
    e.NewBlankDblClick = NewBlkDblClickCheckBox->isChecked();
    e.FrameAllSelect = FrmAllSelCheckBox->isChecked();
    e.ChgGrpModeCtrl = ChgGrpModeCtrlCheckBox->isChecked();
    e.RDragScroll = RDragScrollCheckBox->isChecked();
    e.SelJumpFrg = SelJumpFrgCheckBox->isChecked();
    e.WheelScrQty = ClampedNumber(ScrQtyEdit->text(), 16, EditMaximum(ScrQtyEdit));
    e.WheelShiftHorz = ShiftHorzCheckBox->isChecked();
    e.PrintMonochrome = PrintMonoCheckBox->isChecked();
    e.PrintBackGr = PrintBgCheckBox->isChecked();
    e.PrintTime = PrintTimeCheckBox->isChecked();
    e.PrintScrSize = PrintScrSizeCheckBox->isChecked();
    e.FixPrnLWidth = MinPrnLWCombo->currentIndex();
    e.JpegQuality = JpgQTrackBar->value();

    // その他2
    e.TrimMovTop = TrmMovCheckBox->isChecked();
    e.TrimScrSize = TrmSizCheckBox->isChecked();
    e.TrimFixSize = TrmFixCheckBox->isChecked();
    e.TrimSaveAs = TrmSavCheckBox->isChecked();
    number(TrmMgnUpDown, e.TrimMargin);
    number(TrmWdUpDown, e.TrimFixWd);
    number(TrmHiUpDown, e.TrimFixHi);
    e.ExportUTF8 = ExportUtf8CheckBox->isChecked();
    e.CsvFormat = ExportColumnsFormat();

    // プラグイン: a changed folder (compared exactly) brings a new plug-in manager.
    if (SpiDirEdit->text() != e.SpiDir) {
        e.SpiDir = SpiDirEdit->text();
        delete SpiManager;
        SpiManager = nullptr;
        SpiManager = new TSpiManager(e.SpiDir);
    }
    e.UseSpiFirst = UseSpiFirstCheckBox->isChecked();

    // 関連付け: the icons cached by extension may now belong to other programs.
    e.AssocList.clear();
    for (int i = 0; i < AssociateListBox->count(); ++i) e.AssocList.append(AssociateListBox->item(i)->text());
    e.ExtIconCache.clear();
}

void TOptionDlg::AcceptCrCheckBoxClick()
{
    const bool on = AcceptCrCheckBox->isChecked();
    CrRetKeyCheckBox->setEnabled(on);
    CrStrEdit->setEnabled(on);
}

void TOptionDlg::OkActionUpdate()
{
    CtlRetOkCheckBox->setEnabled(CrRetKeyCheckBox->isChecked());

    auto setNumberEnabled = [this](QLineEdit* edit, bool on) {
        edit->setEnabled(on);
        for (auto* buttons : findChildren<TUpDownButtons*>())
            if (buttons->property("edit").value<QObject*>() == edit) buttons->setEnabled(on);
    };
    setNumberEnabled(TrmMgnEdit, TrmMovCheckBox->isChecked() || TrmSizCheckBox->isChecked());
    TrmFixCheckBox->setEnabled(TrmSizCheckBox->isChecked());
    const bool fixed = TrmSizCheckBox->isChecked() && TrmFixCheckBox->isChecked();
    setNumberEnabled(TrmWdEdit, fixed);
    setNumberEnabled(TrmHiEdit, fixed);

    const bool both = !AsoExtEdit->text().isEmpty() && !AsoAppEdit->text().isEmpty();
    const bool chosen = AssociateListBox->currentRow() >= 0 && AssociateListBox->currentItem() &&
                        AssociateListBox->currentItem()->isSelected();
    AsoAddBtn->setEnabled(both);
    AsoChgBtn->setEnabled(both && chosen);
    AsoDelBtn->setEnabled(chosen);

    SizValComboBox->setEnabled(SizSpComboBox->currentIndex() >= 0);

    const bool admin = EnvData && EnvData->IsAdmin;
    RegExtBtn->setEnabled(admin);
    DelExtBtn->setEnabled(admin);
    AdminLabel->setText(admin ? QString() : QStringLiteral("管理者権限がありません"));

    // The actions of the design tab, the plug-in tab and the export columns.
    const int colorItem = ColListBox->currentRow();
    DisableColAction->setEnabled(colorItem == 18);
    ColButton->setEnabled(colorItem >= 0);
    QListWidgetItem* spiRow = SpiListBox->currentItem();
    const int spi = spiRow && spiRow->isSelected() ? SpiListBox->currentRow() : -1;
    ConfigSpiAction->setEnabled(SpiManager && spi >= 0 && spi < SpiManager->Plugins.size() &&
                                SpiManager->Plugins[spi]->ConfigurationDlg);
    AddExpItemAction->setEnabled(!ExpItemListBox1->selectedItems().isEmpty());
    DelExpItemAction->setEnabled(!ExpItemListBox2->selectedItems().isEmpty());
    const int focused = ExpItemListBox2->currentRow();
    const bool one = ExpItemListBox2->selectedItems().size() == 1;
    UpExpItemAction->setEnabled(one && focused >= 1);
    DowExpItemAction->setEnabled(one && focused >= 0 && focused < ExpItemListBox2->count() - 1);
}

bool TOptionDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only the user moving on counts; the focus that a message box or another window takes does not.
        if (edit && mNumberEdits.contains(edit) &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
             reason == Qt::ShortcutFocusReason)) {
            // Judged once the new focus is known: the Cancel button must get through.
            QTimer::singleShot(0, this, [this, edit = QPointer<QLineEdit>(edit)] {
                if (edit) RunGuarded([&] { NumberEditExit(edit, QApplication::focusWidget()); });
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}
