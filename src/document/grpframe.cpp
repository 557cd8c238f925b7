/*
 * Lays out and paints a group's frame control. SetFrameRect sets the bounds, then derives the
 * frame line box, the rounded-corner size and the eight handle points where relation lines attach,
 * moving corner handles onto the rounding and one edge handle past a docked plate. Paint draws the
 * square or rounded frame from the same box, then the docked name plate through PaintPlate. The
 * plate's shape, colours and margin come from EnvData when it exists. LabelFont and LabelRect must
 * be set before SetFrameRect, because both the box and the handles depend on them.
 */
#include "grpframe.h"

#include "Envdata.h"
#include "Fragment.h"
#include "Userfunc_draw.h"

#include <algorithm>

namespace {

// Without a settings object the corners are square.
int MaxRoundSetting() { return EnvData ? EnvData->GFrameMaxRnd : 0; }

/**
 * The plate's text as plain text: one line, line breaks shown as blanks. Stands in for the
 * fragment text rendering, which draws plates elsewhere on the sheet.
 */
QString PlainPlateText(const TFragment& plate)
{
    QString text = plate.TX;
    if (EnvData && !EnvData->CR_String.isEmpty()) text.replace(EnvData->CR_String, QStringLiteral(" "));
    return text;
}

/** Draws the docked plate's text; vertical text runs downwards with its line to the left of x. */
void DrawDockedPlateText(TCanvas& canvas, int x, int y, const QString& text, bool vertical)
{
    if (vertical)
        TextOutVert(canvas, x, y, text);
    else
        canvas.TextOut(x, y, text);
}

} // namespace

int FrameCornerSize(int maxRound, int extent)
{
    // maxRound 9 with extent 40 gives min(9, 10) = 9, and extent 24 gives 6, which becomes 7.
    // Extents below 4 give 0, which becomes 1.
    if (maxRound < 2) return 0;
    int r = std::min(maxRound, extent / 4);
    if (r % 2 == 0) ++r;
    return r;
}

TGrpFrame::TGrpFrame(TSheetWindow* owner) : TGraphicControl(owner)
{
    // Created hidden at 50 x 50; the group table shows and places it.
    SetVisible(false);
    SetBounds(0, 0, 50, 50);
    // Until SetFrameRect runs, the handles come from the default FrameRect.
    RectHandlePoints(FrameRect, HandlePoints);
}

TGrpFrame::~TGrpFrame() = default;

void TGrpFrame::SetLabelFont(const TFont& font)
{
    LabelFont.Assign(font);
}

TRect TGrpFrame::FrameBox() const
{
    // With pen width 3 and a control 50 wide, hp is 1 and wd = 50 - 3 + 1 = 48, so the box spans
    // 1..49. A pen width of 0 leaves wd equal to Width().
    const int pw = Pen.Width;
    const int hp = pw / 2;
    const int wd = Width() - pw + (pw != 0 ? 1 : 0);
    const int ht = Height() - pw + (pw != 0 ? 1 : 0);
    TRect box(hp, hp, wd + hp, ht + hp);
    if (HasLabel()) {
        // The frame line runs through the middle of the docked plate.
        if (LabelFont.IsVertical())
            box.Right -= LabelRect.Width() / 2;
        else
            box.Top += LabelRect.Height() / 2;
    }
    return box;
}

int TGrpFrame::CornerSize() const
{
    const int pw = Pen.Width;
    const int wd = Width() - pw + (pw != 0 ? 1 : 0);
    const int ht = Height() - pw + (pw != 0 ? 1 : 0);
    // The smaller side decides: a 200 x 40 control with pen width 1 and GFrameMaxRnd 20 gets
    // min(20, 10) = 10, which becomes 11.
    return FrameCornerSize(MaxRoundSetting(), std::min(wd, ht));
}

void TGrpFrame::SetFrameRect(const TRect& rect)
{
    SetBoundsRect(rect);
    const TRect box = FrameBox();
    // FrameRect is inclusive, so the exclusive right and bottom edges drop by one before the
    // rectangle is moved into client coordinates.
    FrameRect = TRect(box.Left, box.Top, box.Right - 1, box.Bottom - 1).Offsetted(Left(), Top());
    RectHandlePoints(FrameRect, HandlePoints);

    if (const int r = CornerSize(); r > 0) {
        // Corner points move onto the rounded corner: r * (1 - 1/sqrt(2)) / 2 along each axis.
        const int k = static_cast<int>(r * 0.1464);
        HandlePoints[0].x += k; HandlePoints[0].y += k;
        HandlePoints[2].x -= k; HandlePoints[2].y += k;
        HandlePoints[4].x -= k; HandlePoints[4].y -= k;
        HandlePoints[6].x += k; HandlePoints[6].y -= k;
    }

    if (HasLabel()) {
        // Lines attach at the outer side of a plate that spans the middle of its edge.
        if (LabelFont.IsVertical()) {
            // That handle moves only when the plate covers the edge's midpoint. It then goes to
            // the control's outer edge (the right side for vertical fonts, the top otherwise)
            // rather than the frame line running through the plate.
            if (LabelRect.Top < Height() / 2 && Height() / 2 < LabelRect.Bottom) HandlePoints[3].x = Left() + Width();
        } else {
            if (LabelRect.Left < Width() / 2 && Width() / 2 < LabelRect.Right) HandlePoints[1].y = Top();
        }
    }
}

