#include "Fragset.h"

#include "Errors.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Userfunc_search.h"

int TFragSet::FindFragments(const QString& query, bool refine)
{
    // The pattern is compiled once for the whole document; one that does not compile changes nothing.
    const TTextSearch search = TTextSearch::FromSettings(query);
    if (!search.IsValid())
        throw EMindtesError(QStringLiteral("正規表現が正しくありません [%1]\n%2").arg(query, search.ErrorText()));

    int count = 0;
    for (TFragment* f : std::as_const(*Frags)) {
        f->SearchHit = false;
        if (!f->Shown || (refine && !f->Selected)) continue;
        const bool hit = search.Matches(f->TX);
        f->SearchHit = hit;
        if (hit) ++count;
        // Refining redraws every hit, so its highlights follow the new term.
        if (refine && hit) f->Dirty = true;
        if (f->Selected != hit) {
            f->Selected = hit;
            f->Dirty = true;
        }
    }
    UpdateSelection(false);
    EraseMarks();
    Paint();
    if (count > 0 && !SelFrags->isEmpty()) {
        FindIndex = 0;
        FocusFragment(SelFrags->first(), true, -1, -1);
    }
    return count;
}
