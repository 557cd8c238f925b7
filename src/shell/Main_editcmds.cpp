// The Edit menu's commands that place and walk the selection: paste at the mouse, new from the
// clipboard, gather, spread, move away, move to the mouse, trim, previous and next selected,
// copy anchor, and the opening of the canvas popup menu.
#include "Main.h"

#include "ChildWin.h"
#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

namespace {

/** Runs a layout operation on a writable document; the operation redraws what moved. */
template <typename Op>
void OnWritable(TFragSet* doc, Op op)
{
    if (!doc || doc->ReadOnly) return;
    op(*doc);
}

} // namespace

QPoint TMindtesMainForm::TakeMouseCommandPoint()
{
    const QPoint popup = PopupPoint;
    // Used once: a later command from the keyboard takes the pointer again.
    PopupPoint = QPoint(-1, -1);
    if (popup.x() != -1 && popup.y() != -1) return popup;
    // From the keyboard: where the pointer is, also outside the window.
    const TMDIChild* child = ActiveChild();
    return child ? child->ScreenToClient(QCursor::pos()) : QPoint(-1, -1);
}

void TMindtesMainForm::EditPopupMenuPopup(TMDIChild* window, QPoint client)
{
    Edit1Click();
    if (EnvData->BusyCount == 0 && Timer1->isActive()) RefreshViews();
    PopupPoint = QPoint(-1, -1);
    if (!window || window != ActiveChild()) return;
    const QPoint at(std::max(client.x(), 0), std::max(client.y(), 0));
    TPosShape* shape = window->PopPosShape;
    shape->SetBounds(at.x() - shape->Width() / 2, at.y() - shape->Height() / 2, shape->Width(), shape->Height());
    shape->SetVisible(true);
    PopupPoint = at;
}

void TMindtesMainForm::EditPopupMenuClosed()
{
    // A later command from the keyboard uses the pointer again, in whichever window.
    PopupPoint = QPoint(-1, -1);
}

void TMindtesMainForm::EditPasteExExecute()
{
    TFragSet* doc = ActiveDoc();
    if (!doc || doc->ReadOnly) return;
    const QPoint at = TakeMouseCommandPoint();
    doc->PasteFromBuffer(at.x(), at.y());
    if (doc->Owner) doc->Owner->Invalidate();
    EnvData->ViewsDirty = true;
}

void TMindtesMainForm::EditNewClipExecute()
{
    TFragSet* doc = ActiveDoc();
    if (!doc || doc->ReadOnly) return;
    doc->PasteClipboardText();
    if (doc->Owner) doc->Owner->Invalidate();
}

void TMindtesMainForm::EditGatherExecute()
{
    OnWritable(ActiveDoc(), [](TFragSet& d) { d.GatherSelection(false, EnvData->ArrangePt); });
}

void TMindtesMainForm::EditSpreadExecute()
{
    OnWritable(ActiveDoc(), [](TFragSet& d) { d.SpreadSelection(); });
}

void TMindtesMainForm::EditAwayExecute()
{
    OnWritable(ActiveDoc(), [](TFragSet& d) { d.GatherSelection(true, 1); });
}

void TMindtesMainForm::EditMovePosExecute()
{
    TFragSet* doc = ActiveDoc();
    if (!doc || doc->ReadOnly) return;
    const QPoint at = TakeMouseCommandPoint();
    doc->MoveSelectionTo(at.x(), at.y());
}

void TMindtesMainForm::EditTrimExecute()
{
    TFragSet* doc = ActiveDoc();
    if (!doc || doc->ReadOnly) return;
    doc->TrimToSelection();
    if (doc->Owner) doc->Owner->Invalidate();
    EnvData->ViewsDirty = true;
    if (EnvData->TrimSaveAs) FileSaveAsExecute();
}

namespace {

/** Steps the selection cursor by delta and centres that fragment; nothing past either end. */
void StepSelection(TFragSet* doc, int delta)
{
    if (!doc) return;
    const int count = doc->SelFrags->Count();
    if (count == 0) return;
    // The selection may have shrunk since the last step.
    const int cursor = std::min(doc->SelIndex, count);
    const int next = cursor + delta;
    if (delta < 0 ? cursor <= 0 : cursor >= count - 1) return;
    if (next < 0 || next >= count) return;
    doc->FocusFragment(doc->SelFrags->Items(next), true, -1, -1);
    doc->SelIndex = next;
    if (doc->Owner) doc->Owner->Invalidate();
    DocHooks().RefreshFragList(false);
}

} // namespace

void TMindtesMainForm::EditPrevSelExecute() { StepSelection(ActiveDoc(), -1); }

void TMindtesMainForm::EditNextSelExecute() { StepSelection(ActiveDoc(), +1); }

void TMindtesMainForm::CopyAnchorActionExecute()
{
    const TFragSet* doc = ActiveDoc();
    const TFragment* frag = doc ? doc->SingleSelected() : nullptr;
    if (!frag) return;
    QGuiApplication::clipboard()->setText(doc->FileName + QLatin1Char('#') + QString::number(frag->ID));
}
