#include "grpframe.h"

TGrpFrame::TGrpFrame(TSheetWindow* owner) : TGraphicControl(owner)
{
    SetVisible(false);
    SetBounds(0, 0, 50, 50);
}

TGrpFrame::~TGrpFrame() = default;

void TGrpFrame::SetLabelFont(const TFont& font)
{
    LabelFont.Assign(font);
}

void TGrpFrame::Paint(TCanvas&)
{
    // Frame drawing comes with the group frames' painting.
}
