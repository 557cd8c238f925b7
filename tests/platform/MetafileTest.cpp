/*
 * Builds WMF and EMF files byte by byte in memory, loads them into TMetafile and plays them onto
 * white RGB32 images, then checks chosen pixels. WmfWriter and EmfWriter gather records in Records
 * and wrap them in headers on Build. RectAndLine and EllipseLineText are shared fixtures that take
 * extra bytes between their first and second shapes, so a test can insert a bad or stopping record
 * and see which shapes still draw. Further tests cover sizes at 96 dpi, refusal of non-metafiles,
 * truncation, corrupt bytes, stretched bitmaps, object slots, saved state and mapping modes.
 */
#include "Metafile.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

// Appends v as two little-endian bytes, keeping only its low 16 bits, so -1 is stored as 0xFFFF.
void Put16(QByteArray& b, int v)
{
    char c[2];
    qToLittleEndian<quint16>(static_cast<quint16>(v), c);
    b.append(c, 2);
}

// Takes a qint64 so callers can pass both values above INT_MAX and negative ones; either is cut to
// 32 bits, so -0x80000000 is stored as 0x80000000.
void Put32(QByteArray& b, qint64 v)
{
    char c[4];
    qToLittleEndian<quint32>(static_cast<quint32>(v), c);
    b.append(c, 4);
}

// Colours in the Windows COLORREF layout, red in the low byte, as the writers store them; the QRgb
// values used to check pixels come further down.
constexpr quint32 Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, Black = 0, Yellow = 0x00FFFF;

/** A packed 2x2 DIB, bottom row first: red green / blue yellow as seen on screen. */
QByteArray TwoByTwoDib(int bpp)
{
    QByteArray b;
    // A 40-byte header: width 2, height 2 (positive, so rows run bottom up), one plane, the given
    // bits per pixel, no compression and zeros for sizes and resolution.
    Put32(b, 40);
    Put32(b, 2);
    Put32(b, 2);
    Put16(b, 1);
    Put16(b, bpp);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    // Only the 8-bit form carries a palette, so the count of used colours is 4 there and 0
    // otherwise.
    Put32(b, bpp == 8 ? 4 : 0);
    Put32(b, 0);
    const quint32 colors[] = {Blue, Yellow, Red, Green}; // bottom row, then top row
    if (bpp == 8) {
        // Swaps the low and high bytes so that, stored little-endian, each palette entry reads
        // blue, green, red and a zero byte.
        for (quint32 c : colors) Put32(b, (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16)); // RGBQUAD
        // Each 8-bit row holds two palette indices into colors and two padding bytes to reach
        // four.
        for (int row = 0; row < 2; ++row) b.append(QByteArray::fromHex(row ? "02030000" : "00010000"));
    } else {
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 2; ++col) {
                const quint32 c = colors[row * 2 + col];
                b.append(char(c >> 16)).append(char(c >> 8)).append(char(c)); // B, G, R
            }
            // Two 3-byte pixels make 6 bytes, so 2 zero bytes round each row up to 8, and the
            // 24-bit bits come to 16 bytes.
            b.append(2, '\0'); // rows are padded to 4 bytes
        }
    }
    return b;
}

/** Writes WMF records; parameters are given in the order they are stored. */
class WmfWriter {
public:
    QByteArray Records;

    // The size is counted in 16-bit words: 2 for the size itself, 1 for the function, 1 per
    // parameter and half the tail's bytes, so the tail needs an even length; Select gives 4 words,
    // which is 8 bytes.
    void Rec(int fn, std::initializer_list<int> params, const QByteArray& tail = {})
    {
        Put32(Records, 3 + static_cast<qint64>(params.size()) + tail.size() / 2);
        Put16(Records, fn);
        for (int p : params) Put16(Records, p);
        Records.append(tail);
    }
    // The colour is split into its low and high 16-bit words, low first.
    void Brush(quint32 color) { Rec(0x02FC, {0, int(color & 0xFFFF), int(color >> 16), 0}); }
    void Pen(int style, int width, quint32 color) { Rec(0x02FA, {style, width, 0, int(color & 0xFFFF), int(color >> 16)}); }
    void Select(int i) { Rec(0x012D, {i}); }
    // Parameters are stored in reverse order: bottom, right, top, left.
    void Rectangle(int l, int t, int r, int b) { Rec(0x041B, {b, r, t, l}); }
    void Line(int x1, int y1, int x2, int y2)
    {
        // Writes two records: the first moves the current point to x1, y1 and the second draws to
        // x2, y2, each storing y before x.
        Rec(0x0214, {y1, x1});
        Rec(0x0213, {y2, x2});
    }

