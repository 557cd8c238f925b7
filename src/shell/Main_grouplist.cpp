// The side views seen from the main window: the group list's rows, the View commands of the
// group list, fragment list and overview map, and what the side views keep at exit.
#include "Main.h"

#include "Envdata.h"
#include "FrgGrid.h"
#include "Fragset.h"
#include "GroupList.h"
#include "Grpinfs.h"
#include "MapView.h"
#include "inistore.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QListWidget>
#include <QWindow>
#include <functional>

namespace {

/**
 * The View command of a tool window: closes it when it is shown, else shows it; checked while
 * shown. existing: the window when it is there; make (may be empty): makes it when it is not.
 */
void ConnectToolWindowCommand(TAction* action, QWidget* (*existing)(), std::function<QWidget*()> make = {})
{
    action->OnExecute = [existing, make] {
        QWidget* w = existing();
        if (!w && make) w = make();
        if (!w) return;
        if (w->isVisible()) w->close();
        else w->show();
    };
    action->OnUpdate = [action, existing, canMake = bool(make)] {
        const QWidget* w = existing();
        action->setEnabled(w != nullptr || canMake);
        action->setChecked(w && w->isVisible());
    };
}

} // namespace

void TMindtesMainForm::UpdateGroupList()
{
    if (!EnvData || EnvData->BusyCount > 0 || !GroupListShown() || GroupListBox->count() != GroupSlotCount) return;
    const TFragSet* doc = ActiveDoc();
    const bool hideBlank = EnvData->HideBlkGrpItem;
    GroupList->Updating = true;
    for (int row = 0; row < GroupSlotCount; ++row) {
        const int g = GroupOfRow(row);
        // Only the rows that changed are written, so an update after one edit costs little.
        const QString text = doc ? GroupRowText(*doc->GrpInfs, g, hideBlank) : QString();
        QListWidgetItem* item = GroupListBox->item(row);
        if (item->text() != text) item->setText(text);
        const bool hidden = !doc || GroupRowHidden(*doc->GrpInfs, g, hideBlank);
        if (GroupListBox->isRowHidden(row) != hidden) GroupListBox->setRowHidden(row, hidden);
    }
    const int current = doc ? RowOfGroup(doc->GrpInfs->CurGroup) : 0;
    if (GroupListBox->currentRow() != current) GroupListBox->setCurrentRow(current);
    GroupList->Updating = false;
    // Check boxes and colour stripes change without a change of text.
    GroupList->RepaintChangedLooks(doc);
}

void TMindtesMainForm::ConnectSideViews()
{
    GroupList = new TGroupListCtl(*this);
    TAction* showGroups = Action(QStringLiteral("ShowGrpLst"));
    TAction* showGrid = Action(QStringLiteral("ShowFrgGrid"));
    TAction* showMap = Action(QStringLiteral("ShowMapViewer"));
    for (TAction* action : {showGroups, showGrid, showMap}) action->setCheckable(true);

    showGroups->OnExecute = [this] { ShowGrpLstExecute(); };
    // Checked while the list can be seen; a list docked in a hidden fragment list window is
    // shown by bringing that window up.
    showGroups->OnUpdate = [this, showGroups] {
        showGroups->setEnabled(true);
        showGroups->setChecked(GroupListShown());
    };
    ConnectToolWindowCommand(showGrid, [] { return static_cast<QWidget*>(FragGrid.data()); },
                             [this] { return static_cast<QWidget*>(EnsureFragGrid(*this)); });
    ConnectToolWindowCommand(showMap, [] { return static_cast<QWidget*>(MapViewer.data()); });
    // The title bar of the dock and its window are the list's caption.
    GroupListDock->setWindowTitle(QStringLiteral("グループリスト"));
    connect(GroupListDock, &QDockWidget::topLevelChanged, this, [] {
        if (FragGrid) FragGrid->UpdateCaption();
    });
    // The floating list belongs to the main window and stays in front of it, as an owned window
    // does; some window managers put it behind when the main window comes forward.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && window == windowHandle() && GroupListDock->isFloating() && GroupListDock->isVisible())
            GroupListDock->raise();
    });
    // Dragged to another edge of the main window by hand: that edge is its place from now on.
    connect(GroupListDock, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        if (GroupListDock->parentWidget() != this || !EnvData) return;
        const int align = GroupListAlign(area);
        if (align == 0) return;
        EnvData->Align = static_cast<std::uint8_t>(align);
        EnvData->DockHost = this;
    });
}

void TMindtesMainForm::RestoreGroupList()
{
    GroupList->ApplyOptions();
    const TIniStore& ini = *IniStore;
    mUnDockSize = QSize(ini.ReadInteger(GroupListSection, QStringLiteral("UnDockWidth"), 200),
                        ini.ReadInteger(GroupListSection, QStringLiteral("UnDockHeight"), 200));
    if (ini.ReadBool(GroupListSection, QStringLiteral("Floating"), false)) {
        FloatGroupList();
    } else if (ini.ReadString(GroupListSection, QStringLiteral("DockSite"), QString())
                   .compare(QStringLiteral("FragList"), Qt::CaseInsensitive) == 0) {
        DockGroupListToFragList();
    } else {
        DockGroupList(EnvData->Align);
    }
    GroupListDock->setVisible(ini.ReadBool(GroupListSection, QStringLiteral("Vislble"), true));
    if (FragGrid) FragGrid->UpdateCaption();
    UpdateGroupList();
}

void TMindtesMainForm::SaveSideViewsAtExit()
{
    TIniStore& ini = *IniStore;
    ini.WriteBool(GroupListSection, QStringLiteral("Vislble"), GroupListShown());
    ini.WriteBool(GroupListSection, QStringLiteral("Floating"), GroupListDock->isFloating());
    SaveGroupListDock();
    // Each window writes its own placement as it closes; its visibility is recorded first.
    ini.WriteBool(QStringLiteral("MapViewer"), QStringLiteral("Visible"), MapViewer && MapViewer->isVisible());
    if (MapViewer && MapViewer->isVisible()) MapViewer->close();
    // A fragment list window never made leaves its section as it was read.
    if (FragGrid) {
        ini.WriteBool(QStringLiteral("FragList"), QStringLiteral("Visible"), FragGrid->isVisible());
        if (FragGrid->isVisible()) FragGrid->close();
    }
}
