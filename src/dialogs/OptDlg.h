#pragma once

#include "TCanvas.h"
#include "TColor.h"
#include "TFont.h"
#include "TRect.h"
#include "Userfunc_ui.h"
#include "arwline.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QTimer;
class TGroupSampleList;
class TLabeledEdit;
class TMarkList;
class TPageControl;
class TSampleArea;
class TSampleStatusBar;
class TNumberEdits;
class TUpDownButtons;

/** One command the shortcut editor lists: a live action and what the editor shows of it. */
struct TKeyAction {
    QAction* Action = nullptr; // not owned: the window's own action
    QString Category;
    /** The row's name: the caption of a main-window action, the hint of a property-dialog action. */
    QString Caption;
    /** Tool-button image index; -1 for none (never drawn). */
    int ImageIndex = -1;
    QIcon Image;
};

/** A sample image of the design preview: its place on the preview and what its canvas holds. */
struct TSampleImage {
    TRect Bounds; // preview coordinates, right and bottom exclusive
    TPen Pen;
    TBrush Brush;
    TFont Font; // the font colour is the text colour
};

/** Number of colour, font and size items of the design tab. */
inline constexpr int ColorItemCount = 25;
inline constexpr int FontItemCount = 10;
inline constexpr int SizeItemCount = 6;

/**
 * The options dialog: edits the program-wide settings on a copy and writes them into the
 * settings object only on OK. The shortcut keys, the file-type registration, a plug-in folder
 * chosen with its button, the colour dialog's custom colours and the dialog font's effect on the
 * application font act at once.
 *
 * The caller fills MainKeys (the main window's actions) and runs Execute. Tests may call FormShow
 * and then drive the handlers and OkActionExecute directly, or show the dialog without a modal loop.
 */
class TOptionDlg : public QDialog {
    Q_OBJECT

public:
    explicit TOptionDlg(QWidget* parent = nullptr);
    ~TOptionDlg() override;

    /** Shows the dialog modally (FormShow first); true when it was closed with OK. */
    bool Execute();

    /** The main window's actions for the shortcut tab, in list order; set before showing. */
    QList<TKeyAction> MainKeys;
    /** The property dialog's actions (filled by FormShow from the property dialog). */
    QList<TKeyAction> PropKeys;
    /** The file of the active document (empty: none, or untitled); set by the caller before showing. */
    QString CurDocName;

    // ---- Choosers; each defaults to the platform's dialog, tests put stand-ins here ----
    /** A file for the home window or an association: (title, filter, start) -> the file, empty for Cancel. */
    std::function<QString(const QString& title, const QString& filter)> ChooseFile;
    /** A folder: (caption, start) -> the folder, empty for Cancel. */
    std::function<QString(const QString& caption, const QString& start)> ChooseFolder;
    /** A colour: current -> the choice, nothing for Cancel. The colour dialog keeps the settings' custom colours itself. */
    std::function<std::optional<TColor>(TColor current)> ChooseColor;
    /** A font: (current, fixed pitch only) -> the choice, nothing for Cancel. */
    std::function<std::optional<TFont>(const TFont& current, bool fixedOnly)> ChooseFont;
    /** Where the file-type registration writes (the user's data folder unless tests say else). */
    std::function<void(struct TFileAssocTarget&)> AdjustAssocTarget;

    // ---- Frame ----
    TPageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr; // デザイン
    QWidget* TabSheet2 = nullptr; // 断片
    QWidget* TabSheet3 = nullptr; // ショートカット
    QWidget* TabSheet4 = nullptr; // ウィンドウ
    QWidget* TabSheet5 = nullptr; // 表示
    QWidget* TabSheet6 = nullptr; // その他1
    QWidget* TabSheet9 = nullptr; // その他2
    QWidget* TabSheet7 = nullptr; // プラグイン
    QWidget* TabSheet8 = nullptr; // 関連付け
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    TLabeledEdit* FindEdit = nullptr;
    QAction* OkAction = nullptr;
    QAction* AddExpItemAction = nullptr;
    QAction* DelExpItemAction = nullptr;
    QAction* UpExpItemAction = nullptr;
    QAction* DowExpItemAction = nullptr;
    QAction* ConfigSpiAction = nullptr;
    QAction* DisableColAction = nullptr;