    // With placeable, a 22-byte header comes first with a box of 0,0 to 1000,500 at 1000 units per
    // inch; the tests size and scale their pictures from it.
    QByteArray Build(bool placeable, int objects) const
    {
        QByteArray b;
        if (placeable) {
            Put32(b, 0x9AC6CDD7);
            Put16(b, 0);
            for (int v : {0, 0, 1000, 500}) Put16(b, v);
            Put16(b, 1000); // units per inch
            Put32(b, 0);
            Put16(b, 0);
        }
        Put16(b, 1);
        Put16(b, 9);
        Put16(b, 0x0300);
        // The size in words counts the 18-byte header, the records and the 6-byte end record, but
        // not the placeable header: with no records it is (18 + 0 + 6) / 2 = 12.
        Put32(b, (18 + Records.size() + 6) / 2);
        // Callers pass the number of object slots their records use, such as 3 for RectAndLine's
        // brush and two pens.
        Put16(b, objects);
        Put32(b, 0);
        Put16(b, 0);
        b.append(Records);
        Put32(b, 3); // META_EOF
        Put16(b, 0);
        return b;
    }
};

/** A placeable WMF, 1000 x 500 units at 1000 per inch: a red rectangle and a blue line. */
WmfWriter RectAndLine(const QByteArray& between = {})
{
    WmfWriter w;
    // Window origin 0,0 and extent 1000 by 500, stored y first; without the placeable header these
    // alone give the size, as PlainWmfTakesItsSizeFromTheWindow checks.
    w.Rec(0x020B, {0, 0});
    w.Rec(0x020C, {500, 1000});
    // Slots fill in creation order: the red brush takes 0, the null pen 1 and the blue pen 2,
    // hence Build(..., 3) in the callers.
    w.Brush(Red);
    w.Select(0);
    w.Pen(5, 0, 0); // null pen
    w.Select(1);
    // At 200 x 100 pixels the scale is 0.2, so the rectangle covers 20..100 x 20..80 and the line
    // sits at x 120 from y 10 to 90, about 4 pixels wide.
    w.Rectangle(100, 100, 500, 400);
    // Inserted bytes land between the two shapes, so a test can tell whether playback went on past
    // them.
    w.Records.append(between);
    w.Pen(0, 20, Blue);
    w.Select(2);
    w.Line(600, 50, 600, 450);
    return w;
}

/** Writes EMF records after a header whose frame is 50.8 x 25.4 mm on a 96 dpi device. */
class EmfWriter {
public:
    QByteArray Records;

    // The size counts the 8 bytes of type and size plus the body.
    void Rec(quint32 type, const QByteArray& body)
    {
        Put32(Records, type);
        Put32(Records, 8 + body.size());
        Records.append(body);
    }
    static QByteArray Ints(std::initializer_list<qint64> v)
    {
        QByteArray b;
        for (qint64 x : v) Put32(b, x);
        return b;
    }
    void Select(quint32 ih) { Rec(37, Ints({ih})); }
    // Creates a solid brush of color in slot ih; the last zero is the hatch.
    void Brush(quint32 ih, quint32 color) { Rec(39, Ints({ih, 0, color, 0})); }
    void Rectangle(int l, int t, int r, int b) { Rec(43, Ints({l, t, r, b})); }

    QByteArray Build(int handles) const
    {
        // Bounds 0,0 to 191,95 and a frame of 5080 by 2540 hundredths of a millimetre, which is
        // 50.8 by 25.4 mm, followed by the signature and version.
        QByteArray b = Ints({1, 88, 0, 0, 191, 95, 0, 0, 5080, 2540, 0x464D4520, 0x10000});
        // Total bytes are the 88-byte header, the records and the 20-byte end record; the record
        // count is written as zero.
        Put32(b, 88 + Records.size() + 20);
        Put32(b, 0);
        Put16(b, handles);
        Put16(b, 0);
        // A device of 960 by 960 pixels over 254 by 254 mm is 96 pixels per inch, so the 50.8 mm
        // frame becomes 192 pixels wide.
        b.append(Ints({0, 0, 0, 960, 960, 254, 254}));
        b.append(Records);
        // The 20-byte end record, with a palette offset of 16 and its own size repeated at the
        // end.
        b.append(Ints({14, 20, 0, 16, 20}));
        return b;
    }
};

// Appends each UTF-16 code unit little-endian, with no terminator.
QByteArray Utf16(const QString& s)
{
    QByteArray b;
    for (QChar c : s) Put16(b, c.unicode());
    return b;
}

