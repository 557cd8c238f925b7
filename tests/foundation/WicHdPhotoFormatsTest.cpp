// HD Photo pictures in the pixel formats jxrlib's encoder writes: each shows its colours where they
// were put, with alpha dropped; formats without colours of their own are refused.
#include "TBitmap.h"
#include "Usr_wic.h"
#include "WicTestPictures.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern "C" {
#include <JXRGlue.h>
}
// jxrlib's header makes these macros.
#undef min
#undef max

namespace {

/**
 * The file jxrlib's encoder writes for rows of pixels of format, losslessly, with the settings of
 * its own encoding program; alphaMode 2 stores alpha as a plane of its own, 3 interleaved.
 */
QByteArray EncodeHdPhoto(const PKPixelFormatGUID& format, int width, int height, std::vector<U8> rows, U8 alphaMode,
                         ORIENTATION orientation = O_NONE)
{
#if defined(__SANITIZE_ADDRESS__)
    // jxrlib's encoder never frees the coder of an interleaved alpha plane: the library's leak, not
    // the program's.
    const __lsan::ScopedDisabler libraryLeaks;
#endif
    PKPixelInfo info{};
    info.pGUIDPixFmt = &format;
    if (Failed(PixelFormatLookup(&info, LOOKUP_FORWARD))) return {};
    std::vector<U8> file(rows.size() * 2 + 64 * 1024);
    WMPStream* stream = nullptr;
    if (Failed(CreateWS_Memory(&stream, file.data(), file.size()))) return {};
    PKImageEncode* encoder = nullptr;
    if (Failed(PKImageEncode_Create_WMP(&encoder))) {
        stream->Close(&stream);
        return {};
    }
    CWMIStrCodecParam params;
    std::memset(&params, 0, sizeof(params));
    params.cfColorFormat = info.cfColorFormat == Y_ONLY || info.cfColorFormat == CMYK ? info.cfColorFormat : YUV_444;
    params.bdBitDepth = BD_LONG;
    params.bfBitstreamFormat = FREQUENCY;
    params.bProgressiveMode = TRUE;
    params.olOverlap = OL_NONE;
    params.sbSubband = SB_ALL;
    params.uAlphaMode = alphaMode;
    params.uiDefaultQPIndex = 1;
    params.uiDefaultQPIndexAlpha = 1;
    const U32 stride = U32(rows.size() / size_t(height));
    bool ok = !Failed(encoder->Initialize(encoder, stream, &params, sizeof(params)));
    if (ok) {
        encoder->WMP.wmiSCP_Alpha.uiDefaultQPIndex = 1;
        encoder->WMP.oOrientation = orientation;
    }
    ok = ok && !Failed(encoder->SetPixelFormat(encoder, format)) && !Failed(encoder->SetSize(encoder, width, height))
         && !Failed(encoder->SetResolution(encoder, 96.0f, 96.0f))
         && !Failed(encoder->WritePixels(encoder, U32(height), rows.data(), stride));
    // The encoder goes back to the header at the end: the image or alpha data last written ends the file.
    const long end = std::max(encoder->WMP.nOffImage + encoder->WMP.nCbImage, encoder->WMP.nOffAlpha + encoder->WMP.nCbAlpha);
    encoder->Release(&encoder);
    return ok ? QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(end)) : QByteArray();
}

/** How the test writes one sample. */
enum class TKind { U8, U16, Fixed16, Half, Fixed32, Float, Bit, Rgbe, P555, P565, P101010 };

/** Linear light of an 8-bit sRGB value. */
double Light(int value)
{
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

quint16 Half(double value)
{
    if (value <= 0) return 0;
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent); // 0.5 <= mantissa < 1
    return quint16((exponent + 14) << 10 | int(std::lround((mantissa * 2 - 1) * 1024)));
}

template <typename T> void Store(U8* at, T value)
{
    std::memcpy(at, &value, sizeof(T));
}