    // ---- Design tab (OptDlg_design.cpp) ----
    TSampleArea* SamplePanel = nullptr;
    TGroupSampleList* GrpCheckListBox = nullptr;
    TSampleStatusBar* StatusBar1 = nullptr;
    QListWidget* ColListBox = nullptr;
    QPushButton* ColButton = nullptr;
    QPushButton* DisColBtn = nullptr;
    QComboBox* FontComboBox = nullptr;
    QPushButton* FontButton = nullptr;
    QComboBox* SizSpComboBox = nullptr;
    QComboBox* SizValComboBox = nullptr;
    /** Holders of the preview (see the holder table of the design tab). */
    TSampleImage NrmFrgImage, SelFrgImage, PlateImage;
    TColor SamplePanelColor = clWindow;
    TRect SymLabelBounds;
    TFont SymLabelFont; // colour: SymbolFG
    TRect GrpFrmShapeBounds;
    TPen GrpFrmShapePen; // colour GroupFrame, width GFrameLineWidth
    TFont GrpListFont;   // colour GroupListFG
    TColor GrpListColor = clWindow;
    TFont StatusBarFont;
    TRect GLinePBoxBounds, FLinePBoxBounds;
    TArrowLine GLineSample, FLineSample;
    /** Working colours, sizes and fonts of settings that no preview control holds. */
    struct {
        TColor MapView{}, AreaFrame{}, GroupListOFF{}, GroupLine{}, DataTitle{}, FragLine{}, LineLabel{};
        TColor SelectRect{}, DivLine{}, PosGrid{}, FindExListFG{}, FindExListBG{}, OptFind{};
    } WColor;
    struct {
        int GFrameMaxRnd = 0, GroupListInterLine = 0, FragListInterLine = 0, FindExInterLine = 0, Margin = 0;
    } WSize;
    struct {
        TFont DataTitle, LineLabel, FragList, FindEx, Dialog;
    } WFont;

    /** The colour of colour item 0..24 (its holder's value); 0 for another index. */
    TColor GetItemColor(int item) const;
    /** Stores a colour into the holder of a colour item (the border colour goes to all three samples). */
    void SetItemColor(int item, TColor color);
    /** The holder of font item 0..9. */
    TFont& FontHolder(int item);
    /** The holder value of size item 0..5 (width, roundness, spacing in percent, margin). */
    int SizeHolder(int item) const;
    void SetSizeHolder(int item, int value);
    /** The item heights of the group list sample from its font and spacing. */
    void UpdateGroupListRowHeight();
    /** Draws the sample image's canvas (fill, outline, caption) into an image of its size. */
    QImage RenderSampleImage(const TSampleImage& image, const QString& caption) const;
    /** Where DrawSampleText puts the caption's top-left (upright: (m, m); vertical: (width - m, m)). */
    TPoint SampleTextOrigin(const TSampleImage& image) const;
    /** The plate sample's size for its font and the margin (upright: as wide as the fragment sample). */
    void SizePlateSample();

    void TabSheet1Show();
    void SamplePanelMouseDown(int x, int y);
    void SymLabelClick();
    void GLinePBoxMouseDown(int x, int y);
    void FLinePBoxMouseDown(int x, int y);
    void GrpCheckListBoxClick(int row);
    void StatusBar1Click();
    void FontComboBoxChange();
    void ColButtonClick();
    void FontButtonClick();
    void DisableColActionExecute();
    void SizSpComboBoxChange();
    void SizValComboBoxChange();

    // ---- Tab 断片 ----
    QLineEdit* DefWdEdit = nullptr;
    QLineEdit* DefHiEdit = nullptr;
    QLineEdit* NamWdEdit = nullptr;
    QLineEdit* NamHiEdit = nullptr;
    QLineEdit* ImgR1Edit = nullptr;
    QLineEdit* ImgR2Edit = nullptr;
    TUpDown WdUpDown, HiUpDown, NpWdUpDown, NpHiUpDown, ImgR1UpDown, ImgR2UpDown;
    QComboBox* NewPosCombo = nullptr;
    QComboBox* AwayPosCombo = nullptr;
    QComboBox* MovCsrCombo = nullptr;
    QCheckBox* NoGrpCheckBox = nullptr;
    QCheckBox* AutoExpCheckBox = nullptr;
    QCheckBox* WdWrapCheckBox = nullptr;
    QCheckBox* ImeOnCheckBox = nullptr;
    QCheckBox* AcceptCrCheckBox = nullptr;
    QCheckBox* CrRetKeyCheckBox = nullptr;
    QCheckBox* CtlRetOkCheckBox = nullptr;
    TLabeledEdit* CrStrEdit = nullptr;
    QCheckBox* LnkIconCheckBox = nullptr;
    QCheckBox* LnkRelCheckBox = nullptr;
    QComboBox* ScaleOptComboBox = nullptr;

