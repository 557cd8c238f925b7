#include "Fragset.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "arwline.h"

#include <array>

namespace {

/** Sorts a membership list (up to its first -1) by frame area, smallest first. */
void SortByFrameArea(TGroupList& groups, const TGrpInfs& table)
{
    auto area = [&table](int g) { return IsGroupSlot(g) ? table.Slots[static_cast<size_t>(g)].Area : 0; };
    int n = 0;
    while (n < static_cast<int>(groups.size()) && groups[static_cast<size_t>(n)] != -1) ++n;
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n; ++j)
            if (area(groups[static_cast<size_t>(j)]) < area(groups[static_cast<size_t>(i)]))
                std::swap(groups[static_cast<size_t>(i)], groups[static_cast<size_t>(j)]);
}

} // namespace

void TFragSet::MoveSelToGroup(int g, bool add)
{
    if (!IsGroupSlot(g)) return;
    PushUndo();
    TFragment* plate = GrpInfs->GetGroupName(g);

    // How many selected fragments hold each slot, to hide the groups the move empties.
    std::array<int, GroupSlotCount> held{};
    int selected = 0;
    for (const TFragment* f : std::as_const(*Frags)) {
        if (!f->Selected) continue;
        ++selected;
        for (int m : f->Groups) {
            if (m == -1) break;
            if (IsGroupSlot(m)) ++held[static_cast<size_t>(m)];
        }
    }

    // A selection that is a proper part of one group is nested inside it, not beside it.
    const int outer = CommonGroup();
    const bool front = IsGroupSlot(outer) && selected < GrpInfs->Slots[static_cast<size_t>(outer)].Count;
    const bool keepPlates = g != 0 && !plate;

    for (TFragment* f : std::as_const(*Frags)) {
        if (!f->Selected || !f->AddGroup(g, add, front)) continue;
        f->Dirty = true;
        if (f->Kind == fkPlate && !keepPlates) {
            f->Erase();
            f->Kind = fkText;
        }
    }
    UpdateGroups();

    if (add) {
        GrpInfs->UpdateBounds(g, false);
        for (TFragment* f : std::as_const(*Frags))
            if (f->Selected) SortByFrameArea(f->Groups, *GrpInfs);
        GrpInfs->Recount();
        if (Owner) Owner->Invalidate();
    }
    for (int s = 0; s < GroupSlotCount; ++s)
        if (held[static_cast<size_t>(s)] > 0 && GrpInfs->Slots[static_cast<size_t>(s)].Count == 0)
            GrpInfs->Slots[static_cast<size_t>(s)].VS = false;
    if (EnvData->ShowDstGrp) GrpInfs->Slots[static_cast<size_t>(g)].VS = true;
    Modified = true;
    EnvData->ViewsDirty = true;
}

void TFragSet::SwapGroups(int a, int b)
{
    if (!IsGroupSlot(a) || !IsGroupSlot(b)) return;
    auto swapped = [a, b](int g) { return g == a ? b : g == b ? a : g; };
    for (TFragment* f : std::as_const(*Frags)) {
        if (!f) continue;
        for (int& m : f->Groups) m = swapped(m);
    }
    for (TArrowLine* line : std::as_const(*Lines)) {
        if (!line) continue;
        if (FromIsGroup(line->Kind)) line->FR = swapped(line->FR);
        if (ToIsGroup(line->Kind)) line->TO = swapped(line->TO);
    }
    // The whole records move with the number, frame control and name plate included.
    std::swap(GrpInfs->Slots[static_cast<size_t>(a)], GrpInfs->Slots[static_cast<size_t>(b)]);
    UpdateGroups();
    Modified = true;
}

void TFragSet::ReleaseFromGroup(int g)
{
    if (!IsGroupSlot(g)) return;
    PushUndo();
    for (TFragment* f : std::as_const(*Frags)) {
        // Only the selected fragments leave; the other members stay in the group.
        if (!f || !f->Selected) continue;
        // A plate leaving the group it names (its primary group) is left as an ordinary card.
        if (f->RemoveGroup(g) == 0 && f->Kind == fkPlate) {
            f->Kind = fkText;
            f->Dirty = true;
        }
    }
    UpdateGroups();
    Modified = true;
}
