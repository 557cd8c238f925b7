#include "Fragset.h"

#include "DivPattern.h"
#include "Envdata.h"
#include "SheetWindow.h"
#include "TCanvas.h"

#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using i64 = std::int64_t;

// Pieces are cut to the view; coordinates far outside it are pinned so they stay 32-bit.
constexpr i64 CoordLimit = i64(1) << 30;

int Pin(i64 v)
{
    return static_cast<int>(std::clamp(v, -CoordLimit, CoordLimit));
}

i64 FloorDiv(i64 a, i64 b)
{
    const i64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

/**
 * Emits pieces of a lattice computed in document units: scales by the zoom (truncating),
 * exchanges the axes for the turned patterns and shifts by the scroll position.
 */
class TLatticeOut {
public:
    TLatticeOut(const TDivGeometry& g, bool swapped, std::vector<TDivSegment>& out)
        : mG(g), mSwapped(swapped), mOut(out)
    {
    }

    void Edge(i64 x1, i64 y1, i64 x2, i64 y2)
    {
        if (mSwapped) {
            std::swap(x1, y1);
            std::swap(x2, y2);
        }
        mOut.push_back({Map(x1, y1), Map(x2, y2)});
    }

    /** The view in document units of the unswapped lattice: (left, top, right, bottom). */
    std::array<i64, 4> DocView() const
    {
        const double z = mG.Zoom;
        i64 l = static_cast<i64>(std::floor((mG.View.Left + mG.Scroll.x) / z)) - 1;
        i64 t = static_cast<i64>(std::floor((mG.View.Top + mG.Scroll.y) / z)) - 1;
        i64 r = static_cast<i64>(std::ceil((mG.View.Right + mG.Scroll.x) / z)) + 1;
        i64 b = static_cast<i64>(std::ceil((mG.View.Bottom + mG.Scroll.y) / z)) + 1;
        if (mSwapped) return {t, l, b, r};
        return {l, t, r, b};
    }

private:
    TPoint Map(i64 x, i64 y) const
    {
        const double z = mG.Zoom;
        return TPoint(Pin(static_cast<i64>(z * static_cast<double>(x)) - mG.Scroll.x),
                      Pin(static_cast<i64>(z * static_cast<double>(y)) - mG.Scroll.y));
    }

    const TDivGeometry& mG;
    bool mSwapped;
    std::vector<TDivSegment>& mOut;
};

// Row height of triangles and the half width of hexagons with side s (s >= 2 gives at least 1).
i64 TriangleHeight(i64 s)
{
    return static_cast<i64>(s * 0.8660254);
}

// Whole triangles of side s in a row of width w, and rows in height hgt.
struct TTriangleDims {
    i64 t, h, cols, rows;
    TTriangleDims(i64 w, i64 hgt, i64 s) : t(TriangleHeight(s)), h(s / 2), cols(w / s), rows(hgt / t) {}
};

// Hexagons of side s: columns of even and odd rows, and rows, on a sheet w x hgt.
struct THexagonDims {
    i64 t, h, cols, rows, oddCols;
    THexagonDims(i64 w, i64 hgt, i64 s)
        : t(TriangleHeight(s)), h(s / 2), cols(w / (2 * t)), rows((hgt - h) / (s + h)),
          // An odd row holds one fewer when the shifted last hexagon would pass the right edge.
          oddCols(2 * t * cols + t <= w ? cols : cols - 1)
    {
    }
};

// Triangles in horizontal rows on a sheet w x h (document units) with side s.
void Triangles(TLatticeOut& out, i64 w, i64 hgt, i64 s)
{
    const auto [t, h, cols, rows] = TTriangleDims(w, hgt, s);
    if (cols <= 0 || rows <= 0) return;
    const auto [vl, vt, vr, vb] = out.DocView();
    const i64 r0 = std::max<i64>(0, FloorDiv(vt, t) - 1), r1 = std::min(rows - 1, FloorDiv(vb, t) + 1);
    const i64 c0 = std::max<i64>(0, FloorDiv(vl, s) - 1), c1 = std::min(cols - 1, FloorDiv(vr, s) + 1);
    const bool extra = cols * s + h < w; // one more triangle closes the right end of each row
    for (i64 r = r0; r <= r1; ++r) {
        const i64 y0 = r * t, y1 = y0 + t;
        const bool even = r % 2 == 0;
        const bool last = r == rows - 1;
        for (i64 c = c0; c <= c1; ++c) {
            const i64 x = c * s;
            if (even) {
                out.Edge(x, y1, x + h, y0);
                out.Edge(x + h, y0, x + s, y1);
                out.Edge(x, y1, x + s, y1);
                // The top of the triangle between two apexes; below an odd row it is that row's
                // bottom edge, drawn here once.
                if (c < cols - 1) out.Edge(x + h, y0, x + s + h, y0);
            } else {
                // The top edges are the bases of the even row above.
                out.Edge(x, y0, x + h, y1);
                out.Edge(x + h, y1, x + s, y0);
                if (last && c < cols - 1) out.Edge(x + h, y1, x + s + h, y1);
            }
        }
        if (!extra || c1 != cols - 1) continue;
        const i64 xl = (cols - 1) * s, xe = cols * s;
        if (even) {
            out.Edge(xl + h, y0, xe + h, y0);
            out.Edge(xe + h, y0, xe, y1);
        } else {
            out.Edge(xe, y0, xe + h, y1);
            if (last) out.Edge(xl + h, y1, xe + h, y1);
        }
    }
}

// Hexagons with vertical sides in horizontal rows, odd rows shifted by half a hexagon.
void Hexagons(TLatticeOut& out, i64 w, i64 hgt, i64 s)
{
    const THexagonDims d(w, hgt, s);
    const i64 t = d.t, h = d.h, cols = d.cols, rows = d.rows, oddCols = d.oddCols;
    if (cols <= 0 || rows <= 0) return;
    auto exists = [&](i64 r, i64 c) { return r >= 0 && r < rows && c >= 0 && c < (r % 2 == 0 ? cols : oddCols); };

    const auto [vl, vt, vr, vb] = out.DocView();
    const i64 r0 = std::max<i64>(0, FloorDiv(vt - 2 * s, s + h)), r1 = std::min(rows - 1, FloorDiv(vb, s + h) + 1);
    const i64 c0 = std::max<i64>(0, FloorDiv(vl - 3 * t, 2 * t)), c1 = std::min(cols - 1, FloorDiv(vr, 2 * t) + 1);
    for (i64 r = r0; r <= r1; ++r) {
        const bool even = r % 2 == 0;
        const i64 y = r * (s + h);
        for (i64 c = c0; c <= c1; ++c) {
            if (!exists(r, c)) break;
            const i64 x = 2 * t * c + (even ? 0 : t);
            // The lowest corner is h below the sides (not s below the middle: with an odd side
            // 2h is s - 1), where the slanted edges of the row below start.
            const i64 bottom = y + h + s + h;
            // Right side and lower edges always; the others only when no neighbour has them.
            out.Edge(x + 2 * t, y + h, x + 2 * t, y + h + s);
            out.Edge(x + 2 * t, y + h + s, x + t, bottom);
            out.Edge(x + t, bottom, x, y + h + s);
            if (!exists(r, c - 1)) out.Edge(x, y + h + s, x, y + h);
            if (!exists(r - 1, even ? c - 1 : c)) out.Edge(x, y + h, x + t, y);
            if (!exists(r - 1, even ? c : c + 1)) out.Edge(x + t, y, x + 2 * t, y + h);
        }
    }
}

// Straight lines across the sheet at the given canvas positions (x for vertical lines).
template <typename PosOf>
void AxisLines(const TDivGeometry& g, bool vertical, i64 first, i64 last, PosOf pos, i64 length,
               std::vector<TDivSegment>& out)
{
    const i64 shift = vertical ? g.Scroll.x : g.Scroll.y;
    const i64 lo = vertical ? g.View.Left : g.View.Top;
    const i64 hi = vertical ? g.View.Right : g.View.Bottom;
    // The line's own extent, cut to the view (one pixel beyond, as LineTo leaves the last one out).
    const i64 across = vertical ? g.Scroll.y : g.Scroll.x;
    const i64 from = std::max<i64>(-across, (vertical ? g.View.Top : g.View.Left) - 1);
    const i64 to = std::min<i64>(length - across, (vertical ? g.View.Bottom : g.View.Right) + 1);
    if (from > to) return;
    for (i64 k = first; k <= last; ++k) {
        const i64 p = pos(k) - shift;
        if (p < lo || p > hi) continue;
        if (vertical)
            out.push_back({TPoint(Pin(p), Pin(from)), TPoint(Pin(p), Pin(to))});
        else
            out.push_back({TPoint(Pin(from), Pin(p)), TPoint(Pin(to), Pin(p))});
    }
}

// Equal columns and rows: n parts of the scaled extent.
void Divisions(const TDivGeometry& g, bool vertical, std::vector<TDivSegment>& out)
{
    const i64 n = vertical ? g.DivX : g.DivY;
    if (n < 2) return;
    const i64 ext = static_cast<i64>(g.Zoom * (vertical ? g.Width : g.Height));
    const i64 len = static_cast<i64>(g.Zoom * (vertical ? g.Height : g.Width));
    const i64 cell = ext / n;
    const i64 shift = vertical ? g.Scroll.x : g.Scroll.y;
    const i64 lo = (vertical ? g.View.Left : g.View.Top) + shift;
    const i64 hi = (vertical ? g.View.Right : g.View.Bottom) + shift;
    if (g.Window) {
        if (cell < 1) return;
        const i64 k0 = std::max<i64>(1, FloorDiv(lo, cell)), k1 = std::min(n - 1, FloorDiv(hi, cell) + 1);
        AxisLines(g, vertical, k0, k1, [&](i64 k) { return k * cell; }, len, out);
    } else {
        if (cell < 3) return;
        // (k * ext) div n lies within a cell of k * cell.
        const i64 k0 = std::max<i64>(1, FloorDiv(lo, cell) - 1), k1 = std::min(n - 1, FloorDiv(hi, cell) + 1);
        AxisLines(g, vertical, k0, k1, [&](i64 k) { return k * ext / n; }, len, out);
    }
}

// A line every spacing pixels, the last one on the sheet's edge when it falls there.
void Spacings(const TDivGeometry& g, bool vertical, std::vector<TDivSegment>& out)
{
    const i64 d = vertical ? g.DivX : g.DivY;
    if (d < 2) return;
    const double z = g.Zoom;
    const i64 u = static_cast<i64>(z * static_cast<double>(d));
    const i64 ext = static_cast<i64>(z * (vertical ? g.Width : g.Height));
    const i64 len = static_cast<i64>(z * (vertical ? g.Height : g.Width));
    if (u < (g.Window ? 1 : 3)) return;
    const i64 shift = vertical ? g.Scroll.x : g.Scroll.y;
    const i64 lo = (vertical ? g.View.Left : g.View.Top) + shift;
    const i64 hi = (vertical ? g.View.Right : g.View.Bottom) + shift;
    const i64 count = ext / u + 1; // k beyond this puts the line past the edge
    const i64 k0 = std::max<i64>(1, FloorDiv(lo, u) - 1), k1 = std::min(count, FloorDiv(hi, u) + 1);
    auto pos = [&](i64 k) {
        return g.Window ? k * u : static_cast<i64>(z * static_cast<double>(k) * static_cast<double>(d));
    };
    i64 last = k1;
    while (last >= k0 && pos(last) > ext) --last;
    AxisLines(g, vertical, k0, last, pos, len, out);
}

// Whether the triangles or hexagons of g are drawn at all (sides under two units or cells under
// one canvas pixel are not), with the side s.
bool LatticeDrawn(const TDivGeometry& g, i64& s)
{
    if (g.Zoom <= 0 || g.Width <= 0 || g.Height <= 0) return false;
    if (g.Mode < dmTRH || g.Mode > dmHXV || g.DivX < 2) return false;
    s = g.DivX;
    // A cell under one canvas pixel would only smear the canvas with lines.
    return g.Zoom * static_cast<double>(TriangleHeight(s)) >= 1.0;
}

bool Swapped(int mode)
{
    return mode == dmTRV || mode == dmHXH;
}

} // namespace

