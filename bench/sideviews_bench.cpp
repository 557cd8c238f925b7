// The side views on a document of 10,000 cards in 100 groups with 2,000 relation lines: the
// fragment list rebuilt and repainted, the group list brought up to date after one change, and a
// full repaint of the overview map.
#include "AppEntry.h"
#include "ChildWin.h"
#include "Envdata.h"
#include "FrgGrid.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "Main.h"
#include "MapView.h"
#include "arwline.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int CardCount = 10000;
constexpr int GroupCount = 100;
constexpr int LineCount = 2000;

TMindtesMainForm* Form = nullptr;
TFragSet* Doc = nullptr;

void Settle()
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

/** 100 groups of 100 cards, each group a 10 x 10 block on a 12,000 x 9,000 sheet. */
void FillDocument(TFragSet& doc)
{
    doc.ScrWidth = 12000;
    doc.ScrHeight = 9000;
    for (int i = 0; i < CardCount; ++i) {
        const int g = i / (CardCount / GroupCount) + 1;
        const int k = i % (CardCount / GroupCount);
        TFragment* f = doc.NewFragment(true);
        f->TX = QStringLiteral("カード %1 of group %2").arg(i).arg(g);
        f->Groups = {g, -1, -1, -1, -1, -1};
        const int gx = (g - 1) % 10, gy = (g - 1) / 10;
        f->Rect = TRect(100 + gx * 1150 + (k % 10) * 110, 100 + gy * 880 + (k / 10) * 80, 0, 0);
        f->Rect.Right = f->Rect.Left + 100;
        f->Rect.Bottom = f->Rect.Top + 30;
        f->Selected = i % 50 == 0;
    }
    for (int i = 0; i < LineCount; ++i) {
        auto* line = new TArrowLine;
        line->Kind = lkFragFrag;
        line->FR = i * 5;
        line->TO = i * 5 + 1;
        doc.Lines->append(line);
    }
    doc.UpdateGroups();
    doc.HorzBar->SetRange(doc.ScrWidth + 20);
    doc.VertBar->SetRange(doc.ScrHeight + 20);
    doc.Refresh(false);
    doc.UpdateSelection(false);
}

void BM_FragListRebuild(benchmark::State& state)
{
    FragGrid->SortMode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FragGrid->UpdateList(true);
        FragGrid->FrgLstGrid->viewport()->repaint();
    }
    state.counters["rows"] = static_cast<double>(FragGrid->RowIds().size());
}
// Sorted by group (the deepest comparison), by text and by ID.
BENCHMARK(BM_FragListRebuild)->Arg(0)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_GroupListAfterOneChange(benchmark::State& state)
{
    TFragment* moved = Doc->Frags->Items(0);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One card changes its group, and the document recounts as its operations do.
        moved->Groups[0] = n++ % 2 == 0 ? 2 : 1;
        Doc->GrpInfs->Recount();
        state.ResumeTiming();
        // The rows rewritten, and the repaint that follows (of what changed).
        Form->UpdateGroupList();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_GroupListAfterOneChange)->Unit(benchmark::kMicrosecond);



void BM_MapRepaint(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0));
    MapViewer->resize(w, w * 3 / 4);
    Settle();
    for (auto _ : state) {
        MapViewer->MapUpdate();
        MapViewer->repaint();
    }
}
// The designed size and a large map.
BENCHMARK(BM_MapRepaint)->Arg(160)->Arg(640)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Mindtes.INI"));
    {
        QFile file(ini);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write("[General]\r\n[FragList]\r\nVisible=1\r\n");
    }
    auto form = std::make_unique<TMindtesMainForm>(QStringList{QStringLiteral("-I") + ini});
    Form = form.get();
    std::vector<std::unique_ptr<QWidget>> forms = CreateSecondaryForms(Form);
    Form->resize(1200, 800);
    Form->show();
    Settle();
    TMDIChild* child = Form->OpenDocWindow(UntitledName);
    if (!child) return 1;
    Doc = child->FragSet;
    FillDocument(*Doc);
    Settle();
    EnsureFragGrid(*Form)->show();
    MapViewer->show();
    Settle();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Doc->CloseNoAsk = true;
    Doc->Modified = false;
    forms.clear();
    form.reset();
    return 0;
}