/** Writes an 8-bit sRGB level (alpha: an 8-bit value) as a sample of kind at sample index i. */
void PutSample(TKind kind, U8* pixel, int i, int level, bool alpha)
{
    const double light = alpha ? level / 255.0 : Light(level);
    switch (kind) {
    case TKind::U8: pixel[i] = U8(level); break;
    case TKind::U16: Store<quint16>(pixel + 2 * i, quint16(level * 257)); break;
    case TKind::Fixed16: Store<qint16>(pixel + 2 * i, qint16(std::lround(light * 8192))); break;
    case TKind::Half: Store<quint16>(pixel + 2 * i, Half(light)); break;
    case TKind::Fixed32: Store<qint32>(pixel + 4 * i, qint32(std::lround(light * (1 << 24)))); break;
    case TKind::Float: Store<float>(pixel + 4 * i, float(light)); break;
    default: break;
    }
}

struct TFormatCase {
    const char* Name;
    const PKPixelFormatGUID* Format;
    /** 0 none, 2 planar, 3 interleaved. */
    U8 AlphaMode;
    int PixelBits;
    TKind Kind;
    /**
     * The samples of a pixel in order: R, G, B, A (alpha), x (unused), L (grey level), c, m, y, k
     * (inks); empty for the packed kinds.
     */
    const char* Samples;
    /** The cells' colours: true for colours, false for greys. */
    bool Colours;
    /** Largest difference from the colour put: the bits of the format's samples. */
    int Tolerance;
};

void PrintTo(const TFormatCase& c, std::ostream* out)
{
    *out << c.Name;
}

/** Six cells of 7 x 9 pixels, three across and two down: over one macroblock both ways. */
constexpr int CellWidth = 7, CellHeight = 9, Width = 3 * CellWidth, Height = 2 * CellHeight;
const QColor ColourCells[6] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                               QColor(255, 255, 255), QColor(0, 0, 0), QColor(128, 128, 128)};
const QColor GreyCells[6] = {QColor(255, 255, 255), QColor(0, 0, 0), QColor(128, 128, 128),
                             QColor(0, 0, 0), QColor(64, 64, 64), QColor(255, 255, 255)};
/** Alpha differs from cell to cell; none of it may reach the colours. */
const int CellAlpha[6] = {255, 0, 128, 255, 0, 64};

int CellAt(int x, int y)
{
    return y / CellHeight * 3 + x / CellWidth;
}

QColor CellColour(const TFormatCase& c, int cell)
{
    const QColor colour = c.Colours ? ColourCells[cell] : GreyCells[cell];
    // One bit a pixel holds black or white.
    if (c.Kind == TKind::Bit) return colour.red() > 127 ? QColor(255, 255, 255) : QColor(0, 0, 0);
    return colour;
}

void PutPixel(const TFormatCase& c, U8* row, int x, const QColor& colour, int alpha)
{
    U8* pixel = row + size_t(c.PixelBits / 8) * size_t(x);
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    switch (c.Kind) {
    case TKind::Bit:
        if (r > 127) row[x / 8] |= U8(0x80 >> (x % 8));
        return;
    case TKind::P555: Store<quint16>(pixel, quint16((r * 31 + 127) / 255 << 10 | (g * 31 + 127) / 255 << 5 | (b * 31 + 127) / 255)); return;
    case TKind::P565: Store<quint16>(pixel, quint16((r * 31 + 127) / 255 << 11 | (g * 63 + 127) / 255 << 5 | (b * 31 + 127) / 255)); return;
    case TKind::P101010:
        Store<quint32>(pixel, quint32(3) << 30 | quint32((r * 1023 + 127) / 255) << 20 | quint32((g * 1023 + 127) / 255) << 10
                                  | quint32((b * 1023 + 127) / 255));
        return;
    case TKind::Rgbe: {
        const double light[3] = {Light(r), Light(g), Light(b)};
        const double brightest = std::max({light[0], light[1], light[2]});
        if (brightest <= 0) return;
        int exponent = 0;
        std::frexp(brightest, &exponent);
        for (int i = 0; i < 3; ++i) pixel[i] = U8(std::lround(std::ldexp(light[i], 8 - exponent)) & 0xff);
        pixel[3] = U8(exponent + 128);
        return;
    }
    default: break;
    }
    // Inks for the colour: black takes what the three colours share.
    const int black = 255 - std::max({r, g, b});
    const auto ink = [black](int level) { return black == 255 ? 0 : (255 - level - black) * 255 / (255 - black); };
    for (int i = 0; c.Samples[i]; ++i) {
        switch (c.Samples[i]) {
        case 'R': PutSample(c.Kind, pixel, i, r, false); break;
        case 'G': PutSample(c.Kind, pixel, i, g, false); break;
        case 'B': PutSample(c.Kind, pixel, i, b, false); break;
        case 'L': PutSample(c.Kind, pixel, i, r, false); break;
        case 'A': PutSample(c.Kind, pixel, i, alpha, true); break;
        case 'c': PutSample(c.Kind, pixel, i, ink(r), true); break;
        case 'm': PutSample(c.Kind, pixel, i, ink(g), true); break;
        case 'y': PutSample(c.Kind, pixel, i, ink(b), true); break;
        case 'k': PutSample(c.Kind, pixel, i, black, true); break;
        default: break;
        }
    }
}

