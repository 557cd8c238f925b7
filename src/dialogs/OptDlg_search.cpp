// The settings search of the options dialog: markers over the controls whose captions hold the
// typed text, marked tabs, and the first marked tab brought to the front.
#include "OptDlg.h"

#include "Envdata.h"
#include "MarkList.h"
#include "OptDlg_widgets.h"
#include "Userfunc_text.h"

void TOptionDlg::FindEditChange()
{
    for (int i = 0; i < PageControl1->PageCount(); ++i) PageControl1->SetTag(i, 0);
    PageControl1->update();
    mMarkList->ClearMarks();
    // The colour stored in the settings, not the one being edited on the design tab.
    if (EnvData) {
        mMarkList->MarkerColor = EnvData->OptFind;
        PageControl1->MarkColor = ToQColor(EnvData->OptFind);
    }
    const QString text = FindEdit->text(); // blanks at either end are part of what is sought
    if (text.isEmpty()) return;

    for (int i = 0; i < PageControl1->PageCount(); ++i) {
        const bool hit = mMarkList->MarkControls(PageControl1->Page(i), text) > 0 ||
                         PosText(text, PageControl1->Caption(i)) > 0;
        PageControl1->SetTag(i, hit ? 1 : 0);
    }
    mMarkList->ShowMarks();
    PageControl1->update();
    for (int i = 0; i < PageControl1->PageCount(); ++i) {
        if (PageControl1->Tag(i) != 0) {
            PageControl1->SetActivePageIndex(i);
            break;
        }
    }
}

QList<int> TOptionDlg::TabMarks() const
{
    QList<int> marks;
    for (int i = 0; i < PageControl1->PageCount(); ++i) marks.append(PageControl1->Tag(i));
    return marks;
}
