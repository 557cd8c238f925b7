// Keeping the width and height of the edited fragment in step with its text.
#include "PropDlg.h"

#include "Envdata.h"
#include "Fragment.h"
#include "Fragset.h"
#include "PropMemo.h"
#include "TCanvas.h"
#include "UpDownButtons.h"
#include "Userfunc_draw.h"
#include "Userfunc_text.h"

#include <QLineEdit>
#include <QRadioButton>
#include <cstdlib>

namespace {

// The edit's number; 1 when it holds none.
int EditInt(const QLineEdit* edit)
{
    return IniStrToIntDef(edit->text(), 1);
}

bool FitKeysHeld()
{
    return IsKeyDown(0x10) || IsKeyDown(0x11);
}

} // namespace

int TFrgPropDlg::CountTextLines(TCanvas& canvas, const QString& text, int width)
{
    return ::CountTextLines(canvas, text, width);
}

int TFrgPropDlg::FitTextWidth(TCanvas& canvas, const QString& text, int height, int width) const
{
    int w = FitTextWidthWith([&canvas](const QString& t) { return canvas.TextWidth(t); }, text,
                             std::abs(canvas.Font.Height()), width, EnvData->Accept_CR);
    // Room for the link mark beside a one-line card.
    if (height == 1 && w > 0 && EnvData->ViewInfo.LinkMark && !LinkNameEdit->text().isEmpty()) ++w;
    return w;
}

void TFrgPropDlg::Memo1Change()
{
    UpdateActions();
    if (!Doc) return;
    if (SymbolRadioBtn->isChecked()) {
        // A symbol is as wide as its text, two characters to a column.
        const int n = Memo1->StoredLength();
        SetUpDownPos(WdUpDown, n == 0 ? 1 : (n + 1) / 2);
        return;
    }
    if (!EnvData->AutoExpand) return;
    const int n = CountTextLines(MeasureCanvas(Kind), Memo1->Text(), EditInt(FrgWdEdit));
    // The height grows with the text, never below the kind's default by this rule.
    if ((PlateRadioBtn->isChecked() && n >= EnvData->NamHeight) || (NormalRadioBtn->isChecked() && n >= EnvData->FrgHeight))
        SetUpDownPos(HiUpDown, n);
}

namespace {

// Rewrites an edit whose number lies outside the up-down's range with the nearer bound; a
// text that is no number stays (it counts as 1).
void ClampEdit(QLineEdit* edit, TUpDown& updown)
{
    const int v = EditInt(edit);
    if (v < updown.Min) edit->setText(QString::asprintf("%i", updown.Min));
    else if (v > updown.Max) edit->setText(QString::asprintf("%i", updown.Max));
    else updown.Position = v;
}

} // namespace

void TFrgPropDlg::FrgWdEdit_Change()
{
    ClampEdit(FrgWdEdit, WdUpDown);
    if (MultiMode) {
        ChgWidth = true;
        SetEditColor(FrgWdEdit, clWindow);
        return;
    }
    Memo1Change();
    FrgHiEditChange();
}

void TFrgPropDlg::FrgHiEditChange()
{
    ClampEdit(FrgHiEdit, HiUpDown);
    const int v = EditInt(FrgHiEdit);
    const bool tall = (PlateRadioBtn->isChecked() && v > EnvData->NamHeight) ||
                      (NormalRadioBtn->isChecked() && v > EnvData->FrgHeight);
    SetEditTextRed(FrgHiEdit, tall);
    if (MultiMode) {
        ChgHeight = true;
        SetEditColor(FrgHiEdit, clWindow);
    }
}

void TFrgPropDlg::FitWdActionExecute()
{
    FitWidth(FitKeysHeld());
}

void TFrgPropDlg::FitHiActionExecute()
{
    FitHeight(FitKeysHeld());
}

void TFrgPropDlg::FitWidth(bool andHeight)
{
    if (!Doc) return;
    TCanvas& canvas = MeasureCanvas(Kind);
    const QString text = Memo1->Text();
    const int w = FitTextWidth(canvas, text, EditInt(FrgHiEdit), EditInt(FrgWdEdit));
    if (w > 0) SetUpDownPos(WdUpDown, w);
    if (andHeight) SetUpDownPos(HiUpDown, CountTextLines(MeasureCanvas(Kind), text, EditInt(FrgWdEdit)));
}

void TFrgPropDlg::FitHeight(bool andWidth)
{
    if (!Doc) return;
    const QString text = Memo1->Text();
    SetUpDownPos(HiUpDown, CountTextLines(MeasureCanvas(Kind), text, EditInt(FrgWdEdit)));
    if (!andWidth) return;
    const int w = FitTextWidth(MeasureCanvas(Kind), text, EditInt(FrgHiEdit), EditInt(FrgWdEdit));
    if (w >= 1) SetUpDownPos(WdUpDown, w);
}
