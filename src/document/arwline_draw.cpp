/*
 * Works out where a relation line between two frames attaches, and paints it. Connect picks one
 * handle point on each frame, nudges the ends and stores both window and document coordinates.
 * Draw and Erase both go through PaintLine, which takes those stored ends (scaled by zoom when it
 * is positive) and draws the shaft or doubled shaft, any arrow heads and the label beside the
 * shaft, then sets Drawn. Erase repaints in the window's background colour and clears Drawn, and
 * DrawMap draws a thin copy only while Drawn is set. Connect has to run before painting, because
 * PaintLine reads the coordinates it stores.
 */
#include "arwline.h"

#include "Envdata.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

// Real coordinates become pixels by truncation toward zero.
int Trunc(double v)
{
    // The cast truncates toward zero: 2.7 becomes 2 and -2.7 becomes -2, so negative offsets move
    // up rather than down.
    return static_cast<int>(v);
}

TPoint TruncPoint(double x, double y)
{
    return TPoint(Trunc(x), Trunc(y));
}

// True when handle h at p looks toward q: q lies on the outward side of the handle's edge or
// corner (boundaries count).
bool Faces(int h, TPoint p, TPoint q)
{
    // Handles are numbered clockwise from the top-left corner. Corners 0, 2, 4 and 6 need q in the
    // matching quadrant, while edges 1, 3, 5 and 7 need it only in the matching half-plane.
    switch (h) {
    case 0: return q.x <= p.x && q.y <= p.y;
    case 1: return q.y <= p.y;
    case 2: return q.x >= p.x && q.y <= p.y;
    case 3: return q.x >= p.x;
    case 4: return q.x >= p.x && q.y >= p.y;
    case 5: return q.y >= p.y;
    case 6: return q.x <= p.x && q.y >= p.y;
    default: return q.x <= p.x;
    }
}

bool IsTopBottom(int h)
{
    return h == 1 || h == 5;
}

bool IsLeftRight(int h)
{
    return h == 3 || h == 7;
}

// Slides an end that sits on an edge midpoint along the edge, away from the other end's side.
void SlideEnd(int handle, TPoint& end, TPoint other, int gap)
{
    // On a top or bottom edge with end.x 100, other.x 300 and gap 4, end.x becomes 104, so the end
    // moves toward the other end's coordinate. Equal coordinates move it by -gap. Corner handles
    // stay where they are.
    if (IsTopBottom(handle))
        end.x += end.x < other.x ? gap : -gap;
    else if (IsLeftRight(handle))
        end.y += end.y < other.y ? gap : -gap;
}

void UseLinePen(TCanvas& canvas, TColor color, int lw, int w)
{
    canvas.Pen.Color = color;
    canvas.Pen.Mode = TPenMode::pmCopy;
    // An LW of -1 gives a one-pixel dotted pen whatever w is; any other LW gives a solid pen of
    // width w.
    if (lw == -1) {
        canvas.Pen.Style = TPenStyle::psDot;
        canvas.Pen.Width = 1;
    } else {
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Pen.Width = w;
    }
    // The clear brush makes the following shape calls draw outlines only.
    canvas.Brush.Style = TBrushStyle::bsClear;
}

void Segment(TCanvas& canvas, TPoint a, TPoint b)
{
    canvas.MoveTo(a.x, a.y);
    canvas.LineTo(b.x, b.y);
}

struct TVec {
    double x = 0;
    double y = 0;
};

