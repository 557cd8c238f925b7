/*
 * Tests the link info functions: which insertable items a link offers, the text each item gives,
 * the extension of a link, and the file chooser filter lists. LinkTargets makes a temporary folder
 * with a sub folder that holds the document path. Relative links such as "../x" therefore find
 * targets written at the top of the temporary folder. Mp3WithTag and Page build target files byte
 * by byte in a chosen encoding. LinkInfoText returns nullopt when nothing would be inserted.
 */
#include "LinkInfo.h"

#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using enum TLinkInfoItem;

// These four items follow the kind-specific ones for every link, even an empty one, as the last
// case of the menu test shows.
const QList<TLinkInfoItem> Always = {Separator, FullPath, FileName, BaseName};

QByteArray Padded(const QByteArray& bytes, int width)
{
    // The true argument truncates as well as pads, so each field is exactly width bytes: "1999"
    // stays 4 bytes, and a 40-byte title would be cut to 30.
    return bytes.leftJustified(width, '\0', true);
}

/** An MP3 stand-in: some audio bytes and an ID3v1 block at the end. */
QByteArray Mp3WithTag(const QString& track, const QString& artist, const QString& album, const QByteArray& year,
                      const QString& comment)
{
    const auto cp = [](const QString& s) { return EncodeWith(s, TextEncoding::CP932); };
    // The tag block is 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes. It follows 300 filler bytes, so
    // it ends the file, and the text fields are CP932 while the year goes in as raw bytes.
    return QByteArray(300, '\x55') + "TAG" + Padded(cp(track), 30) + Padded(cp(artist), 30) + Padded(cp(album), 30) +
           Padded(year, 4) + Padded(cp(comment), 30) + '\x0C';
}

/** The linked files of a document folder, made by the test. */
class LinkTargets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test when the temporary folder could not be made.
        ASSERT_TRUE(Dir.isValid());
        QDir(Dir.path()).mkdir(QStringLiteral("sub"));
        // Only the path is needed; the document file itself is never written.
        Doc = Dir.filePath(QStringLiteral("sub/doc.mtd"));
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = Dir.filePath(name);
        QFile f(path);
        // EXPECT is used because ASSERT may only appear in functions returning void, and Write
        // returns the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QList<TLinkInfoItem> Shown(const QString& link) const { return LinkInfoShownItems(link, Doc); }
    std::optional<QString> Text(TLinkInfoItem item, const QString& link) const { return LinkInfoText(item, link, Doc); }

    QTemporaryDir Dir;
    QString Doc; // the document the links belong to, one folder below the targets
};

const QString JaTitle = QStringLiteral(u"日本語のタイトル");
const QString JaDescription = QStringLiteral(u"説明の文");

QByteArray Page(const QByteArray& charsetMeta, const QString& title, const QString& description, TextEncoding enc)
{
    // The charset meta goes in unchanged and only the title and description are encoded, so the
    // keywords stay plain ASCII in every encoding.
    return "<!DOCTYPE html>\n<html><head>\n" + charsetMeta + "\n<title>" + EncodeWith(title, enc) +
           "</title>\n<meta name=\"Description\" content=\"" + EncodeWith(description, enc) +
           "\">\n<meta name=\"keywords\" content=\"mind, map\">\n</head><body>body</body></html>\n";
}

} // namespace

