// Picture readers: any bytes, decoded from memory and read as files of the kinds the codec tells
// apart by name (JPEG thumbnails, camera RAW previews and frames, metafiles), are refused or give
// a whole picture, without a crash, a hang or a huge allocation.

#include "FuzzSupport.h"
#include "Metafile.h"
#include "TBitmap.h"
#include "Usr_wic.h"

#include <QImage>
#include <QPainter>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureGuiApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    TBitmap bitmap;
    LoadWicStream(bytes, bitmap, GUID_ContainerFormatPng);

    // The EXIF thumbnail, with its fallback to the frame.
    const QString jpeg = ScratchPath(QStringLiteral("p.jpg"));
    WriteScratch(jpeg, data, size);
    LoadWicFile(jpeg, bitmap, wpkThumbnail);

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