/** The rows of the six-cell picture in the case's format. */
std::vector<U8> CellRows(const TFormatCase& c)
{
    const size_t stride = size_t(Width * c.PixelBits + 31) / 32 * 4;
    std::vector<U8> rows(stride * Height, 0);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            PutPixel(c, rows.data() + stride * size_t(y), x, CellColour(c, CellAt(x, y)), CellAlpha[CellAt(x, y)]);
    return rows;
}

/** Pixels of picture that differ from the cells by more than tolerance, as text; empty when none. */
std::string CellMismatches(const TFormatCase& c, const QImage& picture, bool flipV = false, bool flipH = false)
{
    QString found;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const QColor want = CellColour(c, CellAt(flipH ? Width - 1 - x : x, flipV ? Height - 1 - y : y));
            const QColor got = picture.pixelColor(x, y);
            if ((std::abs(got.red() - want.red()) > c.Tolerance || std::abs(got.green() - want.green()) > c.Tolerance
                 || std::abs(got.blue() - want.blue()) > c.Tolerance)
                && found.size() < 200)
                found += QStringLiteral("(%1,%2) %3 not %4; ").arg(x).arg(y).arg(got.name(), want.name());
        }
    }
    return found.toStdString();
}

class WicHdPhotoFormats : public WicFiles, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(WicHdPhotoFormats, ShowTheirColoursWithAlphaDropped)
{
    const TFormatCase& c = GetParam();
    const QByteArray file = EncodeHdPhoto(*c.Format, Width, Height, CellRows(c), c.AlphaMode);
    ASSERT_FALSE(file.isEmpty());
    // From memory (embedded pictures) and from a file, as image fragments load theirs.
    TBitmap fromStream;
    ASSERT_TRUE(LoadWicStream(file, fromStream, GUID_ContainerFormatWmp));
    ASSERT_EQ(fromStream.Image.format(), QImage::Format_BGR888);
    ASSERT_EQ(fromStream.Image.size(), QSize(Width, Height));
    EXPECT_EQ(CellMismatches(c, fromStream.Image), "");
    WriteBytes(Path(QStringLiteral("p.wdp")), file);
    TBitmap fromFile;
    ASSERT_TRUE(LoadWicFile(Path(QStringLiteral("p.wdp")), fromFile, wpkPreview));
    EXPECT_TRUE(SamePixels(fromFile.Image, fromStream.Image));
}

