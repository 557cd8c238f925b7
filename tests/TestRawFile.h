#pragma once
// A small camera RAW file made by the tests: a DNG (TIFF) whose first directory is a JPEG preview
// and whose sub-directory holds Bayer sensor data, and the little-endian TIFF writing it needs.

#include <QByteArray>

#include <vector>

namespace TestRaw {

inline void Put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

inline void Put32(QByteArray& b, quint32 v)
{
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}

struct TEntry {
    quint16 Tag, Type;
    quint32 Count, Value;
};

/** Appends a TIFF directory (little-endian) and returns its offset; next is the following one's. */
inline quint32 Directory(QByteArray& b, const std::vector<TEntry>& entries, quint32 next = 0)
{
    const auto at = quint32(b.size());
    Put16(b, quint32(entries.size()));
    for (const TEntry& e : entries) {
        Put16(b, e.Tag);
        Put16(b, e.Type);
        Put32(b, e.Count);
        Put32(b, e.Value);
    }
    Put32(b, next);
    return at;
}

/**
 * A small DNG: IFD 0 is a JPEG preview of the given picture, its sub-directory 32 x 32 pixels
 * of Bayer sensor data.
 */
inline QByteArray Dng(const QByteArray& preview, int previewWidth, int previewHeight)
{
    constexpr quint32 RawSide = 32;
    QByteArray b("II*\0\0\0\0\0", 8);
    const auto bitsAt = quint32(b.size());
    Put16(b, 8), Put16(b, 8), Put16(b, 8);
    const auto makeAt = quint32(b.size());
    b.append("Canon\0", 6);
    const auto modelAt = quint32(b.size());
    b.append("EOS 5D\0\0", 8);
    const auto previewAt = quint32(b.size());
    b.append(preview);
    if (b.size() % 2) b.append('\0');
    const auto rawAt = quint32(b.size());
    for (quint32 y = 0; y < RawSide; ++y)
        for (quint32 x = 0; x < RawSide; ++x) Put16(b, 1000 + (x + y) % 2 * 2000);
    const quint32 raw = Directory(b, {{254, 4, 1, 0}, {256, 4, 1, RawSide}, {257, 4, 1, RawSide}, {258, 3, 1, 16},
                                      {259, 3, 1, 1}, {262, 3, 1, 32803}, {273, 4, 1, rawAt}, {277, 3, 1, 1},
                                      {278, 4, 1, RawSide}, {279, 4, 1, RawSide * RawSide * 2},
                                      {33421, 3, 2, 2 | 2 << 16}, {33422, 1, 4, 0x02010100}});
    const quint32 ifd0 = Directory(
        b, {{254, 4, 1, 1}, {256, 4, 1, quint32(previewWidth)}, {257, 4, 1, quint32(previewHeight)}, {258, 3, 3, bitsAt},
            {259, 3, 1, 7}, {262, 3, 1, 6}, {271, 2, 6, makeAt}, {272, 2, 8, modelAt}, {273, 4, 1, previewAt},
            {277, 3, 1, 3}, {278, 4, 1, quint32(previewHeight)}, {279, 4, 1, quint32(preview.size())},
            {330, 4, 1, raw}, {50706, 1, 4, 0x00000401}, {50708, 2, 6, makeAt}});
    b[4] = char(ifd0 & 0xff), b[5] = char(ifd0 >> 8 & 0xff), b[6] = char(ifd0 >> 16 & 0xff), b[7] = char(ifd0 >> 24);
    return b;
}

} // namespace TestRaw
