// Stand-ins for operations that other units of the document library define: group edits and
// link following. They keep the selection, undo and mouse code building and
// testable on its own; each one is deleted when the unit that really defines it is merged (the
// linker names the duplicates).
#include "Fragset.h"

#include "Fraglist.h"
#include "Fragment.h"

void TFragSet::MoveSelToGroup(int g, bool add)
{
    PushUndo();
    for (TFragment* frag : std::as_const(*SelFrags)) frag->AddGroup(g, add, false);
    UpdateGroups();
    Modified = true;
}

void TFragSet::OpenLink(TFragment*) {}
