// Windows metafile (.wmf) records.
#include "Metafile.h"

#include "Metafile_dc.h"

#include <QPainter>
#include <cmath>

using namespace metafile;

namespace {

// This marks a placeable header. When it is present, the standard header starts at byte 22.
constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr qsizetype PlaceableSize = 22;
// The standard header is 9 words.
constexpr qsizetype MetaHeaderSize = 18;

/**
 * Calls f(function, parameters) for each record from start until META_EOF, f returning false,
 * or a record that does not fit in the data (a size below the 3-word minimum included).
 */
template <class F> void ForEachWmfRecord(TBytes b, qsizetype start, F f)
{
    qint64 pos = start;
    while (b.Has(pos, 6)) {
        // The size field counts 16-bit words, so it is doubled to get bytes. f receives only the
        // parameters after the 6-byte record header.
        const qint64 bytes = qint64(b.U32(pos)) * 2;
        const quint16 fn = b.U16(pos + 4);
        if (bytes < 6 || !b.Has(pos, bytes) || fn == 0) return;
        if (!f(fn, b.Sub(pos + 6, bytes - 6))) return;
        pos += bytes;
    }
}

/** The i-th 16-bit parameter; WMF records keep their parameters in reverse order. */
double P(TBytes r, int i) { return r.I16(2 * i); }
// Parameters store y before x, so yIndex holds y and yIndex + 1 holds x.
QPointF PointAt(TBytes r, int yIndex) { return QPointF(P(r, yIndex + 1), P(r, yIndex)); }
// From bottomIndex the parameters run bottom, right, top, left. The box spans (left, top) to
// (right, bottom).
QRectF BoxAt(TBytes r, int bottomIndex)
{
    return QRectF(QPointF(P(r, bottomIndex + 3), P(r, bottomIndex + 2)), QPointF(P(r, bottomIndex + 1), P(r, bottomIndex)));
}

// Points are signed 16-bit x, y pairs. The count is clamped to the whole points left after off.
QPolygonF Points(TBytes r, qint64 off, qint64 count)
{
    count = std::min<qint64>(count, std::max<qint64>(0, (r.Size() - off) / 4));
    QPolygonF pts;
    pts.reserve(count);
    for (qint64 i = 0; i < count; ++i) pts.append(QPointF(r.I16(off + i * 4), r.I16(off + i * 4 + 2)));
    return pts;
}

void ScaleWmfExt(QPointF& ext, TBytes r)
{
    // Parameters are reversed: y denominator, y numerator, x denominator, x numerator. A zero
    // denominator leaves ext unchanged.
    const double yDen = P(r, 0), yNum = P(r, 1), xDen = P(r, 2), xNum = P(r, 3);
    if (xDen != 0 && yDen != 0) ext = QPointF(ext.x() * xNum / xDen, ext.y() * yNum / yDen);
}

TGdiObject MakeWmfFont(TBytes r)
{
    TGdiObject o = FontObject(r, 0, 2);
    TLogFont& f = o.Font;
    // The face name is the 32 bytes from offset 18, cut at the first NUL (or kept whole when there
    // is none), then decoded in the font's charset.
    const TBytes name = r.Sub(18, 32);
    QByteArray face(name.Data(), name.Size());
    face.truncate(face.indexOf('\0') < 0 ? face.size() : face.indexOf('\0'));
    f.Face = DecodeCharSet(face, f.CharSet);
    return o;
}

void WmfTextRecord(TMetaDC& dc, TBytes r, bool extended)
{
    if (!extended) {
        const qint64 len = r.U16(0);
        // The plain form stores the byte count, then the string padded to an even length, then y
        // and x. For example, a 5-byte string puts y at 2 + 6 = 8 and x at 10.
        const qint64 after = 2 + ((len + 1) & ~qint64(1));
        if (!r.Has(2, len) || !r.Has(after, 4)) return;
        dc.TextOut(QPointF(r.I16(after + 2), r.I16(after)), dc.DecodeAnsi(QByteArray(r.Data() + 2, len)), {}, 0, {});
        return;
    }
    // The extended form stores y, x, byte count and options. A rectangle follows only when
    // ETO_OPAQUE or ETO_CLIPPED is set.
    const QPointF ref(P(r, 1), P(r, 0));
    const qint64 len = r.U16(4);
    const unsigned opts = r.U16(6);
    qint64 off = 8;
    QRectF rect;
    if (opts & (ETO_OPAQUE | ETO_CLIPPED)) {
        rect = QRectF(QPointF(r.I16(8), r.I16(10)), QPointF(r.I16(12), r.I16(14)));
        off += 8;
    }
    if (!r.Has(off, len)) return;
    const QString text = dc.DecodeAnsi(QByteArray(r.Data() + off, len));
    // Advances are per byte; they can be placed per character only for single-byte text.
    QList<double> dx;
    // The advance array follows the string padded to an even length. For example, 3 bytes at off
    // 16 put it at 20.
    const qint64 dxOff = off + ((len + 1) & ~qint64(1));
    if (r.Has(dxOff, len * 2) && text.size() == len)
        for (qint64 i = 0; i < len; ++i) dx.append(r.I16(dxOff + i * 2));
    dc.TextOut(ref, text, dx, opts, rect);
}

/** Draws the DIB that starts at dibOff; the fields before it are as in DIBSTRETCHBLT. */
void BitmapRecord(TMetaDC& dc, TBytes r, qint64 dibOff, bool stretchDib)
{
    // The raster op fills the first two words. The reversed parameters then give source height,
    // width, y and x, followed by destination height, width, y and x.
    const quint32 rop = r.U32(0);
    const int base = stretchDib ? 3 : 2; // index of the source height (STRETCHDIB has ColorUsage first)
    if (stretchDib && r.U16(4) != 0) return; // palette-index colours: no palette to resolve them
    const double srcH = P(r, base), srcW = P(r, base + 1), ySrc = P(r, base + 2), xSrc = P(r, base + 3);
    const QRectF dest(P(r, base + 7), P(r, base + 6), P(r, base + 5), P(r, base + 4));
    // The DIB runs from dibOff to the end of the record.
    const TBytes dib = r.Sub(dibOff, r.Size() - dibOff);
    const QImage img = DecodePackedDib(dib);
    if (img.isNull()) return;
    // StretchDIBits counts the source row from the bottom of a bottom-up bitmap.
    const double top = stretchDib && DibBottomUp(dib) ? img.height() - ySrc - srcH : ySrc;
    dc.StretchBlt(dest, img, QRectF(xSrc, top, srcW, srcH), rop);
}

// Dispatches on the 16-bit function code. Creation records take the next free slot through
// AddObject instead of a stored index, so a record that creates an unused object type must still
// add a placeholder to keep later indices right.
void PlayRecord(TMetaDC& dc, quint16 fn, TBytes r)
{
    TDcState& s = dc.S;
    switch (fn) {
    case 0x0201: s.BkColor = r.Color(0); break;
    case 0x0209: s.TextColor = r.Color(0); break;
    case 0x0102: s.BkMode = r.U16(0); break;
    case 0x0103:
        if (r.U16(0) >= MM_TEXT && r.U16(0) <= MM_ANISOTROPIC) s.MapMode = r.U16(0);
        break;
    case 0x0106: s.PolyFill = r.U16(0); break;
    case 0x012E: s.TextAlign = r.U16(0); break;
    case 0x020B: s.WinOrg = PointAt(r, 0); break;
    case 0x020C: s.WinExt = PointAt(r, 0); break;
    case 0x020D: s.VpOrg = PointAt(r, 0); break;
    case 0x020E: s.VpExt = PointAt(r, 0); break;
    // These two cases add an offset to the current origin instead of replacing it.
    case 0x020F: s.WinOrg += PointAt(r, 0); break;
    case 0x0211: s.VpOrg += PointAt(r, 0); break;
    case 0x0410: ScaleWmfExt(s.WinExt, r); break;
    case 0x0412: ScaleWmfExt(s.VpExt, r); break;
    case 0x0214: dc.MoveTo(PointAt(r, 0)); break;
    case 0x0213: dc.LineTo(PointAt(r, 0)); break;
    case 0x041B: dc.Rectangle(BoxAt(r, 0)); break;
    case 0x0418: dc.Ellipse(BoxAt(r, 0)); break;
    // The corner size sits in the first two parameters, height then width, and the box follows.
    case 0x061C: dc.RoundRect(BoxAt(r, 2), QSizeF(P(r, 1), P(r, 0))); break;
    case 0x0817: dc.Arc(TMetaDC::ArcOnly, BoxAt(r, 4), PointAt(r, 2), PointAt(r, 0)); break;
    case 0x081A: dc.Arc(TMetaDC::Pie, BoxAt(r, 4), PointAt(r, 2), PointAt(r, 0)); break;
    case 0x0830: dc.Arc(TMetaDC::Chord, BoxAt(r, 4), PointAt(r, 2), PointAt(r, 0)); break;
    // The point count is the first word, and the points start at byte 2.
    case 0x0324: dc.Polygon(Points(r, 2, r.U16(0))); break;
    case 0x0325: dc.Polyline(Points(r, 2, r.U16(0)), false); break;
    case 0x0538: {
        // The layout is a polygon count, one 16-bit point count per polygon, then all points. If
        // the counts do not fit, an empty list is drawn. off advances by points actually read, so
        // a short record stops the loop.
        const qint64 n = r.U16(0);
        if (!r.Has(2, n * 2)) break;
        QList<QPolygonF> polys;
        qint64 off = 2 + n * 2;
        for (qint64 i = 0; i < n && off < r.Size(); ++i) {
            const QPolygonF pts = Points(r, off, r.U16(2 + i * 2));
            polys.append(pts);
            off += pts.size() * 4;
        }
        dc.PolyPolygon(polys);
        break;
    }
    case 0x0521: WmfTextRecord(dc, r, false); break;
    case 0x0A32: WmfTextRecord(dc, r, true); break;
    case 0x001E: dc.SaveDC(); break;
    case 0x0127: dc.RestoreDC(r.I16(0)); break;
    case 0x012D: dc.SelectObject(r.U16(0)); break;
    case 0x01F0: dc.DeleteObject(r.U16(0)); break;
    case 0x02FA: {
        TGdiObject o;
        o.Kind = TGdiObject::TKind::Pen;
        o.Pen.Style = r.U16(0);
        // The pen width is parameter 1 taken as its absolute value, and the colour is at byte 6.
        o.Pen.Width = std::abs(P(r, 1));
        o.Pen.Cosmetic = false;
        o.Pen.Color = r.Color(6);
        dc.AddObject(o);
        break;
    }
    case 0x02FC: {
        TGdiObject o;
        o.Kind = TGdiObject::TKind::Brush;
        o.Brush.Style = r.U16(0);
        o.Brush.Color = r.Color(2);
        o.Brush.Hatch = r.U16(6);
        dc.AddObject(o);
        break;
    }
    case 0x0142:   // DIBCREATEPATTERNBRUSH
    case 0x01F9: { // CREATEPATTERNBRUSH (a device-dependent bitmap: drawn grey)
        TGdiObject o;
        o.Kind = TGdiObject::TKind::Brush;
        o.Brush.Style = BS_DIBPATTERN;
        // Only the DIB form with a non-pattern style and colour usage zero gets an image.
        // Otherwise the brush has no pattern.
        if (fn == 0x0142 && r.U16(0) != BS_PATTERN && r.U16(2) == 0) o.Brush.Pattern = DecodePackedDib(r.Sub(4, r.Size() - 4));
        dc.AddObject(o);
        break;
    }
    case 0x02FB: dc.AddObject(MakeWmfFont(r)); break;
    case 0x00F7:   // CREATEPALETTE
    case 0x06FF: { // CREATEREGION: they take a slot in the object table
        TGdiObject o;
        o.Kind = TGdiObject::TKind::Other;
        dc.AddObject(o);
        break;
    }
    // The raster op is in the first two words, then height, width, y and x of the rectangle in
    // reverse order.
    case 0x061D: dc.PatBlt(QRectF(P(r, 5), P(r, 4), P(r, 3), P(r, 2)), r.U32(0)); break;
    case 0x0F43: BitmapRecord(dc, r, 22, true); break;
    case 0x0B41:
    case 0x0940: {
        const bool stretch = fn == 0x0B41;
        // Without a bitmap the record holds a reserved word and acts as PatBlt.
        if (r.Size() == qint64((fn >> 8) + 3) * 2 - 6) {
            // The stretching form stores the source size before the destination, which pushes the
            // destination indices up by two.
            const int d = stretch ? 6 : 4; // index of the destination height
            dc.PatBlt(QRectF(P(r, d + 3), P(r, d + 2), P(r, d + 1), P(r, d)), r.U32(0));
        } else if (stretch) {
            BitmapRecord(dc, r, 20, false);
        } else {
            // DIBBITBLT: ySrc, xSrc, height, width, yDest, xDest, then the DIB.
            const QImage img = DecodePackedDib(r.Sub(16, r.Size() - 16));
            const QRectF dest(P(r, 7), P(r, 6), P(r, 5), P(r, 4));
            // The source origin is x at parameter 3 and y at parameter 2, and the source size
            // equals the destination size.
            dc.StretchBlt(dest, img, QRectF(P(r, 3), P(r, 2), dest.width(), dest.height()), r.U32(0));
        }
        break;
    }
    default: break;
    }
}

/** Sets up the state a host sets before playing: the picture's window onto its frame. */
void InitState(TMetaDC& dc, const QRectF& window)
{
    if (window.width() == 0 || window.height() == 0) return; // no window known: device units
    dc.S.MapMode = MM_ANISOTROPIC;
    dc.S.WinOrg = window.topLeft();
    dc.S.WinExt = QPointF(window.width(), window.height());
    dc.S.VpOrg = QPointF(0, 0);
    // The viewport extent is the window size made positive, so a window with a negative extent is
    // flipped onto the frame.
    dc.S.VpExt = QPointF(std::abs(window.width()), std::abs(window.height()));
}

} // namespace

