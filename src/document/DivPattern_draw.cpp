// Drawing a division pattern: the pieces one by one, or the periodic part from one drawn tile.
#include "DivPattern.h"

#include "TCanvas.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>

namespace {

// The pieces that meet the area, with the canvas's pen; reach: how far a thick pen reaches.
// Returns how many were drawn.
size_t DrawPieces(TCanvas& canvas, TDivGeometry g, const TRect& area, int reach)
{
    g.View = area.Inflated(reach, reach);
    std::vector<TDivSegment> segments;
    DivPatternSegments(g, segments);
    for (const TDivSegment& seg : segments) {
        canvas.MoveTo(seg.A.x, seg.A.y);
        canvas.LineTo(seg.B.x, seg.B.y);
    }
    return segments.size();
}

// Pieces within one band of the view only, the canvas's own clip kept.
size_t DrawBand(TCanvas& canvas, const TDivGeometry& g, const TRect& band, int reach)
{
    const bool clipped = canvas.HasClipRect();
    const TRect old = canvas.ClipRect();
    const TRect area = clipped ? TRect::Intersect(band, old) : band;
    if (area.IsEmpty()) return 0;
    canvas.SetClipRect(area);
    const size_t drawn = DrawPieces(canvas, g, area, reach);
    if (clipped)
        canvas.SetClipRect(old);
    else
        canvas.ClearClipRect();
    return drawn;
}

int Clamp32(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, -(std::int64_t(1) << 30), std::int64_t(1) << 30));
}

// Tiles of at least this many pixels a side: a tiny period would make the fill step by few pixels.
constexpr int MinTileSide = 32;

// Fills the area from a tile drawn at the tile's own place: whole periods along each axis that
// repeats (period > 0), the area's own extent along one that does not (period 0). The drawn
// place starts at from on a repeating axis and at the area's edge on the other.
void FillFromTile(TCanvas& canvas, const TDivGeometry& g, const TRect& area, TPoint from, int periodX, int periodY,
                  int fitX, int fitY, int reach)
{
    if (area.IsEmpty()) return;
    const int x = periodX > 0 ? from.x : area.Left;
    const int y = periodY > 0 ? from.y : area.Top;
    const int w = periodX > 0 ? periodX * std::clamp((MinTileSide + periodX - 1) / periodX, 1, fitX) : area.Width();
    const int h = periodY > 0 ? periodY * std::clamp((MinTileSide + periodY - 1) / periodY, 1, fitY) : area.Height();
    QImage tile(w, h, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        TCanvas tileCanvas(&tile, TCanvasTarget::Image);
        tileCanvas.Pen = canvas.Pen;
        TDivGeometry tg = g;
        tg.Scroll = TPoint(Clamp32(std::int64_t(g.Scroll.x) + x), Clamp32(std::int64_t(g.Scroll.y) + y));
        DrawPieces(tileCanvas, tg, TRect(0, 0, w, h), reach);
        tileCanvas.Flush();
    }
    QPainter& painter = canvas.Painter();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrushOrigin(x, y);
    painter.fillRect(area.toQRect(), QBrush(tile));
    painter.restore();
    canvas.Touch(area);
}

} // namespace

size_t DrawDivPattern(TCanvas& canvas, const TDivGeometry& g, bool tiles)
{
    if (g.View.IsEmpty()) return 0;
    // Thick lines reach into the view from just outside it.
    const int reach = std::min(canvas.Pen.Width, 1 << 16) + 1;
    TDivTiling tiling;
    const bool tiled = tiles && DivPatternTiling(g, 2 * reach, tiling);
    const TRect& in = tiling.Inner;
    const int fitX = tiled ? (in.Right - tiling.Origin.x) / tiling.PeriodX : 0;
    const int fitY = tiled ? (in.Bottom - tiling.Origin.y) / tiling.PeriodY : 0;
    if (fitX < 1 || fitY < 1) return DrawPieces(canvas, g, g.View, reach);

    // Nine parts around the periodic inner part: it repeats along both axes; the strips above
    // and below it along the rows only, those beside it along the columns only; the corners,
    // where two edges of the sheet meet, are drawn piece by piece.
    const TRect& v = g.View;
    const int xs[] = {v.Left, std::clamp(in.Left, v.Left, v.Right), std::clamp(in.Right, v.Left, v.Right), v.Right};
    const int ys[] = {v.Top, std::clamp(in.Top, v.Top, v.Bottom), std::clamp(in.Bottom, v.Top, v.Bottom), v.Bottom};
    size_t drawn = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            TRect part(xs[col], ys[row], xs[col + 1], ys[row + 1]);
            if (canvas.HasClipRect()) part = TRect::Intersect(part, canvas.ClipRect());
            if (part.IsEmpty()) continue;
            const bool alongRows = col == 1, alongColumns = row == 1;
            if (alongRows || alongColumns)
                FillFromTile(canvas, g, part, tiling.Origin, alongRows ? tiling.PeriodX : 0,
                             alongColumns ? tiling.PeriodY : 0, fitX, fitY, reach);
            else
                drawn += DrawBand(canvas, g, part, reach);
        }
    }
    return drawn;
}
