// Shut-down of the main window: asking the document windows, then writing the window's state
// and the settings file once; and the settings read back at the first showing.
#include "Main.h"

#include "ChildWin.h"
#include "Envdata.h"
#include "Fragset.h"
#include "Guard.h"
#include "MessageBoxes.h"
#include "PropDlg.h"
#include "inistore.h"

#include <QDockWidget>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

namespace {

const QString SecGroupList = QStringLiteral("GroupList");

QList<QAction*> PropDlgActions() { return FrgPropDlg ? FrgPropDlg->ActionList1() : QList<QAction*>(); }

} // namespace

bool TMindtesMainForm::QueryCloseDocuments()
{
    // The front window first, as the window list runs. A window answered No stays open with its
    // changes until the program ends; a Cancel anywhere keeps every window and the program.
    QList<QPointer<TMDIChild>> windows;
    const QList<QMdiSubWindow*> subs = MdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        if (auto* child = qobject_cast<TMDIChild*>((*it)->widget()); child && !(*it)->isHidden()) windows.append(child);
    for (const QPointer<TMDIChild>& child : windows) {
        if (!child) continue;
        bool canClose = true;
        // A handler that failed keeps the program running: nothing may be lost by an error.
        if (!RunGuarded([&] { child->FormCloseQuery(canClose); }) || !canClose) return false;
    }
    return true;
}

void TMindtesMainForm::FormClose(const QString& lastFile)
{
    EnvData->LastFile = lastFile;
    EnvData->BusyCount = 1;
    Timer1->stop();
    SetStatusText(3, QStringLiteral("終了処理中..."));
    statusBar()->repaint();

    ActionList1->SaveShortCuts(*IniStore, QStringLiteral("ShortCut"));
    SaveShortCutsOf(PropDlgActions(), *IniStore, QStringLiteral("ShortCut2"));
    IniStore->WriteBool(QStringLiteral("StatusBar"), QStringLiteral("Visible"), statusBar()->isVisible());
    if (GroupListBuilt) {
        IniStore->WriteBool(SecGroupList, QStringLiteral("Vislble"), GroupListDock->isVisible());
        IniStore->WriteBool(SecGroupList, QStringLiteral("Floating"), GroupListDock->isFloating());
        SaveGroupListDock();
    }
    // Each tool window records whether it was shown, then closes (writing its own placement).
    // A window not built yet has nothing to record.
    if (MapViewer) {
        IniStore->WriteBool(QStringLiteral("MapViewer"), QStringLiteral("Visible"), MapViewer->isVisible());
        if (MapViewer->isVisible()) MapViewer->close();
    }
    if (FragGrid) {
        IniStore->WriteBool(QStringLiteral("FragList"), QStringLiteral("Visible"), FragGrid->isVisible());
        if (FragGrid->isVisible()) FragGrid->close();
    }
    if (FindExForm && FindExForm->isVisible()) FindExForm->close();
    CloseLayoutTools();

    EnvData->SaveToolBar(QStringLiteral("Tool1"), ToolBar1);
    EnvData->SaveToolBar(QStringLiteral("Tool2"), ToolBar2);
    EnvData->SaveToolBar(QStringLiteral("Tool3"), ToolBar3);
    EnvData->SaveFormPos(QStringLiteral("General"), this);
    // The settings file is written once, here; a failure is reported and the program still ends.
    if (!EnvData->Save()) ErrorBox(QStringLiteral("INIファイルの保存に失敗しました"), QStringLiteral("エラー"));
}

void TMindtesMainForm::SaveGroupListDock()
{
    if (!GroupListDock->isVisible()) return;
    if (GroupListDock->isFloating()) {
        const QRect r = GroupListDock->frameGeometry();
        IniStore->WriteInteger(SecGroupList, QStringLiteral("FLeft"), r.left());
        IniStore->WriteInteger(SecGroupList, QStringLiteral("FTop"), r.top());
        IniStore->WriteInteger(SecGroupList, QStringLiteral("FRight"), r.left() + r.width());
        IniStore->WriteInteger(SecGroupList, QStringLiteral("FBottom"), r.top() + r.height());
        // The floating size is the one it comes back with when undocked again.
        GroupListDock->setProperty("UnDockWidth", GroupListDock->width());
        GroupListDock->setProperty("UnDockHeight", GroupListDock->height());
    } else if (FragGrid && FragGrid->isAncestorOf(GroupListDock)) {
        IniStore->WriteString(SecGroupList, QStringLiteral("DockSite"), QStringLiteral("FragList"));
        IniStore->WriteInteger(SecGroupList, QStringLiteral("Width"), GroupListDock->width());
    } else {
        IniStore->WriteString(SecGroupList, QStringLiteral("DockSite"), QStringLiteral("Main"));
        switch (EnvData->Align) {
        case 1:
        case 2: IniStore->WriteInteger(SecGroupList, QStringLiteral("Height"), GroupListDock->height()); break;
        case 3:
        case 4: IniStore->WriteInteger(SecGroupList, QStringLiteral("Width"), GroupListDock->width()); break;
        default: break;
        }
    }
    IniStore->WriteInteger(SecGroupList, QStringLiteral("UnDockWidth"), GroupListDock->property("UnDockWidth").toInt());
    IniStore->WriteInteger(SecGroupList, QStringLiteral("UnDockHeight"), GroupListDock->property("UnDockHeight").toInt());
}

void TMindtesMainForm::LoadGroupListSettings()
{
    GroupListBox->setFont(EnvData->Fonts[fnGroupList].ToQFont());
    QPalette palette = GroupListBox->palette();
    palette.setColor(QPalette::Text, ToQColor(EnvData->GroupListFG));
    palette.setColor(QPalette::Base, ToQColor(EnvData->GroupListBG));
    GroupListBox->setPalette(palette);
    GroupListDock->setProperty("UnDockWidth", IniStore->ReadInteger(SecGroupList, QStringLiteral("UnDockWidth"), 200));
    GroupListDock->setProperty("UnDockHeight", IniStore->ReadInteger(SecGroupList, QStringLiteral("UnDockHeight"), 200));
    if (IniStore->ReadBool(SecGroupList, QStringLiteral("Floating"), false)) {
        GroupListDock->setFloating(true);
        GroupListDock->resize(GroupListDock->property("UnDockWidth").toInt(), GroupListDock->property("UnDockHeight").toInt());
    } else {
        const Qt::DockWidgetArea areas[] = {Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea, Qt::LeftDockWidgetArea,
                                            Qt::RightDockWidgetArea};
        if (EnvData->Align >= 1 && EnvData->Align <= 4) addDockWidget(areas[EnvData->Align - 1], GroupListDock);
    }
    // Shown only once the list follows the documents; hidden it collapses to nothing.
    GroupListDock->setVisible(GroupListBuilt && IniStore->ReadBool(SecGroupList, QStringLiteral("Vislble"), true));
}

void TMindtesMainForm::LoadShortCutSections()
{
    ActionList1->LoadShortCuts(*IniStore, QStringLiteral("ShortCut"));
    LoadShortCutsOf(PropDlgActions(), *IniStore, QStringLiteral("ShortCut2"));
}
