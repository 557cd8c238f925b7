#pragma once

#include "DocHooks.h"
#include "TColor.h"
#include "TFont.h"
#include "Userfunc_ui.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QRadioButton;
class QWidget;
class TCanvas;
class TFragment;
class TFragSet;
class TPropMemo;
class TUpDownButtons;

// The line count and the width fit (CountTextLinesWith, FitTextWidthWith) are the fragment's own, in Fragment.h.

/**
 * The fragment property dialog: makes a new fragment, edits one fragment, or edits the whole
 * selection ("multi mode", where only the fields the user changes are written).
 *
 * A caller fills a TPropDlgRequest and calls Execute (or ExecutePropDlg); on OK the dialog takes
 * one undo snapshot and writes into the document itself. Tests may use Prepare and then drive
 * the handlers and the OK and Cancel steps directly, without a modal loop.
 */
class TFrgPropDlg : public QDialog {
    Q_OBJECT

public:
    explicit TFrgPropDlg(QWidget* parent = nullptr);
    ~TFrgPropDlg() override;

    /** Takes the request, prepares the dialog and runs it modally; true when closed with OK. */
    bool Execute(const TPropDlgRequest& request);
    /** Takes the request and prepares the controls (FormShow) without showing; false without a document. */
    bool Prepare(const TPropDlgRequest& request);

    // ---- Mode, change flags and request fields ----
    bool MultiMode = false;     // the dialog edits every selected fragment
    bool ChgGroup = false;      // multi mode: fields the user changed
    bool ChgWidth = false;
    bool ChgHeight = false;
    bool ChgTextColor = false;
    bool ChgBackColor = false;
    TFragSet* Doc = nullptr;          // borrowed: the document; null until the first request
    TFragment* TargetFrag = nullptr;  // borrowed: the fragment to edit, or null
    bool NewFrag = false;             // make a new fragment
    bool PosGiven = false;            // PosX, PosY: top-left of the new fragment, client coordinates
    int PosX = 0;
    int PosY = 0;
    bool LinkGiven = false;           // LinkText is the new fragment's link
    QString LinkText;                 // absolute path or URL
    bool GroupGiven = false;          // GroupNo and GroupPath are given
    int GroupNo = 0;                  // group to preselect, 0 = none
    std::array<int, 6> GroupPath{0, -1, -1, -1, -1, -1}; // memberships of the new fragment, innermost first
    bool MakePlate = false;           // the new fragment is its group's name plate
    int Kind = 1;                     // 1 text card, 2 name plate, 3 symbol, 4 image

    /** The fragment edited in single mode (fixed at the showing), null otherwise. */
    TFragment* EditFrag() const { return mEditFrag; }
    /** The memo's text colour and background as the fragment will get them (0x00BBGGRR or clNone). */
    TColor MemoFontColor() const { return mMemoFG; }
    TColor MemoColor() const { return mMemoBG; }
    const TFont& MemoFont() const { return mMemoFont; }

    // ---- Controls ----
    QComboBox* GroupComboBox = nullptr;
    TPropMemo* Memo1 = nullptr;
    QGroupBox* TypeGroupBox = nullptr;
    QRadioButton* NormalRadioBtn = nullptr;
    QRadioButton* PlateRadioBtn = nullptr;
    QRadioButton* SymbolRadioBtn = nullptr;
    QRadioButton* ImageRadioBtn = nullptr;
    QGroupBox* SizeGroupBox = nullptr;
    QLineEdit* FrgWdEdit = nullptr;
    QLabel* FrgWdLabel = nullptr;
    TUpDown WdUpDown;
    TUpDownButtons* WdUpDownBtns = nullptr;
    QPushButton* FitWdBtn = nullptr;
    QLabel* SizePer_Label = nullptr;
    QLineEdit* FrgHiEdit = nullptr;
    QLabel* FrgHiLabel = nullptr;
    TUpDown HiUpDown;
    TUpDownButtons* HiUpDownBtns = nullptr;
    QPushButton* FitHiBtn = nullptr;
    QFrame* FitShape = nullptr;
    QGroupBox* ColGroupBox = nullptr;
    QPushButton* CharColorBtn = nullptr;
    QPushButton* BackColorBtn = nullptr;
    QCheckBox* TrnsChkBox = nullptr;
    QGroupBox* LinkGrpBox = nullptr;
    QLineEdit* LinkNameEdit = nullptr;
    QPushButton* LinkRefBtn = nullptr;
    QPushButton* LnkExBtn = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // ---- Actions (ActionList1, in list order; shortcuts live in the settings section "ShortCut2") ----
    QAction* OkAction = nullptr;
    QAction* TypeFrgAction = nullptr;
    QAction* TypePltAction = nullptr;
    QAction* TypeSymAction = nullptr;
    QAction* TypeImgAction = nullptr;
    QAction* FitWdAction = nullptr;
    QAction* FitHiAction = nullptr;
    QAction* CharColAction = nullptr;
    QAction* BackColAction = nullptr;
    QAction* RefLinkAction = nullptr;
    QAction* GetLnkInfAction = nullptr;
    /** Every action, in list order. */
    QList<QAction*> ActionList1() const;

