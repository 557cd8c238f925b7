#pragma once

#include "TBitmap.h"
#include "TColor.h"
#include "TFont.h"
#include "TRect.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QString>
#include <memory>
#include <optional>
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
 *
 * One QPainter stays open between calls (Flush() ends it) and the pen, brush, font and raster
 * operation are handed to it only when they differ from what it already holds, because a
 * refresh draws thousands of small pieces. Shapes use the pen mode as GDI's ROP2 does; text,
 * FillRect, FrameRect and pictures always copy.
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
    bool HasClipRect() const { return mClipped; }
    TRect ClipRect() const { return mClip; }

    /** The union of what was drawn since the last call; empties the record. */
    TRect TakeDirtyRect();

    /**
     * Direct access for drawing code that needs QPainter (metafiles). Pen, brush, font and the pen
     * mode are applied; the caller must leave the transform and clip as it found them (save/restore),
     * and should Touch() what it draws. The canvas re-applies its state on its next call.
     */
    QPainter& Painter();
    /** Adds a rectangle to the dirty record (for drawing done through Painter()). */
    void Touch(const TRect& r);
    /** Ends painting so the device can be read or resized; painting resumes on the next call. */
    void Flush();

private:
    // What the open painter currently holds, so unchanged state is not handed over again.
    enum class PenUse { Unknown, None, Shape, Text };
    enum class BrushUse { Unknown, None, Shape };

    QPainter* Begin();
    void ForgetPainterState();
    /** The pen of shapes; false when the pen draws nothing (psClear, pmNop). */
    bool PenVisible() const;
    bool BrushVisible() const;
    void UseShapePen();
    void UseNoPen();
    void UseTextPen(TColor color);
    void UseShapeBrush();
    void UseNoBrush();
    /** Composition for shapes (from Pen.Mode) or plain copy for text, fills and pictures. */
    void UsePenMode();
    void UseCopyMode(QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
    void SetComposition(QPainter::CompositionMode mode);
    void UseFont();
    const QFont& CurrentQFont();
    const QFontMetrics& Metrics();
    void TouchQ(const QRect& r);
    void TouchShape(int left, int top, int right, int bottom);
    /** Draws a closed shape: fill then outline, as two passes when a raster operation is on. */
    template <typename Fill, typename Outline> void DrawShape(Fill fill, Outline outline);
    /** A pen line without its end point. */
    void StrokeLine(int x0, int y0, int x1, int y1);
    void DrawArcShape(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void FillBrushRect(const QRect& r);
    const QImage* SourceImage() const;
    QImage TransparentImage(const TBitmap& bitmap);

    /**
     * The pixels of the image painted on, when the dots of a line of this colour may be
     * written there directly (an opaque colour, plain copy mode, no transform, 32-bit pixels);
     * null otherwise.
     */
    QRgb* DirectPixels(bool plain, const QColor& color);

    QPaintDevice* mDevice;
    TCanvasTarget mTarget;
    std::unique_ptr<QPainter> mPainter;
    bool mRasterOps = false;
    TPoint mPenPos;
    TRect mDirty;
    TRect mClip;
    bool mClipped = false;
    TRect mBounds; // the device area (dirty rectangles are cut to it)

    PenUse mPenUse = PenUse::Unknown;
    TPen mPenHeld;            // valid when mPenUse == Shape
    TColor mTextColorHeld = clNone; // valid when mPenUse == Text
    BrushUse mBrushUse = BrushUse::Unknown;
    TBrush mBrushHeld;
    std::optional<QPainter::CompositionMode> mModeHeld;
    bool mFontHeld = false;   // the painter holds the current font's QFont

    // The QFont, metrics and measured text widths of one font. Layout code measures the same
    // words and characters over and over, and shaping costs microseconds.
    struct TFontCache {
        TFont Key;                           // face, height and style it stands for
        QFont Font;
        std::optional<QFontMetrics> Metrics; // made at the first measurement
        QHash<QString, int> Widths;          // emptied when it grows large
    };
    // One cache per font drawn with (text cards and name plates take turns on one canvas), so
    // switching fonts keeps what was measured; all emptied when the device changes.
    std::vector<std::unique_ptr<TFontCache>> mFonts;
    TFontCache* mFont = nullptr; // the cache of Font, once CurrentQFont has found it
    TFontCache& CurrentFontCache();

    // The last transparent picture, so a picture drawn again per refresh is masked once.
    qint64 mMaskedKey = 0;
    TColor mMaskedColor = clNone;
    QImage mMasked;
};