// Every format jxrlib's encoding program offers, the premultiplied ones, and alpha both ways.
INSTANTIATE_TEST_SUITE_P(
    Formats, WicHdPhotoFormats,
    ::testing::Values(
        TFormatCase{"24bppBGR", &GUID_PKPixelFormat24bppBGR, 0, 24, TKind::U8, "BGR", true, 0},
        TFormatCase{"24bppRGB", &GUID_PKPixelFormat24bppRGB, 0, 24, TKind::U8, "RGB", true, 0},
        TFormatCase{"32bppBGR", &GUID_PKPixelFormat32bppBGR, 0, 32, TKind::U8, "BGRx", true, 0},
        TFormatCase{"32bppBGRA planar alpha", &GUID_PKPixelFormat32bppBGRA, 2, 32, TKind::U8, "BGRA", true, 0},
        TFormatCase{"32bppBGRA interleaved alpha", &GUID_PKPixelFormat32bppBGRA, 3, 32, TKind::U8, "BGRA", true, 0},
        TFormatCase{"32bppPBGRA", &GUID_PKPixelFormat32bppPBGRA, 2, 32, TKind::U8, "BGRx", true, 0},
        TFormatCase{"8bppGray", &GUID_PKPixelFormat8bppGray, 0, 8, TKind::U8, "L", false, 0},
        TFormatCase{"BlackWhite", &GUID_PKPixelFormatBlackWhite, 0, 1, TKind::Bit, "", false, 0},
        TFormatCase{"16bppGray", &GUID_PKPixelFormat16bppGray, 0, 16, TKind::U16, "L", false, 0},
        TFormatCase{"16bppGrayFixedPoint", &GUID_PKPixelFormat16bppGrayFixedPoint, 0, 16, TKind::Fixed16, "L", false, 1},
        TFormatCase{"16bppGrayHalf", &GUID_PKPixelFormat16bppGrayHalf, 0, 16, TKind::Half, "L", false, 1},
        TFormatCase{"32bppGrayFixedPoint", &GUID_PKPixelFormat32bppGrayFixedPoint, 0, 32, TKind::Fixed32, "L", false, 1},
        TFormatCase{"32bppGrayFloat", &GUID_PKPixelFormat32bppGrayFloat, 0, 32, TKind::Float, "L", false, 1},
        TFormatCase{"48bppRGB", &GUID_PKPixelFormat48bppRGB, 0, 48, TKind::U16, "RGB", true, 0},
        TFormatCase{"48bppRGBFixedPoint", &GUID_PKPixelFormat48bppRGBFixedPoint, 0, 48, TKind::Fixed16, "RGB", true, 1},
        TFormatCase{"48bppRGBHalf", &GUID_PKPixelFormat48bppRGBHalf, 0, 48, TKind::Half, "RGB", true, 1},
        TFormatCase{"96bppRGBFixedPoint", &GUID_PKPixelFormat96bppRGBFixedPoint, 0, 96, TKind::Fixed32, "RGB", true, 1},
        TFormatCase{"128bppRGBFloat", &GUID_PKPixelFormat128bppRGBFloat, 0, 128, TKind::Float, "RGBx", true, 1},
        TFormatCase{"32bppRGBE", &GUID_PKPixelFormat32bppRGBE, 0, 32, TKind::Rgbe, "", true, 1},
        TFormatCase{"32bppCMYK", &GUID_PKPixelFormat32bppCMYK, 0, 32, TKind::U8, "cmyk", true, 1},
        TFormatCase{"64bppCMYK", &GUID_PKPixelFormat64bppCMYK, 0, 64, TKind::U16, "cmyk", true, 1},
        TFormatCase{"40bppCMYKAlpha", &GUID_PKPixelFormat40bppCMYKAlpha, 2, 40, TKind::U8, "cmykA", true, 1},
        TFormatCase{"80bppCMYKAlpha", &GUID_PKPixelFormat80bppCMYKAlpha, 3, 80, TKind::U16, "cmykA", true, 1},
        TFormatCase{"64bppRGBA planar alpha", &GUID_PKPixelFormat64bppRGBA, 2, 64, TKind::U16, "RGBA", true, 0},
        TFormatCase{"64bppRGBA interleaved alpha", &GUID_PKPixelFormat64bppRGBA, 3, 64, TKind::U16, "RGBA", true, 0},
        TFormatCase{"64bppPRGBA", &GUID_PKPixelFormat64bppPRGBA, 2, 64, TKind::U16, "RGBx", true, 0},
        TFormatCase{"64bppRGBAFixedPoint", &GUID_PKPixelFormat64bppRGBAFixedPoint, 2, 64, TKind::Fixed16, "RGBA", true, 1},
        TFormatCase{"64bppRGBAHalf", &GUID_PKPixelFormat64bppRGBAHalf, 3, 64, TKind::Half, "RGBA", true, 1},
        TFormatCase{"128bppRGBAFixedPoint", &GUID_PKPixelFormat128bppRGBAFixedPoint, 2, 128, TKind::Fixed32, "RGBA", true, 1},
        TFormatCase{"128bppRGBAFloat", &GUID_PKPixelFormat128bppRGBAFloat, 3, 128, TKind::Float, "RGBA", true, 1},
        TFormatCase{"128bppPRGBAFloat", &GUID_PKPixelFormat128bppPRGBAFloat, 2, 128, TKind::Float, "RGBx", true, 1},
        TFormatCase{"16bppBGR555", &GUID_PKPixelFormat16bppRGB555, 0, 16, TKind::P555, "", true, 4},
        TFormatCase{"16bppBGR565", &GUID_PKPixelFormat16bppRGB565, 0, 16, TKind::P565, "", true, 4},
        TFormatCase{"32bppBGR101010", &GUID_PKPixelFormat32bppRGB101010, 0, 32, TKind::P101010, "", true, 1}),
    [](const ::testing::TestParamInfo<TFormatCase>& info) {
        // "32bppBGRA planar alpha" becomes "32bppBGRAPlanarAlpha".
        std::string name;
        for (const char* c = info.param.Name; *c; ++c)
            if (*c != ' ') name += c > info.param.Name && c[-1] == ' ' ? char(std::toupper(uchar(*c))) : *c;
        return name;
    });