TEST(LinkInfoMenu, ItemsKeepTheirOrderNamesCaptionsAndTags)
{
    const auto items = LinkInfoMenuItems();
    ASSERT_EQ(items.size(), 14u);
    QStringList names;
    for (size_t i = 0; i < items.size(); ++i) {
        // Each item's enum value must equal its place in the list, so the enum doubles as a menu
        // index.
        EXPECT_EQ(static_cast<size_t>(items[i].Item), i);
        names << QString::fromUtf16(items[i].Name);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("PopGetTitItem"), QStringLiteral("PopGetDscItem"),
                                  QStringLiteral("PopGetKeyItem"), QStringLiteral("PopGetTopItem"),
                                  QStringLiteral("PopGetTrakItem"), QStringLiteral("PopGetArtistItem"),
                                  QStringLiteral("PopGetAlbumItem"), QStringLiteral("PopGetYearItem"),
                                  QStringLiteral("PopGetComItem"), QStringLiteral("PopGetPageItem"), QStringLiteral("N1"),
                                  QStringLiteral("PopGetPathItem"), QStringLiteral("PopGetFileItem"),
                                  QStringLiteral("PopGetNameItem")}));
    EXPECT_EQ(QString::fromUtf16(items[0].Caption), QStringLiteral(u"タイトル (&T)"));
    EXPECT_EQ(QString::fromUtf16(items[3].Caption), QStringLiteral(u"有用そうな最初の行 (&F)"));
    EXPECT_EQ(QString::fromUtf16(items[13].Caption), QStringLiteral(u"拡張子を除いたファイル名 (&M)"));
    // The separator and the last three items carry -1, and the others carry the tags listed here
    // in menu order.
    const int tags[] = {0, 0, 1, 0, 0, 1, 2, 3, 4, 0, -1, -1, -1, -1};
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].Tag, tags[i]) << i;
}

TEST_F(LinkTargets, MenuShowsTheItemsOfTheLinkKind)
{
    Write(QStringLiteral("page.HTML"), Page("", QStringLiteral("t"), QStringLiteral("d"), TextEncoding::CP932));
    Write(QStringLiteral("notes.txt"), "\r\nfirst\r\n");
    Write(QStringLiteral("other.MTD"), "[General]\r\n");
    Write(QStringLiteral("other.mtd"), "[General]\r\n");
    Write(QStringLiteral("binary.dat"), QByteArray("\x00\x01\x02", 3));
    Write(QStringLiteral("song.mp3"), Mp3WithTag(QStringLiteral("a"), {}, {}, {}, {}));
    struct TCase {
        QString Link;
        QList<TLinkInfoItem> Kind;
    };
    // The cases show that page.HTML gives page items despite the capitals, while other.MTD gives
    // nothing and other.mtd gives a top line. A bare notes.txt is looked for beside the document,
    // where it does not exist. A help file link offers a title without the file existing.
    const TCase cases[] = {
        {QStringLiteral("../page.HTML"), {Title, Description, Keywords}},
        {Dir.filePath(QStringLiteral("page.HTML")), {Title, Description, Keywords}},
        {QStringLiteral("http://example.com/index.shtml"), {Title, Description, Keywords}},
        {QStringLiteral("../notes.txt"), {TopLine}},
        {QStringLiteral("..\\notes.txt"), {TopLine}},
        {QStringLiteral("notes.txt"), {}}, // not beside the document
        {QStringLiteral("../other.MTD"), {}},
        {QStringLiteral("../other.mtd"), {TopLine}},
        {QStringLiteral("../binary.dat"), {}},
        {QStringLiteral("../manual.HLP"), {Title}},
        {QStringLiteral("../song.mp3"), {Mp3Track, Mp3Artist, Mp3Album, Mp3Year, Mp3Comment}},
        {QStringLiteral("OneNote:///C:\\Notes\\A.one#P&section-id=x"), {PageName}},
        {QStringLiteral("https://example.com/"), {}},
        {QString(), {}},
    };
    // Each expectation is the kind's items followed by Always, and the link is printed on failure.
    for (const TCase& c : cases) EXPECT_EQ(Shown(c.Link), c.Kind + Always) << c.Link.toStdString();
}

TEST_F(LinkTargets, Utf8PageGivesTitleAndMetaData)
{
    Write(QStringLiteral("u.html"), Page("<meta charset=\"UTF-8\">", JaTitle, JaDescription, TextEncoding::Utf8));
    EXPECT_EQ(Text(Title, QStringLiteral("../u.html")), JaTitle);
    EXPECT_EQ(Text(Description, QStringLiteral("../u.html")), JaDescription);
    EXPECT_EQ(Text(Keywords, QStringLiteral("../u.html")), QStringLiteral("mind, map"));
}

