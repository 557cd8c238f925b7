// Picture readers: any bytes, decoded from memory and read as files of the kinds the codec tells
// apart by name (JPEG thumbnails, camera RAW previews and frames, metafiles), are refused or give
// a whole picture, without a crash, a hang or a huge allocation. A GIF or BMP picture is never
// larger than its file's bytes can describe (small pictures aside), a BMP picture decodes alike
// from memory and from a file, and a file named .gif whose signature is damaged is refused.

#include "FuzzSupport.h"
#include "Metafile.h"
#include "TBitmap.h"
#include "Usr_wic.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace {

/**
 * Checks that a decoded GIF or BMP picture holds no more pixels than its bytes can: at most 4096
 * pixels per 12-bit LZW code, or for BMP a run of 255 pixels or a row's end per two bytes.
 */
void CheckPixelsHeldByBytes(const QByteArray& bytes, bool loaded, const TBitmap& bitmap)
{
    if (!loaded) return;
    const qint64 pixels = qint64(bitmap.Image.width()) * bitmap.Image.height();
    const qint64 small = qint64(1) << 20;
    if (bytes.startsWith("GIF8")) FUZZ_CHECK(pixels <= std::max(small, qint64(bytes.size()) * 8 * 4096 / 12));
    if (bytes.startsWith("BM"))
        FUZZ_CHECK(pixels <= std::max(small, (qint64(bytes.size()) / 2 + 1) * std::max(255, bitmap.Image.width())));
}

/**
 * Checks that a BMP picture decodes alike from memory and from a file, and only with its pixel
 * data in its file: Qt's reader leaves out what a file lacks, and memory would show through.
 */
void CheckBmpAlike(const QByteArray& bytes, bool fromMemory, const TBitmap& memory, bool fromFile, const TBitmap& file)
{
    if (!bytes.startsWith("BM")) return;
    FUZZ_CHECK(fromMemory == fromFile);
    if (fromMemory && fromFile) FUZZ_CHECK(memory.Image == file.Image);
    if (fromMemory && bytes.size() >= 14) {
        quint32 offset = 0;
        for (int i = 13; i >= 10; --i) offset = offset << 8 | uchar(bytes[i]);
        FUZZ_CHECK(offset < quint32(bytes.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureGuiApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    TBitmap bitmap;
    const bool loaded = LoadWicStream(bytes, bitmap, GUID_ContainerFormatPng);
    CheckPixelsHeldByBytes(bytes, loaded, bitmap);

    // The EXIF thumbnail, with its fallback to the frame.
    const QString jpeg = ScratchPath(QStringLiteral("p.jpg"));
    WriteScratch(jpeg, data, size);
    TBitmap fromFile;
    CheckPixelsHeldByBytes(bytes, LoadWicFile(jpeg, fromFile, wpkThumbnail), fromFile);

    // A file whose name says GIF, whatever its bytes say: the name chooses the reader only for
    // content no reader knows, and that reader's header bounds still run before it decodes.
    const QString gif = ScratchPath(QStringLiteral("p.gif"));
    WriteScratch(gif, data, size);
    TBitmap named;
    const bool namedLoaded = LoadWicFile(gif, named, wpkFrame);
    CheckPixelsHeldByBytes(bytes, namedLoaded, named);
    CheckBmpAlike(bytes, loaded, bitmap, namedLoaded, named);
    FUZZ_CHECK(!(bytes.startsWith("GIF") && !bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a")) || named.Empty());

    // Camera RAW files: the preview and the developed frame (each decoded in a child process).
    if (bytes.startsWith("II") || bytes.startsWith("MM") || bytes.startsWith("FUJIFILM")) {
        const QString raw = ScratchPath(QStringLiteral("p.nef"));
        WriteScratch(raw, data, size);
        LoadWicFile(raw, bitmap, wpkThumbnail);
        LoadWicFile(raw, bitmap, wpkFrame);
    }

    // Metafiles, read and played into a small picture.
    TMetafile metafile;
    if (metafile.LoadFromData(bytes)) {
        QImage canvas(64, 64, QImage::Format_RGB32);
        QPainter painter(&canvas);
        metafile.Draw(painter, QRectF(0, 0, 64, 64));
    }
    return 0;
}