// The text box of a label beside the shaft from a to b; e is the extra distance from the line.
// Returns the point to hand to TextOut (horizontal fonts) or TextOutVert (vertical fonts).
TPoint LabelOrigin(TPoint a, TPoint b, int tw, int th, int e, bool vertical, bool opposite)
{
    // l is the left end and r the right end. The label is placed against the shaft's midpoint,
    // found by integer halving of dx and dy.
    if (!vertical) {
        const TPoint l = b.x < a.x ? b : a; // a first on a tie
        const TPoint r = b.x < a.x ? a : b;
        const int dx = r.x - l.x, dy = r.y - l.y;
        const TPoint mid(l.x + dx / 2, l.y + dy / 2);
        int ox = 0, oy = 0;
        // A steep shaft puts the label to its right, pushed further out as the slope flattens.
        // With dx 20, dy 40, th 10 and e 0, ox = Trunc(10 * (0.5 + 0.25)) = 7 and oy = -5, which
        // centres the text height on the midpoint.
        if (std::abs(dy) >= std::abs(dx)) {
            ox = dy == 0 ? e : e + Trunc(th * (0.5 + std::abs(0.5 * dx / dy)));
            oy = -(th / 2);
        } else {
            // A flatter shaft that rises to the right puts the label below the midpoint; otherwise
            // the label goes above it. When the line is nearly horizontal (|dy| < th), the text is
            // also centred horizontally.
            oy = r.y < l.y ? th / 2 + e : -(th / 2 + th + e);
            ox = std::abs(dy) < th ? -(tw / 2) : 0;
        }
        if (opposite) {
            // This mirrors the text box through the midpoint: a box spanning ox..ox+tw moves to
            // -(ox+tw)..-ox, which puts the label on the other side of the shaft.
            ox = -(ox + tw);
            oy = -(oy + th);
        }
        return TPoint(mid.x + ox, mid.y + oy);
    }
    // For vertical fonts the axes swap roles: t is the upper end, the text runs along y for tw
    // pixels, and its line takes th pixels along x.
    const TPoint t = b.y < a.y ? b : a;
    const TPoint bt = b.y < a.y ? a : b;
    const int dx = bt.x - t.x, dy = bt.y - t.y;
    const TPoint mid(t.x + dx / 2, t.y + dy / 2);
    int ax = 0, by = 0;
    if (std::abs(dx) >= std::abs(dy)) {
        ax = th / 2;
        by = dx == 0 ? e : e + Trunc(th * (0.5 + std::abs(0.5 * dy / dx)));
    } else {
        ax = bt.x > t.x ? -(th / 2 + e) : th / 2 + th + e;
        by = std::abs(dx) < th ? -(tw / 2) : 0;
    }
    if (opposite) {
        // Along x the mirror allows for the th-wide text line, so the label crosses to the other
        // side of the shaft.
        ax = th - ax;
        by = -(by + tw);
    }
    return TPoint(mid.x + ax, mid.y + by);
}

// This is declared here so that Draw, which is defined before it, can call it.
void PaintLine(TArrowLine& line, TCanvas* canvas, double zoom, TColor lineColor, TColor labelColor, bool selected,
               bool forceColor, bool eraseLabel);

} // namespace