    // ---- Tab ウィンドウ ----
    QLineEdit* HomeWinEdit = nullptr;
    QPushButton* HomWinBtn = nullptr;
    QPushButton* SetCurHomBtn = nullptr;
    QCheckBox* HomWinMaxCheckBox = nullptr;
    QLineEdit* ScrWdEdit = nullptr;
    QLineEdit* ScrHiEdit = nullptr;
    TUpDown ScrWdUpDown, ScrHiUpDown;
    QCheckBox* ChildMaxCheckBox = nullptr;
    QCheckBox* HideTitleCheckBox = nullptr;
    QCheckBox* RstScrPosCheckBox = nullptr;
    QCheckBox* ActDstWinCheckBox = nullptr;
    QCheckBox* OpenLastCheckBox = nullptr;

    // ---- Tab 表示 ----
    QCheckBox* AlwaysShowCheckBox = nullptr;
    QCheckBox* OnlyNpHideGfrmCheckBox = nullptr;
    QCheckBox* NoNpHideGfrmCheckBox = nullptr;
    QCheckBox* PlateOnGfrmCheckBox = nullptr;
    QComboBox* PlateAlignComboBox = nullptr;
    QComboBox* PlateShapeComboBox = nullptr;
    QCheckBox* GlRightAngCheckBox = nullptr;
    QCheckBox* ImgIsBakCheckBox = nullptr;
    QCheckBox* ShowDstGrpCheckBox = nullptr;
    QCheckBox* MapVSelRctCheckBox = nullptr;
    QCheckBox* FitMapVCheckBox = nullptr;
    TLabeledEdit* MapAlphaEdit = nullptr;

    // ---- Tab その他1 ----
    QCheckBox* AlignCheckBox = nullptr;
    QCheckBox* ShuffleCheckBox = nullptr;
    QLineEdit* ArngPtEdit = nullptr;
    QLineEdit* GridSzEdit = nullptr;
    TUpDown ArngPtUpDown, GridSzUpDown;
    QCheckBox* SnapCheckBox = nullptr;
    QCheckBox* CopyCLineCheckBox = nullptr;
    QCheckBox* PosSortCheckBox = nullptr;
    QCheckBox* NewDropPosCheckBox = nullptr;
    QCheckBox* DropImgCheckBox = nullptr;
    QCheckBox* NewBlkDblClickCheckBox = nullptr;
    QCheckBox* FrmAllSelCheckBox = nullptr;
    QCheckBox* ChgGrpModeCtrlCheckBox = nullptr;
    QCheckBox* RDragScrollCheckBox = nullptr;
    QCheckBox* SelJumpFrgCheckBox = nullptr;
    TLabeledEdit* ScrQtyEdit = nullptr;
    QCheckBox* ShiftHorzCheckBox = nullptr;
    QCheckBox* PrintMonoCheckBox = nullptr;
    QCheckBox* PrintBgCheckBox = nullptr;
    QCheckBox* PrintTimeCheckBox = nullptr;
    QCheckBox* PrintScrSizeCheckBox = nullptr;
    QComboBox* MinPrnLWCombo = nullptr;
    QSlider* JpgQTrackBar = nullptr;
    QLabel* JpgQLabel = nullptr;

    // ---- Tab その他2 ----
    QCheckBox* TrmMovCheckBox = nullptr;
    QCheckBox* TrmSizCheckBox = nullptr;
    QCheckBox* TrmFixCheckBox = nullptr;
    QCheckBox* TrmSavCheckBox = nullptr;
    QLineEdit* TrmMgnEdit = nullptr;
    QLineEdit* TrmWdEdit = nullptr;
    QLineEdit* TrmHiEdit = nullptr;
    TUpDown TrmMgnUpDown, TrmWdUpDown, TrmHiUpDown;
    QCheckBox* ExportUtf8CheckBox = nullptr;
    QListWidget* ExpItemListBox1 = nullptr;
    QListWidget* ExpItemListBox2 = nullptr;
    QGroupBox* RegMtdGroupBox = nullptr;
    QPushButton* RegExtBtn = nullptr;
    QPushButton* DelExtBtn = nullptr;
    QLabel* AdminLabel = nullptr;

    // ---- Tab プラグイン ----
    TLabeledEdit* SpiDirEdit = nullptr;
    QPushButton* SpiRefBtn = nullptr;
    QListWidget* SpiListBox = nullptr;
    QPushButton* ConfSpiBtn = nullptr;
    QCheckBox* UseSpiFirstCheckBox = nullptr;