TEST_F(LinkTargets, JapaneseCodePagePagesGiveTheirTitles)
{
    struct TCase {
        const char* Charset;
        TextEncoding Encoding;
    };
    for (const TCase& c : {TCase{"EUC-JP", TextEncoding::EucJP}, TCase{"ISO-2022-JP", TextEncoding::Iso2022JP}}) {
        const QByteArray meta =
            QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + c.Charset + "\">";
        // Every round overwrites j.htm and uses its absolute path; only the meta charset and the
        // byte encoding differ between rounds.
        const QString link = Write(QStringLiteral("j.htm"), Page(meta, JaTitle, JaDescription, c.Encoding));
        EXPECT_EQ(Text(Title, link), JaTitle) << c.Charset;
        EXPECT_EQ(Text(Description, link), JaDescription) << c.Charset;
    }
}

TEST_F(LinkTargets, PageWithoutTheValueOrWithoutHeadInsertsNothing)
{
    // An empty value, a page without head, a missing file and an http link all insert nothing,
    // even though an http page link does offer these items in the menu.
    Write(QStringLiteral("bare.html"), "<html><head><meta name=keywords content=\"\"></head></html>");
    Write(QStringLiteral("headless.html"), "<html><title>t</title><meta name=description content=d>");
    for (const TLinkInfoItem item : {Title, Description, Keywords}) {
        EXPECT_EQ(Text(item, QStringLiteral("../bare.html")), std::nullopt);
        EXPECT_EQ(Text(item, QStringLiteral("../headless.html")), std::nullopt);
        EXPECT_EQ(Text(item, QStringLiteral("../missing.html")), std::nullopt);
        EXPECT_EQ(Text(item, QStringLiteral("http://example.com/a.html")), std::nullopt);
    }
}

TEST_F(LinkTargets, UnreadablePageInsertsNothing)
{
    // A link to a file whose reading fails, as a locked page does.
    const QString link = Dir.filePath(QStringLiteral("locked.html"));
    // A symbolic link to /proc/self/mem passes as a regular file yet fails to read; where either
    // cannot be had, the test is skipped.
    if (!QFile::link(QStringLiteral("/proc/self/mem"), link) || !QFileInfo(link).isFile()) GTEST_SKIP();
    EXPECT_EQ(Text(Title, link), std::nullopt);
    EXPECT_EQ(Text(Description, link), std::nullopt);
}

TEST_F(LinkTargets, HelpFileTitleComesFromItsContentsFileInAnyCase)
{
    Write(QStringLiteral("Guide.hlp"), "?_");
    // The contents file differs from the help file only in the case of its extension, and the
    // title comes from its ":Title" line.
    Write(QStringLiteral("Guide.Cnt"), ":Base Guide.hlp\r\n" + EncodeWith(QStringLiteral(u":Title 操作ガイド"), TextEncoding::CP932) + "\r\n");
    EXPECT_EQ(Text(Title, QStringLiteral("../Guide.hlp")), QStringLiteral(u"操作ガイド"));
    EXPECT_EQ(Text(Title, QStringLiteral("../Other.hlp")), std::nullopt);
}

TEST_F(LinkTargets, Mp3ItemsReadTheId3v1Fields)
{
    Write(QStringLiteral("song.mp3"), Mp3WithTag(QStringLiteral(u"曲名"), QStringLiteral("Artist"), QStringLiteral(u"アルバム"),
                                                 "1999", QString()));
    const QString link = QStringLiteral("../song.mp3");
    EXPECT_EQ(Text(Mp3Track, link), QStringLiteral(u"曲名"));
    EXPECT_EQ(Text(Mp3Artist, link), QStringLiteral("Artist"));
    EXPECT_EQ(Text(Mp3Album, link), QStringLiteral(u"アルバム"));
    EXPECT_EQ(Text(Mp3Year, link), QStringLiteral("1999"));
    EXPECT_EQ(Text(Mp3Comment, link), std::nullopt); // empty value

    // Four hundred filler bytes with no "TAG" block give no track.
    Write(QStringLiteral("untagged.mp3"), QByteArray(400, '\x55'));
    EXPECT_EQ(Text(Mp3Track, QStringLiteral("../untagged.mp3")), std::nullopt);
}

