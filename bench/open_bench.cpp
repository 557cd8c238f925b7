// Start-up with a large document: the real main window (offscreen) opens a document of 10,000
// fragments in 100 groups with 5,000 relation lines from its command line, waits for the first
// paint of the sheet and closes. Each phase is timed (CPU time of the program's one thread, which
// a loaded machine does not inflate, and wall time), and the renderings of the sheet are counted.
// Goals: open-to-paint under half of what it was (about 150 ms CPU), one rendering while opening.
//
// The whole process, under X11: with MT_BENCH_QUIT_AFTER_PAINT=1 in the environment the program
// runs as the shipped program does (its own arguments: "-Ifile.INI document.MTD") and closes its
// main window right after the sheet's first paint, for /usr/bin/time:
//   open_bench --write-document=/tmp/open.MTD [fragments]
//   MT_BENCH_QUIT_AFTER_PAINT=1 DISPLAY=:20 /usr/bin/time -v open_bench -I/tmp/open.INI /tmp/open.MTD
#include "AppEntry.h"
#include "BenchDocument.h"
#include "ChildWin.h"
#include "DocHooks.h"
#include "Main.h"
#include "TFont.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int Fragments = 10000;

QTemporaryDir* Dir = nullptr;
QString DocPath;

/** CPU time of the calling thread, milliseconds. */
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/** True for a paint event of a document window's sheet. */
bool IsSheetPaint(QObject* watched, QEvent* event)
{
    return event->type() == QEvent::Paint && watched->parent() &&
           qobject_cast<TMDIChild*>(watched->parent()) &&
           static_cast<QAbstractScrollArea*>(watched->parent())->viewport() == watched;
}

/** Notes the first paint of a sheet. */
class TPaintWatch : public QObject {
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!Painted && IsSheetPaint(watched, event)) Painted = true;
        return false;
    }
};

/**
 * Counts the sheet's renderings: every painting of the sheet ends by asking the fragment list
 * to refresh when it is dirty (without force). Passes every call on to the main window's hooks.
 */
class TCountingHooks : public TDocHooks {
public:
    explicit TCountingHooks(TDocHooks& inner) : Inner(inner) {}
    int Renders = 0;

    void RefreshMap() override { Inner.RefreshMap(); }
    void RefreshFragList(bool force) override
    {
        if (!force) ++Renders;
        Inner.RefreshFragList(force);
    }
    void RefreshGroupList() override { Inner.RefreshGroupList(); }
    void SelectInFragList(TFragment* frag) override { Inner.SelectInFragList(frag); }
    void SelectGroupInFragList(int group) override { Inner.SelectGroupInFragList(group); }
    bool OpenDocument(const QString& fileName) override { return Inner.OpenDocument(fileName); }
    bool OpenPropertyDialog(const TPropDlgRequest& request) override { return Inner.OpenPropertyDialog(request); }
    void CloseInputMethod() override { Inner.CloseInputMethod(); }
    int CurrentGroupListRow() override { return Inner.CurrentGroupListRow(); }
    bool GroupListVisible() override { return Inner.GroupListVisible(); }
    bool SearchWindowRect(TRect& screenRect) override { return Inner.SearchWindowRect(screenRect); }
    bool FragListWindowRect(TRect& screenRect) override { return Inner.FragListWindowRect(screenRect); }

private:
    TDocHooks& Inner;
};