bool DivPatternTiling(const TDivGeometry& g, int margin, TDivTiling& out)
{
    i64 s = 0;
    if (g.Zoom != 1.0 || !LatticeDrawn(g, s)) return false;
    const bool swapped = Swapped(g.Mode);
    const i64 w = swapped ? g.Height : g.Width;
    const i64 hgt = swapped ? g.Width : g.Height;
    // Two cells in from every edge each cell of the lattice has all its neighbours, so the
    // pattern there is the endless lattice's, which repeats with the period from the origin.
    i64 px = 0, py = 0, l = 0, t = 0, r = 0, b = 0;
    if (g.Mode == dmTRH || g.Mode == dmTRV) {
        const TTriangleDims d(w, hgt, s);
        px = s;
        py = 2 * d.t;
        l = 2 * s;
        t = 2 * d.t;
        r = (d.cols - 2) * s;
        b = (d.rows - 2) * d.t;
    } else {
        const THexagonDims d(w, hgt, s);
        px = 2 * d.t;
        py = 2 * (s + d.h);
        l = 2 * px;
        t = py;
        r = (d.oddCols - 2) * px;
        b = (d.rows - 2) * (s + d.h);
    }
    l += margin;
    t += margin;
    r -= margin;
    b -= margin;
    if (r - l < px || b - t < py) return false;
    // The period that starts first inside the part, in canvas coordinates.
    i64 ox = (l + px - 1) / px * px, oy = (t + py - 1) / py * py;
    if (swapped) {
        std::swap(px, py);
        std::swap(ox, oy);
        std::swap(l, t);
        std::swap(r, b);
    }
    out.PeriodX = Pin(px);
    out.PeriodY = Pin(py);
    out.Origin = TPoint(Pin(ox - g.Scroll.x), Pin(oy - g.Scroll.y));
    out.Inner = TRect(Pin(l - g.Scroll.x), Pin(t - g.Scroll.y), Pin(r - g.Scroll.x), Pin(b - g.Scroll.y));
    return true;
}

