/*
 * Searches, scans and orders lists of fragment pointers, skipping null items. The look-ups walk
 * the list in order, and IdIndex builds a hash for bulk use. The CompareFragBy functions are
 * three-way comparators for the list's merge sort. The column orders compare one field, apply the
 * SortDirec sign, and on a tie fall back to the group order. The geometric orders ignore the
 * direction.
 */
#include "Fraglist.h"

#include "Envdata.h"
#include "Fragment.h"

#include <QLocale>

void TFragList::FreeAll()
{
    // std::as_const keeps the range-for from detaching the shared list. Every pointer is deleted
    // before clear(), so none is left dangling in it.
    for (TFragment* frag : std::as_const(*this)) delete frag;
    clear();
}

int TFragList::IndexOfID(int id) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        const TFragment* frag = at(i);
        if (frag && frag->ID == id) return static_cast<int>(i);
    }
    return -1;
}

TFragment* TFragList::FindByID(int id) const
{
    const int i = IndexOfID(id);
    return i < 0 ? nullptr : at(i);
}

TFragment* TFragList::FindByText(const QString& text) const
{
    if (text.isEmpty()) return nullptr;
    // Both sides are upper-cased with the default locale, so a search for "ab" matches "xAbx".
    const QLocale locale;
    const QString key = locale.toUpper(text);
    for (TFragment* frag : *this)
        if (frag && locale.toUpper(frag->TX).contains(key)) return frag;
    return nullptr;
}

TPoint TFragList::TopLeft() const
{
    // Left and Top are minimised separately, so the result need not be a fragment's corner:
    // fragments at (10, 50) and (30, 20) give (10, 20).
    TPoint p(999999, 999999);
    for (const TFragment* frag : *this) {
        if (!frag) continue;
        p.x = std::min(p.x, frag->Rect.Left);
        p.y = std::min(p.y, frag->Rect.Top);
    }
    return p;
}

QHash<int, TFragment*> TFragList::IdIndex() const
{
    QHash<int, TFragment*> index;
    index.reserve(size());
    // Walked backwards so that the first fragment with an ID is the one that stays.
    for (auto it = crbegin(); it != crend(); ++it)
        if (*it) index.insert((*it)->ID, *it);
    return index;
}

int FragKindRank(int kind)
{
    switch (kind) {
    case fkPlate: return 0;
    case fkText: return 1;
    case fkImage: return 2;
    default: return 3;
    }
}

int CompareTextEmptyLast(const QString& a, const QString& b)
{
    if (a == b) return 0;
    if (a.isEmpty()) return 1;
    if (b.isEmpty()) return -1;
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return (c > 0) - (c < 0);
}

namespace {

// Three-way comparisons without subtraction, so extreme values cannot overflow.
template <typename T>
int Cmp(const T& a, const T& b)
{
    return (a > b) - (a < b);
}

// The sort direction of the fragment list: only its sign counts.
int Direction()
{
    return EnvData->SortDirec < 0 ? -1 : 1;
}

int KindOrder(const TFragment* a, const TFragment* b)
{
    return Cmp(FragKindRank(a->Kind), FragKindRank(b->Kind));
}

// Newer first.
int NewerFirst(double a, double b)
{
    // Callers pass only unequal times, so 0 is never needed; 5 against 3 gives -1, which puts the
    // larger (newer) time first.
    return a > b ? -1 : 1;
}

} // namespace

int CompareFragByGroup(const TFragment* a, const TFragment* b)
{
    const int d = Direction();
    // Paths run innermost first and end at -1, so the first slot that differs decides. Example:
    // paths (3,-1) and (3,7) differ at slot 1, where -1 < 7 gives -1 times d.
    for (size_t k = 0; k < a->Groups.size(); ++k) {
        const int ga = a->Groups[k];
        const int gb = b->Groups[k];
        if (ga == gb) continue;
        if (ga == 0) return d; // no group sorts last
        if (gb == 0) return -d;
        return Cmp(ga, gb) * d; // an ended list (-1) comes before one that goes on
    }
    // The tie-breaks below are not multiplied by d, so fragments with equal paths keep the same
    // order in either direction.
    if (a->Kind != b->Kind) return KindOrder(a, b);
    if (a->TX != b->TX) return CompareTextEmptyLast(a->TX, b->TX);
    if (a->BG != b->BG) return Cmp(b->BG, a->BG); // higher colour value first
    if (a->CT != b->CT) return NewerFirst(a->CT, b->CT);
    if (a->MT != b->MT) return NewerFirst(a->MT, b->MT);
    if (a->LK != b->LK) return CompareTextEmptyLast(a->LK, b->LK);
    return Cmp(a->ID, b->ID);
}

