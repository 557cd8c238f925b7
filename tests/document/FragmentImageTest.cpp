/*
 * Checks how an image fragment turns the file named by its LK link into a picture. The fixture
 * writes test bytes to a file, sets Kind, WD and HI, calls LoadImage, then reads PicWidth,
 * PicHeight, Bitmap and Metafile. The helpers build small PNG, EMF, MP3, RAW and plug-in files in
 * memory. Pictures are scaled by WD/HI and metafiles stay vector, while each failure case expects
 * a 48 x 48 placeholder with no bitmap or metafile. The last test swaps the global plug-in manager
 * to check which decoder is tried first.
 */
#include "DocFileTestUtil.h"

#include "TestRawFile.h"

#include "Metafile.h"
#include "spiunit.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <dlfcn.h>

namespace {

QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The smallest EMF: a header whose frame is 50.8 x 25.4 mm on a 96 dpi device, and the end record.
QByteArray MinimalEmf()
{
    QByteArray b;
    // Header words in record order, each written as four little-endian bytes; the last loop writes
    // the closing record.
    for (quint32 v : {1u, 88u, 0u, 0u, 191u, 95u, 0u, 0u, 5080u, 2540u, 0x464D4520u, 0x10000u, 108u, 2u}) b += Le32(v);
    b += QByteArray("\x01\x00\x00\x00", 4); // handles, reserved
    for (quint32 v : {0u, 0u, 0u, 960u, 960u, 254u, 254u}) b += Le32(v);
    for (quint32 v : {14u, 20u, 0u, 16u, 20u}) b += Le32(v);
    return b;
}

// A solid-colour PNG of known size, so tests know exactly what size a decoder must report.
QByteArray Png(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

QByteArray BigEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// An MP3: an ID3v2.3 tag, with a front-cover PNG when given, followed by a few audio frames.
QByteArray Mp3(const QByteArray& png)
{
    QByteArray frames;
    if (!png.isEmpty()) {
        const QByteArray body = QByteArray(1, '\0') + "image/png" + '\0' + '\x03' + '\0' + png;
        // APIC frame: ID, big-endian body size, two flag bytes, then the body: encoding byte, MIME
        // type with terminator, picture-type byte, empty description, picture bytes.
        frames = "APIC" + BigEndian32(static_cast<quint32>(body.size())) + QByteArray(2, '\0') + body;
    }
    const QByteArray content = frames + QByteArray(16, '\0');
    const quint32 n = static_cast<quint32>(content.size());
    QByteArray header("ID3\x03\x00\x00", 6);
    // The tag size is syncsafe, four bytes of seven bits each with the high part first; a
    // cover-less tag has 16 bytes of content, giving 0, 0, 0, 16.
    header += char(n >> 21 & 0x7F);
    header += char(n >> 14 & 0x7F);
    header += char(n >> 7 & 0x7F);
    header += char(n & 0x7F);
    return header + content + QByteArray::fromHex("fffb9000").repeated(50);
}

} // namespace

class FragmentImageTest : public DocFileTest {
protected:
    std::unique_ptr<TFragSet> Doc = nullptr;