TEST_F(LinkTargets, TopLineSkipsEmptyAndRulerLines)
{
    // An empty line, a line of spaces and a line of 40 '=' are passed over, and the first real
    // line is given trimmed.
    Write(QStringLiteral("memo.txt"), "\r\n   \r\n" + QByteArray(40, '=') + "\r\n" +
                                          EncodeWith(QStringLiteral(u"  会議のメモ  "), TextEncoding::CP932) + "\r\nrest\r\n");
    Write(QStringLiteral("blank.txt"), "\r\n\r\n");
    EXPECT_EQ(Text(TopLine, QStringLiteral("../memo.txt")), QStringLiteral(u"会議のメモ"));
    EXPECT_EQ(Text(TopLine, QStringLiteral("../blank.txt")), std::nullopt);
    EXPECT_EQ(Text(TopLine, QStringLiteral("../none.txt")), std::nullopt);
}

TEST_F(LinkTargets, OneNoteLinkGivesPagePathAndNames)
{
    const QString link = QStringLiteral("onenote:///C:\\Notes\\Sec%20A.one#Page%201&section-id=x");
    // The page name keeps its percent escapes, while the path loses the scheme and has %20
    // decoded. The menu test shows "OneNote" in capitals is recognised too.
    EXPECT_EQ(Text(PageName, link), QStringLiteral("Page%201"));
    EXPECT_EQ(Text(FullPath, link), QStringLiteral("C:\\Notes\\Sec A.one"));
    EXPECT_EQ(Text(FileName, link), QStringLiteral("Sec A.one"));
    EXPECT_EQ(Text(BaseName, link), QStringLiteral("Sec A"));
    // A page name is inserted even when empty; other links have none.
    EXPECT_EQ(Text(PageName, QStringLiteral("onenote:///C:\\Notes\\Sec.one")), QString());
    // A '#' in a link that is not onenote gives no page name.
    EXPECT_EQ(Text(PageName, QStringLiteral("../x.one#p")), std::nullopt);
}

TEST_F(LinkTargets, FileNameItemsUseTheLinkAsTyped)
{
    struct TCase {
        QString Link;
        QString Path;
        QString File;
        QString Name;
    };
    const TCase cases[] = {
        {QStringLiteral("../img/a.png"), Dir.filePath(QStringLiteral("img/a.png")), QStringLiteral("a.png"), QStringLiteral("a")},
        {QStringLiteral("..\\img\\a.png"), Dir.filePath(QStringLiteral("img/a.png")), QStringLiteral("a.png"), QStringLiteral("a")},
        {QStringLiteral("/data/arch.tar.gz"), QStringLiteral("/data/arch.tar.gz"), QStringLiteral("arch.tar.gz"), QStringLiteral("arch.tar")},
        {QStringLiteral("C:\\dir.x\\README"), QStringLiteral("C:\\dir.x\\README"), QStringLiteral("README"), QStringLiteral("README")},
        {QStringLiteral("https://example.com/a/b.html"), QStringLiteral("https://example.com/a/b.html"), QStringLiteral("b.html"), QStringLiteral("b")},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Text(FullPath, c.Link), c.Path) << c.Link.toStdString();
        EXPECT_EQ(Text(FileName, c.Link), c.File) << c.Link.toStdString();
        EXPECT_EQ(Text(BaseName, c.Link), c.Name) << c.Link.toStdString();
    }
    // An empty link inserts nothing for any of the four items, the separator included.
    for (const TLinkInfoItem item : {FullPath, FileName, BaseName, Separator})
        EXPECT_EQ(Text(item, QString()), std::nullopt);
}

