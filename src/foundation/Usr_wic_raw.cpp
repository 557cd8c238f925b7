#include "Usr_wic_p.h"

#include "Usr_wic.h"

#include <QFileInfo>

#include <libraw/libraw.h>

#include <cstring>
#include <memory>
#include <string>

// Camera RAW files through LibRaw: the preview the camera stored (usually a JPEG), or the sensor
// data developed into a picture. LibRaw runs in a child process (RunDecoderInChild) like jxrlib:
// its parsers meet every camera's quirks, and a damaged file must not end the program. Every size
// is checked from the file's header before LibRaw allocates for it.

// LibRaw develops with OpenMP; the child develops one picture on one thread, as the program works.
extern "C" void omp_set_num_threads(int count);

namespace {

/** Copies an 8-bit RGB (or grey) picture of LibRaw into 24-bit BGR rows. */
bool TakeBitmap(const libraw_processed_image_t& image, WicPrivate::TChildResult& out)
{
    if (image.bits != 8 || (image.colors != 3 && image.colors != 1) || !WicPrivate::FitsWicLimit(image.width, image.height))
        return false;
    const size_t pixels = size_t(image.width) * image.height;
    if (image.data_size < pixels * image.colors) return false;
    out.Width = image.width;
    out.Height = image.height;
    out.Data.resize(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* p = image.data + i * image.colors;
        out.Data[i * 3] = image.colors == 3 ? p[2] : p[0];
        out.Data[i * 3 + 1] = image.colors == 3 ? p[1] : p[0];
        out.Data[i * 3 + 2] = p[0];
    }
    return true;
}

struct TImageDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

/** Runs in the child: the stored preview, or with developFrame the developed sensor data. */
bool DecodeRaw(const std::string& path, qint64 fileSize, bool developFrame, WicPrivate::TChildResult& out)
{
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->imgdata.params.max_raw_memory_mb = WicAllocationLimitMB;
    if (raw->open_file(path.c_str()) != LIBRAW_SUCCESS) return false;
    int error = 0;
    if (!developFrame) {
        const libraw_thumbnail_t& thumb = raw->imgdata.thumbnail;
        if (thumb.tlength == 0 || thumb.tlength > fileSize || thumb.tlength > unsigned(WicAllocationLimitMB) * 1024 * 1024
            || (thumb.twidth && thumb.theight && !WicPrivate::FitsWicLimit(thumb.twidth, thumb.theight)))
            return false;
        if (raw->unpack_thumb() != LIBRAW_SUCCESS) return false;
        std::unique_ptr<libraw_processed_image_t, TImageDeleter> image(raw->dcraw_make_mem_thumb(&error));
        if (!image) return false;
        if (image->type == LIBRAW_IMAGE_JPEG) {
            // Decoded by the parent, through the reader and limits every picture passes.
            out.Encoded = true;
            out.Data.assign(image->data, image->data + image->data_size);
            return true;
        }
        return image->type == LIBRAW_IMAGE_BITMAP && TakeBitmap(*image, out);
    }
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    if (!WicPrivate::FitsWicLimit(sizes.raw_width, sizes.raw_height) || !WicPrivate::FitsWicLimit(sizes.width, sizes.height))
        return false;
    // Sensor data takes at least a bit a pixel even compressed; a header that claims more pixels
    // than the file can hold lies, and LibRaw would develop the missing ones from nothing.
    if (qint64(sizes.raw_width) * sizes.raw_height / 8 > fileSize) return false;
    omp_set_num_threads(1);
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_bps = 8;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) return false;
    std::unique_ptr<libraw_processed_image_t, TImageDeleter> image(raw->dcraw_make_mem_image(&error));
    return image && image->type == LIBRAW_IMAGE_BITMAP && TakeBitmap(*image, out);
}

} // namespace

namespace WicPrivate {

bool ReadRawPicture(const QString& path, bool developFrame, TChildResult& result)
{
    const std::string name = path.toLocal8Bit().toStdString();
    const qint64 size = QFileInfo(path).size();
    return RunDecoderInChild([&](TChildResult& out) { return DecodeRaw(name, size, developFrame, out); }, result);
}

} // namespace WicPrivate
