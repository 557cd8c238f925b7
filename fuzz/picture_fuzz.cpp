// Picture readers: any bytes, decoded from memory and read as files of the kinds the codec tells
// apart by name (JPEG thumbnails, camera RAW previews and frames, metafiles), are refused or give
// a whole picture, without a crash, a hang or a huge allocation.

#include "Metafile.h"
#include "TBitmap.h"
#include "Usr_wic.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdint>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!QCoreApplication::instance()) {
        // The fuzzing engine's own main: the readers need an application object.
        static int argc = 1;
        static char name[] = "fuzz_picture";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    TBitmap bitmap;
    LoadWicStream(bytes, bitmap, GUID_ContainerFormatPng);

    // The EXIF thumbnail, with its fallback to the frame.
    const QString jpeg = dir.filePath(QStringLiteral("p.jpg"));
    WriteFile(jpeg, bytes);
    LoadWicFile(jpeg, bitmap, wpkThumbnail);

    // Camera RAW files: the preview and the developed frame (each decoded in a child process).
    if (bytes.startsWith("II") || bytes.startsWith("MM") || bytes.startsWith("FUJIFILM")) {
        const QString raw = dir.filePath(QStringLiteral("p.nef"));
        WriteFile(raw, bytes);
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