int CompareFragByKind(const TFragment* a, const TFragment* b)
{
    if (a->Kind == b->Kind) return CompareFragByGroup(a, b);
    return KindOrder(a, b) * Direction();
}

int CompareFragByText(const TFragment* a, const TFragment* b)
{
    if (a->TX == b->TX) return CompareFragByGroup(a, b);
    return CompareTextEmptyLast(a->TX, b->TX) * Direction();
}

int CompareFragByCreated(const TFragment* a, const TFragment* b)
{
    if (a->CT == b->CT) return CompareFragByGroup(a, b);
    return NewerFirst(a->CT, b->CT) * Direction();
}

int CompareFragByModified(const TFragment* a, const TFragment* b)
{
    if (a->MT == b->MT) return CompareFragByGroup(a, b);
    return NewerFirst(a->MT, b->MT) * Direction();
}

int CompareFragByLink(const TFragment* a, const TFragment* b)
{
    if (a->LK == b->LK) return CompareFragByGroup(a, b);
    return CompareTextEmptyLast(a->LK, b->LK) * Direction();
}

int CompareFragByID(const TFragment* a, const TFragment* b)
{
    // The ID alone decides, with no fall-back: equal IDs compare equal and keep their list order
    // under the stable sort.
    return Cmp(a->ID, b->ID) * Direction();
}

int CompareFragBySelected(const TFragment* a, const TFragment* b)
{
    if (a->Selected == b->Selected) return CompareFragByGroup(a, b);
    // Selected fragments come first whatever SortDirec is; only the fall-back follows it.
    return a->Selected ? -1 : 1;
}

int CompareFragByZOrder(const TFragment* a, const TFragment* b)
{
    // With ImageIsBack set, an image sorts below every other kind whatever its ZOrder.
    if (EnvData->ImageIsBack && a->Kind != b->Kind) {
        if (a->Kind == fkImage) return -1;
        if (b->Kind == fkImage) return 1;
    }
    return Cmp(a->ZOrder, b->ZOrder);
}

int CompareFragByPosition(const TFragment* a, const TFragment* b)
{
    using i64 = long long;
    const TRect& ra = a->Rect;
    const TRect& rb = b->Rect;
    // Widths are taken in 64-bit so extreme coordinates cannot overflow. Example: a spans 0-100
    // and b spans 40-200, so they overlap by 60. That is more than half the narrower width of 100,
    // so they form one column ordered by Top.
    const i64 overlap = std::max<i64>(0, i64(std::min(ra.Right, rb.Right)) - std::max(ra.Left, rb.Left));
    const i64 narrower = std::min(i64(ra.Right) - ra.Left, i64(rb.Right) - rb.Left);
    // More than half the narrower width in common: one column, read top to bottom.
    if (overlap > narrower / 2) return Cmp(ra.Top, rb.Top);
    return Cmp(ra.Left, rb.Left);
}

int CompareFragByX(const TFragment* a, const TFragment* b)
{
    if (a->Rect.Left != b->Rect.Left) return Cmp(a->Rect.Left, b->Rect.Left);
    return Cmp(a->Rect.Top, b->Rect.Top);
}

int CompareFragByY(const TFragment* a, const TFragment* b)
{
    if (a->Rect.Top != b->Rect.Top) return Cmp(a->Rect.Top, b->Rect.Top);
    return Cmp(a->Rect.Left, b->Rect.Left);
}
