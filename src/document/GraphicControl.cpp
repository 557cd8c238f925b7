/*
 * Adds the control to its parent window's list on construction and removes it on destruction. The
 * setters clamp sizes at zero, do nothing when the value is unchanged, and route every repaint
 * through the parent's ControlChanged, so a control without a parent never repaints.
 */
#include "GraphicControl.h"

#include "SheetWindow.h"

#include <algorithm>

TGraphicControl::TGraphicControl(TSheetWindow* parent) : mParent(parent)
{
    if (mParent) mParent->AddControl(this);
}

TGraphicControl::~TGraphicControl()
{
    if (!mParent) return;
    // The area it covered must be painted again without it.
    if (mVisible) mParent->Invalidate();
    mParent->RemoveControl(this);
}

void TGraphicControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    // Compared after clamping, so a negative width on a zero-width control changes nothing.
    if (left == mLeft && top == mTop && width == mWidth && height == mHeight) return;
    mLeft = left;
    mTop = top;
    mWidth = width;
    mHeight = height;
    if (mVisible) Invalidate();
}

void TGraphicControl::SetVisible(bool visible)
{
    if (visible == mVisible) return;
    mVisible = visible;
    Invalidate();
}

void TGraphicControl::Invalidate()
{
    if (mParent) mParent->ControlChanged();
}
