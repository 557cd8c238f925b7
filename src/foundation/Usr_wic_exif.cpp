#include "Usr_wic_p.h"

#include <libexif/exif-data.h>

#include <memory>

// Embedded thumbnails through libexif: the JPEG picture that IFD 1 of the EXIF data points to.
// libexif reads at most 64 KB of EXIF data, the most a JPEG segment holds, so the bytes it sees
// are bounded whatever the file claims.

namespace {

struct TExifDeleter {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

bool IsTiffHeader(const QByteArray& head)
{
    return head.startsWith(QByteArrayLiteral("II*\0")) || head.startsWith(QByteArrayLiteral("MM\0*"));
}

} // namespace

namespace WicPrivate {

QByteArray ExifThumbnail(const QByteArray& head)
{
    if (head.size() < 8) return {};
    // A TIFF file (a camera RAW file among them) is EXIF data itself; libexif wants its header.
    const QByteArray data = IsTiffHeader(head) ? QByteArrayLiteral("Exif\0\0") + head.left(ExifDataLimit - 6) : head;
    if (!IsTiffHeader(head) && !head.startsWith("\xff\xd8")) return {};
    std::unique_ptr<ExifData, TExifDeleter> exif(exif_data_new());
    if (!exif) return {};
    // Read only: no tags added or corrected, maker notes left as they are.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif.get(), reinterpret_cast<const unsigned char*>(data.constData()), unsigned(data.size()));
    if (!exif->data || exif->size < 4) return {};
    return QByteArray(reinterpret_cast<const char*>(exif->data), qsizetype(exif->size));
}

} // namespace WicPrivate
