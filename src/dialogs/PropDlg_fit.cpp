// Keeping the width and height of the edited fragment in step with its text.
#include "PropDlg.h"

#include "Envdata.h"
#include "Fragset.h"
#include "PropMemo.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"
#include "Userfunc_text.h"

#include <QLineEdit>
#include <QRadioButton>
#include <cstdlib>

namespace {

// After the first line, a CR LF ends a line only when it begins this close to the line's start.
constexpr qsizetype LookAhead = 80;

// Position of the next CR LF at or after from, within limit characters (-1: to the end); -1 when none.
qsizetype NextBreak(const QString& text, qsizetype from, qsizetype limit)
{
    if (from >= text.size()) return -1;
    const qsizetype at = QStringView(text).mid(from, limit).indexOf(u"\r\n");
    return at < 0 ? -1 : from + at;
}

// The first count n in 1..room of characters from start that measures wider than limit, or 0
// when all room characters fit. Prefix widths grow with n, so the answer is found by galloping
// out from guess and halving the bracket: a few measurements per line instead of one per character.
qsizetype FirstOverflow(const TTextWidthFn& width, const QString& text, qsizetype start, qsizetype room,
                        long long limit, qsizetype guess)
{
    if (room <= 0) return 0;
    auto over = [&](qsizetype n) { return width(text.mid(start, n)) > limit; };
    guess = std::clamp<qsizetype>(guess, 1, room);
    qsizetype lo = 0;  // fits (0: nothing taken)
    qsizetype hi = 0;  // overflows
    if (over(guess)) {
        hi = guess;
        for (qsizetype step = 1;; step *= 2) {
            const qsizetype n = hi - step;
            if (n < 1) break;
            if (!over(n)) {
                lo = n;
                break;
            }
            hi = n;
        }
    } else {
        lo = guess;
        for (qsizetype step = 1;; step *= 2) {
            if (lo == room) return 0;
            const qsizetype n = std::min(room, lo + step);
            if (over(n)) {
                hi = n;
                break;
            }
            lo = n;
        }
    }
    while (hi - lo > 1) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (over(mid)) hi = mid;
        else lo = mid;
    }
    return hi;
}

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

int CountTextLinesWith(const TTextWidthFn& width, const QString& text, int columnWidth, int columns, bool acceptCR,
                       int defaultHeight)
{
    const long long limit = static_cast<long long>(columnWidth) * columns;
    if (limit <= 0) return defaultHeight;
    const qsizetype len = text.size();
    int lines = 1;
    qsizetype start = 0;
    qsizetype cr = NextBreak(text, 0, -1);
    qsizetype guess = 1;
    for (;;) {
        const bool crEnds = acceptCR && cr >= 0;
        const qsizetype room = crEnds ? cr - start : len - start;
        const qsizetype over = FirstOverflow(width, text, start, room, limit, guess);
        if (over > 0) {
            // The line ends before the character that did not fit; one too wide alone stays.
            const qsizetype taken = over == 1 ? 1 : over - 1;
            start += taken;
            if (start >= len) return lines;
            guess = taken + 1;
        } else if (crEnds) {
            start = cr + 2;
        } else {
            return lines;
        }
        ++lines;
        cr = NextBreak(text, start, LookAhead);
    }
}

int FitTextWidthWith(const TTextWidthFn& width, const QString& text, int columnWidth, int curWidth, bool acceptCR)
{
    if (curWidth < 1) return 0;
    // The widest line; a line of one character fits whatever its width.
    long long widest = 0;
    qsizetype start = 0;
    qsizetype cr = acceptCR ? NextBreak(text, 0, -1) : -1;
    for (;;) {
        const qsizetype end = cr >= 0 ? cr : text.size();
        if (end - start > 1) widest = std::max<long long>(widest, width(text.mid(start, end - start)));
        if (cr < 0) break;
        start = cr + 2;
        cr = NextBreak(text, start, LookAhead);
    }
    if (widest <= 0) return 1;
    if (columnWidth <= 0) return 0;
    const long long need = (widest + columnWidth - 1) / columnWidth;
    return need <= curWidth ? static_cast<int>(std::max<long long>(1, need)) : 0;
}

int TFrgPropDlg::CountTextLines(TCanvas& canvas, const QString& text, int width)
{
    return CountTextLinesWith([&canvas](const QString& t) { return canvas.TextWidth(t); }, text,
                              FullWidthCharWidth(canvas), width, EnvData->Accept_CR, EnvData->FrgHeight);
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
    QPalette palette = FrgHiEdit->palette();
    palette.setColor(QPalette::Text, ToQColor(tall ? clRed : clWindowText));
    FrgHiEdit->setPalette(palette);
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
