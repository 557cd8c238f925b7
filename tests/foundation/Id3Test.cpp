/*
 * Tests three ID3 readers: ReadId3v1Tags fills a list with "Name=value" strings from the 128-byte
 * block at the file's end, ReadId3v2Header parses a tag header and leaves the device at the first
 * frame, and LoadId3Picture decodes the first embedded picture into a TBitmap. Helpers build tags
 * byte by byte: Frame writes a frame in the header layout of version 2, 3 or 4, PictureBody lays
 * out a picture frame's body, and Tag wraps frames with a header, an optional extended header and
 * padding. Each test writes its bytes to a new file through the fixture's Write and checks the
 * returned flag and result.
 */
#include "Usr_id3.h"

#include "CodePage.h"
#include "TBitmap.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the low n bytes of v, most significant first; the char cast keeps each shifted value's
// low byte, so BigEndian(6, 4) gives 00 00 00 06.
QByteArray BigEndian(quint32 v, int n)
{
    QByteArray b;
    for (int i = n - 1; i >= 0; --i) b.append(char(v >> (8 * i)));
    return b;
}

// Spreads the low 28 bits of v over four bytes of seven bits each, top bit clear; 200 = 1 * 128 +
// 72 gives 00 00 01 48.
QByteArray Synchsafe(quint32 v)
{
    return QByteArray() + char(v >> 21 & 0x7F) + char(v >> 14 & 0x7F) + char(v >> 7 & 0x7F) + char(v & 0x7F);
}

/** A frame with its header as the version writes it; size overrides the body size field. */
QByteArray Frame(int version, const QByteArray& id, const QByteArray& body, qint64 size = -1)
{
    // A given size lets a test write a size field that disagrees with the body, such as 0xFFFFFFF6
    // or 100000; otherwise the body's real length is used.
    const quint32 n = static_cast<quint32>(size < 0 ? body.size() : size);
    // Version 2 headers are a three-character id and a three-byte size with no flags; version 3
    // uses a plain four-byte size and any other version a synchsafe one, both followed by two zero
    // flag bytes.
    if (version == 2) return id + BigEndian(n, 3) + body;
    return id + (version == 3 ? BigEndian(n, 4) : Synchsafe(n)) + QByteArray(2, '\0') + body;
}

/** The tag: header, optional extended header, frames, then padding. */
QByteArray Tag(int version, const QByteArray& frames, const QByteArray& extended = {}, int padding = 16)
{
    // Padding counts in the declared size, so one 15-byte frame with no extended header and the
    // default padding declares 31 bytes.
    const QByteArray content = extended + frames + QByteArray(padding, '\0');
    // The flags byte gets 0x40 only when an extended header is passed; the revision byte is always
    // zero.
    return QByteArray("ID3") + char(version) + '\0' + char(extended.isEmpty() ? 0 : 0x40) +
           Synchsafe(static_cast<quint32>(content.size())) + content;
}

// Body layout: encoding byte, picture type (the raw three-letter form for version 2, a zero-ended
// MIME type otherwise), the picture-type byte, the description and its terminator, then the image
// bytes.
QByteArray PictureBody(int version, const QByteArray& type, const QByteArray& picture, char encoding = 0,
                       const QByteArray& description = {})
{
    QByteArray b(1, encoding);
    b += version == 2 ? type : type + '\0';
    b += '\x03'; // front cover
    b += description;
    // Encodings 1 and 2 end the description with two zero bytes and any other with one, so a
    // reader has to choose the terminator width from the encoding byte.
    b += (encoding == 1 || encoding == 2) ? QByteArray(2, '\0') : QByteArray(1, '\0');
    return b + picture;
}

QByteArray Encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format, 95);
    return bytes;
}

QImage Solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Encoded on first use: the image plug-ins need the application object.
const QByteArray& Png()
{
    // The sizes differ, 4 × 3 here and 8 × 8 for Jpeg, so the decoded size shows which picture a
    // test found.
    static const QByteArray bytes = Encoded(Solid(4, 3, qRgb(200, 30, 40)), "PNG");
    return bytes;
}

const QByteArray& Jpeg()
{
    static const QByteArray bytes = Encoded(Solid(8, 8, qRgb(0, 0, 255)), "JPG");
    return bytes;
}
// 400 bytes that follow a tag or precede a version 1 block, so the tag or block is never the whole
// file.
const QByteArray Audio = QByteArray::fromHex("fffb9000").repeated(100);