bool TArrowLine::Connect(const std::array<TPoint, 8>& from, const std::array<TPoint, 8>& to, int hScroll, int vScroll,
                         bool fromIsPoint, bool toIsPoint)
{
    // When either handle set is flat, the function returns false and leaves the stored ends
    // unchanged.
    if (IsHandleRectFlat(from) || IsHandleRectFlat(to)) return false;

    THandlePoints f = from;
    THandlePoints t = to;
    // With LW 2 the frames grow by 5 pixels; with the dotted LW -1 they grow by 4.
    const int push = std::abs(LW) + 3; // the line stops just outside the frame
    if (!fromIsPoint) InflateHandlePoints(f, push, push);
    if (!toIsPoint) InflateHandlePoints(t, push, push);

    // Two searches run over all handle pairs: one finds the nearest pair overall, the other the
    // nearest pair in which each handle faces the other end. The second is used whenever one
    // exists.
    int nearI = -1, nearJ = -1, fitI = -1, fitJ = -1;
    long long nearD = 0, fitD = 0;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const int gap = std::abs(i - j);
            // Pairs whose indexes differ by 2 or 6, such as handles 1 and 3, are never chosen.
            if (gap == 2 || gap == 6) continue; // outward directions at right angles
            // Squared distances are worked out in long long so that far-apart points cannot
            // overflow int.
            const long long dx = static_cast<long long>(t[j].x) - f[i].x;
            const long long dy = static_cast<long long>(t[j].y) - f[i].y;
            const long long d = dx * dx + dy * dy;
            // The strict < keeps the first pair found on a tie, which is the lowest i and then the
            // lowest j.
            if (nearI < 0 || d < nearD) {
                nearI = i, nearJ = j, nearD = d;
            }
            if (Faces(i, f[i], t[j]) && Faces(j, t[j], f[i]) && (fitI < 0 || d < fitD)) {
                fitI = i, fitJ = j, fitD = d;
            }
        }
    }
    const int hi = fitI >= 0 ? fitI : nearI;
    const int hj = fitI >= 0 ? fitJ : nearJ;
    TPoint p1 = f[hi];
    TPoint p2 = t[hj];
    // A point end takes the x of handle 1 and the y of handle 7, which for a rectangle's handles
    // is its centre.
    if (fromIsPoint) p1 = TPoint(from[1].x, from[7].y);
    if (toIsPoint) p2 = TPoint(to[1].x, to[7].y);

    // Reversed heads stand on their end, so the end moves further from the corner.
    const int headGap = AS / 2 + 4;
    // Line type 4 moves the from-end by headGap instead of 4 (AS 10 gives 9), and types 4 and 6 do
    // the same at the to-end; PaintLine draws reversed heads at these ends.
    if (!fromIsPoint) SlideEnd(hi, p1, p2, LT == 4 ? headGap : 4);
    if (!toIsPoint) SlideEnd(hj, p2, p1, LT == 4 || LT == 6 ? headGap : 4);

    // With the right-angle setting, a nearly straight line between two top/bottom or two
    // left/right handles snaps to exactly vertical or horizontal. Axis-aligned lines skip this
    // step, which also keeps dx and dy nonzero for the divisions below.
    if (EnvData->GLineRightAngle && p1.x != p2.x && p1.y != p2.y && !(fromIsPoint && toIsPoint)) {
        const double dx = p2.x - p1.x, dy = p2.y - p1.y;
        const bool vert = IsTopBottom(hi) && IsTopBottom(hj);
        const bool horz = IsLeftRight(hi) && IsLeftRight(hj);
        if (vert || horz) {
            // angle is the deviation from the axis. For a vertical pair with dx 10 and dy 100 it
            // is about 0.0997, below Pi/12 (about 0.2618), so both ends get the midpoint x.
            const double angle = vert ? std::abs(std::atan(dx / dy)) : std::abs(std::atan(dy / dx));
            if (fromIsPoint || toIsPoint) {
                // With one point end the limit is tighter (Pi/24), and only the frame end moves,
                // onto the point's coordinate, so the point stays where it is.
                if (angle < Pi / 24) {
                    const TPoint pt = fromIsPoint ? p1 : p2;
                    TPoint& other = fromIsPoint ? p2 : p1;
                    (vert ? other.x : other.y) = vert ? pt.x : pt.y;
                }
            } else if (angle < Pi / 12) {
                if (vert)
                    p1.x = p2.x = p1.x + (p2.x - p1.x) / 2;
                else
                    p1.y = p2.y = p1.y + (p2.y - p1.y) / 2;
            }
        }
    }

    // PaintLine draws the Win coordinates when zoom is not positive; the Doc coordinates add the
    // scroll offsets and are the ones scaled by a positive zoom.
    WinFrom = p1;
    WinTo = p2;
    DocFrom = TPoint(p1.x + hScroll, p1.y + vScroll);
    DocTo = TPoint(p2.x + hScroll, p2.y + vScroll);
    return true;
}

void TArrowLine::Draw(TCanvas* canvas, double zoom, TColor lineColor, TColor labelColor, bool selected, bool forceColor)
{
    PaintLine(*this, canvas, zoom, lineColor, labelColor, selected, forceColor, false);
}

