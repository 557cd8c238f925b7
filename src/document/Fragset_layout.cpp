/*
 * Rearranges fragments on the sheet: trimming the document to the selection, stacking the
 * selection in a cascade or into a corner, laying it out in rows, centring it on a point,
 * stretching or rotating it about a reference point, and scaling groups. Gather, spread and
 * stretch share one path: collect the fragments each moved one overlaps, erase it, move its rect
 * with MoveTo, then redraw through RedrawRearranged. Gather and spread also raise each moved
 * fragment's ZOrder from ZCounter and re-sort Frags by it, so later items paint on top. Most
 * methods take an undo snapshot before moving anything and mark the document modified.
 */
#include "Fragset.h"

#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "arwline.h"

#include <QRandomGenerator>

#include <cmath>

namespace {

// Truncation toward zero of a coordinate computed in double, kept inside the int range.
int Trunc(double v)
{
    // NaN fails the first test and clamps to the low bound too; inside the range the cast
    // truncates toward zero, so Trunc(-2.7) gives -2.
    if (!(v > -1e9)) return -1000000000;
    if (v > 1e9) return 1000000000;
    return static_cast<int>(v);
}

// 0 .. n - 1 from the shared generator (n > 0).
int Rand(int n)
{
    // bounded(n) needs n > 0, which is why callers test rowHeight > h before Rand(rowHeight - h).
    return static_cast<int>(QRandomGenerator::global()->bounded(n));
}

// Moves the whole rect so that its top-left lands on (left, top); the size is kept.
void MoveTo(TFragment& f, int left, int top)
{
    // Only the delta is applied: a rect at (10,20) moved to (30,5) is offset by (20,-15).
    f.Rect.Offset(left - f.Rect.Left, top - f.Rect.Top);
}

// Sorts by text ascending whatever direction the fragment list uses.
void SortByTextAscending(TFragList& list)
{
    // SortDirec is set to 1 only for this sort and restored afterwards, so the user's own setting
    // survives.
    const auto saved = EnvData->SortDirec;
    EnvData->SortDirec = 1;
    list.Sort(CompareFragByText);
    EnvData->SortDirec = saved;
}

} // namespace

void TFragSet::RedrawRearranged(const TFragList& overlaps)
{
    // Uncovered fragments are drawn first, then the selection back to front, so the first entry of
    // SelFrags ends up on top; docked plates are skipped.
    overlaps.DrawAll();
    for (auto it = SelFrags->crbegin(); it != SelFrags->crend(); ++it)
        if (!IsDockedPlate(**it)) (*it)->Draw();
    // Group-to-group lines are erased before every line kind is redrawn, so no line stays at its
    // old position.
    Lines->EraseAll(lkGroupGroup);
    DrawFrgLines();
    DrawGrpLines();
    DrawFrgGrpLines();
    GrpInfs->RepaintChanged(false);
    DocHooks().RefreshMap();
}

void TFragSet::TrimToSelection()
{
    // Trimming deletes fragments, which a read-only document refuses.
    if (Frags->isEmpty() || ReadOnly || WaitsForRelease()) return;
    // The sense is inverted: each hidden or unselected fragment becomes selected and each kept one
    // is deselected, so DeleteSelected removes exactly the rest.
    for (TFragment* f : std::as_const(*Frags)) {
        const bool doomed = !(f->Shown && f->Selected);
        if (f->Selected != doomed) {
            f->Selected = doomed;
            f->Dirty = true;
        }
    }
    UpdateSelection(false);
    DeleteSelected(); // takes the undo snapshot
    DrawGrpLines();
    // Selecting the survivors makes SelFrags->TopLeft the top-left of everything that remains.
    SelectAll(true);

    const TPoint topLeft = SelFrags->TopLeft();
    const int margin = EnvData->TrimMargin;
    // With the top-left at (120,80) and a margin of 10, every fragment moves by (-110,-70).
    if (EnvData->TrimMovTop && !SelFrags->isEmpty()) {
        for (TFragment* f : std::as_const(*Frags)) f->Rect.Offset(margin - topLeft.x, margin - topLeft.y);
    }
    // Starting at 1 keeps the computed sheet size positive even when no fragment is left.
    int maxR = 1, maxB = 1;
    for (const TFragment* f : std::as_const(*Frags)) {
        maxR = std::max(maxR, f->Rect.Right);
        maxB = std::max(maxB, f->Rect.Bottom);
    }
    if (EnvData->TrimScrSize) {
        if (EnvData->TrimFixSize) {
            ScrWidth = EnvData->TrimFixWd;
            ScrHeight = EnvData->TrimFixHi;
        } else {
            ScrWidth = maxR + margin;
            ScrHeight = maxB + margin;
        }
        // The scroll ranges extend 20 past the sheet and scrolling returns to the origin.
        if (HorzBar && VertBar) {
            HorzBar->SetRange(ScrWidth + 20);
            VertBar->SetRange(ScrHeight + 20);
            HorzBar->SetPosition(0);
            VertBar->SetPosition(0);
        }
    }
    SelectAll(false);
    UpdateGroups();
    Modified = true;
    Paint();
}

