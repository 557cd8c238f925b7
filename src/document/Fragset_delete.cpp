#include "Fragset.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "arwline.h"

#include <QSet>

void TFragSet::DeleteSelected()
{
    // The Delete key must not change a document whose file is read-only.
    if (ReadOnly || WaitsForRelease()) return;
    PushUndo();
    QList<TFragment*> doomed;
    for (TFragment* frag : std::as_const(*Frags))
        if (frag && frag->Selected) doomed.append(frag);
    DeleteFragments(doomed); // their lines go with them
    SelFrags->clear();
    UpdateGroups();
    Modified = true;
    EnvData->ViewsDirty = true;
}

void TFragSet::DeleteOrphanJunctions()
{
    // Every fragment some line ends at, resolved as CountLines does (first fragment with the ID).
    const QHash<int, TFragment*> byId = Frags->IdIndex();
    QSet<const TFragment*> used;
    for (const TArrowLine* line : std::as_const(*Lines)) {
        if (!line) continue;
        if (line->Kind == lkFragFrag || line->Kind == lkFragGroup) used.insert(byId.value(line->FR));
        if (line->Kind == lkFragFrag || line->Kind == lkGroupFrag) used.insert(byId.value(line->TO));
    }
    QList<TFragment*> orphans;
    for (TFragment* frag : std::as_const(*Frags))
        if (frag && frag->Kind == fkJunction && !used.contains(frag)) orphans.append(frag);
    if (orphans.isEmpty()) return;

    DeleteFragments(orphans);
    UpdateSelection(false);
    UpdateGroups();
    Modified = true;
    EnvData->ViewsDirty = true;
}
