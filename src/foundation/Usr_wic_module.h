#pragma once

#include "Usr_wic_p.h"

class QIODevice;

// The codec module: the parts of the imaging codec that call jxrlib, LibRaw, libtiff, libexif and
// libjpeg-turbo, built as a module of their own and loaded with dlopen on first use. The program
// reaches them only through this table; the module is built with the program, from the same
// sources, so the types on both sides are the same.

/** The codec functions of the module, as WicPrivate declares them. */
struct TWicCodecTable {
    /** sizeof(TWicCodecTable) as the module was built: a module of another build is refused. */
    size_t Size;
    bool (*ReadJxrImage)(const QByteArray& data, QImage& image);
    bool (*WriteJxrImage)(const QImage& image, float quality, QIODevice& device);
    bool (*WriteJpegImage)(const QImage& image, float quality, unsigned subsampling, QIODevice& device);
    bool (*WriteTiffImage)(const QImage& image, unsigned compression, QIODevice& device);
    QByteArray (*ExifThumbnail)(const QByteArray& head);
    bool (*ReadRawPicture)(const QString& path, bool developFrame, WicPrivate::TChildResult& result);
};

/** The name of the function the module exports: `const TWicCodecTable* MtWicCodecTable()`. */
inline constexpr char WicCodecTableSymbol[] = "MtWicCodecTable";
/** The module's file name, looked for beside the program and then where the build put it. */
inline constexpr char WicCodecModuleName[] = "mindtessel2-codecs.so";
