#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class TBitmap;

// The imaging codec: decoding, resampling and encoding of 24-bit BGR bitmaps through Qt's image
// readers and writers, with jxrlib for HD Photo, LibRaw for camera RAW files, libexif for embedded
// thumbnails, and giflib, libjpeg-turbo and libtiff for the encoder options Qt lacks. Every size
// is checked from the header before decoding. No call throws; failure is a false result that
// leaves the target bitmap as it was.

// Container-format identifiers: the encoder choice and the decoder hint of LoadWicStream.
inline constexpr QUuid GUID_ContainerFormatBmp{0x0af1d87e, 0xfcfe, 0x4188, 0xbd, 0xeb, 0xa7, 0x90, 0x64, 0x71, 0xcb, 0xe3};
inline constexpr QUuid GUID_ContainerFormatJpeg{0x19e4a5aa, 0x5662, 0x4fc5, 0xa0, 0xc0, 0x17, 0x58, 0x02, 0x8e, 0x10, 0x57};
inline constexpr QUuid GUID_ContainerFormatPng{0x1b7cfaf4, 0x713f, 0x473c, 0xbb, 0xcd, 0x61, 0x37, 0x42, 0x5f, 0xae, 0xaf};
inline constexpr QUuid GUID_ContainerFormatGif{0x1f8a5601, 0x7d4d, 0x4cbd, 0x9c, 0x82, 0x1b, 0xc8, 0xd4, 0xee, 0xb9, 0xa5};
inline constexpr QUuid GUID_ContainerFormatTiff{0x163bcc30, 0xe2e9, 0x4f0b, 0x96, 0x1d, 0xa3, 0xe9, 0xfd, 0xb7, 0x88, 0xa3};
inline constexpr QUuid GUID_ContainerFormatWmp{0x57a37caa, 0x367a, 0x4540, 0x91, 0x6b, 0xf1, 0x83, 0xc5, 0x09, 0x3a, 0x4b};

/** Picture kinds of LoadWicFile. */
enum TWicPictureKind { wpkFrame = 0, wpkPreview = 1, wpkThumbnail = 2 };

/** Interpolation modes of ScaleWicBitmap; any other value means nearest neighbour. */
enum TWicInterpolation { wipNearest = 0, wipLinear = 1, wipCubic = 2, wipFant = 3 };

/**
 * Largest decoded or scaled picture accepted, in megabytes at 4 bytes a pixel (8192 x 8192): far
 * more than a picture on the sheet needs, and a damaged header cannot make a reader take more.
 */
inline constexpr int WicAllocationLimitMB = 256;

/**
 * The extensions the image readers of this machine (Qt's and the HD Photo one) accept, lower
 * case, each with its leading dot, sorted, without duplicates and without ".pdf", joined with no
 * separator (".bmp.gif...").
 */
QString GetWicExtensions();

/** The extensions of the camera RAW files whose pictures the codec reads, lower case with their dots. */
QStringList GetRawExtensions();

/**
 * Decodes a picture file into bitmap (24-bit BGR). kind is a TWicPictureKind: the preview (1)
 * and the thumbnail (2) fall back to the first frame when the file has none. True when filled.
 */
bool LoadWicFile(const QString& path, TBitmap& bitmap, int kind);

/**
 * Decodes encoded picture data held in memory into bitmap. format names the expected container;
 * the data itself decides, so data of another known format still decodes.
 */
bool LoadWicStream(const QByteArray& stream, TBitmap& bitmap, QUuid format);

/**
 * Resamples source into target. With scale > 0 the target size is trunc(scale × source size),
 * else width × height. mode is a TWicInterpolation. The source is converted to 24 bits in place.
 */
bool ScaleWicBitmap(TBitmap& source, TBitmap& target, float scale, int width, int height, int mode);

/**
 * Encodes bitmap into path with the encoder that the extension names (see ChooseWicEncoder).
 * quality is 0..100 (JPEG, HD Photo); subsampling 0..3 and compression 0..7 follow the imaging
 * platform's enumerations, other values leave the encoder's default. The file is replaced only
 * when the whole picture was written: a failed save keeps the previous file. On failure, when
 * error is given, it names path and what is known of the reason: the writer's description of a
 * failed write, or the step that failed before anything was written.
 */
bool SaveWicFile(const QString& path, TBitmap& bitmap, int quality, unsigned subsampling, unsigned compression,
                 QString* error = nullptr);

/** The encoder and options that SaveWicFile uses for a name; filled by ChooseWicEncoder. */
struct TWicEncoderChoice {
    QUuid Container;
    /** "ImageQuality" (JPEG, HD Photo): quality / 100, or 1.0 above 99; a negative one fails the save. */
    std::optional<float> ImageQuality;
    /** "JpegYCrCbSubsampling" (JPEG and 0..3): 0 default, 1 4:2:0, 2 4:2:2, 3 4:4:4. */
    std::optional<unsigned> Subsampling;
    /** "TiffCompressionMethod" (TIFF and 0..7): 1 none, 0 and 2..7 compressed. */
    std::optional<unsigned> TiffCompression;
};

/**
 * Chooses the encoder from the extension of path (ignoring case): BMP for ".bmp" and for a name
 * without extension, JPEG for ".jpg", ".jpeg", ".jpe", PNG, GIF, TIFF for ".tif", HD Photo for
 * ".hdp" and ".wdp". False when no encoder fits.
 */
bool ChooseWicEncoder(const QString& path, int quality, unsigned subsampling, unsigned compression,
                      TWicEncoderChoice& choice);
