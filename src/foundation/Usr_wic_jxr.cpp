#include "Usr_wic_p.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

extern "C" {
#include <JXRGlue.h>
}
// jxrlib's header defines min and max as macros; they must not reach the code compiled after it.
#undef min
#undef max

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

// Pixel formats. jxrlib's converter turns only 24-bit RGB and BGR, 32-bit BGR and 8-bit grey into
// 24-bit BGR; a picture stored in any other format is decoded as stored and its colours are read
// here. Alpha is never decoded: the picture keeps its colour channels as they are stored.

/** How the samples of a stored pixel read. */
enum class TSample : quint8 {
    Bit,       // one bit a pixel, first pixel in the high bit
    U8,        // unsigned bytes, sRGB
    U16,       // unsigned 16-bit words, sRGB
    Fixed16,   // signed 2.13 fixed point, linear light
    Half,      // half-precision floats, linear light
    Fixed32,   // signed 7.24 fixed point, linear light
    Float,     // floats, linear light
    Rgbe,      // three mantissas and a shared exponent, linear light
    Packed555, // one 16-bit word: 5 bits each of red, green and blue, red highest
    Packed565, // one 16-bit word: red 5, green 6 and blue 5 bits, red highest
    Packed101010, // one 32-bit word: 10 bits each of red, green and blue, red highest
};

/** What the first samples of a pixel hold; alpha and padding follow them. */
enum class TColours : quint8 { Gray, Rgb, Bgr, Cmyk };

struct TJxrFormat {
    const PKPixelFormatGUID* Stored;
    /**
     * What the decoder reports to jxrlib's converter, which turns it into 24-bit BGR: the stored
     * format, or an alpha format's layout without alpha; null when the samples are read here.
     */
    const PKPixelFormatGUID* DecodeAs;
    TSample Sample;
    TColours Colours;
};

/** The pixel formats shown; the others (n-channel, YCC and direct CMYK data) are refused. */
const TJxrFormat JxrFormats[] = {
    {&GUID_PKPixelFormat24bppBGR, &GUID_PKPixelFormat24bppBGR, TSample::U8, TColours::Bgr},
    {&GUID_PKPixelFormat24bppRGB, &GUID_PKPixelFormat24bppRGB, TSample::U8, TColours::Rgb},
    {&GUID_PKPixelFormat32bppBGR, &GUID_PKPixelFormat32bppBGR, TSample::U8, TColours::Bgr},
    {&GUID_PKPixelFormat32bppBGRA, &GUID_PKPixelFormat32bppBGR, TSample::U8, TColours::Bgr},
    {&GUID_PKPixelFormat32bppPBGRA, &GUID_PKPixelFormat32bppBGR, TSample::U8, TColours::Bgr},
    {&GUID_PKPixelFormat8bppGray, &GUID_PKPixelFormat8bppGray, TSample::U8, TColours::Gray},
    {&GUID_PKPixelFormatBlackWhite, nullptr, TSample::Bit, TColours::Gray},
    {&GUID_PKPixelFormat16bppGray, nullptr, TSample::U16, TColours::Gray},
    {&GUID_PKPixelFormat16bppGrayFixedPoint, nullptr, TSample::Fixed16, TColours::Gray},
    {&GUID_PKPixelFormat16bppGrayHalf, nullptr, TSample::Half, TColours::Gray},
    {&GUID_PKPixelFormat32bppGrayFixedPoint, nullptr, TSample::Fixed32, TColours::Gray},
    {&GUID_PKPixelFormat32bppGrayFloat, nullptr, TSample::Float, TColours::Gray},
    {&GUID_PKPixelFormat48bppRGB, nullptr, TSample::U16, TColours::Rgb},
    {&GUID_PKPixelFormat64bppRGBA, nullptr, TSample::U16, TColours::Rgb},
    {&GUID_PKPixelFormat64bppPRGBA, nullptr, TSample::U16, TColours::Rgb},
    {&GUID_PKPixelFormat48bppRGBFixedPoint, nullptr, TSample::Fixed16, TColours::Rgb},
    {&GUID_PKPixelFormat64bppRGBFixedPoint, nullptr, TSample::Fixed16, TColours::Rgb},
    {&GUID_PKPixelFormat64bppRGBAFixedPoint, nullptr, TSample::Fixed16, TColours::Rgb},
    {&GUID_PKPixelFormat48bppRGBHalf, nullptr, TSample::Half, TColours::Rgb},
    {&GUID_PKPixelFormat64bppRGBHalf, nullptr, TSample::Half, TColours::Rgb},
    {&GUID_PKPixelFormat64bppRGBAHalf, nullptr, TSample::Half, TColours::Rgb},
    {&GUID_PKPixelFormat96bppRGBFixedPoint, nullptr, TSample::Fixed32, TColours::Rgb},
    {&GUID_PKPixelFormat128bppRGBFixedPoint, nullptr, TSample::Fixed32, TColours::Rgb},
    {&GUID_PKPixelFormat128bppRGBAFixedPoint, nullptr, TSample::Fixed32, TColours::Rgb},
    {&GUID_PKPixelFormat128bppRGBFloat, nullptr, TSample::Float, TColours::Rgb},
    {&GUID_PKPixelFormat128bppRGBAFloat, nullptr, TSample::Float, TColours::Rgb},
    {&GUID_PKPixelFormat128bppPRGBAFloat, nullptr, TSample::Float, TColours::Rgb},
    {&GUID_PKPixelFormat32bppRGBE, nullptr, TSample::Rgbe, TColours::Rgb},
    {&GUID_PKPixelFormat16bppRGB555, nullptr, TSample::Packed555, TColours::Rgb},
    {&GUID_PKPixelFormat16bppRGB565, nullptr, TSample::Packed565, TColours::Rgb},
    {&GUID_PKPixelFormat32bppRGB101010, nullptr, TSample::Packed101010, TColours::Rgb},
    {&GUID_PKPixelFormat32bppCMYK, nullptr, TSample::U8, TColours::Cmyk},
    {&GUID_PKPixelFormat40bppCMYKAlpha, nullptr, TSample::U8, TColours::Cmyk},
    {&GUID_PKPixelFormat64bppCMYK, nullptr, TSample::U16, TColours::Cmyk},
    {&GUID_PKPixelFormat80bppCMYKAlpha, nullptr, TSample::U16, TColours::Cmyk},
};

