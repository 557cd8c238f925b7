// Damaged and hostile pictures: each is refused (the bitmap stays as it was) without a crash, a
// hang or a huge allocation, and the program keeps no memory of a refused picture.
#include "CodecProbe.h"
#include "TBitmap.h"
#include "Usr_wic.h"
#include "Usr_wic_p.h"
#include "WicTestPictures.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own count; mallinfo does not see it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

void Put16(QByteArray& b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void Put32(QByteArray& b, quint32 v)
{
    Put16(b, int(v & 0xffff));
    Put16(b, int(v >> 16));
}

/** A GIF whose logical screen and only frame are given; the frame's one pixel is colour 0. */
QByteArray Gif(int screenWidth, int screenHeight, int frameWidth, int frameHeight)
{
    QByteArray b("GIF89a");
    Put16(b, screenWidth);
    Put16(b, screenHeight);
    b.append("\x80\x00\x00", 3);             // two-colour global table
    b.append("\xff\x00\x00\x00\x00\xff", 6); // red, blue
    b.append(',');
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, frameWidth);
    Put16(b, frameHeight);
    b.append('\0');
    b.append("\x02\x02\x44\x01\x00", 5); // LZW: clear, 0, end
    b.append(';');
    return b;
}

/**
 * A BMP file with a two-colour table (for 8 bits or fewer) and the given pixel bytes; infoSize 12
 * is the oldest header form, with 16-bit sizes, 40 the usual one.
 */
QByteArray Bmp(int infoSize, int width, int height, int bitCount, int compression, const QByteArray& pixels)
{
    const bool core = infoSize == 12;
    const int entry = core ? 3 : 4;
    const int table = bitCount <= 8 ? 2 * entry : compression == 3 ? 12 : 0;
    const int offset = 14 + infoSize + table;
    QByteArray b("BM");
    Put32(b, quint32(offset + pixels.size()));
    Put32(b, 0);
    Put32(b, quint32(offset));
    Put32(b, quint32(infoSize));
    if (core) {
        Put16(b, width);
        Put16(b, height);
        Put16(b, 1);
        Put16(b, bitCount);
    } else {
        Put32(b, quint32(width));
        Put32(b, quint32(height));
        Put16(b, 1);
        Put16(b, bitCount);
        Put32(b, quint32(compression));
        Put32(b, quint32(pixels.size()));
        Put32(b, 2835);
        Put32(b, 2835);
        Put32(b, bitCount <= 8 ? 2 : 0);
        Put32(b, 0);
    }
    if (bitCount <= 8) {
        b.append(core ? QByteArray("\xff\x00\x00\x00\x00\xff", 6) : QByteArray("\xff\x00\x00\x00\x00\x00\xff\x00", 8));
    } else if (compression == 3) {
        Put32(b, 0xff0000);
        Put32(b, 0x00ff00);
        Put32(b, 0x0000ff);
    }
    return b + pixels;
}

/** RLE8 rows of width pixels: runs of at most 255 pixels of colour 1, or only the row's end. */
QByteArray Rle8Rows(int width, int height, bool blankRows)
{
    QByteArray b;
    for (int y = 0; y < height; ++y) {
        for (int left = blankRows ? 0 : width; left > 0; left -= 255) b.append(char(std::min(left, 255))).append('\x01');
        b.append("\x00\x00", 2); // end of row
    }
    b.append("\x00\x01", 2); // end of picture
    return b;
}

/** Bytes currently allocated by this process. */
qint64 AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

QByteArray HdPhoto(const TBitmap& picture, int quality)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.hdp"));
    TBitmap copy = picture;
    return SaveWicFile(path, copy, quality, 0, 0) ? ReadAll(path) : QByteArray();
}

quint32 Get32(const QByteArray& b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
           | quint32(uchar(b[at + 3])) << 24;
}

void Set32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i) & 0xff);
}

/**
 * An HD Photo file of jxrlib's encoder (one tile, no window, image data last) rewritten to claim
 * width × height pixels: its codestream header in the long form, whose 32-bit fields take any
 * size, and the container's entries to match. Empty when the file is not of that kind.
 */
