#pragma once

#include "TRect.h"

class TCanvas;
class TSheetWindow;

/**
 * A light-weight control drawn on a sheet window (a graphic control in VCL's sense): it has
 * no window of its own, takes no mouse or drop events, and is painted into the window's back
 * buffer after the sheet, in the order of the window's list.
 *
 * Ownership: a control made with a parent window belongs to that window; the window frees it
 * in its destructor. Deleting a control earlier is allowed and takes it off the list. A control
 * made without a parent belongs to its creator.
 *
 * Bounds are client coordinates of the parent window, right/bottom exclusive. Changing the
 * bounds or the visibility invalidates the parent, whose next refresh repaints the sheet and
 * every control.
 */
class TGraphicControl {
public:
    explicit TGraphicControl(TSheetWindow* parent);
    virtual ~TGraphicControl();
    TGraphicControl(const TGraphicControl&) = delete;
    TGraphicControl& operator=(const TGraphicControl&) = delete;

    TSheetWindow* Parent() const { return mParent; }

    int Left() const { return mLeft; }
    int Top() const { return mTop; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    bool Visible() const { return mVisible; }
    /** (Left, Top, Left + Width, Top + Height) in client coordinates. */
    TRect BoundsRect() const { return TRect(mLeft, mTop, mLeft + mWidth, mTop + mHeight); }

    void SetBounds(int left, int top, int width, int height);
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    void SetLeft(int left) { SetBounds(left, mTop, mWidth, mHeight); }
    void SetTop(int top) { SetBounds(mLeft, top, mWidth, mHeight); }
    void SetWidth(int width) { SetBounds(mLeft, mTop, width, mHeight); }
    void SetHeight(int height) { SetBounds(mLeft, mTop, mWidth, height); }
    void SetVisible(bool visible);

    /** Asks the parent window to repaint (sheet and controls); nothing without a parent. */
    void Invalidate();

    /**
     * Draws the control on the parent's canvas. Coordinates are the window's client
     * coordinates (the control's own area starts at Left, Top); the canvas is clipped to
     * BoundsRect, and its pen, brush and font are restored afterwards.
     */
    virtual void Paint(TCanvas& canvas) = 0;

private:
    friend class TSheetWindow;

    TSheetWindow* mParent; // borrowed; cleared by the window when it frees its controls
    int mLeft = 0;
    int mTop = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mVisible = true;
};
