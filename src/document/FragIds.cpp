#include "FragIds.h"

#include "Fraglist.h"
#include "Fragment.h"
#include "arwline.h"

#include <climits>

TFragIdSource::TFragIdSource(int& maxID, const TFragList& frags, const TArrowList* lines)
    : mMaxID(maxID), mFrags(frags), mLines(lines)
{
}

int TFragIdSource::Next()
{
    if (mMaxID < -1) mMaxID = -1;
    if (mMaxID < INT_MAX) return ++mMaxID;
    if (!mGathered) {
        mGathered = true;
        for (const TFragment* frag : mFrags)
            if (frag && frag->ID >= 0) mUsed.insert(frag->ID);
        if (mLines) {
            for (const TArrowLine* line : *mLines) {
                if (!line) continue;
                if (line->Kind == lkFragFrag || line->Kind == lkFragGroup) mUsed.insert(line->FR);
                if (line->Kind == lkFragFrag || line->Kind == lkGroupFrag) mUsed.insert(line->TO);
            }
        }
    }
    while (mUsed.contains(mCursor)) ++mCursor;
    mUsed.insert(mCursor);
    return mCursor++;
}
