// Saving and loading a large document file: 10,000 fragments, 5,000 relation lines, 100 groups.
// Goals: load (without pictures) under 80 ms, save under 40 ms and within 1.5 times the load's
// CPU time, loaded document under 20 MB.
#include "BenchDocument.h"
#include "BenchMain.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "arwline.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>

namespace {

QString BenchPath(const char* name)
{
    return BenchTempPath(QString::fromLatin1(name));
}

// Minor page faults of this process so far: each is a page of memory touched for the first time.
long MinorFaults()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Goal: the fresh memory a save touches does not grow with the document, so its page faults stay few.
void BM_SaveDocument(benchmark::State& state)
{
    std::unique_ptr<TFragSet> doc = MakeBenchDocument(static_cast<int>(state.range(0)));
    const QString path = BenchPath("save.MTD");
    const long faultsBefore = MinorFaults();
    for (auto _ : state) benchmark::DoNotOptimize(doc->SaveToFile(path, false));
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SaveDocument)->Arg(10000)->Unit(benchmark::kMillisecond);

// Times reading the file into a fresh document; making and freeing the document is not timed.
void TimeLoads(benchmark::State& state, const QString& path)
{
    int lines = 0;
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<TFragSet>(nullptr);
        state.ResumeTiming();

        benchmark::DoNotOptimize(doc->LoadFromFile(path, false));

        state.PauseTiming();
        lines = static_cast<int>(doc->Lines->size());
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
    // Making and freeing the document count too: the loaded document is fresh memory.
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}

void BM_LoadDocument(benchmark::State& state)
{
    const QString path = BenchPath("load.MTD");
    MakeBenchDocument(static_cast<int>(state.range(0)))->SaveToFile(path, false);
    TimeLoads(state, path);
}
BENCHMARK(BM_LoadDocument)->Arg(10000)->Unit(benchmark::kMillisecond);

// A document of 600 cards joined by 80,000 distinct fragment-to-fragment lines: every record is
// checked against the lines read before it. Goal: under 300 ms.
void BM_LoadManyLines(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QString path = BenchPath("lines.MTD");
    {
        auto doc = std::make_unique<TFragSet>(nullptr);
        for (int i = 0; i < 600; ++i) {
            TFragment* frag = doc->NewFragment(true);
            frag->Rect = TRect(i % 30 * 60, i / 30 * 40, i % 30 * 60 + 40, i / 30 * 40 + 20);
        }
        for (int i = 0; i < count; ++i) {
            auto* line = new TArrowLine;
            line->Kind = lkFragFrag;
            line->FR = i / 400;       // 0 .. 199
            line->TO = 200 + i % 400; // 200 .. 599: no pair twice, in either direction
            doc->Lines->append(line);
        }
        doc->SaveToFile(path, false);
    }
    TimeLoads(state, path);
}
BENCHMARK(BM_LoadManyLines)->Arg(80000)->Unit(benchmark::kMillisecond);

// Heap in use, large blocks of their own included.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Memory of the loaded document: heap in use (fragments, lines, strings) beyond an empty document.
void BM_LoadedDocumentMemory(benchmark::State& state)
{
    const QString path = BenchPath("memory.MTD");
    MakeBenchDocument(static_cast<int>(state.range(0)))->SaveToFile(path, false);
    size_t growth = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<TFragSet>(nullptr);
        const size_t before = HeapInUse();
        doc->LoadFromFile(path, false);
        growth = HeapInUse() - before;
    }
    state.counters["heap_MB"] = static_cast<double>(growth) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadedDocumentMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
