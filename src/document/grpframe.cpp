#include "grpframe.h"

TGrpFrame::TGrpFrame(TSheetWindow* owner) : Owner(owner) {}

TGrpFrame::~TGrpFrame() = default;

void TGrpFrame::SetBounds(int left, int top, int width, int height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

void TGrpFrame::SetLabelFont(const TFont& font)
{
    LabelFont.Assign(font);
}
