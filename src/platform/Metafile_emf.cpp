// Enhanced metafile (.emf) records.
#include "Metafile.h"

#include "Metafile_dc.h"

#include <QPainter>
#include <cmath>
#include <limits>

using namespace metafile;

namespace {

// The header record must carry this value at byte offset 40, or LoadEmf refuses the data.
constexpr quint32 EmfSignature = 0x464D4520; // " EMF"
// This is the smallest header record accepted. LoadEmf reads header fields up to byte 87, so a
// shorter header would leave them outside the record.
constexpr qint64 EmfHeaderMin = 88;

/** True when v converts to int without leaving its range. */
bool FitsInt(double v)
{
    // A NaN fails both comparisons, so it counts as not fitting.
    return v >= double(std::numeric_limits<int>::min()) && v <= double(std::numeric_limits<int>::max());
}
// This is the high bit of the object index in a select record. When it is set, the remaining bits
// name a stock object instead of an object table slot.
constexpr quint32 StockFlag = 0x80000000;

// These are record type codes, read from the first 32-bit word of each record. Only the header,
// the end record and the types PlayRecord handles are listed.
enum : quint32 {
    EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_EOF = 14,
    EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27, EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32, EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45,
    EMR_CHORD = 46, EMR_PIE = 47, EMR_LINETO = 54, EMR_ARCTO = 55, EMR_BITBLT = 76, EMR_STRETCHBLT = 77,
    EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89, EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91, EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
};

/** Calls f(type, record) for each record from start until EMR_EOF or a record that does not fit. */
template <class F> void ForEachEmfRecord(TBytes b, qint64 start, F f)
{
    qint64 pos = start;
    while (b.Has(pos, 8)) {
        const quint32 type = b.U32(pos);
        const qint64 size = b.U32(pos + 4);
        // The second word is the record's total size in bytes, header included. Requiring at least
        // 8 makes pos grow on every round, so the walk always ends. The end record itself is never
        // passed to f.
        if (size < 8 || size % 4 != 0 || !b.Has(pos, size) || type == EMR_EOF) return;
        f(type, b.Sub(pos, size));
        pos += size;
    }
}

// EMF points are two signed 32-bit values, x then y.
QPointF PointL(TBytes r, qint64 off) { return QPointF(r.I32(off), r.I32(off + 4)); }
// The rectangle runs from the left/top corner to the right/bottom corner with no inclusive
// adjustment, so its width is right minus left.
QRectF RectL(TBytes r, qint64 off) { return QRectF(PointL(r, off), PointL(r, off + 8)); }

/** count points of 4 (16-bit) or 8 bytes from off, as many as the record holds. */
QPolygonF Points(TBytes r, qint64 off, qint64 count, bool small)
{
    const qint64 size = small ? 4 : 8;
    // Clamps the count to the whole points left after off. For example, a 40-byte record with off
    // 28 and 8-byte points yields (40 - 28) / 8 = 1 point, whatever count it claims. A negative
    // remainder clamps to zero.
    count = std::min<qint64>(count, std::max<qint64>(0, (r.Size() - off) / size));
    QPolygonF pts;
    pts.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 p = off + i * size;
        pts.append(small ? QPointF(r.I16(p), r.I16(p + 2)) : PointL(r, p));
    }
    return pts;
}

/** The polygons of a POLYPOLY record: counts from offset 32, then the points. */
QList<QPolygonF> PolyPolygons(TBytes r, bool small)
{
    // The polygon count is at offset 24, and one 32-bit point count per polygon follows from 32.
    // If that count array does not fit, no polygons are returned.
    const qint64 n = r.U32(24);
    if (!r.Has(32, n * 4)) return {};
    QList<QPolygonF> polys;
    qint64 off = 32 + n * 4;
    for (qint64 i = 0; i < n && off < r.Size(); ++i) {
        const QPolygonF pts = Points(r, off, r.U32(32 + i * 4), small);
        polys.append(pts);
        // Advancing by the points actually read keeps off in step with the data. A truncated
        // polygon leaves off at the record end, which stops the loop.
        off += pts.size() * (small ? 4 : 8);
    }
    return polys;
}

