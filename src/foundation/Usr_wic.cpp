#include "Usr_wic.h"

#include "TBitmap.h"
#include "Usr_wic_p.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringList>

#include <algorithm>

namespace WicPrivate {

QString FileExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > path.lastIndexOf(u'/') ? path.mid(dot) : QString();
}

QImage ToBgr888(QImage image)
{
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32) {
        // Qt drops the alpha channel and keeps the colour channels, as a 24-bit conversion should.
        return image.convertToFormat(QImage::Format_BGR888);
    }
    // What most decoders deliver is converted by hand, in place when nobody else holds the
    // picture: a fresh 24-bit buffer would cost as much as the decoding itself on a large photo.
    const int width = image.width();
    const int height = image.height();
    const qsizetype outBpl = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    const bool inPlace = image.isDetached();
    auto* holder = inPlace ? new QImage(std::move(image)) : nullptr;
    const QImage& in = inPlace ? *holder : image;
    QImage result = inPlace ? QImage(holder->bits(), width, height, outBpl, QImage::Format_BGR888,
                                     [](void* held) { delete static_cast<QImage*>(held); }, holder)
                            : QImage(width, height, QImage::Format_BGR888);
    if (result.isNull()) {
        delete holder;
        return result;
    }
    // Each 3-byte pixel lands at or before the 4-byte one it comes from, so rows converted from
    // the top never overwrite pixels not yet read.
    uchar* outBase = inPlace ? holder->bits() : result.bits();
    const uchar* inBase = in.constBits();
    const qsizetype inBpl = in.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(inBase + y * inBpl);
        uchar* out = outBase + y * (inPlace ? outBpl : result.bytesPerLine());
        for (int x = 0; x < width; ++x, out += 3) {
            const QRgb p = src[x];
            out[0] = uchar(p);
            out[1] = uchar(p >> 8);
            out[2] = uchar(p >> 16);
        }
    }
    result.setColorSpace(in.colorSpace());
    return result;
}

} // namespace WicPrivate

using namespace WicPrivate;

namespace {

/** Qt's reader name for a container-format identifier; empty for unknown ones. */
QByteArray ReaderFormat(const QUuid& format)
{
    if (format == GUID_ContainerFormatBmp) return QByteArrayLiteral("bmp");
    if (format == GUID_ContainerFormatJpeg) return QByteArrayLiteral("jpeg");
    if (format == GUID_ContainerFormatPng) return QByteArrayLiteral("png");
    if (format == GUID_ContainerFormatGif) return QByteArrayLiteral("gif");
    if (format == GUID_ContainerFormatTiff) return QByteArrayLiteral("tiff");
    return {};
}

/**
 * The reader the content of device names, whatever the device is called (Qt otherwise trusts a
 * file's extension first); empty when no reader knows the content. The device stays where it was.
 */
QByteArray ContentFormat(QIODevice& device)
{
    const qint64 at = device.pos();
    QImageReader sniffer(&device);
    sniffer.setDecideFormatFromContent(true);
    const QByteArray format = sniffer.format();
    device.seek(at);
    return format;
}

/**
 * Decodes the first frame of the picture on device into a 24-bit BGR image. hint names the
 * reader for content that names none (a TGA, say, or a damaged header); the content decides
 * when it names one.
 */
bool DecodeDevice(QIODevice& device, const QByteArray& hint, QImage& result)
{
    if (IsJxrData(device.peek(4))) return ReadJxrImage(device.readAll(), result);

    // The limit is process-wide in Qt; keeping it at ours makes any reader refuse a huge picture
    // before allocating it, also where the size is only known while decoding.
    if (QImageReader::allocationLimit() != WicAllocationLimitMB) QImageReader::setAllocationLimit(WicAllocationLimitMB);
    // The headers are taken before the reader moves on in the device.
    const qint64 start = device.pos();
    const QByteArray head = device.peek(WicHeadBytes);
    QByteArray format = ContentFormat(device);
    if (format.isEmpty()) format = hint.toLower();
    if (format.isEmpty()) return false;
    // Exactly the reader named, never one Qt guesses afterwards: the bounds below are read from
    // the header of the format that then decodes.
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    // The size comes from the header, before any pixel is decoded: a picture that gives none, or
    // one beyond the limit, is refused, and so is one that decodes to another size than it gave.
    // Qt's GIF reader guesses a size where the logical screen is empty or looks implausible, and
    // then decodes to a different one; the screen in the header is what the picture fills. Our
    // own header readers refuse a header that is not of their format.
    const bool gif = format == "gif";
    const bool bmp = format == "bmp";
    QSize size = gif ? GifScreenSize(head) : reader.size();
    // Qt gives a BMP stored top row first a negative height; its picture is as high as any other.
    if (bmp && size.height() < 0) size.setHeight(-size.height());
    if (!size.isValid() || !FitsWicLimit(size.width(), size.height())) return false;
    // A header may claim a picture far larger than the file's bytes can describe, or pixels the
    // file does not hold: Qt's BMP reader leaves those out and reports success.
    if (gif && !GifFitsFileSize(size, device.size())) return false;
    if (bmp && !BmpHoldsItsPixels(head, size, device, start)) return false;
    QImage image;
    // RLE data may skip pixels, which the reader leaves as it finds them: it fills a picture of
    // the right size and format given to it, so it is given one of background (colour 0).
    if (bmp && BmpIsRunLength(head)) {
        image = QImage(size, QImage::Format_Indexed8);
        image.fill(0);
    }
    if (!reader.read(&image) || image.isNull() || image.size() != size) return false;
    result = ToBgr888(std::move(image));
    return !result.isNull();
}

/** Decodes an encoded picture held in memory (an embedded thumbnail or preview). */
bool DecodeBytes(const QByteArray& bytes, QImage& image)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return buffer.open(QIODevice::ReadOnly) && DecodeDevice(buffer, QByteArrayLiteral("jpeg"), image);
}