TEST(WicHdPhotoOrientation, FlipsOfTheContainerAreApplied)
{
    // One format jxrlib converts and one read here; the picture spans two macroblock rows.
    const TFormatCase cases[] = {
        {"24bppBGR", &GUID_PKPixelFormat24bppBGR, 0, 24, TKind::U8, "BGR", true, 0},
        {"64bppRGBA", &GUID_PKPixelFormat64bppRGBA, 2, 64, TKind::U16, "RGBA", true, 0},
    };
    for (const TFormatCase& c : cases) {
        for (const ORIENTATION orientation : {O_NONE, O_FLIPV, O_FLIPH, O_FLIPVH}) {
            SCOPED_TRACE(QStringLiteral("%1 orientation %2").arg(QLatin1String(c.Name)).arg(int(orientation)).toStdString());
            TBitmap picture;
            ASSERT_TRUE(LoadWicStream(EncodeHdPhoto(*c.Format, Width, Height, CellRows(c), c.AlphaMode, orientation),
                                      picture, GUID_ContainerFormatWmp));
            ASSERT_EQ(picture.Image.size(), QSize(Width, Height));
            EXPECT_EQ(CellMismatches(c, picture.Image, orientation == O_FLIPV || orientation == O_FLIPVH,
                                     orientation == O_FLIPH || orientation == O_FLIPVH),
                      "");
        }
    }
}

TEST(WicHdPhotoFormatsRefused, ChannelsWithoutColoursAreRefused)
{
    // Three channels of no colour model, and YCbCr data: jxrlib decodes both, neither is a picture.
    const TFormatCase cases[] = {
        {"24bpp3Channels", &GUID_PKPixelFormat24bpp3Channels, 0, 24, TKind::U8, "RGB", true, 0},
        {"24bppYCC444", &GUID_PKPixelFormat24bppYCC444, 0, 24, TKind::U8, "RGB", true, 0},
    };
    for (const TFormatCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray file = EncodeHdPhoto(*c.Format, Width, Height, CellRows(c), 0);
        ASSERT_FALSE(file.isEmpty());
        TBitmap target = BlockPicture(3, 2);
        EXPECT_FALSE(LoadWicStream(file, target, GUID_ContainerFormatWmp));
        EXPECT_EQ(target.Image.size(), QSize(3, 2));
    }
}

} // namespace
