#include "Fragset.h"

#include "DocHooks.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "arwline.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double MaxStep = 50.0; // pixels per axis and step

// The push of force F along (x, y) of length g; at zero length a random axis is taken.
void Push(double force, double x, double y, double g, double& px, double& py)
{
    if (g == 0) {
        px = py = 0;
        switch (QRandomGenerator::global()->bounded(4)) {
        case 0: px = force; break;
        case 1: py = force; break;
        case 2: px = -force; break;
        default: py = -force; break;
        }
        return;
    }
    px = force * x / g;
    py = force * y / g;
}

/**
 * The fragment-to-fragment lines seen from the selection of a rubber layout step: the cluster
 * of each selected fragment (visible fragments connected over lines, as CollectConnected walks
 * them) and, for each selected fragment, the first line in list order to each other selected
 * fragment it is joined to directly (as TArrowList::Find answers).
 */
class TRubberLinks {
public:
    TRubberLinks(const TFragList& frags, const TArrowList& lines, const std::vector<TFragment*>& selected)
    {
        QHash<int, int> slotOf; // fragment ID -> union-find slot of a visible fragment
        for (const TFragment* f : frags)
            if (f->Shown) slotOf.insert(f->ID, static_cast<int>(slotOf.size()));
        mParent.resize(static_cast<size_t>(slotOf.size()));
        for (size_t i = 0; i < mParent.size(); ++i) mParent[i] = static_cast<int>(i);
        QHash<int, int> indexOf; // fragment ID -> index in the selection
        for (size_t i = 0; i < selected.size(); ++i) indexOf.insert(selected[i]->ID, static_cast<int>(i));
        mNeighbours.resize(selected.size());
        for (const TArrowLine* line : lines) {
            if (!line || line->Kind != lkFragFrag) continue;
            const auto a = slotOf.constFind(line->FR);
            const auto b = slotOf.constFind(line->TO);
            if (a != slotOf.cend() && b != slotOf.cend()) mParent[size_t(Root(*a))] = Root(*b);
            const auto p = indexOf.constFind(line->FR);
            const auto q = indexOf.constFind(line->TO);
            if (p != indexOf.cend() && q != indexOf.cend() && *p != *q) {
                Join(*p, *q, line);
                Join(*q, *p, line);
            }
        }
        mCluster.resize(selected.size());
        for (size_t i = 0; i < selected.size(); ++i) {
            const auto slot = selected[i]->Shown ? slotOf.constFind(selected[i]->ID) : slotOf.cend();
            // A hidden fragment is connected to nothing: a cluster of its own.
            mCluster[i] = slot != slotOf.cend() ? Root(*slot) : -1 - static_cast<int>(i);
        }
    }

    int Cluster(int i) const { return mCluster[size_t(i)]; }
    /** The selected fragments joined to selected fragment i directly, with their lines. */
    const std::vector<std::pair<int, const TArrowLine*>>& Neighbours(int i) const { return mNeighbours[size_t(i)]; }

private:
    void Join(int from, int to, const TArrowLine* line)
    {
        auto& list = mNeighbours[size_t(from)];
        for (const auto& [other, first] : list)
            if (other == to) return; // an earlier line between the two answers
        list.emplace_back(to, line);
    }
    int Root(int i)
    {
        while (mParent[size_t(i)] != i) {
            mParent[size_t(i)] = mParent[size_t(mParent[size_t(i)])];
            i = mParent[size_t(i)];
        }
        return i;
    }

    std::vector<int> mParent;  // union-find over the visible fragments
    std::vector<int> mCluster; // selection index -> cluster
    std::vector<std::vector<std::pair<int, const TArrowLine*>>> mNeighbours;
};

} // namespace

