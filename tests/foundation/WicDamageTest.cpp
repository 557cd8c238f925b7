// Damaged and hostile pictures: each is refused (the bitmap stays as it was) without a crash, a
// hang or a huge allocation, and the program keeps no memory of a refused picture.
#include "TBitmap.h"
#include "Usr_wic.h"
#include "WicTestPictures.h"

#include <gtest/gtest.h>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own count; mallinfo does not see it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

void Put16(QByteArray& b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void Put32(QByteArray& b, quint32 v)
{
    Put16(b, int(v & 0xffff));
    Put16(b, int(v >> 16));
}

/** A GIF whose logical screen and only frame are given; the frame's one pixel is colour 0. */
QByteArray Gif(int screenWidth, int screenHeight, int frameWidth, int frameHeight)
{
    QByteArray b("GIF89a");
    Put16(b, screenWidth);
    Put16(b, screenHeight);
    b.append("\x80\x00\x00", 3);             // two-colour global table
    b.append("\xff\x00\x00\x00\x00\xff", 6); // red, blue
    b.append(',');
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, frameWidth);
    Put16(b, frameHeight);
    b.append('\0');
    b.append("\x02\x02\x44\x01\x00", 5); // LZW: clear, 0, end
    b.append(';');
    return b;
}

/** Bytes currently allocated by this process. */
qint64 AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

QByteArray HdPhoto(const TBitmap& picture, int quality)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.hdp"));
    TBitmap copy = picture;
    return SaveWicFile(path, copy, quality, 0, 0) ? ReadAll(path) : QByteArray();
}

} // namespace

TEST(WicDamage, GifWithoutScreenSizeOrBeyondTheLimitIsRefused)
{
    // Tiny files that Qt would decode to 8193 x 15872 pixels (about 500 MB): a screen of 0 x 0
    // takes the frame's size, and a screen far larger than its frame is believed while decoding
    // but not while measuring.
    const QByteArray refused[] = {Gif(0, 0, 8193, 15872), Gif(8193, 15872, 1, 1), Gif(0, 5, 3, 5), Gif(7, 0, 7, 2)};
    for (const QByteArray& gif : refused) {
        EXPECT_LT(gif.size(), 64);
        TBitmap target = BlockPicture(3, 2);
        EXPECT_FALSE(LoadWicStream(gif, target, GUID_ContainerFormatGif)) << gif.toHex().constData();
        EXPECT_EQ(target.Image.size(), QSize(3, 2));
    }
    // A frame smaller than its screen fills the screen's size.
    TBitmap small;
    ASSERT_TRUE(LoadWicStream(Gif(4, 3, 1, 1), small, GUID_ContainerFormatGif));
    EXPECT_EQ(small.Image.size(), QSize(4, 3));
    EXPECT_EQ(small.Image.pixelColor(0, 0), QColor(255, 0, 0));
}

TEST(WicDamage, HdPhotoDirectoryThatJxrlibAssertsOnIsRefused)
{
    // 23 bytes: a directory whose one entry gives an orientation jxrlib does not know.
    QByteArray b("II\xbc\x01", 4);
    Put32(b, 8);
    Put16(b, 1);
    Put16(b, 0xbc02);
    Put16(b, 4);
    Put32(b, 1);
    Put32(b, 100);
    b.append('\0');
    ASSERT_EQ(b.size(), 23);
    TBitmap target = BlockPicture(3, 2);
    EXPECT_FALSE(LoadWicStream(b, target, GUID_ContainerFormatWmp));
    EXPECT_EQ(target.Image.size(), QSize(3, 2));
}

TEST(WicDamage, DamagedHdPhotoNeverEndsTheProgram)
{
    const TBitmap picture = RampPicture(40, 24);
    const QByteArray good = HdPhoto(picture, 70);
    ASSERT_FALSE(good.isEmpty());
    // Each byte of the file overwritten with a few values in turn, and cuts: refused or whole.
    int loaded = 0;
    for (qsizetype i = 0; i < good.size(); i += 3) {
        for (char value : {char(0x00), char(0xff), char(0x7f)}) {
            QByteArray bad = good;
            if (bad[i] == value) continue;
            bad[i] = value;
            TBitmap target;
            if (LoadWicStream(bad, target, GUID_ContainerFormatWmp)) {
                ++loaded;
                EXPECT_FALSE(target.Empty());
            }
        }
    }
    for (qsizetype cut : {qsizetype(9), qsizetype(40), good.size() / 2, good.size() - 1}) {
        TBitmap target;
        EXPECT_FALSE(LoadWicStream(good.left(cut), target, GUID_ContainerFormatWmp)) << cut;
    }
    TBitmap back;
    ASSERT_TRUE(LoadWicStream(good, back, GUID_ContainerFormatWmp));
    EXPECT_EQ(back.Image.size(), QSize(40, 24));
    RecordProperty("LoadedAfterDamage", loaded);
}

TEST(WicDamage, FailedHdPhotoDecodingKeepsNoMemory)
{
    // Image data damaged so that decoding starts and fails half-way: repeated loads leave the
    // program's memory where it was.
    const QByteArray good = HdPhoto(RampPicture(256, 256), 40);
    ASSERT_FALSE(good.isEmpty());
    QByteArray bad = good;
    for (qsizetype i = bad.size() / 3; i < bad.size(); ++i) bad[i] = char(0xff);
    TBitmap target;
    LoadWicStream(bad, target, GUID_ContainerFormatWmp);
    const qint64 before = AllocatedBytes();
    for (int i = 0; i < 20; ++i) LoadWicStream(bad, target, GUID_ContainerFormatWmp);
    EXPECT_LT(AllocatedBytes() - before, 1024 * 1024);
}