QByteArray HdPhotoClaiming(const QByteArray& file, quint32 width, quint32 height)
{
    QByteArray b = file;
    const qsizetype header = b.indexOf(QByteArray("WMPHOTO\0", 8));
    // After the signature and version: the tiling flag, then the short-header and windowing flags.
    if (header < 0 || header + 16 > b.size() || (uchar(b[header + 9]) & 0x80) != 0 || (uchar(b[header + 10]) & 0xa0) != 0x80)
        return {};
    b[header + 10] = char(uchar(b[header + 10]) & 0x7f);
    QByteArray sizes;
    for (const quint32 side : {width - 1, height - 1})
        for (int shift = 24; shift >= 0; shift -= 8) sizes.append(char(side >> shift & 0xff));
    b.replace(header + 12, 4, sizes);
    const qsizetype directory = Get32(b, 4);
    const int count = uchar(b[directory]) | uchar(b[directory + 1]) << 8;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = directory + 2 + qsizetype(i) * 12;
        const int tag = uchar(b[entry]) | uchar(b[entry + 1]) << 8;
        if (tag == 0xbcc0 && Get32(b, entry + 8) != quint32(header)) return {};
        if (tag == 0xbcc1) {
            if (Get32(b, entry + 8) != quint32(file.size() - header)) return {};
            Set32(b, entry + 8, quint32(b.size() - header));
        }
        if (tag == 0xbc80 || tag == 0xbc81) {
            b[entry + 2] = 4; // LONG
            b[entry + 3] = 0;
            Set32(b, entry + 8, tag == 0xbc80 ? width : height);
        }
    }
    return b;
}

} // namespace

