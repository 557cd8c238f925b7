#include "PaintTestEnv.h"

#include "DivPattern.h"
#include "SheetWindow.h"
#include "TCanvas.h"

#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <climits>
#include <set>
#include <tuple>

namespace {

using Edge = std::tuple<int, int, int, int>;

Edge Normal(TPoint a, TPoint b)
{
    if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) std::swap(a, b);
    return {a.x, a.y, b.x, b.y};
}

TDivGeometry Sheet(int mode, int divX, int divY = 0, bool window = true)
{
    TDivGeometry g;
    g.Mode = mode;
    g.DivX = divX;
    g.DivY = divY;
    g.Width = 2000;
    g.Height = 1500;
    g.Window = window;
    g.View = TRect(0, 0, 2000, 1500);
    return g;
}

std::vector<TDivSegment> Segments(const TDivGeometry& g)
{
    std::vector<TDivSegment> out;
    DivPatternSegments(g, out);
    return out;
}

// The edges of every whole triangle of the rows, each once, built from the triangles themselves.
std::set<Edge> TriangleEdges(int w, int hgt, int s, bool swapped)
{
    const int t = static_cast<int>(s * 0.8660254), h = s / 2, cols = w / s, rows = hgt / t;
    std::set<Edge> edges;
    auto tri = [&](TPoint a, TPoint b, TPoint c) {
        if (swapped) {
            a = TPoint(a.y, a.x);
            b = TPoint(b.y, b.x);
            c = TPoint(c.y, c.x);
        }
        edges.insert(Normal(a, b));
        edges.insert(Normal(b, c));
        edges.insert(Normal(c, a));
    };
    for (int r = 0; r < rows; ++r) {
        const int y0 = r * t, y1 = y0 + t;
        const bool even = r % 2 == 0;
        for (int c = 0; c < cols; ++c) {
            const int x = c * s;
            if (even) {
                tri({x + h, y0}, {x, y1}, {x + s, y1});
                if (c + 1 < cols) tri({x + h, y0}, {x + s, y1}, {x + s + h, y0});
            } else {
                tri({x, y0}, {x + s, y0}, {x + h, y1});
                if (c + 1 < cols) tri({x + s, y0}, {x + h, y1}, {x + s + h, y1});
            }
        }
        const int xl = (cols - 1) * s, xe = cols * s;
        if (xe + h < w) {
            if (even)
                tri({xl + h, y0}, {xe + h, y0}, {xe, y1});
            else
                tri({xe, y0}, {xe + h, y1}, {xl + h, y1});
        }
    }
    return edges;
}

// The edges of every whole hexagon of the rows. A hexagon is h + s + h high, so with an odd side
// its lowest corner lies where the next row's slanted edges start.
std::set<Edge> HexagonEdges(int w, int hgt, int s, bool swapped)
{
    const int t = static_cast<int>(s * 0.8660254), h = s / 2, cols = w / (2 * t), rows = (hgt - h) / (s + h);
    std::set<Edge> edges;
    for (int r = 0; r < rows; ++r) {
        const int y = r * (s + h);
        for (int c = 0; c < cols; ++c) {
            const int x = 2 * t * c + (r % 2 ? t : 0);
            if (x + 2 * t > w) break;
            TPoint p[6] = {{x + t, y}, {x + 2 * t, y + h}, {x + 2 * t, y + h + s}, {x + t, y + 2 * h + s}, {x, y + h + s}, {x, y + h}};
            for (int i = 0; i < 6; ++i) {
                TPoint a = p[i], b = p[(i + 1) % 6];
                if (swapped) {
                    a = TPoint(a.y, a.x);
                    b = TPoint(b.y, b.x);
                }
                edges.insert(Normal(a, b));
            }
        }
    }
    return edges;
}

std::set<Edge> AsSet(const std::vector<TDivSegment>& segments, bool* duplicate)
{
    std::set<Edge> edges;
    *duplicate = false;
    for (const TDivSegment& s : segments)
        if (!edges.insert(Normal(s.A, s.B)).second) *duplicate = true;
    return edges;
}

struct LatticeCase {
    const char* name;
    int mode;
    int side;
    size_t edges;
};

class DivLattice : public ::testing::TestWithParam<LatticeCase> {};