namespace {

// Draw, and Erase with eraseLabel: smoothed text drawn again in the background colour would
// leave its edges, so the label's cell is filled with the background instead.
void PaintLine(TArrowLine& line, TCanvas* canvas, double zoom, TColor lineColor, TColor labelColor, bool selected,
               bool forceColor, bool eraseLabel)
{
    if (!canvas) return;
    const int LW = line.LW, LT = line.LT, AT = line.AT, AS = line.AS;
    const QString& TX = line.TX;
    const int alw = std::abs(LW);
    const bool printer = canvas->IsPrinter();
    const int fixWidth = EnvData->FixPrnLWidth;

    int tw = 0, th = 0;
    // Empty text leaves tw at 0, and that skips the label at the end. th is the height of a single
    // space.
    if (!TX.isEmpty()) {
        tw = canvas->TextWidth(TX);
        th = canvas->TextHeight(QStringLiteral(" "));
    }

    TPoint p1 = line.WinFrom, p2 = line.WinTo;
    int w = alw;
    // Without a positive zoom the stored window points are drawn with pen width |LW|. A positive
    // zoom scales both the points and the width, with a minimum of 1. Printers with a fixed width
    // use that width for thin lines and as a minimum otherwise: fixWidth 3, zoom 4 and |LW| 2 give
    // max(3, 8) = 8.
    if (zoom > 0) {
        p1 = TPoint(RoundToInt(zoom * line.DocFrom.x), RoundToInt(zoom * line.DocFrom.y));
        p2 = TPoint(RoundToInt(zoom * line.DocTo.x), RoundToInt(zoom * line.DocTo.y));
        if (printer && fixWidth > 0)
            w = alw < 2 ? fixWidth : std::max(fixWidth, Trunc(zoom * alw));
        else
            w = std::max(1, Trunc(zoom * alw));
    }

    // DrawnColor is the line's own LC unless the colour is forced, the output is a printer, or LC
    // is clNone.
    line.DrawnColor = forceColor || printer || line.LC == clNone ? lineColor : line.LC;
    // Selection changes only the pen; DrawnColor keeps the line colour.
    const TColor penColor = selected ? EnvData->SelectRect : line.DrawnColor;

    int e = 0;           // extra distance of the label from the line
    TPoint s1 = p1, s2 = p2; // the drawn shaft
    // Type 5 draws two parallel lines o pixels either side of p1-p2 and no heads. Setting e to o
    // keeps the label clear of the outer line.
    if (LT == 5) {
        UseLinePen(*canvas, penColor, LW, w);
        const int o = w / 2 + 3;
        const int dx = p2.x - p1.x, dy = p2.y - p1.y;
        double p = 0, q = 0;
        if (dx == 0) {
            q = o;
        } else if (dy == 0) {
            p = o;
        } else {
            // For dx 30 and dy 40, p = 0.6o and q = 0.8o. The offset (q, -p) is perpendicular to
            // the shaft, since 30 * 0.8o - 40 * 0.6o = 0.
            const double a = std::atan(static_cast<double>(dx) / dy);
            p = o * std::sin(a);
            q = o * std::cos(a);
        }
        Segment(*canvas, TruncPoint(p1.x + q, p1.y - p), TruncPoint(p2.x + q, p2.y - p));
        Segment(*canvas, TruncPoint(p1.x - q, p1.y + p), TruncPoint(p2.x - q, p2.y + p));
        e = o;
    } else {
        // Line types 2, 3, 4 and 6 get heads.
        if (LT == 2 || LT == 3 || LT == 4 || LT == 6) {
            // len is the length of each head side. theta is half the head's angle: 15 degrees for
            // |LW| 1, plus 3.75 degrees for each further unit of width.
            const int len = zoom > 0 ? RoundToInt(zoom * (AS + alw)) : AS + alw;
            const double theta = (Pi / 12) * (1 + (alw - 1) * 0.25);
            int headPen = 1;
            // AT 0 draws open heads with headPen; AT 1 draws filled polygons with a one-pixel pen.
            if (AT == 0) {
                if (alw >= 2)
                    headPen = zoom > 0 ? Trunc(zoom * (alw / 2 + 1)) : alw / 2 + 1;
                else
                    headPen = printer && fixWidth > 0 ? fixWidth : std::max(1, Trunc(zoom));
                headPen = std::max(1, headPen); // the thinnest pen, not none, at small zooms
            }
            double phi = 0;
            // Vertical shafts are handled separately so that the atan below never divides by zero.
            if (p1.x == p2.x)
                phi = p2.y >= p1.y ? -Pi / 2 : Pi / 2;
            else
                phi = std::atan(static_cast<double>(p2.y - p1.y) / (p2.x - p1.x));
            // atan covers only -90..90 degrees, so Pi is added when p2 lies to the right; this
            // makes psi point from p2 back toward p1.
            const double psi = p2.x > p1.x ? phi + Pi : phi; // from the to-end back toward the from-end
            // a and b are the two head sides measured from the tip at psi ± theta, and m is their
            // midpoint, the centre of the head's base relative to the tip.
            const TVec a{len * std::cos(psi + theta), len * std::sin(psi + theta)};
            const TVec b{len * std::cos(psi - theta), len * std::sin(psi - theta)};
            const TPoint wv(Trunc(w * std::cos(psi)), Trunc(w * std::sin(psi)));
            const TVec m{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};

            // Reversed heads stand with their base on the end; the shaft stops at their tips.
            auto shorten = [&](TPoint p, double sign) {
                // shorten moves the end by m only along axes where the shaft has extent, so an
                // axis on which both ends agree stays exact. s1 moves toward p2 and s2 toward p1.
                return TPoint(p1.x != p2.x ? Trunc(p.x + sign * m.x) : p.x, p1.y != p2.y ? Trunc(p.y + sign * m.y) : p.y);
            };
            if (LT == 4) s1 = shorten(p1, -1);
            if (LT == 4 || LT == 6) s2 = shorten(p2, +1);

            auto at = [](TPoint p, double dx, double dy) { return TruncPoint(p.x + dx, p.y + dy); };
            std::vector<std::vector<TPoint>> heads;
            // Forward heads have their tip at p2, and also at p1 for type 3. Reversed heads have
            // their base centred on the end, with the tip at s1 or s2 pointing along the shaft.
            if (LT == 2 || LT == 3)
                heads.push_back({at(p2, a.x, a.y), TPoint(p2.x - wv.x, p2.y - wv.y), at(p2, b.x, b.y)});
            else
                heads.push_back({at(s2, -b.x, -b.y), AT == 1 ? TPoint(s2.x + wv.x, s2.y + wv.y) : s2, at(s2, -a.x, -a.y)});
            if (LT == 3)
                heads.push_back({at(p1, -a.x, -a.y), TPoint(p1.x + wv.x, p1.y + wv.y), at(p1, -b.x, -b.y)});
            else if (LT == 4)
                heads.push_back({at(s1, b.x, b.y), AT == 1 ? TPoint(s1.x - wv.x, s1.y - wv.y) : s1, at(s1, a.x, a.y)});

            canvas->Pen.Color = penColor;
            canvas->Pen.Mode = TPenMode::pmCopy;
            canvas->Pen.Style = TPenStyle::psSolid;
            canvas->Pen.Width = headPen;
            // The solid brush fills polygons in the pen colour.
            canvas->Brush.Style = TBrushStyle::bsSolid;
            canvas->Brush.Color = penColor;
            for (const std::vector<TPoint>& head : heads) {
                if (AT == 1)
                    canvas->Polygon(head);
                else
                    canvas->Polyline(head);
            }
        }
        // The shaft pen is set again after the heads because the heads change the width and the
        // brush.
        UseLinePen(*canvas, penColor, LW, w);
        Segment(*canvas, s1, s2);
    }

    if (tw > 0) {
        canvas->Font.Color = labelColor;
        // When erasing, the solid brush in the label colour (here the background colour) fills the
        // text cell; when drawing, the clear brush leaves the background as it is.
        canvas->Brush.Style = eraseLabel ? TBrushStyle::bsSolid : TBrushStyle::bsClear;
        canvas->Brush.Color = labelColor;
        const bool vertical = canvas->Font.IsVertical();
        // The label is placed against the shaft as drawn, s1-s2, so shortened ends move it as
        // well.
        const TPoint o = LabelOrigin(s1, s2, tw, th, e, vertical, line.OP);
        if (vertical)
            TextOutVert(*canvas, o.x, o.y, TX);
        else
            canvas->TextOut(o.x, o.y, TX);
    }
    // Drawn is set whether or not anything was visible, and this is what DrawMap and Erase check.
    line.Drawn = true;
}

} // namespace

