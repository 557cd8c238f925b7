/*
 * Exercises the WIC image helpers: the list of supported extensions, saving through the encoder
 * chosen from the extension and reading the result back, the mapping of quality, subsampling and
 * TIFF compression onto encoder options, and loading from files or byte streams. Failure cases
 * check that a failed save creates no file, keeps the previous one, leaves no temporary file and
 * reports which step failed, and that a failed load leaves the target bitmap as it was.
 * ScaleWicBitmap is tested for output size, refusals, in-place conversion of the source and the
 * differences between its interpolation modes. Tests on the WicFiles fixture work inside its Dir
 * through Path.
 */
#include "AtomicFile.h"
#include "TBitmap.h"
#include "Usr_wic.h"
#include "WicTestPictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <set>

TEST(WicExtensions, SortedLowerCaseDotLedWithoutDuplicatesOrPdf)
{
    // The extensions come as one string such as ".bmp.gif…". Dropping the leading dot and
    // splitting on dots gives the list to check.
    const QString text = GetWicExtensions();
    ASSERT_TRUE(text.startsWith(u'.'));
    EXPECT_EQ(text, text.toLower());
    const QStringList list = text.mid(1).split(u'.');
    std::set<QString> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_FALSE(list[i].isEmpty());
        // std::set::insert returns false for a second copy, so a duplicate extension fails here
        // and names itself in the message.
        EXPECT_TRUE(seen.insert(list[i]).second) << list[i].toStdString();
        if (i > 0) {
            // Order is checked with localeAwareCompare, not code-point comparison, and equal
            // neighbours are allowed by the <=.
            EXPECT_LE(list[i - 1].localeAwareCompare(list[i]), 0);
        }
    }
    for (const char* ext : {"bmp", "jpg", "jpeg", "png", "gif", "tif", "hdp", "wdp"}) EXPECT_TRUE(seen.count(QString::fromLatin1(ext))) << ext;
    EXPECT_FALSE(seen.count(QStringLiteral("pdf")));
}

// Name is the file name whose extension picks the encoder, and Magic is the expected start of the
// written file. Lossless picks an exact pixel comparison over a mean-difference tolerance.
struct TRoundTrip {
    const char* Name;
    const char* Magic;
    bool Lossless;
};

// Makes gtest print a case by its file name rather than by its raw bytes.
void PrintTo(const TRoundTrip& c, std::ostream* out)
{
    *out << c.Name;
}

class WicRoundTrip : public WicFiles, public ::testing::WithParamInterface<TRoundTrip> {};