const TJxrFormat* FindJxrFormat(const PKPixelFormatGUID& stored)
{
    for (const TJxrFormat& format : JxrFormats)
        if (IsEqualGUID(*format.Stored, stored)) return &format;
    return nullptr;
}

template <typename T> T SampleAt(const U8* pixel, int index)
{
    T value;
    std::memcpy(&value, pixel + sizeof(T) * size_t(index), sizeof(T));
    return value;
}

float HalfToFloat(quint16 half)
{
    const int exponent = half >> 10 & 0x1f;
    const int mantissa = half & 0x3ff;
    const float magnitude = exponent == 0    ? std::ldexp(float(mantissa), -24)
                            : exponent == 31 ? (mantissa ? 0.0f : 1.0f) // infinity as full light, NaN as none
                                             : std::ldexp(float(mantissa | 0x400), exponent - 25);
    return half & 0x8000 ? -magnitude : magnitude;
}

/** 8-bit sRGB values of linear light, by light in steps of 1/65535. */
class TSrgbTable {
public:
    TSrgbTable()
    {
        for (size_t i = 0; i < Values.size(); ++i) {
            const double light = double(i) / double(Values.size() - 1);
            const double encoded = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
            Values[i] = uchar(std::lround(encoded * 255));
        }
    }
    uchar operator()(float light) const
    {
        // Light outside 0..1 (scRGB allows it) is clipped; NaN counts as none.
        if (!(light > 0.0f)) return 0;
        if (light >= 1.0f) return 255;
        return Values[size_t(std::lround(light * float(Values.size() - 1)))];
    }

private:
    std::vector<uchar> Values = std::vector<uchar>(65536);
};

uchar Scale(unsigned value, unsigned maximum)
{
    return uchar((value * 255 + maximum / 2) / maximum);
}

