/*
 * Tests the manager of image-decoding plug-ins against a folder of small test plug-ins. It checks
 * which files the manager keeps and in what order, and which plug-in it picks by a file's first
 * bytes. It also checks how LoadPicture turns a plug-in's DIB into a BGR888 bitmap, and which DIB
 * headers DibToBitmap refuses. Dib builds pictures in the test plug-ins' TSTIMG container, with
 * PackRows packing padded rows. The SpiPlugins fixture creates a fresh manager per test and calls
 * each kept plug-in's exported TestReset before the test body.
 */
#include "spiunit.h"

#include "TBitmap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The test plug-ins built beside this suite (tests/foundation/spi/testdecoder.c):
// a_decoder.spi      accepts "TSTIMG", pattern "*.tst;*.tstimg", has a settings dialog
// b_altdecoder.SPI   accepts "TSTIMG" and "ALTIMG", gives no pattern or description
// c_archive.spi      reports "00AM": not an image import plug-in
// d_noget.spi        lacks GetPicture
// e_broken.spi       not a shared object;  f_folder.spi  a folder;  readme.txt  no plug-in

namespace {

// The plug-in folder comes from the MT_SPI_TEST_DIR build definition.
const QString kPluginDir = QStringLiteral(MT_SPI_TEST_DIR);

// Appends the low bytes of v, lowest first: v = 0x1234 with bytes = 2 appends 0x34 then 0x12.
void AppendLE(QByteArray& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A colour-table entry in DIB order: blue, green, red, then a zero byte.
QByteArray Quad(int r, int g, int b)
{
    QByteArray q;
    q.append(static_cast<char>(b)).append(static_cast<char>(g)).append(static_cast<char>(r)).append('\0');
    return q;
}

/** The fields of a DIB as the TSTIMG format carries them. */
struct Dib {
    int BitCount = 24;
    uint32_t Compression = SPI_BI_RGB;
    int32_t Width = 0;
    int32_t Height = 0;
    uint32_t SizeImage = 0;
    uint32_t ClrUsed = 0;
    QByteArray Extra; // colour table or masks
    QByteArray Bits;

    // The 40-byte info header holds, in order: size 40, width, height, one plane, bit count,
    // compression, image size, 8 zero bytes for the two resolutions, colours used, and zero
    // important colours. Extra follows it.
    QByteArray Info() const
    {
        QByteArray info;
        AppendLE(info, 40, 4);
        AppendLE(info, static_cast<uint32_t>(Width), 4);
        AppendLE(info, static_cast<uint32_t>(Height), 4);
        AppendLE(info, 1, 2);
        AppendLE(info, static_cast<uint32_t>(BitCount), 2);
        AppendLE(info, Compression, 4);
        AppendLE(info, SizeImage, 4);
        AppendLE(info, 0, 8);
        AppendLE(info, ClrUsed, 4);
        AppendLE(info, 0, 4);
        return info + Extra;
    }
    // The magic is written without its terminating zero. Eight little-endian fields follow, 30
    // bytes in all, so "TSTIMG" gives a 36-byte head. Extra and Bits come last, and the head
    // carries both their lengths.
    QByteArray File(const char* magic = "TSTIMG") const
    {
        QByteArray f(magic);
        AppendLE(f, static_cast<uint32_t>(BitCount), 2);
        AppendLE(f, Compression, 4);
        AppendLE(f, static_cast<uint32_t>(Width), 4);
        AppendLE(f, static_cast<uint32_t>(Height), 4);
        AppendLE(f, SizeImage, 4);
        AppendLE(f, ClrUsed, 4);
        AppendLE(f, static_cast<uint32_t>(Extra.size()), 4);
        AppendLE(f, static_cast<uint32_t>(Bits.size()), 4);
        return f + Extra + Bits;
    }
};

/** DIB rows of raw pixel values (top row first in values), padded to 4 bytes. */
QByteArray PackRows(int bpp, int width, int height, bool topDown, const std::function<uint32_t(int, int)>& value)
{
    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12
    // bytes, and 9 pixels at 4 bits give 8.
    const int stride = (width * bpp + 31) / 32 * 4;
    QByteArray rows;
    for (int r = 0; r < height; ++r) {
        // Bottom-up files store the last picture row first, so stored row r holds picture row
        // height - 1 - r; value() is always asked in picture rows.
        const int y = topDown ? r : height - 1 - r;
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const uint32_t v = value(x, y);
            if (bpp < 8) {
                const int perByte = 8 / bpp;
                // Sub-byte pixels fill each byte from its high bits: at 4 bits pixel 0 is shifted
                // by 4 and pixel 1 by 0; at 1 bit pixel 0 lands in bit 7.
                row[x / perByte] = static_cast<char>(row[x / perByte] | (v << (8 - bpp * (x % perByte + 1))));
            } else {
                // Wider pixels are written lowest byte first, so 0xFF0000 at 24 bits is stored as
                // 00 00 FF: blue, green, red.
                for (int i = 0; i < bpp / 8; ++i) row[x * (bpp / 8) + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
            }
        }
        rows += row;
    }
    return rows;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Looks up a symbol exported by the plug-in through its Module handle and casts it to the function
// type F.
template <typename F>
F Hook(const TSpiPlugin* p, const char* name)
{
    return reinterpret_cast<F>(dlsym(p->Module, name));
}

// With RTLD_NOLOAD, dlopen returns a handle only for a library that is already loaded, and never
// loads it. The dlclose drops the reference that a successful dlopen added, so the check leaves
// the load count unchanged.
bool IsLoaded(const QString& fileName)
{
    void* h = dlopen(QFile::encodeName(kPluginDir + QLatin1Char('/') + fileName).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

class SpiPlugins : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        manager = std::make_unique<TSpiManager>(kPluginDir);
        // Only a_decoder.spi and b_altdecoder.SPI count as image plug-ins; every other folder
        // entry is rejected.
        ASSERT_EQ(manager->Plugins.size(), 2);
        for (TSpiPlugin* p : manager->Plugins) Hook<void (*)()>(p, "TestReset")();
    }
    // A failed write is recorded as a test failure, but the path is still returned.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    // The list follows folder name order, so index 0 is a_decoder.spi and index 1 is
    // b_altdecoder.SPI.
    TSpiPlugin* A() const { return manager->Plugins.at(0); }
    TSpiPlugin* B() const { return manager->Plugins.at(1); }
    static int ProbeCount(const TSpiPlugin* p) { return Hook<int32_t (*)()>(p, "TestProbeCount")(); }

    QTemporaryDir dir;
    std::unique_ptr<TSpiManager> manager;
};

// A small picture whose rows all differ, in 24 bits.
Dib SmallPicture(bool topDown)
{
    Dib d;
    d.Width = 3;
    d.Height = topDown ? -2 : 2;
    // The pixel value is 0x102030 * (x + 1) + y. At x = 2, y = 1 that gives 0x306091, read back
    // below as red 0x30, green 0x60, blue 0x91. A negative height marks the rows as top-down.
    d.Bits = PackRows(24, 3, 2, topDown, [](int x, int y) { return static_cast<uint32_t>(0x102030 * (x + 1) + y); });
    return d;
}

} // namespace

TEST_F(SpiPlugins, FolderScanKeepsImportPluginsInNameOrder)
{
    // The manager appends a slash to the folder it was given.
    EXPECT_EQ(manager->Folder, kPluginDir + QLatin1Char('/'));
    EXPECT_EQ(A()->FileName, QStringLiteral("a_decoder.spi"));
    EXPECT_EQ(A()->Pattern, QStringLiteral("*.tst;*.tstimg"));
    EXPECT_EQ(A()->Description, QStringLiteral("TSTIMG picture"));
    EXPECT_NE(A()->ConfigurationDlg, nullptr);
    EXPECT_NE(A()->GetPictureInfo, nullptr);
    // The upper-case extension is a plug-in too; without pattern and settings dialog it is still kept.
    EXPECT_EQ(B()->FileName, QStringLiteral("b_altdecoder.SPI"));
    EXPECT_EQ(B()->Pattern, QString());
    EXPECT_EQ(B()->Description, QString());
    EXPECT_EQ(B()->ConfigurationDlg, nullptr);
}

TEST_F(SpiPlugins, FolderWithTrailingSlashIsKeptAsIs)
{
    // A folder already ending in a slash gets no second one.
    TSpiManager m(kPluginDir + QLatin1Char('/'));
    EXPECT_EQ(m.Folder, kPluginDir + QLatin1Char('/'));
    EXPECT_EQ(m.Plugins.size(), 2);
}

TEST_F(SpiPlugins, RejectedPluginsAreUnloadedAndKeptOnesUntilDestruction)
{
    // Both were loaded to be examined, then released when rejected.
    EXPECT_FALSE(IsLoaded(QStringLiteral("c_archive.spi")));
    EXPECT_FALSE(IsLoaded(QStringLiteral("d_noget.spi")));
    EXPECT_TRUE(IsLoaded(QStringLiteral("a_decoder.spi")));
    // Destroying the manager releases the plug-ins it kept.
    manager.reset();
    EXPECT_FALSE(IsLoaded(QStringLiteral("a_decoder.spi")));
    EXPECT_FALSE(IsLoaded(QStringLiteral("b_altdecoder.SPI")));
}

TEST(SpiManagerEmpty, MissingOrEmptyFolderGivesNoPluginsAndNoError)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.filePath(QStringLiteral("pic.tst"));
    ASSERT_TRUE(WriteFile(file, SmallPicture(false).File()));
    // An empty name, a folder that does not exist, a folder holding only a picture, and a path to
    // a file.
    const QString folders[] = {QString(), tmp.filePath(QStringLiteral("missing")), tmp.path(), file};
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        TSpiManager m(folder);
        EXPECT_TRUE(m.Plugins.isEmpty());
        EXPECT_FALSE(m.IsSupportedExt(QStringLiteral("tst")));
        EXPECT_EQ(m.FindPlugin(file), nullptr);
        TBitmap bmp;
        EXPECT_FALSE(m.LoadPicture(file, &bmp, nullptr));
    }
    // An empty folder name is not given a slash.
    EXPECT_EQ(TSpiManager(QString()).Folder, QString());
}

