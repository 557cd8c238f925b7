#include "Usr_wic_p.h"

#include <QIODevice>

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>

// JPEG encoding through libjpeg-turbo, which, unlike Qt's writer, takes the chroma subsampling.

namespace {

/** libjpeg-turbo's subsampling for a "JpegYCrCbSubsampling" value; the default is 4:2:0. */
TJSAMP SubsamplingFor(unsigned subsampling)
{
    switch (subsampling) {
    case 2: return TJSAMP_422;
    case 3: return TJSAMP_444;
    default: return TJSAMP_420;
    }
}

} // namespace

namespace WicPrivate {

bool WriteJpegImage(const QImage& image, float quality, unsigned subsampling, QIODevice& device)
{
    if (image.isNull() || image.format() != QImage::Format_BGR888) return false;
    tjhandle handle = tjInitCompress();
    if (!handle) return false;
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    const int tjQuality = std::clamp(int(std::lround(quality * 100.0f)), 1, 100);
    bool ok = tjCompress2(handle, image.constBits(), image.width(), int(image.bytesPerLine()), image.height(),
                          TJPF_BGR, &jpeg, &jpegSize, SubsamplingFor(subsampling), tjQuality, 0) == 0;
    ok = ok && device.write(reinterpret_cast<const char*>(jpeg), qint64(jpegSize)) == qint64(jpegSize);
    tjFree(jpeg);
    tjDestroy(handle);
    return ok;
}

} // namespace WicPrivate