/** A 128-byte version 1 block; fields are padded with zeros. */
QByteArray V1Block(const QByteArray& title, const QByteArray& artist, const QByteArray& album, const QByteArray& year,
                   const QByteArray& comment, const char* magic = "TAG")
{
    // The magic fills the first three bytes; tests pass "tag" and "TAB" to see which spellings the
    // reader accepts.
    QByteArray b(magic);
    // Each field is cut or zero-padded to its width, so 3 magic bytes, four fields of 30, the
    // 4-byte year and the genre byte make 128.
    for (const auto& [field, width] : {std::pair{title, 30}, {artist, 30}, {album, 30}, {year, 4}, {comment, 30}})
        b += field.leftJustified(width, '\0', true);
    return b + '\x0C'; // genre
}

// Write puts each byte array in a new file f1.mp3, f2.mp3 and so on inside a temporary folder that
// is removed with the fixture.
class Id3Test : public testing::Test {
protected:
    QTemporaryDir Dir;
    QString Write(const QByteArray& bytes)
    {
        const QString name = Dir.filePath(QStringLiteral("f%1.mp3").arg(++Count));
        QFile f(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return name;
    }
    int Count = 0;
};

} // namespace

TEST_F(Id3Test, V1FieldsReadInCodePage932)
{
    const QByteArray title = EncodeWith(QStringLiteral("日本語のタイトル"), TextEncoding::CP932);
    QByteArray comment("Good one");
    // The bytes after the zero at offset 28 are not read as comment text: the expected list stops
    // at "Good one" and has no track entry.
    comment = comment.leftJustified(28, '\0') + '\0' + '\x07'; // track number after a zero byte
    // The version 2 tag before the audio must not disturb the version 1 read; the blanks and tab
    // around the artist are trimmed and the all-zero album gives an empty value.
    const QString file = Write(Tag(3, {}) + Audio + V1Block(title, "  Artist \t", QByteArray(30, '\0'), "2024", comment));
    // The list starts with "old" and the expected result lacks it, so the call replaces the list
    // instead of appending.
    QStringList list{QStringLiteral("old")};
    ASSERT_TRUE(ReadId3v1Tags(file, list));
    EXPECT_EQ(list, QStringList({QStringLiteral("TrackName=日本語のタイトル"), QStringLiteral("ArtistName=Artist"),
                                 QStringLiteral("AlbumName="), QStringLiteral("Year=2024"),
                                 QStringLiteral("Comment=Good one")}));
}

TEST_F(Id3Test, V1FieldsInUtf8ReadAsUtf8EvenWhenCutAtTheirWidth)
{
    // Linux taggers write UTF-8 and cut a long title at 30 bytes, inside a character.
    const QByteArray title = QStringLiteral(u"A日本語のタイトルです").toUtf8().left(30);
    const QString file = Write(Audio + V1Block(title, QStringLiteral(u"歌手").toUtf8(), "", "2024", ""));
    QStringList list;
    ASSERT_TRUE(ReadId3v1Tags(file, list));
    // The 30 bytes end with two of the three bytes of す; that partial character is dropped, so the
    // title ends at で.
    EXPECT_EQ(list.value(0), QStringLiteral(u"TrackName=A日本語のタイトルで"));
    EXPECT_EQ(list.value(1), QStringLiteral(u"ArtistName=歌手"));
}

TEST_F(Id3Test, V1BlankTitleAndLowerCaseMagic)
{
    QStringList list;
    // A title of 30 blanks reads as empty, and the lower-case magic "tag" is still accepted.
    ASSERT_TRUE(ReadId3v1Tags(Write(Audio + V1Block(QByteArray(30, ' '), "A", "B", "1999", "C", "tag")), list));
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[0], QStringLiteral("TrackName="));
    EXPECT_EQ(list[3], QStringLiteral("Year=1999"));
}