/** The file's embedded EXIF thumbnail (JPEG, TIFF, camera RAW on TIFF); false when it has none. */
bool LoadThumbnail(QFile& file, QImage& image)
{
    // EXIF data sits in the first segments of a JPEG file and at the start of a TIFF one.
    constexpr qint64 ExifHeadBytes = 4 * ExifDataLimit;
    const QByteArray thumbnail = ExifThumbnail(file.peek(ExifHeadBytes));
    return !thumbnail.isEmpty() && DecodeBytes(thumbnail, image);
}

/** Converts what a RAW reader handed back: an encoded preview, or rows. */
bool TakeChildPicture(const TChildResult& result, QImage& image)
{
    return result.Encoded ? DecodeBytes(QByteArray(reinterpret_cast<const char*>(result.Data.data()), qsizetype(result.Data.size())), image)
                          : PixelsToImage(result, image);
}

/** The preview a camera RAW file stores; other files have none. */
bool LoadPreview(const QString& path, const QString& ext, QImage& image)
{
    TChildResult result;
    return IsRawExtension(ext) && ReadRawPicture(path, false, result) && TakeChildPicture(result, image);
}

/** The picture itself: a RAW file's developed sensor data, any other file's first frame. */
bool LoadFrame(QFile& file, const QString& ext, QImage& image)
{
    // The extension names the reader only for content that names none.
    if (!IsRawExtension(ext)) return DecodeDevice(file, ext.mid(1).toLatin1(), image);
    TChildResult result;
    return ReadRawPicture(file.fileName(), true, result) && TakeChildPicture(result, image);
}

} // namespace

QStringList GetRawExtensions()
{
    return RawExtensionList();
}

QString GetWicExtensions()
{
    QStringList list;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        list.append(u'.' + QString::fromLatin1(format).toLower());
    const QMimeDatabase mimes;
    for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
        for (const QString& suffix : mimes.mimeTypeForName(QString::fromLatin1(name)).suffixes()) {
            // A compound suffix ("svg.gz") would read as two extensions in the dot-joined list.
            if (!suffix.isEmpty() && !suffix.contains(u'.')) list.append(u'.' + suffix.toLower());
        }
    }
    // HD Photo files decode through jxrlib and camera RAW files through LibRaw, which Qt's list
    // does not know.
    list << QStringLiteral(".hdp") << QStringLiteral(".jxr") << QStringLiteral(".wdp") << RawExtensionList();
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });

    QString result;
    QString last;
    for (const QString& ext : std::as_const(list)) {
        if (ext == last) continue;
        last = ext;
        // A PDF reader never makes PDF files pictures.
        if (ext != QLatin1String(".pdf")) result += ext;
    }
    return result;
}

bool LoadWicFile(const QString& path, TBitmap& bitmap, int kind)
{
    try {
        if (kind != wpkFrame && kind != wpkPreview && kind != wpkThumbnail) return false;
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
        const QString ext = FileExtension(path).toLower();
        // These formats are always read from their first frame when a preview is asked for; a
        // name without extension gives "." alone, which the list holds too.
        if (kind == wpkPreview && QStringLiteral(".bmp.png.gif.tif.wdp.hdp.jpg.jpeg.jpe.webp.heic.eps.psd.").contains(ext + u'.'))
            kind = wpkFrame;
        // The thumbnail falls back to the preview, the preview to the first frame.
        QImage image;
        const bool loaded = (kind == wpkThumbnail && LoadThumbnail(file, image))
                            || (kind != wpkFrame && LoadPreview(path, ext, image)) || LoadFrame(file, ext, image);
        if (!loaded) return false;
        bitmap.Image = std::move(image);
        return true;
    } catch (...) {
        return false;
    }
}

bool LoadWicStream(const QByteArray& stream, TBitmap& bitmap, QUuid format)
{
    try {
        QBuffer buffer;
        buffer.setData(stream);
        if (!buffer.open(QIODevice::ReadOnly)) return false;
        QImage image;
        if (!DecodeDevice(buffer, ReaderFormat(format), image)) return false;
        bitmap.Image = std::move(image);
        return true;
    } catch (...) {
        return false;
    }
}
