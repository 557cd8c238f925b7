// The overview map's picture: everything of the sheet that the map shows, drawn at one scale.
#include "MapView.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "GraphicControl.h"
#include "Grpinfs.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"
#include "arwline.h"
#include "grpframe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

/** The first of the colours that is not none. */
TColor FirstColor(TColor own, TColor doc, TColor setting)
{
    // Each colour is taken unless it is none: the item's own colour first, then the document's,
    // then the setting. For example, with own none and document red, the result is red.
    return OwnOrSetting(own, OwnOrSetting(doc, setting));
}

/** trunc of a double as the map's rules take it. */
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

/** The fragment-to-fragment lines, under the group frames as on the sheet. */
void DrawFragLines(TCanvas& canvas, const TFragSet& doc, double s)
{
    // Only fragment-to-fragment lines are drawn here, before the frames. Lines touching a group
    // wait for DrawGroupLines so they lie over the frames. Null entries are skipped.
    for (const TArrowLine* line : std::as_const(*doc.Lines))
        if (line && line->Kind == lkFragFrag) line->DrawMap(&canvas, s, FirstColor(line->LC, doc.ColFrgLine, EnvData->FragLine));
}

/** The lines that end at a group, over the frames. */
void DrawGroupLines(TCanvas& canvas, const TFragSet& doc, double s)
{
    for (const TArrowLine* line : std::as_const(*doc.Lines)) {
        if (!line) continue;
        // Lines between a fragment and a group use the fragment-line colours; group-to-group lines
        // use the group-line colours. lkFragFrag lines fall through, since DrawFragLines has drawn
        // them.
        if (line->Kind == lkFragGroup || line->Kind == lkGroupFrag)
            line->DrawMap(&canvas, s, FirstColor(line->LC, doc.ColFrgLine, EnvData->FragLine));
        else if (line->Kind == lkGroupGroup)
            line->DrawMap(&canvas, s, FirstColor(line->LC, doc.ColGrpLine, EnvData->GroupLine));
    }
}

/** The box of a name plate docked on the frame R (already lowered by half). */
TRect PlateBox(const TRect& R, int r, int V, int half, int up, double s, bool vertical)
{
    // PlateAlign 1 centres the plate, 2 puts it at the far end, and any other value puts it near
    // the start. For example, with Left 10, Right 110, r 8, V 30 and s 0.5, the plate starts at
    // 16, 45 or 74. r / 2 is integer division.
    const int align = EnvData->PlateAlign;
    if (!vertical) {
        int x0 = R.Left + Trunc(r / 2 + 4 * s);
        if (align == 1) x0 = R.Left + (R.Right - R.Left - V) / 2;
        else if (align == 2) x0 = R.Left + Trunc(R.Right - r / 2 - V - R.Left - 4 * s);
        return TRect(x0, R.Top - up, x0 + V, R.Top + half);
    }
    // A vertical font docks the plate on the frame's right edge, running downwards.
    int y0 = R.Top + Trunc(r / 2 + 4 * s);
    if (align == 1) y0 = R.Top + (R.Bottom - V - R.Top) / 2;
    else if (align == 2) y0 = R.Top + Trunc(R.Bottom - r / 2 - R.Top - V - 4 * s);
    return TRect(R.Right - up, y0, R.Right + half, y0 + V);
}

void DrawGroupFrames(TCanvas& canvas, TFragSet& doc, double s)
{
    const TEnvData& env = *EnvData;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Mode = TPenMode::pmCopy;
    canvas.Pen.Width = 1;
    canvas.Font = doc.FontNam;
    const bool vertical = doc.FontNam.IsVertical();
    // F is the plate's thickness on the map: the font height plus both margins, scaled, and at
    // least 3. With s 0.5, height 12 and margin 2, F is 8, so half and up are both 4.
    int F = Trunc(s * std::abs(doc.FontNam.Height()) + s * 2 * env.PlateMargin);
    if (F <= 2) F = 3;
    const int half = F / 2;
    const int up = std::max(2, F / 2);

    // Group slots 1 to MaxGroupNo are visited; slot 0 is never drawn.
    for (int g = 1; g <= MaxGroupNo; ++g) {
        const TGrpInf& slot = doc.GrpInfs->Slots[static_cast<size_t>(g)];
        if (slot.Empty || !slot.Frame || !slot.Frame->Visible()) continue;
        const TFragment* plate = env.PlateOnGFrame ? slot.Plate : nullptr;
        TRect R = slot.FrameRect;
        ScaleRect(R, s);
        // The frame top moves down by half the plate, so the plate straddles the frame's top edge.
        if (plate) R.Top += half;
        // The corner radius is limited by the scaled setting and by a quarter of the frame's
        // smaller side. A 40 x 20 frame gets at most 5.
        const int r = std::min(Trunc(s * env.GFrameMaxRnd), std::min(R.Width(), R.Height()) / 4);
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Pen.Color = FirstColor(slot.FC, doc.ColGrpFrame, env.GroupFrame);
        canvas.RoundRect(R.Left, R.Top, R.Right, R.Bottom, r, r);
        if (!plate) continue;

        // The width is measured in doc.FontNam, which was set on the canvas above, and is padded
        // by F.
        int V = Trunc(s * canvas.TextWidth(plate->TX) + F);
        if (V <= 2) V = 3;
        const TRect box = PlateBox(R, r, V, half, up, s, vertical);
        canvas.Brush.Style = TBrushStyle::bsSolid;
        canvas.Brush.Color = plate->Selected ? env.SelFrgBG : plate->BG;
        canvas.FillRect(box);
        canvas.Brush.Color = env.FrgBorder;
        canvas.FrameRect(box);
    }
    // The brush goes back to solid for the drawing that follows.
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

} // namespace

