/*
 * Encodes a 24-bit BGR QImage as a single-frame GIF written to a QIODevice. WriteGifImage first
 * tries IndexExactly, which gives each distinct colour a palette entry in order of first
 * appearance and gives up on the 257th. If that fails, IndexMedianCut counts pixels into
 * 5-bit-per-channel bins and splits those bins into up to 256 boxes, and each box's mean colour
 * becomes a palette entry. The palette is padded to a power of two, and giflib streams the index
 * rows out through WriteToDevice.
 */
#include "Usr_wic_p.h"

#include <QHash>
#include <QIODevice>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

// GIF encoding through giflib. A picture of at most 256 colours keeps them exactly; a richer one
// gets a median-cut palette over a 5-bit-per-channel histogram.

namespace {

struct TRgb {
    uchar R = 0, G = 0, B = 0;
};

/** The palette and the index of every pixel, row after row. */
struct TIndexed {
    std::vector<TRgb> Palette;
    std::vector<GifPixelType> Pixels;
};

inline quint32 PixelKey(const uchar* p)
{
    return quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0]; // BGR bytes to 0xRRGGBB
}

// Steps 3 bytes a pixel, so it needs a BGR888 image. A row of colours A, B, A gives palette {A, B}
// and indices 0, 1, 0. On false, out is left half-filled, so the caller must reset it.
bool IndexExactly(const QImage& image, TIndexed& out)
{
    QHash<quint32, int> index;
    const int width = image.width();
    const int height = image.height();
    out.Pixels.resize(size_t(width) * height);
    GifPixelType* dst = out.Pixels.data();
    for (int y = 0; y < height; ++y) {
        const uchar* p = image.constScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const quint32 key = PixelKey(p);
            auto it = index.constFind(key);
            if (it == index.constEnd()) {
                // 256 colours are already stored and this one is new: a 257th colour cannot be a
                // GIF index.
                if (index.size() == 256) return false;
                it = index.insert(key, int(out.Palette.size()));
                out.Palette.push_back({p[2], p[1], p[0]});
            }
            *dst++ = GifPixelType(it.value());
        }
    }
    return true;
}

struct TBin {
    quint64 Count = 0, R = 0, G = 0, B = 0;
};

inline int BinOf(const uchar* p)
{
    // Keeps the top 5 bits of each channel, red in bits 10–14, green in 5–9 and blue in 0–4,
    // giving 32768 bins. For example, red 200 (binary 11001000) lands in red bin 25.
    return (p[2] >> 3) << 10 | (p[1] >> 3) << 5 | (p[0] >> 3);
}

inline int Channel(int bin, int c)
{
    return (bin >> (10 - 5 * c)) & 31; // c: 0 red, 1 green, 2 blue
}

