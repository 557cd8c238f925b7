// The result grid's commands: opening a hit, its properties and link, copying the anchor and the list.
#include "FindEx.h"

#include "CutBuffer.h"
#include "FindExGrid.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Userfunc_link.h"
#include "Userfunc_ui.h"
#include "fragbuf.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTableView>

namespace {

constexpr uint16_t VK_SHIFT = 0x10;

/** The file name as the status bar and the anchors show it. */
QString ShownPath(const QString& fileName)
{
    QString path = fileName;
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

TQFrag* TFindExForm::CurrentResult() const
{
    const int row = ResultGrid->currentIndex().row();
    // A row shows a listed result only while the grid shows what the list holds.
    if (row < 0 || row >= ResultModel->ShownCount() || row >= Results.Count()) return nullptr;
    return Results.Items(row);
}

TFragSet* TFindExForm::OpenResultDoc(const TQFrag& result) const
{
    if (!result.FileName.isEmpty()) return Host().OpenDoc ? Host().OpenDoc(result.FileName) : nullptr;
    // A document without a file is found through its window while that is open.
    if (!result.Window || !Host().ActivateDoc) return nullptr;
    return Host().ActivateDoc(result.Window);
}

bool TFindExForm::IsActiveResultDoc(const TQFrag& result, const TFragSet* doc) const
{
    if (!doc) return false;
    if (!result.FileName.isEmpty()) return doc->FileName == result.FileName;
    return result.Window && doc->Owner == result.Window.data();
}

bool TFindExForm::ResultIsCurrent() const
{
    const TQFrag* r = CurrentResult();
    if (!r || !Host().ActiveDoc) return false;
    TFragSet* doc = Host().ActiveDoc();
    if (!IsActiveResultDoc(*r, doc)) return false;
    const TFragment* frag = doc->Frags->FindByID(r->ID);
    return frag && doc->SingleSelected() == frag;
}

void TFindExForm::SetResultRow(int index)
{
    if (index < 0 || index >= Results.Count()) return;
    ResultModel->SetRow(index, *Results.Items(index), RowFolder());
}

void TFindExForm::ResultGridClick()
{
    const TQFrag* r = CurrentResult();
    if (!r) return;
    SetStatusText(2, ShownPath(r->FileName) + QLatin1Char('#') + QString::number(r->ID));
    const int id = r->ID;
    TFragSet* doc = OpenResultDoc(*r);
    if (!doc) return;
    TFragment* frag = doc->Frags->FindByID(id);
    if (!frag) return;
    frag->SearchHit = true;
    doc->SelectAndShow(frag);
    // The search goes on from this window.
    raise();
    activateWindow();
    ResultGrid->setFocus();
}

void TFindExForm::ResultGridDblClick()
{
    if (!CurrentResult() || !Host().ActiveDoc || !Host().ActiveDoc() || !ResultIsCurrent()) return;
    TFragSet* doc = Host().ActiveDoc();
    if (IsKeyDown(VK_SHIFT)) doc->OpenLink(doc->SingleSelected());
    else PropertyActionExecute();
}

void TFindExForm::ResultGridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (!Host().ActiveDoc || !Host().ActiveDoc() || !ResultIsCurrent()) return;
    TFragSet* doc = Host().ActiveDoc();
    if (modifiers.testFlag(Qt::ShiftModifier)) doc->OpenLink(doc->SingleSelected());
    else if (modifiers.testFlag(Qt::ControlModifier)) PropertyActionExecute();
}

void TFindExForm::CopyListActionExecute()
{
    if (Results.IsEmpty() || !CutBuffer) return;
    CutBuffer->Clear();
    CutBuffer->SourceWindow = nullptr;
    CutBuffer->Copied = true;
    QString texts;
    for (const TQFrag* r : Results.List()) {
        if (r->Kind == fkPlate) continue;
        TFragment* f = CutBuffer->NewFragment(false);
        f->Kind = r->Kind;
        f->WD = r->WD;
        f->HI = r->HI;
        f->FG = r->FG;
        f->BG = r->BG;
        f->TX = r->TX;
        // A link read from a file may be relative to that file's folder; pasted elsewhere it must not move.
        f->LK = ExpandLinkPath(r->LK, r->FileName);
        f->CT = r->CT;
        f->MT = r->MT;
        f->Rect = TRect(-1, -1, -1, -1);
        f->Shown = true;
        if (r->Kind == fkText) texts += r->TX + QLatin1Char('\n');
    }
    if (!texts.isEmpty()) QGuiApplication::clipboard()->setText(texts);
}

void TFindExForm::ClrListActionExecute()
{
    Results.Clear();
    ResultModel->Reset();
    ClearStatusMsg();
}

void TFindExForm::CopyAnchorActionExecute()
{
    if (const TQFrag* r = CurrentResult())
        QGuiApplication::clipboard()->setText(r->FileName + QLatin1Char('#') + QString::number(r->ID));
}

void TFindExForm::PropertyActionExecute()
{
    if (Host().EditProperty) Host().EditProperty();
    // The dialog may have changed the fragment: its row shows it as it is now (the list keeps its order).
    TQFrag* r = CurrentResult();
    TFragSet* doc = Host().ActiveDoc ? Host().ActiveDoc() : nullptr;
    if (!r || !IsActiveResultDoc(*r, doc)) return;
    if (const TFragment* frag = doc->Frags->FindByID(r->ID)) {
        r->Reread(*frag);
        SetResultRow(ResultGrid->currentIndex().row());
    }
}

void TFindExForm::JumpActionExecute()
{
    if (!ResultIsCurrent()) return;
    if (TFragSet* doc = Host().ActiveDoc()) doc->OpenSelectedLinks();
}
