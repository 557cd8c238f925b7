#include "Usr_wic.h"

#include "TBitmap.h"
#include "AtomicFile.h"
#include "Usr_wic_p.h"

#include <QBuffer>
#include <QImageWriter>

// Encoding. Every encoder writes into memory; the file is then replaced through a temporary
// file beside it only when the whole picture was written: a failed save keeps the previous file.

namespace {

bool WriteWithQt(const QImage& image, const QByteArray& format, QIODevice& device)
{
    QImageWriter writer(&device, format);
    return writer.write(image);
}

bool Encode(const QImage& image, const TWicEncoderChoice& choice, QIODevice& device)
{
    const QUuid& c = choice.Container;
    if (c == GUID_ContainerFormatBmp) return WriteWithQt(image, "bmp", device);
    if (c == GUID_ContainerFormatPng) return WriteWithQt(image, "png", device);
    if (c == GUID_ContainerFormatJpeg)
        return WicPrivate::WriteJpegImage(image, choice.ImageQuality.value_or(1.0f), choice.Subsampling.value_or(0), device);
    if (c == GUID_ContainerFormatTiff) return WicPrivate::WriteTiffImage(image, choice.TiffCompression.value_or(0), device);
    if (c == GUID_ContainerFormatGif) return WicPrivate::WriteGifImage(image, device);
    if (c == GUID_ContainerFormatWmp) return WicPrivate::WriteJxrImage(image, choice.ImageQuality.value_or(1.0f), device);
    return false;
}

/** Sets what failed at path (when error is given) and returns false. */
bool Failed(QString* error, const QString& what, const QString& path)
{
    if (error) *error = QStringLiteral("%1: %2").arg(what, path);
    return false;
}

} // namespace

bool ChooseWicEncoder(const QString& path, int quality, unsigned subsampling, unsigned compression,
                      TWicEncoderChoice& choice)
{
    // The extension with a dot after it, looked up in dot-framed lists; a name without extension
    // gives "." alone, which the BMP list holds.
    const QString key = WicPrivate::FileExtension(path).toUpper() + u'.';
    choice = TWicEncoderChoice();
    if (QStringLiteral(".BMP.").contains(key)) {
        choice.Container = GUID_ContainerFormatBmp;
    } else if (QStringLiteral(".JPG.JPEG.JPE.").contains(key)) {
        choice.Container = GUID_ContainerFormatJpeg;
    } else if (QStringLiteral(".PNG.").contains(key)) {
        choice.Container = GUID_ContainerFormatPng;
    } else if (QStringLiteral(".GIF.").contains(key)) {
        choice.Container = GUID_ContainerFormatGif;
    } else if (QStringLiteral(".TIF.").contains(key)) {
        choice.Container = GUID_ContainerFormatTiff;
    } else if (QStringLiteral(".HDP.WDP.").contains(key)) {
        choice.Container = GUID_ContainerFormatWmp;
    } else {
        return false;
    }
    if (choice.Container == GUID_ContainerFormatJpeg || choice.Container == GUID_ContainerFormatWmp)
        choice.ImageQuality = quality > 99 ? 1.0f : float(quality) / 100.0f;
    if (choice.Container == GUID_ContainerFormatJpeg && subsampling <= 3) choice.Subsampling = subsampling;
    if (choice.Container == GUID_ContainerFormatTiff && compression <= 7) choice.TiffCompression = compression;
    return true;
}

bool SaveWicFile(const QString& path, TBitmap& bitmap, int quality, unsigned subsampling, unsigned compression,
                 QString* error)
{
    // Failures before the write name only the step: the encoders give no reason.
    const QString notEncoded = QStringLiteral("画像を変換できません");
    TWicEncoderChoice choice;
    if (!ChooseWicEncoder(path, quality, subsampling, compression, choice))
        return Failed(error, QStringLiteral("この拡張子の画像形式では保存できません"), path);
    try {
        // A quality below 0 is outside the range the encoders accept.
        if (choice.ImageQuality && *choice.ImageQuality < 0.0f)
            return Failed(error, QStringLiteral("画質 %1 では保存できません").arg(quality), path);
        if (bitmap.Image.isNull()) return Failed(error, QStringLiteral("保存する画像がありません"), path);
        const QImage image = bitmap.Image.format() == QImage::Format_BGR888 ? bitmap.Image : WicPrivate::ToBgr888(bitmap.Image);
        if (image.isNull()) return Failed(error, notEncoded, path);
        // Encode in memory first: a failing encoder then never touches the old file.
        QBuffer encoded;
        encoded.open(QIODevice::ReadWrite); // the TIFF writer reads back what it wrote
        if (!Encode(image, choice, encoded)) return Failed(error, notEncoded, path);
        return WriteFileAtomically(path, encoded.data(), error);
    } catch (...) {
        return Failed(error, notEncoded, path);
    }
}