/** Sample index of a pixel as an 8-bit sRGB value. */
uchar Sample8(TSample sample, const U8* pixel, int index, const TSrgbTable& srgb)
{
    switch (sample) {
    case TSample::U8: return pixel[index];
    case TSample::U16: return Scale(SampleAt<quint16>(pixel, index), 0xffff);
    case TSample::Fixed16: return srgb(float(SampleAt<qint16>(pixel, index)) / float(1 << 13));
    case TSample::Half: return srgb(HalfToFloat(SampleAt<quint16>(pixel, index)));
    case TSample::Fixed32: return srgb(float(SampleAt<qint32>(pixel, index)) / float(1 << 24));
    case TSample::Float: return srgb(SampleAt<float>(pixel, index));
    case TSample::Rgbe: return pixel[3] == 0 ? 0 : srgb(std::ldexp(float(pixel[index]), int(pixel[3]) - 136));
    default: return 0;
    }
}

/** Converts one row of width stored pixels of pixelBits bits each into 24-bit BGR. */
void StoredRowToBgr(const TJxrFormat& format, bool zeroIsWhite, int pixelBits, const U8* row, uchar* out, int width,
                    const TSrgbTable& srgb)
{
    const size_t pixelBytes = size_t(pixelBits) / 8;
    for (int x = 0; x < width; ++x, out += 3) {
        const U8* pixel = row + pixelBytes * size_t(x);
        uchar red = 0, green = 0, blue = 0;
        switch (format.Sample) {
        case TSample::Bit:
            red = green = blue = ((row[x >> 3] >> (7 - (x & 7)) & 1) != 0) != zeroIsWhite ? 255 : 0;
            break;
        case TSample::Packed555: {
            const quint16 v = SampleAt<quint16>(pixel, 0);
            red = Scale(v >> 10 & 0x1f, 0x1f), green = Scale(v >> 5 & 0x1f, 0x1f), blue = Scale(v & 0x1f, 0x1f);
            break;
        }
        case TSample::Packed565: {
            const quint16 v = SampleAt<quint16>(pixel, 0);
            red = Scale(v >> 11 & 0x1f, 0x1f), green = Scale(v >> 5 & 0x3f, 0x3f), blue = Scale(v & 0x1f, 0x1f);
            break;
        }
        case TSample::Packed101010: {
            const quint32 v = SampleAt<quint32>(pixel, 0);
            red = Scale(v >> 20 & 0x3ff, 0x3ff), green = Scale(v >> 10 & 0x3ff, 0x3ff), blue = Scale(v & 0x3ff, 0x3ff);
            break;
        }
        default:
            switch (format.Colours) {
            case TColours::Gray: red = green = blue = Sample8(format.Sample, pixel, 0, srgb); break;
            case TColours::Rgb:
                red = Sample8(format.Sample, pixel, 0, srgb), green = Sample8(format.Sample, pixel, 1, srgb);
                blue = Sample8(format.Sample, pixel, 2, srgb);
                break;
            case TColours::Bgr:
                blue = Sample8(format.Sample, pixel, 0, srgb), green = Sample8(format.Sample, pixel, 1, srgb);
                red = Sample8(format.Sample, pixel, 2, srgb);
                break;
            case TColours::Cmyk: {
                // Inks printed over white: each colour is what its own ink and the black leave.
                const unsigned white = 255 - Sample8(format.Sample, pixel, 3, srgb);
                red = Scale((255 - Sample8(format.Sample, pixel, 0, srgb)) * white, 255 * 255);
                green = Scale((255 - Sample8(format.Sample, pixel, 1, srgb)) * white, 255 * 255);
                blue = Scale((255 - Sample8(format.Sample, pixel, 2, srgb)) * white, 255 * 255);
                break;
            }
            }
        }
        out[0] = blue;
        out[1] = green;
        out[2] = red;
    }
}

/**
 * Decodes the picture of an initialised decoder into 24-bit BGR rows, one macroblock row (16
 * lines) at a time, so that even a 128-bit format needs no buffer of the whole picture.
 */