/** An EMF: a green ellipse, a black polyline and red text "WW". */
EmfWriter EllipseLineText(const QByteArray& between = {})
{
    EmfWriter w;
    // Green brush in slot 1 and the stock null pen, so the ellipse over 10..90 has no outline; the
    // black pen takes slot 2 and the font slot 3, hence Build(4) in the callers.
    w.Brush(1, Green);
    w.Select(1);
    w.Select(0x80000008); // NULL_PEN
    w.Rec(42, EmfWriter::Ints({10, 10, 90, 90}));
    w.Records.append(between);
    // A pen of width 4 in slot 2; the width is stored as the x of a point whose y is 0.
    w.Rec(38, EmfWriter::Ints({2, 0, 4, 0, Black}));
    w.Select(2);
    // Four bound ints and a count of 3, then the points as 16-bit pairs: 100,10 to 180,10 to
    // 180,90.
    QByteArray poly = EmfWriter::Ints({0, 0, 0, 0, 3});
    for (int v : {100, 10, 180, 10, 180, 90}) Put16(poly, v);
    w.Rec(87, poly);
    // Slot 3, height -30 and weight 700, then eight zero bytes for the byte-sized fields, then the
    // face name padded to 32 UTF-16 units.
    QByteArray font = EmfWriter::Ints({3, -30, 0, 0, 0, 700, 0, 0});
    font.append(Utf16(QStringLiteral("Sans")).leftJustified(64, '\0'));
    w.Rec(82, font);
    w.Select(3);
    // Red text drawn on a transparent background.
    w.Rec(24, EmfWriter::Ints({Red}));
    w.Rec(18, EmfWriter::Ints({1}));
    // EXTTEXTOUTW: bounds, graphics mode, scales, then the text block; the string follows at 76.
    QByteArray text = EmfWriter::Ints({0, 0, 0, 0, 1, 0, 0, 110, 40, 2, 76, 0, 0, 0, 0, 0, 0});
    text.append(Utf16(QStringLiteral("WW")));
    // Seventeen ints make 68 bytes; adding the 8-byte record head puts the string at 76, as its
    // offset field says.
    w.Rec(84, text);
    return w;
}

// Draws mf onto a white RGB32 image of the given size; a null target means the whole image.
QImage Play(const TMetafile& mf, QSize size, QRectF target = {})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    mf.Draw(p, target.isNull() ? QRectF(QPointF(0, 0), QSizeF(size)) : target);
    return img;
}

// Counts the pixels equal to color in area, with the bottom and right edges included.
int CountColor(const QImage& img, const QRect& area, QRgb color)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += img.pixel(x, y) == color;
    return n;
}

// True when every channel differs by less than 8, to allow for filtering when a bitmap is scaled.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 8 && std::abs(qGreen(a) - qGreen(b)) < 8 && std::abs(qBlue(a) - qBlue(b)) < 8;
}

// QRgb values as QImage::pixel returns them for the RGB32 images made by Play.
const QRgb White = qRgb(255, 255, 255);
const QRgb RedPx = qRgb(255, 0, 0), GreenPx = qRgb(0, 255, 0), BluePx = qRgb(0, 0, 255);
const QRgb BlackPx = qRgb(0, 0, 0), YellowPx = qRgb(255, 255, 0);

} // namespace

// Checks the positions worked out at RectAndLine: (21, 21) is just inside the rectangle's edge at
// 20, (119, 15) is on the 4-pixel line and (60, 85) lies below the rectangle.
TEST(Metafile, PlaceableWmfDrawsRectangleAndLineScaled)
{
    TMetafile mf;
    ASSERT_TRUE(mf.LoadFromData(RectAndLine().Build(true, 3)));
    EXPECT_FALSE(mf.Enhanced());
    const QImage img = Play(mf, QSize(200, 100));
    EXPECT_EQ(img.pixel(60, 50), RedPx);
    EXPECT_EQ(img.pixel(21, 21), RedPx);
    EXPECT_EQ(img.pixel(120, 50), BluePx);
    EXPECT_EQ(img.pixel(119, 15), BluePx);
    EXPECT_EQ(img.pixel(150, 50), White);
    EXPECT_EQ(img.pixel(15, 15), White);
    EXPECT_EQ(img.pixel(60, 85), White);
}

TEST(Metafile, DrawsIntoAnOffsetTargetAndClipsToIt)
{
    TMetafile mf;
    ASSERT_TRUE(mf.LoadFromData(RectAndLine().Build(true, 3)));
    // A target of 100 x 50 at 50,50 gives a scale of 0.1, so the rectangle lands on 60..100 x
    // 60..90 and the line on x 110.
    const QImage img = Play(mf, QSize(200, 200), QRectF(50, 50, 100, 50));
    EXPECT_EQ(img.pixel(80, 75), RedPx);  // rectangle 60..100 x 60..90
    EXPECT_EQ(img.pixel(110, 75), BluePx); // line at x = 110
    EXPECT_EQ(img.pixel(55, 55), White);
    EXPECT_EQ(img.pixel(110, 40), White); // the line stops at the target's edge
}

