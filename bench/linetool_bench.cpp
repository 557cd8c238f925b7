// The rubber line of the relation-line tool: one mouse-move step while a line is drawn on a
// document of 10,000 cards and 5,000 relation lines, the window's repaint included.
#include "ChildWin.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "TFont.h"
#include "arwline.h"
#include "inistore.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Cards = 10000;
constexpr int LineCount = 5000;
constexpr int Columns = 100;

// 100 groups of 100 cards, 10 x 10 cards each.
int GroupOf(int card)
{
    return 1 + (card % Columns) / 10 + (card / Columns) / 10 * 10;
}

// Settings, a full-HD document window with the line tool chosen, and the document: cards in
// groups on a 12000 x 8000 sheet, lines of all four kinds. The status bar is a label, as the
// main window's panel is.
struct TLineToolFixture {
    QTemporaryDir dir;
    std::unique_ptr<QWidget> host;
    TMDIChild* window = nullptr;
    QLabel* status = nullptr;

    TLineToolFixture()
    {
        IniStore = new TIniStore(dir.filePath(QStringLiteral("bench.ini")));
        EnvData = new TEnvData(nullptr);
        EnvData->BusyCount = 0;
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
        doc.ScrWidth = 12000;
        doc.ScrHeight = 8000;
        window->HorzScrollBar.SetRange(doc.ScrWidth + 20);
        window->VertScrollBar.SetRange(doc.ScrHeight + 20);
        for (int i = 0; i < Cards; ++i) {
            TFragment* frag = doc.NewFragment(true);
            const int x = (i % Columns) * 118 + 10, y = (i / Columns) * 79 + 10;
            frag->Rect = TRect(x, y, x + 60, y + 30);
            frag->TX = QStringLiteral("断片 %1").arg(i);
            frag->Groups[0] = GroupOf(i);
        }
        for (int i = 0; i < LineCount; ++i) {
            auto* line = new TArrowLine;
            line->Kind = 1 + i % 4;
            const int a = (i * 7) % Cards;
            const int g = GroupOf(a);
            line->FR = line->Kind == lkGroupGroup || line->Kind == lkGroupFrag ? g : a;
            line->TO = line->Kind == lkFragFrag   ? (a % Columns == Columns - 1 ? a - 1 : a + 1)
                       : line->Kind == lkGroupFrag ? a
                       : line->Kind == lkFragGroup ? g
                                                   : (g % 10 == 0 ? g - 1 : g + 1);
            doc.Lines->append(line);
        }
        doc.UpdateGroups();
        QCoreApplication::processEvents();
        window->Repaint();
        QCoreApplication::processEvents();
    }
    ~TLineToolFixture()
    {
        host.reset();
        TMDIChild::SetHost({});
        delete EnvData;
        EnvData = nullptr;
        delete IniStore;
        IniStore = nullptr;
    }
};

// The line runs from a card near the top-left corner; the pointer swings between the far
// corners of the window, so every step erases and draws a line across the whole sheet, and
// each end lies inside a group's frame.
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

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