void IndexMedianCut(const QImage& image, TIndexed& out)
{
    const int width = image.width();
    const int height = image.height();
    // Each bin also sums its pixels' full 8-bit channels, so its palette colour is their mean
    // rather than the bin's corner.
    std::vector<TBin> bins(32768);
    for (int y = 0; y < height; ++y) {
        const uchar* p = image.constScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            TBin& b = bins[BinOf(p)];
            ++b.Count;
            b.R += p[2];
            b.G += p[1];
            b.B += p[0];
        }
    }
    std::vector<int> used;
    for (int i = 0; i < int(bins.size()); ++i)
        if (bins[i].Count) used.push_back(i);

    // Boxes are ranges of `used`; split the box with the widest channel at its pixel median.
    struct TBox {
        int Begin, End, Widest, Range;
    };
    auto measure = [&](int begin, int end) {
        TBox box{begin, end, 0, -1};
        for (int c = 0; c < 3; ++c) {
            int lo = 31, hi = 0;
            for (int i = begin; i < end; ++i) {
                lo = std::min(lo, Channel(used[i], c));
                hi = std::max(hi, Channel(used[i], c));
            }
            if (hi - lo > box.Range) box.Range = hi - lo, box.Widest = c;
        }
        return box;
    };
    std::vector<TBox> boxes{measure(0, int(used.size()))};
    while (boxes.size() < 256) {
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const TBox& a, const TBox& b) { return a.Range < b.Range; });
        // Range 0 means one bin or one flat channel, which cannot be split. Because this is the
        // widest box, every box is like that, so the palette stops short of 256.
        if (widest->Range <= 0) break;
        const TBox box = *widest;
        const int c = box.Widest;
        std::sort(used.begin() + box.Begin, used.begin() + box.End,
                  [c](int a, int b) { return Channel(a, c) < Channel(b, c); });
        quint64 total = 0;
        for (int i = box.Begin; i < box.End; ++i) total += bins[used[i]].Count;
        quint64 half = 0;
        // The split stays strictly inside the box, so each half keeps at least one bin; a positive
        // Range implies two bins or more. With counts 1, 1, 6, the half count reaches only 2 of 8
        // by the last allowed step, so split is End-1 and the 6 stands alone.
        int split = box.Begin + 1;
        for (int i = box.Begin; i < box.End - 1; ++i) {
            half += bins[used[i]].Count;
            split = i + 1;
            if (half * 2 >= total) break;
        }
        *widest = measure(box.Begin, split);
        boxes.push_back(measure(split, box.End));
    }

    // Maps every used bin to its box's palette entry. Unused bins stay 0 but are never looked up,
    // because every pixel's bin is a used one.
    std::vector<int> binIndex(bins.size(), 0);
    for (const TBox& box : boxes) {
        TBin sum;
        for (int i = box.Begin; i < box.End; ++i) {
            const TBin& b = bins[used[i]];
            sum.Count += b.Count, sum.R += b.R, sum.G += b.G, sum.B += b.B;
            binIndex[used[i]] = int(out.Palette.size());
        }
        // The count-weighted mean of the box's pixels. Every used bin has a count above zero.
        out.Palette.push_back({uchar(sum.R / sum.Count), uchar(sum.G / sum.Count), uchar(sum.B / sum.Count)});
    }
    out.Pixels.resize(size_t(width) * height);
    GifPixelType* dst = out.Pixels.data();
    for (int y = 0; y < height; ++y) {
        const uchar* p = image.constScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) *dst++ = GifPixelType(binIndex[BinOf(p)]);
    }
}

int WriteToDevice(GifFileType* gif, const GifByteType* data, int length)
{
    // UserData is the device pointer that WriteGifImage passes to EGifOpen.
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return int(device->write(reinterpret_cast<const char*>(data), length));
}

// Lets unique_ptr free the colour map with giflib's own function on every return path.
struct TMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

} // namespace

namespace WicPrivate {

QSize GifScreenSize(const QByteArray& head)
{
    // After the six-byte signature, the screen width and height are little-endian 16-bit words at
    // bytes 6 and 8; bytes 0x40 0x01 read as 320. A zero width or height gives an empty QSize.
    if (head.size() < 10 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a"))) return {};
    const auto word = [&head](int at) { return int(uchar(head[at])) | int(uchar(head[at + 1])) << 8; };
    const QSize size(word(6), word(8));
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

bool WriteGifImage(const QImage& image, QIODevice& device)
{
    if (image.isNull() || image.format() != QImage::Format_BGR888) return false;
    if (image.width() > 65535 || image.height() > 65535) return false; // 16-bit sizes in GIF
    TIndexed indexed;
    if (!IndexExactly(image, indexed)) {
        indexed = TIndexed();
        IndexMedianCut(image, indexed);
    }
    // giflib wants a colour table of a power of two entries.
    int mapSize = 2;
    // depth is log2 of mapSize, at least 1 even for a single colour. Five colours give 8 entries
    // and depth 3, and the unused entries stay black.
    int depth = 1;
    while (mapSize < int(indexed.Palette.size())) mapSize *= 2, ++depth;
    std::vector<GifColorType> colours(mapSize, GifColorType{0, 0, 0});
    for (size_t i = 0; i < indexed.Palette.size(); ++i)
        colours[i] = GifColorType{indexed.Palette[i].R, indexed.Palette[i].G, indexed.Palette[i].B};
    std::unique_ptr<ColorMapObject, TMapDeleter> map(GifMakeMapObject(mapSize, colours.data()));
    if (!map) return false;

    int error = 0;
    GifFileType* gif = EGifOpen(&device, WriteToDevice, &error);
    if (!gif) return false;
    // The palette serves as the global colour table, with background index 0. The image has no
    // local map and is not interlaced, so lines go top to bottom.
    bool ok = EGifPutScreenDesc(gif, image.width(), image.height(), depth, 0, map.get()) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    // Writing stops at the first failed line, but the file is still closed below.
    for (int y = 0; ok && y < image.height(); ++y)
        ok = EGifPutLine(gif, indexed.Pixels.data() + size_t(y) * image.width(), image.width()) == GIF_OK;
    // Closing writes the trailer and frees gif whatever happened before.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

} // namespace WicPrivate
