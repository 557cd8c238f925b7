/*
 * Geometry, text-measuring, text-drawing and font helpers that share a small set of local
 * functions. Handle points are built from a rectangle, then moved outwards or inwards, and the
 * frame hit tests work in 64 bits so wide tolerances cannot overflow. Line heights are measured on
 * a canvas, or on a scratch 1×1 image for a bare font. Coloured and vertical text walk the string
 * one code point at a time, keep surrogate pairs whole and look up colours by the index of each
 * character's first UTF-16 unit.
 */
#include "Userfunc_draw.h"

#include "TCanvas.h"
#include "TFont.h"
#include "Userfunc_text.h"

#include <QImage>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

/** Characters that a vertical face keeps upright: CJK ideographs, kana, full-width forms and symbols. */
bool IsUprightInColumn(char32_t c)
{
    // The ranges are inclusive and are tested on whole code points, so the supplementary ranges
    // only match when CodePointAt has combined a valid surrogate pair.
    return (c >= 0x1100 && c <= 0x11FF)      // Hangul Jamo
        || (c >= 0x2460 && c <= 0x24FF)      // enclosed alphanumerics
        || (c >= 0x2500 && c <= 0x27BF)      // box drawing, shapes, symbols, dingbats
        || (c >= 0x2E80 && c <= 0xA4CF)      // CJK radicals .. kana, ideographs, Yi
        || (c >= 0xAC00 && c <= 0xD7A3)      // Hangul syllables
        || (c >= 0xF900 && c <= 0xFAFF)      // CJK compatibility ideographs
        || (c >= 0xFE30 && c <= 0xFE4F)      // CJK compatibility forms
        || (c >= 0xFF00 && c <= 0xFF60)      // full-width forms
        || (c >= 0xFFE0 && c <= 0xFFE6)      // full-width signs
        || (c >= 0x1F000 && c <= 0x1FAFF)    // emoji and pictographs
        || (c >= 0x20000 && c <= 0x3FFFD);   // supplementary ideographs
}

