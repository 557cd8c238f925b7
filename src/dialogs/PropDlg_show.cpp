// Showing the property dialog in its three modes, and the kind actions.
#include "PropDlg.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "PropMemo.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "UpDownButtons.h"
#include "inistore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Keeps the change handlers quiet while the showing sets the controls.
class TLoading {
public:
    // The counter rises on entry and falls on every exit, early returns included, so mLoading
    // stays balanced even when showings nest.
    explicit TLoading(int& counter) : mCounter(counter) { ++mCounter; }
    ~TLoading() { --mCounter; }
    TLoading(const TLoading&) = delete;
    TLoading& operator=(const TLoading&) = delete;

private:
    int& mCounter;
};

// Item of the group list for group g (0..100): item g - 1, item 100 for no group.
int GroupItem(int g)
{
    // For example, g = 5 gives item 4 and g = 0 gives item MaxGroupNo, the no-group entry that
    // FormShow adds after the numbered groups.
    return g == 0 ? MaxGroupNo : g - 1;
}

} // namespace

bool TFrgPropDlg::FormShow()
{
    // The placement is restored before the document check, so it is set even when the dialog
    // refuses to show; the default place is 100 pixels right of and below the owner.
    const QPoint main = OwnerPlace(parentWidget());
    const QSize least = minimumSizeHint();
    if (EnvData && IniStore)
        EnvData->LoadFormPos(QStringLiteral("FrgPropDlg"), this, main.x() + 100, main.y() + 100, least.width(),
                             least.height());
    // A read-only document cannot keep a change: the dialog refuses it rather than lose the edit.
    if (!Doc || Doc->ReadOnly) return false;

    // The guard lives until FormShow returns, covering the mode showings below.
    TLoading loading(mLoading);
    // The same rule as OkActionExecute: the given target, else the single selected fragment; null
    // leads to multi mode unless a new fragment is made.
    TFragment* p = TargetFrag ? TargetFrag : Doc->SingleSelected();
    // Cleared first so new and multi mode report no edited fragment left over from an earlier
    // showing.
    mEditFrag = nullptr;

    GroupComboBox->clear();
    // The list holds the groups 1..MaxGroupNo in order and then the no-group entry, matching
    // GroupItem; a group without a name is shown by its number, padded to two places.
    for (int g = 1; g <= MaxGroupNo; ++g) {
        QString name;
        Doc->GrpInfs->GetGroupName(g, &name);
        GroupComboBox->addItem(name.isEmpty() ? QStringLiteral("グループ%1").arg(g, 2) : name);
    }
    GroupComboBox->addItem(QStringLiteral("無所属"));
    GroupComboBox->setEnabled(true);

    // Undoes the greyed backgrounds that a previous multi-mode showing may have left.
    for (QWidget* w : {static_cast<QWidget*>(GroupComboBox), static_cast<QWidget*>(FrgWdEdit),
                       static_cast<QWidget*>(FrgHiEdit), static_cast<QWidget*>(LinkNameEdit)})
        SetEditColor(w, clWindow);
    BackColorBtn->setText(QStringLiteral("背景"));
    CharColorBtn->setText(QStringLiteral("文字"));
    Memo1->SetMaxLength(2000);
    Memo1->setLineWrapMode(EnvData->InputWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Memo1->setReadOnly(false);
    FitShape->hide();

    // NewFrag wins even with a fragment selected; ShowNew then uses p only to take over its
    // colours when it is a text card.
    if (NewFrag) ShowNew(p);
    else if (p) ShowSingle(p);
    else ShowMulti();

    // The memo always shows horizontal text.
    SetMemoFont(mMemoFont);
    // In multi mode the memo is read-only, so the caret stays put.
    if (!Memo1->isReadOnly()) Memo1->CaretToEnd();
    UpdateActions();
    return true;
}

void TFrgPropDlg::ShowNew(TFragment* p)
{
    setWindowTitle(QStringLiteral("新規断片の作成"));
    // The group is the current one unless NewNoGroup is set; a given GroupNo of 0 or more
    // overrides it, and a number that is not a group slot becomes 0.
    int g = EnvData->NewNoGroup ? 0 : Doc->CurrentGroup();
    if (GroupGiven && GroupNo >= 0) g = GroupNo;
    if (!IsGroupSlot(g)) g = 0;
    GroupComboBox->setCurrentIndex(GroupItem(g));
    // Without a given group the new fragment starts in the chosen group alone, never in the
    // outer groups of an earlier request.
    if (!GroupGiven) GroupPath = {g, -1, -1, -1, -1, -1};

    MultiMode = false;
    if (MakePlate) {
        TypePltActionExecute();
    } else {
        TypeFrgActionExecute();
        if (p && p->Kind == fkText) SetMemoColors(p->FG, p->BG);
    }
    Memo1->SetText(QString());
    Memo1->setReadOnly(false);
    // The link is one-time: cleared after use so a later showing starts with an empty link box.
    if (LinkGiven) {
        LinkNameEdit->setText(LinkForEdit(LinkText));
        LinkGiven = false;
    } else {
        LinkNameEdit->clear();
    }
}

void TFrgPropDlg::ShowSingle(TFragment* p)
{
    mEditFrag = p;
    setWindowTitle(QStringLiteral("プロパティ   - [ID:%1]").arg(p->ID));
    // A membership outside the group slots shows as the no-group entry.
    GroupComboBox->setCurrentIndex(IsGroupSlot(p->Groups[0]) ? GroupItem(p->Groups[0]) : MaxGroupNo);

    Kind = p->Kind;
    TColor bg = p->BG;
    // The memo background follows the kind: an image uses the window colour (its own BG is shown
    // as the transparency tick), a symbol the sheet colour, the others the fragment's background.
    switch (Kind) {
    case fkImage:
        SetKindButton(fkImage);
        TrnsChkBox->setTristate(false);
        TrnsChkBox->setChecked(p->BG == clNone);
        mMemoFont = Doc->FontFrg;
        bg = clWindow;
        break;
    case fkSymbol:
        SetKindButton(fkSymbol);
        mMemoFont = Doc->FontSym;
        bg = SheetColor();
        break;
    case fkPlate:
        SetKindButton(fkPlate);
        mMemoFont = Doc->FontNam;
        break;
    default:
        SetKindButton(fkText);
        mMemoFont = Doc->FontFrg;
        break;
    }
    // Symbols may be up to 1000 wide, other kinds 40.
    WdUpDown.Max = SymbolRadioBtn->isChecked() ? 1000 : 40;
    SetMemoColors(p->FG, bg);
    // The stored text is shown with CR LF breaks; ApplySingle compares with this same conversion
    // to tell whether the user changed it.
    Memo1->SetText(CrStringToCrLf(p->TX, EnvData->CR_String));
    Memo1->setReadOnly(false);
    SetUpDownPos(WdUpDown, p->WD);
    SetUpDownPos(HiUpDown, p->HI);
    LinkNameEdit->setText(LinkForEdit(p->LK));
    MultiMode = false;
    // Called directly so the height follows the text and the height edit's red mark is set for the
    // loaded values.
    Memo1Change();
    FrgHiEditChange();
}

void TFrgPropDlg::ShowMulti()
{
    setWindowTitle(QStringLiteral("プロパティ"));
    mMemoFont = Doc->FontFrg;
    SetMemoColors(clGrayText, clBtnFace);
    Memo1->SetText(QStringLiteral("\r\n *** 内容は編集できません ***"));
    Memo1->setReadOnly(true);
    LinkNameEdit->clear();
    SetEditColor(LinkNameEdit, clBtnFace);

    QList<TFragment*> selected;
    for (TFragment* f : std::as_const(*Doc->Frags))
        if (f->Selected) selected.append(f);

    // The kind is the first fragment's, falling back to a text card when any differs, e.g. image
    // and image stays image, image and symbol gives a text card; an empty selection keeps the
    // previous Kind.
    if (!selected.isEmpty()) {
        Kind = selected.first()->Kind;
        for (const TFragment* f : std::as_const(selected))
            if (f->Kind != Kind) Kind = fkText;
    }
    SetKindButton(Kind == fkImage || Kind == fkSymbol || Kind == fkPlate ? Kind : fkText);
    // An image selection shows "*.*" in the link box.
    if (Kind == fkImage) LinkNameEdit->setText(QStringLiteral("*.*"));
    WdUpDown.Max = SymbolRadioBtn->isChecked() ? 1000 : 40;

    const int common = Doc->CommonGroup();
    // -1 means the selection shares no group: no item is chosen and the list is greyed, so
    // ChosenGroup gives -1 until the user picks one.
    if (common == -1) {
        GroupComboBox->setCurrentIndex(-1);
        SetEditColor(GroupComboBox, clBtnFace);
    } else {
        GroupComboBox->setCurrentIndex(GroupItem(common));
    }

    // A colour is common when every fragment that has one (not clNone) agrees.
    auto commonColor = [&selected](TColor TFragment::*field) -> std::optional<TColor> {
        std::optional<TColor> seen;
        for (const TFragment* f : std::as_const(selected)) {
            const TColor c = f->*field;
            if (c == clNone) continue;
            if (seen && *seen != c) return std::nullopt;
            seen = c;
        }
        return seen;
    };
    const std::optional<TColor> fg = commonColor(&TFragment::FG);
    const std::optional<TColor> bg = commonColor(&TFragment::BG);
    TColor memoBG = clBtnFace;
    // Images show the transparency box partly ticked for a mixed state; their background colours
    // are not shown in the memo.
    if (Kind == fkImage) {
        TrnsChkBox->setTristate(true);
        TrnsChkBox->setCheckState(Qt::PartiallyChecked);
    } else if (bg) {
        memoBG = *bg;
    }
    SetMemoColors(fg ? *fg : clGrayText, memoBG);

    // The edits show the largest width and height, at least 1, greyed until the user edits them
    // and FrgWdEdit_Change or FrgHiEditChange sets the Chg flag.
    int w = 1, h = 1;
    for (const TFragment* f : std::as_const(selected)) {
        w = std::max(w, f->WD);
        h = std::max(h, f->HI);
    }
    SetUpDownPos(WdUpDown, w);
    SetUpDownPos(HiUpDown, h);
    SetEditColor(FrgWdEdit, clBtnFace);
    SetEditColor(FrgHiEdit, clBtnFace);

    // The flags are cleared only after all controls are set, so only the user's later edits count
    // as changes.
    MultiMode = true;
    ChgGroup = ChgWidth = ChgHeight = ChgTextColor = ChgBackColor = false;
}

// ---- Kind actions ----

void TFrgPropDlg::ApplyKind(int kind, const TFont& font, TColor fg, TColor bg, int maxWidth, int width, int height)
{
    // Kind is set first so the change rules run by the edits see the new kind; the width limit is
    // set before the width so the value falls inside the new range.
    Kind = kind;
    SetKindButton(kind);
    mMemoFont = font;
    SetMemoFont(font);
    SetMemoColors(fg, bg);
    WdUpDown.Max = maxWidth;
    // Writing the edits runs their change rules (a symbol's width then follows its text).
    SetUpDownPos(WdUpDown, width);
    SetUpDownPos(HiUpDown, height);
    FrgHiEditChange();
    UpdateActions();
}

void TFrgPropDlg::TypeFrgActionExecute()
{
    if (!Doc) return;
    // After the defaults, Memo1Change lets the height grow to fit the text already typed; focus
    // moves only while the dialog is visible, which it is not yet during FormShow.
    ApplyKind(fkText, Doc->FontFrg, EnvData->DefFrgFG, EnvData->DefFrgBG, 40, EnvData->FrgWidth, EnvData->FrgHeight);
    Memo1Change();
    FrgHiEditChange();
    if (!Memo1->isReadOnly() && isVisible()) Memo1->setFocus();
}

void TFrgPropDlg::TypePltActionExecute()
{
    if (!Doc) return;
    ApplyKind(fkPlate, Doc->FontNam, EnvData->NamFrgFG, EnvData->NamFrgBG, 40, EnvData->NamWidth, EnvData->NamHeight);
}

void TFrgPropDlg::TypeSymActionExecute()
{
    if (!Doc) return;
    // A symbol starts 1 by 1 on the sheet colour; its width then follows its text through
    // Memo1Change.
    ApplyKind(fkSymbol, Doc->FontSym, EnvData->SymbolFG, SheetColor(), 1000, 1, 1);
}

void TFrgPropDlg::TypeImgActionExecute()
{
    if (!Doc) return;
    ApplyKind(fkImage, Doc->FontFrg, clWindowText, clWindow, 40, EnvData->ImgRatio1, EnvData->ImgRatio2);
}

void TFrgPropDlg::SetKindButton(int kind)
{
    switch (kind) {
    case fkPlate: PlateRadioBtn->setChecked(true); break;
    case fkSymbol: SymbolRadioBtn->setChecked(true); break;
    case fkImage: ImageRadioBtn->setChecked(true); break;
    default: NormalRadioBtn->setChecked(true); break;
    }
    LayoutByKind();
}

// ---- Look of the memo and the edits ----

void TFrgPropDlg::SetMemoFont(const TFont& font)
{
    TFont shown = font;
    // A vertical font is shown by its face name, so the memo always shows horizontal text.
    if (shown.IsVertical()) shown.Name = shown.FaceName();
    Memo1->setFont(shown.ToQFont());
}

void TFrgPropDlg::SetMemoColors(TColor fg, TColor bg)
{
    mMemoFG = fg;
    mMemoBG = bg;
    QPalette palette = Memo1->palette();
    // clNone is shown with the window colours, while mMemoFG and mMemoBG keep clNone for writing
    // into the fragment.
    palette.setColor(QPalette::Text, ToQColor(fg == clNone ? clWindowText : fg));
    palette.setColor(QPalette::Base, ToQColor(bg == clNone ? clWindow : bg));
    Memo1->setPalette(palette);
}

void TFrgPropDlg::SetEditColor(QWidget* edit, TColor color)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ToQColor(color));
    palette.setColor(QPalette::Button, ToQColor(color));
    edit->setPalette(palette);
}

TColor TFrgPropDlg::SheetColor() const
{
    return Doc && Doc->Owner ? Doc->Owner->Color() : clWindow;
}

TCanvas& TFrgPropDlg::MeasureCanvas(int kind)
{
    // Without a document window, a canvas on a 1-by-1 image is made once and kept for later
    // measuring.
    TCanvas* canvas = Doc && Doc->Owner ? Doc->Owner->Canvas : nullptr;
    if (!canvas) {
        if (!mScratchCanvas) {
            mScratchImage = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
            mScratchCanvas = std::make_unique<TCanvas>(mScratchImage.get());
        }
        canvas = mScratchCanvas.get();
    }
    // The font is set on every call, so each measurement uses the given kind's font; without a
    // document the canvas keeps its previous font.
    if (Doc) canvas->Font = kind == fkSymbol ? Doc->FontSym : kind == fkPlate ? Doc->FontNam : Doc->FontFrg;
    return *canvas;
}