// Phases of one start: construction of the main window (settings, actions, menus), its first
// showing (which opens the document), the wait for the sheet's first paint, and closing.
void BM_OpenToFirstPaint(benchmark::State& state)
{
    const QStringList args{QStringLiteral("-I") + Dir->filePath(QStringLiteral("open.INI")), DocPath};
    double construct = 0, show = 0, paint = 0, close = 0, wallToPaint = 0;
    int renders = 0, settledRenders = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        double t0 = ThreadCpuMs();
        auto form = std::make_unique<TMindtesMainForm>(args);
        std::vector<std::unique_ptr<QWidget>> forms = CreateSecondaryForms();
        double t1 = ThreadCpuMs();
        construct += t1 - t0;

        TCountingHooks counter(DocHooks());
        TDocHooks* previous = SetDocHooks(&counter);
        TPaintWatch watch;
        qApp->installEventFilter(&watch);
        form->show();
        const double t2 = ThreadCpuMs();
        show += t2 - t1;
        QElapsedTimer limit;
        limit.start();
        while (!watch.Painted && limit.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!watch.Painted) state.SkipWithError("the sheet never painted");
        const double t3 = ThreadCpuMs();
        paint += t3 - t2;
        wallToPaint += static_cast<double>(wall.nsecsElapsed()) / 1e6;
        renders += counter.Renders;

        // Not timed: what the first refresh tick of the main window adds once the window stands.
        state.PauseTiming();
        QEventLoop settle;
        QTimer::singleShot(400, &settle, &QEventLoop::quit);
        settle.exec();
        settledRenders += counter.Renders;
        state.ResumeTiming();

        const double t4 = ThreadCpuMs();
        form->close();
        qApp->removeEventFilter(&watch);
        SetDocHooks(previous);
        forms.clear();
        form.reset();
        close += ThreadCpuMs() - t4;
    }
    const auto avg = [&](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["construct_cpu_ms"] = avg(construct);
    state.counters["show_open_cpu_ms"] = avg(show);
    state.counters["to_paint_cpu_ms"] = avg(paint);
    state.counters["open_to_paint_cpu_ms"] = avg(show + paint);
    state.counters["start_to_paint_cpu_ms"] = avg(construct + show + paint);
    state.counters["start_to_paint_wall_ms"] = avg(wallToPaint);
    state.counters["close_cpu_ms"] = avg(close);
    state.counters["renders_to_paint"] = avg(renders);
    state.counters["renders_settled"] = avg(settledRenders);
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

/** Wall time of one process run to its end, milliseconds; negative when it failed. */
double RunProcessMs(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer wall;
    wall.start();
    process.start(program, args);
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return ok ? static_cast<double>(wall.nsecsElapsed()) / 1e6 : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The whole process as a user starts it, with a one-fragment document, closing after the sheet's
// first paint, against a bare Qt main window started the same way; runs interleaved so that both
// meet the same load, medians of seven.
void BM_WholeProcessStart(benchmark::State& state)
{
    const QString doc = Dir->filePath(QStringLiteral("one.MTD"));
    if (!WriteBenchDocument(doc, 1)) state.SkipWithError("cannot write the document");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcessEnvironment programEnv = env;
    programEnv.insert(QStringLiteral("MT_BENCH_QUIT_AFTER_PAINT"), QStringLiteral("1"));
    // A folder of its own for the single-instance socket: a program already running elsewhere
    // would take the document over.
    programEnv.insert(QStringLiteral("TMPDIR"), Dir->path());
    const QStringList programArgs{QStringLiteral("-I") + Dir->filePath(QStringLiteral("one.INI")), doc};
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QStringLiteral(MT_BARE_WINDOW_PATH);
    std::vector<double> programMs, bareMs;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            bareMs.push_back(RunProcessMs(bare, {}, env));
            programMs.push_back(RunProcessMs(self, programArgs, programEnv));
        }
    }
    if (std::min(*std::min_element(bareMs.begin(), bareMs.end()), *std::min_element(programMs.begin(), programMs.end())) < 0)
        state.SkipWithError("a process failed");
    state.counters["bare_window_ms"] = Median(bareMs);
    state.counters["program_ms"] = Median(programMs);
    state.counters["ratio"] = Median(programMs) / Median(bareMs);
}
BENCHMARK(BM_WholeProcessStart)->Unit(benchmark::kMillisecond)->Iterations(1);

/** With MT_BENCH_QUIT_AFTER_PAINT set: closes the main window once a sheet has painted. */
class TQuitAfterPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!mDone && IsSheetPaint(watched, event)) {
            mDone = true;
            QTimer::singleShot(0, [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<TMindtesMainForm*>(w)) w->close();
            });
        }
        return false;
    }

private:
    bool mDone = false;
};

void InstallQuitAfterPaint()
{
    if (qEnvironmentVariableIsEmpty("MT_BENCH_QUIT_AFTER_PAINT")) return;
    QCoreApplication::instance()->installEventFilter(new TQuitAfterPaint);
}
Q_COREAPP_STARTUP_FUNCTION(InstallQuitAfterPaint)

} // namespace

int main(int argc, char** argv)
{
    // The whole program, as shipped, closed after its first paint.
    if (!qEnvironmentVariableIsEmpty("MT_BENCH_QUIT_AFTER_PAINT")) return AppEntry(argc, argv);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    RegisterFontSubstitutions();
    // "--write-document=path [fragments]": the document of the benchmarks, for profiling by hand.
    if ((argc == 2 || argc == 3) && std::strncmp(argv[1], "--write-document=", 17) == 0)
        return WriteBenchDocument(QString::fromLocal8Bit(argv[1] + 17), argc == 3 ? std::atoi(argv[2]) : Fragments) ? 0 : 1;

    QTemporaryDir dir;
    Dir = &dir;
    DocPath = dir.filePath(QStringLiteral("open.MTD"));
    if (!WriteBenchDocument(DocPath, Fragments)) return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
