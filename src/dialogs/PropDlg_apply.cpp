// Writing the dialog into the document on OK.
#include "PropDlg.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "PropMemo.h"
#include "SheetWindow.h"
#include "TDateTime.h"
#include "Userfunc_link.h"
#include "Userfunc_text.h"
#include "grpframe.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// Background of an image: none when drawn transparently, else white.
TColor ImageBackground(const QCheckBox* transparent)
{
    // Only a full tick gives clNone (drawn transparently); both an unticked box and the partly
    // ticked state that multi mode shows for mixed images give white.
    return transparent->checkState() == Qt::Checked ? clNone : clWhite;
}

// A text that is no number counts as 1, the default handed to IniStrToIntDef, so a width or height
// written on OK is never taken from an empty edit.
int EditNumber(const QLineEdit* edit)
{
    return IniStrToIntDef(edit->text(), 1);
}

} // namespace

// UpdateActions runs first so the enabled state matches the controls as they are now; a disabled
// OK, or no document, writes nothing and leaves the dialog open.
void TFrgPropDlg::OkActionExecute()
{
    UpdateActions();
    if (!OkAction->isEnabled() || !Doc) return;
    // ChosenGroup gives -1 when no list item is chosen (multi mode with mixed groups); max turns
    // that into 0, no group, which ApplyMulti only uses when ChgGroup is set.
    const int g = std::max(0, ChosenGroup());
    const int w = EditNumber(FrgWdEdit);
    const int h = EditNumber(FrgHiEdit);

    // The mode is chosen in order: NewFrag wins, then single mode when there is a target or a
    // single selection and multi mode is off, else the whole selection.
    Doc->PushUndo(); // before anything changes
    TFragment* p = TargetFrag ? TargetFrag : Doc->SingleSelected();
    if (NewFrag) ApplyNew(g, w, h);
    else if (p && !MultiMode) ApplySingle(p, g, w, h);
    else ApplyMulti(g, w, h);

    // The document-wide updates come after every mode so the group data, the modified flag and the
    // other views all see the finished edit before accept closes with OK.
    Doc->UpdateGroups();
    Doc->Modified = true;
    EnvData->ViewsDirty = true;
    accept();
}

void TFrgPropDlg::ApplyNew(int g, int w, int h)
{
    TFragment* f = Doc->NewFragment(true);
    if (!f) return;
    // The given memberships are kept only while their innermost group is still the one chosen;
    // e.g. {3, 7, -1, ...} with group 5 chosen becomes {5, -1, -1, -1, -1, -1}.
    if (g != GroupPath[0]) GroupPath = {g, -1, -1, -1, -1, -1};
    f->Groups = GroupPath;
    f->Kind = Kind;
    f->LK = ExpandLinkPath(LinkNameEdit->text(), Doc->FileName);
    f->WD = w;
    f->HI = h;

    if (PosGiven) {
        // PosX and PosY are client coordinates; adding the scroll bar positions turns them into
        // sheet coordinates, and Offset moves the rectangle by the difference, keeping its size.
        const int left = PosX + (Doc->HorzBar ? Doc->HorzBar->Position() : 0);
        const int top = PosY + (Doc->VertBar ? Doc->VertBar->Position() : 0);
        f->Rect.Offset(left - f->Rect.Left, top - f->Rect.Top);
    } else {
        // Cascade: the first place of 0, 2, 4, ... that no other fragment has taken.
        auto taken = [this, f] {
            for (const TFragment* o : std::as_const(*Doc->Frags))
                if (o != f && o->Rect.Left == f->Rect.Left && o->Rect.Top == f->Rect.Top) return true;
            return false;
        };
        // Places 0, 2, 4, ... up to twice the list size are tried, one more than the list holds;
        // when every one is taken the fragment stays at the last place tried.
        const int tries = 2 * static_cast<int>(Doc->Frags->size()) + 2;
        for (int i = 0; i < tries; i += 2) {
            Doc->PlaceNew(f, i, -1, -1);
            if (!taken()) break;
        }
    }

    f->FG = mMemoFG;
    // For an image the background is the transparency choice; the memo's background then only
    // serves the editing.
    f->BG = Kind == fkImage ? ImageBackground(TrnsChkBox) : mMemoBG;
    f->TX = CrLfToCrString(Memo1->Text(), EnvData->CR_String);
    f->LoadImage();
    // The chosen group's slot, when one exists for g, gets VS set.
    if (TGrpInf* slot = Doc->GrpInfs->Slot(g)) slot->VS = true;
    f->Shown = true;
    f->CT = f->MT = Now();
    f->Dirty = true;
    // A plate on its group frame is drawn by the frame.
    if (!(Kind == fkPlate && EnvData->ViewInfo.GroupFrame && EnvData->PlateOnGFrame)) f->Draw();
}

