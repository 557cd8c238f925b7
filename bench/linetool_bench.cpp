// The rubber line of the relation-line tool: one mouse-move step while a line is drawn on a
// document of 10,000 cards and 5,000 relation lines, the window's repaint included.
#include "ChildWin.h"
#include "Envdata.h"
#include "LargeDocument.h"

#include <QCoreApplication>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A full-HD document window with the line tool chosen and the large document (the settings
// object comes from the benchmark main). The status bar is a label, as the main window's
// panel is.
struct TLineToolFixture {
    std::unique_ptr<QWidget> host;
    TMDIChild* window = nullptr;
    QLabel* status = nullptr;

    TLineToolFixture()
    {
        EnvData->CurGLineWidth = 9; // the widest pen the rubber line takes
        host = std::make_unique<QWidget>();
        status = new QLabel(host.get());
        TMDIChild::THost hooks;
        hooks.CurrentTool = [] { return TCanvasTool::Line; };
        hooks.SetStatusText = [this](int, const QString& text) { status->setText(text); };
        TMDIChild::SetHost(hooks);

        window = new TMDIChild(host.get());
        window->setFrameShape(QFrame::NoFrame);
        window->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        host->resize(1920, 1100);
        window->setGeometry(0, 0, 1920, 1080);
        host->show();
        TFragSet& doc = *window->FragSet;
        FillLargeDocument(doc);
        doc.UpdateGroups();
        QCoreApplication::processEvents();
        window->Repaint();
        QCoreApplication::processEvents();
    }
    ~TLineToolFixture()
    {
        host.reset();
        TMDIChild::SetHost({});
    }
};

// The line runs from a card near the top-left corner; the pointer swings between the far
// corners of the window, so every step erases and draws a line across the whole window.
void BM_RubberLineStep(benchmark::State& state)
{
    TLineToolFixture f;
    TMDIChild& w = *f.window;
    // A card near the top-left corner that no line crosses at its centre.
    QPoint start(-1, -1);
    for (int y = 25; y < 400 && start.x() < 0; y += 79)
        for (int x = 40; x < 600 && start.x() < 0; x += 118)
            if (w.FragSet->HitTest(x, y) && !w.FragSet->Lines->LineAt(x, y)) start = QPoint(x, y);
    w.FormMouseDown(Qt::LeftButton, 0, start.x(), start.y());
    if (w.FragSet->LineMode != 2) {
        state.SkipWithError("the press started no line");
        return;
    }
    const int shift = ssLeft;
    bool far = true;
    for (auto _ : state) {
        if (far)
            w.FormMouseMove(shift, 1900, 1060);
        else
            w.FormMouseMove(shift, 1880, 40);
        QCoreApplication::processEvents(); // the window shows what was drawn
        far = !far;
    }
    w.FormMouseUp(Qt::LeftButton, 0, start.x(), start.y());
}
BENCHMARK(BM_RubberLineStep)->Unit(benchmark::kMillisecond);

} // namespace
