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

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

namespace {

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
    // A property dialog never made leaves its section as it was read.
    SaveActionShortCuts(*IniStore, QStringLiteral("ShortCut2"), PropDlgActions());
    IniStore->WriteBool(QStringLiteral("StatusBar"), QStringLiteral("Visible"), statusBar()->isVisible());
    // The group list's placement; the overview map and the fragment list record whether they
    // were shown, then close (each writing its own placement).
    SaveSideViewsAtExit();
    CloseFindWindow();
    CloseLayoutTools();

    EnvData->SaveToolBar(QStringLiteral("Tool1"), ToolBar1);
    EnvData->SaveToolBar(QStringLiteral("Tool2"), ToolBar2);
    EnvData->SaveToolBar(QStringLiteral("Tool3"), ToolBar3);
    EnvData->SaveFormPos(QStringLiteral("General"), this);
    // The settings file is written once, here; a failure is reported and the program still ends.
    // A file that could not be read is never written: the start already said it stays as it was.
    QString error;
    if (!EnvData->Save(&error) && !IniStore->ReadFailed())
        ErrorBox(WithReason(QStringLiteral("INIファイルの保存に失敗しました"), error), QStringLiteral("エラー"));
}

void TMindtesMainForm::LoadShortCutSections()
{
    ActionList1->LoadShortCuts(*IniStore, QStringLiteral("ShortCut"));
    // The property dialog's are read when it is made (EnsurePropertyDialog); one made before
    // this reading has its shortcuts read again.
    if (FrgPropDlg) {
        mPropKeysReadFor = nullptr;
        EnsurePropertyDialog();
    }
}
