/*
 * Draws for metafile playback: the record readers set fields of the state S and call the
 * primitives here. Each primitive builds a QPainterPath or a text frame in logical units, maps it
 * through the world, page and device-to-target transforms, and then paints it. With no painter, it
 * widens Bounds by the mapped box instead. Objects live in a table whose size is fixed at
 * construction. Selecting an object copies its pen, brush or font into S, and SaveDC pushes whole
 * copies of S, up to a cap.
 */
#include "Metafile_dc.h"

#include "CodePage.h"
#include "Errors.h"
#include "TFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace metafile {

namespace {

// Saves beyond this many are dropped, so a stream of SaveDC records cannot grow memory without
// limit.
constexpr int MaxSavedStates = 1024;
constexpr double MaxFontPixels = 4000; // a corrupt height must not make giant glyphs
// Em size used when the font height is 0, before it is scaled to target pixels.
constexpr double DefaultFontHeight = 16;

// Length of a mapped unit vector, which is the scale factor along that axis.
double Len(QPointF v) { return std::hypot(v.x(), v.y()); }

} // namespace

TBytes TBytes::Sub(qint64 off, qint64 len) const
{
    // An offset past the end gives an empty view, and a length that runs past the end is cut back:
    // with N 10, off 8 and len 5 the view holds 2 bytes.
    if (off < 0 || off > N) return {};
    len = std::clamp<qint64>(len, 0, N - off);
    return TBytes(Data() + off, static_cast<qsizetype>(len));
}

