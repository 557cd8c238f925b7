/*
 * Turns device-independent bitmaps into QImages. ReadHeader fills a TDibHeader from either header
 * layout. DecodeDib checks the size limits and converts every row of 1-, 4-, 8-, 16-, 24- or
 * 32-bit pixels, and passes JPEG and PNG payloads to Qt's decoders. DecodePackedDib first splits
 * one block into header part and bits.
 */
#include "Metafile_dc.h"

#include <bit>

namespace metafile {

namespace {

// Limits on each side and on the pixel count stop a corrupt header from allocating a huge image.
constexpr qint64 MaxDibSide = 32768;
constexpr qint64 MaxDibPixels = 64 * 1024 * 1024;
enum : quint32 { BI_RGB = 0, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5 };

/** The layout of a BITMAPINFOHEADER (or the older BITMAPCOREHEADER) block. */
struct TDibHeader {
    quint32 HeaderSize = 0;
    qint64 Width = 0;
    qint64 Height = 0; // negative: rows top-down
    int BitCount = 0;
    quint32 Compression = BI_RGB;
    qint64 Colors = 0;     // colour table entries
    int EntrySize = 4;     // RGBQUAD, or RGBTRIPLE for the core header
    qint64 MaskOffset = 0; // where the three BI_BITFIELDS masks are, 0 when none
    /** Header, masks and colour table: where the bits start in a packed DIB. */
    qint64 InfoSize() const
    {
        // Only a 40-byte header is followed by the three masks; larger headers hold them inside,
        // at the same offset 40.
        const qint64 masks = Compression == BI_BITFIELDS && HeaderSize == 40 ? 12 : 0;
        return HeaderSize + masks + Colors * EntrySize;
    }
};

bool ReadHeader(TBytes info, TDibHeader& h)
{
    h.HeaderSize = info.U32(0);
    if (h.HeaderSize == 12 && info.Has(0, 12)) {
        h.Width = info.U16(4);
        h.Height = info.U16(6);
        h.BitCount = info.U16(10);
        h.EntrySize = 3;
    } else if (h.HeaderSize >= 40 && info.Has(0, h.HeaderSize)) {
        h.Width = info.I32(4);
        h.Height = info.I32(8);
        h.BitCount = info.U16(14);
        h.Compression = info.U32(16);
        // No more than 256 table entries are ever read.
        h.Colors = std::min<qint64>(info.U32(32), 256);
        if (h.Compression == BI_BITFIELDS) h.MaskOffset = 40;
    } else {
        return false;
    }
    // An indexed bitmap with a count of zero uses the full table, so 8 bits gives 256 entries.
    if (h.BitCount <= 8 && h.Colors == 0) h.Colors = qint64(1) << h.BitCount;
    return true;
}

/** Scales a masked channel value to 0..255. */
int Channel(quint32 v, quint32 mask)
{
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const quint32 max = mask >> shift;
    // The masked bits are shifted down and stretched to 0..255: with a 5-bit mask, value 31 gives
    // 255 and value 16 gives 131.
    return static_cast<int>(((v & mask) >> shift) * 255 / max);
}

} // namespace

QImage DecodeDib(TBytes info, TBytes bits)
{
    TDibHeader h;
    if (!ReadHeader(info, h)) return {};
    if (h.Compression == BI_JPEG || h.Compression == BI_PNG)
        return QImage::fromData(QByteArrayView(bits.Data(), bits.Size())).convertToFormat(QImage::Format_RGB32);
    if (h.Compression != BI_RGB && h.Compression != BI_BITFIELDS) return {};

    const bool topDown = h.Height < 0;
    const qint64 w = h.Width, ht = topDown ? -h.Height : h.Height;
    if (w <= 0 || ht <= 0 || w > MaxDibSide || ht > MaxDibSide || w * ht > MaxDibPixels) return {};
    const int bpp = h.BitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return {};
    // Rows are padded to whole 32-bit words, so 3 pixels at 24 bits take 12 bytes, not 9.
    const qint64 rowBytes = (w * bpp + 31) / 32 * 4;
    // Every row must be present, so the pixel reads below stay inside bits.
    if (!bits.Has(0, rowBytes * ht)) return {};

    QList<QRgb> table;
    // The colour table comes right after the header and any masks.
    const qint64 tableOffset = h.InfoSize() - h.Colors * h.EntrySize;
    for (qint64 i = 0; i < h.Colors; ++i) {
        const qint64 off = tableOffset + i * h.EntrySize;
        table.append(qRgb(info.U8(off + 2), info.U8(off + 1), info.U8(off)));
    }
    // Default masks are 5-5-5 for 16 bits and 8-8-8 for 32 bits; explicit BI_BITFIELDS masks
    // replace them.
    quint32 rm = bpp == 16 ? 0x7C00 : 0xFF0000, gm = bpp == 16 ? 0x03E0 : 0xFF00, bm = bpp == 16 ? 0x1F : 0xFF;
    if (h.MaskOffset) {
        rm = info.U32(h.MaskOffset);
        gm = info.U32(h.MaskOffset + 4);
        bm = info.U32(h.MaskOffset + 8);
    }

    QImage img(static_cast<int>(w), static_cast<int>(ht), QImage::Format_RGB32);
    if (img.isNull()) return {};
    for (qint64 y = 0; y < ht; ++y) {
        // Bottom-up bitmaps store the last image row first, so output row y reads source row ht -
        // 1 - y.
        const qint64 row = (topDown ? y : ht - 1 - y) * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(y)));
        for (qint64 x = 0; x < w; ++x) {
            QRgb px = 0;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                const qint64 bit = x * bpp;
                // Pixels are packed from the high bit down: at 4 bits, x = 1 sits in the low
                // nibble of byte 0 (shift 0).
                const int shift = 8 - bpp - static_cast<int>(bit % 8);
                const int index = (bits.U8(row + bit / 8) >> shift) & ((1 << bpp) - 1);
                // An index past the end of the colour table gives black.
                px = index < table.size() ? table[index] : qRgb(0, 0, 0);
                break;
            }
            case 16: {
                const quint32 v = bits.U16(row + x * 2);
                px = qRgb(Channel(v, rm), Channel(v, gm), Channel(v, bm));
                break;
            }
            case 24: px = qRgb(bits.U8(row + x * 3 + 2), bits.U8(row + x * 3 + 1), bits.U8(row + x * 3)); break;
            default: {
                const quint32 v = bits.U32(row + x * 4);
                px = qRgb(Channel(v, rm), Channel(v, gm), Channel(v, bm));
                break;
            }
            }
            out[x] = px;
        }
    }
    return img;
}

bool DibBottomUp(TBytes info)
{
    TDibHeader h;
    return ReadHeader(info, h) && h.Height > 0;
}

QImage DecodePackedDib(TBytes dib)
{
    TDibHeader h;
    if (!ReadHeader(dib, h)) return {};
    const qint64 infoSize = h.InfoSize();
    // The bits start right after the header, the masks and the colour table.
    return DecodeDib(dib.Sub(0, infoSize), dib.Sub(infoSize, dib.Size() - infoSize));
}

} // namespace metafile
