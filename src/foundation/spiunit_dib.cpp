#include "spiunit.h"

#include "TBitmap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

// Conversion of the device-independent bitmaps that image plug-ins deliver into a 24-bit TBitmap.

namespace {

// Larger pictures are refused before anything is allocated or read.
constexpr int64_t kMaxSide = 32768;
constexpr size_t kHeaderSize = sizeof(SpiBitmapInfoHeader);
static_assert(kHeaderSize == 40, "the DIB header is 40 bytes");
// Larger header forms carry the three colour masks at offset 40 of the header itself.
constexpr uint32_t kHeaderWithMasks = 52;

struct Bgr {
    uint8_t B = 0, G = 0, R = 0;
};

/** One colour channel of a 16- or 32-bit pixel, scaled to 0..255. */
class Channel {
public:
    explicit Channel(uint32_t mask) : mMask(mask)
    {
        if (mask == 0) return;
        while (!(mask & 1u)) {
            mask >>= 1;
            ++mShift;
        }
        mMax = mask;
    }
    uint8_t operator()(uint32_t pixel) const
    {
        if (mMax == 0) return 0;
        const uint64_t v = (pixel & mMask) >> mShift;
        return static_cast<uint8_t>((v * 255 + mMax / 2) / mMax);
    }

private:
    uint32_t mMask = 0;
    int mShift = 0;
    uint64_t mMax = 0;
};

uint32_t ReadLE(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

struct DibFormat {
    int Width = 0;
    int Rows = 0;
    bool TopDown = false;
    int BitCount = 0;
    size_t Stride = 0;
    std::array<Bgr, 256> Palette{}; // entries beyond the colour table stay black
    std::array<uint32_t, 3> Masks{}; // red, green, blue
};

/** Checks the header against the block sizes and fills format; false for a DIB that is refused. */
bool ReadFormat(const uint8_t* info, size_t infoSize, size_t bitsSize, DibFormat& format)
{
    if (infoSize < kHeaderSize) return false;
    SpiBitmapInfoHeader h;
    std::memcpy(&h, info, kHeaderSize);
    if (h.biSize < kHeaderSize || h.biSize > infoSize) return false;
    const int64_t height = h.biHeight;
    const int64_t rows = height < 0 ? -height : height;
    if (h.biWidth <= 0 || h.biWidth > kMaxSide || rows == 0 || rows > kMaxSide) return false;
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    const bool bitfields = h.biCompression == SPI_BI_BITFIELDS;
    if (h.biCompression != SPI_BI_RGB && !(bitfields && (bpp == 16 || bpp == 32))) return false;

    format.Width = h.biWidth;
    format.Rows = static_cast<int>(rows);
    format.TopDown = height < 0;
    format.BitCount = bpp;
    format.Stride = static_cast<size_t>((int64_t{h.biWidth} * bpp + 31) / 32 * 4);
    const size_t need = format.Stride * static_cast<size_t>(rows);
    // The plug-in's own size of the rows, when given, bounds what may be read as well.
    if (need > bitsSize || (h.biSizeImage != 0 && h.biSizeImage < need)) return false;

    const uint8_t* table = info + h.biSize;
    const size_t tableRoom = infoSize - h.biSize;
    if (bpp <= 8) {
        const uint32_t full = 1u << bpp;
        const uint32_t count = h.biClrUsed == 0 ? full : std::min(h.biClrUsed, full);
        if (size_t{count} * 4 > tableRoom) return false;
        for (uint32_t i = 0; i < count; ++i)
            format.Palette[i] = {table[i * 4], table[i * 4 + 1], table[i * 4 + 2]};
    } else if (bitfields) {
        const uint8_t* masks = table;
        if (h.biSize >= kHeaderWithMasks) {
            masks = info + kHeaderSize;
        } else if (tableRoom < 12) {
            return false;
        }
        for (int i = 0; i < 3; ++i) format.Masks[i] = ReadLE(masks + i * 4, 4);
    } else if (bpp == 16) {
        format.Masks = {0x7C00, 0x03E0, 0x001F};
    } else {
        format.Masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    return true;
}

void ConvertRow(const DibFormat& f, const uint8_t* src, uint8_t* dst)
{
    const int bpp = f.BitCount;
    if (bpp <= 8) {
        const int perByte = 8 / bpp;
        const unsigned valueMask = (1u << bpp) - 1;
        for (int x = 0; x < f.Width; ++x) {
            const int shift = 8 - bpp * (x % perByte + 1); // leftmost pixel in the high bits
            const Bgr& c = f.Palette[(src[x / perByte] >> shift) & valueMask];
            *dst++ = c.B;
            *dst++ = c.G;
            *dst++ = c.R;
        }
    } else if (bpp == 24) {
        std::memcpy(dst, src, static_cast<size_t>(f.Width) * 3);
    } else {
        const int bytes = bpp / 8;
        const Channel red(f.Masks[0]), green(f.Masks[1]), blue(f.Masks[2]);
        for (int x = 0; x < f.Width; ++x, src += bytes) {
            const uint32_t px = ReadLE(src, bytes);
            *dst++ = blue(px);
            *dst++ = green(px);
            *dst++ = red(px);
        }
    }
}

} // namespace

bool DibToBitmap(const void* info, size_t infoSize, const void* bits, size_t bitsSize, TBitmap* bitmap)
{
    if (!info || !bits || !bitmap) return false;
    DibFormat format;
    if (!ReadFormat(static_cast<const uint8_t*>(info), infoSize, bitsSize, format)) return false;
    if (!bitmap->SetSize(format.Width, format.Rows) || bitmap->Empty()) return false;
    const auto* rows = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < format.Rows; ++y) {
        const int srcRow = format.TopDown ? y : format.Rows - 1 - y;
        ConvertRow(format, rows + static_cast<size_t>(srcRow) * format.Stride, bitmap->Image.scanLine(y));
    }
    return true;
}
