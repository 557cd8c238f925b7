// The encoder options of SaveWicFile, read back from the files: the JPEG's chroma sampling
// factors and the TIFF's compression tag.
#include "TBitmap.h"
#include "Usr_wic.h"
#include "WicTestPictures.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

/** Horizontal and vertical sampling factors of the first (luma) component of a JPEG frame. */
std::optional<std::pair<int, int>> LumaSampling(const QByteArray& jpeg)
{
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff) {
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame && at + 12 <= jpeg.size()) {
            const uchar factors = uchar(jpeg[at + 11]); // first component: id, H << 4 | V, table
            return std::make_pair(factors >> 4, factors & 15);
        }
        at += 2 + length;
    }
    return std::nullopt;
}

quint32 Le(const QByteArray& b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uchar(b[at + i]);
    return v;
}

/** The value of a SHORT tag of the first directory of a little-endian TIFF file. */
std::optional<quint32> TiffTag(const QByteArray& tiff, quint16 tag)
{
    if (!tiff.startsWith(QByteArrayLiteral("II*\0"))) return std::nullopt;
    const qsizetype ifd = Le(tiff, 4, 4);
    const int count = int(Le(tiff, ifd, 2));
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = ifd + 2 + qsizetype(i) * 12;
        if (Le(tiff, entry, 2) == tag) return Le(tiff, entry + 8, 2);
    }
    return std::nullopt;
}

} // namespace

TEST_F(WicFiles, JpegSubsamplingReachesTheFile)
{
    struct TCase {
        unsigned Subsampling;
        std::pair<int, int> Luma;
    };
    // 0 is the encoder's default, 4:2:0; chroma components always sample 1 x 1.
    const TCase cases[] = {{0, {2, 2}}, {1, {2, 2}}, {2, {2, 1}}, {3, {1, 1}}, {7, {2, 2}}};
    TBitmap ramp = RampPicture(48, 32);
    for (const TCase& c : cases) {
        const QString path = Path(QStringLiteral("s%1.jpg").arg(c.Subsampling));
        ASSERT_TRUE(SaveWicFile(path, ramp, 90, c.Subsampling, 0));
        EXPECT_EQ(LumaSampling(ReadAll(path)), c.Luma) << c.Subsampling;
        TBitmap back;
        ASSERT_TRUE(LoadWicFile(path, back, wpkFrame));
        EXPECT_EQ(back.Image.size(), QSize(48, 32));
        EXPECT_LT(MeanDifference(back.Image, ramp.Image), 4.0) << c.Subsampling;
    }
}

TEST_F(WicFiles, JpegQualityZeroAndHundredBothWrite)
{
    TBitmap ramp = RampPicture(64, 40);
    for (int quality : {0, 1, 100}) {
        const QString path = Path(QStringLiteral("q%1.jpg").arg(quality));
        EXPECT_TRUE(SaveWicFile(path, ramp, quality, 0, 0)) << quality;
        TBitmap back;
        EXPECT_TRUE(LoadWicFile(path, back, wpkFrame)) << quality;
    }
}

TEST_F(WicFiles, TiffCompressionReachesTheFile)
{
    struct TCase {
        unsigned Method;
        quint32 Compression; // TIFF tag 259
        quint32 Predictor;   // TIFF tag 317; 1 when the file has none
        bool Bilevel;
    };
    const TCase cases[] = {
        {0, 5, 1, false},     // don't care: LZW
        {1, 1, 1, false},     // none
        {2, 3, 1, true},      // CCITT group 3
        {3, 4, 1, true},      // CCITT group 4
        {4, 5, 1, false},     // LZW
        {5, 32773, 1, false}, // PackBits
        {6, 8, 1, false},     // ZIP (Deflate)
        {7, 5, 2, false},     // LZW with horizontal differencing
    };
    TBitmap blocks = BlockPicture(45, 31);
    for (const TCase& c : cases) {
        const QString path = Path(QStringLiteral("c%1.tif").arg(c.Method));
        ASSERT_TRUE(SaveWicFile(path, blocks, 100, 0, c.Method)) << c.Method;
        const QByteArray bytes = ReadAll(path);
        EXPECT_EQ(TiffTag(bytes, 259), c.Compression) << c.Method;
        EXPECT_EQ(TiffTag(bytes, 317).value_or(1), c.Predictor) << c.Method;
        EXPECT_EQ(TiffTag(bytes, 277), c.Bilevel ? 1u : 3u) << c.Method; // samples per pixel
        TBitmap back;
        ASSERT_TRUE(LoadWicFile(path, back, wpkFrame)) << c.Method;
        ASSERT_EQ(back.Image.size(), QSize(45, 31));
        if (!c.Bilevel) {
            EXPECT_TRUE(SamePixels(back.Image, blocks.Image)) << c.Method;
            continue;
        }
        // Black and white: the dark grid lines stay black, the light blocks turn white.
        EXPECT_EQ(back.Image.pixelColor(0, 0), QColor(Qt::black)) << c.Method;
        EXPECT_EQ(back.Image.pixelColor(3, 2), QColor(Qt::white)) << c.Method;
    }
}
