// Picture kinds of LoadWicFile: the embedded EXIF thumbnail (kind 2) and a camera RAW file's
// preview (kind 1), each falling back along thumbnail, preview, first frame.
#include "TBitmap.h"
#include "Usr_wic.h"
#include "TestRawFile.h"
#include "WicTestPictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace TestRaw;

TBitmap Flat(int width, int height, QColor colour)
{
    TBitmap b;
    b.SetSize(width, height);
    b.Image.fill(colour);
    return b;
}

/** The bytes of a picture saved under a name (which chooses the encoder). */
QByteArray Encoded(TBitmap picture, const char* name)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    return SaveWicFile(path, picture, 95, 3, 0) ? ReadAll(path) : QByteArray();
}

/** A JPEG of its own picture with an EXIF segment whose IFD 1 holds a thumbnail JPEG. */
QByteArray JpegWithThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail)
{
    QByteArray tiff("II*\0", 4);
    Put32(tiff, 8);
    const quint32 ifd1 = 8 + 2 + 12 + 4;
    Directory(tiff, {{0x0112, 3, 1, 1}}, ifd1); // orientation: top left
    const quint32 data = ifd1 + 2 + 2 * 12 + 4;
    Directory(tiff, {{0x0201, 4, 1, data}, {0x0202, 4, 1, quint32(thumbnail.size())}});
    tiff.append(thumbnail);
    const QByteArray payload = QByteArrayLiteral("Exif\0\0") + tiff;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((payload.size() + 2) >> 8));
    segment.append(char((payload.size() + 2) & 0xff));
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

struct TKindCase {
    int Kind;
    QSize Size;
};

} // namespace

TEST_F(WicFiles, JpegThumbnailIsKindTwoAndTheFrameOtherwise)
{
    const QByteArray thumbnail = Encoded(Flat(16, 12, QColor(200, 30, 40)), "t.jpg");
    const QByteArray jpeg = Encoded(Flat(64, 48, QColor(20, 60, 220)), "p.jpg");
    ASSERT_FALSE(thumbnail.isEmpty());
    WriteBytes(Path(QStringLiteral("photo.JPG")), JpegWithThumbnail(jpeg, thumbnail));
    // A JPEG has no preview: kind 1 reads the frame, as its extension says.
    for (const TKindCase& c : {TKindCase{wpkFrame, {64, 48}}, TKindCase{wpkPreview, {64, 48}}, TKindCase{wpkThumbnail, {16, 12}}}) {
        TBitmap back;
        ASSERT_TRUE(LoadWicFile(Path(QStringLiteral("photo.JPG")), back, c.Kind)) << c.Kind;
        EXPECT_EQ(back.Image.size(), c.Size) << c.Kind;
        EXPECT_TRUE(Near(back.Image.pixelColor(5, 5), c.Size.width() == 16 ? QColor(200, 30, 40) : QColor(20, 60, 220)));
    }
    // A thumbnail that does not decode falls back to the frame.
    QByteArray broken = thumbnail;
    broken.truncate(40);
    WriteBytes(Path(QStringLiteral("broken.jpg")), JpegWithThumbnail(jpeg, broken));
    TBitmap back;
    ASSERT_TRUE(LoadWicFile(Path(QStringLiteral("broken.jpg")), back, wpkThumbnail));
    EXPECT_EQ(back.Image.size(), QSize(64, 48));
}

TEST_F(WicFiles, PngWithoutThumbnailOrPreviewGivesTheFrameForEveryKind)
{
    TBitmap picture = BlockPicture(21, 13);
    ASSERT_TRUE(SaveWicFile(Path(QStringLiteral("p.png")), picture, 100, 0, 0));
    // Also under a name whose extension does not send the preview to the first frame.
    ASSERT_TRUE(QFile::copy(Path(QStringLiteral("p.png")), Path(QStringLiteral("p.pict"))));
    for (const char* name : {"p.png", "p.pict"}) {
        for (int kind : {wpkFrame, wpkPreview, wpkThumbnail}) {
            TBitmap back;
            ASSERT_TRUE(LoadWicFile(Path(QString::fromLatin1(name)), back, kind)) << name << kind;
            EXPECT_TRUE(SamePixels(back.Image, picture.Image)) << name << kind;
        }
    }
}

TEST_F(WicFiles, RawPreviewIsKindOneAndTwoAndTheSensorDataKindZero)
{
    const QByteArray preview = Encoded(Flat(24, 16, QColor(200, 30, 40)), "v.jpg");
    WriteBytes(Path(QStringLiteral("shot.DNG")), Dng(preview, 24, 16));
    for (int kind : {wpkPreview, wpkThumbnail}) {
        TBitmap back;
        ASSERT_TRUE(LoadWicFile(Path(QStringLiteral("shot.DNG")), back, kind)) << kind;
        EXPECT_EQ(back.Image.size(), QSize(24, 16)) << kind;
        EXPECT_TRUE(Near(back.Image.pixelColor(3, 3), QColor(200, 30, 40))) << kind;
    }
    TBitmap frame;
    ASSERT_TRUE(LoadWicFile(Path(QStringLiteral("shot.DNG")), frame, wpkFrame));
    EXPECT_EQ(frame.Image.size(), QSize(32, 32));
    EXPECT_EQ(frame.Image.format(), QImage::Format_BGR888);
}

TEST_F(WicFiles, DamagedRawFilesAreRefused)
{
    const QByteArray preview = Encoded(Flat(24, 16, QColor(200, 30, 40)), "v.jpg");
    const QByteArray dng = Dng(preview, 24, 16);
    // The preview's directory claims 60000 x 60000 pixels.
    const QByteArray bad[] = {dng.left(dng.size() / 2), dng.left(20), QByteArray(300, 'x'), Dng(QByteArray(10, 'j'), 24, 16),
                              Dng(preview, 60000, 60000)};
    int i = 0;
    for (const QByteArray& bytes : bad) {
        const QString path = Path(QStringLiteral("bad%1.nef").arg(i++));
        WriteBytes(path, bytes);
        for (int kind : {wpkFrame, wpkPreview, wpkThumbnail}) {
            TBitmap target = BlockPicture(3, 2);
            if (!LoadWicFile(path, target, kind)) {
                EXPECT_EQ(target.Image.size(), QSize(3, 2)) << i << " " << kind;
            } else {
                // Only the sensor data of the damaged preview's file may still develop.
                EXPECT_EQ(target.Image.size(), QSize(32, 32)) << i << " " << kind;
            }
        }
    }
}
