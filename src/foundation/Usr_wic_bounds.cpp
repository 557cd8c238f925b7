#include "Usr_wic_p.h"

#include <algorithm>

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

bool BmpFitsFileSize(const QByteArray& head, QSize size, qint64 fileBytes)
{
    // The file header (14 bytes), then the info header. The reader takes a header of 40, 64, 108
    // or 124 bytes as the full form (bit count at 28, compression at 30) and any other size as
    // the oldest form (bit count at 24, never compressed); the size it reports decides the rest.
    if (head.size() < 34 || !head.startsWith("BM")) return true;
    const qint64 infoSize = ReadLE(head, 14, 4);
    const bool full = infoSize == 40 || infoSize == 64 || infoSize == 108 || infoSize == 124;
    const qint64 bitCount = ReadLE(head, full ? 28 : 24, 2);
    const qint64 compression = full ? ReadLE(head, 30, 4) : 0;
    const qint64 width = size.width();
    if (width <= 0 || size.height() <= 0 || bitCount <= 0 || bitCount > 32) return true;
    const qint64 claimed = width * size.height();
    enum { Rle8 = 1, Rle4 = 2 };
    if (compression == Rle8 || compression == Rle4) {
        // Two bytes give a run of at most 255 pixels, or end the row however wide it is.
        return ClaimFits(claimed, fileBytes / 2 * std::max<qint64>(255, width));
    }
    // Rows of whole 32-bit words; the last one may come short.
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    return ClaimFits(claimed, (fileBytes / stride + 1) * width);
}

} // namespace WicPrivate
