// The options command: the options dialog, then the new settings applied to every open document
// and to the side views; and the property dialog's shortcuts, which the options edit too.
#include "Main.h"

#include "ActionList.h"
#include "ChildWin.h"
#include "FrgGrid.h"
#include "GroupList.h"
#include "MapView.h"
#include "Envdata.h"
#include "FindEx.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "OptDlg.h"
#include "PropDlg.h"
#include "Userfunc_draw.h"
#include "inistore.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>

namespace {

const QString PropShortCutSection = QStringLiteral("ShortCut2");

} // namespace

void TMindtesMainForm::ConnectOptionCommands()
{
    Action(QStringLiteral("OptionSetup"))->OnExecute = [this] { OptionSetupExecute(); };
}

QList<TKeyAction> TMindtesMainForm::ShortCutKeyActions() const
{
    QList<TKeyAction> keys;
    for (TAction* action : ActionList1->Actions())
        keys.append({action, action->Category, action->text(), action->ImageIndex, BtnImgIcon(action->ImageIndex)});
    return keys;
}

void TMindtesMainForm::OptionSetupExecute()
{
    if (FindExForm && FindExForm->isVisible()) FindExForm->close();
    if (!OptionDlg) OptionDlg = new TOptionDlg(this);
    OptionDlg->MainKeys = ShortCutKeyActions();
    const TFragSet* active = ActiveDoc();
    OptionDlg->CurDocName = active && active->FileName != UntitledName ? active->FileName : QString();
    if (OptionDlg->Execute()) ApplyOptionsToWindows();
    // OK or not, the application font is the stored dialog font: a font tried in the dialog and
    // then cancelled does not stay.
    if (EnvData) QApplication::setFont(EnvData->Fonts[fnDialog].ToQFont());
}

void TMindtesMainForm::ApplyOptionsToWindows()
{
    const TEnvData& e = *EnvData;
    const QList<TMDIChild*> windows = DocWindows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        TMDIChild* child = windows[i];
        TFragSet* doc = child->FragSet;
        if (!doc) continue;
        if (doc->ColBackground == clNone) child->SetColor(e.Background);
        // The fonts that follow the settings take the new ones; a document's own fonts stay.
        TFont* fonts[] = {&doc->FontFrg, &doc->FontNam, &doc->FontSym, &doc->FontLbl, &doc->FontTit};
        const TFontIndex settings[] = {fnFragment, fnNamePlate, fnSymbol, fnLineLabel, fnDataTitle};
        for (int f = 0; f < 5; ++f)
            if (doc->FontIsDefault[f]) *fonts[f] = e.Fonts[settings[f]];
        for (TFragment* frag : *doc->Frags) frag->Dirty = true;
        doc->UpdateGroups();
        doc->Refresh(true); // image options may have changed
        if (child == ActiveChild()) child->Invalidate();
    }

    // The side views.
    if (GroupList) GroupList->ApplyOptions();
    if (FragGrid) FragGrid->ApplyFont();
    const QFont statusFont = e.Fonts[fnStatusBar].ToQFont();
    statusBar()->setFont(statusFont);
    for (QLabel* panel : mStatusPanels) panel->setFont(statusFont);
    const QFontMetrics metrics(statusFont);
    mStatusPanels[0]->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("00/00 ")) + 8);
    mStatusPanels[1]->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("断片数=1000  /選択中=1000 ")) + 8);
    if (MapViewer) {
        MapViewer->ApplyAlpha();
        if (e.FitMapView && MapViewer->isVisible()) MapViewer->FitToWidth();
    }
}

void TMindtesMainForm::LoadPropDlgShortCuts()
{
    // The property dialog lives from the start, so its shortcuts are read with the main window's.
    if (!FrgPropDlg) FrgPropDlg = new TFrgPropDlg(this);
    LoadActionShortCuts(*IniStore, PropShortCutSection, FrgPropDlg->ActionList1());
}

void TMindtesMainForm::SavePropDlgShortCuts()
{
    if (FrgPropDlg) SaveActionShortCuts(*IniStore, PropShortCutSection, FrgPropDlg->ActionList1());
}
