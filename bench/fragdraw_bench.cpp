// A full repaint of the fragments of a large document on a full-HD document window: every
// fragment is laid out, the visible ones are copied from their cached renderings, the others
// release theirs.
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "inistore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

TSheetWindow* Window = nullptr;

// 10,000 two-line cards; spread 0: all on the visible 1920 x 1080 area (overlapping),
// spread 1: over a 9600 x 5400 sheet, so about one in 25 is in view.
std::unique_ptr<TFragSet> MakeDocument(bool spread)
{
    auto doc = std::make_unique<TFragSet>(Window);
    for (int i = 0; i < 10000; ++i) {
        TFragment* frag = doc->NewFragment(true);
        const int x = (i % 100) * (spread ? 96 : 18), y = (i / 100) * (spread ? 54 : 10);
        frag->Rect = TRect(x, y, x + 40, y + 20);
        frag->WD = 6;
        frag->HI = 2;
        frag->TX = QStringLiteral("断片のテキスト%1").arg(i);
        if (i % 7 == 0) frag->LK = QStringLiteral("/tmp/file%1.txt").arg(i);
    }
    return doc;
}

void BM_FullRefreshCached(benchmark::State& state)
{
    std::unique_ptr<TFragSet> doc = MakeDocument(state.range(0) != 0);
    doc->Frags->DrawAll(); // first paint renders the visible cards
    for (auto _ : state) {
        doc->Frags->DrawAll();
        Window->Canvas->Flush();
    }
}
BENCHMARK(BM_FullRefreshCached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every visible card rendered again (after a change of settings that marks them all dirty).
void BM_FullRefreshDirty(benchmark::State& state)
{
    std::unique_ptr<TFragSet> doc = MakeDocument(state.range(0) != 0);
    for (auto _ : state) {
        for (TFragment* f : *doc->Frags) f->Dirty = true;
        doc->Frags->DrawAll();
        Window->Canvas->Flush();
    }
}
BENCHMARK(BM_FullRefreshDirty)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    QTemporaryDir dir;
    IniStore = new TIniStore(dir.filePath(QStringLiteral("Mindtes.INI")));
    EnvData = new TEnvData(nullptr);
    {
        TSheetWindow window;
        window.setFrameShape(QFrame::NoFrame);
        window.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window.resize(1920, 1080);
        window.show();
        QApplication::processEvents();
        window.HorzScrollBar.SetRange(10000);
        window.VertScrollBar.SetRange(10000);
        Window = &window;

        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        Window = nullptr;
    }
    delete EnvData;
    delete IniStore;
    return 0;
}
