/*
 * Converts between the stored 0x00BBGGRR colour values and QColor. ToQColor sends every value
 * except clNone through ColorToRGB. ColorToRGB resolves system colours, those with the high bit
 * set, by looking their low byte up as a palette role in SystemColor; other values are masked to
 * 24 bits. FromQColor packs the components back.
 */
#include "TColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// The palette is read on every call, so resolved colours follow palette changes at once. Indexes
// without a case (25, and any above 30) get the window colour.
QColor SystemColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 0: return pal.color(QPalette::Button);              // scroll bar
    case 1: return pal.color(QPalette::Window);              // desktop
    case 2: return pal.color(QPalette::Highlight);           // active caption
    case 3: return pal.color(QPalette::Mid);                 // inactive caption
    case 4: return pal.color(QPalette::Window);              // menu
    case 5: return pal.color(QPalette::Base);                // window
    case 6: return pal.color(QPalette::Shadow);              // window frame
    case 7: return pal.color(QPalette::WindowText);          // menu text
    case 8: return pal.color(QPalette::Text);                // window text
    case 9: return pal.color(QPalette::HighlightedText);     // caption text
    case 10: return pal.color(QPalette::Midlight);           // active border
    case 11: return pal.color(QPalette::Midlight);           // inactive border
    case 12: return pal.color(QPalette::Dark);               // MDI work space
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);             // button face
    case 16: return pal.color(QPalette::Dark);               // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::ButtonText);
    case 19: return pal.color(QPalette::Disabled, QPalette::WindowText);
    case 20: return pal.color(QPalette::Light);              // button highlight
    case 21: return pal.color(QPalette::Shadow);             // 3D dark shadow
    case 22: return pal.color(QPalette::Midlight);           // 3D light
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    case 26: return pal.color(QPalette::Link);               // hot light
    case 27: return pal.color(QPalette::Highlight);
    case 28: return pal.color(QPalette::Mid);
    case 29: return pal.color(QPalette::Highlight);          // menu highlight
    case 30: return pal.color(QPalette::Window);             // menu bar
    default: return pal.color(QPalette::Window);
    }
}

} // namespace

TColor ColorToRGB(TColor c)
{
    // The low byte is the index; for example clBtnFace, 0x8000000F, gives index 15 and the Button
    // role. Otherwise the top byte is dropped: 0x020000FF becomes 0x0000FF.
    if (IsSystemColor(c)) return FromQColor(SystemColor(c & 0xFF));
    return c & 0x00FFFFFF;
}

QColor ToQColor(TColor c)
{
    // This check must come before ColorToRGB, because masking would turn 0x1FFFFFFF into 0xFFFFFF,
    // an opaque white.
    if (c == clNone) return QColor(Qt::transparent);
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c)
{
    // Alpha is ignored, so a transparent QColor comes back as its opaque RGB, never as clNone.
    return RGB(c.red(), c.green(), c.blue());
}