TEST_F(SpiPlugins, IsSupportedExtLooksForTheDottedExtensionInPatterns)
{
    // The extension gets a leading dot when it lacks one and is looked for, ignoring case, inside
    // the pattern texts. "st" becomes ".st", which "*.tst;*.tstimg" does not contain. An empty
    // extension or a lone dot is refused, even though the pattern holds a dot.
    const struct {
        const char* ext;
        bool expected;
    } cases[] = {
        {"tst", true}, {".tst", true}, {".TST", true}, {"TSTIMG", true},
        {".ts", true}, // containment, not a whole pattern
        {"jpg", false}, {".", false}, {"", false}, {"st", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager->IsSupportedExt(QString::fromLatin1(c.ext)), c.expected) << c.ext;
}

TEST_F(SpiPlugins, FindPluginChoosesByFirstBytesInListOrder)
{
    // Both accept TSTIMG: the first in folder order wins, whatever the extension.
    EXPECT_EQ(manager->FindPlugin(Write(QStringLiteral("x.dat"), SmallPicture(false).File())), A());
    // Only the plug-in without a pattern accepts ALTIMG.
    EXPECT_EQ(manager->FindPlugin(Write(QStringLiteral("y.tst"), SmallPicture(false).File("ALTIMG"))), B());
    EXPECT_EQ(manager->FindPlugin(Write(QStringLiteral("z.tst"), QByteArray("GIF89a..."))), nullptr);
    // A was asked about all three files, but B only about the two that A refused: the first
    // plug-in to accept ends the search.
    EXPECT_EQ(ProbeCount(A()), 3);
    EXPECT_EQ(ProbeCount(B()), 2);
    EXPECT_EQ(manager->FindPlugin(dir.filePath(QStringLiteral("missing.tst"))), nullptr);
}

TEST_F(SpiPlugins, EmptyFileAsksNoPlugin)
{
    // A zero-length file is offered to no plug-in, so neither probe count moves.
    EXPECT_EQ(manager->FindPlugin(Write(QStringLiteral("empty.tst"), QByteArray())), nullptr);
    EXPECT_EQ(ProbeCount(A()), 0);
    EXPECT_EQ(ProbeCount(B()), 0);
}

TEST_F(SpiPlugins, ShortFileIsOfferedZeroPaddedWithItsUtf8Name)
{
    // The non-ASCII name checks how the file name reaches the plug-in. The 10 bytes are fewer than
    // a probe block.
    const QString path = Write(QStringLiteral("画像.tst"), QByteArray("TSTIMGabcd"));
    EXPECT_EQ(manager->FindPlugin(path), A());
    const auto* probe = Hook<const unsigned char* (*)()>(A(), "TestLastProbe")();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(probe), 10), QByteArray("TSTIMGabcd"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(probe) + 10, SPI_PROBE_SIZE - 10), QByteArray(SPI_PROBE_SIZE - 10, '\0'));
    EXPECT_EQ(QByteArray(Hook<const char* (*)()>(A(), "TestLastName")()), path.toUtf8());
}

