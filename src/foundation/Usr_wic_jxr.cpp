#include "Usr_wic_p.h"

#include <QIODevice>

#include <cmath>
#include <cstring>
#include <new>

extern "C" {
#include <JXRGlue.h>
}

// HD Photo (JPEG XR) through jxrlib: encoding straight into a QIODevice, and decoding for the
// pictures Qt has no reader for.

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

} // namespace

namespace WicPrivate {

bool IsJxrData(const QByteArray& head)
{
    return head.size() >= 4 && head[0] == 'I' && head[1] == 'I' && uchar(head[2]) == 0xbc && uchar(head[3]) <= 1;
}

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
    QByteArray bytes = data; // jxrlib reads through a non-const pointer
    WMPStream* stream = nullptr;
    if (!IsJxrData(bytes) || Failed(CreateWS_Memory(&stream, bytes.data(), size_t(bytes.size())))) return false;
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
        // jxrlib decodes a cut-off file without complaint; the container says how long it must be.
        const WmpDEMisc& misc = decoder->WMP.wmiDEMisc;
        const qint64 needed = qint64(misc.uImageOffset) + misc.uImageByteCount;
        ok = needed <= bytes.size() && !Failed(decoder->GetSize(decoder, &width, &height)) && FitsWicLimit(width, height)
             && !Failed(PKCodecFactory_CreateFormatConverter(&converter))
             && !Failed(converter->Initialize(converter, decoder, nullptr, GUID_PKPixelFormat24bppBGR));
        if (ok) {
            // The decoder writes whole 16-line macroblock rows: give it room for the last one.
            const int paddedHeight = (height + 15) / 16 * 16;
            const int paddedWidth = (width + 15) / 16 * 16;
            const qsizetype stride = qsizetype(paddedWidth) * 3;
            QByteArray buffer(stride * paddedHeight, Qt::Uninitialized);
            PKRect rect{0, 0, width, height};
            ok = !Failed(converter->Copy(converter, &rect, reinterpret_cast<U8*>(buffer.data()), U32(stride)));
            QImage result(width, height, QImage::Format_BGR888);
            ok = ok && !result.isNull();
            for (int y = 0; ok && y < height; ++y)
                std::memcpy(result.scanLine(y), buffer.constData() + stride * y, size_t(width) * 3);
            if (ok) image = std::move(result);
        }
    }
    if (converter) converter->Release(&converter);
    decoder->Release(&decoder);
    if (stream) stream->Close(&stream);
    return ok;
}

} // namespace WicPrivate
