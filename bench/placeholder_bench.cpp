#include "TRect.h"

#include <benchmark/benchmark.h>

// Keeps the benchmark wiring alive until the real benchmarks arrive.
static void BM_RectUnion(benchmark::State& state)
{
    TRect a(0, 0, 10, 10), b(5, 5, 20, 20);
    for (auto _ : state) benchmark::DoNotOptimize(TRect::Union(a, b));
}
BENCHMARK(BM_RectUnion);
BENCHMARK_MAIN();