TEST_F(SpiPlugins, LoadPictureWithChosenOrGivenPlugin)
{
    const QString path = Write(QStringLiteral("写真.tst"), SmallPicture(false).File());
    // With null the manager picks A by probing; B, which also accepts TSTIMG, is then given
    // directly.
    for (TSpiPlugin* given : {static_cast<TSpiPlugin*>(nullptr), B()}) {
        TBitmap bmp;
        ASSERT_TRUE(manager->LoadPicture(path, &bmp, given));
        ASSERT_EQ(bmp.Image.format(), QImage::Format_BGR888);
        ASSERT_EQ(bmp.Image.size(), QSize(3, 2));
        // The file stores its rows bottom-up. So (0, 0) holding the first row's first value shows
        // the rows were put back in picture order.
        EXPECT_EQ(bmp.Image.pixel(0, 0), qRgb(0x10, 0x20, 0x30));
        EXPECT_EQ(bmp.Image.pixel(2, 1), qRgb(0x30, 0x60, 0x91));
    }
}

TEST_F(SpiPlugins, LoadPictureFailuresGiveFalse)
{
    TBitmap bmp;
    // not a picture any plug-in accepts
    EXPECT_FALSE(manager->LoadPicture(Write(QStringLiteral("a.tst"), QByteArray("plain text")), &bmp, nullptr));
    // the plug-in's GetPicture fails on a truncated file
    EXPECT_FALSE(manager->LoadPicture(Write(QStringLiteral("b.tst"), QByteArray("TSTIMG\x18")), &bmp, nullptr));
    // a missing file with a given plug-in
    EXPECT_FALSE(manager->LoadPicture(dir.filePath(QStringLiteral("missing.tst")), &bmp, A()));
    // the rows the plug-in allocated are one row short of what the header describes
    Dib shortRows = SmallPicture(false);
    // At 30 pixels of 24 bits a row takes (720 + 31) / 32 * 4 = 92 bytes, and the header names
    // three rows.
    shortRows.Width = 30;
    shortRows.Height = 3;
    shortRows.Bits = QByteArray(92, 'x');
    EXPECT_FALSE(manager->LoadPicture(Write(QStringLiteral("c.tst"), shortRows.File()), &bmp, nullptr));
    // a record of another manager is not called
    TSpiManager other(kPluginDir);
    EXPECT_FALSE(manager->LoadPicture(Write(QStringLiteral("d.tst"), SmallPicture(false).File()), &bmp, other.Plugins.at(0)));
    // None of the failures wrote into the bitmap.
    EXPECT_TRUE(bmp.Empty());
}