TEST_P(WicRoundTrip, ReadsBackSizeAndPixels)
{
    const TRoundTrip& c = GetParam();
    // Sharp blocks for the lossless encoders; JPEG gets a ramp, which its 4:2:0 chroma keeps.
    TBitmap source = c.Lossless ? BlockPicture(37, 23) : RampPicture(37, 23);
    const QString path = Path(QString::fromLatin1(c.Name));
    // Quality 100, with 0 for both subsampling and TIFF compression. The option tests below show
    // 100 becoming ImageQuality 1.0.
    ASSERT_TRUE(SaveWicFile(path, source, 100, 0, 0));
    // The leading bytes show which encoder actually wrote the file. This matters for upper-case
    // extensions and for "noext", which is expected to come out as BMP.
    EXPECT_TRUE(ReadAll(path).startsWith(QByteArray(c.Magic)));
    TBitmap back;
    ASSERT_TRUE(LoadWicFile(path, back, wpkFrame));
    // Every loaded picture is expected as 24-bit BGR888, whatever format the file stored.
    EXPECT_EQ(back.Image.format(), QImage::Format_BGR888);
    ASSERT_EQ(back.Image.size(), QSize(37, 23));
    if (c.Lossless)
        EXPECT_TRUE(SamePixels(back.Image, source.Image));
    else
        EXPECT_LT(MeanDifference(back.Image, source.Image), 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WicRoundTrip,
    ::testing::Values(TRoundTrip{"p.bmp", "BM", true}, TRoundTrip{"p.png", "\x89PNG", true},
                      TRoundTrip{"p.gif", "GIF8", true}, TRoundTrip{"p.tif", "II*", true},
                      TRoundTrip{"p.hdp", "II\xbc", true}, TRoundTrip{"p.WDP", "II\xbc", true},
                      TRoundTrip{"p.jpg", "\xff\xd8", false}, TRoundTrip{"p.jpeg", "\xff\xd8", false},
                      TRoundTrip{"p.JPE", "\xff\xd8", false}, TRoundTrip{"noext", "BM", true}),
    [](const ::testing::TestParamInfo<TRoundTrip>& info) {
        // gtest parameter names may only contain letters and digits, so "p.bmp" becomes "pbmp".
        // "p.hdp" and "p.WDP" still give distinct names.
        std::string name;
        for (const char* p = info.param.Name; *p; ++p)
            if (std::isalnum(uchar(*p))) name += *p;
        return name;
    });

TEST_F(WicFiles, LossyHdPhotoAndRichGifKeepSizeAndLook)
{
    TBitmap ramp = RampPicture(80, 48);
    TBitmap back;
    // Quality 60 makes HD Photo lossy, hence the tolerance of 10. GIF has to fit the ramp into a
    // palette, hence 6.
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("r.hdp")), ramp, 60, 0, 0));
    ASSERT_TRUE(LoadWicFile(Path(QStringLiteral("r.hdp")), back, wpkFrame));
    ASSERT_EQ(back.Image.size(), QSize(80, 48));
    EXPECT_LT(MeanDifference(back.Image, ramp.Image), 10.0);

    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("r.gif")), ramp, 100, 0, 0));
    ASSERT_TRUE(LoadWicFile(Path(QStringLiteral("r.gif")), back, wpkFrame));
    ASSERT_EQ(back.Image.size(), QSize(80, 48));
    EXPECT_LT(MeanDifference(back.Image, ramp.Image), 6.0);
}

TEST_F(WicFiles, QualityAndCompressionReachTheEncoders)
{
    TBitmap ramp = RampPicture(96, 64);
    // A lower quality has to give a smaller file for both JPEG and HD Photo. This shows the
    // quality value reaches those encoders.
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("hi.jpg")), ramp, 100, 0, 0));
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("lo.jpg")), ramp, 10, 0, 0));
    EXPECT_GT(ReadAll(Path(QStringLiteral("hi.jpg"))).size(), ReadAll(Path(QStringLiteral("lo.jpg"))).size());

    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("hi.hdp")), ramp, 100, 0, 0));
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("lo.hdp")), ramp, 10, 0, 0));
    EXPECT_GT(ReadAll(Path(QStringLiteral("hi.hdp"))).size(), ReadAll(Path(QStringLiteral("lo.hdp"))).size());

    TBitmap flat;
    flat.SetSize(96, 64);
    // The last argument is TIFF compression. With 1 the file must be larger than the raw 96 × 64 ×
    // 3 = 18432 pixel bytes. With 4 it must be smaller than 6144 bytes, a third of that.
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("none.tif")), flat, 100, 0, 1));
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("lzw.tif")), flat, 100, 0, 4));
    EXPECT_GT(ReadAll(Path(QStringLiteral("none.tif"))).size(), 96 * 64 * 3);
    EXPECT_LT(ReadAll(Path(QStringLiteral("lzw.tif"))).size(), 96 * 64);
}

struct TChoiceCase {
    const char* Name;
    QUuid Container;
};