void TFrgPropDlg::ApplySingle(TFragment* p, int g, int w, int h)
{
    // Erasing comes before the kind and size change so the old shape is removed from the sheet
    // before the fragment takes its new form.
    p->Erase();
    p->LK = ExpandLinkPath(LinkNameEdit->text(), Doc->FileName);
    // Memberships change only when the innermost group differs from the one chosen; ShowDstGrp
    // then also sets VS on the target group's slot.
    if (g != p->Groups[0]) {
        p->AddGroup(g, false, false);
        if (EnvData->ShowDstGrp)
            if (TGrpInf* slot = Doc->GrpInfs->Slot(g)) slot->VS = true;
    }
    p->Kind = Kind;
    p->WD = w;
    p->HI = h;
    p->FG = mMemoFG;
    // A text left as shown is kept as stored: turning line breaks back into CR_String would
    // change a text that holds both.
    if (Memo1->Text() != CrStringToCrLf(p->TX, EnvData->CR_String))
        p->TX = CrLfToCrString(Memo1->Text(), EnvData->CR_String);
    p->BG = Kind == fkImage ? ImageBackground(TrnsChkBox) : mMemoBG;
    p->LoadImage();
    p->MT = Now();
    p->Dirty = true;
    // A hidden fragment keeps its new data but is neither selected nor drawn.
    if (!p->Shown) return;
    // A plate drawn on its group frame is repainted by invalidating that frame; the selection is
    // left as it was.
    if (Kind == fkPlate && EnvData->PlateOnGFrame) {
        if (TGrpInf* slot = Doc->GrpInfs->Slot(g); slot && slot->Frame) slot->Frame->Invalidate();
        return;
    }
    // The edited fragment ends up selected, and the selection is refreshed only when that changed.
    if (!p->Selected) {
        p->Selected = true;
        Doc->UpdateSelection(false);
    }
    p->Draw();
}

// Only the fields whose Chg flag was set are written; every other property of each selected
// fragment stays as it was.
void TFrgPropDlg::ApplyMulti(int g, int w, int h)
{
    if (ChgGroup) Doc->MoveSelToGroup(g, false); // takes its own undo snapshot
    const TColor imageBG = ImageBackground(TrnsChkBox);
    for (TFragment* f : std::as_const(*Doc->Frags)) {
        if (!f->Selected) continue;
        f->Erase();
        // With the image kind chosen, either size change writes both width and height, since the
        // two edits give the image's size together.
        if (Kind == fkImage) {
            if (ChgWidth || ChgHeight) {
                f->WD = w;
                f->HI = h;
            }
            if (ChgBackColor) f->BG = imageBG;
        } else {
            // With any other kind chosen, image fragments in the selection keep their size, while
            // the colour changes still reach them.
            if (f->Kind != fkImage) {
                if (ChgWidth) f->WD = w;
                if (ChgHeight) f->HI = h;
            }
            if (ChgTextColor) f->FG = mMemoFG;
            if (ChgBackColor) f->BG = mMemoBG;
        }
        f->LoadImage();
        f->MT = Now();
        f->Dirty = true;
        if (f->Shown) f->Draw();
    }
}
