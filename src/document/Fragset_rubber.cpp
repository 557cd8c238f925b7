#include "Fragset.h"

#include "DocHooks.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "arwline.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

bool IsDockedPlate(const TFragment& f)
{
    return f.Kind == fkPlate && f.Docked;
}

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

} // namespace

bool TFragSet::RubberLayoutStep(int len, int spc)
{
    if (SelFrags->Count() < 2) return false;
    TFragList overlaps;
    for (TFragment* f : std::as_const(*SelFrags)) {
        CollectOverlaps(f, &overlaps);
        f->StepX = 0;
        f->StepY = 0;
    }

    const int n = SelFrags->Count();
    for (int i = 0; i < n; ++i) {
        TFragment* p = SelFrags->Items(i);
        if (IsDockedPlate(*p)) continue;
        TFragList connected;
        CollectConnected(p, &connected, false);
        const QSet<const TFragment*> cluster(connected.cbegin(), connected.cend());
        for (int j = i + 1; j < n; ++j) {
            TFragment* q = SelFrags->Items(j);
            if (IsDockedPlate(*q)) continue;
            const double dx = double(q->Rect.Left) - p->Rect.Left;
            const double dy = double(q->Rect.Top) - p->Rect.Top;
            const double d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            double force = 0, vx = dx, vy = dy, g = d;
            const TArrowLine* line = cluster.contains(q) ? Lines->Find(lkFragFrag, p->ID, q->ID) : nullptr;
            if (!cluster.contains(q)) {
                force = (d - spc) * 0.01;
            } else if (line) {
                // Along the line as drawn, from its end at p to its end at q.
                const bool fromP = line->FR == p->ID;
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
            p->StepX += px;
            p->StepY += py;
            q->StepX -= px;
            q->StepY -= py;
        }
    }

    const bool moves = std::any_of(SelFrags->cbegin(), SelFrags->cend(), [](const TFragment* f) {
        return std::floor(f->StepX) > 0 || std::floor(f->StepY) > 0;
    });
    if (!moves) return false;

    for (TFragment* f : std::as_const(*SelFrags)) {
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
