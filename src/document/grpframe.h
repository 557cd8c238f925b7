#pragma once

#include "TCanvas.h"
#include "TFont.h"
#include "TRect.h"

class TFragment;
class TSheetWindow;

/**
 * The frame of one group drawn on the document window, with the group's name plate when the
 * plate is docked on the frame. A lightweight graphic control: no window of its own, disabled,
 * painted into the window's back buffer after the sheet; the group table hit-tests groups
 * itself, so the control never takes mouse or drop events.
 *
 * Bounds (Left, Top, Width, Height) and all points are in the document window's client
 * coordinates, except LabelRect, which is in the control's own coordinates.
 */
class TGrpFrame {
public:
    /** owner: the document window that paints the control; may be null in tests. */
    explicit TGrpFrame(TSheetWindow* owner);
    ~TGrpFrame();
    TGrpFrame(const TGrpFrame&) = delete;
    TGrpFrame& operator=(const TGrpFrame&) = delete;

    TSheetWindow* Owner = nullptr; // borrowed
    bool Visible = false;
    bool Enabled = false;
    int Left = 0;
    int Top = 0;
    int Width = 50;
    int Height = 50;

    TPen Pen;               // frame pen: colour and width set by the group table
    TFont LabelFont;        // font of the docked plate's text (copy of the document's plate font)
    TFragment* Plate = nullptr; // borrowed: the group's name plate, or null
    int PlateAlign = 0;     // 0 start, 1 centre, 2 end of the top edge (right edge when vertical)
    TRect FrameRect;        // the drawn frame line, client coordinates
    TPoint HandlePoints[8]; // clockwise from the top-left corner, client coordinates
    TRect LabelRect;        // docked plate in the control's coordinates; empty when none

    TRect BoundsRect() const { return TRect(Left, Top, Left + Width, Top + Height); }
    void SetBounds(int left, int top, int width, int height);
    /** Places the control on rect (client coordinates) and derives FrameRect and HandlePoints. */
    void SetFrameRect(const TRect& rect);
    /** The label font takes over every property of font. */
    void SetLabelFont(const TFont& font);
    /** Draws frame and docked plate on canvas, at the control's place. */
    void Paint(TCanvas& canvas);
};