/** Number of UTF-16 units of the code point at i (2 for a whole surrogate pair). */
qsizetype CodePointLength(const QString& text, qsizetype i)
{
    // A lone surrogate, or a high surrogate in the last position, counts as one unit, so the loops
    // that use this always advance by at least one.
    return (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
}

char32_t CodePointAt(const QString& text, qsizetype i, qsizetype len)
{
    // len is 2 only for a valid pair; a lone surrogate is returned as its own unit value.
    return len == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
}

/** Sets the colours of the code unit i, where the arrays reach it. */
void UseColorsAt(TCanvas& canvas, qsizetype i, std::span<const TColor> fg, std::span<const TColor> bg)
{
    // An index past the end of either span leaves that canvas colour as it was, so a short array
    // simply stops recolouring.
    if (static_cast<size_t>(i) < fg.size()) canvas.Font.Color = fg[static_cast<size_t>(i)];
    if (static_cast<size_t>(i) < bg.size()) canvas.Brush.Color = bg[static_cast<size_t>(i)];
}

int ClampToInt(std::int64_t v)
{
    // This saturates instead of wrapping, so a 64-bit midpoint outside int reads as INT_MIN or
    // INT_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// ---- handle points and hit tests ---------------------------------------------------------------

void RectHandlePoints(const TRect& r, THandlePoints& points)
{
    // The difference is taken in 64 bits so that Right - Left cannot overflow. Division truncates
    // toward zero: Left 10, Right 21 gives 15, and the reversed Left 21, Right 10 gives 21 +
    // (-11)/2 = 16.
    const int mx = ClampToInt(r.Left + (std::int64_t(r.Right) - r.Left) / 2);
    const int my = ClampToInt(r.Top + (std::int64_t(r.Bottom) - r.Top) / 2);
    points = {TPoint(r.Left, r.Top),  TPoint(mx, r.Top),        TPoint(r.Right, r.Top), TPoint(r.Right, my),
              TPoint(r.Right, r.Bottom), TPoint(mx, r.Bottom), TPoint(r.Left, r.Bottom), TPoint(r.Left, my)};
}

bool IsHandleRectFlat(const THandlePoints& points)
{
    // Index 0 is the top-left corner and index 4 the bottom-right, so an equal x means no width
    // and an equal y means no height.
    return points[0].x == points[4].x || points[0].y == points[4].y;
}

void InflateHandlePoints(THandlePoints& points, int dx, int dy)
{
    points[0].x -= dx; points[0].y -= dy;
    // The top and bottom midpoints move only vertically, and the side midpoints (3 and 7) only
    // horizontally.
    points[1].y -= dy;
    points[2].x += dx; points[2].y -= dy;
    points[3].x += dx;
    points[4].x += dx; points[4].y += dy;
    points[5].y += dy;
    points[6].x -= dx; points[6].y += dy;
    points[7].x -= dx;
}

bool PtOnRectFrame(int x, int y, int left, int top, int right, int bottom, int tol)
{
    // In 64 bits, so a large tolerance cannot overflow.
    const std::int64_t px = x, py = y;
    // The outer box is grown by tol and the inner box shrunk by tol, so a hit lies in the band
    // between them. For the frame 0,0,100,100 with tol 3, the point (98,50) is inside the outer
    // box (98 < 103) but not the inner one (98 ≥ 97), so it counts as a hit. With tol 0 both boxes
    // coincide.
    const bool inOuter = px >= std::int64_t(left) - tol && px < std::int64_t(right) + tol &&
                         py >= std::int64_t(top) - tol && py < std::int64_t(bottom) + tol;
    const bool inInner = px >= std::int64_t(left) + tol && px < std::int64_t(right) - tol &&
                         py >= std::int64_t(top) + tol && py < std::int64_t(bottom) - tol;
    return inOuter && !inInner;
}

bool PtOnRoundRectFrame(int x, int y, int left, int top, int right, int bottom, int tol)
{
    if (!PtOnRectFrame(x, y, left, top, right, bottom, tol)) return false;
    // The squared distance is compared strictly with tol², so with tol 3 the point (1,1) hits the
    // corner at (0,0), because 2 < 9.
    const std::int64_t limit = std::int64_t(tol) * tol;
    const int corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    for (const auto& c : corners) {
        const std::int64_t dx = std::int64_t(x) - c[0], dy = std::int64_t(y) - c[1];
        if (dx * dx + dy * dy < limit) return true;
    }
    return false;
}

// ---- scaling ---------------------------------------------------------------------------------

int RoundToInt(double value)
{
    const double t = std::trunc(value + 0.5);
    // The NaN check comes after trunc because a NaN input stays NaN through it; infinities are
    // clamped by the two tests below.
    if (std::isnan(t)) return 0;
    if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

void ScaleRect(TRect& r, double factor)
{
    // The sides are not reordered, so a negative factor gives a reversed rectangle.
    r.Left = RoundToInt(factor * r.Left);
    r.Top = RoundToInt(factor * r.Top);
    r.Right = RoundToInt(factor * r.Right);
    r.Bottom = RoundToInt(factor * r.Bottom);
}

void RectFromPoints(TRect& r, int x1, int y1, int x2, int y2)
{
    r = TRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// ---- text metrics ----------------------------------------------------------------------------

int CanvasLineHeight(TCanvas& canvas, int extra)
{
    const int h = canvas.TextHeight(QStringLiteral("Q"));
    if (extra <= 0) return h;
    // lead is the font's internal leading; taking abs makes the sign convention of Height()
    // irrelevant. For h 16 and a font height of 13, lead is 3, so extra 5 gives 18 and extra 2
    // gives 16.
    const int lead = std::max(0, h - std::abs(canvas.Font.Height()));
    return h + std::max(0, extra - lead);
}

int FontLineHeight(const TFont& font, int extra)
{
    // The image only gives the canvas a device to measure on; nothing drawn on it is kept.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = font;
    return CanvasLineHeight(canvas, extra);
}

int FontLineHeightPct(const TFont& font, int percent)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = font;
    const int h = canvas.TextHeight(QStringLiteral("Q"));
    if (percent <= 0) return h;
    // With h 16 and percent 25, the extra is 4, so a lead of 3 gives 17.
    return CanvasLineHeight(canvas, static_cast<int>(std::int64_t(percent) * h / 100));
}

int FullWidthCharWidth(TCanvas& canvas) { return canvas.TextWidth(QStringLiteral("─")); }

// ---- coloured and vertical text --------------------------------------------------------------

void DrawColoredText(TCanvas& canvas, int x, int y, const QString& text, std::span<const TColor> fg,
                     std::span<const TColor> bg)
{
    if (text.isEmpty()) return;
    // The height is taken once for the whole text, so every character cell has the same height.
    const int h = canvas.TextHeight(text);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = CodePointLength(text, i);
        const QString ch = text.mid(i, len);
        UseColorsAt(canvas, i, fg, bg);
        const int w = canvas.TextWidth(ch);
        canvas.TextRect(TRect(x, y, x + w, y + h), x, y, ch);
        x += w;
        i += len;
    }
}

void DrawColoredTextVert(TCanvas& canvas, int x, int y, const QString& text, std::span<const TColor> fg,
                         std::span<const TColor> bg)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = CodePointLength(text, i);
        const QString ch = text.mid(i, len);
        UseColorsAt(canvas, i, fg, bg);
        TextOutVert(canvas, x, y, ch);
        // Each character advances the column by its text width, the same measure the horizontal
        // form advances by.
        y += canvas.TextWidth(ch);
        i += len;
    }
}

