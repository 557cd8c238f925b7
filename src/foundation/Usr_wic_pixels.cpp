#include "Usr_wic_p.h"

#include <cstring>

// Built into the program and into the codec module alike: both take a child's rows.

namespace WicPrivate {

bool PixelsToImage(const TChildResult& pixels, QImage& image)
{
    if (pixels.Encoded || !FitsWicLimit(pixels.Width, pixels.Height)
        || pixels.Data.size() != size_t(pixels.Width) * size_t(pixels.Height) * 3)
        return false;
    QImage result(pixels.Width, pixels.Height, QImage::Format_BGR888);
    if (result.isNull()) return false;
    const size_t row = size_t(pixels.Width) * 3;
    for (int y = 0; y < pixels.Height; ++y) std::memcpy(result.scanLine(y), pixels.Data.data() + row * size_t(y), row);
    image = std::move(result);
    return true;
}

} // namespace WicPrivate
