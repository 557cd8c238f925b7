// Typing into the property dialog's text box with 2,000 characters in it: every key runs the
// text fitting (the card's height follows its line count at 40 columns), which must stay well
// under the time between two keys.
// Opening a card of 1,000,000 characters: the dialog must show within a second and leave no
// work behind once it shows (the event loop is free again at once).
#include "Envdata.h"
#include "Fragset.h"
#include "PropDlg.h"
#include "PropMemo.h"
#include "SheetWindow.h"
#include "inistore.h"

#include "Fragment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

TSheetWindow* Window = nullptr;

// 2,000 characters of mixed Japanese and English prose; with breaks, a CR LF every 60 or so.
QString SampleText(bool breaks)
{
    const QString piece = QStringLiteral("断片を並べて考えをまとめる。Ideas are jotted down as small cards, ");
    QString text;
    while (text.size() < 2000) {
        text += piece;
        if (breaks) text += QStringLiteral("\r\n");
    }
    return text.left(1999);
}

// range(0): 0 typing at the end, 1 typing at the start (every line after the caret moves);
// range(1): 1 with CR LF line breaks that end lines.
void BM_FitOnKey(benchmark::State& state)
{
    const bool atStart = state.range(0) != 0;
    const bool breaks = state.range(1) != 0;
    EnvData->Accept_CR = breaks;
    TFragSet doc(Window);
    TFrgPropDlg dlg;
    TPropDlgRequest request;
    request.Doc = &doc;
    request.NewFrag = true;
    dlg.Prepare(request);
    SetUpDownPos(dlg.WdUpDown, 40);
    dlg.Memo1->SetText(SampleText(breaks));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // One key: a character typed, or taken away again, at the caret.
            const QSignalBlocker quiet(dlg.Memo1);
            QTextCursor cursor(dlg.Memo1->document());
            cursor.movePosition(atStart ? QTextCursor::Start : QTextCursor::End);
            // A different character each time, so no measurement comes from the canvas's cache.
            if (n++ % 2 == 0) cursor.insertText(QString(QChar(0x4E00 + n / 2 % 20000)));
            else if (atStart) cursor.deleteChar();
            else cursor.deletePreviousChar();
        }
        state.ResumeTiming();
        dlg.Memo1Change();
    }
    state.counters["lines"] = static_cast<double>(dlg.HiUpDown.Position);
}
BENCHMARK(BM_FitOnKey)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// A card text of n characters: prose with a CR_String line break every 60 or so characters, or
// one line without any break.
QString LargeText(qsizetype n, bool breaks)
{
    const QString piece = QStringLiteral("断片を並べて考えをまとめる。Ideas are jotted down as small cards, ");
    QString text;
    text.reserve(n + piece.size() + 1);
    while (text.size() < n) {
        text += piece;
        if (breaks) text += QStringLiteral("＼");
    }
    text.truncate(n);
    return text;
}

/** Runs the event loop until it has nothing left to do: a zero timer fires only then. */
void RunUntilIdle()
{
    for (int i = 0; i < 3; ++i) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// range(0): characters; range(1): 1 with line breaks. "open" is the time until the dialog shows
// (prepared, shown and painted once), "after" the time the event loop stays busy after that,
// "deleted" the time one character deleted at the end takes with its fitting and repaint (a
// typed one is refused at once: the text is far over the length limit).
void BM_OpenLargeCard(benchmark::State& state)
{
    const qsizetype n = state.range(0);
    const bool breaks = state.range(1) != 0;
    EnvData->Accept_CR = true;
    EnvData->InputWordWrap = true;
    EnvData->CR_String = QStringLiteral("＼");
    TFragSet doc(Window);
    TFragment* card = doc.NewFragment(true);
    card->Kind = fkText;
    card->TX = LargeText(n, breaks);
    card->WD = 40;
    double open = 0, after = 0, deleted = 0;
    for (auto _ : state) {
        TFrgPropDlg dlg;
        TPropDlgRequest request;
        request.Doc = &doc;
        request.TargetFrag = card;
        QElapsedTimer clock;
        clock.start();
        dlg.Prepare(request);
        dlg.show();
        dlg.repaint();
        open += clock.nsecsElapsed() / 1e9;
        clock.restart();
        RunUntilIdle();
        after += clock.nsecsElapsed() / 1e9;
        clock.restart();
        QTextCursor cursor = dlg.Memo1->textCursor();
        cursor.deletePreviousChar();
        RunUntilIdle();
        deleted += clock.nsecsElapsed() / 1e9;
        dlg.hide();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["open_s"] = open / runs;
    state.counters["after_s"] = after / runs;
    state.counters["deleted_s"] = deleted / runs;
}
BENCHMARK(BM_OpenLargeCard)
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Args({3000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    QTemporaryDir dir;
    IniStore = new TIniStore(dir.filePath(QStringLiteral("Mindtes.INI")));
    EnvData = new TEnvData(nullptr);
    TFont font;
    font.Name = QStringLiteral("ＭＳ Ｐゴシック");
    font.SetHeight(-16);
    EnvData->Fonts[fnFragment] = font;
    EnvData->AutoExpand = true;
    EnvData->FrgHeight = 3;
    {
        TSheetWindow window;
        window.resize(800, 600);
        window.show();
        QApplication::processEvents();
        Window = &window;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        Window = nullptr;
    }
    delete EnvData;
    delete IniStore;
    return 0;
}