TEST(WicEncoderChoice, ExtensionPicksTheEncoder)
{
    // Matching ignores case and uses only the last extension ("a.b.png" is PNG). A dot in a folder
    // name does not count ("dir.png/noext"), and a name with no extension gets BMP.
    const TChoiceCase cases[] = {
        {"a.bmp", GUID_ContainerFormatBmp},   {"a.BMP", GUID_ContainerFormatBmp},
        {"noext", GUID_ContainerFormatBmp},   {"dir.png/noext", GUID_ContainerFormatBmp},
        {"a.jpg", GUID_ContainerFormatJpeg},  {"a.JPEG", GUID_ContainerFormatJpeg},
        {"a.jpe", GUID_ContainerFormatJpeg},  {"a.b.png", GUID_ContainerFormatPng},
        {"a.PNG", GUID_ContainerFormatPng},   {"a.gif", GUID_ContainerFormatGif},
        {"a.tif", GUID_ContainerFormatTiff},  {"a.hdp", GUID_ContainerFormatWmp},
        {"a.Wdp", GUID_ContainerFormatWmp},
    };
    for (const TChoiceCase& c : cases) {
        TWicEncoderChoice choice;
        ASSERT_TRUE(ChooseWicEncoder(QString::fromLatin1(c.Name), 100, 0, 0, choice)) << c.Name;
        EXPECT_EQ(choice.Container, c.Container) << c.Name;
    }
    // Refused names: extensions not in the table (tiff, webp, jxr), an empty extension after the
    // dot, partial matches such as "jp", and a known extension followed by an unknown one.
    for (const char* name : {"a.tiff", "a.webp", "a.jxr", "a.", "a.jp", "a.pg", "a.dp", "a.bmp.x"}) {
        TWicEncoderChoice choice;
        EXPECT_FALSE(ChooseWicEncoder(QString::fromLatin1(name), 100, 0, 0, choice)) << name;
    }
}

TEST(WicEncoderChoice, OptionsFollowTheContainer)
{
    TWicEncoderChoice c;
    // JPEG at quality 100 gives 1.0 with subsampling 5 dropped and the TIFF value ignored. Quality
    // 99 gives 0.99 and keeps subsampling 3. Quality 80 gives 0.8 and 0. Quality 150 is clamped to
    // 1.0 and drops subsampling 4.
    ASSERT_TRUE(ChooseWicEncoder(QStringLiteral("a.jpeg"), 100, 5, 3, c));
    EXPECT_EQ(c.ImageQuality, 1.0f);
    EXPECT_FALSE(c.Subsampling);
    EXPECT_FALSE(c.TiffCompression);
    ASSERT_TRUE(ChooseWicEncoder(QStringLiteral("a.jpg"), 99, 3, 0, c));
    EXPECT_EQ(c.ImageQuality, 99 / 100.0f);
    EXPECT_EQ(c.Subsampling, 3u);
    ASSERT_TRUE(ChooseWicEncoder(QStringLiteral("a.jpg"), 80, 0, 0, c));
    EXPECT_EQ(c.ImageQuality, 0.8f);
    EXPECT_EQ(c.Subsampling, 0u);
    ASSERT_TRUE(ChooseWicEncoder(QStringLiteral("a.jpg"), 150, 4, 0, c));
    EXPECT_EQ(c.ImageQuality, 1.0f);
    EXPECT_FALSE(c.Subsampling);
    // HD Photo takes only the quality (50 → 0.5). TIFF takes only compression, with 8 rejected and
    // 7 kept. PNG takes none of the three; the EXPECT_FALSE checks on the floats mean 0.
    ASSERT_TRUE(ChooseWicEncoder(QStringLiteral("a.hdp"), 50, 1, 1, c));
    EXPECT_EQ(c.ImageQuality, 0.5f);
    EXPECT_FALSE(c.Subsampling);
    EXPECT_FALSE(c.TiffCompression);
    ASSERT_TRUE(ChooseWicEncoder(QStringLiteral("a.tif"), 50, 1, 8, c));
    EXPECT_FALSE(c.ImageQuality);
    EXPECT_FALSE(c.TiffCompression);
    ASSERT_TRUE(ChooseWicEncoder(QStringLiteral("a.tif"), 50, 1, 7, c));
    EXPECT_EQ(c.TiffCompression, 7u);
    ASSERT_TRUE(ChooseWicEncoder(QStringLiteral("a.PNG"), 50, 1, 1, c));
    EXPECT_FALSE(c.ImageQuality || c.Subsampling || c.TiffCompression);
}

