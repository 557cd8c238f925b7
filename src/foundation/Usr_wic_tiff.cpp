#include "Usr_wic_p.h"

#include <QIODevice>

#include <tiffio.h>

#include <vector>

// TIFF encoding through libtiff with every compression of "TiffCompressionMethod". CCITT group 3
// and 4 code bilevel pictures only, so for them the picture is written black and white, as the
// imaging platform's encoder does: dark pixels black, light ones white.

namespace {

tmsize_t ReadDevice(thandle_t handle, void* data, tmsize_t size)
{
    return tmsize_t(static_cast<QIODevice*>(handle)->read(static_cast<char*>(data), qint64(size)));
}

tmsize_t WriteDevice(thandle_t handle, void* data, tmsize_t size)
{
    return tmsize_t(static_cast<QIODevice*>(handle)->write(static_cast<const char*>(data), qint64(size)));
}

toff_t SeekDevice(thandle_t handle, toff_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(handle);
    qint64 target = qint64(offset);
    if (whence == SEEK_CUR) target += device->pos();
    else if (whence == SEEK_END) target += device->size();
    return device->seek(target) ? toff_t(device->pos()) : toff_t(-1);
}

int CloseDevice(thandle_t)
{
    return 0;
}

toff_t DeviceSize(thandle_t handle)
{
    return toff_t(static_cast<QIODevice*>(handle)->size());
}

int NoMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

/** libtiff's messages are not the user's: a failure shows as a false result. */
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TCompression {
    quint16 Scheme;
    quint16 Predictor;
    bool Bilevel;
};

/** libtiff's scheme for a "TiffCompressionMethod" value; 0, don't care, gives LZW. */
TCompression CompressionFor(unsigned method)
{
    switch (method) {
    case 1: return {COMPRESSION_NONE, PREDICTOR_NONE, false};
    case 2: return {COMPRESSION_CCITTFAX3, PREDICTOR_NONE, true};
    case 3: return {COMPRESSION_CCITTFAX4, PREDICTOR_NONE, true};
    case 5: return {COMPRESSION_PACKBITS, PREDICTOR_NONE, false};
    case 6: return {COMPRESSION_ADOBE_DEFLATE, PREDICTOR_NONE, false};
    case 7: return {COMPRESSION_LZW, PREDICTOR_HORIZONTAL, false};
    default: return {COMPRESSION_LZW, PREDICTOR_NONE, false};
    }
}

/** One row as the file stores it: RGB bytes, or bits with 1 for black (CCITT's usual sense). */
void PackRow(const uchar* bgr, int width, bool bilevel, std::vector<uchar>& row)
{
    if (!bilevel) {
        for (int x = 0; x < width; ++x, bgr += 3) {
            row[size_t(x) * 3] = bgr[2];
            row[size_t(x) * 3 + 1] = bgr[1];
            row[size_t(x) * 3 + 2] = bgr[0];
        }
        return;
    }
    std::fill(row.begin(), row.end(), uchar(0));
    for (int x = 0; x < width; ++x, bgr += 3) {
        const int luma = (bgr[2] * 299 + bgr[1] * 587 + bgr[0] * 114) / 1000;
        if (luma < 128) row[size_t(x) / 8] |= uchar(0x80 >> (x % 8));
    }
}

} // namespace

namespace WicPrivate {

bool WriteTiffImage(const QImage& image, unsigned compression, QIODevice& device)
{
    if (image.isNull() || image.format() != QImage::Format_BGR888) return false;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFF* tiff = TIFFClientOpenExt("picture", "w", &device, ReadDevice, WriteDevice, SeekDevice, CloseDevice,
                                   DeviceSize, NoMap, NoUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) return false;

    const TCompression c = CompressionFor(compression);
    const auto width = quint32(image.width());
    const auto height = quint32(image.height());
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height)
              && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, c.Bilevel ? 1 : 8)
              && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, c.Bilevel ? 1 : 3)
              && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, c.Bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB)
              && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
              && TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
              && TIFFSetField(tiff, TIFFTAG_COMPRESSION, c.Scheme)
              && TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 96.0) && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 96.0)
              && TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (ok && c.Predictor != PREDICTOR_NONE) ok = TIFFSetField(tiff, TIFFTAG_PREDICTOR, c.Predictor);
    // Group 4 codes the whole picture as one strip; the others take libtiff's strips of about 8 KB.
    if (ok) ok = TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, c.Scheme == COMPRESSION_CCITTFAX4 ? height : TIFFDefaultStripSize(tiff, 0));

    std::vector<uchar> row(c.Bilevel ? (size_t(width) + 7) / 8 : size_t(width) * 3);
    for (quint32 y = 0; ok && y < height; ++y) {
        PackRow(image.constScanLine(int(y)), int(width), c.Bilevel, row);
        ok = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
    }
    ok = ok && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return ok;
}

} // namespace WicPrivate
