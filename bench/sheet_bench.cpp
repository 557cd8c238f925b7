// Painting a large document: a full refresh and a scroll by one page on a full-HD window.
#include "Envdata.h"
#include "LargeDocument.h"
#include "TCanvas.h"
#include "TFont.h"
#include "inistore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Settings, a 1920 x 1080 document window and a document of 10,000 cards in 50 groups on a
// 12000 x 8000 sheet, with 5,000 relation lines of all four kinds and six types.
struct TSheetFixture {
    QTemporaryDir dir;
    std::unique_ptr<QWidget> host;
    TSheetWindow* window = nullptr;
    std::unique_ptr<TFragSet> doc;

    TSheetFixture()
    {
        IniStore = new TIniStore(dir.filePath(QStringLiteral("bench.ini")));
        EnvData = new TEnvData(nullptr);
        EnvData->BusyCount = 0;
        host = std::make_unique<QWidget>();
        window = new TSheetWindow(host.get());
        window->setFrameShape(QFrame::NoFrame);
        window->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        host->resize(1920, 1080);
        window->setGeometry(0, 0, 1920, 1080);
        host->show();
        doc = std::make_unique<TFragSet>(window);
        FillLargeDocument(*doc);
        doc->ScrDivMode = 3; // triangles
        doc->ScrDivX = 60;
        doc->UpdateGroups();
        QCoreApplication::processEvents();
        doc->Refresh(false); // first layout and renderings
    }
    ~TSheetFixture()
    {
        doc.reset();
        host.reset();
        delete EnvData;
        EnvData = nullptr;
        delete IniStore;
        IniStore = nullptr;
    }
};

void BM_FullRefresh(benchmark::State& state)
{
    TSheetFixture f;
    for (auto _ : state) {
        f.doc->Refresh(false);
        benchmark::DoNotOptimize(f.window->Buffer().constBits());
    }
}
BENCHMARK(BM_FullRefresh)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The division pattern of the arguments: mode 1..6, tile in pixels (the spacing or side, for DVN
// the count that gives that cell size), line width.
void SetPattern(TFragSet& doc, const benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const int tile = static_cast<int>(state.range(1));
    doc.ScrDivMode = mode;
    doc.ScrDivX = mode == 1 ? doc.ScrWidth / tile : tile;
    doc.ScrDivY = mode == 1 ? doc.ScrHeight / tile : tile;
    doc.ScrDivLw = static_cast<int>(state.range(2));
}

// A full repaint with each division pattern (mode 1..6) at tiles of 3, 8 and 50 pixels: the
// spacing or side, for DVN the count that gives that cell size. Goal: under 30 ms each.
void BM_FullRefreshWithPattern(benchmark::State& state)
{
    TSheetFixture f;
    SetPattern(*f.doc, state);
    f.doc->Refresh(false);
    for (auto _ : state) {
        f.doc->Refresh(false);
        benchmark::DoNotOptimize(f.window->Buffer().constBits());
    }
}
BENCHMARK(BM_FullRefreshWithPattern)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6}, {3, 8, 50}, {1}})
    ->Args({3, 3, 2}) // the sample document's pattern: 3-pixel triangles, lines 2 wide
    ->Args({6, 3, 9})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The division pattern alone on the 1920 x 1080 window, as the full repaint draws it first.
void BM_DivisionPatternOnly(benchmark::State& state)
{
    TSheetFixture f;
    SetPattern(*f.doc, state);
    for (auto _ : state) {
        f.doc->DrawDivLines(f.window->Canvas, f.doc->ScrWidth, f.doc->ScrHeight, 1.0);
        f.window->Canvas->Flush();
        benchmark::DoNotOptimize(f.window->Buffer().constBits());
    }
}
BENCHMARK(BM_DivisionPatternOnly)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6}, {3, 8, 50}, {1}})
    ->Args({3, 3, 2})
    ->Args({6, 3, 9})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// One page down or back up, then the window's repaint of its stale buffer.
void BM_ScrollOnePage(benchmark::State& state)
{
    TSheetFixture f;
    bool down = true;
    for (auto _ : state) {
        f.window->VertScrollBar.SetPosition(down ? 2000 + f.window->ClientHeight() : 2000);
        f.window->Repaint();
        benchmark::DoNotOptimize(f.window->Buffer().constBits());
        down = !down;
    }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
