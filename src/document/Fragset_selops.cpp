#include "Fragset.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "grpframe.h"

namespace {

// A docked plate is drawn by its group's frame: repaint that instead of the fragment.
void InvalidatePlateFrame(TGrpInfs& table, const TFragment& f)
{
    const TGrpInf* slot = table.Slot(f.Groups[0]);
    if (slot && slot->Frame) slot->Frame->Invalidate();
}

void MarkPlateFrame(TGrpInfs& table, const TFragment& f)
{
    if (TGrpInf* slot = table.Slot(f.Groups[0])) slot->RepaintMark = true;
}

} // namespace

void TFragSet::SelectAll(bool select)
{
    for (TFragment* f : std::as_const(*Frags)) {
        if (!f->Shown || f->Selected == select) continue;
        f->Selected = select;
        f->Dirty = true;
        f->Draw();
        if (IsDockedPlate(*f)) InvalidatePlateFrame(*GrpInfs, *f);
    }
    UpdateSelection(false);
    // Unselected symbols and junctions keep a trace of their mark until the sheet is painted.
    if (!select && EraseMarks()) Paint();
}

void TFragSet::SelectByRect(int left, int top, int right, int bottom)
{
    const long long area = static_cast<long long>(right - left) * (bottom - top);
    if (area < 65) {
        // A click on the empty sheet: images kept behind need their order and marks restored.
        if (EnvData->ImageIsBack && GrpInfs->HasImage && SelFrags->isEmpty()) {
            Frags->Sort(CompareFragByZOrder);
            if (EraseMarks()) Paint();
        }
        return;
    }
    for (TFragment* f : std::as_const(*Frags)) {
        if (!f->Shown) continue;
        TRect r = f->WinRect;
        if (IsDockedPlate(*f)) {
            const TGrpInf* slot = GrpInfs->Slot(f->Groups[0]);
            if (slot && slot->Frame) r = slot->Frame->LabelRect.Offsetted(slot->Frame->Left(), slot->Frame->Top());
        }
        const bool inside = r.Left >= left && r.Top >= top && r.Right < right && r.Bottom < bottom;
        const bool touching = r.Left <= right && r.Top <= bottom && r.Right >= left && r.Bottom >= top;
        if ((inside || (EnvData->FrameAllSelect && touching)) && !f->Selected) {
            f->Selected = true;
            f->Dirty = true;
        }
        if (IsDockedPlate(*f))
            MarkPlateFrame(*GrpInfs, *f);
        else if (!f->Dirty)
            f->Draw(); // wipes the band's trace
    }
    UpdateSelection(true);
}

void TFragSet::SelectGroup(int g, bool scroll)
{
    if (!IsGroupSlot(g)) return;
    for (TFragment* f : std::as_const(*Frags)) {
        if (!f->Shown) continue;
        const bool member = f->GroupIndex(g) != -1;
        if (f->Selected != member) {
            f->Selected = member;
            f->Dirty = true;
        }
        if (member) {
            f->ZOrder = ++ZCounter;
        } else {
            f->Draw();
            if (IsDockedPlate(*f)) InvalidatePlateFrame(*GrpInfs, *f);
        }
    }
    Frags->Sort(CompareFragByZOrder);
    UpdateSelection(true);
    if (TFragment* plate = GrpInfs->GetGroupName(g)) plate->ZOrder = ++ZCounter;
    if (scroll) FocusFragment(NearestToSelCenter(), false, -1, -1);
    GrpInfs->Slots[static_cast<size_t>(g)].RepaintMark = true;
    GrpInfs->RepaintChanged(false);
}

void TFragSet::SelectByBackColor(TColor color)
{
    for (TFragment* f : std::as_const(*Frags)) {
        if (!f->Shown) continue;
        const bool match = f->BG == color;
        if (f->Selected != match) {
            f->Selected = match;
            f->Dirty = true;
        } else if (!f->Dirty) {
            f->Draw();
        }
    }
    UpdateSelection(true);
    FocusFragment(NearestToSelCenter(), false, -1, -1);
}

int TFragSet::GroupSelection(bool newGroup)
{
    if (ReadOnly || SelFrags->isEmpty()) return -1;
    int g = -1;
    bool add = true;
    if (newGroup) {
        g = GrpInfs->NewGroup();
    } else {
        g = GrpInfs->DominantGroup().first;
        add = false;
        if (g <= 0) {
            g = GrpInfs->NewGroup();
        } else if (GrpInfs->Slots[static_cast<size_t>(g)].Count == SelFrags->Count()) {
            return g; // the band holds exactly that group already
        }
    }
    if (!IsGroupNo(g)) return -1;
    // The move takes the undo snapshot before it changes anything, so the frame style reset
    // below is part of the step that undo takes back.
    MoveSelToGroup(g, add);
    TGrpInf& slot = GrpInfs->Slots[static_cast<size_t>(g)];
    slot.LW = 0;
    slot.FC = clNone;
    slot.VS = true;
    SelectAll(false);
    Modified = true;
    EnvData->ViewsDirty = true;
    return g;
}
