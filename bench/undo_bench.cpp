#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "inistore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int FragmentCount = 10000;
constexpr int DraggedCount = 500;

// The settings object and a document of 10,000 cards in 100 groups, optionally on a shown sheet.
struct BenchDoc {
    QTemporaryDir dir;
    std::unique_ptr<QWidget> host;
    TSheetWindow* sheet = nullptr;
    std::unique_ptr<TFragSet> doc;

    explicit BenchDoc(bool withWindow)
    {
        IniStore = new TIniStore(dir.filePath(QStringLiteral("bench.ini")));
        EnvData = new TEnvData(nullptr);
        if (withWindow) {
            host = std::make_unique<QWidget>();
            sheet = new TSheetWindow(host.get());
            host->resize(1300, 900);
            sheet->setGeometry(0, 0, 1200, 800);
            host->show();
            QApplication::processEvents();
        }
        doc = std::make_unique<TFragSet>(sheet);
        doc->ScrWidth = 8000;
        doc->ScrHeight = 6000;
        if (sheet) {
            sheet->HorzScrollBar.SetRange(doc->ScrWidth + 20);
            sheet->VertScrollBar.SetRange(doc->ScrHeight + 20);
        }
        // 100 columns x 100 rows of 60 x 24 cards, each row block of 100 cards one group.
        for (int i = 0; i < FragmentCount; ++i) {
            TFragment* f = doc->NewFragment(true);
            const int x = 10 + (i % 100) * 75;
            const int y = 10 + (i / 100) * 55;
            f->Rect = TRect(x, y, x + 60, y + 24);
            f->WinRect = f->Rect;
            f->TX = QStringLiteral("断片 %1 の本文、少し長めのテキスト").arg(i);
            f->Groups = {1 + i / 100, -1, -1, -1, -1, -1};
        }
        doc->UpdateGroups();
    }
    ~BenchDoc()
    {
        doc.reset();
        host.reset();
        delete EnvData;
        EnvData = nullptr;
        delete IniStore;
        IniStore = nullptr;
    }
};

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

} // namespace

// One undo snapshot of a 10,000-fragment document into a slot used before: the ring has gone
// round once, as in any long session.
static void BM_PushUndo(benchmark::State& state)
{
    BenchDoc b(false);
    for (int i = 0; i < UndoRingSize; ++i) b.doc->PushUndo();
    for (auto _ : state) b.doc->PushUndo();
}
BENCHMARK(BM_PushUndo)->Unit(benchmark::kMillisecond);

// The first snapshots of a document: each fills a slot that holds no fragments yet.
static void BM_PushUndoFreshSlot(benchmark::State& state)
{
    auto b = std::make_unique<BenchDoc>(false);
    int pushes = 0;
    for (auto _ : state) {
        if (++pushes > UndoRingSize) {
            state.PauseTiming();
            b.reset();
            b = std::make_unique<BenchDoc>(false);
            state.ResumeTiming();
            pushes = 1;
        }
        b->doc->PushUndo();
    }
}
BENCHMARK(BM_PushUndoFreshSlot)->Unit(benchmark::kMillisecond);

// One mouse-move step of dragging 500 selected fragments among 10,000 (back and forth).
static void BM_DragStep(benchmark::State& state)
{
    BenchDoc b(true);
    // Five neighbouring rows in the visible area.
    for (int i = 0; i < DraggedCount; ++i) b.doc->Frags->at(100 * 2 + i)->Selected = true;
    b.doc->UpdateSelection(false);
    TFragment* pressed = b.doc->SelFrags->first();
    int x = pressed->WinRect.Left + 5;
    const int y = pressed->WinRect.Top + 5;
    b.doc->FragMouseDown(pressed, 0, x, y, 0);
    b.doc->DragSelection(pressed, 0, x + 1, y); // the first step takes the undo snapshot
    x += 1;
    int dir = 1;
    for (auto _ : state) {
        dir = -dir;
        x += dir;
        b.doc->DragSelection(pressed, 0, x, y);
    }
    b.doc->FragMouseUp(pressed, 0);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

// Memory of a full ring: 100 snapshots of the 10,000-fragment document.
static void BM_FullUndoRingMemory(benchmark::State& state)
{
    for (auto _ : state) {
        BenchDoc b(false);
        const long before = ResidentKiB();
        for (int i = 0; i < UndoRingSize; ++i) b.doc->PushUndo();
        const long after = ResidentKiB();
        state.counters["ring_MB"] = static_cast<double>(after - before) / 1024.0;
    }
}
BENCHMARK(BM_FullUndoRingMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