// ---- decoding of every bit depth and row order ----

namespace {

// One bit depth to decode. Raw and Expected pair up by index, and Extra holds the colour table or
// the bitfield masks.
struct DepthCase {
    const char* Name;
    int BitCount;
    uint32_t Compression;
    uint32_t ClrUsed;
    QByteArray Extra;
    std::vector<uint32_t> Raw; // pixel values as the DIB stores them
    std::vector<QRgb> Expected; // the colour each gives
};

// Red, green and blue masks as three little-endian 4-byte words, in the order they follow the
// header.
QByteArray Masks(uint32_t r, uint32_t g, uint32_t b)
{
    QByteArray m;
    AppendLE(m, r, 4);
    AppendLE(m, g, 4);
    AppendLE(m, b, 4);
    return m;
}

// Entry i is red i, green 255 - i, blue i / 2, so entry 200 is (200, 55, 100), as the 8-bit case
// expects.
QByteArray GreyRamp()
{
    QByteArray p;
    for (int i = 0; i < 256; ++i) p += Quad(i, 255 - i, i / 2);
    return p;
}

// The 16-bit expectations widen each channel by repeating its top bits. 0x4210 holds 16 in every
// 5-bit channel, giving 16 << 3 | 16 >> 2 = 132. In 5-6-5, 0x8410 has a 6-bit green of 32, giving
// 32 << 2 | 32 >> 4 = 130. The top bit of 0x8001 lies outside 5-5-5, leaving blue 1, which gives
// 8. In the 32-bit case the top byte 0xAB is not part of the colour.
std::vector<DepthCase> DepthCases()
{
    return {
        {"Bpp1", 1, SPI_BI_RGB, 2, Quad(10, 20, 30) + Quad(200, 150, 100), {0, 1}, {qRgb(10, 20, 30), qRgb(200, 150, 100)}},
        {"Bpp4", 4, SPI_BI_RGB, 6,
         Quad(0, 0, 0) + Quad(255, 0, 0) + Quad(0, 255, 0) + Quad(0, 0, 255) + Quad(255, 255, 255) + Quad(1, 2, 3),
         {0, 1, 2, 3, 4, 5},
         {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(1, 2, 3)}},
        {"Bpp8", 8, SPI_BI_RGB, 0, GreyRamp(), {0, 200, 255}, {qRgb(0, 255, 0), qRgb(200, 55, 100), qRgb(255, 0, 127)}},
        {"Bpp16RGB555", 16, SPI_BI_RGB, 0, {}, {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x4210, 0x8001},
         {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(132, 132, 132),
          qRgb(0, 0, 8)}},
        {"Bpp16Bitfields565", 16, SPI_BI_BITFIELDS, 0, Masks(0xF800, 0x07E0, 0x001F), {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410},
         {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(132, 130, 132)}},
        {"Bpp24", 24, SPI_BI_RGB, 0, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456},
         {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0x12, 0x34, 0x56)}},
        {"Bpp32", 32, SPI_BI_RGB, 0, {}, {0xAB123456, 0x00FF0000, 0xFF0000FF},
         {qRgb(0x12, 0x34, 0x56), qRgb(255, 0, 0), qRgb(0, 0, 255)}},
        {"Bpp32Bitfields", 32, SPI_BI_BITFIELDS, 0, Masks(0x000000FF, 0x0000FF00, 0x00FF0000), {0x00563412, 0xFF0000FF},
         {qRgb(0x12, 0x34, 0x56), qRgb(255, 0, 0)}},
    };
}

