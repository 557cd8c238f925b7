// Regular expressions at their worst on the text of one fragment: a repeat as deep as 32,000
// characters, which must stay in machine code, and a pattern that backtracks without end at every
// place, which the step budget must end after the same steps on every machine (about 100 ms).
#include "RegexMatch.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

/** Counters every case reports: whether its last text failed, and which engine matched it. */
void Report(benchmark::State& state, const TRegexMatcher& matcher, bool failed)
{
    state.counters["failed"] = failed ? 1 : 0;
    state.counters["machine_code"] = matcher.LastEngine() == TRegexEngine::MachineCode ? 1 : 0;
}

/** "(a|b)*c" on 32,000 "a" and a "c": one match, the whole text deep. */
void DeepRepeatTest(benchmark::State& state)
{
    const TRegexMatcher matcher(QStringLiteral("(a|b)*c"));
    const QString text = QString(32000, u'a') + u'c';
    TRegexResult result = TRegexResult::NoMatch;
    for (auto _ : state) benchmark::DoNotOptimize(result = matcher.Test(text));
    Report(state, matcher, result != TRegexResult::Match);
}

/** "(a|aa){1,18}[bc]" on 1,000 "a": Test and FindAll each use the whole budget and fail. */
void BacktrackingAtEveryPlace(benchmark::State& state)
{
    const TRegexMatcher matcher(QStringLiteral("(a|aa){1,18}[bc]"));
    const QString text(1000, u'a');
    bool failed = false;
    for (auto _ : state) {
        if (state.range(0) == 0)
            failed = matcher.Test(text) == TRegexResult::Failed;
        else
            benchmark::DoNotOptimize(matcher.FindAll(text, &failed));
    }
    Report(state, matcher, failed);
}

/** FindAll of a pattern on a text: 0 plain hits, 1 empty repeats. */
void RegexFindAll(benchmark::State& state)
{
    struct Case {
        const char16_t* Pattern;
        QString Text;
    };
    const Case cases[] = {
        {u"a", QString(1000, u'a')},
        {u"(|){1,1000}", QString()},
    };
    const Case& c = cases[state.range(0)];
    const TRegexMatcher matcher(QString::fromUtf16(c.Pattern));
    bool failed = false;
    for (auto _ : state) benchmark::DoNotOptimize(matcher.FindAll(c.Text, &failed));
    Report(state, matcher, failed);
}

} // namespace

BENCHMARK(DeepRepeatTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BacktrackingAtEveryPlace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RegexFindAll)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
