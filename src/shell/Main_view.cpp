// The View, Window, Options and Help menus: the view switches, tool bars and status bar, the
// arrangement of the document windows, applying the options, help, the home page and the
// about box.
#include "Main.h"

#include "ChildWin.h"
#include "DocStyle.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "FrgGrid.h"
#include "GroupList.h"
#include "Grpinfs.h"
#include "Guard.h"
#include "HelpWindow.h"
#include "IdleUpdater.h"
#include "Main_titlemenu.h"
#include "MapView.h"
#include "Userfunc_ui.h"
#include "about.h"

#include <QApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <cmath>

namespace {

TMindtesMainForm::OptionDialogRunner& OptionRunner()
{
    static TMindtesMainForm::OptionDialogRunner runner;
    return runner;
}

/** The help context of a widget: its own "HelpContext" property or its nearest parent's; 0 for none. */
int HelpContextOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant context = w->property("HelpContext");
        if (context.isValid() && context.toInt() > 0) return context.toInt();
    }
    return 0;
}

/** Every fragment of the document renders anew at the next paint; the sheet repaints now. */
void RerenderDocument(TFragSet& doc, bool reloadPictures)
{
    for (TFragment* f : std::as_const(*doc.Frags)) f->Dirty = true;
    doc.Refresh(reloadPictures);
}

} // namespace

void TMindtesMainForm::SetOptionDialogRunner(OptionDialogRunner runner) { OptionRunner() = std::move(runner); }

bool TMindtesMainForm::OptionDialogInstalled() { return bool(OptionRunner()); }

// ---- View ----

void TMindtesMainForm::Show1Click()
{
    auto check = [this](const char* name, bool on) {
        if (TAction* action = Action(QLatin1String(name))) action->setChecked(on);
    };
    const TEnvData::TViewInfo& view = EnvData->ViewInfo;
    check("ShowNamePlate", view.NamePlate);
    check("ShowLinkMark", view.LinkMark);
    check("ShowGFrame", view.GroupFrame);
    check("ShowGLine", view.GroupLine);
    check("ShowFLine", view.FragLine);
    check("ShowDivLine", view.DivLine);
    check("ShowPosGrid", view.PosGrid);
    check("ShowStatusBar", statusBar()->isVisible());
    const QToolBar* bars[] = {ToolBar1, ToolBar2, ToolBar3};
    for (int i = 0; i < 3; ++i)
        if (QAction* item = MenuItem(QStringLiteral("ShowTool%1Item").arg(i + 1))) item->setChecked(bars[i]->isVisible());
    // The side windows' items and the division-line item follow their enabling rules.
    IdleUpdater->RunNow();
}

void TMindtesMainForm::ShowToolItemClick(int tag)
{
    QToolBar* bars[] = {ToolBar1, ToolBar2, ToolBar3};
    if (tag < 0 || tag > 2) return;
    bars[tag]->setVisible(!bars[tag]->isVisible());
}

void TMindtesMainForm::ShowStatusBarExecute() { statusBar()->setVisible(!statusBar()->isVisible()); }

void TMindtesMainForm::ShowNamePlateExecute()
{
    EnvData->ViewInfo.NamePlate = !EnvData->ViewInfo.NamePlate;
    if (TFragSet* doc = ActiveDoc()) doc->GrpInfs->RepaintChanged(true);
    RefreshViews();
}

void TMindtesMainForm::ShowGFrameExecute()
{
    EnvData->ViewInfo.GroupFrame = !EnvData->ViewInfo.GroupFrame;
    if (TFragSet* doc = ActiveDoc()) doc->GrpInfs->RepaintChanged(true);
    RefreshViews();
}

void TMindtesMainForm::ShowGLineExecute()
{
    EnvData->ViewInfo.GroupLine = !EnvData->ViewInfo.GroupLine;
    RefreshViews();
}

void TMindtesMainForm::ShowFLineExecute()
{
    EnvData->ViewInfo.FragLine = !EnvData->ViewInfo.FragLine;
    RefreshViews();
}

void TMindtesMainForm::ShowLinkMarkExecute()
{
    EnvData->ViewInfo.LinkMark = !EnvData->ViewInfo.LinkMark;
    // The mark is part of each fragment's rendering, in every document.
    const QList<TMDIChild*> windows = DocWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if ((*it)->FragSet) RerenderDocument(*(*it)->FragSet, false);
}

void TMindtesMainForm::ShowDivLineExecute()
{
    EnvData->ViewInfo.DivLine = !EnvData->ViewInfo.DivLine;
    if (TMDIChild* child = ActiveChild()) child->Invalidate();
}

void TMindtesMainForm::ShowPosGridExecute()
{
    EnvData->ViewInfo.PosGrid = !EnvData->ViewInfo.PosGrid;
    if (TMDIChild* child = ActiveChild()) child->Invalidate();
}

// ---- Window ----