void TArrowLine::DrawMap(TCanvas* canvas, double scale, TColor color) const
{
    // document coordinates are multiplied by scale and rounded, and the map uses a one-pixel pen
    // that is dotted for LW -1.
    if (!canvas || !Drawn) return;
    canvas->Pen.Color = color;
    canvas->Pen.Mode = TPenMode::pmCopy;
    canvas->Pen.Width = 1;
    canvas->Pen.Style = LW == -1 ? TPenStyle::psDot : TPenStyle::psSolid;
    canvas->Brush.Style = TBrushStyle::bsClear;
    canvas->MoveTo(RoundToInt(scale * DocFrom.x), RoundToInt(scale * DocFrom.y));
    canvas->LineTo(RoundToInt(scale * DocTo.x), RoundToInt(scale * DocTo.y));
}

void TArrowLine::Erase(TSheetWindow* window)
{
    if (!Drawn) return;
    // Without a window there is nothing to paint over; the line is no longer shown anywhere.
    if (window) {
        const TColor back = window->Color();
        // Zoom 0 repaints at the stored window points. forceColor paints even lines that have
        // their own LC in the background colour, and eraseLabel fills the label cell.
        PaintLine(*this, window->Canvas, 0, back, back, false, true, true);
    }
    Drawn = false;
}

void TArrowList::EraseAll(int kind)
{
    // Without an owner window nothing is erased and the Drawn flags stay set. kind 0 erases every
    // drawn line; any other value erases only lines of that Kind.
    if (!Owner) return;
    for (TArrowLine* line : std::as_const(*this))
        if (line && line->Drawn && (kind == 0 || line->Kind == kind)) line->Erase(Owner);
}