TEST(WicLimit, SizesAtAndBeyondTheEdgesAreJudgedWithoutOverflow)
{
    // 256 MB at 4 bytes a pixel: 2^26 pixels.
    constexpr qint64 Pixels = qint64(WicAllocationLimitMB) * 1024 * 1024 / 4;
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    constexpr qint64 IntMax = INT_MAX;
    constexpr qint64 Two31 = qint64(1) << 31;
    const struct {
        qint64 width, height;
        bool fits;
    } cases[] = {
        {1, 1, true},
        {8192, 8192, true},
        {8192, 8193, false},
        {8193, 8192, false},
        {Pixels, 1, true},
        {1, Pixels, true},
        {Pixels + 1, 1, false},
        {1, Pixels + 1, false},
        {Pixels / 3, 3, true},
        {Pixels / 3 + 1, 3, false},
        {0, 1, false},
        {1, 0, false},
        {-1, -1, false},
        {-8192, 8192, false},
        {8192, -8192, false},
        // Sides near 2^31: the products times 4 bytes pass 2^63 (and come round to 0 or below).
        {IntMax, 1, false},
        {1, IntMax, false},
        {IntMax, IntMax, false},
        {IntMax, (qint64(1) << 30) + 1, false},
        {Two31, Two31, false},
        {Two31 * 2, Two31 / 2, false},
        // Products beyond int64 itself.
        {Max, Max, false},
        {Max, 2, false},
        {2, Max, false},
        {Max, 1, false},
        {Min, Min, false},
        {Min, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WicPrivate::FitsWicLimit(c.width, c.height), c.fits) << c.width << " x " << c.height;
}

TEST(WicDamage, GifWithoutScreenSizeOrBeyondTheLimitIsRefused)
{
    // Tiny files that Qt would decode to 8193 x 15872 pixels (about 500 MB): a screen of 0 x 0
    // takes the frame's size, and a screen far larger than its frame is believed while decoding
    // but not while measuring.
    const QByteArray refused[] = {Gif(0, 0, 8193, 15872), Gif(8193, 15872, 1, 1), Gif(0, 5, 3, 5), Gif(7, 0, 7, 2)};
    for (const QByteArray& gif : refused) {
        EXPECT_LT(gif.size(), 64);
        TBitmap target = BlockPicture(3, 2);
        EXPECT_FALSE(LoadWicStream(gif, target, GUID_ContainerFormatGif)) << gif.toHex().constData();
        EXPECT_EQ(target.Image.size(), QSize(3, 2));
    }
    // A frame smaller than its screen fills the screen's size.
    TBitmap small;
    ASSERT_TRUE(LoadWicStream(Gif(4, 3, 1, 1), small, GUID_ContainerFormatGif));
    EXPECT_EQ(small.Image.size(), QSize(4, 3));
    EXPECT_EQ(small.Image.pixelColor(0, 0), QColor(255, 0, 0));
}

TEST(WicDamage, TinyFilesClaimingHugePicturesAreRefusedBeforeDecoding)
{
    // 8192 x 8192 pixels take the whole allocation limit (256 MB): each of these few dozen bytes
    // cost seconds and that memory to decode, for a picture of background.
    constexpr int Side = 8192;
    const QByteArray end("\x00\x01", 2); // an RLE picture ending at once
    const struct {
        const char* name;
        QByteArray bytes;
        QUuid format;
    } cases[] = {
        {"gif screen", Gif(Side, Side, 1, 1), GUID_ContainerFormatGif},
        {"gif frame", Gif(Side, Side, Side, Side), GUID_ContainerFormatGif},
        {"bmp 24 bits", Bmp(40, Side, Side, 24, 0, QByteArray(6, '\x7f')), GUID_ContainerFormatBmp},
        {"bmp top first", Bmp(40, Side, -Side, 24, 0, QByteArray(6, '\x7f')), GUID_ContainerFormatBmp},
        {"bmp bit fields", Bmp(40, Side, Side, 32, 3, QByteArray(8, '\x7f')), GUID_ContainerFormatBmp},
        {"bmp rle8", Bmp(40, Side, Side, 8, 1, end), GUID_ContainerFormatBmp},
        {"bmp rle4", Bmp(40, Side, Side, 4, 2, end), GUID_ContainerFormatBmp},
        {"bmp oldest header", Bmp(12, Side, Side, 1, 0, QByteArray(4, '\x01')), GUID_ContainerFormatBmp},
    };
    // A header size the reader does not know is read as the oldest form.
    QByteArray oddHeader = Bmp(12, Side, Side, 1, 0, QByteArray(4, '\x01'));
    oddHeader[14] = 13;
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 100);
        TBitmap target = BlockPicture(3, 2);
        EXPECT_FALSE(LoadWicStream(c.bytes, target, c.format));
        const QString path = dir.filePath(QStringLiteral("p.") + QLatin1String(c.format == GUID_ContainerFormatGif ? "gif" : "bmp"));
        WriteBytes(path, c.bytes);
        EXPECT_FALSE(LoadWicFile(path, target, wpkFrame));
        EXPECT_EQ(target.Image.size(), QSize(3, 2));
    }
    TBitmap target;
    EXPECT_FALSE(LoadWicStream(oddHeader, target, GUID_ContainerFormatBmp));
}

TEST(WicDamage, LargePicturesTheirBytesCanHoldAreDecoded)
{
    // Each just holds its pixels at its format's best compression: long runs of one colour, or
    // rows that only end.
    constexpr int Width = 2048, Height = 1024;
    QTemporaryDir dir;
    const QString gifPath = dir.filePath(QStringLiteral("flat.gif"));
    TBitmap flat;
    flat.SetSize(Width, Height);
    flat.Image.fill(Qt::white);
    ASSERT_TRUE(SaveWicFile(gifPath, flat, 100, 0, 0));
    const QString bmpPath = dir.filePath(QStringLiteral("flat.bmp"));
    ASSERT_TRUE(SaveWicFile(bmpPath, flat, 100, 0, 0));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"gif", ReadAll(gifPath)},
        {"bmp", ReadAll(bmpPath)},
        {"bmp rle8 runs", Bmp(40, Width, Height, 8, 1, Rle8Rows(Width, Height, false))},
        {"bmp rle8 row ends", Bmp(40, Width, Height, 8, 1, Rle8Rows(Width, Height, true))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap picture;
        ASSERT_TRUE(LoadWicStream(c.bytes, picture, QUuid()));
        EXPECT_EQ(picture.Image.size(), QSize(Width, Height));
    }
}