// Reads six 32-bit floats into QTransform's m11, m12, m21, m22, dx, dy order. On the first
// non-finite value it returns false and leaves x unchanged.
bool ReadXform(TBytes r, qint64 off, QTransform& x)
{
    double v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = r.F32(off + i * 4);
        if (!std::isfinite(v[i])) return false;
    }
    x = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
}

// Scales each axis of ext by a numerator/denominator pair at offsets 8/12 (x) and 16/20 (y). For
// example, ext (100, 50) with x 3/2 and y 1/1 becomes (150, 50). A zero denominator on either axis
// leaves ext unchanged.
void ScaleEmfExt(QPointF& ext, TBytes r)
{
    const double xNum = r.I32(8), xDen = r.I32(12), yNum = r.I32(16), yDen = r.I32(20);
    if (xDen != 0 && yDen != 0) ext = QPointF(ext.x() * xNum / xDen, ext.y() * yNum / yDen);
}

void EmfTextRecord(TMetaDC& dc, TBytes r, bool wide)
{
    // Field offsets, all measured from the record start: reference point at 36, character count at
    // 44, string offset at 48, options at 52, rectangle at 56 and advance array offset at 72.
    const QPointF ref = PointL(r, 36);
    const qint64 n = r.U32(44);
    const qint64 offStr = r.U32(48);
    const unsigned opts = r.U32(52);
    const QRectF rect = RectL(r, 56);
    const qint64 offDx = r.U32(72);
    // A wide string takes 2 bytes per character. If the string does not fit in the record, nothing
    // is drawn.
    if (!r.Has(offStr, wide ? n * 2 : n)) return;
    QString text;
    if (wide) {
        text.resize(n);
        for (qint64 i = 0; i < n; ++i) text[i] = QChar(r.U16(offStr + i * 2));
    } else {
        text = dc.DecodeAnsi(QByteArray(r.Data() + offStr, n));
    }
    QList<double> dx;
    const qint64 step = (opts & 0x2000) ? 8 : 4; // ETO_PDY: x and y advances
    // Advances are used only when three things hold: an offset is given, decoding produced one
    // character per stored unit (an ANSI decode may not), and the whole array fits. With 8-byte
    // entries only the first 32-bit value (the x advance) of each is taken.
    if (offDx && text.size() == n && r.Has(offDx, n * step))
        for (qint64 i = 0; i < n; ++i) dx.append(r.I32(offDx + i * step));
    dc.TextOut(ref, text, dx, opts, rect);
}

/** A DIB held by offset and size fields; null when they point outside the record. */
QImage RecordDib(TBytes r, qint64 fieldOff, bool& bottomUp)
{
    // These offsets are relative to the record start. bottomUp is written only when both ranges
    // fit.
    const qint64 offBmi = r.U32(fieldOff), cbBmi = r.U32(fieldOff + 4);
    const qint64 offBits = r.U32(fieldOff + 8), cbBits = r.U32(fieldOff + 12);
    if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return {};
    bottomUp = DibBottomUp(r.Sub(offBmi, cbBmi));
    return DecodeDib(r.Sub(offBmi, cbBmi), r.Sub(offBits, cbBits));
}

// Serves both blit records. The destination x, y, width and height are at 24 to 36 and the raster
// operation is at 40.
void Blt(TMetaDC& dc, TBytes r, bool stretch)
{
    const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
    const quint32 rop = r.U32(40);
    if (r.U32(88) == 0) { // no source bitmap: a pattern fill
        dc.PatBlt(dest, rop);
        return;
    }
    bool bottomUp = false;
    if (r.U32(80) != 0) return; // palette-index colours
    const QImage img = RecordDib(r, 84, bottomUp);
    // Only the stretching form stores a source size, at 100 and 104. The plain form copies a
    // source as large as the destination, from the source origin at 44 and 48.
    const QSizeF src = stretch ? QSizeF(r.I32(100), r.I32(104)) : dest.size();
    dc.StretchBlt(dest, img, QRectF(QPointF(r.I32(44), r.I32(48)), src), rop);
}