TEST_F(WicFiles, UnknownExtensionsCreateNoFile)
{
    TBitmap picture = BlockPicture(8, 8);
    for (const char* name : {"p.tiff", "p.webp", "p.jxr"}) {
        // An unknown extension fails before anything is written, so no file appears at the path.
        EXPECT_FALSE(SaveWicFile(Path(QString::fromLatin1(name)), picture, 100, 0, 0)) << name;
        EXPECT_FALSE(QFile::exists(Path(QString::fromLatin1(name)))) << name;
    }
}

TEST_F(WicFiles, FailedSaveKeepsThePreviousFile)
{
    const QByteArray old("the picture that was here");
    // An empty bitmap makes every encoder fail. Each file still holds its old bytes afterwards, so
    // the output only replaces the target once a save succeeds.
    TBitmap empty;
    for (const char* name : {"p.bmp", "p.jpg", "p.png", "p.gif", "p.tif", "p.hdp"}) {
        const QString path = Path(QString::fromLatin1(name));
        WriteBytes(path, old);
        EXPECT_FALSE(SaveWicFile(path, empty, 100, 0, 0)) << name;
        EXPECT_EQ(ReadAll(path), old) << name;
    }
    // A quality the encoders refuse fails the same way.
    TBitmap picture = BlockPicture(8, 8);
    EXPECT_FALSE(SaveWicFile(Path(QStringLiteral("p.jpg")), picture, -1, 0, 0));
    EXPECT_EQ(ReadAll(Path(QStringLiteral("p.jpg"))), old);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 6);
    // A missing folder makes the save fail instead of creating the folder.
    EXPECT_FALSE(SaveWicFile(Path(QStringLiteral("missing/p.png")), picture, 100, 0, 0));
}

TEST_F(WicFiles, AFailedSaveNamesTheFileAndWhatFailed)
{
    // An encoder gives no reason of its own: what failed before the write is named, a failed
    // write is described by the writer.
    struct Case {
        const char* what;
        const char* name;
        bool empty; // no picture
        int quality;
        const char16_t* failed; // the text before ": path"; null for the writer's description
    };
    const Case cases[] = {
        {"an extension without an encoder", "p.webp", false, 100, u"この拡張子の画像形式では保存できません"},
        {"no picture", "p.png", true, 100, u"保存する画像がありません"},
        {"a quality the encoders refuse", "p.jpg", false, -1, u"画質 -1 では保存できません"},
        {"a folder that is not there", "missing/p.png", false, 100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap picture = c.empty ? TBitmap() : BlockPicture(8, 8);
        const QString path = Path(QString::fromLatin1(c.name));
        QString error;
        EXPECT_FALSE(SaveWicFile(path, picture, c.quality, 0, 0, &error));
        // Failures before the write are reported as fixed text, then ": ", then the path. The
        // missing folder instead gets the writer's own text for ENOENT.
        const QString expected = c.failed ? QString::fromUtf16(c.failed) + QStringLiteral(": ") + path
                                          : WriteFailureText(path, qt_error_string(ENOENT));
        // Comparing std::string values makes gtest print both texts when they differ.
        EXPECT_EQ(error.toStdString(), expected.toStdString());
    }
}

TEST_F(WicFiles, SuccessfulSaveReplacesThePreviousFile)
{
    const QString path = Path(QStringLiteral("p.png"));
    // The old content is not a picture at all, yet the successful save replaces it completely, as
    // the pixel check shows.
    WriteBytes(path, "old");
    TBitmap picture = BlockPicture(9, 7);
    ASSERT_TRUE(SaveWicFile(path, picture, 100, 0, 0));
    TBitmap back;
    ASSERT_TRUE(LoadWicFile(path, back, wpkFrame));
    EXPECT_TRUE(SamePixels(back.Image, picture.Image));
}

TEST_F(WicFiles, PictureKindsFallBackToTheFirstFrame)
{
    TBitmap picture = BlockPicture(12, 10);
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("p.JPG")), picture, 100, 0, 0));
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("p.tif")), picture, 100, 0, 0));
    // For these JPEG and TIFF files the preview and thumbnail kinds still return the full 12 × 10
    // picture.
    for (int kind : {wpkFrame, wpkPreview, wpkThumbnail}) {
        for (const char* name : {"p.JPG", "p.tif"}) {
            TBitmap back;
            EXPECT_TRUE(LoadWicFile(Path(QString::fromLatin1(name)), back, kind)) << name << kind;
            EXPECT_EQ(back.Image.size(), QSize(12, 10));
        }
    }
    // Kinds outside the known values fail, and the target keeps its 3 × 3 picture.
    for (int kind : {3, -1}) {
        TBitmap back = BlockPicture(3, 3);
        EXPECT_FALSE(LoadWicFile(Path(QStringLiteral("p.tif")), back, kind));
        EXPECT_EQ(back.Image.size(), QSize(3, 3));
    }
}

