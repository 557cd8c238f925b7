#pragma once

#include <QSet>
#include <functional>

class TArrowList;
class TFragList;

/**
 * Hands out the IDs of new fragments: MaxID + 1 while that stays within the 32-bit range.
 * IDs never wrap: at the top of the range the smallest non-negative ID that is not in use is
 * taken instead, so every ID in use keeps its meaning (relation lines, links and "#ID" anchors
 * to other fragments), and MaxID stays at the top. A MaxID below -1 counts as -1, so no new ID
 * is ever negative.
 *
 * A source may serve a run of new IDs (a load): the IDs in use are gathered once, when the top
 * is first reached, by the function given, which adds them to the set. A fragment made on its
 * own (NewFragment) uses a source of its own, so at the top of the range each one gathers them
 * again; that is reached only after two thousand million IDs.
 */
class TIdSource {
public:
    using TGather = std::function<void(QSet<int>& used)>;
    TIdSource(int& maxID, TGather gatherUsed);
    int Next();

private:
    int& mMaxID;
    TGather mGather;
    bool mGathered = false;
    QSet<int> mUsed; // IDs in use, once the top was reached
    int mCursor = 0; // no free ID lies below it
};

/**
 * The ID source of a document's or snapshot's fragments: in use are the IDs the fragments hold
 * and the fragment ends of the relation lines (lines may be null). The lists are borrowed.
 */
TIdSource FragmentIdSource(int& maxID, const TFragList& frags, const TArrowList* lines);

/** Adds the ends of a relation line of the kind that name fragments (not groups) to the set. */
void AddFragmentEnds(int kind, int from, int to, QSet<int>& used);
/** Adds the fragment ends of the relation lines to the set. */
void AddLineFragmentEnds(const TArrowList& lines, QSet<int>& used);
