#include "TFont.h"

#include <cmath>

namespace {
int gPixelsPerInch = 96;
}

int TFont::PixelsPerInch() { return gPixelsPerInch; }
void TFont::SetPixelsPerInch(int ppi) { gPixelsPerInch = ppi > 0 ? ppi : 96; }

int TFont::Size() const
{
    // VCL: Size = -MulDiv(Height, 72, PixelsPerInch), rounded to nearest.
    return static_cast<int>(std::lround(-mHeight * 72.0 / gPixelsPerInch));
}

void TFont::SetSize(int points)
{
    mHeight = -static_cast<int>(std::lround(points * static_cast<double>(gPixelsPerInch) / 72.0));
}

QFont TFont::ToQFont() const
{
    QFont f(FaceName());
    const int h = mHeight;
    // A negative height is the character (em) height; a positive one the cell height, which
    // Qt has no direct notion of, so it is taken as the pixel size as well.
    f.setPixelSize(std::max(1, h < 0 ? -h : h));
    f.setBold(Style.Bold);
    f.setItalic(Style.Italic);
    f.setUnderline(Style.Underline);
    f.setStrikeOut(Style.StrikeOut);
    return f;
}