    // Bytes are written only when not null, so passing {} reuses the file from an earlier call or
    // leaves the path without a file.
    TFragment* Image(const QString& file, const QByteArray& bytes, int wd, int hi)
    {
        if (!Doc) Doc = NewDoc();
        TFragment* f = Doc->NewFragment(true);
        f->Kind = fkImage;
        f->WD = wd;
        f->HI = hi;
        f->LK = Path(file);
        if (!bytes.isNull()) WriteBytes(f->LK, bytes);
        f->LoadImage();
        return f;
    }
    // The result every failed load must leave behind.
    static void ExpectPlaceholder(const TFragment* f)
    {
        EXPECT_EQ(f->PicWidth, 48);
        EXPECT_EQ(f->PicHeight, 48);
        EXPECT_TRUE(f->Bitmap.Empty());
        EXPECT_EQ(f->Metafile, nullptr);
    }
};

// A new fragment is text, so LoadImage only sets the placeholder size and leaves its 5 x 5 bitmap
// alone.
TEST_F(FragmentImageTest, OtherKindsOnlyGetThePlaceholderSize)
{
    Doc = NewDoc();
    TFragment* f = Doc->NewFragment(true);
    f->Bitmap.SetSize(5, 5);
    f->LoadImage();
    EXPECT_EQ(f->PicWidth, 48);
    EXPECT_EQ(f->PicHeight, 48);
    EXPECT_EQ(f->Bitmap.Width(), 5); // the cached rendering stays
}

TEST_F(FragmentImageTest, PicturesAreZoomedByWidthOverHeight)
{
    EnvData->WicScaleOpt = 2;
    // WD/HI is the zoom: 1/2 of 100 x 50 gives 50 x 25, and the bitmap is resized to match.
    TFragment* half = Image(QStringLiteral("a.png"), Png(100, 50), 1, 2);
    EXPECT_EQ(half->PicWidth, 50);
    EXPECT_EQ(half->PicHeight, 25);
    EXPECT_EQ(half->Bitmap.Width(), 50);
    EXPECT_EQ(half->Bitmap.Height(), 25);

    TFragment* same = Image(QStringLiteral("a.png"), {}, 3, 3);
    EXPECT_EQ(same->PicWidth, 100);
    EXPECT_EQ(same->Bitmap.Width(), 100);
    EXPECT_EQ(same->Bitmap.Height(), 50);
    EXPECT_FALSE(same->Bitmap.Transparent);

    TFragment* clear = Doc->NewFragment(true);
    clear->Kind = fkImage;
    // A clNone background makes the loaded bitmap transparent, unlike the default background
    // above.
    clear->BG = clNone;
    clear->LK = same->LK;
    clear->LoadImage();
    EXPECT_TRUE(clear->Bitmap.Transparent);
}

TEST_F(FragmentImageTest, FailuresFallBackToThePlaceholder)
{
    ExpectPlaceholder(Image(QStringLiteral("missing.png"), {}, 1, 1));
    ExpectPlaceholder(Image(QStringLiteral("bad.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG"), 1, 1));
    // 1 x 1 at 1/2 comes to 0 pixels, which counts as a failure.
    ExpectPlaceholder(Image(QStringLiteral("dot.png"), Png(1, 1), 1, 2)); // zoomed to nothing
    // A zero or negative WD or HI also gives the placeholder, whether or not the file exists.
    ExpectPlaceholder(Image(QStringLiteral("z.png"), Png(4, 4), 1, 0));
    ExpectPlaceholder(Image(QStringLiteral("z.png"), {}, 0, 1));
    ExpectPlaceholder(Image(QStringLiteral("n.png"), {}, -2, -1));
    ExpectPlaceholder(Image(QStringLiteral("silent.mp3"), Mp3({}), 1, 1));
    ExpectPlaceholder(Image(QStringLiteral("broken.emf"), QByteArray("nonsense"), 1, 1));
}

TEST_F(FragmentImageTest, RawPhotoShowsItsPreviewAndADamagedOneThePlaceholder)
{
    // The camera's JPEG preview of a RAW file is the fragment's picture, zoomed like any other.
    QImage preview(40, 30, QImage::Format_RGB32);
    preview.fill(qRgb(200, 30, 40));
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(preview.save(&buf, "JPEG", 95));
    // The upper-case extension still reaches the RAW reader; the 40 x 30 preview at 1/2 gives 20 x
    // 15.
    TFragment* shot = Image(QStringLiteral("shot.NEF"), TestRaw::Dng(jpeg, 40, 30), 1, 2);
    EXPECT_EQ(shot->PicWidth, 20);
    EXPECT_EQ(shot->PicHeight, 15);
    ASSERT_EQ(shot->Bitmap.Width(), 20);
    // JPEG shifts colours a little, hence the tolerance around the preview's red of 200.
    EXPECT_NEAR(QColor(shot->Bitmap.Image.pixel(10, 7)).red(), 200, 12);

    const QByteArray raw = TestRaw::Dng(jpeg, 40, 30);
    ExpectPlaceholder(Image(QStringLiteral("cut.nef"), raw.left(64), 1, 1));
}

TEST_F(FragmentImageTest, MetafilesAreKeptAsMetafilesWithoutBackground)
{
    // A 2/1 zoom doubles the metafile's own size, and the background is forced to clNone with no
    // bitmap made.
    TFragment* f = Image(QStringLiteral("p.emf"), MinimalEmf(), 2, 1);
    ASSERT_NE(f->Metafile, nullptr);
    EXPECT_GT(f->Metafile->Width(), 0);
    EXPECT_EQ(f->PicWidth, f->Metafile->Width() * 2);
    EXPECT_EQ(f->PicHeight, f->Metafile->Height() * 2);
    EXPECT_EQ(f->BG, clNone);
    EXPECT_TRUE(f->Bitmap.Empty());

    // Relinked to a picture, or to a file that is gone: the metafile is released.
    WriteBytes(Path(QStringLiteral("q.PNG")), Png(6, 4));
    f->LK = Path(QStringLiteral("q.PNG"));
    f->WD = f->HI = 1;
    // Loading a bitmap drops the metafile the fragment held; 6 x 4 at 1/1 gives 6.
    f->LoadImage();
    EXPECT_EQ(f->Metafile, nullptr);
    EXPECT_EQ(f->PicWidth, 6);

    f->LK = Path(QStringLiteral("p.emf"));
    f->LoadImage();
    ASSERT_NE(f->Metafile, nullptr);
    f->LK = Path(QStringLiteral("gone.emf"));
    // A link to a file that does not exist resets to the placeholder instead of keeping the old
    // metafile.
    f->LoadImage();
    ExpectPlaceholder(f);
}

TEST_F(FragmentImageTest, Mp3CoverIsThePicture)
{
    TFragment* f = Image(QStringLiteral("song.MP3"), Mp3(Png(8, 6)), 1, 1);
    EXPECT_EQ(f->PicWidth, 8);
    EXPECT_EQ(f->PicHeight, 6);
    EXPECT_EQ(f->Bitmap.Width(), 8);
}

TEST_F(FragmentImageTest, ReaderLoadsThePictureWithTheZoomReadBeforeTheLink)
{
    WriteBytes(Path(QStringLiteral("pic.png")), Png(40, 20));
    auto doc = NewDoc();
    // The first record gives WD and HI before LK, so the picture loads at 1/4, 40 / 4 = 10. The
    // second gives LK first, so it loads with the zoom in force then, FrgWidth/FrgHeight, and the
    // later WD and HI do not reload it.
    doc->LoadFromText(QStringLiteral("[Fragment]\r\n>IMG\r\nWD=1\r\nHI=4\r\nLK=pic.png\r\n<\r\n"
                                     ">IMG\r\nLK=pic.png\r\nWD=1\r\nHI=4\r\n<\r\n"),
                      Path(QStringLiteral("d.MTD")), false);
    ASSERT_EQ(doc->Frags->Count(), 2);
    EXPECT_EQ(doc->Frags->at(0)->LK, Path(QStringLiteral("pic.png")));
    EXPECT_EQ(doc->Frags->at(0)->PicWidth, 10);
    EXPECT_EQ(doc->Frags->at(1)->PicWidth, 40 * EnvData->FrgWidth / EnvData->FrgHeight);
}

namespace {

// A 2 x 2 24-bit picture in the test plug-in's own format, which the imaging codec cannot read.
QByteArray TstImage()
{
    QByteArray f("TSTIMG");
    auto put = [&f](quint32 v, int n) {
        for (int i = 0; i < n; ++i) f += char(v >> (8 * i));
    };
    put(24, 2);      // bits per pixel
    put(0, 4);       // BI_RGB
    put(2, 4);       // width
    put(2, 4);       // height, bottom-up
    put(16, 4);      // image size
    put(0, 4);       // colours used
    put(0, 4);       // no colour table
    put(16, 4);      // rows
    // Sixteen bytes of pixels: two rows of two 24-bit pixels, each row padded to eight bytes.
    return f + QByteArray(16, '\x40');
}

} // namespace

// The plug-ins are asked first exactly when UseSpiFirst is on; each side is the other's fallback.
TEST_F(FragmentImageTest, UseSpiFirstChoosesTheDecoderOrder)
{
    TSpiManager* const saved = SpiManager;
    // A manager loading only the test plug-in directory; the global one is put back at the end.
    SpiManager = new TSpiManager(QStringLiteral(MT_DOC_SPI_DIR));
    ASSERT_EQ(SpiManager->Plugins.size(), 1);
    using Counter = int32_t (*)();
    using Reset = void (*)();
    // The test plug-in exports a count of how often it was asked to read a file, and a reset for
    // that count.
    const auto probes = reinterpret_cast<Counter>(dlsym(SpiManager->Plugins[0]->Module, "TestProbeCount"));
    const auto reset = reinterpret_cast<Reset>(dlsym(SpiManager->Plugins[0]->Module, "TestReset"));
    ASSERT_TRUE(probes && reset);
    const QByteArray png = Png(6, 4);
    for (bool spiFirst : {false, true}) {
        SCOPED_TRACE(spiFirst ? "plug-ins first" : "codec first");
        EnvData->UseSpiFirst = spiFirst;
        reset();
        TFragment* p = Image(QStringLiteral("p.png"), png, 1, 1);
        EXPECT_EQ(p->PicWidth, 6);
        // The codec reads PNG, so the plug-in is asked only when it comes first: one probe with
        // UseSpiFirst, none without.
        EXPECT_EQ(probes(), spiFirst ? 1 : 0);
        // Only the plug-in reads this format, so it must decode to 2 x 2 in both orders.
        TFragment* t = Image(QStringLiteral("t.tst"), TstImage(), 1, 1);
        EXPECT_EQ(t->PicWidth, 2);
        EXPECT_EQ(t->Bitmap.Height(), 2);
    }
    delete SpiManager;
    SpiManager = saved;
}