void StretchDIBits(TMetaDC& dc, TBytes r)
{
    // Field layout: destination x and y at 24 and 28, source rectangle at 32 to 44, DIB offsets
    // and sizes from 48, colour usage at 64, raster op at 68, destination size at 72 and 76.
    if (r.U32(64) != 0) return; // palette-index colours
    bool bottomUp = false;
    const QImage img = RecordDib(r, 48, bottomUp);
    if (img.isNull()) return;
    // When the source row is flipped below, for example a height of 100 with ySrc 10 and cySrc 20
    // gives a top of 100 - 10 - 20 = 70.
    const double xSrc = r.I32(32), ySrc = r.I32(36), cxSrc = r.I32(40), cySrc = r.I32(44);
    // The source row counts from the bottom of a bottom-up bitmap.
    const double top = bottomUp ? img.height() - ySrc - cySrc : ySrc;
    const QRectF dest(r.I32(24), r.I32(28), r.I32(72), r.I32(76));
    dc.StretchBlt(dest, img, QRectF(xSrc, top, cxSrc, cySrc), r.U32(68));
}

// FontObject fills the shared font fields. The face name is then read as at most 32 UTF-16 units
// from offset 40, stopping at the first zero.
TGdiObject MakeEmfFont(TBytes r)
{
    TGdiObject o = FontObject(r, 12, 4);
    TLogFont& f = o.Font;
    for (int i = 0; i < 32; ++i) {
        const quint16 c = r.U16(40 + i * 2);
        if (c == 0) break;
        f.Face.append(QChar(c));
    }
    return o;
}

