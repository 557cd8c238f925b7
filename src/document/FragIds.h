#pragma once

#include <QSet>

class TArrowList;
class TFragList;

/**
 * Hands out the IDs of new fragments: MaxID + 1 while that stays within the 32-bit range.
 * IDs never wrap: at the top of the range the smallest non-negative ID that no fragment holds
 * and no relation line names is taken instead, so every ID in use keeps its meaning (relation
 * lines, links and "#ID" anchors to other fragments), and MaxID stays at the top. A MaxID below
 * -1 counts as -1, so no new ID is ever negative.
 *
 * One source serves a run of new fragments (a load, a paste): the IDs in use are gathered once,
 * when the top is first reached. The lists are borrowed and must hold every fragment that
 * already has an ID.
 */
class TFragIdSource {
public:
    TFragIdSource(int& maxID, const TFragList& frags, const TArrowList* lines);
    int Next();

private:
    int& mMaxID;
    const TFragList& mFrags;
    const TArrowList* mLines; // may be null
    bool mGathered = false;
    QSet<int> mUsed;          // IDs held or named, once the top was reached
    int mCursor = 0;          // no free ID lies below it
};
