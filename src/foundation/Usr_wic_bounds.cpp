#include "Usr_wic_p.h"

#include <algorithm>
#include <cstdlib>

// How many pixels a picture file of a given length can describe at its format's best compression.
// A header that claims far more is a forgery or a fragment: decoding it would allocate and fill the
// whole claimed picture from a few bytes, so it is refused before any pixel is decoded.

namespace {

/** Pictures this small decode quickly whatever their files hold; the bound spares them. */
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

bool BmpFitsFileSize(const QByteArray& head, qint64 fileBytes)
{
    // File header (14 bytes), then the info header: 12 bytes with 16-bit sizes in the oldest form,
    // 40 bytes or more with 32-bit ones and the compression.
    if (head.size() < 26 || !head.startsWith("BM")) return true;
    const qint64 infoSize = ReadLE(head, 14, 4);
    qint64 width = 0, height = 0, bitCount = 0, compression = 0;
    if (infoSize == 12) {
        width = ReadLE(head, 18, 2);
        height = ReadLE(head, 20, 2);
        bitCount = ReadLE(head, 24, 2);
    } else if (infoSize >= 40 && head.size() >= 34) {
        width = ReadLE(head, 18, 4);
        height = std::abs(ReadLE(head, 22, 4)); // negative for rows stored top first
        bitCount = ReadLE(head, 28, 2);
        compression = ReadLE(head, 30, 4);
    } else {
        return true; // the reader refuses what it does not know
    }
    if (width <= 0 || height <= 0 || bitCount <= 0) return true;
    const qint64 claimed = width * height;
    enum { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };
    if (compression == Rle8 || compression == Rle4) {
        // Two bytes give a run of at most 255 pixels, or end the row however wide it is.
        return ClaimFits(claimed, fileBytes / 2 * std::max<qint64>(255, width));
    }
    if (compression == Rgb || compression == BitFields || compression == AlphaBitFields) {
        // Uncompressed rows of whole 32-bit words each; the last one may come short.
        const qint64 stride = (width * bitCount + 31) / 32 * 4;
        return ClaimFits(claimed, (fileBytes / stride + 1) * width);
    }
    return true;
}

} // namespace WicPrivate