TEST(Metafile, PlainWmfTakesItsSizeFromTheWindow)
{
    TMetafile mf;
    // Without the placeable header there is no units-per-inch value, so Width and Height come out
    // as the window extent in logical units.
    ASSERT_TRUE(mf.LoadFromData(RectAndLine().Build(false, 3)));
    EXPECT_EQ(mf.Width(), 1000);
    EXPECT_EQ(mf.Height(), 500);
    const QImage img = Play(mf, QSize(200, 100));
    EXPECT_EQ(img.pixel(60, 50), RedPx);
    EXPECT_EQ(img.pixel(120, 50), BluePx);
}

TEST(Metafile, PlainWmfWithoutWindowCoversItsRecords)
{
    WmfWriter w;
    w.Brush(Red);
    w.Select(0);
    w.Rectangle(10, 20, 110, 70);
    TMetafile mf;
    ASSERT_TRUE(mf.LoadFromData(w.Build(false, 1)));
    // The records span 100 by 50; the tolerance of 1 allows for whether the far edges are counted.
    EXPECT_NEAR(mf.Width(), 100, 1);
    EXPECT_NEAR(mf.Height(), 50, 1);
    EXPECT_EQ(Play(mf, QSize(100, 50)).pixel(50, 25), RedPx);
}

TEST(Metafile, SizesInPixelsAt96Dpi)
{
    TMetafile wmf, emf;
    ASSERT_TRUE(wmf.LoadFromData(RectAndLine().Build(true, 3)));
    ASSERT_TRUE(emf.LoadFromData(EllipseLineText().Build(4)));
    EXPECT_EQ(wmf.Width(), 96); // 1000 units at 1000 per inch
    EXPECT_EQ(wmf.Height(), 48);
    EXPECT_TRUE(emf.Enhanced());
    // 5080 hundredths of a millimetre is 2 inches, which is 192 pixels at 96 dpi.
    EXPECT_EQ(emf.Width(), 192); // 50.8 mm
    EXPECT_EQ(emf.Height(), 96);
}

TEST(Metafile, EmfDrawsEllipsePolylineAndText)
{
    TMetafile mf;
    ASSERT_TRUE(mf.LoadFromData(EllipseLineText().Build(4)));
    // At the natural size of 192 x 96, logical units map one to one onto pixels.
    const QImage img = Play(mf, QSize(192, 96));
    EXPECT_EQ(img.pixel(50, 50), GreenPx);
    EXPECT_EQ(img.pixel(50, 12), GreenPx);
    EXPECT_EQ(img.pixel(14, 14), White); // inside the bounding box, outside the ellipse
    EXPECT_EQ(img.pixel(140, 10), BlackPx);
    EXPECT_EQ(img.pixel(180, 50), BlackPx);
    EXPECT_EQ(img.pixel(140, 88), White);
    // Text placed at 110,40 falls inside this box, and none of it may reach left of x 100.
    EXPECT_GT(CountColor(img, QRect(105, 35, 70, 45), RedPx), 20);
    EXPECT_EQ(CountColor(img, QRect(0, 0, 100, 96), RedPx), 0);

    // Twice the size doubles every coordinate: (28, 28) is the corner at (14, 14) again, and x 360
    // is the polyline's right side at 180.
    const QImage big = Play(mf, QSize(384, 192));
    EXPECT_EQ(big.pixel(100, 100), GreenPx);
    EXPECT_EQ(big.pixel(28, 28), White);
    EXPECT_EQ(big.pixel(360, 100), BlackPx);
}

TEST(Metafile, EmfFrameBeyondTheIntRangeIsRefused)
{
    // Without device sizes the bounds give the size: edges at both ends of the 32-bit range lie
    // 2^32 pixels apart, which no int holds.
    const auto header = [](qint64 left, qint64 top, qint64 right, qint64 bottom) {
        // Bounds as given, then a zero frame and zero device sizes; 108 bytes in all, no records,
        // and one 32-bit word holding 1 handle and a zero reserved word.
        QByteArray b = EmfWriter::Ints({1, 88, left, top, right, bottom, 0, 0, 0, 0, 0x464D4520, 0x10000});
        b.append(EmfWriter::Ints({108, 0, 1}));
        b.append(EmfWriter::Ints({0, 0, 0, 0, 0, 0, 0}));
        b.append(EmfWriter::Ints({14, 20, 0, 16, 20}));
        return b;
    };
    TMetafile wide, tall, fits;
    // The width from inclusive bounds is 0x7FFFFFFF - (-0x80000000) + 1 = 2^32; Put32 stores
    // -0x80000000 as its 32-bit pattern.
    EXPECT_FALSE(wide.LoadFromData(header(-0x80000000LL, 0, 0x7FFFFFFF, 10)));
    EXPECT_FALSE(tall.LoadFromData(header(0, -0x80000000LL, 10, 0x7FFFFFFF)));
    // A refused load leaves the metafile empty.
    EXPECT_TRUE(wide.Empty());
    // Here 0x7FFFF000 + 1000 + 1 and 499 + 500 + 1 = 1000 both fit in an int, which shows that
    // both edges of the bounds are counted.
    ASSERT_TRUE(fits.LoadFromData(header(-1000, -500, 0x7FFFF000, 499)));
    EXPECT_EQ(fits.Width(), 0x7FFFF000 + 1001);
    EXPECT_EQ(fits.Height(), 1000);
}