void TFragSet::GatherSelection(bool away, int step)
{
    if (SelFrags->isEmpty()) return;
    PushUndo();
    TFragList order = *SelFrags;
    // A sorted copy sets the placing order without reordering SelFrags itself.
    SortByTextAscending(order);

    TPoint p = order.TopLeft();
    if (away) {
        const int corner = EnvData->AwayPosition;
        // Corner 0 is top-left, 1 top-right, 2 bottom-left and 3 bottom-right, each 12 pixels in
        // from the sheet edges.
        p.x = (corner == 1 || corner == 3) ? ScrWidth - 12 : 12;
        p.y = (corner == 2 || corner == 3) ? ScrHeight - 12 : 12;
    }
    TFragList overlaps;
    for (int i = 0; i < order.Count(); ++i) {
        TFragment& f = *order.Items(i);
        CollectOverlaps(&f, &overlaps);
        f.Erase();
        const int w = f.Rect.Width();
        const int h = f.Rect.Height();
        if (!away) {
            // The first fragment stays at the selection's top-left; each next one moves step down
            // and right, e.g. step 20 gives (x,y), (x+20,y+20), (x+40,y+40).
            if (i > 0) {
                p.x += step;
                p.y += step;
            }
            MoveTo(f, p.x, p.y);
        } else {
            // Corners 1 and 3 grow leftward from the right edge, 2 and 3 upward from the bottom.
            const int corner = EnvData->AwayPosition;
            const bool fromRight = corner == 1 || corner == 3;
            const bool fromBottom = corner == 2 || corner == 3;
            // Growing from the right or bottom, the fragment's right or bottom edge lands on the
            // current point, so the stack stays on the sheet.
            MoveTo(f, fromRight ? p.x - w : p.x, fromBottom ? p.y - h : p.y);
            p.x += fromRight ? -step : step;
            p.y += fromBottom ? -step : step;
        }
        f.ZOrder = ++ZCounter;
    }
    overlaps.DrawAll();

    // When every gathered fragment has the same outer group, that group's name plate is raised
    // above them; any difference sets common to -1.
    int common = order.Items(0)->OuterGroup();
    for (const TFragment* f : std::as_const(order))
        if (f->OuterGroup() != common) common = -1;
    if (TFragment* plate = common >= 0 ? GrpInfs->GetGroupName(common) : nullptr) plate->ZOrder = ++ZCounter;

    Frags->Sort(CompareFragByZOrder);
    UpdateSelection(true);
    // The overlaps were already drawn above, so an empty list is passed.
    RedrawRearranged(TFragList());
    if (!away) FocusFragment(order.Items(0), false, -1, -1);
    Modified = true;
}

