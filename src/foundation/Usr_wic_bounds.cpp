#include "Usr_wic_p.h"

#include <QIODevice>

#include <algorithm>

// What a picture file's bytes can hold. A header that claims more pixels than its file can describe
// is a forgery or a fragment: decoding it would allocate and fill the whole claimed picture from a
// few bytes, or show whatever memory held where the file has no pixels. Such a picture is refused
// before any pixel is decoded.

namespace {

/** Pictures this small decode quickly whatever their files hold; the compression bound spares them. */
constexpr qint64 SmallPicturePixels = qint64(1) << 20;

bool ClaimFits(qint64 claimedPixels, qint64 holdablePixels)
{
    return claimedPixels <= std::max(holdablePixels, SmallPicturePixels);
}

qint64 ReadLE(const QByteArray& head, int at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uchar(head[at + i]);
    return bytes == 4 ? qint64(qint32(v)) : qint64(v);
}

// Compressions of a BMP file.
constexpr qint64 BmpRgb = 0, BmpRle8 = 1, BmpRle4 = 2, BmpBitFields = 3;

/** The fields of a BMP file's headers that say where its pixels are and how they are stored. */
struct TBmpHeader {
    bool Valid = false;
    /** Offset of the pixel data that the file header gives. */
    qint64 PixelOffset = 0;
    /** Where the headers, colour masks and colour table end: pixels cannot start before. */
    qint64 HeadersEnd = 0;
    qint64 BitCount = 0;
    qint64 Compression = BmpRgb;
};

TBmpHeader ReadBmpHeader(const QByteArray& head)
{
    TBmpHeader h;
    if (head.size() < 18 || !head.startsWith("BM")) return h;
    // The reader takes an info header of 40, 64, 108 or 124 bytes as the full form (bit count at
    // 28, compression at 30, colours used at 46) and any other size as the oldest form (bit count
    // at 24, never compressed, colour table entries of 3 bytes only at the size of 12). A file too
    // short for its headers is refused by the reader.
    const qint64 infoSize = ReadLE(head, 14, 4);
    const bool full = infoSize == 40 || infoSize == 64 || infoSize == 108 || infoSize == 124;
    if (head.size() < (full ? 50 : 26)) return h;
    h.PixelOffset = ReadLE(head, 10, 4) & 0xffffffff;
    h.BitCount = ReadLE(head, full ? 28 : 24, 2);
    h.Compression = full ? ReadLE(head, 30, 4) : BmpRgb;
    const qint64 coloursUsed = full ? ReadLE(head, 46, 4) & 0xffffffff : 0;
    const qint64 tableEntries = h.BitCount > 8 ? 0 : coloursUsed ? coloursUsed : qint64(1) << h.BitCount;
    const qint64 masks = infoSize == 40 && h.Compression == BmpBitFields ? 12 : 0;
    h.HeadersEnd = 14 + (infoSize & 0xffffffff) + masks + tableEntries * (infoSize == 12 ? 3 : 4);
    h.Valid = h.BitCount > 0 && h.BitCount <= 32;
    return h;
}

/** A device's bytes from a place on, read a block at a time. */
class TBlockReader {
public:
    TBlockReader(QIODevice& device, qint64 from) : Device(device), Next(from) {}

    bool Get(uchar& byte)
    {
        if (At == Block.size()) {
            if (Next >= Device.size() || !Device.seek(Next)) return false;
            Block = Device.read(BlockBytes);
            Next += Block.size();
            At = 0;
            if (Block.isEmpty()) return false;
        }
        byte = uchar(Block[At++]);
        return true;
    }

    /** Passes over count bytes; false when the data ends before them. */
    bool Skip(qint64 count)
    {
        const qint64 inBlock = std::min<qint64>(count, Block.size() - At);
        At += inBlock;
        Next += count - inBlock;
        return Next <= Device.size();
    }

private:
    static constexpr qint64 BlockBytes = 64 * 1024;
    QIODevice& Device;
    QByteArray Block;
    qsizetype At = 0;
    qint64 Next;
};

/**
 * True when the RLE data in reads until it reaches the last row of a width x height picture: it
 * ends with the picture, with a mark that ends the picture on the last row, or with the last row's
 * pixels. Data that ends anywhere before leaves the rest of the picture without pixels.
 */
bool RunsReachLastRow(TBlockReader& in, qint64 width, qint64 height, bool fourBits)
{
    qint64 x = 0, y = 0;
    for (;;) {
        if (y >= height) return true;
        uchar count = 0, code = 0;
        if (!in.Get(count) || !in.Get(code)) return y == height - 1 && x >= width;
        if (count > 0) {
            x += count; // a run of one colour
            continue;
        }
        switch (code) {
        case 0: // end of row
            x = 0;
            ++y;
            break;
        case 1: // end of picture
            return y >= height - 1;
        case 2: { // a jump right and down
            uchar right = 0, down = 0;
            if (!in.Get(right) || !in.Get(down)) return false;
            x += right;
            y += down;
            break;
        }
        default: { // code pixels stored as they are, padded to a 16-bit boundary
            const qint64 bytes = fourBits ? (code + 1) / 2 : code;
            if (!in.Skip(bytes + (bytes & 1))) return false;
            x += code;
        }
        }
    }
}

} // namespace

namespace WicPrivate {

bool GifFitsFileSize(QSize screen, qint64 fileBytes)
{
    // An LZW code of w bits (at most 12) can name only the first 2^w table entries, and the
    // longest string among them is at most 2^w pixels: no code yields more than 4096 pixels,
    // and bits spent per pixel are fewest at 12-bit codes. Frames cover the screen only with
    // pixels of their own codes; what they leave is background.
    const qint64 holdable = fileBytes * 8 * 4096 / 12;
    return ClaimFits(qint64(screen.width()) * screen.height(), holdable);
}

bool BmpIsRunLength(const QByteArray& head)
{
    const TBmpHeader h = ReadBmpHeader(head);
    return h.Valid && ((h.Compression == BmpRle8 && h.BitCount == 8) || (h.Compression == BmpRle4 && h.BitCount == 4));
}

bool BmpHoldsItsPixels(const QByteArray& head, QSize size, QIODevice& device, qint64 start)
{
    const TBmpHeader h = ReadBmpHeader(head);
    const qint64 width = size.width();
    const qint64 height = size.height();
    // Headers the reader refuses anyway.
    if (!h.Valid || width <= 0 || height <= 0) return true;
    const qint64 fileBytes = device.size() - start;
    // An offset before the headers' end is bogus; the reader then reads on after the headers.
    const qint64 pixelsStart = std::max(h.PixelOffset, h.HeadersEnd);
    if (pixelsStart >= fileBytes) return false;
    if (h.Compression != BmpRle8 && h.Compression != BmpRle4) {
        // Rows of whole 32-bit words, the last one too: the reader reads each row whole.
        const qint64 stride = (width * h.BitCount + 31) / 32 * 4;
        return stride <= (fileBytes - pixelsStart) / height;
    }
    // Two bytes give a run of at most 255 pixels, or end the row however wide it is.
    if (!ClaimFits(width * height, fileBytes / 2 * std::max<qint64>(255, width))) return false;
    const qint64 at = device.pos();
    TBlockReader runs(device, start + pixelsStart);
    const bool held = RunsReachLastRow(runs, width, height, h.Compression == BmpRle4);
    device.seek(at);
    return held;
}

} // namespace WicPrivate
