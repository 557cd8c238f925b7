// Saving and loading a large document file: 10,000 fragments, 5,000 relation lines, 100 groups.
// Goals: load (without pictures) under 80 ms, save under 40 ms, loaded document under 20 MB.
#include "BenchMain.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "TDateTime.h"
#include "arwline.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

namespace {

QString BenchPath(const char* name)
{
    return BenchTempPath(QString::fromLatin1(name));
}

// A document of n fragments of every kind with Japanese texts, links and varied dates, spread
// over 100 groups (some nested), and n / 2 relation lines of all four kinds.
std::unique_ptr<TFragSet> MakeDocument(int n)
{
    auto doc = std::make_unique<TFragSet>(nullptr);
    const TDateTime base = Now();
    for (int i = 0; i < n; ++i) {
        TFragment* frag = doc->NewFragment(true);
        frag->Kind = i % 50 == 0 ? fkPlate : i % 97 == 0 ? fkJunction : i % 31 == 0 ? fkSymbol : fkText;
        frag->Rect = TRect(i % 1000 * 8, i / 1000 * 30, i % 1000 * 8 + 40, i / 1000 * 30 + 20);
        frag->TX = QStringLiteral("断片 %1 の本文です＼二行目には \"引用\" と # も").arg(i);
        frag->Groups = {1 + i % 100, i % 3 == 0 ? 1 + (i + 1) % 100 : -1, -1, -1, -1, -1};
        frag->LK = i % 4 == 0 ? QStringLiteral("/home/user/docs/file%1.txt").arg(i) : QString();
        frag->CT = base - i / 1440.0;
        frag->MT = base - i / 2880.0;
        frag->WD = 8 + i % 10;
        frag->HI = 1 + i % 4;
    }
    for (int i = 0; i < n / 2; ++i) {
        auto* line = new TArrowLine;
        line->Kind = 1 + i % 4;
        const bool groupFrom = line->Kind == lkGroupGroup || line->Kind == lkGroupFrag;
        const bool groupTo = line->Kind == lkGroupGroup || line->Kind == lkFragGroup;
        line->FR = groupFrom ? 1 + i % 100 : i % n;
        line->TO = groupTo ? 1 + (i / 100 + i + 1) % 100 : (i * 13 + 1) % n;
        line->LT = 1 + i % 6;
        line->TX = i % 5 == 0 ? QStringLiteral("ラベル%1").arg(i) : QString();
        doc->Lines->append(line);
    }
    return doc;
}

void BM_SaveDocument(benchmark::State& state)
{
    std::unique_ptr<TFragSet> doc = MakeDocument(static_cast<int>(state.range(0)));
    const QString path = BenchPath("save.MTD");
    for (auto _ : state) benchmark::DoNotOptimize(doc->SaveToFile(path, false));
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(BM_SaveDocument)->Arg(10000)->Unit(benchmark::kMillisecond);

// Times reading the file into a fresh document; making and freeing the document is not timed.
void TimeLoads(benchmark::State& state, const QString& path)
{
    int lines = 0;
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
}

void BM_LoadDocument(benchmark::State& state)
{
    const QString path = BenchPath("load.MTD");
    MakeDocument(static_cast<int>(state.range(0)))->SaveToFile(path, false);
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
    MakeDocument(static_cast<int>(state.range(0)))->SaveToFile(path, false);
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
