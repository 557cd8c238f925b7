#pragma once

#include "Usr_wic_buildid.h"
#include "Usr_wic_p.h"

#include <array>
#include <cstddef>
#include <cstdint>

class QIODevice;

// The codec module: the parts of the imaging codec that call jxrlib, LibRaw, libtiff, libexif and
// libjpeg-turbo, built as a module of their own and loaded with dlopen on first use. The program
// reaches them only through this table, and only from a module of its own build: both carry the
// identity below, and the program asks the module for its identity before it touches the table,
// whose types must be the same on both sides.

/** The codec functions of the module, as WicPrivate declares them. */
struct TWicCodecTable {
    bool (*ReadJxrImage)(const QByteArray& data, QImage& image);
    bool (*WriteJxrImage)(const QImage& image, float quality, QIODevice& device);
    bool (*WriteJpegImage)(const QImage& image, float quality, unsigned subsampling, QIODevice& device);
    bool (*WriteTiffImage)(const QImage& image, unsigned compression, QIODevice& device);
    QByteArray (*ExifThumbnail)(const QByteArray& head);
    bool (*ReadRawPicture)(const QString& path, bool developFrame, WicPrivate::TChildResult& result);
};

/** The module's export giving its identity (WicCodecIdentity): `const char* MtWicCodecBuildId()`. */
inline constexpr char WicCodecBuildIdSymbol[] = "MtWicCodecBuildId";
/** The module's export giving its table: `const TWicCodecTable* MtWicCodecTable()`. */
inline constexpr char WicCodecTableSymbol[] = "MtWicCodecTable";
/** The module's file name, looked for beside the program, then in ../lib/mindtessel2/ from there. */
inline constexpr char WicCodecModuleName[] = "mindtessel2-codecs.so";

/**
 * A fingerprint of how this compilation lays out what the table passes. Flags of one side alone
 * (a debugging standard library, say) change it where the build identity cannot see them.
 */
constexpr std::uint64_t WicCodecTableLayout()
{
    const std::size_t sizes[] = {
        sizeof(TWicCodecTable),      alignof(TWicCodecTable),      sizeof(WicPrivate::TChildResult),
        alignof(WicPrivate::TChildResult),
        sizeof(std::vector<uchar>),  alignof(std::vector<uchar>),
        sizeof(QString),             alignof(QString),
        sizeof(QByteArray),          alignof(QByteArray),
        sizeof(QImage),              alignof(QImage),
        sizeof(bool),                sizeof(void*),
    };
    // FNV-1a over the sizes.
    std::uint64_t hash = 0xcbf29ce484222325;
    for (std::size_t size : sizes) {
        hash ^= size;
        hash *= 0x100000001b3;
    }
    return hash;
}

/**
 * The identity both sides compare: the build identity (Usr_wic_buildid.h, made by the build from
 * the sources and what compiled them), "-" and the table's layout in hex.
 */
inline constexpr auto WicCodecIdentity = [] {
    constexpr std::size_t idLength = sizeof(WicCodecBuildId) - 1;
    std::array<char, idLength + 1 + 16 + 1> text{};
    for (std::size_t i = 0; i < idLength; ++i) text[i] = WicCodecBuildId[i];
    text[idLength] = '-';
    const std::uint64_t layout = WicCodecTableLayout();
    for (std::size_t i = 0; i < 16; ++i) text[idLength + 1 + i] = "0123456789abcdef"[(layout >> (60 - 4 * i)) & 15];
    return text;
}();
