// Typing into the property dialog's text box with 2,000 characters in it: every key runs the
// text fitting (the card's height follows its line count at 40 columns), which must stay well
// under the time between two keys.
#include "Envdata.h"
#include "Fragset.h"
#include "PropDlg.h"
#include "PropMemo.h"
#include "SheetWindow.h"
#include "inistore.h"

#include <QApplication>
#include <QSignalBlocker>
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