void TMindtesMainForm::TileDocWindows(bool horizontal)
{
    QList<QMdiSubWindow*> subs;
    for (TMDIChild* child : DocWindows()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
        if (sub && !sub->isMinimized()) subs.append(sub);
    }
    const int n = static_cast<int>(subs.size());
    if (n == 0) return;
    // Up to three in one row or column; more make a grid, the long side along the tiling.
    const int across = n <= 3 ? 1 : static_cast<int>(std::ceil(std::sqrt(double(n))));
    const int along = (n + across - 1) / across;
    const int rows = horizontal ? along : across;
    const int cols = horizontal ? across : along;
    const QRect area = MdiArea->viewport()->rect();
    for (int i = 0; i < n; ++i) {
        const int r = horizontal ? i % rows : i / cols;
        const int c = horizontal ? i / rows : i % cols;
        const int x0 = area.width() * c / cols, x1 = area.width() * (c + 1) / cols;
        const int y0 = area.height() * r / rows, y1 = area.height() * (r + 1) / rows;
        subs[i]->showNormal();
        subs[i]->setGeometry(x0, y0, x1 - x0, y1 - y0);
    }
}

void TMindtesMainForm::WindowTileHExecute() { TileDocWindows(true); }

void TMindtesMainForm::WindowTileVExecute() { TileDocWindows(false); }

void TMindtesMainForm::WindowCascadeExecute() { MdiArea->cascadeSubWindows(); }

void TMindtesMainForm::WindowArrangeExecute()
{
    // The minimised windows line up along the bottom edge, from the left.
    const QRect area = MdiArea->viewport()->rect();
    int x = 0;
    int y = area.bottom() + 1;
    for (TMDIChild* child : DocWindows()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
        if (!sub || !sub->isMinimized()) continue;
        const QSize size = sub->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        sub->move(x, y - size.height());
        x += size.width();
    }
}

void TMindtesMainForm::WindowActMaxExecute()
{
    if (TMDIChild* child = ActiveChild()) child->parentWidget()->showMaximized();
}

// ---- Options ----

void TMindtesMainForm::OptionSetupExecute()
{
    if (!OptionRunner()) return;
    CloseFindWindow();
    const bool ok = OptionRunner()(this);
    if (ok) OptionSetupApply();
    ApplyDialogFont();
}

void TMindtesMainForm::OptionSetupApply()
{
    const QList<TMDIChild*> windows = DocWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        TMDIChild* child = *it;
        TFragSet* doc = child->FragSet;
        if (!doc) continue;
        if (doc->ColBackground == clNone) child->SetColor(EnvData->Background);
        // A document font that follows the settings takes the new one; its own stays.
        for (size_t i = 0; i < DocFonts.size(); ++i)
            if (doc->FontIsDefault[i]) doc->*DocFonts[i].Member = SettingFont(DocFonts[i]);
        for (TFragment* f : std::as_const(*doc->Frags)) f->Dirty = true;
        doc->UpdateGroups();
        // Image options may have changed: the pictures are read again.
        doc->Refresh(true);
    }
    if (TMDIChild* child = ActiveChild()) child->Invalidate();
    TitleMenu->Apply();

    if (GroupList) GroupList->ApplyOptions();
    if (FragGrid) FragGrid->ApplyFont();
    SizeStatusBar();
    if (MapViewer) {
        MapViewer->ApplyAlpha();
        if (EnvData->FitMapView && MapViewer->isVisible()) MapViewer->FitToWidth();
    }
}

void TMindtesMainForm::ApplyDialogFont() { SetApplicationFont(EnvData->Fonts[fnDialog]); }

// ---- Help ----

void TMindtesMainForm::HelpContentsExecute() { ShowHelpContext(1, this); }

// The program has no web site of its own yet: its help home page stands in for it.
void TMindtesMainForm::HelpHomePageExecute() { ShowHelpPage(HelpContentsPage(), this); }

void TMindtesMainForm::HelpAboutExecute()
{
    if (!AboutBox) AboutBox = new TAboutBox(this);
    AboutBox->exec();
}

bool TMindtesMainForm::ApplicationHelp()
{
    // A command that has F1 as its shortcut owns the key.
    for (const TAction* action : ActionList1->Actions())
        if (action->shortcut() == QKeySequence(Qt::Key_F1)) return false;

    int context = 0;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // The command highlighted in an open menu, else the menu itself.
        if (const auto* action = qobject_cast<const TAction*>(menu->activeAction())) context = action->HelpContext;
        for (const QMenu* m = menu; !context && m; m = qobject_cast<const QMenu*>(m->parentWidget()))
            context = m->property("HelpContext").toInt();
        // The menus give way to the help window.
        for (int open = 0; open < 16 && QApplication::activePopupWidget(); ++open) QApplication::activePopupWidget()->close();
    }
    if (!context) context = HelpContextOf(QApplication::focusWidget());
    if (!context) context = HelpContextOf(QApplication::activeWindow());
    if (!context) context = 1;
    QWidget* owner = GroupListBox->hasFocus() ? GroupListBox->window() : nullptr;
    ShowHelpContext(context, owner);
    return true;
}
