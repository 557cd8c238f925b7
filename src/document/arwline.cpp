#include "arwline.h"

#include <cmath>
#include <cstdlib>

namespace {

// Geometry in 64 bits: end points and mouse points come from documents and may be extreme.
using i64 = long long;

i64 Abs64(i64 v) { return v < 0 ? -v : v; }

// The tolerance grows with the line width; the double line is wider still.
i64 Reach(const TArrowLine& line, int base, int doubleLineBase)
{
    return Abs64(line.LW) + (line.LT == 5 ? doubleLineBase : base);
}

bool InDisc(TPoint centre, i64 r, int x, int y)
{
    const i64 dx = i64(x) - centre.x;
    const i64 dy = i64(y) - centre.y;
    return dx * dx + dy * dy < r * r;
}

} // namespace

void TArrowLine::Assign(const TArrowLine& source)
{
    Kind = source.Kind;
    FR = source.FR;
    TO = source.TO;
    LT = source.LT;
    LW = source.LW;
    LC = source.LC;
    AT = source.AT;
    AS = source.AS;
    TX = source.TX;
    OP = source.OP;
    DocFrom = DocTo = WinFrom = WinTo = TPoint();
}

bool TArrowLine::HitTest(int x, int y) const
{
    const i64 g = Reach(*this, 5, 7);
    const i64 x1 = WinFrom.x, y1 = WinFrom.y, x2 = WinTo.x, y2 = WinTo.y;
    if (x < std::min(x1, x2) - g || x > std::max(x1, x2) + g) return false;
    if (y < std::min(y1, y2) - g || y > std::max(y1, y2) + g) return false;
    if (Abs64(y1 - y2) < g) return Abs64(y - y1) < g; // nearly horizontal
    if (Abs64(x1 - x2) < g) return Abs64(x - x1) < g; // nearly vertical
    const double dx = double(x2 - x1);
    const double dy = double(y2 - y1);
    const double px = double(x - x1);
    const double py = double(y - y1);
    // Vertical distance from the line at x, or horizontal distance at y.
    return double(g) > std::fabs((dy / dx) * px - py) || double(g) > std::fabs(py * (dx / dy) - px);
}

bool TArrowLine::HitFromEnd(int x, int y) const
{
    return InDisc(WinFrom, Reach(*this, 6, 8), x, y);
}

bool TArrowLine::HitToEnd(int x, int y) const
{
    return InDisc(WinTo, Reach(*this, 6, 8), x, y);
}

void TArrowLine::Reverse()
{
    // The two double-headed types turn by exchanging their heads; the others swap their ends.
    if (LT == 3) { LT = 4; return; }
    if (LT == 4) { LT = 3; return; }
    std::swap(FR, TO);
    if (Kind == lkFragGroup) Kind = lkGroupFrag;
    else if (Kind == lkGroupFrag) Kind = lkFragGroup;
}

TArrowLine* TArrowList::LineAt(int x, int y) const
{
    for (TArrowLine* line : *this)
        if (line && line->HitTest(x, y)) return line;
    return nullptr;
}

TArrowLine* TArrowList::Find(int kind, int a, int b) const
{
    for (TArrowLine* line : *this) {
        if (!line || line->Kind != kind) continue;
        if ((line->FR == a && line->TO == b) || (line->FR == b && line->TO == a)) return line;
    }
    return nullptr;
}

void TArrowList::FreeAll()
{
    for (TArrowLine* line : std::as_const(*this)) delete line;
    clear();
}

void TArrowList::AssignFrom(const TArrowList& source)
{
    if (&source == this) return; // copying onto itself would free the source first
    FreeAll();
    reserve(source.size());
    for (const TArrowLine* from : source) {
        if (!from) continue;
        auto* line = new TArrowLine;
        line->Assign(*from);
        append(line);
    }
}

void TArrowList::ClearMarks()
{
    for (TArrowLine* line : std::as_const(*this)) {
        if (!line) continue;
        line->FrRenumbered = false;
        line->ToRenumbered = false;
    }
}

void TArrowList::RenumberEnd(int oldID, int newID)
{
    auto renumber = [&](int& end, bool& mark) {
        if (mark || end != oldID) return;
        end = newID;
        mark = true;
    };
    for (TArrowLine* line : std::as_const(*this)) {
        if (!line) continue;
        switch (line->Kind) {
        case lkGroupFrag: renumber(line->TO, line->ToRenumbered); break;
        case lkFragGroup: renumber(line->FR, line->FrRenumbered); break;
        case lkFragFrag:
            // The from-end first, then the to-end: both ends on oldID are a line from the card to
            // itself, and it stays one. Renumbering only one end would join the pasted card to
            // whatever card holds the old ID in the document pasted into.
            renumber(line->FR, line->FrRenumbered);
            renumber(line->TO, line->ToRenumbered);
            break;
        default: break;
        }
    }
}
