// The status bar: its font and sizes, and the idle-time counts of panels 0 and 1.
#include "Main.h"

#include "ChildWin.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragset.h"

#include <QLabel>
#include <QStatusBar>
#include <algorithm>

namespace {

// The width each sized panel has at least; panel 3 takes the rest.
const char16_t* const PanelSamples[] = {u"00/00 ", u"断片数=1000  /選択中=1000 ", u"x:99999,y:99999 (100%,100%) "};
constexpr int SizedPanels = 3;

/** The width a sized panel needs to show the text whole, frames and margins included. */
int PanelWidthFor(const QLabel& panel, const QFontMetrics& metrics, const QString& text)
{
    return metrics.horizontalAdvance(text) + 2 * panel.frameWidth() + 2 * panel.margin() + 6;
}

/** A sized panel is as wide as its sample, and wider while its text needs it, so no count is cut. */
void FitPanel(QLabel& panel, const QString& sample)
{
    const QFontMetrics metrics(panel.font());
    const int width = std::max(PanelWidthFor(panel, metrics, sample), PanelWidthFor(panel, metrics, panel.text()));
    if (panel.minimumWidth() != width || panel.maximumWidth() != width) panel.setFixedWidth(width);
}

} // namespace

QString TMindtesMainForm::StatusText(int panel) const
{
    return panel >= 0 && panel < int(mStatusPanels.size()) ? mStatusPanels[panel]->text() : QString();
}

void TMindtesMainForm::SetStatusText(int panel, const QString& text)
{
    if (panel < 0 || panel >= int(mStatusPanels.size())) return;
    QLabel& label = *mStatusPanels[panel];
    label.setText(text);
    if (panel < SizedPanels) FitPanel(label, QString::fromUtf16(PanelSamples[panel]));
}

void TMindtesMainForm::SizeStatusBar()
{
    const QFont font = EnvData->Fonts[fnStatusBar].ToQFont();
    statusBar()->setFont(font);
    for (QLabel* panel : mStatusPanels) panel->setFont(font);
    const QFontMetrics metrics(font);
    // The bar's client height is the text height + 4; the sunken panels add their frames.
    const int frames = 2 * mStatusPanels[3]->frameWidth();
    statusBar()->setFixedHeight(metrics.height() + 4 + frames + 2);
    for (int p = 0; p < SizedPanels; ++p) FitPanel(*mStatusPanels[p], QString::fromUtf16(PanelSamples[p]));
}

void TMindtesMainForm::DispStatusUpdate()
{
    const QList<TMDIChild*> windows = DocWindows();
    const TFragSet* doc = ActiveDoc();
    QString counts = QString::asprintf("0/%u", static_cast<unsigned>(windows.size()));
    QString fragments;
    if (doc) {
        unsigned modified = 0;
        for (const TMDIChild* w : windows) modified += w->FragSet && w->FragSet->Modified ? 1 : 0;
        counts = QString::asprintf("%u/%u ", modified, static_cast<unsigned>(windows.size()));
        fragments = QStringLiteral("断片数=%1  /選択中=%2").arg(doc->Frags->Count()).arg(doc->SelFrags->Count());
    }
    // Only what changed is drawn again: this runs at every idle moment.
    if (StatusText(0) != counts) SetStatusText(0, counts);
    if (StatusText(1) != fragments) SetStatusText(1, fragments);
}
