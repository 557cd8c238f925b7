#include "Fragset.h"

#include "Errors.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Userfunc_search.h"

#include <chrono>

namespace {

/**
 * All the matching of one find shares this time, besides each text's own budget: a pattern that
 * takes nearly its budget on every fragment would otherwise hold the window for an hour.
 */
constexpr std::chrono::seconds FindBudget{1};

} // namespace

int TFragSet::FindFragments(const QString& query, bool refine)
{
    // The pattern is compiled once for the whole document; one that does not compile changes nothing.
    const TTextSearch search = TTextSearch::FromSettings(query);
    if (!search.IsValid())
        throw EMindtesError(QStringLiteral("正規表現が正しくありません [%1]\n%2").arg(query, search.ErrorText()));

    // Once the pattern has failed on a text (its limits or the time), the fragments after it are
    // not tried: each of them could cost as much again. They count as no hits.
    const auto deadline = TRegexMatcher::Clock::now() + FindBudget;
    bool stopped = false;
    int count = 0;
    for (TFragment* f : std::as_const(*Frags)) {
        f->SearchHit = false;
        if (!f->Shown || (refine && !f->Selected)) continue;
        const TRegexResult result = stopped ? TRegexResult::Failed : search.Test(f->TX, deadline);
        stopped = result == TRegexResult::Failed;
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
    // The hits found so far stay selected; the user learns that the rest were not searched.
    if (stopped) throw EMindtesError(QStringLiteral("正規表現の照合が複雑すぎるため、検索を途中で打ち切りました [%1]").arg(query));
    return count;
}