TEST(LinkFileExt, TakesTheExtensionOfTheFileNameOnly)
{
    EXPECT_EQ(LinkFileExt(QStringLiteral("/a/page.HTML")), QStringLiteral(".HTML"));
    // Dots in folder names are ignored with either separator, and only the last dot of the name
    // counts.
    EXPECT_EQ(LinkFileExt(QStringLiteral("/a.b/page")), QString());
    EXPECT_EQ(LinkFileExt(QStringLiteral("C:\\a.b\\page")), QString());
    EXPECT_EQ(LinkFileExt(QStringLiteral("x.tar.gz")), QStringLiteral(".gz"));
    EXPECT_EQ(LinkFileExt(QString()), QString());
}

TEST(FileChooserFilters, ImageFilterHasOneEntryPerPluginWithAPattern)
{
    TSpiPlugin named, unnamed, patternless;
    named.Description = QStringLiteral("Test picture");
    named.Pattern = QStringLiteral("*.tpx;*.tpy");
    unnamed.Pattern = QStringLiteral("*.abc");
    patternless.Description = QStringLiteral("no pattern");
    // The plugin without a pattern is dropped. With seven built-in entries, two plugins and four
    // more, there are 13, and the unnamed plugin keeps an empty description.
    const QList<TFileFilter> filters = ImageChooserFilters(TSpiList{&named, &patternless, &unnamed});
    ASSERT_EQ(filters.size(), 9 + 4);
    EXPECT_EQ(filters[7], (TFileFilter{QStringLiteral("Test picture"), QStringLiteral("*.tpx;*.tpy")}));
    EXPECT_EQ(filters[8], (TFileFilter{QString(), QStringLiteral("*.abc")}));
    // FilterString joins each description and pattern with '|', so the unnamed plugin shows as
    // "||*.abc".
    EXPECT_TRUE(FilterString(filters).startsWith(
        QStringLiteral(u"ビットマップ (*.bmp)|*.bmp|JPEGファイル(*.JPG)|*.JPG;*.JPE;*.JPEG|PNGファイル(*.PNG)|*.PNG|"
                       u"GIFファイル(*.GIF)|*.GIF|メタファイル(*.WMF;*.EMF)|*.WMF;*.EMF|アイコン (*.ico)|*.ico|"
                       u"MP3ファイル(*.MP3)|*.MP3|Test picture|*.tpx;*.tpy||*.abc|")));
}

TEST(FileChooserFilters, ImageFilterReadsTheLoadedPlugins)
{
    // The global SpiManager must start unset. Without it the list has 7 + 4 entries, and one
    // loaded plugin makes 8 + 4 with its pattern at index 7.
    ASSERT_EQ(SpiManager, nullptr);
    EXPECT_EQ(ImageChooserFilters().size(), 7 + 4);
    TSpiManager manager{QString()};
    TSpiPlugin plugin;
    plugin.Pattern = QStringLiteral("*.q");
    manager.Plugins.append(&plugin);
    SpiManager = &manager;
    const QList<TFileFilter> filters = ImageChooserFilters();
    manager.Plugins.clear(); // the record is the test's, not the manager's
    SpiManager = nullptr;
    ASSERT_EQ(filters.size(), 8 + 4);
    EXPECT_EQ(filters[7].Pattern, QStringLiteral("*.q"));
}