// Each row differs from the others, so a wrong row order shows: entry (x / (y + 1)) % count.
size_t EntryAt(int x, int y, size_t count) { return static_cast<size_t>(x / (y + 1)) % count; }

// The parameter pairs an index into DepthCases with the top-down flag.
class SpiDepths : public SpiPlugins, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

} // namespace

TEST_P(SpiDepths, DecodesPixelExact)
{
    const DepthCase c = DepthCases().at(static_cast<size_t>(std::get<0>(GetParam())));
    const bool topDown = std::get<1>(GetParam());
    const int width = 9, height = 3; // 9 pixels: rows cross byte boundaries and need padding
    Dib d;
    d.BitCount = c.BitCount;
    d.Compression = c.Compression;
    d.ClrUsed = c.ClrUsed;
    d.Width = width;
    d.Height = topDown ? -height : height;
    d.Extra = c.Extra;
    // EntryAt makes the rows differ. With four entries, row 0 takes x % 4 and row 1 takes (x / 2)
    // % 4, so at x = 5 row 0 gives entry 1 and row 1 gives entry 2.
    d.Bits = PackRows(c.BitCount, width, height, topDown, [&](int x, int y) { return c.Raw[EntryAt(x, y, c.Raw.size())]; });
    // SizeImage is set to the exact length of the packed rows.
    d.SizeImage = static_cast<uint32_t>(d.Bits.size());

    TBitmap bmp;
    ASSERT_TRUE(manager->LoadPicture(Write(QStringLiteral("p.tst"), d.File()), &bmp, nullptr));
    ASSERT_EQ(bmp.Image.format(), QImage::Format_BGR888);
    ASSERT_EQ(bmp.Image.size(), QSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(bmp.Image.pixel(x, y), c.Expected[EntryAt(x, y, c.Expected.size())]) << x << "," << y;
}

// One instance per case and row order, named from both, such as Bpp8TopDown.
INSTANTIATE_TEST_SUITE_P(AllDepths, SpiDepths,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(DepthCases().size())), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             return std::string(DepthCases().at(static_cast<size_t>(std::get<0>(info.param))).Name) +
                                    (std::get<1>(info.param) ? "TopDown" : "BottomUp");
                         });

// ---- checks of the header before any row is read ----