TEST_P(DivLattice, EveryEdgeOfEveryWholeCellOnce)
{
    const LatticeCase& c = GetParam();
    bool duplicate = false;
    const std::set<Edge> drawn = AsSet(Segments(Sheet(c.mode, c.side)), &duplicate);
    EXPECT_FALSE(duplicate);
    const bool swapped = c.mode == dmTRV || c.mode == dmHXH;
    const int w = swapped ? 1500 : 2000, hgt = swapped ? 2000 : 1500;
    const bool triangles = c.mode == dmTRH || c.mode == dmTRV;
    EXPECT_EQ(drawn, triangles ? TriangleEdges(w, hgt, c.side, swapped) : HexagonEdges(w, hgt, c.side, swapped));
    EXPECT_EQ(drawn.size(), c.edges);
    for (const Edge& e : drawn) {
        EXPECT_LE(std::max(std::get<0>(e), std::get<2>(e)), 2000);
        EXPECT_LE(std::max(std::get<1>(e), std::get<3>(e)), 1500);
    }
}

// Counts on a 2000 x 1500 sheet. TRH 40: t 34, 50 cells, 44 rows, no closing triangle;
// TRH 30 closes every row (66 x 30 + 15 < 2000). HXV 21: 48 rows of 55 hexagons, three edges each,
// plus the left sides, the top row's upper edges and one upper edge at an end of every later row.
INSTANTIATE_TEST_SUITE_P(Patterns, DivLattice,
                         ::testing::Values(LatticeCase{"TRH40", dmTRH, 40, 6627}, LatticeCase{"TRH30", dmTRH, 30, 12006},
                                           LatticeCase{"TRV40", dmTRV, 40, 6445}, LatticeCase{"HXV20", dmHXV, 20, 8739},
                                           LatticeCase{"HXH20", dmHXH, 20, 8831}, LatticeCase{"HXV21", dmHXV, 21, 8125},
                                           LatticeCase{"HXH21", dmHXH, 21, 8081}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DivPattern, HexagonsWithAnOddSideMeetTheirNeighboursCorners)
{
    // Side 21: t = 18, h = 10, a hexagon 10 + 21 + 10 high; the first one's lower right edge is
    // the upper left edge of the shifted hexagon below it.
    bool duplicate = false;
    const std::set<Edge> rows = AsSet(Segments(Sheet(dmHXV, 21)), &duplicate);
    EXPECT_TRUE(rows.contains(Normal(TPoint(36, 31), TPoint(18, 41))));
    EXPECT_TRUE(rows.contains(Normal(TPoint(18, 41), TPoint(0, 31))));
    EXPECT_FALSE(rows.contains(Normal(TPoint(36, 31), TPoint(18, 42))));
    const std::set<Edge> columns = AsSet(Segments(Sheet(dmHXH, 21)), &duplicate);
    EXPECT_TRUE(columns.contains(Normal(TPoint(31, 36), TPoint(41, 18))));
    EXPECT_FALSE(columns.contains(Normal(TPoint(31, 36), TPoint(42, 18))));
}

TEST(DivPattern, EqualDivisionsOnTheWindowAndOnOtherCanvases)
{
    auto xs = [](const std::vector<TDivSegment>& segs, bool vertical) {
        std::vector<int> v;
        for (const TDivSegment& s : segs)
            if ((s.A.x == s.B.x) == vertical) v.push_back(vertical ? s.A.x : s.A.y);
        return v;
    };
    const auto window = Segments(Sheet(dmDVN, 3, 4, true));
    EXPECT_EQ(xs(window, true), (std::vector<int>{666, 1332}));
    EXPECT_EQ(xs(window, false), (std::vector<int>{375, 750, 1125}));
    const auto image = Segments(Sheet(dmDVN, 3, 4, false));
    EXPECT_EQ(xs(image, true), (std::vector<int>{666, 1333}));
    // Spacing lines up to and including the sheet's edge.
    const auto px = Segments(Sheet(dmPXN, 100, 100));
    EXPECT_EQ(xs(px, true).size(), 20u);
    EXPECT_EQ(xs(px, true).back(), 2000);
    EXPECT_EQ(xs(px, false).size(), 15u);
    // Cells below 3 pixels only on the window; counts below 2 draw nothing.
    EXPECT_EQ(Segments(Sheet(dmDVN, 800, 0, true)).size(), 799u);
    EXPECT_TRUE(Segments(Sheet(dmDVN, 800, 0, false)).empty());
    EXPECT_TRUE(Segments(Sheet(dmPXN, 1, 1)).empty());
    // A sheet narrower than one cell or spacing.
    TDivGeometry narrow = Sheet(dmPXN, 3000, 0);
    EXPECT_TRUE(Segments(narrow).empty());
    narrow.Mode = dmHXV;
    EXPECT_TRUE(Segments(narrow).empty());
}

TEST(DivPattern, HugeCountsAndTinyTilesDrawNothingAndNeverOverflow)
{
    for (int mode = dmDVN; mode <= dmHXV; ++mode) {
        for (bool window : {true, false}) {
            EXPECT_TRUE(Segments(Sheet(mode, INT_MAX, INT_MAX, window)).empty()) << mode;
            // Cells of a fraction of a pixel on a map-sized canvas.
            const int tile = mode == dmDVN ? 5000 : 2;
            TDivGeometry tiny = Sheet(mode, tile, tile, window);
            tiny.Zoom = 0.1;
            tiny.View = TRect(0, 0, 200, 150);
            EXPECT_TRUE(Segments(tiny).empty()) << mode;
        }
    }
    // A huge sheet with the smallest tile: only what meets the view is produced.
    TDivGeometry huge = Sheet(dmTRH, 2);
    huge.Width = huge.Height = INT_MAX;
    huge.Scroll = TPoint(1000000000, 1000000000);
    huge.View = TRect(0, 0, 400, 300);
    const auto segs = Segments(huge);
    EXPECT_GT(segs.size(), 1000u);
    EXPECT_LT(segs.size(), 500000u);
}

TEST(DivPattern, ClippingToTheViewKeepsEveryVisibleEdge)
{
    for (int mode : {dmDVN, dmPXN, dmTRH, dmTRV, dmHXH, dmHXV}) {
        const TDivGeometry whole = Sheet(mode, mode <= dmPXN ? 7 : 40, 9);
        TDivGeometry part = whole;
        part.Scroll = TPoint(613, 417);
        part.View = TRect(0, 0, 400, 300);
        bool dup = false;
        const std::set<Edge> got = AsSet(Segments(part), &dup);
        EXPECT_FALSE(dup);
        for (const TDivSegment& s : Segments(whole)) {
            const TPoint a(s.A.x - 613, s.A.y - 417), b(s.B.x - 613, s.B.y - 417);
            const TRect box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
            if (!TRect::Intersects(box, part.View)) continue;
            if (a.x == b.x || a.y == b.y) {
                // Straight lines are cut to the view: one at the same place must be there.
                const bool vertical = a.x == b.x;
                EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const Edge& e) {
                    return vertical ? std::get<0>(e) == a.x && std::get<2>(e) == a.x
                                    : std::get<1>(e) == a.y && std::get<3>(e) == a.y;
                })) << mode;
            } else {
                EXPECT_TRUE(got.count(Normal(a, b))) << mode;
            }
        }
    }
}

