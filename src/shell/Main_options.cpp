// The options command's dialog, installed as the one OptionSetup runs; the shortcut editor's list
// of the main window's actions.
#include "Main.h"

#include "ActionList.h"
#include "Fragset.h"
#include "OptDlg.h"

void TMindtesMainForm::ConnectOptionCommands()
{
    // The runner outlives any one main window (tests make several): it finds its form through
    // the parent it is given, never through a captured pointer.
    SetOptionDialogRunner([](QWidget* parent) {
        auto* form = qobject_cast<TMindtesMainForm*>(parent);
        if (!form) return false;
        if (!OptionDlg) OptionDlg = new TOptionDlg(form);
        form->EnsurePropertyDialog(); // its commands are in the shortcut editor's list
        OptionDlg->MainKeys = form->ShortCutKeyActions();
        const TFragSet* active = form->ActiveDoc();
        OptionDlg->CurDocName = active && active->FileName != UntitledName ? active->FileName : QString();
        return OptionDlg->Execute();
    });
}

QList<TKeyAction> TMindtesMainForm::ShortCutKeyActions() const
{
    QList<TKeyAction> keys;
    for (TAction* action : ActionList1->Actions())
        keys.append({action, action->Category, action->text(), action->ImageIndex, BtnImgIcon(action->ImageIndex)});
    return keys;
}
