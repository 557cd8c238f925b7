#pragma once

#include "MergeSort.h"
#include "TRect.h"

#include <QHash>
#include <QList>
#include <QString>

class TFragment;

/** Three-way comparison of two fragments: negative when a comes first. */
using TFragCompare = int (*)(const TFragment* a, const TFragment* b);

/**
 * An ordered list of fragment pointers. It never owns its fragments: destroying it frees only
 * the list; a holder that owns them calls FreeAll first. Null items are allowed.
 */
class TFragList : public QList<TFragment*> {
public:
    int Count() const { return static_cast<int>(size()); }
    TFragment* Items(int index) const { return at(index); }
    void Add(TFragment* frag) { append(frag); }

    /** Destroys every non-null fragment, then empties the list. */
    void FreeAll();
    /** Index of the first fragment with that ID, or -1. */
    int IndexOfID(int id) const;
    /** The first fragment with that ID, or null. */
    TFragment* FindByID(int id) const;
    /** The first fragment whose text contains text, ignoring letter case; null for an empty text. */
    TFragment* FindByText(const QString& text) const;
    /** Smallest Left and, independently, smallest Top; (999999, 999999) when empty. */
    TPoint TopLeft() const;
    /** ID -> first fragment with that ID, for bulk look-ups (same answers as FindByID). */
    QHash<int, TFragment*> IdIndex() const;
    /** TFragment::Draw of every fragment, in list order (Fragment_draw.cpp). */
    void DrawAll() const;
    /** Stable merge sort; safe with any comparison. */
    void Sort(TFragCompare compare) { MergeSort(*this, compare); }
};

/** Sort rank of a kind: name plates, text cards, images, then symbols and junctions (equal). */
int FragKindRank(int kind);
/** Ordinal comparison of UTF-16 code units (-1, 0, 1) with an empty text after every other one. */
int CompareTextEmptyLast(const QString& a, const QString& b);

/** Sort orders of fragment lists. The fragment-list columns are multiplied by the setting SortDirec. */
int CompareFragByGroup(const TFragment* a, const TFragment* b);    // column 0
int CompareFragByKind(const TFragment* a, const TFragment* b);     // column 1
int CompareFragByText(const TFragment* a, const TFragment* b);     // column 2; gather, spread
int CompareFragByCreated(const TFragment* a, const TFragment* b);  // column 3, newer first
int CompareFragByModified(const TFragment* a, const TFragment* b); // column 4, newer first
int CompareFragByLink(const TFragment* a, const TFragment* b);     // column 5
int CompareFragByID(const TFragment* a, const TFragment* b);       // column 6
int CompareFragBySelected(const TFragment* a, const TFragment* b); // found fragments at the top
int CompareFragByZOrder(const TFragment* a, const TFragment* b);   // paint order
int CompareFragByPosition(const TFragment* a, const TFragment* b); // reading order by columns
int CompareFragByX(const TFragment* a, const TFragment* b);        // Left, then Top
int CompareFragByY(const TFragment* a, const TFragment* b);        // Top, then Left