// Applies one record to the DC. State records write dc.S directly, drawing records call the DC,
// and creation records store an object in the slot whose index is at offset 8. Types not listed
// are ignored.
void PlayRecord(TMetaDC& dc, quint32 type, TBytes r)
{
    TDcState& s = dc.S;
    switch (type) {
    case EMR_SETWINDOWEXTEX: s.WinExt = PointL(r, 8); break;
    case EMR_SETWINDOWORGEX: s.WinOrg = PointL(r, 8); break;
    case EMR_SETVIEWPORTEXTEX: s.VpExt = PointL(r, 8); break;
    case EMR_SETVIEWPORTORGEX: s.VpOrg = PointL(r, 8); break;
    case EMR_SCALEVIEWPORTEXTEX: ScaleEmfExt(s.VpExt, r); break;
    case EMR_SCALEWINDOWEXTEX: ScaleEmfExt(s.WinExt, r); break;
    case EMR_SETMAPMODE:
        // A map mode outside MM_TEXT..MM_ANISOTROPIC is ignored, and the previous mode stays.
        if (r.U32(8) >= MM_TEXT && r.U32(8) <= MM_ANISOTROPIC) s.MapMode = static_cast<int>(r.U32(8));
        break;
    case EMR_SETBKMODE: s.BkMode = static_cast<int>(r.U32(8)); break;
    case EMR_SETPOLYFILLMODE: s.PolyFill = static_cast<int>(r.U32(8)); break;
    case EMR_SETTEXTALIGN: s.TextAlign = r.U32(8); break;
    case EMR_SETTEXTCOLOR: s.TextColor = r.Color(8); break;
    case EMR_SETBKCOLOR: s.BkColor = r.Color(8); break;
    // A transform with a non-finite element is dropped and the old World kept.
    case EMR_SETWORLDTRANSFORM: ReadXform(r, 8, s.World); break;
    case EMR_MODIFYWORLDTRANSFORM: {
        QTransform x;
        if (!ReadXform(r, 8, x)) break;
        // The mode is at offset 32. 1 resets to identity, 2 and 3 multiply the new transform on
        // the left or right, and 4 replaces World. Any other value changes nothing.
        switch (r.U32(32)) {
        case 1: s.World = QTransform(); break;
        case 2: s.World = x * s.World; break; // the new transform applies first
        case 3: s.World = s.World * x; break;
        case 4: s.World = x; break;
        default: break;
        }
        break;
    }
    case EMR_MOVETOEX: dc.MoveTo(PointL(r, 8)); break;
    case EMR_LINETO: dc.LineTo(PointL(r, 8)); break;
    case EMR_RECTANGLE: dc.Rectangle(RectL(r, 8)); break;
    case EMR_ELLIPSE: dc.Ellipse(RectL(r, 8)); break;
    case EMR_ROUNDRECT: dc.RoundRect(RectL(r, 8), QSizeF(r.I32(24), r.I32(28))); break;
    case EMR_ARC: dc.Arc(TMetaDC::ArcOnly, RectL(r, 8), PointL(r, 24), PointL(r, 32)); break;
    case EMR_ARCTO: dc.Arc(TMetaDC::ArcTo, RectL(r, 8), PointL(r, 24), PointL(r, 32)); break;
    case EMR_CHORD: dc.Arc(TMetaDC::Chord, RectL(r, 8), PointL(r, 24), PointL(r, 32)); break;
    case EMR_PIE: dc.Arc(TMetaDC::Pie, RectL(r, 8), PointL(r, 24), PointL(r, 32)); break;
    case EMR_POLYGON:
    case EMR_POLYGON16: dc.Polygon(Points(r, 28, r.U32(24), type == EMR_POLYGON16)); break;
    case EMR_POLYLINE:
    case EMR_POLYLINE16: dc.Polyline(Points(r, 28, r.U32(24), type == EMR_POLYLINE16), false); break;
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: dc.Polyline(Points(r, 28, r.U32(24), type == EMR_POLYLINETO16), true); break;
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: dc.PolyBezier(Points(r, 28, r.U32(24), type == EMR_POLYBEZIER16), false); break;
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: dc.PolyBezier(Points(r, 28, r.U32(24), type == EMR_POLYBEZIERTO16), true); break;
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16: dc.PolyPolygon(PolyPolygons(r, type == EMR_POLYPOLYGON16)); break;
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16: dc.PolyPolyline(PolyPolygons(r, type == EMR_POLYPOLYLINE16)); break;
    case EMR_SAVEDC: dc.SaveDC(); break;
    case EMR_RESTOREDC: dc.RestoreDC(r.I32(8)); break;
    case EMR_SELECTOBJECT:
        if (r.U32(8) & StockFlag)
            dc.SelectStock(static_cast<int>(r.U32(8) & ~StockFlag));
        else
            dc.SelectObject(r.U32(8));
        break;
    case EMR_DELETEOBJECT: dc.DeleteObject(r.U32(8)); break;
    case EMR_CREATEPEN: {
        TGdiObject o;
        o.Kind = TGdiObject::TKind::Pen;
        o.Pen.Style = static_cast<int>(r.U32(12));
        // The width is the x field at 16, taken as its absolute value.
        o.Pen.Width = std::abs(static_cast<double>(r.I32(16)));
        o.Pen.Cosmetic = false;
        o.Pen.Color = r.Color(24);
        dc.SetObject(r.U32(8), o);
        break;
    }
    case EMR_EXTCREATEPEN: {
        TGdiObject o;
        o.Kind = TGdiObject::TKind::Pen;
        o.Pen.Style = static_cast<int>(r.U32(28));
        o.Pen.Width = r.U32(32);
        // The cosmetic test reads the stored style before a null brush style at 36 overwrites it
        // with PS_NULL. Swapping these two lines would make every null pen cosmetic.
        o.Pen.Cosmetic = !(o.Pen.Style & PS_GEOMETRIC);
        if (r.U32(36) == BS_NULL) o.Pen.Style = PS_NULL;
        o.Pen.Color = r.Color(40);
        dc.SetObject(r.U32(8), o);
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        TGdiObject o;
        o.Kind = TGdiObject::TKind::Brush;
        o.Brush.Style = static_cast<int>(r.U32(12));
        o.Brush.Color = r.Color(16);
        o.Brush.Hatch = static_cast<int>(r.U32(20));
        dc.SetObject(r.U32(8), o);
        break;
    }
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        TGdiObject o;
        o.Kind = TGdiObject::TKind::Brush;
        o.Brush.Style = BS_DIBPATTERNPT;
        bool bottomUp = false;
        // The pattern image is decoded only when the colour usage at 12 is zero. Otherwise the
        // brush keeps its pattern style but has no image.
        if (r.U32(12) == 0) o.Brush.Pattern = RecordDib(r, 16, bottomUp);
        dc.SetObject(r.U32(8), o);
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: dc.SetObject(r.U32(8), MakeEmfFont(r)); break;
    case EMR_EXTTEXTOUTA: EmfTextRecord(dc, r, false); break;
    case EMR_EXTTEXTOUTW: EmfTextRecord(dc, r, true); break;
    case EMR_BITBLT: Blt(dc, r, false); break;
    case EMR_STRETCHBLT: Blt(dc, r, true); break;
    case EMR_STRETCHDIBITS: StretchDIBits(dc, r); break;
    default: break;
    }
}

} // namespace

