// Loading a document file of 10,000 and of 100,000 fragments (100 groups, fragments / 2 relation
// lines) into a document, with the heap it keeps and the heap's peak while it loads.
// Goals: 10,000 fragments under 20 ms; the peak while loading at most 1.2 times the loaded
// document (peak_ratio), so that a document is never held twice in memory.
#include "BenchDocument.h"
#include "BenchMain.h"
#include "Fraglist.h"
#include "Fragset.h"
#include "HeapCounter.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QString DocumentOf(int fragments)
{
    const QString path = BenchTempPath(QStringLiteral("load%1.MTD").arg(fragments));
    if (!QFileInfo::exists(path)) WriteBenchDocument(path, fragments);
    return path;
}

void BM_LoadDocument(benchmark::State& state)
{
    const QString path = DocumentOf(static_cast<int>(state.range(0)));
    int fragments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<TFragSet>(nullptr);
        state.ResumeTiming();

        fragments = doc->LoadFromFile(path, false);

        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["fragments"] = fragments;
}
BENCHMARK(BM_LoadDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Heap kept by the loaded document and the peak above the empty document while loading.
void BM_LoadPeakHeap(benchmark::State& state)
{
    const QString path = DocumentOf(static_cast<int>(state.range(0)));
    double kept = 0, peak = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<TFragSet>(nullptr);
        const std::ptrdiff_t before = HeapInUse();
        ResetHeapPeak();
        doc->LoadFromFile(path, false);
        kept = static_cast<double>(HeapInUse() - before);
        peak = static_cast<double>(HeapPeak() - before);
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["document_MB"] = kept / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
    state.counters["peak_ratio"] = kept > 0 ? peak / kept : 0;
}
BENCHMARK(BM_LoadPeakHeap)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