TEST(WicDamage, BmpStoredTopRowFirstIsDecodedRightWayUp)
{
    // Rows of 4 pixels of 3 bytes (blue, green, red): the first row stored is red, the rest blue.
    QByteArray rows;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) rows.append(y == 0 ? QByteArray("\x00\x00\xff", 3) : QByteArray("\xff\x00\x00", 3));
    for (const int height : {-3, 3}) {
        SCOPED_TRACE(height);
        TBitmap picture;
        ASSERT_TRUE(LoadWicStream(Bmp(40, 4, height, 24, 0, rows), picture, GUID_ContainerFormatBmp));
        EXPECT_EQ(picture.Image.size(), QSize(4, 3));
        EXPECT_EQ(picture.Image.pixelColor(0, height < 0 ? 0 : 2), QColor(255, 0, 0));
        EXPECT_EQ(picture.Image.pixelColor(3, 1), QColor(0, 0, 255));
    }
}

TEST(WicDamage, BmpWhoseFileLacksPixelsIsRefused)
{
    // Qt's reader leaves what the file lacks as memory held it and reports success; each of
    // these small pictures would show that memory.
    const QByteArray rows24 = QByteArray(3 * 16, '\x40');        // 5 x 3 pixels of 24 bits, rows of 16 bytes
    const QByteArray runsCut("\x05\x01\x00\x00\x05\x01", 6);     // two rows of five, then nothing
    const QByteArray runsEndEarly("\x05\x01\x00\x00\x00\x01", 6); // one row of five, then the end mark
    QByteArray offsetBeyond = Bmp(40, 5, 3, 24, 0, rows24);
    offsetBeyond[10] = char(0xc8); // pixels at 200 of 102 bytes
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"rows beyond the end, 72 bytes", Bmp(40, 5, 3, 24, 0, rows24.left(18))},
        {"last row without its padding", Bmp(40, 5, 3, 24, 0, rows24.left(47))},
        {"rows beyond the end, top row first", Bmp(40, 5, -3, 24, 0, rows24.left(18))},
        {"one bit, oldest header", Bmp(12, 40, 3, 1, 0, QByteArray(8, '\x0f'))},
        {"rle8 data cut off", Bmp(40, 5, 3, 8, 1, runsCut)},
        {"rle8 picture ended early", Bmp(40, 5, 3, 8, 1, runsEndEarly)},
        {"rle8 stored pixels cut off", Bmp(40, 5, 3, 8, 1, QByteArray("\x00\x05\x01\x01", 4))},
        {"rle4 data cut off", Bmp(40, 5, 3, 4, 2, QByteArray("\x05\x11\x00\x00", 4))},
        {"pixel offset beyond the end", offsetBeyond},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.bmp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap target = BlockPicture(3, 2);
        EXPECT_FALSE(LoadWicStream(c.bytes, target, GUID_ContainerFormatBmp));
        WriteBytes(path, c.bytes);
        EXPECT_FALSE(LoadWicFile(path, target, wpkPreview));
        EXPECT_EQ(target.Image.size(), QSize(3, 2));
    }
    // The same pictures whole.
    QByteArray offsetAtRows = offsetBeyond;
    offsetAtRows[10] = 54;
    const QByteArray whole[] = {
        Bmp(40, 5, 3, 24, 0, rows24), offsetAtRows,
        Bmp(12, 40, 3, 1, 0, QByteArray(24, '\x0f')),
        Bmp(40, 5, 3, 8, 1, QByteArray("\x05\x01\x00\x00\x05\x01\x00\x00\x05\x01\x00\x01", 12)),
        Bmp(40, 5, 3, 4, 2, QByteArray("\x05\x11\x00\x00\x05\x11\x00\x00\x05\x11\x00\x00\x00\x01", 14)),
    };
    for (const QByteArray& bytes : whole) {
        TBitmap picture;
        EXPECT_TRUE(LoadWicStream(bytes, picture, GUID_ContainerFormatBmp)) << bytes.toHex().constData();
        WriteBytes(path, bytes);
        EXPECT_TRUE(LoadWicFile(path, picture, wpkPreview)) << bytes.toHex().constData();
    }
}

