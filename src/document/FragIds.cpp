/*
 * Issues new fragment IDs by counting up from a shared maximum. Once that maximum reaches INT_MAX,
 * it searches upward from zero for IDs missing from a set that is gathered once from the fragments
 * and the relation-line ends.
 */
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

void AddFragmentEnds(int kind, int from, int to, QSet<int>& used)
{
    if (kind == lkFragFrag || kind == lkFragGroup) used.insert(from);
    if (kind == lkFragFrag || kind == lkGroupFrag) used.insert(to);
}

void AddLineFragmentEnds(const TArrowList& lines, QSet<int>& used)
{
    for (const TArrowLine* line : lines)
        if (line) AddFragmentEnds(line->Kind, line->FR, line->TO, used);
}

TIdSource FragmentIdSource(int& maxID, const TFragList& frags, const TArrowList* lines)
{
    return TIdSource(maxID, [&frags, lines](QSet<int>& used) {
        for (const TFragment* frag : frags)
            if (frag && frag->ID >= 0) used.insert(frag->ID);
        if (lines) AddLineFragmentEnds(*lines, used);
    });
}