float TBytes::F32(qint64 off) const
{
    // Reinterprets the little-endian bits as a float through memcpy; an out-of-range read gives 0
    // bits, which is 0.0f.
    const quint32 bits = U32(off);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

QColor TBytes::Color(qint64 off) const
{
    // COLORREF bytes are red, green and blue in that order; the byte at off + 3 is never read.
    return QColor(U8(off), U8(off + 1), U8(off + 2));
}

TMetaDC::TMetaDC(QPainter* painter, const QTransform& deviceToTarget, double devPerMM, int tableSize)
    : P(painter), DevToTarget(deviceToTarget), DevPerMM(devPerMM > 0 ? devPerMM : 96 / 25.4),
      Table(static_cast<size_t>(std::clamp(tableSize, 0, 65536)))
{
}

// ---- Objects ------------------------------------------------------------------------------

void TMetaDC::AddObject(const TGdiObject& obj)
{
    // Scans from slot 0 for the first free slot; when every slot is taken, the object is dropped.
    for (auto& slot : Table)
        if (slot.Kind == TGdiObject::TKind::None) {
            slot = obj;
            return;
        }
}

void TMetaDC::SetObject(qint64 index, const TGdiObject& obj)
{
    // Overwrites whatever the slot holds, without checking that it was free.
    if (index >= 0 && index < static_cast<qint64>(Table.size())) Table[static_cast<size_t>(index)] = obj;
}

void TMetaDC::SelectObject(qint64 index)
{
    if (index < 0 || index >= static_cast<qint64>(Table.size())) return;
    const TGdiObject& obj = Table[static_cast<size_t>(index)];
    // Copies the settings into S, so deleting or replacing the slot later leaves the selection as
    // it is; an empty or Other slot changes nothing.
    switch (obj.Kind) {
    case TGdiObject::TKind::Pen: S.Pen = obj.Pen; break;
    case TGdiObject::TKind::Brush: S.Brush = obj.Brush; break;
    case TGdiObject::TKind::Font: S.Font = obj.Font; break;
    default: break;
    }
}

void TMetaDC::DeleteObject(qint64 index)
{
    // A reset slot has Kind None, which makes it free again for AddObject.
    if (index >= 0 && index < static_cast<qint64>(Table.size())) Table[static_cast<size_t>(index)] = TGdiObject();
}

void TMetaDC::SelectStock(int n)
{
    // Each stock pen or brush replaces the whole logical object, so width, hatch and pattern
    // return to their defaults.
    auto brush = [this](int style, QColor c) {
        S.Brush = TLogBrush();
        S.Brush.Style = style;
        S.Brush.Color = c;
    };
    auto pen = [this](int style, QColor c) {
        S.Pen = TLogPen();
        S.Pen.Style = style;
        S.Pen.Color = c;
    };
    switch (n) {
    case 0: brush(BS_SOLID, Qt::white); break;
    case 1: brush(BS_SOLID, QColor(192, 192, 192)); break;
    case 2: brush(BS_SOLID, QColor(128, 128, 128)); break;
    case 3: brush(BS_SOLID, QColor(64, 64, 64)); break;
    case 4: brush(BS_SOLID, Qt::black); break;
    case 5: brush(BS_NULL, Qt::black); break;
    case 6: pen(0, Qt::white); break;
    case 7: pen(0, Qt::black); break;
    case 8: pen(PS_NULL, Qt::black); break;
    // Stock fonts reset the whole font; 10, 11 and 16 also get a monospace face.
    case 10: case 11: case 12: case 13: case 14: case 16: case 17:
        S.Font = TLogFont();
        if (n == 10 || n == 11 || n == 16) S.Font.Face = QStringLiteral("monospace");
        break;
    case 18: brush(BS_SOLID, Qt::white); break;
    case 19: pen(0, Qt::black); break;
    default: break;
    }
}

void TMetaDC::SaveDC()
{
    if (static_cast<int>(Saved.size()) < MaxSavedStates) Saved.push_back(S);
}

void TMetaDC::RestoreDC(int n)
{
    const int count = static_cast<int>(Saved.size());
    // Negative n counts back from the newest save: with 3 saved, n = -1 gives index 2. Positive n
    // is 1-based, so n = 1 gives index 0.
    const int level = n < 0 ? count + n : n - 1; // index of the state to bring back
    if (level < 0 || level >= count) return;
    S = Saved[static_cast<size_t>(level)];
    // The restored state and every newer one are discarded, so RestoreDC(-1) pops exactly one
    // save.
    Saved.resize(static_cast<size_t>(level));
}

// ---- Mapping and attributes ---------------------------------------------------------------

QTransform TMetaDC::PageTransform() const
{
    double sx = 1, sy = 1;
    const double mm = DevPerMM;
    switch (S.MapMode) {
    // Fixed map modes scale by physical size and flip y so that up is positive: MM_LOMETRIC at 96
    // dpi gives 0.1 * 3.78, about 0.378 device units per logical unit.
    case MM_LOMETRIC: sx = 0.1 * mm; sy = -sx; break;
    case MM_HIMETRIC: sx = 0.01 * mm; sy = -sx; break;
    case MM_LOENGLISH: sx = 0.254 * mm; sy = -sx; break;
    case MM_HIENGLISH: sx = 0.0254 * mm; sy = -sx; break;
    case MM_TWIPS: sx = 25.4 / 1440 * mm; sy = -sx; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        // Viewport extent over window extent on each axis; a zero window extent falls back to 1
        // instead of dividing by zero.
        sx = S.WinExt.x() != 0 ? S.VpExt.x() / S.WinExt.x() : 1;
        sy = S.WinExt.y() != 0 ? S.VpExt.y() / S.WinExt.y() : 1;
        if (S.MapMode == MM_ISOTROPIC) {
            // Isotropic mapping keeps the smaller magnitude on both axes but each axis's own sign:
            // sx 2 and sy -0.5 become 0.5 and -0.5.
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default: break;
    }
    // A NaN, infinite or zero scale from corrupt extents resets to unit scale, which keeps the
    // transform invertible.
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0) sx = sy = 1;
    // Maps the window origin onto the viewport origin: device = VpOrg + (logical - WinOrg) *
    // scale.
    return QTransform(sx, 0, 0, sy, S.VpOrg.x() - S.WinOrg.x() * sx, S.VpOrg.y() - S.WinOrg.y() * sy);
}

QPen TMetaDC::MakePen(const QTransform& x) const
{
    const TLogPen& lp = S.Pen;
    // Only the low four bits are the line style; the cap and join bits are read separately below.
    const int style = lp.Style & PS_STYLE_MASK;
    if (style == PS_NULL) return Qt::NoPen;
    QPen pen(lp.Color);
    // Less than one target pixel wide is drawn one pixel wide, as GDI draws thin pens.
    const double scale = std::sqrt(std::abs(x.determinant()));
    if (lp.Cosmetic || lp.Width * scale < 1) {
        pen.setWidthF(0);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setWidthF(lp.Width);
        // Cap bits 0x100 and 0x200 and join bits 0x1000 and 0x2000 select the alternatives; zero
        // in either field means round.
        const int cap = lp.Style & 0xF00;
        const int join = lp.Style & 0xF000;
        pen.setCapStyle(cap == 0x100 ? Qt::SquareCap : cap == 0x200 ? Qt::FlatCap : Qt::RoundCap);
        pen.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
    }
    switch (style) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    return pen;
}

QBrush TMetaDC::MakeBrush() const
{
    const TLogBrush& lb = S.Brush;
    switch (lb.Style) {
    case BS_NULL: return Qt::NoBrush;
    case BS_HATCHED: {
        static const Qt::BrushStyle hatch[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                               Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // A hatch index outside 0..5 falls back to a solid fill in the brush colour.
        return QBrush(lb.Color, lb.Hatch >= 0 && lb.Hatch < 6 ? hatch[lb.Hatch] : Qt::SolidPattern);
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
        if (!lb.Pattern.isNull()) return QBrush(lb.Pattern);
        // A pattern brush whose bitmap could not be decoded paints mid grey rather than nothing.
        return QBrush(QColor(128, 128, 128));
    default: return QBrush(lb.Color);
    }
}

void TMetaDC::AddBounds(const QRectF& deviceRect)
{
    // A null Bounds means nothing has been gathered yet, so the first rectangle is taken as it is.
    Bounds = Bounds.isNull() ? deviceRect : Bounds.united(deviceRect);
}

void TMetaDC::Emit(const QPainterPath& path, bool fill, bool stroke)
{
    const QTransform x = Xform();
    if (!P) {
        AddBounds(x.map(path).boundingRect());
        return;
    }
    // The transform is set on every call because world and page mapping can change between
    // records; the pen width is judged against this same transform.
    P->setTransform(x);
    P->setPen(stroke ? MakePen(x) : QPen(Qt::NoPen));
    P->setBrush(fill ? MakeBrush() : QBrush(Qt::NoBrush));
    P->setBackground(S.BkColor);
    // Opaque mode lets Qt paint the background colour behind hatch patterns and dashed lines.
    P->setBackgroundMode(S.BkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    P->drawPath(path);
}

// ---- Primitives ---------------------------------------------------------------------------

void TMetaDC::LineTo(QPointF p)
{
    // The line runs from the old current position, which then moves to p.
    QPainterPath path(S.Cur);
    path.lineTo(p);
    S.Cur = p;
    Emit(path, false, true);
}

void TMetaDC::Rectangle(const QRectF& r)
{
    QPainterPath path;
    // Normalizing makes rectangles given with swapped corners draw the same way.
    path.addRect(r.normalized());
    Emit(path, true, true);
}

void TMetaDC::RoundRect(const QRectF& r, QSizeF corner)
{
    QPainterPath path;
    // The record gives the full size of the corner ellipse while Qt takes radii, so both are
    // halved.
    path.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    Emit(path, true, true);
}

void TMetaDC::Ellipse(const QRectF& r)
{
    QPainterPath path;
    path.addEllipse(r.normalized());
    Emit(path, true, true);
}

void TMetaDC::Arc(TArcKind kind, const QRectF& box, QPointF start, QPointF end)
{
    const QRectF r = box.normalized();
    // A degenerate box has no arc, and returning here avoids dividing by zero in the angle lambda.
    if (r.width() <= 0 || r.height() <= 0) return;
    const QPointF c = r.center();
    auto angle = [&](QPointF p) {
        // Angles are taken on the box scaled to a circle, with y negated so they grow
        // counter-clockwise as arcTo expects; the top centre point gives 90.
        return std::atan2(-(p.y() - c.y()) / r.height(), (p.x() - c.x()) / r.width()) * 180 / M_PI;
    };
    const double a1 = angle(start);
    const double a2 = angle(end);
    // GDI draws counter-clockwise on the device; a mirrored mapping turns that around.
    double sweep;
    if (Xform().determinant() > 0) {
        // The sweep lies in (0, 360], and equal start and end points give a full circle. For
        // example, a1 350 and a2 10 give fmod(380, 360) = 20.
        sweep = std::fmod(a2 - a1 + 720, 360);
        if (sweep <= 0) sweep += 360;
    } else {
        // A mirrored mapping sweeps clockwise instead, with values in [-360, 0).
        sweep = -std::fmod(a1 - a2 + 720, 360);
        if (sweep >= 0) sweep -= 360;
    }
    QPainterPath path;
    if (kind == Pie) {
        path.moveTo(c);
    } else if (kind == ArcTo) {
        path.moveTo(S.Cur); // arcTo joins the current position to the arc's start
    } else {
        // A plain arc or chord starts on the ellipse itself, so no line leads into it.
        path.arcMoveTo(r, a1);
    }
    path.arcTo(r, a1, sweep);
    // Closing adds the chord line, or the two radii of a pie back to the centre.
    if (kind == Pie || kind == Chord) path.closeSubpath();
    if (kind == ArcTo) S.Cur = path.currentPosition();
    const bool filled = kind == Chord || kind == Pie;
    Emit(path, filled, true);
}

void TMetaDC::Polygon(const QPolygonF& pts)
{
    if (pts.isEmpty()) return;
    QPainterPath path;
    path.addPolygon(pts);
    path.closeSubpath();
    // ALTERNATE maps to odd-even filling and WINDING to winding filling.
    path.setFillRule(S.PolyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    Emit(path, true, true);
}

void TMetaDC::Polyline(const QPolygonF& pts, bool toCur)
{
    if (pts.isEmpty()) return;
    QPolygonF all = pts;
    if (toCur) {
        // PolylineTo draws from the current position through every point and leaves the current
        // position at the last one.
        all.prepend(S.Cur);
        S.Cur = pts.last();
    }
    QPainterPath path;
    path.addPolygon(all);
    Emit(path, false, true);
}

void TMetaDC::PolyPolygon(const QList<QPolygonF>& polys)
{
    QPainterPath path;
    for (const QPolygonF& poly : polys) {
        path.addPolygon(poly);
        path.closeSubpath();
    }
    path.setFillRule(S.PolyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    Emit(path, true, true);
}

void TMetaDC::PolyPolyline(const QList<QPolygonF>& polys)
{
    QPainterPath path;
    // addPolygon starts a new subpath for each polyline, so no line joins one polyline to the
    // next.
    for (const QPolygonF& poly : polys) path.addPolygon(poly);
    Emit(path, false, true);
}

void TMetaDC::PolyBezier(const QPolygonF& pts, bool toCur)
{
    qsizetype i = 0;
    QPainterPath path(S.Cur);
    if (!toCur) {
        if (pts.isEmpty()) return;
        path = QPainterPath(pts[0]);
        i = 1;
    }
    // Points are taken in threes as control, control and end, and a trailing group of one or two
    // is ignored. With 7 points and no toCur, the path starts at pts[0] and has curves from 1..3
    // and 4..6.
    for (; i + 2 < pts.size(); i += 3) path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    if (toCur) S.Cur = path.currentPosition();
    Emit(path, false, true);
}

TGdiObject FontObject(TBytes r, qint64 off, int intSize)
{
    // Integer i is the i-th of the five fields, so indexes 1 and 3 are skipped.
    auto integer = [&](int i) { return intSize == 2 ? r.I16(off + i * 2) : r.I32(off + i * 4); };
    TGdiObject o;
    o.Kind = TGdiObject::TKind::Font;
    TLogFont& f = o.Font;
    f.Height = integer(0);
    f.Escapement = integer(2);
    f.Weight = integer(4);
    // The flag bytes follow the five integers, at off + 10 for 16-bit fields or off + 20 for
    // 32-bit fields.
    const qint64 flags = off + 5 * intSize;
    f.Italic = r.U8(flags);
    f.Underline = r.U8(flags + 1);
    f.StrikeOut = r.U8(flags + 2);
    f.CharSet = r.U8(flags + 3);
    return o;
}

QString DecodeCharSet(const QByteArray& bytes, int charSet)
{
    // Shift-JIS fonts, and the default character set of a Japanese system, use code page 932.
    // A picture is only shown, so without that converter the text is left out, not the picture.
    if (charSet == 128 || charSet == 1) {
        try {
            return DecodeWith(bytes, TextEncoding::CP932);
        } catch (const EMindtesError&) {
            return {};
        }
    }
    // Every other character set is read as Latin-1, one byte per character.
    return QString::fromLatin1(bytes);
}

void TMetaDC::TextOut(QPointF ref, const QString& text, const QList<double>& dx, unsigned options,
                      const QRectF& rect)
{
    const QTransform x = Xform();
    // ETO_OPAQUE fills the rectangle with the background colour even when there is no text.
    if ((options & ETO_OPAQUE) && !rect.isEmpty()) {
        if (P) {
            P->setTransform(x);
            P->fillRect(rect.normalized(), S.BkColor);
        } else {
            AddBounds(x.mapRect(rect.normalized()));
        }
    }
    if (text.isEmpty()) return;
    const bool updateCp = S.TextAlign & TA_UPDATECP;
    // With TA_UPDATECP the record's reference point is ignored and the current position is used.
    if (updateCp) ref = S.Cur;

    // Text is drawn upright in its own frame: origin at the reference point, target pixels.
    const QPointF origin = x.map(ref);
    // The mapped unit vectors give the scale and rotation at the reference point. sy sets the font
    // size, and sx/sy later stretches the glyphs.
    const QPointF ax = x.map(ref + QPointF(1, 0)) - origin;
    const QPointF ay = x.map(ref + QPointF(0, 1)) - origin;
    const double sx = Len(ax), sy = Len(ay);
    if (sx <= 0 || sy <= 0) return;

    QFont font;
    // The face is looked up without a leading '@'.
    if (!S.Font.Face.isEmpty()) font.setFamily(InstalledFamily(S.Font.Face.startsWith(u'@') ? S.Font.Face.mid(1) : S.Font.Face));
    // Weight 0 means the default 400; other weights are clamped to 100..900.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(S.Font.Weight == 0 ? 400 : S.Font.Weight, 100, 900)));
    font.setItalic(S.Font.Italic);
    font.setUnderline(S.Font.Underline);
    font.setStrikeOut(S.Font.StrikeOut);
    double em = S.Font.Height < 0 ? -S.Font.Height : S.Font.Height;
    if (em == 0) em = DefaultFontHeight;
    if (S.Font.Height > 0) { // cell height: ascent plus descent
        font.setPixelSize(100);
        const QFontMetricsF probe(font);
        // A positive height is a cell height, so the face is measured at 100 px to convert it to
        // an em size. A cell of 20 with a measured height of 125 gives an em of 16.
        if (probe.height() > 0) em *= 100 / probe.height();
    }
    const double px = em * sy;
    // Text under one pixel is not drawn, and isfinite catches NaN and infinite sizes.
    if (px < 1 || px > MaxFontPixels || !std::isfinite(px)) return;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    const QFontMetricsF fm(font);

    double width = 0;
    // Explicit advances set the width, scaled to target pixels like the font; without them the
    // font's own advance is used.
    if (!dx.isEmpty())
        for (double d : dx) width += d * sy;
    else
        width = fm.horizontalAdvance(text);
    double left = 0;
    // TA_CENTER (6) contains the TA_RIGHT bit, so it is tested as a whole before TA_RIGHT alone.
    if ((S.TextAlign & TA_CENTER) == TA_CENTER) left = -width / 2;
    else if (S.TextAlign & TA_RIGHT) left = -width;
    // The default alignment is top, so the baseline sits one ascent below the reference point.
    // TA_BASELINE (24) contains TA_BOTTOM's bit and is tested first.
    double base = fm.ascent();
    if ((S.TextAlign & TA_BASELINE) == TA_BASELINE) base = 0;
    else if (S.TextAlign & TA_BOTTOM) base = -fm.descent();

    const bool rotated = std::abs(ax.y()) > 1e-9 || S.Font.Escapement != 0;
    // Escapement is in tenths of a degree counter-clockwise, while Qt's rotate turns clockwise on
    // a y-down device, so it is subtracted.
    const double angle = (rotated ? std::atan2(ax.y(), ax.x()) * 180 / M_PI : 0) - S.Font.Escapement / 10.0;
    QTransform frame;
    frame.translate(origin.x(), origin.y());
    frame.rotate(angle);
    // Glyphs are sized by sy, so scaling x by sx/sy restores the mapping's aspect ratio.
    frame.scale(sx / sy, 1);
    const QRectF box(left, base - fm.ascent(), width, fm.height());

    // Left- or right-aligned text moves the current position by its width in logical units;
    // centered text leaves it where it was.
    if (updateCp && (S.TextAlign & TA_CENTER) != TA_CENTER)
        S.Cur.rx() += ((S.TextAlign & TA_RIGHT) ? -1 : 1) * width / sy;
    if (!P) {
        AddBounds(frame.mapRect(box));
        return;
    }
    P->save();
    if ((options & ETO_CLIPPED) && !rect.isEmpty()) {
        QPainterPath clip;
        clip.addRect(rect.normalized());
        // The clip rectangle is mapped with the record's transform, not the text frame set next,
        // and is then fixed in device space.
        P->setTransform(QTransform());
        P->setClipPath(x.map(clip), Qt::IntersectClip);
    }
    P->setTransform(frame);
    // Opaque background mode fills only the text box, unless ETO_OPAQUE has already filled the
    // whole rectangle.
    if (S.BkMode == OPAQUE && !(options & ETO_OPAQUE)) P->fillRect(box, S.BkColor);
    P->setFont(font);
    P->setPen(S.TextColor);
    if (dx.isEmpty()) {
        P->drawText(QPointF(left, base), text);
    } else {
        double pos = left;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // With advances, each UTF-16 unit is placed on its own, but a surrogate pair is drawn
            // as one glyph and moved by both of its entries.
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            P->drawText(QPointF(pos, base), text.mid(i, n));
            for (qsizetype k = 0; k < n; ++k) pos += dx.value(i + k) * sy;
            i += n - 1;
        }
    }
    P->restore();
}

void TMetaDC::StretchBlt(const QRectF& dest, const QImage& img, QRectF src, quint32 rop)
{
    if (img.isNull() || dest.width() == 0 || dest.height() == 0) return;
    const QTransform x = Xform();
    if (!P) {
        AddBounds(x.mapRect(dest.normalized()));
        return;
    }
    // The source is cut to the image, so a part lying wholly outside it draws nothing.
    src = src.intersected(QRectF(img.rect()));
    if (src.isEmpty()) return;
    // A negative extent mirrors the picture.
    const QImage part = img.copy(src.toAlignedRect()).mirrored(dest.width() < 0, dest.height() < 0);
    P->save();
    P->setTransform(x);
    P->setRenderHint(QPainter::SmoothPixmapTransform);
    // Only these four raster operations map to Qt composition modes; any other code draws as a
    // plain copy.
    switch (rop) {
    case 0x008800C6: P->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break; // SRCAND
    case 0x00EE0086: P->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;  // SRCPAINT
    case 0x00660046: P->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break; // SRCINVERT
    case 0x00330008: P->setCompositionMode(QPainter::RasterOp_NotSource); break;            // NOTSRCCOPY
    default: break;
    }
    P->drawImage(dest.normalized(), part);
    P->restore();
}

void TMetaDC::PatBlt(const QRectF& dest, quint32 rop)
{
    const QTransform x = Xform();
    if (!P) {
        AddBounds(x.mapRect(dest.normalized()));
        return;
    }
    QBrush brush;
    // Raster operations other than these three draw nothing.
    switch (rop) {
    case 0x00000042: brush = QBrush(Qt::black); break; // BLACKNESS
    case 0x00FF0062: brush = QBrush(Qt::white); break; // WHITENESS
    case 0x00F00021: brush = MakeBrush(); break;       // PATCOPY
    default: return;
    }
    P->setTransform(x);
    P->fillRect(dest.normalized(), brush);
}

} // namespace metafile
