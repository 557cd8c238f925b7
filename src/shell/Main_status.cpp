// The status bar: its font and sizes, and the idle-time counts of panels 0 and 1.
#include "Main.h"

#include "ChildWin.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragset.h"

#include <QLabel>
#include <QHash>
#include <QStatusBar>
#include <algorithm>
#include <utility>

namespace {

// The width each sized panel has at least; panel 3 takes the rest.
const char16_t* const PanelSamples[] = {u"00/00 ", u"断片数=1000  /選択中=1000 ", u"x:99999,y:99999 (100%,100%) "};
constexpr int SizedPanels = 3;

/** The width a sized panel needs for text of the given advance, frames and margins included. */
int PanelWidthFor(const QLabel& panel, int advance)
{
    return advance + 2 * panel.frameWidth() + 2 * panel.margin() + 6;
}

/**
 * The advance of a panel's sample in a font. The coordinates panel changes at every mouse move:
 * shaping its sample each time would cost more than the text itself, and the sample's advance
 * changes only with the font.
 */
int SampleAdvance(const QFont& font, const char16_t* sample)
{
    static QHash<std::pair<QString, const char16_t*>, int> measured;
    const auto key = std::make_pair(font.key(), sample);
    if (const auto it = measured.constFind(key); it != measured.constEnd()) return *it;
    const int advance = QFontMetrics(font).horizontalAdvance(QString::fromUtf16(sample));
    measured.insert(key, advance);
    return advance;
}

/** A sized panel is as wide as its sample, and wider while its text needs it, so no count is cut. */
void FitPanel(QLabel& panel, const char16_t* sample)
{
    const QFont font = panel.font();
    int advance = SampleAdvance(font, sample);
    if (!panel.text().isEmpty()) advance = std::max(advance, QFontMetrics(font).horizontalAdvance(panel.text()));
    const int width = PanelWidthFor(panel, advance);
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
    if (label.text() == text) return;
    label.setText(text);
    if (panel < SizedPanels) FitPanel(label, PanelSamples[panel]);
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
    for (int p = 0; p < SizedPanels; ++p) FitPanel(*mStatusPanels[p], PanelSamples[p]);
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
