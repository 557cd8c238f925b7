#pragma once

#include "TBitmap.h"
#include "TColor.h"
#include "TFont.h"
#include "TRect.h"

#include <QPainter>
#include <QString>
#include <memory>
#include <vector>

class QPaintDevice;
class QPicture;

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
/** Raster operations of the pen. pmXor and pmNot need an image target (QImage) to be exact. */
enum class TPenMode { pmCopy, pmXor, pmNot, pmNotXor, pmMerge, pmMask, pmBlack, pmWhite, pmNop };
enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
    TPenMode Mode = TPenMode::pmCopy;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

/** What a canvas draws on; printing rules and map drawing look at it. */
enum class TCanvasTarget { Window, Printer, Image, Map };

/**
 * A VCL-like drawing surface over QPainter. It draws at any moment into its paint device
 * (a window's back buffer, a QImage, a printer); for a back buffer the touched rectangles are
 * collected so the owner can update that part of the screen.
 *
 * Coordinates are device pixels; rectangles are right/bottom exclusive (TRect).
 */
class TCanvas {
public:
    /** Draws on the device, which must outlive the canvas. */
    explicit TCanvas(QPaintDevice* device, TCanvasTarget target = TCanvasTarget::Image);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    TCanvasTarget Target() const { return mTarget; }
    bool IsPrinter() const { return mTarget == TCanvasTarget::Printer; }
    QPaintDevice* Device() const { return mDevice; }
    /** Replaces the device (after a back-buffer resize); ends any painting on the old one. */
    void SetDevice(QPaintDevice* device);

    TPoint PenPos() const { return mPenPos; }
    void MoveTo(int x, int y);
    /** Draws from the pen position up to, not including, (x, y) as GDI does. */
    void LineTo(int x, int y);
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);
    /** Filled with the brush, outlined with the pen; right and bottom exclusive. */
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    /** Arc of the ellipse in the box from the ray through (x3, y3) to the ray through (x4, y4), counter-clockwise. */
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    /** Fills with the brush, no outline. */
    void FillRect(const TRect& r);
    /** One-pixel frame in the brush colour. */
    void FrameRect(const TRect& r);
    /** A dotted focus rectangle drawn by inverting (drawn twice it disappears). */
    void DrawFocusRect(const TRect& r);
    /** Text with its top-left at (x, y); background filled with the brush unless it is bsClear. */
    void TextOut(int x, int y, const QString& text);
    /** Text clipped to the rectangle, its top-left at (x, y); the rectangle is filled with the brush first unless bsClear. */
    void TextRect(const TRect& r, int x, int y, const QString& text);
    /** Text rotated by angle tenths of a degree (counter-clockwise as GDI's escapement), origin at (x, y). */
    void TextOutRotated(int x, int y, const QString& text, int escapement);
    int TextWidth(const QString& text);
    int TextHeight(const QString& text);
    /** Font metrics of the current font: ascent, descent, internal leading (pixels). */
    int FontAscent();
    int FontDescent();
    int FontInternalLeading();
    void Draw(int x, int y, const TBitmap& bitmap);
    void Draw(int x, int y, const QImage& image);
    void StretchDraw(const TRect& r, const TBitmap& bitmap);
    void StretchDraw(const TRect& r, const QImage& image);
    /** Copies part of another canvas's image device onto this canvas. */
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    /** Limits drawing to the rectangle (device coordinates); an empty rectangle removes the limit. */
    void SetClipRect(const TRect& r);
    void ClearClipRect();

    /** The union of what was drawn since the last call; empties the record. */
    TRect TakeDirtyRect();

    /** Direct access for drawing code that needs QPainter (metafiles, rotated text). Pen and brush are applied. */
    QPainter& Painter();
    /** Ends painting so the device can be read or resized; painting resumes on the next call. */
    void Flush();

private:
    void Begin();
    void ApplyPen();
    void ApplyBrush(bool fill);
    void ApplyFont();
    void Touch(const TRect& r);

    QPaintDevice* mDevice;
    TCanvasTarget mTarget;
    std::unique_ptr<QPainter> mPainter;
    TPoint mPenPos;
    TRect mDirty;
    TRect mClip;
    bool mClipped = false;
};