TEST(Metafile, LoadFromFileReadsBothKinds)
{
    QTemporaryDir dir;
    const QString wmf = dir.filePath(QStringLiteral("a.wmf")), emf = dir.filePath(QStringLiteral("a.emf"));
    for (const auto& [name, bytes] : {std::pair{wmf, RectAndLine().Build(true, 3)}, std::pair{emf, EllipseLineText().Build(4)}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TMetafile mf;
    EXPECT_TRUE(mf.LoadFromFile(wmf));
    EXPECT_FALSE(mf.Enhanced());
    EXPECT_TRUE(mf.LoadFromFile(emf));
    EXPECT_TRUE(mf.Enhanced());
    // A failed load after a good one leaves the metafile empty instead of keeping the EMF.
    EXPECT_FALSE(mf.LoadFromFile(dir.filePath(QStringLiteral("missing.wmf"))));
    EXPECT_TRUE(mf.Empty());
}

TEST(Metafile, RejectsDataThatIsNotAMetafile)
{
    const QByteArray wmf = RectAndLine().Build(true, 3), emf = EllipseLineText().Build(4);
    QByteArray badSignature = emf;
    // Offset 40 holds the first byte of the signature in the EMF header.
    badSignature[40] = 'X';
    // Covers empty data, foreign bytes, a WMF cut 8 bytes into its 18-byte header after the 22
    // placeable bytes, and an EMF shorter than its 88-byte header.
    for (const QByteArray& data : {QByteArray(), QByteArray("GIF89a not a metafile"), wmf.left(30), emf.left(60), badSignature}) {
        TMetafile mf;
        EXPECT_FALSE(mf.LoadFromData(data));
        EXPECT_TRUE(mf.Empty());
        EXPECT_EQ(mf.Width(), 0);
        Play(mf, QSize(10, 10)); // drawing an empty metafile does nothing
    }
}

TEST(Metafile, TruncatedRecordStopsPlayback)
{
    // Cut inside the LineTo record: what comes before is still drawn.
    const QByteArray wmf = RectAndLine().Build(true, 3);
    TMetafile mf;
    // Dropping the 6-byte end record and 5 more bytes leaves half of the 10-byte line record; the
    // load still succeeds, and the rectangle before the cut still draws.
    ASSERT_TRUE(mf.LoadFromData(wmf.left(wmf.size() - 6 - 5)));
    QImage img = Play(mf, QSize(200, 100));
    EXPECT_EQ(img.pixel(60, 50), RedPx);
    EXPECT_EQ(img.pixel(120, 50), White);

    const QByteArray emf = EllipseLineText().Build(4);
    // Keeps the header, the 24-byte brush record and two 12-byte selects, then only 20 of the
    // ellipse record's 24 bytes.
    ASSERT_TRUE(mf.LoadFromData(emf.left(88 + 24 + 12 + 12 + 20)));
    img = Play(mf, QSize(192, 96));
    EXPECT_EQ(img.pixel(50, 50), White); // the ellipse record is incomplete
}

TEST(Metafile, RecordOfSizeZeroStopsPlayback)
{
    TMetafile mf;
    // A record header that claims zero words, with the rectangle's function, placed between the
    // two shapes.
    QByteArray zero;
    Put32(zero, 0);
    Put16(zero, 0x041B);
    ASSERT_TRUE(mf.LoadFromData(RectAndLine(zero).Build(true, 3)));
    QImage img = Play(mf, QSize(200, 100));
    EXPECT_EQ(img.pixel(60, 50), RedPx);
    EXPECT_EQ(img.pixel(120, 50), White);

    // Type 43 with size 0 after the ellipse: the ellipse draws, but the polyline after it does
    // not.
    ASSERT_TRUE(mf.LoadFromData(EllipseLineText(EmfWriter::Ints({43, 0})).Build(4)));
    img = Play(mf, QSize(192, 96));
    EXPECT_EQ(img.pixel(50, 50), GreenPx);
    EXPECT_EQ(img.pixel(180, 50), White);
}

TEST(Metafile, BadRecordsAreSkipped)
{
    // Width and height are set to 30000 at offsets 4 and 8 of the header, while only 2 x 2 pixels
    // of bits follow.
    QByteArray hugeDib = TwoByTwoDib(24);
    qToLittleEndian<qint32>(30000, hugeDib.data() + 4);
    qToLittleEndian<qint32>(30000, hugeDib.data() + 8);
    const QList<std::pair<int, QByteArray>> wmfRecords = {
        {0x012D, QByteArray::fromHex("f401")},             // select object 500
        {0x01F0, QByteArray::fromHex("ffff")},             // delete object 65535
        {0x0324, QByteArray::fromHex("e803000000000a000a00")}, // polygon of 1000 points, 2 given
        {0x0538, QByteArray::fromHex("60ea0100")},         // 60000 polygons
        {0x0521, QByteArray::fromHex("881341420000")},     // text of 5000 bytes
        {0x0F43, QByteArray(22, '\0') + hugeDib},          // bitmap larger than its data
        {0x0A32, QByteArray::fromHex("0000000010270600")}, // ExtTextOut, rectangle missing
    };
    // Each record gets a size of 3 words plus half its parameter bytes and goes between the two
    // shapes; both shapes must still draw, so a bad record is skipped and playback goes on.
    for (const auto& [fn, params] : wmfRecords) {
        QByteArray rec;
        Put32(rec, 3 + params.size() / 2);
        Put16(rec, fn);
        rec.append(params);
        TMetafile mf;
        ASSERT_TRUE(mf.LoadFromData(RectAndLine(rec).Build(true, 3)));
        const QImage img = Play(mf, QSize(200, 100));
        EXPECT_EQ(img.pixel(60, 50), RedPx) << fn;
        EXPECT_EQ(img.pixel(120, 50), BluePx) << fn;
    }
    // These are complete records with their own type and size fields, placed between the ellipse
    // and the polyline.
    const QList<QByteArray> emfRecords = {
        EmfWriter::Ints({38, 28, 0xFFFFFFFF, 0, 4, 0, Black}),       // pen into a slot past the table
        EmfWriter::Ints({37, 12, 12345}),                           // select object 12345
        EmfWriter::Ints({86, 32, 0, 0, 0, 0, 0xFFFFFFFF, 0}),        // polygon of 2^32-1 points
        EmfWriter::Ints({91, 40, 0, 0, 0, 0, 0x40000000, 0, 0, 0}), // 2^30 polygons
        EmfWriter::Ints({84, 76, 0, 0, 0, 0, 1, 0, 0, 0, 0, 9999, 0x7FFFFFF0, 0, 0, 0, 0, 0, 0}), // text far away
        EmfWriter::Ints({81, 80, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0x7FFFFFF0, 40, 0, 4, 0, 0xCC0020, 1, 1}), // bitmap far away
    };
    for (const QByteArray& rec : emfRecords) {
        TMetafile mf;
        ASSERT_TRUE(mf.LoadFromData(EllipseLineText(rec).Build(4)));
        const QImage img = Play(mf, QSize(192, 96));
        EXPECT_EQ(img.pixel(50, 50), GreenPx) << rec.toHex().left(8).constData();
        EXPECT_EQ(img.pixel(180, 50), BlackPx) << rec.toHex().left(8).constData();
    }
}

TEST(Metafile, CorruptBytesNeverCrash)
{
    // Every byte of each fixture overwritten in turn, and every truncation: load and draw.
    WmfWriter dib;
    // A WMF bitmap record with an 8-bit DIB and an EMF one with a 24-bit DIB join the three shape
    // fixtures.
    dib.Rec(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 500, 1000, 0, 0}, TwoByTwoDib(8));
    EmfWriter bits;
    // The DIB header sits at 80, right after the 8-byte record head and 18 ints, and is 40 bytes
    // long; the bits follow at 120, 16 bytes for two 8-byte rows.
    bits.Rec(81, EmfWriter::Ints({0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, 100, 100}) + TwoByTwoDib(24));
    for (const QByteArray& good : {RectAndLine().Build(true, 3), RectAndLine().Build(false, 3), dib.Build(true, 0),
                                   EllipseLineText().Build(4), bits.Build(0)}) {
        // Each byte is set to 0x00, 0x7f and 0xff in turn, and each prefix is loaded too; drawing
        // is tried only when the load succeeds, and the test passes if nothing crashes.
        for (qsizetype i = 0; i < good.size(); ++i) {
            for (char v : {'\x00', '\x7f', '\xff'}) {
                QByteArray bad = good;
                bad[i] = v;
                TMetafile mf;
                if (mf.LoadFromData(bad)) Play(mf, QSize(24, 12));
            }
            TMetafile mf;
            if (mf.LoadFromData(good.left(i))) Play(mf, QSize(24, 12));
        }
    }
    SUCCEED();
}

// Function is read only for WMF cases; EMF cases always write record 81.
struct TDibCase {
    const char* Name;
    bool Emf;
    int Function; // WMF record
    int Bpp;
};

class MetafileDib : public testing::TestWithParam<TDibCase> {};

TEST_P(MetafileDib, StretchesTheBitmapOverTheDestination)
{
    const TDibCase c = GetParam();
    const QByteArray dibBytes = TwoByTwoDib(c.Bpp);
    QByteArray data;
    if (c.Emf) {
        // For 8 bits a 16-byte palette follows the 40-byte header, so the header block is 56
        // bytes, the bits start at 80 + 56 = 136 and take two 4-byte rows; for 24 bits it is 40
        // bytes, bits at 120, 16 bytes.
        EmfWriter w;
        // STRETCHDIBITS onto the whole frame (192 x 96 device pixels).
        w.Rec(81, EmfWriter::Ints({0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40 + (c.Bpp == 8 ? 16 : 0), 80 + (c.Bpp == 8 ? 56 : 40),
                                   c.Bpp == 8 ? 8 : 16, 0, 0xCC0020, 192, 96}) + dibBytes);
        data = w.Build(0);
    } else {
        // The first two parameters make the raster operation 0xCC0020, low word first, the same
        // value the EMF case writes; a destination of 1000 by 500 units fills the placeable frame.
        WmfWriter w;
        if (c.Function == 0x0F43) // STRETCHDIB: rop, colour usage, source and destination
            w.Rec(c.Function, {0x20, 0xCC, 0, 2, 2, 0, 0, 500, 1000, 0, 0}, dibBytes);
        else // DIBSTRETCHBLT
            w.Rec(c.Function, {0x20, 0xCC, 2, 2, 0, 0, 500, 1000, 0, 0}, dibBytes);
        data = w.Build(true, 0);
    }
    TMetafile mf;
    ASSERT_TRUE(mf.LoadFromData(data));
    // Each source pixel covers a 100 x 50 quarter of the image, so each check sits at a quarter's
    // centre.
    const QImage img = Play(mf, QSize(200, 100));
    // The scaled image may be filtered a little by the raster engine.
    EXPECT_TRUE(Near(img.pixel(50, 25), RedPx)) << std::hex << img.pixel(50, 25);
    EXPECT_TRUE(Near(img.pixel(150, 25), GreenPx)) << std::hex << img.pixel(150, 25);
    EXPECT_TRUE(Near(img.pixel(50, 75), BluePx)) << std::hex << img.pixel(50, 75);
    EXPECT_TRUE(Near(img.pixel(150, 75), YellowPx)) << std::hex << img.pixel(150, 75);
}

INSTANTIATE_TEST_SUITE_P(Metafile, MetafileDib,
                         testing::Values(TDibCase{"WmfStretchDib24", false, 0x0F43, 24},
                                         TDibCase{"WmfStretchDib8", false, 0x0F43, 8},
                                         TDibCase{"WmfDibStretchBlt24", false, 0x0B41, 24},
                                         TDibCase{"WmfDibStretchBlt8", false, 0x0B41, 8},
                                         TDibCase{"EmfStretchDIBits24", true, 0, 24},
                                         TDibCase{"EmfStretchDIBits8", true, 0, 8}),
                         [](const auto& info) { return std::string(info.param.Name); });

namespace {

/** Adds a rectangle to the placeable WMF (two object slots) and gives the colour inside it. */
QRgb RectangleFill(WmfWriter w)
{
    // w is taken by value, so each call adds the rectangle to its own copy; at this scale (60, 50)
    // lies inside its 20..100 x 20..80.
    w.Rectangle(100, 100, 500, 400);
    TMetafile mf;
    // Two slots suffice because no test here has more than two objects alive at once.
    EXPECT_TRUE(mf.LoadFromData(w.Build(true, 2)));
    return Play(mf, QSize(200, 100)).pixel(60, 50);
}

} // namespace

TEST(Metafile, RestoreDCBringsBackTheSavedBrush)
{
    WmfWriter w;
    w.Brush(Red);
    w.Brush(Blue);
    w.Select(0);
    w.Rec(0x001E, {}); // SaveDC
    w.Select(1);
    // -1 as a 16-bit word restores the state saved last, when the red brush was selected.
    w.Rec(0x0127, {0xFFFF}); // RestoreDC(-1)
    EXPECT_EQ(RectangleFill(w), RedPx);
}

TEST(Metafile, DeletedSlotIsReusedByTheNextObject)
{
    WmfWriter w;
    w.Brush(Red);
    w.Brush(Blue);
    w.Rec(0x01F0, {0}); // delete the red brush: the green one takes slot 0
    w.Brush(Green);
    w.Select(0);
    EXPECT_EQ(RectangleFill(w), GreenPx);
}

TEST(Metafile, WmfPieAndTextOut)
{
    WmfWriter w;
    w.Brush(Red);
    w.Select(0);
    w.Pen(5, 0, 0);
    w.Select(1);
    // Pie over box 0..400 x 0..400, counter-clockwise from 3 o'clock to 12 o'clock.
    w.Rec(0x081A, {0, 200, 200, 400, 400, 400, 0, 0});
    w.Rec(0x0209, {0, 0x00FF}); // text colour blue (COLORREF 0x00FF0000, low word first)
    w.Rec(0x0102, {1}); // transparent background
    w.Rec(0x0521, {2}, QByteArray("WW") + QByteArray::fromHex("64005802")); // at (600, 100)
    TMetafile mf;
    ASSERT_TRUE(mf.LoadFromData(w.Build(true, 2)));
    // At 1000 x 500 pixels one unit is one pixel, so the pie's quarter covers 200..400 x 0..200.
    const QImage img = Play(mf, QSize(1000, 500));
    EXPECT_EQ(img.pixel(300, 100), RedPx);
    EXPECT_EQ(img.pixel(300, 300), White);
    EXPECT_EQ(img.pixel(100, 100), White);
    EXPECT_GT(CountColor(img, QRect(595, 95, 60, 30), BluePx), 10);
}

// Inside and Outside are pixels on either side of where the edge of the rectangle 500..900 is
// mapped.
struct TMapCase {
    const char* Name;
    int Mode;
    QPoint WinOrg, WinExt, VpExt;
    QPoint Inside, Outside; // pixels on the 192 x 96 image
};

class MetafileMapMode : public testing::TestWithParam<TMapCase> {};

TEST_P(MetafileMapMode, MapsLogicalCoordinates)
{
    const TMapCase c = GetParam();
    EmfWriter w;
    // Records 17, 10, 9 and 11 set the map mode, window origin, window extent and viewport extent
    // from the case.
    w.Rec(17, EmfWriter::Ints({c.Mode}));
    w.Rec(10, EmfWriter::Ints({c.WinOrg.x(), c.WinOrg.y()}));
    w.Rec(9, EmfWriter::Ints({c.WinExt.x(), c.WinExt.y()}));
    w.Rec(11, EmfWriter::Ints({c.VpExt.x(), c.VpExt.y()}));
    w.Select(0x80000004); // BLACK_BRUSH
    w.Rectangle(500, 500, 900, 900);
    TMetafile mf;
    ASSERT_TRUE(mf.LoadFromData(w.Build(0)));
    const QImage img = Play(mf, QSize(192, 96));
    EXPECT_EQ(img.pixel(c.Inside), BlackPx);
    EXPECT_EQ(img.pixel(c.Outside), White);
}

// Anisotropic scales 1000 to 100, so the rectangle lands on 50..90; the stretched case makes x
// 0.2, giving 100..180; isotropic takes the smaller of 100/1000 and 100/500, so both axes use 0.1;
// mode 1 ignores the extents, and origin 480 moves the rectangle to 20..420.
INSTANTIATE_TEST_SUITE_P(
    Metafile, MetafileMapMode,
    testing::Values(TMapCase{"Anisotropic", 8, {0, 0}, {1000, 1000}, {100, 100}, {70, 70}, {40, 40}},
                    TMapCase{"AnisotropicStretched", 8, {0, 0}, {1000, 1000}, {200, 100}, {140, 70}, {70, 70}},
                    TMapCase{"Isotropic", 7, {0, 0}, {1000, 500}, {100, 100}, {70, 70}, {120, 70}},
                    TMapCase{"TextWithOrigin", 1, {480, 480}, {1, 1}, {1, 1}, {40, 40}, {10, 10}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Metafile, StockNullBrushLeavesTheInsideUnfilled)
{
    EmfWriter w;
    // The null brush replaces the black one, so only the black pen's outline at x 10 shows.
    w.Select(0x80000004);
    w.Select(0x80000005); // NULL_BRUSH
    w.Select(0x80000007); // BLACK_PEN
    w.Rectangle(10, 10, 90, 90);
    TMetafile mf;
    ASSERT_TRUE(mf.LoadFromData(w.Build(0)));
    const QImage img = Play(mf, QSize(192, 96));
    EXPECT_EQ(img.pixel(50, 50), White);
    EXPECT_EQ(img.pixel(10, 50), BlackPx);
}
