#pragma once

#include "GraphicControl.h"
#include "TCanvas.h"
#include "TFont.h"
#include "TRect.h"

class TFragment;
class TSheetWindow;

/**
 * The frame of one group drawn on the document window, with the group's name plate when the
 * plate is docked on the frame. A graphic control: painted into the window's back buffer
 * after the sheet; the group table hit-tests groups itself, so it takes no mouse input.
 *
 * Bounds and all points are in the document window's client coordinates, except LabelRect,
 * which is in the control's own coordinates.
 */
class TGrpFrame : public TGraphicControl {
public:
    /** owner: the document window, which then owns the control; null: the creator owns it. */
    explicit TGrpFrame(TSheetWindow* owner);
    ~TGrpFrame() override;

    TPen Pen;                   // frame pen: colour and width set by the group table
    TFont LabelFont;            // font of the docked plate's text (copy of the document's plate font)
    TFragment* Plate = nullptr; // borrowed: the group's name plate, or null
    int PlateAlign = 0;         // 0 start, 1 centre, 2 end of the top edge (right edge when vertical)
    TRect FrameRect;            // the drawn frame line, client coordinates
    TPoint HandlePoints[8];     // clockwise from the top-left corner, client coordinates
    TRect LabelRect;            // docked plate in the control's coordinates; empty when none

    /** Places the control on rect (client coordinates) and derives FrameRect and HandlePoints. */
    void SetFrameRect(const TRect& rect);
    /** The label font takes over every property of font. */
    void SetLabelFont(const TFont& font);
    /** Draws frame and docked plate. */
    void Paint(TCanvas& canvas) override;
};