TEST(WicDamage, BmpRunsSkippingPixelsLeaveBackground)
{
    // RLE data may end a row early, jump, and end on the last row: the pixels it skips are
    // colour 0 (blue here), the ones it gives colour 1 (red).
    QByteArray runs;
    runs.append("\x03\x01\x00\x00", 4); // bottom row: three red, then the row ends
    runs.append("\x00\x02\x02\x01", 4); // jump two right and one row up
    runs.append("\x02\x01\x00\x00", 4); // two red, then the row ends
    runs.append("\x01\x01\x00\x01", 4); // one red on the top row, and the picture ends
    for (const int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        QByteArray data = runs;
        if (bits == 4) data[1] = data[9] = data[13] = char(0x11);
        TBitmap picture;
        ASSERT_TRUE(LoadWicStream(Bmp(40, 8, 4, bits, bits == 8 ? 1 : 2, data), picture, GUID_ContainerFormatBmp));
        ASSERT_EQ(picture.Image.size(), QSize(8, 4));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool red = (y == 3 && x < 3) || (y == 1 && (x == 2 || x == 3)) || (y == 0 && x == 0);
                EXPECT_EQ(picture.Image.pixelColor(x, y), red ? QColor(255, 0, 0) : QColor(0, 0, 255)) << x << "," << y;
            }
        }
    }
}

TEST(WicDamage, HdPhotoDirectoryThatJxrlibAssertsOnIsRefused)
{
    // 23 bytes: a directory whose one entry gives an orientation jxrlib does not know.
    QByteArray b("II\xbc\x01", 4);
    Put32(b, 8);
    Put16(b, 1);
    Put16(b, 0xbc02);
    Put16(b, 4);
    Put32(b, 1);
    Put32(b, 100);
    b.append('\0');
    ASSERT_EQ(b.size(), 23);
    TBitmap target = BlockPicture(3, 2);
    EXPECT_FALSE(LoadWicStream(b, target, GUID_ContainerFormatWmp));
    EXPECT_EQ(target.Image.size(), QSize(3, 2));
}

