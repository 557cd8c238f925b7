#include "FragIds.h"

#include "Fraglist.h"
#include "Fragment.h"
#include "arwline.h"

#include <climits>

TIdSource::TIdSource(int& maxID, TGather gatherUsed) : mMaxID(maxID), mGather(std::move(gatherUsed)) {}

int TIdSource::Next()
{
    if (mMaxID < -1) mMaxID = -1;
    if (mMaxID < INT_MAX) return ++mMaxID;
    if (!mGathered) {
        mGathered = true;
        if (mGather) mGather(mUsed);
    }
    while (mUsed.contains(mCursor)) ++mCursor;
    mUsed.insert(mCursor);
    return mCursor++;
}

void AddLineFragmentEnds(const TArrowList& lines, QSet<int>& used)
{
    for (const TArrowLine* line : lines) {
        if (!line) continue;
        if (line->Kind == lkFragFrag || line->Kind == lkFragGroup) used.insert(line->FR);
        if (line->Kind == lkFragFrag || line->Kind == lkGroupFrag) used.insert(line->TO);
    }
}

TIdSource FragmentIdSource(int& maxID, const TFragList& frags, const TArrowList* lines)
{
    return TIdSource(maxID, [&frags, lines](QSet<int>& used) {
        for (const TFragment* frag : frags)
            if (frag && frag->ID >= 0) used.insert(frag->ID);
        if (lines) AddLineFragmentEnds(*lines, used);
    });
}