using DivLinesPaint = PaintTest;

TEST_F(DivLinesPaint, DrawsOnTheScrolledWindowInTheDivisionColour)
{
    doc->ScrWidth = 2000;
    doc->ScrHeight = 1500;
    doc->ScrDivMode = dmDVN;
    doc->ScrDivX = 3;
    doc->ScrDivY = 4;
    window->HorzScrollBar.SetRange(2020);
    window->VertScrollBar.SetRange(1520);
    window->HorzScrollBar.SetPosition(600);
    window->VertScrollBar.SetPosition(300);
    Settle();
    ClearBuffer();
    doc->DrawDivLines(window->Canvas, 2000, 1500, 1.0);
    EXPECT_EQ(Px(66, 10), 0x000080u);   // x 666, the pen width 1
    EXPECT_EQ(Px(67, 10), White);
    EXPECT_EQ(Px(10, 75), 0x000080u);   // y 375

    doc->ColDivLine = clRed;
    doc->ScrDivLw = 3;
    ClearBuffer();
    doc->DrawDivLines(window->Canvas, 2000, 1500, 1.0);
    EXPECT_EQ(Px(67, 10), Red);

    EnvData->ViewInfo.DivLine = false;
    ClearBuffer();
    doc->DrawDivLines(window->Canvas, 2000, 1500, 1.0);
    EXPECT_EQ(Count(TRect(0, 0, 400, 300), White), 400 * 300);
}