TEST(WicDamage, HdPhotoClaimingHugeSizesIsRefused)
{
    const QByteArray small = HdPhoto(RampPicture(20, 12), 70);
    ASSERT_FALSE(small.isEmpty());
    // The rewriting itself keeps a picture whole.
    const QByteArray same = HdPhotoClaiming(small, 20, 12);
    ASSERT_FALSE(same.isEmpty());
    TBitmap whole;
    ASSERT_TRUE(LoadWicStream(same, whole, GUID_ContainerFormatWmp));
    EXPECT_EQ(whole.Image.size(), QSize(20, 12));
    // Beyond the limit; sides near 2^31 whose product (times 4 bytes) passes 2^63.
    const struct {
        quint32 width, height;
    } cases[] = {{8192, 8193}, {0x7fffffff, 1}, {0x7fffffff, 0x40000001}, {0x7fffffff, 0x7fffffff}, {0x7ffffff0, 0x7ffffff0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const QByteArray claiming = HdPhotoClaiming(small, c.width, c.height);
        ASSERT_FALSE(claiming.isEmpty());
        TBitmap target = BlockPicture(3, 2);
        EXPECT_FALSE(LoadWicStream(claiming, target, GUID_ContainerFormatWmp));
        EXPECT_EQ(target.Image.size(), QSize(3, 2));
    }
}

TEST(WicDamage, DamagedHdPhotoNeverEndsTheProgram)
{
    const TBitmap picture = RampPicture(40, 24);
    const QByteArray good = HdPhoto(picture, 70);
    ASSERT_FALSE(good.isEmpty());
    // Each byte of the file overwritten with a few values in turn, and cuts: refused or whole.
    int loaded = 0;
    for (qsizetype i = 0; i < good.size(); i += 3) {
        for (char value : {char(0x00), char(0xff), char(0x7f)}) {
            QByteArray bad = good;
            if (bad[i] == value) continue;
            bad[i] = value;
            TBitmap target;
            if (LoadWicStream(bad, target, GUID_ContainerFormatWmp)) {
                ++loaded;
                EXPECT_FALSE(target.Empty());
            }
        }
    }
    for (qsizetype cut : {qsizetype(9), qsizetype(40), good.size() / 2, good.size() - 1}) {
        TBitmap target;
        EXPECT_FALSE(LoadWicStream(good.left(cut), target, GUID_ContainerFormatWmp)) << cut;
    }
    TBitmap back;
    ASSERT_TRUE(LoadWicStream(good, back, GUID_ContainerFormatWmp));
    EXPECT_EQ(back.Image.size(), QSize(40, 24));
    RecordProperty("LoadedAfterDamage", loaded);
}

TEST(WicDamage, FailedHdPhotoDecodingKeepsNoMemory)
{
    // Image data damaged so that decoding starts and fails half-way: repeated loads leave the
    // program's memory where it was.
    const QByteArray good = HdPhoto(RampPicture(256, 256), 40);
    ASSERT_FALSE(good.isEmpty());
    QByteArray bad = good;
    for (qsizetype i = bad.size() / 3; i < bad.size(); ++i) bad[i] = char(0xff);
    TBitmap target;
    LoadWicStream(bad, target, GUID_ContainerFormatWmp);
    const qint64 before = AllocatedBytes();
    for (int i = 0; i < 20; ++i) LoadWicStream(bad, target, GUID_ContainerFormatWmp);
    EXPECT_LT(AllocatedBytes() - before, 1024 * 1024);
}

TEST(WicDamage, GifWithDamagedSignatureIsRefusedBeforeDecoding)
{
    // No reader knows "GIF88a", so the name chooses the reader; the GIF reader would believe the
    // 8192 x 8192 screen and fill all 256 MB of it with background, for seconds at every load.
    QByteArray frame = Gif(8192, 8192, 8192, 8192);
    QByteArray screen = Gif(8192, 8192, 1, 1);
    for (QByteArray* gif : {&frame, &screen}) gif->replace(0, 6, "GIF88a");
    QTemporaryDir dir;
    for (const QByteArray& bytes : {frame, screen}) {
        for (const char* name : {"damaged.gif", "damaged.GIF", "damaged.bmp", "damaged"}) {
            SCOPED_TRACE(name);
            const QString path = dir.filePath(QLatin1String(name));
            WriteBytes(path, bytes);
            TBitmap target = BlockPicture(3, 2);
            EXPECT_FALSE(LoadWicFile(path, target, wpkPreview));
            EXPECT_EQ(target.Image.size(), QSize(3, 2));
        }
        TBitmap target;
        EXPECT_FALSE(LoadWicStream(bytes, target, GUID_ContainerFormatGif));
    }

    // Refused from the header: loading it leaves the peak memory of a fresh program where a
    // small picture left it (a decode would add 256 MB).
    const QString damaged = dir.filePath(QStringLiteral("damaged.gif"));
    WriteBytes(damaged, frame);
    const QString small = dir.filePath(QStringLiteral("small.gif"));
    WriteBytes(small, Gif(4, 3, 1, 1));
    const QStringList lines = RunCodecProbe(dir.filePath(QStringLiteral("probe/codecprobe")),
                                            {QStringLiteral("load"), small, QStringLiteral("load"), damaged});
    ASSERT_EQ(ProbeLines(lines, QStringLiteral("load")),
              QStringList({QStringLiteral("load ok 4x3"), QStringLiteral("load failed")}));
    const QStringList grew = ProbeLines(lines, QStringLiteral("grew "));
    ASSERT_EQ(grew.size(), 2);
    EXPECT_LT(grew[1].mid(5).toLong(), 16 * 1024) << "kilobytes";
}
