// Readers of outside input at their worst: an HTML page head of 1.1 MB made of comments, and
// regular-expression searches that backtrack without end, on the text of one fragment.
#include "RegexMatch.h"
#include "Userfunc_html.h"

#include <QByteArray>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

/** A page whose head is about 1.1 MB of short comments between bits of text. */
QByteArray CommentedHead()
{
    QByteArray page = "<html><head>";
    for (int i = 0; page.size() < 1100 * 1000; ++i) page += "<!-- c" + QByteArray::number(i) + " -->x";
    return page + "<title>t</title></head><body></body></html>";
}

void HtmlHeadOfManyComments(benchmark::State& state)
{
    const QByteArray page = CommentedHead();
    QStringList list;
    for (auto _ : state) benchmark::DoNotOptimize(ParseHtmlHead(page, list));
    state.SetBytesProcessed(state.iterations() * page.size());
}

/** FindAll of a pattern on a text: 0 plain hits, 1 empty repeats, 2 backtracking at every place. */
void RegexFindAll(benchmark::State& state)
{
    struct Case {
        const char16_t* Pattern;
        QString Text;
    };
    const Case cases[] = {
        {u"a", QString(1000, u'a')},
        {u"(|){1,1000}", QString()},
        {u"(a|aa){1,18}[bc]", QString(1000, u'a')},
    };
    const Case& c = cases[state.range(0)];
    const TRegexMatcher matcher(QString::fromUtf16(c.Pattern));
    bool failed = false;
    for (auto _ : state) benchmark::DoNotOptimize(matcher.FindAll(c.Text, &failed));
    state.counters["failed"] = failed ? 1 : 0;
}

} // namespace

BENCHMARK(HtmlHeadOfManyComments)->Unit(benchmark::kMillisecond);
BENCHMARK(RegexFindAll)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
