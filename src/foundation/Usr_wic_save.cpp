#include "Usr_wic.h"

#include "TBitmap.h"
#include "AtomicFile.h"
#include "Usr_wic_p.h"

#include <QBuffer>
#include <QImageWriter>

// Encoding. Every encoder writes into memory; the file is then replaced through a temporary
// file beside it only when the whole picture was written: a failed save keeps the previous file.

namespace {

/** The extension of the file name with its dot ("" when the name has none). */
QString FileExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > path.lastIndexOf(u'/') ? path.mid(dot) : QString();
}

/** Qt's TIFF writer knows no compression and LZW; the other lossless methods become LZW. */
enum TQtTiffCompression { qtcNone = 0, qtcLzw = 1 };

bool WriteWithQt(const QImage& image, const QByteArray& format, const TWicEncoderChoice& choice, QIODevice& device)
{
    QImageWriter writer(&device, format);
    if (choice.ImageQuality) writer.setQuality(qRound(*choice.ImageQuality * 100.0f));
    // Qt's JPEG writer has no chroma-subsampling setting: it always writes 4:2:0, whatever
    // Subsampling asks for.
    if (choice.TiffCompression) writer.setCompression(*choice.TiffCompression == 1 ? qtcNone : qtcLzw);
    else if (format == "tiff") writer.setCompression(qtcLzw);
    return writer.write(image);
}

bool Encode(const QImage& image, const TWicEncoderChoice& choice, QIODevice& device)
{
    const QUuid& c = choice.Container;
    if (c == GUID_ContainerFormatBmp) return WriteWithQt(image, "bmp", choice, device);
    if (c == GUID_ContainerFormatJpeg) return WriteWithQt(image, "jpeg", choice, device);
    if (c == GUID_ContainerFormatPng) return WriteWithQt(image, "png", choice, device);
    if (c == GUID_ContainerFormatTiff) return WriteWithQt(image, "tiff", choice, device);
    if (c == GUID_ContainerFormatGif) return WicPrivate::WriteGifImage(image, device);
    if (c == GUID_ContainerFormatWmp) return WicPrivate::WriteJxrImage(image, choice.ImageQuality.value_or(1.0f), device);
    return false;
}

} // namespace

bool ChooseWicEncoder(const QString& path, int quality, unsigned subsampling, unsigned compression,
                      TWicEncoderChoice& choice)
{
    // The extension with a dot after it, looked up in dot-framed lists; a name without extension
    // gives "." alone, which the BMP list holds.
    const QString key = FileExtension(path).toUpper() + u'.';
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

bool SaveWicFile(const QString& path, TBitmap& bitmap, int quality, unsigned subsampling, unsigned compression)
{
    TWicEncoderChoice choice;
    if (!ChooseWicEncoder(path, quality, subsampling, compression, choice)) return false;
    try {
        // A quality below 0 is outside the range the encoders accept.
        if (choice.ImageQuality && *choice.ImageQuality < 0.0f) return false;
        if (bitmap.Image.isNull()) return false;
        const QImage image = bitmap.Image.format() == QImage::Format_BGR888 ? bitmap.Image : WicPrivate::ToBgr888(bitmap.Image);
        if (image.isNull()) return false;
        // Encode in memory first: a failing encoder then never touches the old file.
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        if (!Encode(image, choice, encoded)) return false;
        return WriteFileAtomically(path, encoded.data());
    } catch (...) {
        return false;
    }
}
