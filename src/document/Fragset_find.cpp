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

    // Every text has its own budget, and all of them share this deadline: a pattern slow on every
    // fragment would otherwise hold the window for an hour. The deadline only ends texts that take
    // long (the matcher looks at the clock after some hundred steps), so past it the fragments the
    // pattern is quick on are still found; the slow ones count as misses, and are reported.
    const auto deadline = TRegexMatcher::Clock::now() + FindTimeLimit;
    int unsearched = 0;
    int count = 0;
    for (TFragment* f : std::as_const(*Frags)) {
        f->SearchHit = false;
        if (!f->Shown || (refine && !f->Selected)) continue;
        const TRegexResult result = search.Test(f->TX, deadline);
        if (result == TRegexResult::Failed) ++unsearched;
        const bool hit = result == TRegexResult::Match;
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
    if (unsearched > 0)
        throw EFindIncomplete(QStringLiteral("正規表現の照合が複雑すぎるため、%1枚の断片を検索できませんでした [%2]")
                                  .arg(QString::number(unsearched), query),
                              count);
    return count;
}
