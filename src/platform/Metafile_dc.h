#pragma once
// Internals of the metafile player shared by the WMF and EMF record readers: a bounds-checked
// byte view, the GDI objects and device-context state, and the drawing of the primitives.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QtEndian>
#include <cstdint>
#include <vector>

class QPainter;

namespace metafile {

/** A view of metafile bytes; every read outside the view gives 0 instead of touching memory. */
class TBytes {
public:
    TBytes() = default;
    TBytes(const char* data, qsizetype size) : D(reinterpret_cast<const uchar*>(data)), N(size < 0 ? 0 : size) {}

    qsizetype Size() const { return N; }
    const char* Data() const { return reinterpret_cast<const char*>(D); }
    /** True when [off, off + len) lies inside the view (no overflow for any input). */
    bool Has(qint64 off, qint64 len) const { return off >= 0 && len >= 0 && off <= N && len <= N - off; }
    /** The part [off, off + len), clipped to the view. */
    TBytes Sub(qint64 off, qint64 len) const;

    quint8 U8(qint64 off) const { return Has(off, 1) ? D[off] : 0; }
    quint16 U16(qint64 off) const { return Has(off, 2) ? qFromLittleEndian<quint16>(D + off) : 0; }
    qint16 I16(qint64 off) const { return static_cast<qint16>(U16(off)); }
    quint32 U32(qint64 off) const { return Has(off, 4) ? qFromLittleEndian<quint32>(D + off) : 0; }
    qint32 I32(qint64 off) const { return static_cast<qint32>(U32(off)); }
    float F32(qint64 off) const;
    /** A COLORREF (0x00BBGGRR); the flag byte is ignored. */
    QColor Color(qint64 off) const;

private:
    const uchar* D = nullptr;
    qsizetype N = 0;
};

// GDI constants used by both formats.
enum : int { MM_TEXT = 1, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS, MM_ISOTROPIC, MM_ANISOTROPIC };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { ALTERNATE = 1, WINDING = 2 };
enum : int { PS_NULL = 5, PS_STYLE_MASK = 0x0F, PS_GEOMETRIC = 0x10000 };
enum : int { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6 };
enum : unsigned { TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24 };
enum : unsigned { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };

struct TLogPen {
    int Style = 0;      // PS_* style, end cap and join bits
    double Width = 0;   // logical units; 0 is one device pixel
    bool Cosmetic = true;
    QColor Color = Qt::black;
};

struct TLogBrush {
    int Style = BS_SOLID;
    int Hatch = 0;
    QColor Color = Qt::white;
    QImage Pattern; // BS_DIBPATTERN bitmap, when one could be decoded
};

struct TLogFont {
    double Height = 0;   // logical units; < 0 character height, > 0 cell height, 0 default
    int Weight = 400;
    int Escapement = 0;  // tenths of a degree, counter-clockwise
    int CharSet = 1;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QString Face;
};

struct TGdiObject {
    enum class TKind { None, Pen, Brush, Font, Other };
    TKind Kind = TKind::None;
    TLogPen Pen;
    TLogBrush Brush;
    TLogFont Font;
};

/** What SaveDC keeps and RestoreDC brings back. */
struct TDcState {
    int MapMode = MM_TEXT;
    QPointF WinOrg{0, 0};
    QPointF WinExt{1, 1};
    QPointF VpOrg{0, 0};
    QPointF VpExt{1, 1};
    QTransform World;
    TLogPen Pen;
    TLogBrush Brush;
    TLogFont Font;
    QColor TextColor = Qt::black;
    QColor BkColor = Qt::white;
    int BkMode = OPAQUE;
    int PolyFill = ALTERNATE;
    unsigned TextAlign = 0;
    QPointF Cur{0, 0};
};

/**
 * A font object from the LOGFONT fields at off: five integers of intSize bytes (height, width,
 * escapement, orientation, weight), then italic, underline, strike-out and character set bytes.
 * The face name is left to the caller, as the formats store it differently.
 */
TGdiObject FontObject(TBytes r, qint64 off, int intSize);
/** Text of a byte string in a GDI character set (Shift-JIS and the default set are CP932). */
QString DecodeCharSet(const QByteArray& bytes, int charSet);

/** Decodes a DIB given as header plus colour table and the pixel bits; null when malformed. */
QImage DecodeDib(TBytes info, TBytes bits);
/** Decodes a packed DIB (header, colour table and bits in one block). */
QImage DecodePackedDib(TBytes dib);
/** True when the DIB's rows are stored bottom row first (the usual layout). */
bool DibBottomUp(TBytes info);

/**
 * The playback device context. Logical coordinates go through the world transform, the
 * window/viewport mapping of the map mode (into the metafile's device space) and finally the
 * device-to-target transform. Without a painter nothing is drawn and the device-space bounds of
 * what would be drawn are gathered instead.
 */
class TMetaDC {
public:
    /** painter may be null (bounds only); devPerMM converts millimetres to device units. */
    TMetaDC(QPainter* painter, const QTransform& deviceToTarget, double devPerMM, int tableSize);

