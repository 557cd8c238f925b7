#include "Usr_wic_p.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

extern "C" {
#include <JXRGlue.h>
}

// HD Photo (JPEG XR) through jxrlib: encoding straight into a QIODevice, and decoding for the
// pictures Qt has no reader for.

using WicPrivate::FitsWicLimit;
using WicPrivate::TChildResult;

namespace {

/** A jxrlib stream over a QIODevice; Base first, so jxrlib's pointer is ours. */
struct TDeviceStream {
    WMPStream Base;
    QIODevice* Device;
};

QIODevice* DeviceOf(WMPStream* stream)
{
    return reinterpret_cast<TDeviceStream*>(stream)->Device;
}

ERR CloseDeviceStream(WMPStream** stream)
{
    delete reinterpret_cast<TDeviceStream*>(*stream);
    *stream = nullptr;
    return WMP_errSuccess;
}

Bool DeviceAtEnd(WMPStream* stream)
{
    return DeviceOf(stream)->atEnd();
}

ERR ReadDevice(WMPStream* stream, void* data, size_t size)
{
    return DeviceOf(stream)->read(static_cast<char*>(data), qint64(size)) == qint64(size) ? WMP_errSuccess : WMP_errFileIO;
}

ERR WriteDevice(WMPStream* stream, const void* data, size_t size)
{
    return DeviceOf(stream)->write(static_cast<const char*>(data), qint64(size)) == qint64(size) ? WMP_errSuccess : WMP_errFileIO;
}

ERR SeekDevice(WMPStream* stream, size_t pos)
{
    return DeviceOf(stream)->seek(qint64(pos)) ? WMP_errSuccess : WMP_errFileIO;
}

ERR TellDevice(WMPStream* stream, size_t* pos)
{
    *pos = size_t(DeviceOf(stream)->pos());
    return WMP_errSuccess;
}

WMPStream* CreateDeviceStream(QIODevice& device)
{
    auto* stream = new (std::nothrow) TDeviceStream{};
    if (!stream) return nullptr;
    stream->Device = &device;
    stream->Base.Close = CloseDeviceStream;
    stream->Base.EOS = DeviceAtEnd;
    stream->Base.Read = ReadDevice;
    stream->Base.Write = WriteDevice;
    stream->Base.SetPos = SeekDevice;
    stream->Base.GetPos = TellDevice;
    return &stream->Base;
}

/** Quantiser index for an "ImageQuality" below 1.0: finer as the quality rises. */
U8 QuantiserFor(float quality)
{
    return U8(std::lround(2.0f + (1.0f - std::clamp(quality, 0.0f, 1.0f)) * 80.0f));
}


// Decoding. jxrlib asserts (and so aborts the program) or reads beyond its buffer on some damaged
// files, so the container is checked and cleaned first, and the decoding itself runs in a child
// process (RunDecoderInChild): whatever jxrlib does with a damaged file, the program only sees a
// refused picture.

constexpr quint16 TagPixelFormat = 0xbc01;
constexpr quint16 TagTransformation = 0xbc02;
constexpr quint16 TagImageWidth = 0xbc80;
constexpr quint16 TagImageHeight = 0xbc81;
constexpr quint16 TagWidthResolution = 0xbc82;
constexpr quint16 TagHeightResolution = 0xbc83;
constexpr quint16 TagImageOffset = 0xbcc0;
constexpr quint16 TagImageByteCount = 0xbcc1;
/** A tag jxrlib reads and ignores: entries the decoding does not need are renamed to it. */
constexpr quint16 TagIgnored = 0xbc03;
/** Orientations jxrlib knows (O_NONE .. O_RCW_FLIPVH); it asserts on any other. */
constexpr quint32 OrientationCount = 8;
/** Zero bytes after the data, so that a read past the end of a damaged stream stays in memory. */
constexpr qsizetype ReadSlack = 64 * 1024;

quint16 Le16(const QByteArray& b, qint64 at)
{
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

quint32 Le32(const QByteArray& b, qint64 at)
{
    return quint32(Le16(b, at)) | quint32(Le16(b, at + 2)) << 16;
}

/**
 * Checks the container's directory against what jxrlib asserts on and keeps only the entries the
 * decoding needs: descriptive metadata, colour profiles, EXIF, XMP and planar alpha are renamed to
 * a tag jxrlib ignores, so that their damage can reach none of jxrlib's checks. False when the
 * directory is damaged or the image data lies outside the file.
 */
bool SanitizeJxrContainer(QByteArray& bytes)
{
    const qint64 size = bytes.size();
    if (size < 8) return false;
    const qint64 directory = Le32(bytes, 4);
    if (directory + 2 > size) return false;
    const int count = Le16(bytes, directory);
    if (count == 0 || count == 0xffff || directory + 2 + qint64(count) * 12 > size) return false;
    quint32 offset = 0, byteCount = 0;
    bool pixelFormat = false;
    for (int i = 0; i < count; ++i) {
        const qint64 entry = directory + 2 + qint64(i) * 12;
        const quint16 tag = Le16(bytes, entry);
        const quint32 n = Le32(bytes, entry + 4);
        const quint32 value = Le32(bytes, entry + 8);
        switch (tag) {
        case TagPixelFormat:
            if (qint64(value) + 16 > size) return false;
            pixelFormat = true;
            break;
        case TagTransformation:
            if (n != 1 || value >= OrientationCount) return false;
            break;
        case TagImageOffset:
            offset = value;
            break;
        case TagImageByteCount:
            byteCount = value;
            break;
        case TagImageWidth:
        case TagImageHeight:
        case TagWidthResolution:
        case TagHeightResolution:
            break;
        default:
            bytes[entry] = char(TagIgnored & 0xff);
            bytes[entry + 1] = char(TagIgnored >> 8);
        }
    }
    // jxrlib decodes a cut-off file without complaint; the container says how long it must be.
    return pixelFormat && offset >= 8 && byteCount > 0 && qint64(offset) + byteCount <= size;
}

/**
 * Decodes a sanitised container through jxrlib, freeing every state jxrlib allocated on every
 * path. Runs in the child process of ReadJxrImage.
 */
bool DecodeJxrPixels(const QByteArray& container, WicPrivate::TChildResult& out)
{
    std::vector<U8> bytes(size_t(container.size() + ReadSlack), 0);
    std::memcpy(bytes.data(), container.constData(), size_t(container.size()));
    WMPStream* stream = nullptr;
    if (Failed(CreateWS_Memory(&stream, bytes.data(), bytes.size()))) return false;
    PKImageDecode* decoder = nullptr;
    if (Failed(PKImageDecode_Create_WMP(&decoder))) {
        stream->Close(&stream);
        return false;
    }
    PKFormatConverter* converter = nullptr;
    bool ok = false;
    if (!Failed(decoder->Initialize(decoder, stream))) {
        decoder->fStreamOwner = TRUE;
        stream = nullptr;
        I32 width = 0, height = 0;
        ok = !Failed(decoder->GetSize(decoder, &width, &height)) && FitsWicLimit(width, height)
             && !Failed(PKCodecFactory_CreateFormatConverter(&converter))
             && !Failed(converter->Initialize(converter, decoder, nullptr, GUID_PKPixelFormat24bppBGR));
        if (ok) {
            // The decoder writes whole 16-line macroblock rows: give it room for the last one.
            const size_t paddedHeight = size_t(height + 15) / 16 * 16;
            const size_t stride = size_t(width + 15) / 16 * 16 * 3;
            std::vector<U8> buffer(stride * paddedHeight);
            PKRect rect{0, 0, width, height};
            // A decoding that fails half-way leaves its codec state to the caller.
            decoder->WMP.ctxSC = nullptr;
            ok = !Failed(converter->Copy(converter, &rect, buffer.data(), U32(stride)));
            if (!ok && decoder->WMP.ctxSC) ImageStrDecTerm(decoder->WMP.ctxSC);
            decoder->WMP.ctxSC = nullptr;
            if (ok) {
                const size_t row = size_t(width) * 3;
                out.Width = width;
                out.Height = height;
                out.Data.resize(row * size_t(height));
                for (size_t y = 0; y < size_t(height); ++y)
                    std::memcpy(out.Data.data() + row * y, buffer.data() + stride * y, row);
            }
        }
    }
    if (converter) converter->Release(&converter);
    decoder->Release(&decoder);
    if (stream) stream->Close(&stream);
    return ok;
}

} // namespace

namespace WicPrivate {

bool WriteJxrImage(const QImage& image, float quality, QIODevice& device)
{
    if (image.isNull() || image.format() != QImage::Format_BGR888) return false;
    WMPStream* stream = CreateDeviceStream(device);
    if (!stream) return false;
    PKImageEncode* encoder = nullptr;
    if (Failed(PKImageEncode_Create_WMP(&encoder))) {
        stream->Close(&stream);
        return false;
    }
    CWMIStrCodecParam params;
    std::memset(&params, 0, sizeof(params));
    params.bdBitDepth = BD_LONG;
    params.bfBitstreamFormat = FREQUENCY;
    params.bProgressiveMode = TRUE;
    params.sbSubband = SB_ALL;
    params.cfColorFormat = YUV_444;
    if (quality >= 1.0f) {
        // Quantiser 1 without the overlap filter stores every pixel exactly.
        params.uiDefaultQPIndex = 1;
        params.olOverlap = OL_NONE;
    } else {
        params.uiDefaultQPIndex = QuantiserFor(quality);
        params.olOverlap = OL_ONE;
    }
    // jxrlib may work on the rows it is given, so it gets a copy of its own.
    QImage pixels = image.copy();
    bool ok = !pixels.isNull()
              && !Failed(encoder->Initialize(encoder, stream, &params, sizeof(params)))
              && !Failed(encoder->SetPixelFormat(encoder, GUID_PKPixelFormat24bppBGR))
              && !Failed(encoder->SetSize(encoder, pixels.width(), pixels.height()))
              && !Failed(encoder->SetResolution(encoder, 96.0f, 96.0f))
              && !Failed(encoder->WritePixels(encoder, U32(pixels.height()), pixels.bits(), U32(pixels.bytesPerLine())));
    // Releasing the encoder closes the stream too.
    encoder->Release(&encoder);
    return ok;
}

bool ReadJxrImage(const QByteArray& data, QImage& image)
{
    QByteArray container = data;
    if (!IsJxrData(container) || !SanitizeJxrContainer(container)) return false;
    TChildResult pixels;
    return RunDecoderInChild([&container](TChildResult& out) { return DecodeJxrPixels(container, out); }, pixels)
           && !pixels.Encoded && PixelsToImage(pixels, image);
}

} // namespace WicPrivate