// The 0.999 keeps the scaled sheet just inside the client. For example, a 200 x 100 client showing
// a 1000 x 1000 sheet gives 0.1998 and 0.0999, and the smaller, 0.0999, is used. The result is 0
// only when cw or ch is 0, and then 0.1 is returned.
double MapScale(int cw, int ch, int sw, int sh)
{
    const double s1 = 0.999 * cw / sw;
    const double s2 = 0.999 * ch / sh;
    const double s = s2 < s1 ? s2 : s1;
    return s == 0.0 ? 0.1 : s;
}

QString DrawOverviewMap(TCanvas& canvas, int cw, int ch, TFragSet& doc, const TMapViewState& view, double s)
{
    const TEnvData& env = *EnvData;
    const int SW = doc.ScrWidth, SH = doc.ScrHeight;

    // Paper, and the work space beside and below it.
    const int w = RoundToInt(s * SW), h = RoundToInt(s * SH);
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = env.MapView == clNone ? view.WindowColor : env.MapView;
    // The paper covers w + 2 by h + 2. With s 0.1 and SW 1000, w is 100, so the paper is 102
    // pixels wide.
    canvas.FillRect(TRect(0, 0, w + 2, h + 2));
    canvas.Brush.Color = clAppWorkSpace;
    // The right strip spans the full height. The bottom strip spans only the paper's width, so the
    // two never overlap.
    if (w + 2 < cw) canvas.FillRect(TRect(w + 2, 0, cw, ch));
    if (h + 2 < ch) canvas.FillRect(TRect(0, h + 2, w + 2, ch));

    // Each layer is drawn over the ones before it: pattern, fragments, fragment lines, frames,
    // then group lines.
    doc.DrawDivLines(&canvas, SW, SH, s);
    for (TFragment* f : std::as_const(*doc.Frags))
        if (f && f->Shown) f->DrawMap(canvas, s);
    if (env.ViewInfo.FragLine) DrawFragLines(canvas, doc, s);
    DrawGroupFrames(canvas, doc, s);
    if (env.ViewInfo.GroupLine) DrawGroupLines(canvas, doc, s);

    QString readOut;
    if (SW >= 2 && SH >= 2) {
        const int H = view.HorzPos, V = view.VertPos;
        // Position and size are scaled and truncated separately. With s 0.1, H 250 and ClientWidth
        // 405, the area spans from 25 to 65.
        const TRect A(Trunc(s * H), Trunc(s * V), Trunc(s * H) + Trunc(s * view.ClientWidth),
                      Trunc(s * V) + Trunc(s * view.ClientHeight));
        canvas.Brush.Style = TBrushStyle::bsSolid;
        canvas.Brush.Color = env.AreaFrame;
        canvas.FrameRect(A);
        if (s > 0) {
            // The centre is halved in integers first, then turned back into sheet units. For
            // example, (25 + 65) / 2 is 45, which becomes 450, and 450 on a 1000-wide sheet gives
            // 45%.
            const int mx = RoundToInt(((A.Left + A.Right) / 2) / s);
            const int my = RoundToInt(((A.Top + A.Bottom) / 2) / s);
            const int px = RoundToInt(mx * 100.0 / SW);
            const int py = RoundToInt(my * 100.0 / SH);
            readOut = QString::asprintf("x:%u, y:%u (%u%%, %u%%)", unsigned(mx), unsigned(my), unsigned(px), unsigned(py));
        }
    }

    if (env.MapViewSelRect && view.Banding) {
        const TRect& b = view.BandRect;
        const int H = view.HorzPos, V = view.VertPos;
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Pen.Mode = TPenMode::pmNot;
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Pen.Width = 1;
        // The band is in client coordinates, so adding the scroll position turns it into sheet
        // coordinates before scaling. pmNot inverts the pixels, which keeps the band visible on
        // any colour.
        canvas.Rectangle(Trunc(s * (H + b.Left)), Trunc(s * (V + b.Top)), Trunc(s * (H + b.Right)), Trunc(s * (V + b.Bottom)));
        // Pen mode and brush are restored so later drawing on this canvas copies normally.
        canvas.Pen.Mode = TPenMode::pmCopy;
        canvas.Brush.Style = TBrushStyle::bsSolid;
    }
    return readOut;
}