TEST(SpiDib, RefusesInsaneOrShortDibs)
{
    // 4 pixels of 24 bits make 12-byte rows, so two rows need exactly the 24 bytes given.
    const auto good = [] {
        Dib d;
        d.Width = 4;
        d.Height = 2;
        d.Bits = QByteArray(24, '\0');
        return d;
    };
    // Each case changes one thing in the good DIB. "rows short" leaves 23 of the 24 bytes, and
    // "size of rows short" names 12 image bytes where 24 are needed. The short table has one
    // entry, where 8 bits with zero colours used call for 256.
    const struct {
        const char* name;
        std::function<void(Dib&)> change;
    } cases[] = {
        {"zero width", [](Dib& d) { d.Width = 0; }},
        {"negative width", [](Dib& d) { d.Width = -4; }},
        {"zero height", [](Dib& d) { d.Height = 0; }},
        {"too wide", [](Dib& d) { d.Width = 40000; }},
        {"too high top-down", [](Dib& d) { d.Height = -40000; }},
        {"lowest height", [](Dib& d) { d.Height = INT32_MIN; }},
        {"2 bits", [](Dib& d) { d.BitCount = 2; }},
        {"0 bits", [](Dib& d) { d.BitCount = 0; }},
        {"run-length", [](Dib& d) { d.BitCount = 8; d.Compression = 1; d.Extra = GreyRamp(); d.Bits = QByteArray(8, '\0'); }},
        {"bitfields at 24 bits", [](Dib& d) { d.Compression = SPI_BI_BITFIELDS; d.Extra = Masks(0xFF0000, 0xFF00, 0xFF); }},
        {"bitfields without masks", [](Dib& d) { d.BitCount = 16; d.Compression = SPI_BI_BITFIELDS; d.Bits = QByteArray(16, '\0'); }},
        {"colour table short", [](Dib& d) { d.BitCount = 8; d.Extra = Quad(1, 2, 3); d.Bits = QByteArray(8, '\0'); }},
        {"rows short", [](Dib& d) { d.Bits = QByteArray(23, '\0'); }},
        {"size of rows short", [](Dib& d) { d.SizeImage = 12; }},
    };
    {
        // The unchanged DIB is accepted, so each refusal below comes from its one change.
        Dib d = good();
        const QByteArray info = d.Info();
        TBitmap bmp;
        ASSERT_TRUE(DibToBitmap(info.constData(), static_cast<size_t>(info.size()), d.Bits.constData(),
                                static_cast<size_t>(d.Bits.size()), &bmp));
    }
    for (const auto& c : cases) {
        Dib d = good();
        c.change(d);
        const QByteArray info = d.Info();
        TBitmap bmp;
        EXPECT_FALSE(DibToBitmap(info.constData(), static_cast<size_t>(info.size()), d.Bits.constData(),
                                 static_cast<size_t>(d.Bits.size()), &bmp))
            << c.name;
        EXPECT_TRUE(bmp.Empty()) << c.name;
    }
    const QByteArray header = good().Info();
    TBitmap bmp;
    // 39 bytes cannot hold the 40-byte header.
    EXPECT_FALSE(DibToBitmap(header.constData(), 39, good().Bits.constData(), 24, &bmp)) << "header cut short";
}

TEST(SpiDib, LargerHeaderCarriesItsMasks)
{
    // A 108-byte header with 5-6-5 masks at offset 40 and no table after it.
    Dib d;
    d.BitCount = 16;
    d.Compression = SPI_BI_BITFIELDS;
    d.Width = 1;
    d.Height = 1;
    d.Bits = QByteArray("\x00\xF8\x00\x00", 4); // red
    QByteArray info = d.Info();
    // The size field now names a 108-byte header instead of 40.
    qToLittleEndian<uint32_t>(108, info.data());
    // The masks sit at bytes 40 to 51, right after the 40-byte fields, and zeros fill to 108. No
    // colour table follows.
    info += Masks(0xF800, 0x07E0, 0x001F) + QByteArray(108 - 52, '\0');
    TBitmap bmp;
    // The bytes 0x00 0xF8 read little-endian are 0xF800, full red in 5-6-5; the 2-byte row is
    // padded to 4.
    ASSERT_TRUE(DibToBitmap(info.constData(), static_cast<size_t>(info.size()), d.Bits.constData(), 4, &bmp));
    EXPECT_EQ(bmp.Image.pixel(0, 0), qRgb(255, 0, 0));
}
