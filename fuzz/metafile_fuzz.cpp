// Metafile player: any bytes load as a WMF or EMF picture or are refused, and a loaded picture
// plays into a small image, at its own size and stretched, without a fault.

#include "FuzzSupport.h"

#include "Metafile.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureGuiApplication();
    TMetafile metafile;
    if (!metafile.LoadFromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) {
        FUZZ_CHECK(metafile.Empty());
        return 0;
    }
    FUZZ_CHECK(metafile.Width() >= 1 && metafile.Height() >= 1);
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    metafile.Draw(painter, QRectF(0, 0, 64, 48));
    metafile.Draw(painter, QRectF(10.5, 3, 7, 200));
    return 0;
}
