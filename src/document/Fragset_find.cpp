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

    // A pattern slow on every fragment would otherwise hold the window for an hour.
    TSearchRun run(search, FindTimeLimit);
    int count = 0;
    for (TFragment* f : std::as_const(*Frags)) {
        f->SearchHit = false;
        if (!f->Shown || (refine && !f->Selected)) continue;
        const bool hit = run.Matches(f->TX);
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
    // The hits found stay selected; the user learns that some fragments were not searched.
    if (run.Unsearched() > 0)
        throw EFindIncomplete(QStringLiteral("正規表現の照合が複雑すぎるため、%1枚の断片を検索できませんでした [%2]")
                                  .arg(QString::number(run.Unsearched()), query),
                              count);
    return count;
}
