// Deleting fragments from a large document: one pass over fragments and lines, not one per
// deleted fragment.
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "arwline.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A document of n fragments in ten groups with n / 2 lines of all four kinds.
std::unique_ptr<TFragSet> MakeDocument(int n)
{
    auto doc = std::make_unique<TFragSet>(nullptr);
    for (int i = 0; i < n; ++i) {
        TFragment* frag = doc->NewFragment(true);
        frag->Rect = TRect(i % 1000, i / 1000, i % 1000 + 40, i / 1000 + 20);
        frag->Groups[0] = 1 + i % 10;
    }
    for (int i = 0; i < n / 2; ++i) {
        auto* line = new TArrowLine;
        line->Kind = 1 + i % 4;
        line->FR = (i * 7) % n;
        line->TO = line->Kind == lkFragFrag ? (i * 13) % n : 1 + i % 10;
        doc->Lines->append(line);
    }
    return doc;
}

// Deletes every tenth fragment of a document of n fragments.
void BM_DeleteTenthOfFragments(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TFragSet> doc = MakeDocument(n);
        QList<TFragment*> doomed;
        for (int i = 0; i < n; i += 10) doomed.append(doc->Frags->at(i));
        state.ResumeTiming();

        doc->DeleteFragments(doomed);
        benchmark::DoNotOptimize(doc->Lines->size());

        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DeleteTenthOfFragments)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