void TFragSet::SpreadSelection()
{
    const int n = SelFrags->Count();
    if (n <= 1) return;
    PushUndo();
    // Columns per row are the truncated square root, e.g. 10 fragments give 3 per row.
    const int cols = static_cast<int>(std::sqrt(static_cast<double>(n)));
    const TPoint origin = SelFrags->TopLeft();

    TFragList order = *SelFrags;
    if (EnvData->SpreadShuffle) {
        // n / 2 swaps of random positions; a swap may pick the same index twice.
        for (int k = 0; k < n / 2; ++k) order.swapItemsAt(Rand(n), Rand(n));
    } else {
        SortByTextAscending(order);
    }

    const bool align = EnvData->SpreadAlign;
    int x = origin.x, y = origin.y, rowHeight = 0, count = 0;
    // A new row starts below the tallest fragment of the current row plus 8, with x jittered by up
    // to 7 unless aligned.
    auto newRow = [&] {
        y += rowHeight + 8;
        x = origin.x + (align ? 0 : Rand(8));
        count = 0;
        rowHeight = 0;
    };
    TFragList overlaps;
    for (int i = 0; i < n; ++i) {
        TFragment& f = *order.Items(i);
        CollectOverlaps(&f, &overlaps);
        f.Erase();
        const int w = f.Rect.Width();
        const int h = f.Rect.Height();
        // A row wraps when the fragment plus a third of its width would cross the right edge; the
        // sum is widened to avoid int overflow.
        if (static_cast<long long>(x) + w + w / 3 > ScrWidth) newRow();
        rowHeight = std::max(rowHeight, h);
        // The first fragment sits exactly at the origin; unaligned later ones jitter up to 7 each
        // way and, vertically, within the row's spare height.
        if (i == 0 || align)
            MoveTo(f, x, y);
        else
            MoveTo(f, x + Rand(8), y + Rand(8) + (rowHeight > h ? Rand(rowHeight - h) : 0));
        f.ZOrder = ++ZCounter;
        if (++count == cols)
            newRow();
        else
            x += w + 8;
    }
    Frags->Sort(CompareFragByZOrder);
    UpdateSelection(false);
    RedrawRearranged(overlaps);
    Modified = true;
    EnvData->ViewsDirty = true;
}

void TFragSet::MoveSelectionTo(int x, int y)
{
    if (SelFrags->isEmpty()) return;
    PushUndo();
    // The union of all selected rects is what gets centred.
    TRect u = SelFrags->Items(0)->Rect;
    for (const TFragment* f : std::as_const(*SelFrags)) u = TRect::Union(u, f->Rect);
    x = std::max(x, 0);
    y = std::max(y, 0);
    const long long hpos = HorzBar ? HorzBar->Position() : 0;
    const long long vpos = VertBar ? VertBar->Position() : 0;
    // (x,y) are view coordinates, so the scroll position is added; with x=100, hpos=50 and a union
    // spanning 0..200, dx0 is 50.
    const long long dx0 = x + hpos - (static_cast<long long>(u.Left) + u.Right) / 2;
    const long long dy0 = y + vpos - (static_cast<long long>(u.Top) + u.Bottom) / 2;
    long long dx = dx0, dy = dy0;
    if (u.Right + dx0 > ScrWidth) dx -= u.Right + dx0 - ScrWidth;
    if (u.Bottom + dy0 > ScrHeight) dy -= u.Bottom + dy0 - ScrHeight;
    // The left and top edges win over the right and bottom ones: a selection larger than the
    // sheet keeps its top-left on the sheet rather than moving out of reach.
    if (u.Left + dx < 0) dx = -u.Left;
    if (u.Top + dy < 0) dy = -u.Top;
    for (TFragment* f : std::as_const(*SelFrags)) f->Rect.Offset(static_cast<int>(dx), static_cast<int>(dy));
    DrawGrpLines();
    Paint();
    Modified = true;
}

