#pragma once

#include "Usr_wic_p.h"

class QIODevice;

// The codec module: the parts of the imaging codec that call jxrlib, LibRaw, libtiff, libexif and
// libjpeg-turbo, built as a module of their own and loaded with dlopen on first use. The program
// reaches them only through this table, and only from a module of its own build: both carry the
// build identity (Usr_wic_buildid.h, made by the build), and the program asks the module for
// its identity before it touches the table, whose types must be the same on both sides.

/** The codec functions of the module, as WicPrivate declares them. */
struct TWicCodecTable {
    bool (*ReadJxrImage)(const QByteArray& data, QImage& image);
    bool (*WriteJxrImage)(const QImage& image, float quality, QIODevice& device);
    bool (*WriteJpegImage)(const QImage& image, float quality, unsigned subsampling, QIODevice& device);
    bool (*WriteTiffImage)(const QImage& image, unsigned compression, QIODevice& device);
    QByteArray (*ExifThumbnail)(const QByteArray& head);
    bool (*ReadRawPicture)(const QString& path, bool developFrame, WicPrivate::TChildResult& result);
};

/** The module's export giving its build identity: `const char* MtWicCodecBuildId()`. */
inline constexpr char WicCodecBuildIdSymbol[] = "MtWicCodecBuildId";
/** The module's export giving its table: `const TWicCodecTable* MtWicCodecTable()`. */
inline constexpr char WicCodecTableSymbol[] = "MtWicCodecTable";
/** The module's file name, looked for beside the program, then in ../lib/mindtessel2/ from there. */
inline constexpr char WicCodecModuleName[] = "mindtessel2-codecs.so";