TEST_F(Id3Test, V1MissingGivesFalseAndEmptyList)
{
    // A file one byte short of a block, a block with magic "TAB", and a block at the start instead
    // of the end.
    const QList<QByteArray> files = {QByteArray(127, 'x'), Audio + V1Block("T", "A", "B", "1999", "C", "TAB"),
                                     V1Block("T", "A", "B", "1999", "C") + Audio};
    for (const QByteArray& bytes : files) {
        QStringList list{QStringLiteral("old")};
        EXPECT_FALSE(ReadId3v1Tags(Write(bytes), list));
        // Every false return also clears the list, even though it held "old".
        EXPECT_TRUE(list.isEmpty());
    }
    QStringList list{QStringLiteral("old")};
    EXPECT_FALSE(ReadId3v1Tags(Dir.filePath(QStringLiteral("missing.mp3")), list));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(Id3Test, HeaderGivesTagEndAndStandsAtFirstFrame)
{
    // The frame is 15 bytes: 4 for the id, 4 for the size, 2 flag bytes and a 5-byte body.
    const QByteArray frame = Frame(3, "TIT2", QByteArray("\0Song", 5));
    // Version 3 extended header: its size counts the 6 bytes after the size field.
    const QByteArray ext = BigEndian(6, 4) + QByteArray(6, '\0');
    QByteArray data = Tag(3, frame, ext) + Audio;
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    qint64 tagEnd = 0;
    int version = 0;
    ASSERT_TRUE(ReadId3v2Header(buf, tagEnd, version));
    EXPECT_EQ(version, 3);
    // 10 header bytes + 10 extended + 15 frame + 16 padding = 51, the offset where the audio
    // starts.
    EXPECT_EQ(tagEnd, 10 + ext.size() + frame.size() + 16);
    // The device must stand past the extended header, right at the first frame id.
    EXPECT_EQ(buf.read(4), QByteArray("TIT2"));

    // Version 4: a synchsafe size that counts the whole extended header.
    data = Tag(4, frame, Synchsafe(6) + QByteArray(2, '\0')) + Audio;
    QBuffer buf4(&data);
    buf4.open(QIODevice::ReadOnly);
    ASSERT_TRUE(ReadId3v2Header(buf4, tagEnd, version));
    // Here the size 6 covers the whole 6-byte extended header, unlike version 3, and the reader
    // must still land on the frame.
    EXPECT_EQ(buf4.read(4), QByteArray("TIT2"));
}

TEST_F(Id3Test, HeaderRejectsOtherVersionsAfterSettingThem)
{
    // Version and tag end are filled in before the version is rejected, so the caller still learns
    // where the tag ends.
    for (int v : {1, 5}) {
        QByteArray data = Tag(v, Frame(3, "APIC", PictureBody(3, "image/png", Png())));
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        qint64 tagEnd = 0;
        int version = 0;
        EXPECT_FALSE(ReadId3v2Header(buf, tagEnd, version));
        EXPECT_EQ(version, v);
        // Tag adds no audio here, so the tag end equals the whole buffer size.
        EXPECT_EQ(tagEnd, data.size());
    }
}

// One picture case: Name becomes the test name, Found is the expected return of LoadId3Picture,
// and Size the image size expected when it is true.
struct TPictureCase {
    const char* Name;
    QByteArray Bytes;
    bool Found;
    QSize Size;
};

class Id3Picture : public Id3Test, public testing::WithParamInterface<TPictureCase> {};

// Runs every case of both suites; when a picture is expected, its size and a BGR888 pixel format
// are checked, whatever the encoded format was.
TEST_P(Id3Picture, FindsTheFirstPicture)
{
    const TPictureCase& c = GetParam();
    TBitmap bmp;
    EXPECT_EQ(LoadId3Picture(Write(c.Bytes), bmp), c.Found);
    if (!c.Found) return;
    EXPECT_EQ(bmp.Image.size(), c.Size);
    EXPECT_EQ(bmp.Image.format(), QImage::Format_BGR888);
}

// A 15-byte title frame placed before a picture frame, so the reader must step over it.
const QByteArray Title3 = Frame(3, "TIT2", QByteArray("\0Song", 5));
// Read as a plain big-endian number the same four bytes give 0x148 = 328 instead of 200, so this
// frame checks that version 4 frame sizes are decoded as synchsafe.
const QByteArray Text4 = Frame(4, "TXXX", QByteArray(200, 'x')); // 200 = synchsafe 00 00 01 48

// Version 2 ids, lower-case frame ids and MIME types in any case are accepted; GifEndsTheSearch
// expects false although a JPEG follows, so only the first picture frame is tried, and undecodable
// or empty image data also gives false.
INSTANTIATE_TEST_SUITE_P(
    Id3, Id3Picture,
    testing::Values(
        TPictureCase{"V22PicJpg", Tag(2, Frame(2, "TT2", QByteArray("\0S", 2)) + Frame(2, "PIC", PictureBody(2, "JPG", Jpeg()))) + Audio, true, {8, 8}},
        TPictureCase{"V22PicPngLower", Tag(2, Frame(2, "PIC", PictureBody(2, "png", Png()))) + Audio, true, {4, 3}},
        TPictureCase{"V23ExtendedHeader", Tag(3, Title3 + Frame(3, "APIC", PictureBody(3, "image/png", Png())), BigEndian(6, 4) + QByteArray(6, '\0')) + Audio, true, {4, 3}},
        TPictureCase{"V23Utf16Description", Tag(3, Frame(3, "APIC", PictureBody(3, "image/jpeg", Jpeg(), 1, QByteArray::fromHex("fffe43006f00760065007200")))) + Audio, true, {8, 8}},
        TPictureCase{"V24SynchsafeSizes", Tag(4, Text4 + Frame(4, "APIC", PictureBody(4, "image/png", Png()))) + Audio, true, {4, 3}},
        TPictureCase{"V24ExtendedHeader", Tag(4, Frame(4, "APIC", PictureBody(4, "image/PNG", Png())), Synchsafe(6) + QByteArray(2, '\0')) + Audio, true, {4, 3}},
        TPictureCase{"LowerCaseFrameId", Tag(3, Frame(3, "apic", PictureBody(3, "image/png", Png()))) + Audio, true, {4, 3}},
        TPictureCase{"GifEndsTheSearch", Tag(3, Frame(3, "APIC", PictureBody(3, "image/gif", "GIF89a")) + Frame(3, "APIC", PictureBody(3, "image/jpeg", Jpeg()))) + Audio, false, {}},
        TPictureCase{"PaddingFirst", Tag(3, {}) + Audio, false, {}},
        TPictureCase{"NoTag", Audio, false, {}},
        TPictureCase{"Version5", Tag(5, Frame(3, "APIC", PictureBody(3, "image/png", Png()))), false, {}},
        TPictureCase{"UndecodablePicture", Tag(3, Frame(3, "APIC", PictureBody(3, "image/png", "not a png"))) + Audio, false, {}},
        TPictureCase{"EmptyPictureData", Tag(3, Frame(3, "APIC", PictureBody(3, "image/png", {}))) + Audio, false, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Damaged tags: each must end with false, inside the tag and the file, without hanging.
INSTANTIATE_TEST_SUITE_P(
    Corrupt, Id3Picture,
    testing::Values(
        // A version 3 size with the top bit set: read as signed it would step backwards for ever.
        TPictureCase{"NegativeLookingSize", Tag(3, Frame(3, "TIT2", "abcd", 0xFFFFFFF6) + Frame(3, "APIC", PictureBody(3, "image/png", Png()))) + Audio, false, {}},
        TPictureCase{"HugeSize", Tag(3, Frame(3, "TIT2", "abcd", 0x80000000) + Frame(3, "APIC", PictureBody(3, "image/png", Png()))), false, {}},
        TPictureCase{"PictureSizePastTheEnd", Tag(3, Frame(3, "APIC", PictureBody(3, "image/png", Png()), 100000), {}, 0), false, {}},
        TPictureCase{"PictureSizePastTheTag", Tag(3, Frame(3, "APIC", PictureBody(3, "image/png", Png()), Png().size() + 200), {}, 0) + Png() + Audio, false, {}},
        TPictureCase{"TagSizePastTheEnd", QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + Frame(3, "TIT2", "ab", 5000), false, {}},
        TPictureCase{"TruncatedFrameHeader", QByteArray("ID3\x03\0\0\0\0\0\x14" "API", 13), false, {}},
        TPictureCase{"ExtendedHeaderPastTheTag", Tag(3, Frame(3, "APIC", PictureBody(3, "image/png", Png())), BigEndian(0x7FFFFFF0, 4)), false, {}},
        TPictureCase{"V4ExtendedHeaderTooSmall", Tag(4, Frame(4, "APIC", PictureBody(4, "image/png", Png())), Synchsafe(0)), false, {}},
        TPictureCase{"DescriptionWithoutEnd", Tag(3, Frame(3, "APIC", QByteArray("\0image/png\0\3", 12) + QByteArray(40, 'd'))) + QByteArray(1, '\0') + Png(), false, {}},
        TPictureCase{"MimeWithoutEnd", Tag(3, Frame(3, "APIC", QByteArray(1, '\0') + QByteArray(20, 'm'))), false, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Id3Test, MissingFileGivesFalse)
{
    TBitmap bmp;
    // A missing file gives false and leaves the bitmap empty.
    EXPECT_FALSE(LoadId3Picture(Dir.filePath(QStringLiteral("none.mp3")), bmp));
    EXPECT_TRUE(bmp.Empty());
}

TEST_F(Id3Test, EveryDamagedByteEndsCleanly)
{
    const QByteArray good = Tag(3, Title3 + Frame(3, "APIC", PictureBody(3, "image/png", Png(), 1, QByteArray::fromHex("fffe4300"))),
                                BigEndian(6, 4) + QByteArray(6, '\0')) + Audio.left(16);
    // The tag's bytes before the image data: the total less the 16 audio bytes and the PNG, so the
    // image itself is never damaged.
    const qsizetype tagBytes = good.size() - 16 - Png().size();
    for (qsizetype i = 0; i < tagBytes; ++i) {
        // Each byte gets 0, 0x7f and 0xff in turn; the results are ignored, as the test only needs
        // every call to return.
        for (char v : {'\x00', '\x7f', '\xff'}) {
            QByteArray bad = good;
            bad[i] = v;
            TBitmap bmp;
            LoadId3Picture(Write(bad), bmp);
        }
    }
    TBitmap bmp;
    // The undamaged tag, with an extended header and a UTF-16 description, must still load.
    EXPECT_TRUE(LoadId3Picture(Write(good), bmp));
}