    // ---- Tab 関連付け ----
    QListWidget* AssociateListBox = nullptr;
    QLineEdit* AsoExtEdit = nullptr;
    QLineEdit* AsoAppEdit = nullptr;
    QPushButton* AsoRefBtn = nullptr;
    QPushButton* AsoAddBtn = nullptr;
    QPushButton* AsoChgBtn = nullptr;
    QPushButton* AsoDelBtn = nullptr;

    // ---- Tab ショートカット (OptDlg_keys.cpp) ----
    QComboBox* ParentCombo = nullptr;
    QListWidget* ShortCutList = nullptr;
    QGroupBox* KeyGroupBox = nullptr;
    QComboBox* KeyComboBox = nullptr;
    QCheckBox* CtrlCheckBox = nullptr;
    QCheckBox* ShiftCheckBox = nullptr;
    QCheckBox* AltCheckBox = nullptr;
    QPushButton* SKChgBtn = nullptr;
    QPushButton* ClrBtn = nullptr;

    /** The settings search's markers (OptDlg_search.cpp). */
    TMarkList* MarkList() const { return mMarkList.get(); }

    // ---- Life cycle and OK (OptDlg.cpp) ----
    /** Loads every control from the settings object (each showing). */
    void FormShow();
    /** Writes every control back into the settings object by its rule, then closes with OK. */
    void OkActionExecute();
    /** The enabling rules kept at idle time. */
    void OkActionUpdate();
    void PageControl1Change();
    void AcceptCrCheckBoxClick();

    // ---- Further tabs (OptDlg_tabs.cpp) ----
    void HomWinBtnClick();
    void SetCurHomBtnClick();
    /**
     * The edit is being left for newFocus: a red edit warns and takes the focus back, unless the
     * focus goes to Cancel or the dialog is closing, so that the user can always leave.
     */
    void NumberEditExit(QLineEdit* edit, QWidget* newFocus);
    void PrintMonoCheckBoxClick();
    void JpgQTrackBarChange();
    void FillExportColumns(const QString& csvFormat);
    QString ExportColumnsFormat() const;
    void AddExpItemActionExecute();
    void DelExpItemActionExecute();
    void UpExpItemActionExecute();
    void DowExpItemActionExecute();
    void FillSpiList(const QString& folder);
    void SpiRefBtnClick();
    void ConfigSpiActionExecute();
    /** The association line chosen in the list (current and selected), or null. */
    QListWidgetItem* ChosenAssociation() const;
    /** Loads the chosen line into the edits; called whenever the chosen line changes. */
    void AssociateListBoxClick();
    void AsoAddBtnClick();
    void AsoChgBtnClick();
    void AsoDelBtnClick();
    void AsoRefBtnClick();
    void RegExtBtnClick();
    void DelExtBtnClick();

    // ---- Shortcut tab (OptDlg_keys.cpp) ----
    void FillShortCutTab();
    void ParentComboClick();
    void ShortCutListClick();
    void SKChgBtnClick();
    void ClrBtnClick();
    /** The live action of a row (main actions first, then the property dialog's). */
    QAction* RowAction(int row) const;

    // ---- Settings search (OptDlg_search.cpp) ----
    void FindEditChange();
    /** The tab marks of the search: 1 for a tab with a hit. */
    QList<int> TabMarks() const;

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFrame();
    void BuildDesignTab();
    void BuildFragmentTab();
    void BuildShortCutTab();
    void BuildWindowTab();
    void BuildViewTab();
    void BuildOther1Tab();
    void BuildOther2Tab();
    void BuildPluginTab();
    void BuildAssociateTab();
    /** A numeric edit with its up-down buttons and the range check on change and on leaving. */
    QWidget* NumericEdit(QLineEdit*& edit, TUpDown& updown, int min, int max, int maxLength = 0);
    void ShowDesignTab();
    void ShowOtherTabs();
    void StoreDesignTab();
    void StoreOtherTabs();
    void ConnectDesignTab();

    std::unique_ptr<TMarkList> mMarkList;
    TNumberEdits* mNumberEdits = nullptr; // the range check of the numeric edits, with their buttons
    QTimer* mIdle = nullptr;
    bool mShowing = false;  // the dialog is being loaded: change handlers run as the loading asks
    int mFontItem = -1;      // chosen font item, -1 for none (kept between showings)
};

/** The one options dialog; created by the shell when first needed, freed with the main window. */
extern TOptionDlg* OptionDlg;

/** The export columns: codes and display names in the order of the list. */
struct TExportColumn {
    const char* Code;
    const char16_t* Name;
};
extern const std::array<TExportColumn, 8> ExportColumns;