bool TFragSet::RubberLayoutStep(int len, int spc)
{
    if (SelFrags->Count() < 2) return false;
    std::vector<TFragment*> selected(SelFrags->cbegin(), SelFrags->cend());
    TFragList overlaps;
    CollectOverlaps(selected, &overlaps);
    // The clusters and the direct lines are worked out once per step: a pair then costs a
    // lookup, not a walk over every line.
    const TRubberLinks links(*Frags, *Lines, selected);
    // The pair loop reads and writes plain arrays: n² / 2 pairs must not chase n² pointers.
    const size_t n = selected.size();
    std::vector<double> left(n), top(n), stepX(n, 0.0), stepY(n, 0.0);
    std::vector<char> skip(n);
    size_t takingPart = 0;
    for (size_t i = 0; i < n; ++i) {
        left[i] = selected[i]->Rect.Left;
        top[i] = selected[i]->Rect.Top;
        skip[i] = IsDockedPlate(*selected[i]);
        if (!skip[i]) ++takingPart;
    }
    std::vector<const TArrowLine*> lineTo(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        if (skip[i]) continue;
        const int pid = selected[i]->ID;
        const int cluster = links.Cluster(int(i));
        for (const auto& [j, line] : links.Neighbours(int(i))) lineTo[size_t(j)] = line;
        for (size_t j = i + 1; j < n; ++j) {
            if (skip[j]) continue;
            const double dx = left[j] - left[i];
            const double dy = top[j] - top[i];
            const double d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            double force = 0, vx = dx, vy = dy, g = d;
            const bool sameCluster = links.Cluster(int(j)) == cluster;
            const TArrowLine* line = sameCluster ? lineTo[j] : nullptr;
            if (!sameCluster) {
                force = (d - spc) * 0.01;
                // Each card is pulled toward the others as a whole, by the mean of their pulls:
                // summed, the pulls of a crowd would outweigh the pushes of its near cards and
                // heap the crowd up. Two cards keep the whole pull.
                if (force > 0) force /= static_cast<double>(takingPart - 1);
            } else if (line) {
                // Along the line as drawn, from its end at p to its end at q.
                const bool fromP = line->FR == pid;
                const TPoint a = fromP ? line->DocFrom : line->DocTo;
                const TPoint b = fromP ? line->DocTo : line->DocFrom;
                vx = double(b.x) - a.x;
                vy = double(b.y) - a.y;
                g = std::sqrt(vx * vx + vy * vy);
                force = (g - len) * 0.1;
            } else if (d < 2.0 * len) {
                force = (d - 2.0 * len) * 0.05;
            }
            double px = 0, py = 0;
            Push(force, vx, vy, g, px, py);
            stepX[i] += px;
            stepY[i] += py;
            stepX[j] -= px;
            stepY[j] -= py;
        }
        for (const auto& [j, line] : links.Neighbours(int(i))) lineTo[size_t(j)] = nullptr;
    }
    for (size_t i = 0; i < n; ++i) {
        selected[i]->StepX = stepX[i];
        selected[i]->StepY = stepY[i];
    }

    const bool moves = std::any_of(SelFrags->cbegin(), SelFrags->cend(), [](const TFragment* f) {
        return std::floor(f->StepX) > 0 || std::floor(f->StepY) > 0;
    });
    if (!moves) return false;

    for (TFragment* f : selected) {
        if (f == DownFrag || IsDockedPlate(*f)) continue;
        f->Erase();
        f->StepX = std::clamp(f->StepX, -MaxStep, MaxStep);
        f->StepY = std::clamp(f->StepY, -MaxStep, MaxStep);
        TRect& r = f->Rect;
        r.Offset(static_cast<int>(f->StepX), static_cast<int>(f->StepY));
        if (r.Left < 0) r.Offset(-r.Left, 0);
        if (r.Top < 0) r.Offset(0, -r.Top);
        if (r.Right > ScrWidth) r.Offset(ScrWidth - r.Right, 0);
        if (r.Bottom > ScrHeight) r.Offset(0, ScrHeight - r.Bottom);
    }
    Lines->EraseAll(0);
    RedrawRearranged(overlaps);
    return true;
}

void TFragSet::RubberQuickAction(int action, double angle)
{
    if (SelFrags->Count() < 2 || action < 0 || action > 2) return;
    const TPoint c = SelectionPoint(1, false);
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    for (TFragment* f : std::as_const(*SelFrags)) {
        f->Erase();
        const int hw = f->Rect.Width() / 2;
        const int hh = f->Rect.Height() / 2;
        const double dx = double(f->Rect.Left) + hw - c.x;
        const double dy = double(f->Rect.Top) + hh - c.y;
        double left = f->Rect.Left, top = f->Rect.Top;
        switch (action) {
        case 0: top = c.y - hh - dy; break;
        case 1: left = c.x - hw - dx; break;
        case 2:
            left = std::trunc(dx * cosA - dy * sinA + c.x) - hw;
            top = std::trunc(dx * sinA + dy * cosA + c.y) - hh;
            break;
        }
        // Only the top-left is placed; a negative one is pulled back onto the sheet.
        const int l = static_cast<int>(std::clamp(left, 0.0, 1e9));
        const int t = static_cast<int>(std::clamp(top, 0.0, 1e9));
        f->Rect.Offset(l - f->Rect.Left, t - f->Rect.Top);
    }
    DrawGrpLines();
    Paint();
}
