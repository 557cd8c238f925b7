// Finding: a regular expression over a document of 10,000 fragments (match, selection and the
// repaint of the sheet; and a pattern slow on every card), and a search window run over a folder
// of 200 documents of 500 fragments each (read, match, sort and fill the grid).
#include "Envdata.h"
#include "FindEx.h"
#include "FindExGrid.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragment_draw.h"
#include "Fragset.h"
#include "LargeDocument.h"
#include "SheetWindow.h"
#include "Userfunc_search.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

QString CardText(int i)
{
    return QStringLiteral("断片 %1 アイデアのメモ idea note number %1 with some words").arg(i);
}

/** The 10,000 cards of the large document, with the texts text(i) and no groups, on a full-HD document window. */
struct TCardSheet {
    std::unique_ptr<QWidget> Host = std::make_unique<QWidget>();
    std::unique_ptr<TFragSet> Doc;

    explicit TCardSheet(const std::function<QString(int)>& text)
    {
        auto* window = new TSheetWindow(Host.get());
        window->setFrameShape(QFrame::NoFrame);
        Host->resize(1920, 1080);
        window->setGeometry(0, 0, 1920, 1080);
        Host->show();
        Doc = std::make_unique<TFragSet>(window);
        PlaceLargeDocCards(*Doc, text);
        Doc->UpdateGroups();
        QCoreApplication::processEvents();
        Doc->Refresh(false);
    }
    ~TCardSheet() { Doc.reset(); } // before the window
};

// 10,000 cards on a full-HD document window; the pattern changes each round, so every round
// selects and deselects thousands of cards and repaints them.
void BM_FindRegexIn10000Fragments(benchmark::State& state)
{
    TCardSheet sheet(CardText);
    EnvData->SearchRegex = true;
    const QString patterns[] = {QStringLiteral("number \\d*[37] with"), QStringLiteral("^断片 \\d*[0-5] ")};
    int round = 0;
    for (auto _ : state) {
        const QString& pattern = patterns[round++ % 2];
        EnvData->SearchText = pattern;
        benchmark::DoNotOptimize(sheet.Doc->FindFragments(pattern, false));
    }
}
BENCHMARK(BM_FindRegexIn10000Fragments)->Unit(benchmark::kMillisecond);

// The worst pattern for a find: it backtracks for milliseconds on every card, never long enough
// for one text's budget or match limit to stop it. The find's own time limit ends it: the cards
// after it get only a short look of a few thousand steps each.
void BM_FindSlowRegexIn10000Fragments(benchmark::State& state)
{
    TCardSheet sheet([](int) { return QString(60, u'a'); });
    EnvData->SearchRegex = true;
    const QString pattern = QStringLiteral("(a|aa){1,12}[bc]");
    EnvData->SearchText = pattern;
    for (auto _ : state) {
        try {
            sheet.Doc->FindFragments(pattern, false);
            state.SkipWithError("the find was not stopped");
            break;
        } catch (const EFindIncomplete&) {
            // stopped, as it must be
        }
    }
}
BENCHMARK(BM_FindSlowRegexIn10000Fragments)->Unit(benchmark::kMillisecond)->Iterations(3);

// The match alone, for comparison: the same patterns over the same 10,000 texts.
void BM_MatchRegex10000Texts(benchmark::State& state)
{
    QStringList texts;
    for (int i = 0; i < 10000; ++i) texts.append(CardText(i));
    const TTextSearch search(QStringLiteral("number \\d*[37] with"), true, false, false, false);
    for (auto _ : state) {
        int n = 0;
        for (const QString& t : texts) n += search.Matches(t);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_MatchRegex10000Texts)->Unit(benchmark::kMillisecond);

// The highlight of a find's hits on 10,000 selected cards (each with its own kept hits), the query
// changing each round as a new find does: range(0) = 1 a regular expression, 0 words. The search
// is compiled once per query, not once per card.
void BM_HighlightHitsOf10000Cards(benchmark::State& state)
{
    QStringList texts;
    for (int i = 0; i < 10000; ++i) texts.append(CardText(i));
    std::vector<TSearchHitCache> caches(texts.size());
    EnvData->SearchRegex = state.range(0) != 0;
    const QString patterns[] = {state.range(0) ? QStringLiteral("number \\d*[37] with") : QStringLiteral("idea 7"),
                                state.range(0) ? QStringLiteral("^断片 \\d*[0-5] ") : QStringLiteral("note words")};
    std::vector<TColor> fg, bg;
    int round = 0;
    for (auto _ : state) {
        EnvData->SearchText = patterns[round++ % 2];
        for (qsizetype i = 0; i < texts.size(); ++i) SearchHighlightColors(texts[i], fg, bg, &caches[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(fg.data());
    }
}
BENCHMARK(BM_HighlightHitsOf10000Cards)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// 200 document files of 500 text cards each in a folder, written as the program writes them.
void WriteFolder(const QString& folder)
{
    QDir().mkpath(folder);
    for (int d = 0; d < 200; ++d) {
        QString text = QStringLiteral("[General]\r\nMaxID=499\r\n\r\n[Fragment]\r\n");
        for (int i = 0; i < 500; ++i)
            text += QStringLiteral(">TXT\r\nID=%1\r\nTX=\"%2\"\r\nGP=%3\r\nXP=%4\r\nYP=%5\r\nWD=10\r\nHI=2\r\n"
                                   "FG=0x00000000\r\nBG=0x00ffffff\r\nCT=2024/01/%6 10:00:00\r\nMT=2024/02/%6 11:30:00\r\n<\r\n")
                        .arg(i).arg(CardText(d * 500 + i)).arg(1 + i % 20).arg(i % 50 * 80).arg(i / 50 * 40)
                        .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        text += QStringLiteral("\r\n[Option]\r\nDataTitle=\"\"\r\n");
        QFile file(QStringLiteral("%1/doc%2.MTD").arg(folder).arg(d, 3, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    }
}

// A new run over the folder; range(0) = 1: a term every card holds (100,000 results sorted and
// shown), 0: a term that a tenth of them hold.
void BM_ScanFolder200x500(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("docs"));
    WriteFolder(folder);
    TFindExForm form;
    form.EndPauseMs = 0; // the designed pause at the end is feedback, not work
    form.FormShow();
    form.ObjModeComboBox->setCurrentIndex(1);
    form.ExeModeComboBox->setCurrentIndex(0);
    form.FindModeComboBox->setCurrentIndex(0);
    form.ObjDirComboBox->setEditText(folder);
    form.FindComboBox->setEditText(state.range(0) ? QStringLiteral("idea") : QStringLiteral("number\\s9"));
    for (auto _ : state) {
        form.StartActionExecute();
        benchmark::DoNotOptimize(form.Results.Count());
    }
    state.counters["results"] = form.Results.Count();
}
BENCHMARK(BM_ScanFolder200x500)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
