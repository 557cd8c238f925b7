// The commands of the layout tool windows on the active document: the stretch dialog (the
// selection or the groups), the rubber layout window and the per-document options dialog.
#include "Main.h"

#include "ActionList.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "OptIdDlg.h"
#include "RubrLay.h"
#include "SheetWindow.h"
#include "Stretch.h"

void TMindtesMainForm::ConnectLayoutTools()
{
    auto writable = [this] {
        const TFragSet* doc = ActiveDoc();
        return doc && !doc->ReadOnly;
    };
    auto stretch = [this, writable](int groupMode) {
        if (!writable()) return;
        if (!StretchDlg) StretchDlg = new TStretchDlg(this);
        StretchDlg->Execute(ActiveDoc(), groupMode);
    };
    Action(QStringLiteral("EditStretch"))->OnExecute = [stretch] { stretch(0); };
    Action(QStringLiteral("EditGrpStretch"))->OnExecute = [stretch] { stretch(1); };
    // Always offered: the window itself keeps a read-only document as it is.
    Action(QStringLiteral("RubberLay"))->OnExecute = [this] {
        if (!RubLayDlg) {
            RubLayDlg = new TRubLayDlg(this);
            RubLayDlg->ActiveDocLookup = [this] { return ActiveDoc(); };
        }
        RubLayDlg->show();
        RubLayDlg->raise();
    };
    // A read-only document's options may be edited too; they are kept by saving under another name.
    Action(QStringLiteral("OptionIndividual"))->OnExecute = [this] {
        TFragSet* doc = ActiveDoc();
        if (!doc) return;
        if (!OptIndDlg) OptIndDlg = new TOptIndDlg(this);
        OptIndDlg->SetDoc(doc);
        OptIndDlg->FormShow();
        if (OptIndDlg->exec() != QDialog::Accepted) return;
        doc->Modified = true;
        for (TFragment* f : std::as_const(*doc->Frags)) f->Dirty = true;
        doc->Refresh(false);
        if (doc->Owner) doc->Owner->Invalidate();
        EnvData->ViewsDirty = true;
    };
}

void TMindtesMainForm::CloseLayoutTools()
{
    if (RubLayDlg && RubLayDlg->isVisible()) RubLayDlg->close();
}