TEST(FileChooserFilters, ImageFilterOffersTheCodecsFurtherFormatsLast)
{
    const QList<TFileFilter> filters = ImageChooserFilters(TSpiList());
    // With no plugins, indices 7 to 10 are TIFF, HD Photo, RAW and all images; removeDuplicates
    // returning 0 shows no pattern appears twice in the last one.
    ASSERT_EQ(filters.size(), 11);
    EXPECT_EQ(filters[7], (TFileFilter{QStringLiteral(u"TIFFファイル(*.TIF)"), QStringLiteral("*.TIF;*.TIFF")}));
    EXPECT_EQ(filters[8].Description, QStringLiteral(u"HD Photoファイル(*.WDP;*.HDP)"));
    EXPECT_EQ(filters[9].Description, QStringLiteral(u"RAWファイル"));
    for (const char* raw : {"*.NEF", "*.CR2", "*.DNG", "*.ARW", "*.ORF", "*.RAF", "*.RW2"})
        EXPECT_TRUE(filters[9].Pattern.split(u';').contains(QString::fromLatin1(raw))) << raw;
    QStringList all = filters[10].Pattern.split(u';');
    EXPECT_EQ(filters[10].Description, QStringLiteral(u"すべての画像ファイル"));
    for (const char* ext : {"*.bmp", "*.jpg", "*.png", "*.gif", "*.tif", "*.hdp", "*.wmf", "*.emf", "*.nef", "*.dng"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(ext))) << ext;
    EXPECT_EQ(all.removeDuplicates(), 0);
}

TEST(FileChooserFilters, LinkFilterAndQtForms)
{
    EXPECT_EQ(FilterString(LinkChooserFilters()),
              QStringLiteral(u"データファイル(*.MTD)|*.MTD|テキスト|*.txt|HTML文書|*.htm*|その他 (*.*)|*.*"));
    // Qt forms put the patterns after the description in parentheses with case variants added.
    // "*.*" becomes "*", and an empty description leaves no leading space.
    EXPECT_EQ(QtNameFilters(LinkChooserFilters()),
              (QStringList{QStringLiteral(u"データファイル(*.MTD) (*.MTD *.mtd)"), QStringLiteral(u"テキスト (*.txt *.TXT)"),
                           QStringLiteral(u"HTML文書 (*.htm* *.HTM*)"), QStringLiteral(u"その他 (*.*) (*)")}));
    EXPECT_EQ(QtNameFilters(ImageChooserFilters(TSpiList()))[1],
              QStringLiteral(u"JPEGファイル(*.JPG) (*.JPG *.jpg *.JPE *.jpe *.JPEG *.jpeg)"));
    // "*.abc; *.Def" is split and trimmed, and each pattern is followed by its other cases without
    // repeats: *.abc *.ABC then *.Def *.def *.DEF.
    EXPECT_EQ(QtNameFilters({{QString(), QStringLiteral("*.abc; *.Def")}}),
              QStringList{QStringLiteral("(*.abc *.ABC *.Def *.def *.DEF)")});
}

TEST(FileChooserFilters, ImageFilterIndexFollowsTheLinkExtension)
{
    struct TCase {
        const char16_t* Link;
        int Index;
    };
    // Indices count from 1 over the first seven entries. An unknown or missing extension gives 1,
    // and only an empty link gives the default passed in, 5.
    const TCase cases[] = {
        {u"a.bmp", 1}, {u"a.JPEG", 2}, {u"a.jpe", 2}, {u"../p.png", 3}, {u"g.GIF", 4}, {u"m.emf", 5}, {u"m.WMF", 5},
        {u"i.ico", 6}, {u"s.mp3", 7}, {u"x.tif", 1}, {u"noext", 1}, {u"", 5},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ImageFilterIndexFor(QString::fromUtf16(c.Link), 5), c.Index) << QString::fromUtf16(c.Link).toStdString();
}

TEST(FileChooserFilters, MetafilesTickTransparencyAndFoldersAreRemembered)
{
    // Only the two metafile extensions tick transparency, in either case.
    EXPECT_TRUE(ImageChoiceIsTransparent(QStringLiteral("../a.EMF")));
    EXPECT_TRUE(ImageChoiceIsTransparent(QStringLiteral("a.wmf")));
    EXPECT_FALSE(ImageChoiceIsTransparent(QStringLiteral("a.png")));
    EXPECT_EQ(ChosenFileFolder(QStringLiteral("/home/u/pics/a.png")), QStringLiteral("/home/u/pics"));
    // A file at the root keeps "/" as its folder rather than an empty string.
    EXPECT_EQ(ChosenFileFolder(QStringLiteral("/a.png")), QStringLiteral("/"));
}
