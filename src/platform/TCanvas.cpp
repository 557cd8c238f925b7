/*
 * Draws GDI-style figures, text and pictures onto a Qt paint device. It opens a QPainter only when
 * something is first drawn (Begin) and keeps it open until Flush, SetDevice or destruction.
 * Between those points it remembers which pen, brush, composition mode and font it last handed the
 * painter, so that repeated calls skip redundant setters. Every drawing call adds its area, cut to
 * the device bounds and the clip, to a dirty rectangle that the caller collects with
 * TakeDirtyRect. Thin solid lines are stepped pixel by pixel so that end points are left out as
 * GDI does and raster operations hit each pixel once.
 */
#include "TCanvas.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPolygon>
#include <QTransform>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// A quarter of the int range: the bounds of a device with unknown size stay practically unlimited,
// yet their width of 2 * kHuge still fits in an int.
constexpr int kHuge = std::numeric_limits<int>::max() / 4;

// psSolid, psInsideFrame and any style not listed fall through to a solid line; psClear maps to no
// pen.
Qt::PenStyle ToQtPenStyle(TPenStyle s)
{
    switch (s) {
    case TPenStyle::psDash: return Qt::DashLine;
    case TPenStyle::psDot: return Qt::DotLine;
    case TPenStyle::psDashDot: return Qt::DashDotLine;
    case TPenStyle::psDashDotDot: return Qt::DashDotDotLine;
    case TPenStyle::psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle ToQtBrushStyle(TBrushStyle s)
{
    switch (s) {
    case TBrushStyle::bsSolid: return Qt::SolidPattern;
    case TBrushStyle::bsClear: return Qt::NoBrush;
    case TBrushStyle::bsHorizontal: return Qt::HorPattern;
    case TBrushStyle::bsVertical: return Qt::VerPattern;
    case TBrushStyle::bsFDiagonal: return Qt::FDiagPattern;
    case TBrushStyle::bsBDiagonal: return Qt::BDiagPattern;
    case TBrushStyle::bsCross: return Qt::CrossPattern;
    case TBrushStyle::bsDiagCross: return Qt::DiagCrossPattern;
    }
    // Reached only for a value outside the listed enumerators.
    return Qt::SolidPattern;
}

// pmCopy, pmBlack, pmWhite and any unlisted mode paint normally; pmBlack and pmWhite get their
// colour in UseShapePen instead.
QPainter::CompositionMode ToComposition(TPenMode m)
{
    switch (m) {
    case TPenMode::pmXor: return QPainter::RasterOp_SourceXorDestination;
    case TPenMode::pmNot: return QPainter::RasterOp_NotDestination;
    case TPenMode::pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case TPenMode::pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case TPenMode::pmMask: return QPainter::RasterOp_SourceAndDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// Compares exactly the four fields UseShapePen reads, so a pen equal in these needs no new setPen.
bool SamePen(const TPen& a, const TPen& b)
{
    return a.Color == b.Color && a.Width == b.Width && a.Style == b.Style && a.Mode == b.Mode;
}

// Colour is not part of the key: text colour goes through UseTextPen, so a colour change creates
// no new cache entry.
bool SameFontKey(const TFont& a, const TFont& b)
{
    return a.Height() == b.Height() && a.Style == b.Style && a.Name == b.Name;
}

/** Normalised corners of a GDI box: left <= right, top <= bottom. */
void Normalize(int& left, int& top, int& right, int& bottom)
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

/** The parametric angle (degrees, counter-clockwise) of the ellipse point on the ray from its centre through (px, py). */
double EllipseAngle(double cx, double cy, double rx, double ry, int px, int py)
{
    // Dividing by the radii gives the parametric rather than the geometric angle, and a zero
    // radius is replaced by 1 to avoid dividing by zero. The y difference is flipped because
    // device y grows downwards. Example: centre (10,10), rx 10, ry 5, point (20,5) gives dx 1, dy
    // 1, so 45 degrees.
    const double dx = (px - cx) / (rx > 0 ? rx : 1);
    const double dy = (cy - py) / (ry > 0 ? ry : 1);
    return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

} // namespace

// mDevice starts null so that SetDevice's Flush has no old device to end.
TCanvas::TCanvas(QPaintDevice* device, TCanvasTarget target) : mDevice(nullptr), mTarget(target)
{
    SetDevice(device);
}

TCanvas::~TCanvas() { Flush(); }

void TCanvas::SetDevice(QPaintDevice* device)
{
    // Ends any painter still open on the previous device before switching.
    Flush();
    mDevice = device;
    // Metrics belong to a device.
    mFonts.clear();
    mFont = nullptr;
    // Devices of other types keep the near-unlimited bounds, so Touch does not cut them; images,
    // pixmaps and widgets are cut to their own size.
    mBounds = TRect(-kHuge, -kHuge, kHuge, kHuge);
    if (device && (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap ||
                   device->devType() == QInternal::Widget))
        mBounds = TRect(0, 0, device->width(), device->height());
}

void TCanvas::Flush()
{
    // Destroying the QPainter ends painting on the device.
    mPainter.reset();
    ForgetPainterState();
}

// Unknown or empty values make the next Use call set that state on the painter again.
void TCanvas::ForgetPainterState()
{
    mPenUse = PenUse::Unknown;
    mBrushUse = BrushUse::Unknown;
    mModeHeld.reset();
    mFontHeld = false;
}

QPainter* TCanvas::Begin()
{
    if (mPainter) return mPainter.get();
    if (!mDevice) return nullptr;
    // A null image cannot be painted on, so it is treated like having no device.
    if (mDevice->devType() == QInternal::Image && static_cast<QImage*>(mDevice)->isNull()) return nullptr;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(mDevice)) return nullptr;
    mPainter = std::move(painter);
    // A new painter starts with Qt defaults, not with what the canvas last handed to the old one.
    ForgetPainterState();
    // Without raster-op support in the engine, UsePenMode and DrawFocusRect fall back to plain
    // SourceOver.
    mRasterOps = mPainter->paintEngine() && mPainter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    // The clip lives on the canvas, so a new painter gets it again.
    if (mClipped) mPainter->setClipRect(mClip.toQRect());
    return mPainter.get();
}

// ---- state handed to the painter -------------------------------------------------------------

bool TCanvas::PenVisible() const
{
    // pmNop draws nothing, so it hides both the pen and the brush.
    return Pen.Style != TPenStyle::psClear && Pen.Mode != TPenMode::pmNop;
}

bool TCanvas::BrushVisible() const
{
    return Brush.Style != TBrushStyle::bsClear && Pen.Mode != TPenMode::pmNop;
}

void TCanvas::UseShapePen()
{
    // Precondition for all Use helpers: Begin has succeeded, since they dereference mPainter.
    if (mPenUse == PenUse::Shape && SamePen(mPenHeld, Pen)) return;
    QColor color = ToQColor(Pen.Color);
    // pmBlack and pmWhite draw in a fixed colour whatever Pen.Color is.
    if (Pen.Mode == TPenMode::pmBlack) color = Qt::black;
    if (Pen.Mode == TPenMode::pmWhite) color = Qt::white;
    QPen pen(color);
    pen.setStyle(PenVisible() ? ToQtPenStyle(Pen.Style) : Qt::NoPen);
    if (Pen.Width <= 1) {
        // A one-pixel GDI pen: exact pixels, the end point of a line left out.
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setWidth(Pen.Width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    mPainter->setPen(pen);
    mPenUse = PenUse::Shape;
    mPenHeld = Pen;
}

void TCanvas::UseNoPen()
{
    if (mPenUse == PenUse::None) return;
    mPainter->setPen(Qt::NoPen);
    mPenUse = PenUse::None;
}

void TCanvas::UseTextPen(TColor color)
{
    if (mPenUse == PenUse::Text && mTextColorHeld == color) return;
    mPainter->setPen(ToQColor(color));
    mPenUse = PenUse::Text;
    mTextColorHeld = color;
}

void TCanvas::UseShapeBrush()
{
    // Only colour and style are handed to the painter, so only these decide whether to set the
    // brush again.
    if (mBrushUse == BrushUse::Shape && mBrushHeld.Color == Brush.Color && mBrushHeld.Style == Brush.Style) return;
    QColor color = ToQColor(Brush.Color);
    mPainter->setBrush(QBrush(color, ToQtBrushStyle(Brush.Style)));
    mBrushUse = BrushUse::Shape;
    mBrushHeld = Brush;
}

void TCanvas::UseNoBrush()
{
    if (mBrushUse == BrushUse::None) return;
    mPainter->setBrush(Qt::NoBrush);
    mBrushUse = BrushUse::None;
}

void TCanvas::SetComposition(QPainter::CompositionMode mode)
{
    // An empty mModeHeld means the painter's mode is unknown, so it is always set.
    if (mModeHeld && *mModeHeld == mode) return;
    mPainter->setCompositionMode(mode);
    mModeHeld = mode;
}

void TCanvas::UsePenMode()
{
    // Without raster-op support every pen mode draws as a plain copy.
    SetComposition(mRasterOps ? ToComposition(Pen.Mode) : QPainter::CompositionMode_SourceOver);
}

void TCanvas::UseCopyMode(QPainter::CompositionMode mode) { SetComposition(mode); }

TCanvas::TFontCache& TCanvas::CurrentFontCache()
{
    // Fast path while the font is unchanged.
    if (mFont && SameFontKey(mFont->Key, Font)) return *mFont;
    // A different font means the painter's font no longer matches, so UseFont must set it again.
    mFontHeld = false;
    for (const auto& cache : mFonts) {
        if (SameFontKey(cache->Key, Font)) {
            mFont = cache.get();
            return *mFont;
        }
    }
    // A canvas draws with a handful of fonts; one that goes through many starts over.
    constexpr size_t MaxFonts = 16;
    // Clearing every entry also frees the entry mFont pointed at; mFont is reassigned just below.
    if (mFonts.size() >= MaxFonts) mFonts.clear();
    auto cache = std::make_unique<TFontCache>();
    cache->Key = Font;
    cache->Font = Font.ToQFont();
    mFont = cache.get();
    mFonts.push_back(std::move(cache));
    return *mFont;
}

const QFont& TCanvas::CurrentQFont() { return CurrentFontCache().Font; }

const QFontMetrics& TCanvas::Metrics()
{
    TFontCache& cache = CurrentFontCache();
    // Metrics are built once per cached font, against the device when there is one, so they use
    // the device's resolution.
    if (!cache.Metrics) cache.Metrics.emplace(mDevice ? QFontMetrics(cache.Font, mDevice) : QFontMetrics(cache.Font));
    return *cache.Metrics;
}

void TCanvas::UseFont()
{
    // CurrentQFont comes first because switching fonts there clears mFontHeld.
    const QFont& font = CurrentQFont();
    if (mFontHeld) return;
    mPainter->setFont(font);
    mFontHeld = true;
}

QPainter& TCanvas::Painter()
{
    // Shared one-pixel image for a canvas that has no usable device; the canvas stays on it until
    // SetDevice is called again.
    static QImage dummy(1, 1, QImage::Format_RGB32);
    QPainter* p = Begin();
    if (!p) {
        // No device: give a painter on a throwaway image so callers need no test.
        SetDevice(&dummy);
        p = Begin();
    }
    // The canvas's pen, brush, mode and font are handed over before the caller draws.
    UseShapePen();
    UseShapeBrush();
    UsePenMode();
    UseFont();
    // The caller may change the painter directly, so nothing that was handed to it can be trusted
    // afterwards.
    ForgetPainterState();
    return *p;
}

// ---- dirty record and clip -------------------------------------------------------------------

void TCanvas::Touch(const TRect& r)
{
    // Areas outside the device or the clip cannot change, so they are never recorded.
    TRect t = TRect::Intersect(r, mBounds);
    if (mClipped) t = TRect::Intersect(t, mClip);
    mDirty = TRect::Union(mDirty, t);
}

void TCanvas::TouchQ(const QRect& r) { Touch(TRect::fromQRect(r)); }

void TCanvas::TouchShape(int left, int top, int right, int bottom)
{
    Normalize(left, top, right, bottom);
    // Wide pens are stroked centred on the outline with round caps, so the box grows by half the
    // width plus one. Example: width 5 gives 3 on each side; widths 0 and 1 give 0.
    const int m = Pen.Width > 1 ? Pen.Width / 2 + 1 : 0;
    Touch(TRect(left - m, top - m, right + m, bottom + m));
}

// Returns the area drawn since the last call and starts a new, empty record.
TRect TCanvas::TakeDirtyRect()
{
    const TRect r = mDirty;
    mDirty = TRect();
    return r;
}

void TCanvas::SetClipRect(const TRect& r)
{
    // An empty rectangle means no clip at all.
    if (r.IsEmpty()) {
        ClearClipRect();
        return;
    }
    mClip = r;
    mClipped = true;
    // Without an open painter, Begin applies the stored clip later.
    if (mPainter) mPainter->setClipRect(r.toQRect());
}

void TCanvas::ClearClipRect()
{
    mClipped = false;
    mClip = TRect();
    if (mPainter) mPainter->setClipping(false);
}

// ---- lines and shapes ------------------------------------------------------------------------

void TCanvas::MoveTo(int x, int y) { mPenPos = TPoint(x, y); }

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = mPenPos;
    // The pen position moves even when nothing is drawn.
    mPenPos = TPoint(x, y);
    if (!PenVisible() || !Begin()) return;
    UseShapePen();
    UsePenMode();
    StrokeLine(from.x, from.y, x, y);
    // The +1 makes the inclusive far pixel part of the box, whose right and bottom are exclusive.
    TouchShape(std::min(from.x, x), std::min(from.y, y), std::max(from.x, x) + 1, std::max(from.y, y) + 1);
}

void TCanvas::StrokeLine(int x0, int y0, int x1, int y1)
{
    // Dashed, dotted and wide lines go to Qt unchanged; only thin solid lines are stepped by hand.
    const bool thin = Pen.Width <= 1 && (Pen.Style == TPenStyle::psSolid || Pen.Style == TPenStyle::psInsideFrame);
    if (!thin) {
        mPainter->drawLine(x0, y0, x1, y1);
        return;
    }
    // Qt leaves out the lower-right end of a thin line whichever way it runs; GDI always
    // leaves out the end point, and a raster operation needs each pixel exactly once.
    if (x0 == x1 && y0 == y1) return;
    const QColor color = mPainter->pen().color();
    if (y0 == y1) {
        // Left to right covers x0 up to x1 - 1; right to left covers x1 + 1 up to x0. Example:
        // from 5 to 2 fills 3, 4 and 5.
        const int l = x0 < x1 ? x0 : x1 + 1, r = x0 < x1 ? x1 : x0 + 1;
        mPainter->fillRect(QRect(l, y0, r - l, 1), color);
        return;
    }
    if (x0 == x1) {
        const int t = y0 < y1 ? y0 : y1 + 1, b = y0 < y1 ? y1 : y0 + 1;
        mPainter->fillRect(QRect(x0, t, 1, b - t), color);
        return;
    }
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // n pixels are drawn, the start included and the end left out. Example: (0,0) to (3,1) gives
    // dx 3, dy 1, err 1; the steps visit (0,0), (1,0), (2,1), and (3,1) is never drawn.
    const int n = std::max(dx, dy);
    // Only the dots that can show are handed to the painter: a long line across a large sheet
    // mostly runs outside the window.
    const bool plain = mPainter->worldTransform().isIdentity();
    TRect visible(0, 0, mDevice->width(), mDevice->height());
    if (mClipped) visible = TRect::Intersect(visible, mClip);
    // Standard integer Bresenham; err starts at half the major axis so that the minor steps fall
    // in the middle.
    int err = (dx > dy ? dx : -dy) / 2;
    int x = x0, y = y0;
    auto step = [&] {
        const int e = err;
        if (e > -dx) { err -= dy; x += sx; }
        if (e < dy) { err += dx; y += sy; }
    };
    // An opaque line painted over a 32-bit image goes straight into its pixels: handing the
    // painter thousands of single dots costs far more than the dots themselves.
    if (QRgb* pixels = DirectPixels(plain, color)) {
        // The stride is counted in 32-bit pixels, not bytes, because pixels is a QRgb pointer.
        const qsizetype stride = static_cast<const QImage*>(mDevice)->bytesPerLine() / qsizetype(sizeof(QRgb));
        const QRgb value = color.rgba();
        for (int i = 0; i < n; ++i, step())
            if (visible.Contains(x, y)) pixels[qsizetype(y) * stride + x] = value;
        return;
    }
    QPolygon dots;
    // Only a hint: with a plain transform the dots kept are bounded by the visible area rather
    // than the line length.
    dots.reserve(plain ? std::min(n, visible.Width() + visible.Height()) : n);
    for (int i = 0; i < n; ++i, step())
        if (!plain || visible.Contains(x, y)) dots.append(QPoint(x, y));
    mPainter->drawPoints(dots);
}

QRgb* TCanvas::DirectPixels(bool plain, const QColor& color)
{
    // An opaque colour has the same value in RGB32 and in premultiplied ARGB32, so it can be
    // written unchanged into either format.
    if (!plain || color.alpha() != 255 || mDevice->devType() != QInternal::Image) return nullptr;
    // A raster-op mode or partial opacity must go through the painter, which combines the colour
    // with the destination.
    if (mPainter->compositionMode() != QPainter::CompositionMode_SourceOver || mPainter->opacity() != 1.0) return nullptr;
    // Only the canvas's own clip (which the dots are cut to) may be in force.
    if (mPainter->hasClipping() && !mClipped) return nullptr;
    auto* image = static_cast<QImage*>(mDevice);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) return nullptr;
    // The raster engine draws at once into the image's own pixels, which are not shared while
    // it paints, so writing them here keeps the order of everything drawn.
    return reinterpret_cast<QRgb*>(image->bits());
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    // Each segment leaves out its end, which is the next segment's start, so joints are drawn once
    // and the last point is not drawn at all.
    if (points.size() < 2 || !PenVisible() || !Begin()) return;
    UseShapePen();
    UsePenMode();
    int l = points[0].x, t = points[0].y, r = l, b = t;
    for (size_t i = 1; i < points.size(); ++i) {
        StrokeLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
        l = std::min(l, points[i].x);
        t = std::min(t, points[i].y);
        r = std::max(r, points[i].x);
        b = std::max(b, points[i].y);
    }
    TouchShape(l, t, r + 1, b + 1);
}

template <typename Fill, typename Outline> void TCanvas::DrawShape(Fill fill, Outline outline)
{
    const bool pen = PenVisible();
    const bool brush = BrushVisible();
    if (!pen && !brush) return;
    UsePenMode();
    // Only modes that combine with the destination count as raster operations; copy, black and
    // white simply overwrite.
    const bool rop = mRasterOps && Pen.Mode != TPenMode::pmCopy && Pen.Mode != TPenMode::pmBlack &&
                     Pen.Mode != TPenMode::pmWhite;
    // Without a raster operation, overlapping fill and outline pixels do no harm.
    if (pen && brush && !rop) {
        // Plain copy: one call, the outline painted over the fill.
        UseShapePen();
        UseShapeBrush();
        outline(false);
        return;
    }
    // A raster operation must touch each pixel once: the fill keeps off the outline.
    if (brush) {
        UseNoPen();
        UseShapeBrush();
        // The flag tells the fill that an outline follows, so Rectangle's fill can stay inside it.
        fill(pen);
    }
    if (pen) {
        UseShapePen();
        UseNoBrush();
        outline(true);
    }
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    if (points.size() < 2 || !Begin()) return;
    QPolygon poly;
    poly.reserve(static_cast<int>(points.size()));
    for (const TPoint& p : points) poly << p.toQPoint();
    DrawShape([&](bool) { mPainter->drawPolygon(poly); }, [&](bool) { mPainter->drawPolygon(poly); });
    const QRect b = poly.boundingRect();
    // QRect's right and bottom are inclusive, hence +1 for the exclusive box.
    TouchShape(b.left(), b.top(), b.right() + 1, b.bottom() + 1);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    Normalize(left, top, right, bottom);
    // A box less than one pixel wide or high draws nothing.
    if (right - left < 1 || bottom - top < 1 || !Begin()) return;
    if (!PenVisible()) {
        // GDI: without a pen the filled box is one pixel smaller in each direction.
        if (BrushVisible()) {
            UsePenMode();
            UseNoPen();
            UseShapeBrush();
            mPainter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        }
        TouchShape(left, top, right, bottom);
        return;
    }
    const int w = Pen.Width;
    auto outline = [&](bool) {
        if (w <= 1) {
            // A cosmetic one-pixel pen on a box one smaller covers the columns from left up to
            // right - 1.
            mPainter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        } else if (Pen.Style == TPenStyle::psInsideFrame) {
            // The stroke is centred half the width inside, so it stays within the box. Example:
            // box 0 to 10, width 4 gives the rectangle from 2 to 8, whose stroke spans 0 to 10.
            mPainter->drawRect(QRectF(left + w / 2.0, top + w / 2.0, right - left - w, bottom - top - w));
        } else {
            // Centred on the outer pixels' centres, a wide pen also spreads outside the box;
            // TouchShape's margin covers that.
            mPainter->drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
        }
    };
    auto fill = [&](bool withOutline) {
        // Inset past the outline: plain width 4 gives 2, inside-frame width 4 gives 4, and width 1
        // gives 1.
        const int in = withOutline ? std::max(1, w / 2 + (Pen.Style == TPenStyle::psInsideFrame ? w / 2 : 0)) : 0;
        const QRect r(left + in, top + in, right - left - 2 * in, bottom - top - 2 * in);
        if (r.width() > 0 && r.height() > 0) mPainter->fillRect(r, mPainter->brush());
    };
    DrawShape(fill, outline);
    TouchShape(left, top, right, bottom);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    Normalize(left, top, right, bottom);
    if (right - left < 1 || bottom - top < 1 || !Begin()) return;
    const QRect r(left, top, right - left - 1, bottom - top - 1);
    // Qt takes radii, while the arguments are the full width and height of the corner ellipse.
    auto draw = [&](bool) { mPainter->drawRoundedRect(r, ellipseWidth / 2.0, ellipseHeight / 2.0); };
    DrawShape(draw, draw);
    TouchShape(left, top, right, bottom);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    Normalize(left, top, right, bottom);
    if (right - left < 1 || bottom - top < 1 || !Begin()) return;
    // Right and bottom are exclusive, so the inclusive QRect is one smaller.
    const QRect r(left, top, right - left - 1, bottom - top - 1);
    auto draw = [&](bool) { mPainter->drawEllipse(r); };
    DrawShape(draw, draw);
    TouchShape(left, top, right, bottom);
}

void TCanvas::DrawArcShape(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Normalize(x1, y1, x2, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1 || !Begin()) return;
    const QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    const double cx = box.center().x(), cy = box.center().y();
    const double start = EllipseAngle(cx, cy, box.width() / 2, box.height() / 2, x3, y3);
    const double end = EllipseAngle(cx, cy, box.width() / 2, box.height() / 2, x4, y4);
    double span = end - start;
    while (span <= 0) span += 360; // counter-clockwise; equal rays give the whole ellipse
    // Qt counts angles in sixteenths of a degree. Example: rays at 45 and 135 degrees give a start
    // of 720 and a span of 1440.
    const int a = static_cast<int>(std::lround(start * 16));
    const int s = static_cast<int>(std::lround(span * 16));
    if (kind == 0) {
        // An arc is outline only, so without a pen it draws nothing and records nothing.
        if (!PenVisible()) return;
        UseShapePen();
        UseNoBrush();
        UsePenMode();
        mPainter->drawArc(box, a, s);
    } else {
        auto draw = [&](bool) { mPainter->drawPie(box, a, s); };
        DrawShape(draw, draw);
    }
    TouchShape(x1, y1, x2, y2);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    DrawArcShape(0, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    DrawArcShape(1, x1, y1, x2, y2, x3, y3, x4, y4);
}

// ---- fills -----------------------------------------------------------------------------------

void TCanvas::FillBrushRect(const QRect& r)
{
    // Uses the brush directly rather than the painter's brush state, so the held brush is left
    // unchanged; needs an open painter.
    if (Brush.Style == TBrushStyle::bsClear || r.isEmpty()) return;
    const QColor color = ToQColor(Brush.Color);
    if (Brush.Style == TBrushStyle::bsSolid) mPainter->fillRect(r, color);
    else mPainter->fillRect(r, QBrush(color, ToQtBrushStyle(Brush.Style)));
}

void TCanvas::FillRect(const TRect& r)
{
    if (r.IsEmpty() || !Begin()) return;
    // Fills ignore the pen mode.
    UseCopyMode();
    FillBrushRect(r.toQRect());
    Touch(r);
}

void TCanvas::FrameRect(const TRect& r)
{
    if (r.IsEmpty() || !Begin()) return;
    UseCopyMode();
    const int w = r.Width(), h = r.Height();
    // Each border pixel is filled once: the top row, the bottom row when there are two rows or
    // more, then the sides without their corners.
    FillBrushRect(QRect(r.Left, r.Top, w, 1));
    if (h > 1) FillBrushRect(QRect(r.Left, r.Bottom - 1, w, 1));
    if (h > 2) {
        FillBrushRect(QRect(r.Left, r.Top + 1, 1, h - 2));
        if (w > 1) FillBrushRect(QRect(r.Right - 1, r.Top + 1, 1, h - 2));
    }
    Touch(r);
}

void TCanvas::DrawFocusRect(const TRect& r)
{
    if (r.IsEmpty() || !Begin()) return;
    // Every other pixel of the frame, walked once clockwise, so no pixel is inverted twice.
    QPolygon dots;
    int n = 0;
    auto add = [&](int x, int y) {
        if ((n++ & 1) == 0) dots << QPoint(x, y);
    };
    for (int x = r.Left; x < r.Right; ++x) add(x, r.Top);
    for (int y = r.Top + 1; y < r.Bottom; ++y) add(r.Right - 1, y);
    if (r.Height() > 1)
        for (int x = r.Right - 2; x >= r.Left; --x) add(x, r.Bottom - 1);
    if (r.Width() > 1)
        for (int y = r.Bottom - 2; y > r.Top; --y) add(r.Left, y);
    QPen pen(Qt::black);
    pen.setWidth(1);
    pen.setCosmetic(true);
    mPainter->setPen(pen);
    // The pen was set here directly, so the next shape call must set its own pen again.
    mPenUse = PenUse::Unknown;
    // Inverting the destination means a second call erases the first; without raster ops black
    // dots are drawn instead.
    SetComposition(mRasterOps ? QPainter::RasterOp_NotDestination : QPainter::CompositionMode_SourceOver);
    mPainter->drawPoints(dots);
    Touch(r);
}

// ---- text ------------------------------------------------------------------------------------

int TCanvas::TextWidth(const QString& text)
{
    if (text.isEmpty()) return 0;
    const QFontMetrics& fm = Metrics();
    QHash<QString, int>& widths = mFont->Widths;
    // Widths are cached per font and text; the cache is dropped whole at 8192 entries.
    if (const auto it = widths.constFind(text); it != widths.constEnd()) return *it;
    if (widths.size() >= 8192) widths.clear();
    const int w = fm.horizontalAdvance(text);
    widths.insert(text, w);
    return w;
}

int TCanvas::TextHeight(const QString&)
{
    const QFontMetrics& fm = Metrics();
    return fm.ascent() + fm.descent();
}

int TCanvas::FontAscent() { return Metrics().ascent(); }
int TCanvas::FontDescent() { return Metrics().descent(); }

int TCanvas::FontInternalLeading()
{
    const QFontMetrics& fm = Metrics();
    // Clamped so that the result is never negative.
    return std::max(0, fm.ascent() + fm.descent() - mFont->Font.pixelSize());
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    const int w = TextWidth(text);
    // The position advances past the text even when nothing is drawn.
    mPenPos = TPoint(x + w, y);
    if (text.isEmpty() || !Begin()) return;
    const QFontMetrics& fm = Metrics();
    const int h = fm.ascent() + fm.descent();
    UseCopyMode();
    // The background is filled with the brush; bsClear leaves it untouched.
    FillBrushRect(QRect(x, y, w, h));
    UseFont();
    UseTextPen(Font.Color);
    // y is the top of the text, so the baseline lies one ascent lower.
    mPainter->drawText(x, y + fm.ascent(), text);
    // Italic and some glyphs reach past their advance.
    const int overhang = Font.Style.Italic ? h / 3 : 2;
    Touch(TRect(x - overhang, y, x + w + overhang, y + h));
}

void TCanvas::TextRect(const TRect& r, int x, int y, const QString& text)
{
    if (!Begin()) return;
    const QFontMetrics& fm = Metrics();
    const int w = TextWidth(text);
    const int h = fm.ascent() + fm.descent();
    UseCopyMode();
    // The background is cut to the canvas clip as well as to r.
    TRect cut = mClipped ? TRect::Intersect(r, mClip) : r;
    if (cut.IsEmpty()) return;
    FillBrushRect(cut.toQRect());
    if (!text.isEmpty()) {
        // Clip only when the text's box does not already fit.
        const bool fits = x >= r.Left && y >= r.Top && x + w <= r.Right && y + h <= r.Bottom;
        if (!fits) mPainter->setClipRect(cut.toQRect());
        UseFont();
        UseTextPen(Font.Color);
        mPainter->drawText(x, y + fm.ascent(), text);
        if (!fits) {
            // The temporary clip is replaced by the canvas's own clip, or by none.
            if (mClipped) mPainter->setClipRect(mClip.toQRect());
            else mPainter->setClipping(false);
        }
    }
    Touch(cut);
}

void TCanvas::TextOutRotated(int x, int y, const QString& text, int escapement)
{
    if (text.isEmpty() || !Begin()) return;
    const QFontMetrics& fm = Metrics();
    const int w = TextWidth(text);
    const int h = fm.ascent() + fm.descent();
    QTransform t;
    t.translate(x, y);
    // The escapement is in tenths of a degree: 900 turns the text a quarter counter-clockwise,
    // which is -90 in Qt.
    t.rotate(-escapement / 10.0); // GDI turns counter-clockwise, Qt clockwise
    UseCopyMode();
    mPainter->setWorldTransform(t);
    FillBrushRect(QRect(0, 0, w, h));
    UseFont();
    UseTextPen(Font.Color);
    mPainter->drawText(0, fm.ascent(), text);
    // The transform is dropped so that later drawing is not rotated.
    mPainter->setWorldTransform(QTransform());
    // The box is widened for overhang and rounding before it is mapped to device coordinates.
    TouchQ(t.mapRect(QRect(-2, 0, w + 4, h)).adjusted(-1, -1, 1, 1));
}

// ---- pictures and pixels ---------------------------------------------------------------------

QImage TCanvas::TransparentImage(const TBitmap& bitmap)
{
    const QImage& src = bitmap.Image;
    TColor key = bitmap.TransparentColor;
    if (key == clNone || key == clDefault) // automatic: the bottom-left pixel's colour
        key = FromQColor(QColor(src.pixel(0, src.height() - 1)));
    key = ColorToRGB(key);
    // The last masked image is reused while the same source and colour come again, so repeated
    // draws of a bitmap mask it once.
    if (mMaskedKey == src.cacheKey() && mMaskedColor == key && !mMasked.isNull()) return mMasked;
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only the RGB bits are compared; matching pixels become 0, which is fully transparent in
    // premultiplied ARGB.
    const QRgb rgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0x00FFFFFFu;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == rgb) line[x] = 0;
    }
    mMaskedKey = src.cacheKey();
    mMaskedColor = key;
    mMasked = img;
    return img;
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap)
{
    if (bitmap.Empty()) return;
    if (bitmap.Transparent) Draw(x, y, TransparentImage(bitmap));
    else Draw(x, y, bitmap.Image);
}

void TCanvas::Draw(int x, int y, const QImage& image)
{
    if (image.isNull() || !Begin()) return;
    UseCopyMode();
    mPainter->drawImage(x, y, image);
    // The whole image is recorded; Touch cuts it to the bounds and the clip.
    Touch(TRect(x, y, x + image.width(), y + image.height()));
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap& bitmap)
{
    if (bitmap.Empty()) return;
    if (bitmap.Transparent) StretchDraw(r, TransparentImage(bitmap));
    else StretchDraw(r, bitmap.Image);
}

void TCanvas::StretchDraw(const TRect& r, const QImage& image)
{
    if (image.isNull() || r.IsEmpty() || !Begin()) return;
    UseCopyMode();
    mPainter->drawImage(r.toQRect(), image);
    Touch(r);
}

const QImage* TCanvas::SourceImage() const
{
    // Only image devices can be read back; other devices yield nothing to copy or sample.
    if (!mDevice || mDevice->devType() != QInternal::Image) return nullptr;
    return static_cast<const QImage*>(mDevice);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect)
{
    const QImage* src = source.SourceImage();
    if (!src || dest.IsEmpty() || sourceRect.IsEmpty() || !Begin()) return;
    // The raster engine paints straight into the image, so the source can be read while it is open;
    // a copy of the part keeps an overlapping copy within one image correct.
    const QImage part = src->copy(sourceRect.toQRect());
    // Source mode copies the pixels as they are instead of blending; drawImage stretches the part
    // to dest.
    UseCopyMode(QPainter::CompositionMode_Source);
    mPainter->drawImage(dest.toQRect(), part);
    Touch(dest);
}

TColor TCanvas::Pixel(int x, int y)
{
    const QImage* img = SourceImage();
    // Outside the image, or without an image device, the result is clNone.
    if (!img || !img->valid(x, y)) return clNone;
    const QRgb p = img->pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (!Begin()) return;
    // Source mode writes the exact colour, whatever the pen mode is.
    UseCopyMode(QPainter::CompositionMode_Source);
    mPainter->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    Touch(TRect(x, y, x + 1, y + 1));
}