    /**
     * The colour chooser of the colour actions: gets the current colour, returns the choice or
     * nothing for Cancel. Defaults to the colour dialog with the custom colours of the settings;
     * tests put a stand-in here.
     */
    std::function<std::optional<TColor>(TColor)> ChooseColor;

    // ---- Event handlers (PropDlg.cpp, PropDlg_show.cpp) ----
    /** Prepares the controls for the request held; false (and nothing else) without a document. */
    bool FormShow();
    /** Forgets the one-time request fields and stores the placement. */
    void FormClose();
    void GroupComboBoxChange();
    void TrnsChkBoxClick();
    void TypeFrgActionExecute();
    void TypePltActionExecute();
    void TypeSymActionExecute();
    void TypeImgActionExecute();
    void CharColActionExecute();
    void BackColActionExecute();
    void RefLinkActionExecute();
    /** A file chosen by the file chooser: into the link box, its folder remembered; a metafile ticks the transparency box. */
    void LinkChosen(const QString& file, bool image);
    void GetLnkInfActionExecute();
    /** Shows the link-information items that fit the link box's text. */
    void PopupMenu1Popup();
    /** One link-information item (a TLinkInfoItem): its text replaces the memo's selection. */
    void LinkInfoItemClick(int item);
    /** The enabling rules of every action (run after each change and while the dialog is idle). */
    void UpdateActions();
    /** The dialog keys; true when the key was handled here. */
    bool DialogKey(QWidget* focused, int key, Qt::KeyboardModifiers modifiers);
    /** Files dropped on the dialog: the first path becomes the link. */
    void DropFiles(const QStringList& paths);
    /** Dropped data: its local files go to DropFiles. */
    void DropMime(const QMimeData* mime);
    /** Replaces the memo's selection (at the caret when none) with text. */
    void InsertMemoText(const QString& text);

    // ---- Text fitting (PropDlg_fit.cpp) ----
    void Memo1Change();
    void FrgWdEdit_Change();
    void FrgHiEditChange();
    void FitWdActionExecute();
    void FitHiActionExecute();
    /** The width fit; andHeight: the height then follows the text (Shift or Ctrl held on the button). */
    void FitWidth(bool andHeight);
    /** The height fit; andWidth: the width then shrinks to the text. */
    void FitHeight(bool andWidth);
    /** Lines the text needs at width columns, measured with the canvas's font (settings Accept_CR, FrgHeight). */
    static int CountTextLines(TCanvas& canvas, const QString& text, int width);
    /** The narrowest width without wrapping (0 for none); one more for a one-line card with a link mark. */
    int FitTextWidth(TCanvas& canvas, const QString& text, int height, int width) const;

    // ---- Applying (PropDlg_apply.cpp) ----
    /** Writes the dialog into the document after one undo snapshot and closes with OK (when enabled). */
    void OkActionExecute();

    /** The group the group list shows: 1..100, 0 for no group, -1 when no item is chosen. */
    int ChosenGroup() const;
    /** Whether a name plate may be written for group g now (a group without another plate). */
    bool PlateAllowed(int g) const;

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    void BuildActions();
    void BuildLinkMenu();
    void ShowNew(TFragment* p);
    void ShowSingle(TFragment* p);
    void ShowMulti();
    void SetMemoFont(const TFont& font);
    void SetMemoColors(TColor fg, TColor bg);
    void SetEditColor(QWidget* edit, TColor color);
    void SetKindButton(int kind);
    /** Sets Kind and the memo, sizes and colours of a kind (the type actions' common part). */
    void ApplyKind(int kind, const TFont& font, TColor fg, TColor bg, int maxWidth, int width, int height);
    void LayoutByKind();
    void KindKey(QRadioButton* focused, bool down);
    TCanvas& MeasureCanvas(int kind);
    /** The document window's background colour (the window colour without a window). */
    TColor SheetColor() const;
    QString LinkForEdit(const QString& link) const;
    void ApplyNew(int g, int w, int h);
    void ApplySingle(TFragment* p, int g, int w, int h);
    void ApplyMulti(int g, int w, int h);

    TFragment* mEditFrag = nullptr; // borrowed: the fragment of single mode
    TColor mMemoFG = clWindowText;
    TColor mMemoBG = clWindow;
    TFont mMemoFont;
    int mImageFilterIndex = 1;      // the choosers' filter indexes (1-based) last used
    int mLinkFilterIndex = 1;
    int mLoading = 0;               // > 0 while the showing sets controls: change handlers wait
    std::unique_ptr<TCanvas> mScratchCanvas; // measures text when the document has no window
    std::unique_ptr<QImage> mScratchImage;
};

/** The one dialog, created at start-up by the shell (ExecutePropDlg makes it when missing). */
extern TFrgPropDlg* FrgPropDlg;

/** Shows the property dialog modally for the request; true when it was closed with OK. */
bool ExecutePropDlg(const TPropDlgRequest& request);

/** A CR LF text with every CR LF replaced by crString (line breaks vanish when it is empty). */
QString CrLfToCrString(const QString& text, const QString& crString);
/** A stored text with every crString (when not empty) turned back into CR LF. */
QString CrStringToCrLf(const QString& text, const QString& crString);