void TGrpFrame::Paint(TCanvas& canvas)
{
    // The canvas pen and font are overwritten and are not restored afterwards.
    canvas.Pen = Pen;
    canvas.Font = LabelFont;
    const TRect box = FrameBox().Offsetted(Left(), Top());
    const int left = box.Left, top = box.Top, right = box.Right, bottom = box.Bottom;

    if (const int r = CornerSize(); r == 0) {
        // The right and bottom edges are exclusive, so the lines stop at right - 1 and bottom - 1.
        canvas.MoveTo(left, top);
        canvas.LineTo(right - 1, top);
        canvas.LineTo(right - 1, bottom - 1);
        canvas.LineTo(left, bottom - 1);
        canvas.LineTo(left, top);
    } else {
        const int rh = r / 2;
        const int u = rh + 1;
        // Each Arc takes the bounding square of a circle of diameter r plus start and end points,
        // and the straight sides then join the arcs rh pixels in from each corner.
        canvas.Arc(left, top, left + r, top + r, left + u, top, left, top + u);
        canvas.Arc(right - r, top, right, top + r, right, top + u, right - u, top);
        canvas.Arc(right - r, bottom - r, right, bottom, right - u, bottom, right, bottom - u);
        canvas.Arc(left, bottom - r, left + r, bottom, left, bottom - u, left + u, bottom);
        canvas.MoveTo(left + rh, top);
        canvas.LineTo(right - 1 - rh, top);
        canvas.MoveTo(right - 1, top + rh);
        canvas.LineTo(right - 1, bottom - 1 - rh);
        canvas.MoveTo(right - 1 - rh, bottom - 1);
        canvas.LineTo(left + rh, bottom - 1);
        canvas.MoveTo(left, bottom - 1 - rh);
        canvas.LineTo(left, top + rh);
    }

    // The plate is drawn last so that it covers the frame line running through its middle.
    if (HasLabel() && Plate) {
        const bool vertical = LabelFont.IsVertical();
        // d is half the plate's thickness across its text; it serves as the rounding and as the
        // text inset.
        const int d = vertical ? LabelRect.Width() / 2 : LabelRect.Height() / 2;
        PaintPlate(canvas, LabelRect.Offsetted(Left(), Top()), d);
    }
}

void TGrpFrame::PaintPlate(TCanvas& canvas, const TRect& label, int d) const
{
    const TEnvData* env = EnvData;
    // Selection and focus colours need the settings object; without it the plate's own colours and
    // a black outline are used.
    const TColor fill = Plate->Selected && env ? env->SelFrgBG : Plate->BG;
    const TColor outline = env ? (Plate->Focused ? env->SelectRect : env->FrgBorder) : clBlack;
    const int shape = env ? env->PlateShape : 0;

    canvas.Brush.Color = fill;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    // Shapes 1 and 2 round the plate with an ellipse size of d or 2d. Other values fill a square
    // box and outline it through FrameRect, which draws in the brush colour, so the brush is set
    // to the outline colour and then back to the fill.
    if (shape == 1 || shape == 2) {
        canvas.Pen.Color = outline;
        canvas.Pen.Width = 1;
        canvas.Pen.Style = TPenStyle::psSolid;
        const int e = shape == 1 ? d : 2 * d;
        canvas.RoundRect(label.Left, label.Top, label.Right, label.Bottom, e, e);
    } else {
        canvas.FillRect(label);
        canvas.Brush.Color = outline;
        canvas.FrameRect(label);
        canvas.Brush.Color = fill;
    }

    canvas.Font.Color = Plate->Selected && env ? env->SelFrgFG : Plate->FG;
    const QString text = PlainPlateText(*Plate);
    if (LabelFont.IsVertical()) {
        const int margin = env ? env->PlateMargin : 0;
        // Vertical text starts d below the top and PlateMargin in from the right edge.
        DrawDockedPlateText(canvas, label.Right - margin, label.Top + d, text, true);
    } else {
        // Horizontal text starts d in from the left and is centred vertically using the height of
        // a space.
        const int y = label.Top + (label.Height() - canvas.TextHeight(QStringLiteral(" "))) / 2;
        DrawDockedPlateText(canvas, label.Left + d, y, text, false);
    }
}
