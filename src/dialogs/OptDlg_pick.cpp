// The design tab's pickers: items chosen by clicking the preview, and the colour, font and size
// pickers that change the values the preview shows.
#include "OptDlg.h"

#include "Envdata.h"
#include "Guard.h"
#include "OptDlg_design.h"
#include "OptDlg_widgets.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

/** Within tol pixels of the rectangle's outline: inside it grown by tol, not inside it shrunk by tol. */
bool NearOutline(const TRect& r, int x, int y, int tol)
{
    const TRect outer(r.Left - tol, r.Top - tol, r.Right + tol, r.Bottom + tol);
    const TRect inner(r.Left + tol, r.Top + tol, r.Right - tol, r.Bottom - tol);
    return outer.Contains(x, y) && !inner.Contains(x, y);
}

/** The size of a text in a font, as a canvas measures it. */
QSize TextExtent(const TFont& font, const QString& text)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = font;
    return QSize(canvas.TextWidth(text), canvas.TextHeight(text));
}

} // namespace

// ---- Choosing by clicking the preview ----

void TOptionDlg::SamplePanelMouseDown(int x, int y)
{
    auto choose = [this](int font, int color) {
        FontComboBox->setCurrentIndex(font);
        ColListBox->setCurrentRow(color);
    };
    // Is (x, y) inside the box of the sample's caption (measured from the sample's top-left)?
    auto onCaption = [x, y](const TSampleImage& image, const QString& caption) {
        const int width = TextExtent(image.Font, caption).width();
        const int height = TextExtent(image.Font, QStringLiteral(" ")).height();
        return x < image.Bounds.Left + width && y >= image.Bounds.Top && y < image.Bounds.Top + height;
    };
    if (NearOutline(NrmFrgImage.Bounds, x, y, 4)) {
        choose(fiFragment, ciBorder);
    } else if (NrmFrgImage.Bounds.Contains(x, y)) {
        choose(fiFragment, onCaption(NrmFrgImage, QStringLiteral("断片")) ? ciFragFG : ciFragBG);
    } else if (NearOutline(SelFrgImage.Bounds, x, y, 4)) {
        choose(fiFragment, ciSelectRect);
    } else if (SelFrgImage.Bounds.Contains(x, y)) {
        choose(fiFragment, onCaption(SelFrgImage, QStringLiteral("選択中")) ? ciSelFG : ciSelBG);
    } else if (NearOutline(PlateImage.Bounds, x, y, 4)) {
        choose(fiPlate, ciBorder);
    } else if (PlateImage.Bounds.Contains(x, y)) {
        choose(fiPlate, onCaption(PlateImage, QStringLiteral("表札")) ? ciPlateFG : ciPlateBG);
    } else if (NearOutline(GrpFrmShapeBounds, x, y, 8)) {
        choose(-1, ciGroupFrame);
        const TRect& f = GrpFrmShapeBounds;
        SizSpComboBox->setCurrentIndex(PtOnRoundRectFrame(x, y, f.Left, f.Top, f.Right, f.Bottom, 16) ? siRoundness : siFrameWidth);
        SizSpComboBoxChange();
    } else {
        choose(-1, ciBackground);
    }
    FontButton->setEnabled(FontComboBox->currentIndex() >= 0);
}

void TOptionDlg::SymLabelClick()
{
    FontComboBox->setCurrentIndex(fiSymbol);
    ColListBox->setCurrentRow(ciSymbol);
    FontButton->setEnabled(true);
}

void TOptionDlg::GLinePBoxMouseDown(int x, int y)
{
    ColListBox->setCurrentRow(GLineSample.HitTest(x, y) ? ciGroupLine : ciLineLabel);
    FontComboBox->setCurrentIndex(fiLineLabel);
    FontButton->setEnabled(true);
}

void TOptionDlg::FLinePBoxMouseDown(int x, int y)
{
    ColListBox->setCurrentRow(FLineSample.HitTest(x, y) ? ciFragLine : ciLineLabel);
    FontComboBox->setCurrentIndex(fiLineLabel);
    FontButton->setEnabled(true);
}

