// ID3 tags: any file reads its version 1 fields and its version 2 cover picture, or gives false,
// without a fault, an exception or a read outside the file.

#include "FuzzSupport.h"

#include "TBitmap.h"
#include "Usr_id3.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureGuiApplication();
    const QString path = ScratchPath(QStringLiteral("fuzz.mp3"));
    WriteScratch(path, data, size);

    QStringList tags;
    if (ReadId3v1Tags(path, tags)) FUZZ_CHECK(tags.size() == 5);
    else FUZZ_CHECK(tags.isEmpty());

    TBitmap bitmap;
    if (LoadId3Picture(path, bitmap)) FUZZ_CHECK(!bitmap.Empty());

    // The header reader on a stream, as the picture loader uses it.
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    qint64 tagEnd = 0;
    int version = 0;
    if (ReadId3v2Header(buffer, tagEnd, version)) {
        FUZZ_CHECK(version >= 2 && version <= 4);
        FUZZ_CHECK(buffer.pos() <= std::max<qint64>(tagEnd, 10));
    }
    return 0;
}