TEST_F(WicFiles, BrokenFilesFailAndLeaveTheBitmap)
{
    TBitmap picture = BlockPicture(40, 30);
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("p.png")), picture, 100, 0, 0));
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("p.bmp")), picture, 100, 0, 0));
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("p.hdp")), picture, 100, 0, 0));
    const QByteArray png = ReadAll(Path(QStringLiteral("p.png")));
    const QByteArray bmp = ReadAll(Path(QStringLiteral("p.bmp")));
    const QByteArray hdp = ReadAll(Path(QStringLiteral("p.hdp")));

    // A BMP header that claims 60000 x 60000 pixels and carries none.
    QByteArray huge(54, '\0');
    huge[0] = 'B', huge[1] = 'M', huge[10] = 54, huge[14] = 40;
    huge[18] = char(0x60), huge[19] = char(0xea), huge[22] = char(0x60), huge[23] = char(0xea);
    huge[26] = 1, huge[28] = 24;

    // Truncated, header-only, junk, empty and oversized inputs must all fail and leave the 3 × 2
    // target unchanged.
    const std::pair<const char*, QByteArray> broken[] = {
        {"cut.png", png.left(png.size() / 2)}, {"head.bmp", bmp.left(30)},
        {"cut.hdp", hdp.left(hdp.size() / 2)}, {"head.hdp", hdp.left(8)},
        {"junk.png", QByteArray(300, 'x')},    {"empty.png", QByteArray()},
        {"huge.bmp", huge},                    {"cut.bmp", bmp.left(bmp.size() / 2)},
    };
    for (const auto& [name, bytes] : broken) {
        WriteBytes(Path(QString::fromLatin1(name)), bytes);
        TBitmap target = BlockPicture(3, 2);
        EXPECT_FALSE(LoadWicFile(Path(QString::fromLatin1(name)), target, wpkPreview)) << name;
        EXPECT_EQ(target.Image.size(), QSize(3, 2)) << name;
    }
    // A missing file, an empty path and a folder path all fail, and the empty target stays empty.
    TBitmap target;
    EXPECT_FALSE(LoadWicFile(Path(QStringLiteral("missing.png")), target, wpkFrame));
    EXPECT_FALSE(LoadWicFile(QString(), target, wpkFrame));
    EXPECT_FALSE(LoadWicFile(Dir.path(), target, wpkFrame));
    EXPECT_TRUE(target.Empty());
}

TEST(WicStream, DataDecidesOverTheHint)
{
    TBitmap picture = BlockPicture(11, 6);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG bytes are produced by Qt's own writer, independently of the helpers under test.
    ASSERT_TRUE(QImageWriter(&buffer, "png").write(picture.Image));

    TBitmap back;
    // The JPEG hint is wrong and must be overridden by the PNG data. A null QUuid means no hint at
    // all.
    ASSERT_TRUE(LoadWicStream(png, back, GUID_ContainerFormatJpeg));
    EXPECT_TRUE(SamePixels(back.Image, picture.Image));
    TBitmap other;
    ASSERT_TRUE(LoadWicStream(png, other, QUuid()));
    EXPECT_TRUE(SamePixels(other.Image, picture.Image));

    TBitmap untouched = BlockPicture(2, 2);
    // Forty bytes of PNG and an empty array both fail, and the 2 × 2 target survives both.
    EXPECT_FALSE(LoadWicStream(png.left(40), untouched, GUID_ContainerFormatPng));
    EXPECT_FALSE(LoadWicStream(QByteArray(), untouched, GUID_ContainerFormatPng));
    EXPECT_EQ(untouched.Image.size(), QSize(2, 2));
}