void TOptionDlg::GrpCheckListBoxClick(int row)
{
    FontComboBox->setCurrentIndex(fiGroupList);
    ColListBox->setCurrentRow(row == 0 || row == 1 ? ciGroupListFG : ciGroupListOFF);
    SizSpComboBox->setCurrentIndex(siGroupListSpacing);
    SizSpComboBoxChange();
    FontButton->setEnabled(true);
}

void TOptionDlg::StatusBar1Click()
{
    FontComboBox->setCurrentIndex(fiStatusBar);
    FontButton->setEnabled(true);
}

void TOptionDlg::FontComboBoxChange() { FontButton->setEnabled(FontComboBox->currentIndex() >= 0); }

// ---- Pickers ----

void TOptionDlg::DisableColActionExecute()
{
    if (ColListBox->currentRow() != ciMapView) return;
    // No colour of its own: the overview map follows the sheet background.
    WColor.MapView = clNone;
    ColListBox->viewport()->update();
}

void TOptionDlg::ColButtonClick()
{
    const int item = ColListBox->currentRow();
    if (item < 0) {
        TabSheet1Show();
        return;
    }
    // The custom colours of the colour dialog go to the settings at once, whatever becomes of the options.
    if (const std::optional<TColor> chosen = ChooseColor(GetItemColor(item))) {
        SetItemColor(item, *chosen);
        ColListBox->viewport()->update();
    }
    TabSheet1Show();
}

void TOptionDlg::FontButtonClick()
{
    const int item = FontComboBox->currentIndex();
    if (item < 0 || item >= FontItemCount) {
        TabSheet1Show();
        return;
    }
    TFont& holder = FontHolder(item);
    const std::optional<TFont> chosen = ChooseFont(holder, item == fiGroupList);
    if (!chosen) {
        TabSheet1Show();
        return;
    }
    holder = *chosen;
    switch (item) {
    case fiFragment: AssignFontFace(SelFrgImage.Font, holder); break;
    case fiGroupList: UpdateGroupListRowHeight(); break;
    case fiStatusBar: StatusBar1->ApplyFont(holder); break;
    case fiDialog:
        // Dialog text stays readable in the fixed-size dialogs: at most 10 points. The
        // application takes it at once so the user sees it; closing the options puts the
        // settings font back unless OK stored this one.
        if (holder.Size() > 10) holder.SetSize(10);
        QApplication::setFont(holder.ToQFont());
        break;
    default: break;
    }
    FontComboBox->update();
    TabSheet1Show();
}

void TOptionDlg::SizSpComboBoxChange()
{
    SizValComboBox->clear();
    const int item = SizSpComboBox->currentIndex();
    if (item < 0) return;
    QStringList values;
    int index = 0;
    const int holder = SizeHolder(item);
    switch (item) {
    case siFrameWidth:
        for (int v = 1; v <= 10; ++v) values << QString::number(v);
        index = holder - 1;
        break;
    case siRoundness:
        for (int v = 0; v <= 110; v += 10) values << QString::number(v);
        index = holder / 10;
        break;
    case siGroupListSpacing:
    case siFragListSpacing:
    case siFindExSpacing:
        for (int v = 0; v <= 100; v += 25) values << QStringLiteral("%1%").arg(v);
        index = holder / 25;
        break;
    default:
        for (int v = 0; v <= 20; ++v) values << QString::number(v);
        index = holder;
        break;
    }
    SizValComboBox->addItems(values);
    // A value outside the list shows the second entry.
    SizValComboBox->setCurrentIndex(index < 0 || index >= values.size() ? 1 : index);
}

void TOptionDlg::SizValComboBoxChange()
{
    const int item = SizSpComboBox->currentIndex();
    const int i = SizValComboBox->currentIndex();
    if (item < 0 || i < 0) return;
    switch (item) {
    case siFrameWidth: SetSizeHolder(item, i + 1); break;
    case siRoundness: SetSizeHolder(item, i * 10); break;
    case siMargin: SetSizeHolder(item, i); break;
    default: SetSizeHolder(item, i * 25); break;
    }
    TabSheet1Show();
}