void TFragSet::StretchSelection(double f, int mode)
{
    if (SelFrags->Count() < 2) return;
    // Modes 1 and 5 work from p0 and compare top-left corners; the others work from p1 and compare
    // centres.
    const TPoint p0 = SelectionPoint(0, true);
    const TPoint p1 = SelectionPoint(1, true);
    const bool fromCorner = mode == 1 || mode == 5;
    const TPoint ref = fromCorner ? p0 : p1;
    // Mode 5 orders the selection by y for f >= 0 and by x otherwise, fixing the order of the
    // column or row.
    if (mode == 5) SelFrags->Sort(f >= 0 ? CompareFragByY : CompareFragByX);

    // The extra gap grows by 50 per unit of f past 1 (or past -1), e.g. f = 1.5 gives 25.
    const int gapY = f >= 1 ? Trunc(50 * (f - 1)) : 0;
    const int gapX = f <= -1 ? Trunc(50 * (-1 - f)) : 0;
    long long rx = p0.x, ry = p0.y;
    // Mode 4 turns by f quarter turns: f = 1 rotates 90 degrees.
    const double angle = f * 1.5707963267948966;
    const double cosA = std::cos(angle), sinA = std::sin(angle);

    TFragList overlaps;
    for (TFragment* frag : std::as_const(*SelFrags)) {
        // Modes 0 to 4 start from SavedRect rather than the current rect, so repeated calls with a
        // changing f do not compound.
        const TRect& s = frag->SavedRect;
        const int sw = s.Width(), sh = s.Height();
        const int hw = sw / 2, hh = sh / 2;
        CollectOverlaps(frag, &overlaps);
        frag->Erase();
        const double h = fromCorner ? double(s.Left) - ref.x : double(s.Left) + hw - ref.x;
        const double v = fromCorner ? double(s.Top) - ref.y : double(s.Top) + hh - ref.y;
        int left = frag->Rect.Left, top = frag->Rect.Top;
        switch (mode) {
        // Mode 0 scales each centre's distance from the reference: with f = 2, a centre 30 right
        // of it moves to 60 right.
        case 0:
            left = Trunc(f * h + ref.x) - hw;
            top = Trunc(f * v + ref.y) - hh;
            break;
        case 1:
            left = Trunc(f * h + ref.x);
            top = Trunc(f * v + ref.y);
            break;
        case 2:
            left = Trunc(f * h + ref.x) - hw;
            top = s.Top;
            break;
        case 3:
            left = s.Left;
            top = Trunc(f * v + ref.y) - hh;
            break;
        case 4:
            left = Trunc(h * cosA - v * sinA + ref.x) - hw;
            top = Trunc(h * sinA + v * cosA + ref.y) - hh;
            break;
        // f >= 1 stacks a column at ref.x and f <= -1 a row at ref.y; fractions in between move
        // each fragment that part of the way from its saved place toward that column or row.
        case 5:
            if (f >= 1) {
                left = ref.x;
                top = Trunc(double(ry));
            } else if (f >= 0) {
                top = s.Top + Trunc(f * double(ry - s.Top));
                left = s.Left - Trunc(f * double(s.Left - ref.x));
            } else if (f <= -1) {
                left = Trunc(double(rx));
                top = ref.y;
            } else {
                left = s.Left - Trunc(f * double(rx - s.Left));
                top = s.Top + Trunc(f * double(s.Top - ref.y));
            }
            // The running position advances by the fragment's size plus 4 plus the gap, so stacked
            // fragments never touch.
            ry += sh + 4 + gapY;
            rx += sw + 4 + (f <= -1 ? gapX : 0);
            break;
        default:
            break;
        }
        // The rect is clamped to the sheet, the left and bottom-right edges checked in turn.
        left = std::max(left, 0);
        top = std::max(top, 0);
        if (left + 2 * hw > ScrWidth) left = ScrWidth - 2 * hw;
        if (top + 2 * hh > ScrHeight) top = ScrHeight - 2 * hh;
        MoveTo(*frag, left, top);
    }
    RedrawRearranged(overlaps);
}

void TFragSet::StretchGroup(double f, bool includeNoGroup)
{
    // Scaling is done by the group table; the marks are erased and the sheet repainted to show the
    // new positions.
    GrpInfs->ScaleMembers(includeNoGroup, f);
    EraseMarks();
    Paint();
    GrpInfs->RepaintChanged(false);
}
