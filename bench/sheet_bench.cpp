// Painting a large document: a full refresh and a scroll by one page on a full-HD window.
#include "Envdata.h"
#include "LargeDocument.h"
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
BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMillisecond);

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