// Checks the header record, then derives Frame in device units, DevPerMM, and the picture size WD
// by HT in 96-dpi pixels. Playback begins at RecordStart, just past the header.
bool TMetafile::LoadEmf()
{
    const TBytes b(Data.constData(), Data.size());
    const qint64 size = b.U32(4);
    if (b.U32(0) != EMR_HEADER || size < EmfHeaderMin || size % 4 != 0 || !b.Has(0, size) ||
        b.U32(40) != EmfSignature)
        return false;
    RecordStart = size;
    // The object table size is read from the 16-bit field at offset 56.
    Objects = b.U16(56);
    const QRectF bounds = RectL(b, 8);
    const QRectF frame = RectL(b, 24); // 0.01 mm
    // Device size in pixels is at 72 and 76, and in millimetres at 80 and 84. All four must be
    // positive for the frame to be converted.
    const double devW = b.I32(72), devH = b.I32(76), mmW = b.I32(80), mmH = b.I32(84);
    const bool metric = devW > 0 && devH > 0 && mmW > 0 && mmH > 0;
    // Without usable device fields 96 dpi is assumed, which is about 3.78 device units per
    // millimetre.
    DevPerMM = metric ? devW / mmW : 96 / 25.4;
    double width = 0, height = 0; // pixels at 96 dpi
    if (metric && frame.width() > 0 && frame.height() > 0) {
        // kx converts the frame's 0.01 mm units to device units. For example, 1024 pixels over 320
        // mm gives 0.032, so a frame right edge of 10000 maps to 320.
        const double kx = devW / mmW / 100, ky = devH / mmH / 100;
        Frame = QRectF(QPointF(frame.left() * kx, frame.top() * ky), QPointF(frame.right() * kx, frame.bottom() * ky));
        // 2540 hundredths of a millimetre make an inch. So a frame 5080 units wide gives 192
        // pixels.
        width = std::round(frame.width() * 96 / 2540);
        height = std::round(frame.height() * 96 / 2540);
    } else {
        // The bounds are inclusive device pixels.
        Frame = bounds.adjusted(0, 0, 1, 1);
        // For example, bounds from 0 to 99 become a frame 100 pixels wide.
        width = Frame.width();
        height = Frame.height();
    }
    // Two 32-bit edges can lie further apart than an int reaches: such a picture is refused.
    if (!FitsInt(width) || !FitsInt(height)) return false;
    WD = static_cast<int>(width);
    HT = static_cast<int>(height);
    return true;
}

void TMetafile::PlayEmf(QPainter& p, const QTransform& toTarget) const
{
    // A new DC is built for each play, so no state carries over from an earlier paint.
    TMetaDC dc(&p, toTarget, DevPerMM, Objects);
    ForEachEmfRecord(TBytes(Data.constData(), Data.size()), RecordStart, [&](quint32 type, TBytes r) {
        PlayRecord(dc, type, r);
    });
}
