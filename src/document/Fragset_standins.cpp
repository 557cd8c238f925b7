// Stand-ins for operations that other units of the document library define: fragment drawing,
// picture loading, relation-line drawing, sheet painting, group edits and link following.
// They keep the selection, undo and mouse code building and testable on its own; each one is
// deleted when the unit that really defines it is merged (the linker names the duplicates).
#include "Fragset.h"

#include "Fraglist.h"
#include "Fragment.h"
#include "SheetWindow.h"
#include "arwline.h"

void TFragment::Draw()
{
    if (!Owner) return;
    WinRect = Rect.Offsetted(-Owner->HorzScrollBar.Position(), -Owner->VertScrollBar.Position());
    LaidOut = true;
    Erased = false;
    Dirty = false;
    Owner->Invalidate();
}

void TFragment::LoadImage()
{
    PicWidth = 48;
    PicHeight = 48;
}

void TFragList::DrawAll() const
{
    for (TFragment* frag : *this)
        if (frag) frag->Draw();
}

bool TArrowLine::Connect(const std::array<TPoint, 8>&, const std::array<TPoint, 8>&, int, int, bool, bool)
{
    return false;
}

void TArrowLine::Draw(TCanvas*, double, TColor, TColor, bool, bool)
{
    Drawn = true;
}

void TArrowList::EraseAll(int kind)
{
    for (TArrowLine* line : *this)
        if (line && (kind == 0 || line->Kind == kind)) line->Erase(Owner);
}

void TFragSet::Refresh(bool)
{
    for (TFragment* frag : std::as_const(*Frags)) frag->Draw();
    if (Owner) Owner->Invalidate();
}

void TFragSet::Paint()
{
    if (Owner) Owner->Invalidate();
}

void TFragSet::EraseMarks() {}

void TFragSet::DrawFrgLines() {}

void TFragSet::MoveSelToGroup(int g, bool add)
{
    PushUndo();
    for (TFragment* frag : std::as_const(*SelFrags)) frag->AddGroup(g, add, false);
    UpdateGroups();
    Modified = true;
}

void TFragSet::OpenLink(TFragment*) {}