bool DecodeJxrRows(PKImageDecode* decoder, TChildResult& out)
{
    I32 width = 0, height = 0;
    PKPixelFormatGUID stored;
    PKPixelInfo info{};
    info.pGUIDPixFmt = &stored;
    if (Failed(decoder->GetSize(decoder, &width, &height)) || !FitsWicLimit(width, height)
        || Failed(decoder->GetPixelFormat(decoder, &stored)) || Failed(PixelFormatLookup(&info, LOOKUP_FORWARD)))
        return false;
    const TJxrFormat* format = FindJxrFormat(stored);
    if (!format || info.cbitUnit == 0 || info.cbitUnit > 128 || (info.cbitUnit % 8 != 0 && format->Sample != TSample::Bit))
        return false;
    // The decoder writes the layout of the stored format whatever format it reports; reporting
    // the one without alpha lets jxrlib's converter take it.
    if (format->DecodeAs) decoder->guidPixFormat = *format->DecodeAs;
    PKFormatConverter* converter = nullptr;
    if (Failed(PKCodecFactory_CreateFormatConverter(&converter))) return false;
    bool ok = !Failed(converter->Initialize(converter, decoder, nullptr, format->DecodeAs ? GUID_PKPixelFormat24bppBGR : stored));
    // Decoding by bands writes a vertically flipped picture outside the band: the rows are
    // flipped here instead.
    const ORIENTATION orientation = decoder->WMP.wmiI.oOrientation;
    const bool flipRows = orientation == O_FLIPV || orientation == O_FLIPVH;
    if (flipRows) decoder->WMP.wmiI.oOrientation = orientation == O_FLIPV ? O_NONE : O_FLIPH;
    const std::unique_ptr<const TSrgbTable> srgb(ok && !format->DecodeAs ? new TSrgbTable : nullptr);
    if (ok) {
        // The decoder writes whole 16-line macroblock rows of whole 16-pixel macroblocks, and the
        // converter works in place: the band holds either layout. FitsWicLimit keeps these
        // products far from overflowing; the rounding up is done in size_t all the same, never
        // in I32.
        const size_t paddedWidth = (size_t(width) + 15) / 16 * 16;
        const size_t stride = (std::max<size_t>(paddedWidth * 3, (paddedWidth * info.cbitUnit + 7) / 8) + 3) / 4 * 4;
        std::vector<U8> band(stride * 16);
        const size_t row = size_t(width) * 3;
        out.Data.resize(row * size_t(height));
        // A decoding that fails half-way leaves its codec state to the caller.
        decoder->WMP.ctxSC = nullptr;
        for (I32 top = 0; ok && top < height; top += 16) {
            const PKRect rect{0, top, width, std::min<I32>(16, height - top)};
            ok = !Failed(converter->Copy(converter, &rect, band.data(), U32(stride)));
            for (I32 y = 0; ok && y < rect.Height; ++y) {
                uchar* target = out.Data.data() + row * size_t(top + y);
                const U8* source = band.data() + stride * size_t(y);
                if (format->DecodeAs) std::memcpy(target, source, row);
                else StoredRowToBgr(*format, decoder->WMP.wmiSCP.bBlackWhite, int(info.cbitUnit), source, target, width, *srgb);
            }
        }
        if (!ok && decoder->WMP.ctxSC) ImageStrDecTerm(decoder->WMP.ctxSC);
        decoder->WMP.ctxSC = nullptr;
        if (ok && flipRows) {
            for (I32 y = 0; y < height / 2; ++y)
                std::swap_ranges(out.Data.begin() + ptrdiff_t(row) * y, out.Data.begin() + ptrdiff_t(row) * (y + 1),
                                 out.Data.begin() + ptrdiff_t(row) * (height - 1 - y));
        }
        out.Width = width;
        out.Height = height;
    }
    converter->Release(&converter);
    return ok;
}

/** Decodes a sanitised container through jxrlib. Runs in the child process of ReadJxrImage. */
bool DecodeJxrPixels(const QByteArray& container, TChildResult& out)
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
    bool ok = false;
    if (!Failed(decoder->Initialize(decoder, stream))) {
        decoder->fStreamOwner = TRUE;
        stream = nullptr;
        ok = DecodeJxrRows(decoder, out);
    }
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
