// The find command of the document windows and the tool command of the search window, with the
// answers the search window asks of the main window.
#include "Main.h"

#include "ChildWin.h"
#include "Envdata.h"
#include "FindDlg.h"
#include "FindEx.h"
#include "Fraglist.h"
#include "Fragset.h"
#include "FrgGrid.h"
#include "MainHooks.h"
#include "Userfunc_text.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <optional>

void TMindtesMainForm::ConnectFindCommands()
{
    TAction* find = Action(QStringLiteral("EditFind"));
    find->OnExecute = [this] { EditFindExecute(); };
    // Always enabled: the search window also searches folders.
    Action(QStringLiteral("ToolFindEx"))->OnExecute = [this] { ToolFindExExecute(); };

    TFindExForm::THost host;
    host.OpenDocs = [this] {
        QList<TFragSet*> docs;
        for (TMDIChild* child : DocWindows())
            if (child->FragSet) docs.append(child->FragSet);
        return docs;
    };
    host.ActiveDoc = [this] { return ActiveDoc(); };
    host.OpenDoc = [this](const QString& fileName) -> TFragSet* {
        TMDIChild* child = OpenDocWindow(fileName);
        return child ? child->FragSet : nullptr;
    };
    host.ActivateDoc = [this](TSheetWindow* window) -> TFragSet* {
        for (TMDIChild* child : DocWindows()) {
            if (child != window) continue;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) MdiArea->setActiveSubWindow(sub);
            return child->FragSet;
        }
        return nullptr;
    };
    host.EditProperty = [this] { RunAction("EditProperty"); };
    TFindExForm::SetHost(std::move(host));
    // The search window may outlive this window (it is made apart from it): it must not call back here.
    connect(this, &QObject::destroyed, [] { TFindExForm::SetHost({}); });
}

void TMindtesMainForm::EditFindExecute()
{
    TFragSet* doc = ActiveDoc();
    if (!doc) return;
    // A single selected fragment is no scope to search in.
    if (doc->SingleSelected()) doc->SelectAll(false);
    const int result = ExecuteFindDlg(this);
    doc = ActiveDoc();
    if (result == 1 && doc) {
        const QString text = TrimAll(FindSetDlg->FindComboBox->currentText());
        EnvData->SearchText = text;
        int hits = 0;
        // A find that left fragments out still shows its hits; its message comes last.
        std::optional<EFindIncomplete> incomplete;
        {
            TWaitCursor wait;
            try {
                hits = doc->FindFragments(text, !doc->SelFrags->isEmpty());
            } catch (const EFindIncomplete& e) {
                hits = e.Hits;
                incomplete = e;
            }
        }
        SetStatusText(3, hits < 1 ? QStringLiteral("[%1]が見つかりません").arg(text)
                                  : QStringLiteral("%1枚の断片が見つかりました [%2]").arg(hits).arg(text));
        // With hits first the fragment list shows the hits (now the selection) at its top.
        if (hits >= 1 && EnvData->SearchHitsTop && FragGrid && FragGrid->isVisible()) {
            FragGrid->ListOrder = 1;
            mHooks->RefreshFragList(true);
        }
        if (incomplete) {
            mHooks->CloseInputMethod();
            throw *incomplete;
        }
    }
    mHooks->CloseInputMethod();
}

TFindExForm* TMindtesMainForm::FindWindow()
{
    if (!FindExForm) FindExForm = new TFindExForm(this);
    return FindExForm;
}

void TMindtesMainForm::ToolFindExExecute()
{
    FindWindow();
    if (FindExForm->isVisible()) {
        FindExForm->close();
        return;
    }
    FindExForm->show();
    FindExForm->raise();
    FindExForm->activateWindow();
}

void TMindtesMainForm::CloseFindWindow()
{
    // Closing writes its placement and column widths.
    if (FindExForm && FindExForm->isVisible()) FindExForm->close();
}