TEST(WicScale, HalfOf101By51Is50By25InEveryMode)
{
    // Sizes are truncated: 101 × 0.5 = 50.5 → 50 and 51 × 0.5 = 25.5 → 25. Modes 4 and -1, outside
    // the named ones, must succeed as well.
    for (int mode : {0, 1, 2, 3, 4, -1}) {
        TBitmap source = RampPicture(101, 51);
        TBitmap target;
        ASSERT_TRUE(ScaleWicBitmap(source, target, 0.5f, 0, 0, mode)) << mode;
        EXPECT_EQ(target.Image.size(), QSize(50, 25)) << mode;
        EXPECT_EQ(target.Image.format(), QImage::Format_BGR888);
    }
}

TEST(WicScale, SizeWithoutFactorAndRefusals)
{
    TBitmap source = RampPicture(40, 30);
    TBitmap target;
    // A factor of 0 means the explicit width and height are used, even a non-proportional 17 × 61.
    ASSERT_TRUE(ScaleWicBitmap(source, target, 0.0f, 17, 61, wipCubic));
    EXPECT_EQ(target.Image.size(), QSize(17, 61));

    TBitmap untouched = BlockPicture(4, 4);
    // Refused: a zero height, a negative factor, a negative width, and 0.01 × 40 × 30 truncating
    // to 0 × 0. An oversized target and an empty source are refused too. Neither target nor source
    // changes.
    EXPECT_FALSE(ScaleWicBitmap(source, untouched, 0.0f, 0, 10, wipLinear));
    EXPECT_FALSE(ScaleWicBitmap(source, untouched, -1.0f, 10, 0, wipLinear));
    EXPECT_FALSE(ScaleWicBitmap(source, untouched, 0.0f, -3, 10, wipLinear));
    EXPECT_FALSE(ScaleWicBitmap(source, untouched, 0.01f, 0, 0, wipLinear)); // truncates to 0 x 0
    EXPECT_FALSE(ScaleWicBitmap(source, untouched, 0.0f, 100000, 100000, wipNearest));
    TBitmap empty;
    EXPECT_FALSE(ScaleWicBitmap(empty, untouched, 2.0f, 0, 0, wipNearest));
    EXPECT_EQ(untouched.Image.size(), QSize(4, 4));
    EXPECT_EQ(source.Image.size(), QSize(40, 30));
}

TEST(WicScale, SourceIsConvertedTo24BitsInPlace)
{
    TBitmap source;
    source.Image = QImage(6, 4, QImage::Format_ARGB32);
    source.Image.fill(QColor(10, 20, 30));
    TBitmap target;
    // The ARGB32 source itself is converted to BGR888, so callers get a modified source back.
    // Factor 2 gives 12 × 8.
    ASSERT_TRUE(ScaleWicBitmap(source, target, 2.0f, 0, 0, wipFant));
    EXPECT_EQ(source.Image.format(), QImage::Format_BGR888);
    EXPECT_EQ(target.Image.size(), QSize(12, 8));
    EXPECT_EQ(target.Image.pixelColor(5, 5), QColor(10, 20, 30));
}

TEST(WicScale, FlatColourStaysFlatInEveryMode)
{
    for (int mode : {wipNearest, wipLinear, wipCubic, wipFant}) {
        for (QSize size : {QSize(13, 7), QSize(95, 71)}) {
            TBitmap source;
            source.SetSize(37, 29);
            source.Image.fill(QColor(200, 17, 99));
            TBitmap target;
            // Downscaling to 13 × 7 and upscaling to 95 × 71 must both keep a single colour exact
            // at the corners and inside.
            ASSERT_TRUE(ScaleWicBitmap(source, target, 0.0f, size.width(), size.height(), mode));
            for (QPoint p : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1), QPoint(size.width() / 2, 3)})
                EXPECT_EQ(target.Image.pixelColor(p), QColor(200, 17, 99)) << mode;
        }
    }
}

