#pragma once

#include <QByteArray>
#include <QImage>

class QIODevice;

// Helpers shared by the files of the imaging codec; not for use elsewhere.
namespace WicPrivate {

/** True when a width × height picture of up to 4 bytes a pixel stays within WicAllocationLimitMB. */
bool FitsWicLimit(qint64 width, qint64 height);
/**
 * The picture as 24-bit BGR (alpha dropped, colours kept); null when memory is short. A 32-bit
 * picture held nowhere else is converted in its own buffer.
 */
QImage ToBgr888(QImage image);

/** True when data starts like an HD Photo (JPEG XR) file. */
bool IsJxrData(const QByteArray& head);
/** Decodes HD Photo data through jxrlib into a 24-bit BGR picture. */
bool ReadJxrImage(const QByteArray& data, QImage& image);
/** Encodes a 24-bit BGR picture as HD Photo; quality 1.0 is lossless. */
bool WriteJxrImage(const QImage& image, float quality, QIODevice& device);

/** Encodes a 24-bit BGR picture as GIF with a palette of at most 256 colours. */
bool WriteGifImage(const QImage& image, QIODevice& device);

} // namespace WicPrivate
