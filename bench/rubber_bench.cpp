// The rubber layout window's 50 ms tick: one spring-layout step on 1,000 selected cards joined
// by 2,000 relation lines, painted on a shown full-HD document window.
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "SheetWindow.h"
#include "arwline.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Cards = 1000;

void BM_RubberLayoutStep(benchmark::State& state)
{
    const bool painted = state.range(0) != 0;
    {
        QWidget host;
        auto* window = new TSheetWindow(&host);
        host.resize(1920, 1080);
        window->setGeometry(0, 0, 1920, 1080);
        host.show();
        TFragSet doc(painted ? window : nullptr);
        doc.ScrWidth = 6000;
        doc.ScrHeight = 4000;
        if (painted) {
            window->HorzScrollBar.SetRange(doc.ScrWidth + 20);
            window->VertScrollBar.SetRange(doc.ScrHeight + 20);
        }
        // 40 columns x 25 rows of cards, packed tighter than the spacing asks for, so that every
        // pair pushes and every line pulls: the busiest step a user can start.
        for (int i = 0; i < Cards; ++i) {
            TFragment* f = doc.NewFragment(true);
            const int x = 20 + (i % 40) * 45, y = 20 + (i / 40) * 40;
            f->Rect = TRect(x, y, x + 40, y + 20);
            f->TX = QStringLiteral("断片 %1").arg(i);
            f->Groups = {0, -1, -1, -1, -1, -1};
            f->Selected = true;
        }
        doc.UpdateGroups();
        for (int i = 0; i < Cards; ++i) {
            doc.AddFrgLine(i, (i + 1) % Cards);
            doc.AddFrgLine(i, (i + 41) % Cards);
        }
        doc.UpdateSelection(false);
        QApplication::processEvents();
        if (doc.SelFrags->Count() != Cards) state.SkipWithError("the cards are not selected");
        for (auto _ : state) benchmark::DoNotOptimize(doc.RubberLayoutStep(100, 200));
        state.counters["lines"] = doc.Lines->Count();
    }
}
// Argument 1: painted on the window, as the user sees it; 0: the layout arithmetic alone.
BENCHMARK(BM_RubberLayoutStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
