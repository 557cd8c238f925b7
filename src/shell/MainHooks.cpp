#include "MainHooks.h"

#include "ChildWin.h"
#include "FindEx.h"
#include "FrgGrid.h"
#include "Fragset.h"
#include "GroupList.h"
#include "Grpinfs.h"
#include "Main.h"
#include "MapView.h"
#include "PropDlg.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QInputMethod>
#include <QListWidget>

namespace {

/** Whether the tool window is shown; its frame in screen coordinates. */
bool ShownWindowRect(const QWidget* window, TRect& screenRect)
{
    if (!window || !window->isVisible()) return false;
    const QRect r = window->frameGeometry();
    screenRect = TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return true;
}

} // namespace

TMainDocHooks::TMainDocHooks(TMindtesMainForm* form) : mForm(form), mPrevious(SetDocHooks(this)) {}

TMainDocHooks::~TMainDocHooks()
{
    // Only the hooks still in place are taken out; a later installer restores its own.
    if (&DocHooks() == this) SetDocHooks(mPrevious);
}

void TMainDocHooks::RefreshMap()
{
    if (MapViewer) MapViewer->ScheduleMapUpdate();
}

void TMainDocHooks::RefreshFragList(bool force)
{
    if (FragGrid) FragGrid->UpdateList(force);
}

void TMainDocHooks::RefreshGroupList() { mForm->UpdateGroupList(); }

void TMainDocHooks::SelectInFragList(TFragment* frag)
{
    if (FragGrid) FragGrid->SelectFragment(frag);
}

void TMainDocHooks::SelectGroupInFragList(int group)
{
    if (FragGrid) FragGrid->SelectFirstOfGroup(group);
}

bool TMainDocHooks::OpenDocument(const QString& fileName) { return mForm->OpenDocWindow(fileName) != nullptr; }

bool TMainDocHooks::OpenPropertyDialog(const TPropDlgRequest& request)
{
    mForm->EnsurePropertyDialog();
    return ExecutePropDlg(request);
}

void TMainDocHooks::CloseInputMethod()
{
    if (QInputMethod* im = QGuiApplication::inputMethod(); im && im->isVisible()) im->hide();
}

int TMainDocHooks::CurrentGroupListRow()
{
    // The row follows the document's current group at every change; reading the group itself
    // keeps a row not yet rewritten (a document just activated) from choosing the group.
    if (const TFragSet* doc = mForm->ActiveDoc()) return RowOfGroup(doc->GrpInfs->CurGroup);
    return mForm->GroupListBox->currentRow();
}

bool TMainDocHooks::GroupListVisible() { return mForm->GroupListDock->isVisible(); }

bool TMainDocHooks::SearchWindowRect(TRect& screenRect) { return ShownWindowRect(FindExForm, screenRect); }

bool TMainDocHooks::FragListWindowRect(TRect& screenRect) { return ShownWindowRect(FragGrid, screenRect); }
