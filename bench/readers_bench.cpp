// Readers of outside input at their worst: an HTML page head of 1.1 MB made of comments (the
// regular expressions have regex_bench).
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

} // namespace

BENCHMARK(HtmlHeadOfManyComments)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