void DivPatternSegments(const TDivGeometry& g, std::vector<TDivSegment>& out)
{
    if (g.Zoom <= 0 || g.Width <= 0 || g.Height <= 0 || g.View.IsEmpty()) return;
    switch (g.Mode) {
    case dmDVN:
        Divisions(g, true, out);
        Divisions(g, false, out);
        return;
    case dmPXN:
        Spacings(g, true, out);
        Spacings(g, false, out);
        return;
    default: break;
    }
    i64 s = 0;
    if (!LatticeDrawn(g, s)) return;
    const bool swapped = Swapped(g.Mode);
    const i64 w = swapped ? g.Height : g.Width;
    const i64 hgt = swapped ? g.Width : g.Height;
    TLatticeOut lattice(g, swapped, out);
    if (g.Mode == dmTRH || g.Mode == dmTRV)
        Triangles(lattice, w, hgt, s);
    else
        Hexagons(lattice, w, hgt, s);
}

void TFragSet::DrawDivLines(TCanvas* canvas, int width, int height, double zoom)
{
    if (!canvas || !EnvData->ViewInfo.DivLine || ScrDivMode < dmDVN || ScrDivMode > dmHXV) return;
    const bool window = Owner && canvas == Owner->Canvas;
    const bool printer = canvas->IsPrinter();

    TColor color = OwnOrSetting(ColDivLine, EnvData->DivLine);
    if (printer && EnvData->PrintMonochrome) color = clBlack;
    const double z = window ? 1.0 : zoom;
    const int fix = EnvData->FixPrnLWidth;
    int penWidth = 0;
    if (printer && fix >= 1)
        penWidth = ScrDivLw < 2 ? fix : std::max(fix, static_cast<int>(z * ScrDivLw));
    else
        penWidth = std::max(1, static_cast<int>(z * ScrDivLw));

    TDivGeometry g;
    g.Mode = ScrDivMode;
    g.DivX = ScrDivX;
    g.DivY = ScrDivY;
    g.Width = width;
    g.Height = height;
    g.Zoom = z;
    g.Window = window;
    if (window) {
        g.Scroll = TPoint(Owner->HorzScrollBar.Position(), Owner->VertScrollBar.Position());
        g.View = Owner->ClientRect();
    } else if (QPaintDevice* device = canvas->Device()) {
        g.View = TRect(0, 0, device->width(), device->height());
    }
    if (canvas->HasClipRect()) g.View = TRect::Intersect(g.View, canvas->ClipRect());
    if (g.View.IsEmpty()) return;

    canvas->Pen.Color = color;
    canvas->Pen.Style = TPenStyle::psSolid;
    canvas->Pen.Mode = TPenMode::pmCopy;
    canvas->Pen.Width = penWidth;
    DrawDivPattern(*canvas, g, true);
}