TEST(WicScale, NearestDuplicatesPixelsWhenDoubling)
{
    TBitmap source = BlockPicture(10, 8);
    TBitmap target;
    ASSERT_TRUE(ScaleWicBitmap(source, target, 2.0f, 0, 0, wipNearest));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(target.Image.pixel(x, y), source.Image.pixel(x / 2, y / 2));
}

TEST(WicScale, TheFourModesResampleDifferently)
{
    // At both 0.6 and 1.7, every pair of the four named modes must give different pixels.
    for (float scale : {0.6f, 1.7f}) {
        QList<QImage> results;
        for (int mode : {wipNearest, wipLinear, wipCubic, wipFant}) {
            TBitmap source = BlockPicture(41, 33);
            TBitmap target;
            ASSERT_TRUE(ScaleWicBitmap(source, target, scale, 0, 0, mode));
            results.append(target.Image);
        }
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) EXPECT_FALSE(SamePixels(results[a], results[b])) << scale << a << b;
    }
    TBitmap source = BlockPicture(41, 33);
    TBitmap four, nearest;
    // Mode 4 is not one of the named modes, yet at 0.6 it gives exactly the nearest-neighbour
    // result.
    ASSERT_TRUE(ScaleWicBitmap(source, four, 0.6f, 0, 0, 4));
    ASSERT_TRUE(ScaleWicBitmap(source, nearest, 0.6f, 0, 0, wipNearest));
    EXPECT_TRUE(SamePixels(four.Image, nearest.Image));
}

TEST(WicScale, FantAveragesTheCoveredPixels)
{
    TBitmap source;
    source.SetSize(4, 2);
    // Columns alternate between (200, 100, 40) and black. Halving with Fant averages each 2 × 2
    // block, giving (100, 50, 20) for both output pixels.
    for (int x = 0; x < 4; ++x) {
        source.Image.setPixelColor(x, 0, x % 2 ? QColor(0, 0, 0) : QColor(200, 100, 40));
        source.Image.setPixelColor(x, 1, x % 2 ? QColor(0, 0, 0) : QColor(200, 100, 40));
    }
    TBitmap target;
    ASSERT_TRUE(ScaleWicBitmap(source, target, 0.5f, 0, 0, wipFant));
    ASSERT_EQ(target.Image.size(), QSize(2, 1));
    EXPECT_EQ(target.Image.pixelColor(0, 0), QColor(100, 50, 20));
    EXPECT_EQ(target.Image.pixelColor(1, 0), QColor(100, 50, 20));
}

TEST_F(WicFiles, AlphaIsDroppedAndColoursKept)
{
    // The fully transparent red and the half-transparent green must load as their plain colours.
    // The alpha is dropped without scaling the colour by it.
    QImage alpha(3, 2, QImage::Format_ARGB32);
    alpha.fill(QColor(255, 0, 0, 0));
    alpha.setPixelColor(1, 1, QColor(10, 200, 30, 128));
    // A grayscale value of 77 must come back as equal red, green and blue channels.
    QImage gray(3, 2, QImage::Format_Grayscale8);
    gray.fill(77);
    ASSERT_TRUE(alpha.save(Path(QStringLiteral("a.png"))));
    ASSERT_TRUE(gray.save(Path(QStringLiteral("g.png"))));

    TBitmap back;
    ASSERT_TRUE(LoadWicFile(Path(QStringLiteral("a.png")), back, wpkFrame));
    ASSERT_EQ(back.Image.format(), QImage::Format_BGR888);
    EXPECT_EQ(back.Image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(back.Image.pixelColor(1, 1), QColor(10, 200, 30));
    ASSERT_TRUE(LoadWicFile(Path(QStringLiteral("g.png")), back, wpkFrame));
    EXPECT_EQ(back.Image.pixelColor(2, 1), QColor(77, 77, 77));
}