bool TMetafile::LoadWmf()
{
    const TBytes b(Data.constData(), Data.size());
    // A placeable file stores its bounding box and units per inch before the standard header.
    const bool placeable = b.U32(0) == PlaceableKey;
    const qsizetype hdr = placeable ? PlaceableSize : 0;
    // META_HEADER: type 1 (memory) or 2 (disk), header size 9 words.
    if (!b.Has(hdr, MetaHeaderSize) || (b.U16(hdr) != 1 && b.U16(hdr) != 2) || b.U16(hdr + 2) != 9) return false;
    // The object table size is read from the header word at offset 10.
    Objects = b.U16(hdr + 10);
    RecordStart = hdr + MetaHeaderSize;

    if (placeable) {
        const double left = b.I16(6), top = b.I16(8), right = b.I16(10), bottom = b.I16(12);
        // Units per inch are read from byte 14; zero falls back to 1440.
        const double inch = b.U16(14) ? b.U16(14) : 1440;
        Window = QRectF(left, top, right - left, bottom - top);
        DevPerMM = inch / 25.4;
        // For example, a window 2880 units wide at 1440 per inch is 2 inches, which gives 192
        // pixels.
        WD = static_cast<int>(std::lround(std::abs(Window.width()) * 96 / inch));
        HT = static_cast<int>(std::lround(std::abs(Window.height()) * 96 / inch));
        Frame = QRectF(0, 0, std::abs(Window.width()), std::abs(Window.height()));
        return true;
    }

    // A plain metafile names its extent in its first SetWindowOrg / SetWindowExt records.
    DevPerMM = 96 / 25.4;
    QPointF org, ext;
    bool haveExt = false;
    // The last window origin seen wins across the whole file, but only the first non-zero extent
    // is kept. A zero extent leaves haveExt false, so a later extent can still be taken.
    ForEachWmfRecord(b, RecordStart, [&](quint16 fn, TBytes r) {
        if (fn == 0x020B) org = PointAt(r, 0);
        if (fn == 0x020C && !haveExt) {
            ext = PointAt(r, 0);
            haveExt = ext.x() != 0 && ext.y() != 0;
        }
        return true;
    });
    if (haveExt) {
        Window = QRectF(org, QSizeF(ext.x(), ext.y()));
        Frame = QRectF(0, 0, std::abs(ext.x()), std::abs(ext.y()));
    } else {
        // Device units throughout: the picture is what its records cover.
        TMetaDC dc(nullptr, QTransform(), DevPerMM, Objects);
        ForEachWmfRecord(b, RecordStart, [&](quint16 fn, TBytes r) {
            PlayRecord(dc, fn, r);
            return true;
        });
        Frame = dc.Bounds;
    }
    // Width and height are capped at 1e8 before rounding to int.
    WD = static_cast<int>(std::lround(std::min(Frame.width(), 1e8)));
    HT = static_cast<int>(std::lround(std::min(Frame.height(), 1e8)));
    return true;
}

void TMetafile::PlayWmf(QPainter& p, const QTransform& toTarget) const
{
    // InitState maps the window onto the frame before any record runs, so the records' own window
    // and viewport settings override it afterwards.
    TMetaDC dc(&p, toTarget, DevPerMM, Objects);
    InitState(dc, Window);
    ForEachWmfRecord(TBytes(Data.constData(), Data.size()), RecordStart, [&](quint16 fn, TBytes r) {
        PlayRecord(dc, fn, r);
        return true;
    });
}
