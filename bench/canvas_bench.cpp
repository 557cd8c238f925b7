#include "TCanvas.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

// One refresh of a busy sheet: 10,000 small cards, each a framed box with a line of text,
// on a full-HD back buffer.
static void BM_CanvasTenThousandCards(benchmark::State& state)
{
    QImage buffer(1920, 1080, QImage::Format_RGB32);
    TCanvas canvas(&buffer, TCanvasTarget::Window);
    canvas.Font.Name = QStringLiteral("IPAGothic");
    canvas.Font.SetHeight(-12);
    const QString text = QStringLiteral("断片のテキスト");
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            const int x = (i % 100) * 19, y = (i / 100) * 10;
            canvas.Brush.Color = (i & 1) ? clWhite : clCream;
            canvas.Pen.Color = clBlack;
            if (state.range(0) != 2) canvas.Rectangle(x, y, x + 18, y + 9);
            if (state.range(0) == 1) continue;
            canvas.Brush.Style = TBrushStyle::bsClear;
            canvas.TextOut(x + 1, y + 1, text);
            canvas.Brush.Style = TBrushStyle::bsSolid;
        }
        benchmark::DoNotOptimize(canvas.TakeDirtyRect());
        canvas.Flush();
    }
}
// Argument 0: boxes and text; 1: boxes only; 2: text only.
BENCHMARK(BM_CanvasTenThousandCards)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
