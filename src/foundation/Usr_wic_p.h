#pragma once

#include "Usr_wic.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QIODevice;

// Helpers shared by the files of the imaging codec; not for use elsewhere. The functions that call
// jxrlib, LibRaw, libtiff, libexif and libjpeg-turbo live in the codec module (Usr_wic_module.h),
// loaded on their first use: most documents never need those libraries, and a start need not
// load them.
namespace WicPrivate {

/** The extension of a file name with its dot ("" when the name has none). */
QString FileExtension(const QString& path);
/**
 * True when a width × height picture of up to 4 bytes a pixel stays within WicAllocationLimitMB.
 * Any two sizes may be given: the check divides instead of multiplying, so no product of them can
 * overflow, and a size that passes keeps width × height × 4 (and each side) well within int.
 */
inline bool FitsWicLimit(qint64 width, qint64 height)
{
    constexpr qint64 limitPixels = qint64(WicAllocationLimitMB) * 1024 * 1024 / 4;
    return width > 0 && height > 0 && width <= limitPixels / height;
}
/**
 * The picture as 24-bit BGR (alpha dropped, colours kept); null when memory is short. A 32-bit
 * picture held nowhere else is converted in its own buffer.
 */
QImage ToBgr888(QImage image);

/** What a decoder run in a child process hands back. */
struct TChildResult {
    /** Data is an encoded picture (a JPEG preview, say) for the parent to decode with its limits. */
    bool Encoded = false;
    /** Size of the 24-bit BGR rows in Data (3 × Width bytes each, no gaps) when not Encoded. */
    qint32 Width = 0, Height = 0;
    std::vector<uchar> Data;
};
/**
 * Runs decode in a child process and takes its result: a crash, an assertion or a hang of the
 * library it calls ends only the child, and the result is false; so does an exception decode
 * lets out, which never reaches the caller's frames. decode may use plain C and C++ and the
 * library, but no Qt. Sizes the child reports are checked against the limit first.
 */
bool RunDecoderInChild(const std::function<bool(TChildResult&)>& decode, TChildResult& result);
/**
 * True when the program runs under a sanitizer (tests, fuzzing). A decoder child's sanitizer
 * reports then go to the program's standard error, and a fault of the program's own code in the
 * child (one reported, a fatal signal, an exception let out) ends the program: such a fault must
 * fail its test, not pass as a refused picture.
 */
bool RunsUnderSanitizer();
/** The rows of a child's result as a 24-bit BGR picture; false when they are not whole. */
bool PixelsToImage(const TChildResult& pixels, QImage& image);

/** True when data starts like an HD Photo (JPEG XR) file. */
inline bool IsJxrData(const QByteArray& head)
{
    return head.size() >= 4 && head[0] == 'I' && head[1] == 'I' && uchar(head[2]) == 0xbc && uchar(head[3]) <= 1;
}
/** Decodes HD Photo data through jxrlib into a 24-bit BGR picture. */
bool ReadJxrImage(const QByteArray& data, QImage& image);
/** Encodes a 24-bit BGR picture as HD Photo; quality 1.0 is lossless. */
bool WriteJxrImage(const QImage& image, float quality, QIODevice& device);

/**
 * The logical screen size of a GIF file from its first 10 bytes: the size its picture decodes to.
 * Invalid when the header is not a GIF one or gives a width or height of 0.
 */
QSize GifScreenSize(const QByteArray& head);
/**
 * False when a GIF file of fileBytes bytes cannot hold the pixels of its logical screen even at
 * the best compression LZW allows; small pictures always pass.
 */
bool GifFitsFileSize(QSize screen, qint64 fileBytes);
/** Bytes of a picture file's start that the header checks read: a BMP file's two headers. */
inline constexpr qsizetype WicHeadBytes = 54;
/**
 * False when the BMP file on device from start on, whose first WicHeadBytes bytes are head, cannot
 * hold the pixels of the size (width x height) its reader reports: its pixels would start beyond
 * its end, its rows run past the end, or its RLE data ends before the picture's last row or claims
 * far more pixels than RLE runs can describe (small pictures aside). Headers the reader refuses
 * anyway pass. The device's position is kept.
 */
bool BmpHoldsItsPixels(const QByteArray& head, QSize size, QIODevice& device, qint64 start);
/** True when the BMP header at the start of head gives RLE data, which may leave pixels out. */
bool BmpIsRunLength(const QByteArray& head);
/** Encodes a 24-bit BGR picture as GIF with a palette of at most 256 colours. */
bool WriteGifImage(const QImage& image, QIODevice& device);

/** Encodes a 24-bit BGR picture as JPEG; quality 0..1, subsampling 1 4:2:0, 2 4:2:2, 3 4:4:4, else 4:2:0. */
bool WriteJpegImage(const QImage& image, float quality, unsigned subsampling, QIODevice& device);
/**
 * Encodes a 24-bit BGR picture as TIFF with a "TiffCompressionMethod": 1 none, 2 CCITT group 3,
 * 3 CCITT group 4 (both black and white), 4 LZW, 5 PackBits, 6 ZIP, 7 LZW with horizontal
 * differencing, any other LZW. device must be readable and seekable too.
 */
bool WriteTiffImage(const QImage& image, unsigned compression, QIODevice& device);

/** Most bytes of EXIF data libexif reads: what one JPEG segment holds. */
inline constexpr qsizetype ExifDataLimit = 0x10000;
/**
 * The embedded EXIF thumbnail (encoded, a JPEG as a rule) from the head of a JPEG or TIFF file
 * (camera RAW files built on TIFF included); empty when there is none.
 */
QByteArray ExifThumbnail(const QByteArray& head);

/** True for an extension (with its dot, any case) of camera RAW files. */
bool IsRawExtension(const QString& extension);
/** The extensions of camera RAW files, lower case with their dots. */
QStringList RawExtensionList();
/**
 * Reads a camera RAW file in a child process: its stored preview (often encoded, as a JPEG), or
 * with developFrame its sensor data developed into 24-bit BGR rows. False when there is none or
 * the file is damaged.
 */
bool ReadRawPicture(const QString& path, bool developFrame, TChildResult& result);

} // namespace WicPrivate
