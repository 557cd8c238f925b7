#pragma once

#include "GraphicControl.h"
#include "TCanvas.h"
#include "TFont.h"
#include "TRect.h"

#include <array>

class TFragment;
class TSheetWindow;

/**
 * The frame of one group drawn on the document window, with the group's name plate when the
 * plate is docked on the frame. A lightweight graphic control: no window of its own, painted
 * into the window's back buffer after the sheet; the group table hit-tests groups itself, so
 * the control never takes mouse or drop events.
 *
 * Bounds (Left, Top, Width, Height) and all points are in the document window's client
 * coordinates, except LabelRect, which is in the control's own coordinates.
 *
 * The group table places the control: it sets Pen, Plate, PlateAlign, LabelFont and LabelRect
 * first and then calls SetFrameRect, which derives FrameRect and HandlePoints from them.
 */
class TGrpFrame : public TGraphicControl {
public:
    /** owner: the document window that lists and paints the control; may be null in tests. */
    explicit TGrpFrame(TSheetWindow* owner);
    ~TGrpFrame() override;

    TPen Pen;                // frame pen: colour and width set by the group table
    TFont LabelFont;         // font of the docked plate's text (copy of the document's plate font)
    TFragment* Plate = nullptr; // borrowed: the group's name plate, or null
    int PlateAlign = 0;      // 0 start, 1 centre, 2 end of the top edge (right edge when vertical)
    TRect FrameRect;         // the drawn frame line, client coordinates
    std::array<TPoint, 8> HandlePoints{}; // clockwise from the top-left corner, client coordinates
    TRect LabelRect;         // docked plate in the control's coordinates; empty when none

    /** Places the control on rect (client coordinates) and derives FrameRect and HandlePoints. */
    void SetFrameRect(const TRect& rect);
    /** The label font takes over every property of font. */
    void SetLabelFont(const TFont& font);
    /** Draws frame and docked plate on canvas (client coordinates, clipped to the bounds). */
    void Paint(TCanvas& canvas) override;

    /**
     * The frame box in the control's own coordinates: left and top at half the pen width, the
     * right and bottom sides exclusive; with a docked label the line runs through the label's
     * middle (top lowered, or right moved in for a vertical font).
     */
    TRect FrameBox() const;
    /** Corner diameter of the rounded frame; 0 for square corners (setting GFrameMaxRnd below 2). */
    int CornerSize() const;
    /** A label rect with area is set. */
    bool HasLabel() const { return LabelRect.Width() != 0 && LabelRect.Height() != 0; }

private:
    void PaintPlate(TCanvas& canvas, const TRect& label, int d) const;
};

/** GFrameMaxRnd below 2 gives 0 (square); else min(maxRound, extent / 4), made odd. */
int FrameCornerSize(int maxRound, int extent);