void TextOutVert(TCanvas& canvas, int x, int y, const QString& text)
{
    if (text.isEmpty()) return;
    if (!canvas.Font.IsVertical()) {
        canvas.TextOutRotated(x, y, text, -900);
        return;
    }
    const int h = canvas.TextHeight(text);
    qsizetype runStart = 0;
    // This draws the pending run of turned characters from runStart up to end and moves y past it;
    // an empty run draws nothing.
    auto flushRun = [&](qsizetype end) {
        if (end <= runStart) return;
        const QString run = text.mid(runStart, end - runStart);
        canvas.TextOutRotated(x, y, run, -900);
        y += canvas.TextWidth(run);
    };
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = CodePointLength(text, i);
        if (IsUprightInColumn(CodePointAt(text, i, len))) {
            flushRun(i);
            // One upright character centred in a cell as tall as its width and as wide as the column.
            const QString ch = text.mid(i, len);
            const int w = canvas.TextWidth(ch);
            // The cell spans x - h to x and is w tall. For h 20 and w 16, the text starts 2 pixels
            // in from the left edge and 2 pixels above y.
            canvas.TextRect(TRect(x - h, y, x, y + w), x - h + (h - w) / 2, y + (w - h) / 2, ch);
            y += w;
            runStart = i + len;
        }
        i += len;
    }
    // This flushes the trailing run that follows the last upright character.
    flushRun(text.size());
}

// ---- fonts -----------------------------------------------------------------------------------

void ApplyFontSpec(TFont* font, const QString& spec)
{
    if (!font) return;
    // At most four fields are taken, and any that are missing are padded as empty strings, so the
    // indexes below stay in range.
    QStringList fields = SplitCsvFields(spec, 4);
    while (fields.size() < 4) fields << QString();
    if (!fields[0].isEmpty()) font->Name = fields[0];
    // An empty or unreadable size keeps the current size, and a size of 0 leaves it unchanged.
    const int size = IniStrToIntDef(fields[1], font->Size());
    if (size != 0) font->SetSize(size);
    // The style is replaced as a whole from a default TFontStyles, so any field other than "1"
    // clears that attribute.
    TFontStyles style;
    style.Bold = fields[2] == QLatin1String("1");
    style.Italic = fields[3] == QLatin1String("1");
    font->Style = style;
}

bool SameFont(const TFont& a, const TFont& b)
{
    return a.Name == b.Name && a.Size() == b.Size() && a.Style == b.Style;
}