TEST_F(DivLinesPaint, PrinterCanvasInBlackWithTheFixedWidth)
{
    QImage image(500, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas printer(&image, TCanvasTarget::Printer);
    EnvData->PrintMonochrome = true;
    EnvData->FixPrnLWidth = 3;
    doc->ColDivLine = clRed;
    doc->ScrDivMode = dmPXN;
    doc->ScrDivX = 100;
    doc->ScrDivY = 0;
    doc->DrawDivLines(&printer, 2000, 1500, 0.25);
    printer.Flush();
    // u = 25 at zoom 0.25: lines at 25, 50, ... three pixels wide, black.
    EXPECT_EQ(image.pixel(24, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(26, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(30, 10) & 0xFFFFFF, White);
}

} // namespace

namespace {

// The pattern drawn on a fresh image of the view's size, piece by piece or with tiles.
QImage DrawnPattern(const TDivGeometry& g, int penWidth, bool tiles, const TRect& clip = TRect())
{
    QImage image(g.View.Right, g.View.Bottom, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image, TCanvasTarget::Image);
    canvas.Pen.Color = clNavy;
    canvas.Pen.Width = penWidth;
    if (!clip.IsEmpty()) canvas.SetClipRect(clip);
    DrawDivPattern(canvas, g, tiles);
    canvas.Flush();
    return image;
}

} // namespace

// Tiles give the very pixels of drawing every piece: sheets whose edges show or not, every side
// and pen width, scrolled anywhere, with and without a clip rectangle.
TEST(DivPattern, TilesPaintTheSamePixelsAsEveryPiece)
{
    QRandomGenerator random(2024);
    int tiled = 0;
    for (int round = 0; round < 160; ++round) {
        const int mode = dmTRH + round % 4;
        const int sides[] = {2, 3, 4, 5, 7, 8, 13, 31, 50};
        TDivGeometry g = Sheet(mode, sides[random.bounded(9)], 0, round % 2 == 0);
        g.Width = 200 + static_cast<int>(random.bounded(1800));
        g.Height = 200 + static_cast<int>(random.bounded(1300));
        g.View = TRect(0, 0, 160 + static_cast<int>(random.bounded(200)), 120 + static_cast<int>(random.bounded(150)));
        g.Scroll = TPoint(static_cast<int>(random.bounded(g.Width)) - 60, static_cast<int>(random.bounded(g.Height)) - 60);
        const int pens[] = {1, 1, 2, 3, 9};
        const int pen = pens[random.bounded(5)];
        const TRect clip = round % 3 == 0 ? TRect(10, 7, 120, 100) : TRect();
        TDivTiling tiling;
        if (DivPatternTiling(g, 2 * (pen + 1), tiling) && TRect::Intersects(tiling.Inner, g.View)) ++tiled;
        const QImage pieces = DrawnPattern(g, pen, false, clip);
        const QImage tiles = DrawnPattern(g, pen, true, clip);
        ASSERT_EQ(pieces, tiles) << "mode " << mode << " side " << g.DivX << " pen " << pen << " sheet " << g.Width
                                 << "x" << g.Height << " scroll " << g.Scroll.x << "," << g.Scroll.y;
    }
    EXPECT_GT(tiled, 60); // most rounds really used tiles
}

// Lines, zooms other than 1 and lattices too small for a period inside have no periodic part.
TEST(DivPattern, TilingOnlyWhereThePatternRepeats)
{
    TDivTiling tiling;
    EXPECT_FALSE(DivPatternTiling(Sheet(dmDVN, 7, 9), 2, tiling));
    EXPECT_FALSE(DivPatternTiling(Sheet(dmPXN, 7, 9), 2, tiling));
    TDivGeometry zoomed = Sheet(dmTRH, 8);
    zoomed.Zoom = 0.5;
    EXPECT_FALSE(DivPatternTiling(zoomed, 2, tiling));
    TDivGeometry small = Sheet(dmHXV, 50);
    small.Width = 300;
    EXPECT_FALSE(DivPatternTiling(small, 2, tiling));
    ASSERT_TRUE(DivPatternTiling(Sheet(dmTRH, 8), 2, tiling));
    EXPECT_EQ(tiling.PeriodX, 8);
    EXPECT_EQ(tiling.PeriodY, 2 * 6);
    ASSERT_TRUE(DivPatternTiling(Sheet(dmTRV, 8), 2, tiling));
    EXPECT_EQ(tiling.PeriodX, 2 * 6);
    EXPECT_EQ(tiling.PeriodY, 8);
}

// A full-HD window of 3-pixel cells (about a million pieces) draws only the pieces at the
// sheet's corners one by one, wherever it is scrolled.
TEST(DivPattern, SmallCellsDrawOnlyTheCornersPieceByPiece)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int mode = dmTRH; mode <= dmHXV; ++mode) {
        for (const TPoint scroll : {TPoint(0, 0), TPoint(5000, 3000), TPoint(10080, 6920)}) {
            TDivGeometry g = Sheet(mode, 3);
            g.Width = 12000;
            g.Height = 8000;
            g.Scroll = scroll;
            g.View = TRect(0, 0, 1920, 1080);
            TCanvas canvas(&image, TCanvasTarget::Image);
            canvas.Pen.Width = 2;
            EXPECT_LT(DrawDivPattern(canvas, g, true), 500u) << mode;
        }
    }
}