    TDcState S;
    /** Device-space bounds of everything drawn in bounds-only mode. */
    QRectF Bounds;

    // Object table: indexes are range-checked; a bad index is ignored.
    /** Puts the object in the lowest free slot (WMF rule). */
    void AddObject(const TGdiObject& obj);
    /** Puts the object in the given slot (EMF rule). */
    void SetObject(qint64 index, const TGdiObject& obj);
    void SelectObject(qint64 index);
    void DeleteObject(qint64 index);
    /** Selects stock object n (WHITE_BRUSH 0 ... DC_PEN 19). */
    void SelectStock(int n);

    void SaveDC();
    /** n < 0 is relative to the newest saved state, n > 0 an absolute level. */
    void RestoreDC(int n);

    void MoveTo(QPointF p) { S.Cur = p; }
    void LineTo(QPointF p);
    void Rectangle(const QRectF& r);
    void RoundRect(const QRectF& r, QSizeF corner);
    void Ellipse(const QRectF& r);
    enum TArcKind { ArcOnly, ArcTo, Chord, Pie };
    void Arc(TArcKind kind, const QRectF& box, QPointF start, QPointF end);
    void Polygon(const QPolygonF& pts);
    /** toCur: starts at and updates the current position (PolylineTo). */
    void Polyline(const QPolygonF& pts, bool toCur);
    void PolyPolygon(const QList<QPolygonF>& polys);
    void PolyPolyline(const QList<QPolygonF>& polys);
    /** toCur: the points follow the current position (PolyBezierTo); else the first is the start. */
    void PolyBezier(const QPolygonF& pts, bool toCur);
    /** dx: advance of each UTF-16 unit in logical units, or empty. rect in logical units. */
    void TextOut(QPointF ref, const QString& text, const QList<double>& dx, unsigned options, const QRectF& rect);
    /** Draws src of img into dest (logical) with a ternary raster operation. */
    void StretchBlt(const QRectF& dest, const QImage& img, QRectF src, quint32 rop);
    /** Fills dest with the brush, black or white as the raster operation says (PatBlt). */
    void PatBlt(const QRectF& dest, quint32 rop);
    /** Text of a byte string in the current font's character set. */
    QString DecodeAnsi(const QByteArray& bytes) const { return DecodeCharSet(bytes, S.Font.CharSet); }

private:
    QTransform PageTransform() const;
    QTransform Xform() const { return S.World * PageTransform() * DevToTarget; }
    void Emit(const QPainterPath& path, bool fill, bool stroke);
    QPen MakePen(const QTransform& x) const;
    QBrush MakeBrush() const;
    void AddBounds(const QRectF& deviceRect);

    QPainter* P;
    QTransform DevToTarget;
    double DevPerMM;
    std::vector<TGdiObject> Table;
    std::vector<TDcState> Saved;
};

} // namespace metafile
