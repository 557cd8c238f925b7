#pragma once

#include "TColor.h"
#include "TRect.h"

#include <QString>
#include <array>
#include <span>

class TCanvas;
class TFont;

// Geometry, text-metric, text-drawing and font helpers. Rectangles are right/bottom exclusive.

/**
 * The eight attachment points of a rectangle, clockwise from the top-left corner: corners at
 * even indexes (0 top-left, 2 top-right, 4 bottom-right, 6 bottom-left), edge midpoints at odd
 * ones (1 top, 3 right, 5 bottom, 7 left).
 */
using THandlePoints = std::array<TPoint, 8>;

/** The handle points of the rectangle as it is (a reversed rectangle keeps its reversed corners). */
void RectHandlePoints(const TRect& r, THandlePoints& points);
/** True for the points of a rectangle without width or without height. */
bool IsHandleRectFlat(const THandlePoints& points);
/** Corners move diagonally by (dx, dy), midpoints only across their edge; negative moves inwards. */
void InflateHandlePoints(THandlePoints& points, int dx, int dy);
/** True within the band of tol pixels on either side of the rectangle's frame (never for tol 0). */
bool PtOnRectFrame(int x, int y, int left, int top, int right, int bottom, int tol);
/** A frame hit (as PtOnRectFrame) closer than tol to one of the four corners. */
bool PtOnRoundRectFrame(int x, int y, int left, int top, int right, int bottom, int tol);
/** Each side becomes RoundToInt(factor * side). */
void ScaleRect(TRect& r, double factor);
/** trunc(value + 0.5): half up for positive values, toward zero below -0.5 (-2.5 gives -2). */
int RoundToInt(double value);
/** The rectangle spanned by two corner points, normalised. */
void RectFromPoints(TRect& r, int x1, int y1, int x2, int y2);

/**
 * Line height in pixels of the canvas font: the text height of "Q", plus the extra spacing
 * less what the font's internal leading already gives (never less than the text height).
 */
int CanvasLineHeight(TCanvas& canvas, int extra);
/** CanvasLineHeight for a font not attached to a canvas. */
int FontLineHeight(const TFont& font, int extra);
/** The line height with an extra spacing of percent of the text height (truncated). */
int FontLineHeightPct(const TFont& font, int percent);
/** The width of one full-width column: the text width of "─" (U+2500). */
int FullWidthCharWidth(TCanvas& canvas);

/**
 * Draws the text one character after another, each in its own cell filled with its background
 * colour. fg and bg hold one colour per UTF-16 code unit; a character outside the Basic
 * Multilingual Plane is drawn whole in the colours of its first unit. Where the arrays end,
 * the current colours stay. The canvas keeps the last colours used.
 */
void DrawColoredText(TCanvas& canvas, int x, int y, const QString& text, std::span<const TColor> fg,
                     std::span<const TColor> bg);
/** DrawColoredText in a column: each character by TextOutVert, stacked downwards by its width. */
void DrawColoredTextVert(TCanvas& canvas, int x, int y, const QString& text, std::span<const TColor> fg,
                         std::span<const TColor> bg);
/**
 * Vertical text: the column runs downwards from (x, y) and takes the line height to the left of
 * x. With a vertical ("@") face, CJK characters stand upright one per cell and runs of other
 * characters are turned 90 degrees clockwise; with another face the whole text is turned.
 * The brush decides the background, as for TextOut.
 */
void TextOutVert(TCanvas& canvas, int x, int y, const QString& text);

/** Applies "name,size,bold,italic" (bold and italic as 1) to the font; nothing for a null font. */
void ApplyFontSpec(TFont* font, const QString& spec);
/** Same name (case-sensitive), size and style; colour, character set and pitch do not count. */
bool SameFont(const TFont& a, const TFont& b);
