/*
 * Tests the readers that pull summary text out of files. They cover the head of an HTML page
 * turned into a "key=value" list, the title line of the help contents file beside a .hlp file, the
 * text-or-binary test, ruler-line detection, and the first meaningful line of a text file. The
 * fixture writes the bytes of each case into a temporary directory and hands the path to the
 * reader, so each reader is exercised through real files. Pages are built by PageHead around a
 * charset declaration and a title encoded in a chosen encoding. Results are checked exactly, or
 * through ListValue lookups by key.
 */
#include "Userfunc_html.h"

#include "CodePage.h"
#include "Errors.h"
#include "SettingsTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own QTemporaryDir, so the names written by one test never meet another test's
// files.
class HtmlHeadFiles : public ::testing::Test {
protected:
    // Returns the full path inside Dir, so the result can be passed straight to the reader under
    // test.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = Dir.filePath(name);
        WriteFileBytes(path, bytes);
        return path;
    }
    // A path inside Dir that no test writes, for the not-found cases.
    QString Missing() const { return Dir.filePath(QStringLiteral("missing.html")); }

    QTemporaryDir Dir;
};

// Non-ASCII on purpose: a page decoded in the wrong encoding gives a different title, and the
// equality checks fail.
const QString JaTitle = QStringLiteral(u"日本語のページ");

// Puts metaCharset on its own line before the title and ends the head with "</head>"; an empty
// metaCharset gives a page with no charset declaration at all.
QByteArray PageHead(const QByteArray& metaCharset, const QByteArray& title)
{
    return "<html>\r\n<head>\r\n" + metaCharset + "\r\n<title>" + title + "</title>\r\n</head>\r\n<body>x</body></html>\r\n";
}

} // namespace

// One GetTagAttr case; an empty Expected means the attribute was not found.
struct TTagAttrCase {
    const char16_t* Text;
    const char16_t* Tag;
    const char16_t* Attr;
    const char16_t* Expected;
};

TEST(GetTagAttr, ReadsAttributesByTheTagReaderRules)
{
    // Tag and attribute names match in any letter case, and spaces around "=" are allowed. Single
    // quotes do not quote, so the value stops at the blank and gives "'my". Double quotes keep a
    // ">" inside the value. An earlier tag of another name is passed over.
    const TTagAttrCase cases[] = {
        {u"<META NAME=\"description\" CONTENT=\"a page\">", u"META", u"CONTENT", u"a page"},
        {u"<meta name = \"keywords\">", u"META", u"NAME", u"keywords"},
        {u"<meta name='my page' content=x>", u"META", u"NAME", u"'my"},
        {u"<meta name=plain>", u"meta", u"name", u"plain"},
        {u"<meta content=\"a > b\" name=n>", u"META", u"CONTENT", u"a > b"},
        // Only a blank ends a tag name: after a tab the tag is "meta\tname".
        {u"<meta\tname=x>", u"META", u"NAME", u""},
        // An attribute without a value merges into the next one's name.
        {u"<meta defer name=x>", u"META", u"NAME", u""},
        {u"<meta defer name=x>", u"META", u"defer name", u"x"},
        {u"<link name=a><meta name=b>", u"META", u"NAME", u"b"},
        {u"<meta http-equiv=\"Content-Type\">", u"META", u"NAME", u""},
        {u"no tags at all", u"META", u"NAME", u""},
    };
    for (const TTagAttrCase& c : cases) {
        // On failure the input text is streamed, so a failing row can be told apart.
        EXPECT_EQ(GetTagAttr(QString::fromUtf16(c.Text), QString::fromUtf16(c.Tag), QString::fromUtf16(c.Attr)),
                  QString::fromUtf16(c.Expected))
            << QString::fromUtf16(c.Text).toStdString();
    }
}

// With UTF-8 declared, the title comes back whole, and the list holds exactly the charset entry
// followed by the title entry.
TEST_F(HtmlHeadFiles, Utf8PageWithCharsetAttributeIsReReadAsUtf8)
{
    QStringList list;
    const QString path = Write(QStringLiteral("u.html"), PageHead("<meta charset=\"UTF-8\">", JaTitle.toUtf8()));
    // True here means the head end was found and the list was filled.
    ASSERT_TRUE(ReadHtmlHeadInfo(path, list));
    EXPECT_EQ(list, (QStringList{QStringLiteral("charset=UTF-8"), QStringLiteral("title=") + JaTitle}));
}

TEST_F(HtmlHeadFiles, UnquotedCharsetValuesAreRead)
{
    struct TCase {
        QByteArray Meta;
        QString Charset;
    };
    // An unquoted value ends at "/", ">" or a blank, and single quotes are stripped here, unlike
    // in GetTagAttr. A charset inside a content value is found after ";" with or without a space.
    const TCase cases[] = {
        {"<meta charset=utf-8>", QStringLiteral("utf-8")},
        {"<meta charset=utf-8/>", QStringLiteral("utf-8")},
        {"<meta charset = 'UTF-8' />", QStringLiteral("UTF-8")},
        {"<meta http-equiv=Content-Type content=text/html;charset=UTF-8>", QStringLiteral("UTF-8")},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">", QStringLiteral("UTF-8")},
    };
    for (const TCase& c : cases) {
        QStringList list;
        ASSERT_TRUE(ReadHtmlHeadInfo(Write(QStringLiteral("c.html"), PageHead(c.Meta, JaTitle.toUtf8())), list));
        // ListValue returns the value of the entry with the given key.
        EXPECT_EQ(ListValue(list, QStringLiteral("charset")), c.Charset) << c.Meta.toStdString();
        EXPECT_EQ(ListValue(list, QStringLiteral("title")), JaTitle) << c.Meta.toStdString();
    }
}

TEST_F(HtmlHeadFiles, JapaneseCodePagesDeclaredByHttpEquivAreReRead)
{
    struct TCase {
        const char* Charset;
        TextEncoding Encoding;
    };
    // The lower-case "euc-jp" case shows the charset name matches in any case, while the list
    // keeps the spelling as written.
    for (const TCase& c : {TCase{"EUC-JP", TextEncoding::EucJP}, TCase{"ISO-2022-JP", TextEncoding::Iso2022JP},
                           TCase{"euc-jp", TextEncoding::EucJP}}) {
        const QByteArray meta = QByteArray("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=") + c.Charset + "\">";
        const QByteArray page = PageHead(meta, EncodeWith(JaTitle, c.Encoding));
        // Guards the test's meaning: if the default decoding already gave the right text, the
        // re-read would go unchecked.
        ASSERT_NE(DecodeText(page), DecodeWith(page, c.Encoding)); // the first reading alone would garble it
        QStringList list;
        ASSERT_TRUE(ReadHtmlHeadInfo(Write(QStringLiteral("j.html"), page), list));
        // The charset entry keeps the declared spelling, and the title is decoded in the declared
        // encoding.
        EXPECT_EQ(list, (QStringList{QStringLiteral("charset=") + QLatin1String(c.Charset), QStringLiteral("title=") + JaTitle}));
    }
}

TEST_F(HtmlHeadFiles, PageWithoutCharsetIsReadInTheSystemCodePage)
{
    QStringList list;
    // Without any declaration, the code page 932 bytes still give the title, and no charset entry
    // is added.
    ASSERT_TRUE(ReadHtmlHeadInfo(Write(QStringLiteral("s.htm"), PageHead("", EncodeWith(JaTitle, TextEncoding::CP932))), list));
    EXPECT_EQ(list, QStringList{QStringLiteral("title=") + JaTitle});
}

TEST_F(HtmlHeadFiles, MissingFileOrHeadEndGivesFalseAndAnEmptyList)
{
    // The list starts non-empty to show that a failing read clears it rather than leaving old
    // entries.
    QStringList list{QStringLiteral("old=1")};
    EXPECT_FALSE(ReadHtmlHeadInfo(Missing(), list));
    EXPECT_TRUE(list.isEmpty());
    list = QStringList{QStringLiteral("old=1")};
    // A head without "</head>" counts as failure, even though it holds a title.
    EXPECT_FALSE(ReadHtmlHeadInfo(Write(QStringLiteral("n.html"), "<html><head><title>T</title><body></body>"), list));
    EXPECT_TRUE(list.isEmpty());
    // A directory path also gives false.
    EXPECT_FALSE(ReadHtmlHeadInfo(Dir.path(), list));
}

TEST_F(HtmlHeadFiles, HeadLinesComeInOrderWithMetaNamesLowerCased)
{
    // This page covers: duplicate meta names both kept; the title kept raw, with "&amp;", inner
    // spaces and the line break kept (the lone "\n" comes back as "\r\n"); an empty content
    // skipped; a "property" meta skipped; and a meta after "</HEAD>" ignored.
    const QByteArray page =
        "<HTML><HEAD>\n<meta charset=\"Shift_JIS\">\n<META NAME=\"Description\" CONTENT=\"first\">\n"
        "<Title>  A &amp; B\nsecond line </Title>\n<meta name=\"description\" content=\"second\">\n"
        "<meta name=\"keywords\" content=\"k1, k2\"><meta name=\"robots\" content=\"\">\n"
        "<meta property=\"og:title\" content=\"x\"></HEAD><body><meta name=late content=no></body>";
    QStringList list;
    ASSERT_TRUE(ReadHtmlHeadInfo(Write(QStringLiteral("o.html"), page), list));
    EXPECT_EQ(list, (QStringList{QStringLiteral("charset=Shift_JIS"), QStringLiteral("title=  A &amp; B\r\nsecond line "),
                                 QStringLiteral("description=first"), QStringLiteral("description=second"),
                                 QStringLiteral("keywords=k1, k2")}));
    // The lookup key matches in any letter case, and the first of two duplicates wins; a missing
    // key gives a null QString.
    EXPECT_EQ(ListValue(list, QStringLiteral("DESCRIPTION")), QStringLiteral("first"));
    EXPECT_EQ(ListValue(list, QStringLiteral("author")), QString());
}

TEST_F(HtmlHeadFiles, CommentsHideTitlesButNotTheCharset)
{
    // The charset is found even inside a comment, but the title in the comment is hidden. "<!-->"
    // closes its comment at once, so the meta after it counts.
    const QByteArray page = "<head><!-- <meta charset=\"UTF-8\"> <title>hidden</title> -->"
                            "<!--> <meta name=a content=b></head>";
    QStringList list;
    ASSERT_TRUE(ReadHtmlHeadInfo(Write(QStringLiteral("c.html"), page), list));
    EXPECT_EQ(list, (QStringList{QStringLiteral("charset=UTF-8"), QStringLiteral("a=b")}));

    // A title tag with an attribute gives no title entry, and the unclosed comment hides the later
    // title, yet the read still succeeds and leaves the reused list empty.
    ASSERT_TRUE(ReadHtmlHeadInfo(Write(QStringLiteral("c2.html"), "<head><title lang=\"ja\">x</title>"
                                                                  "<!-- open <title>y</title></head>"),
                                 list));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(HtmlHeadFiles, ManyCommentsAreRemovedInOnePass)
{
    // A large head of many comments (slow when each removal moved the rest of the head), and
    // text that only forms "<!--" once a comment is gone, which stays text as in a browser.
    QByteArray page = "<head>";
    // 60,000 comments, each followed by text, make a head of well over a megabyte.
    for (int i = 0; i < 60000; ++i) page += "<!-- c" + QByteArray::number(i) + " -->x";
    // Taking the comment out of "<!<!-- gap -->--" leaves "<!--", which must not start a new
    // comment; otherwise the title and meta after it would be lost.
    page += "<!<!-- gap -->--<title>kept</title><meta name=n content=v></head>";
    QStringList list;
    // ParseHtmlHead works on the bytes directly, with no file involved.
    ASSERT_TRUE(ParseHtmlHead(page, list));
    EXPECT_EQ(list, (QStringList{QStringLiteral("title=kept"), QStringLiteral("n=v")}));
}

TEST_F(HtmlHeadFiles, CharsetWordWithoutValueGivesAnEmptyCharset)
{
    QStringList list;
    // The bare word "charset", even inside a comment, yields a charset entry with an empty value
    // ahead of the title.
    ASSERT_TRUE(ReadHtmlHeadInfo(Write(QStringLiteral("e.html"), "<head><!-- charset --><title>t</title></head>"), list));
    EXPECT_EQ(list, (QStringList{QStringLiteral("charset="), QStringLiteral("title=t")}));
}

TEST_F(HtmlHeadFiles, UnreadableFileRaises)
{
    // A file without read permission, or, where permissions do not stop this process, a link to
    // a file whose reading fails.
    const auto unreadable = [this](const QString& name) {
        const QString path = Write(name, "<head><title>t</title></head>\r\n:Title t\r\n");
        QFile::setPermissions(path, QFileDevice::Permissions());
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) return path;
        QFile::remove(path);
        // An empty result means neither way worked, and the test is skipped.
        return QFile::link(QStringLiteral("/proc/self/mem"), path) ? path : QString();
    };
    const QString page = unreadable(QStringLiteral("locked.html"));
    // "locked.CNT" is the contents file that ReadHelpTitle looks for when given "locked.hlp".
    const QString contents = unreadable(QStringLiteral("locked.CNT"));
    // isFile follows the link, so a link that points nowhere usable also skips.
    if (page.isEmpty() || contents.isEmpty() || !QFileInfo(page).isFile()) GTEST_SKIP() << "no unreadable file available";
    QStringList list;
    // Both readers turn the read failure into an EMindtesError.
    EXPECT_THROW(ReadHtmlHeadInfo(page, list), EMindtesError);
    EXPECT_THROW(ReadHelpTitle(Dir.filePath(QStringLiteral("locked.hlp"))), EMindtesError);
    // The tests of a link target's kind never raise.
    EXPECT_FALSE(IsTextFile(page));
    EXPECT_EQ(ReadTopLine(page), QString());
}

TEST_F(HtmlHeadFiles, HelpContentsFileIsFoundInAnyLetterCase)
{
    for (const QString& cnt : {QStringLiteral("x.CNT"), QStringLiteral("x.cnt"), QStringLiteral("x.Cnt"), QStringLiteral("X.cnt")}) {
        // A fresh folder per case, so only one spelling of the contents file exists at a time.
        QTemporaryDir folder;
        const QString help = folder.filePath(QStringLiteral("x.hlp"));
        QFile f(folder.filePath(cnt));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // ":title" in lower case is still a title line; the code page 932 bytes are decoded; the
        // trailing blank is kept; and the later ":Title second" is not reached.
        f.write(":Base x.hlp\r\n:title " + EncodeWith(QStringLiteral(u"ヘルプ目次 "), TextEncoding::CP932) + "\r\n:Title second\r\n");
        f.close();
        // The path returned carries the spelling found on disk, not the one derived from the .hlp
        // name.
        EXPECT_EQ(FindHelpContentsFile(help), folder.filePath(cnt)) << cnt.toStdString();
        EXPECT_EQ(ReadHelpTitle(help), QStringLiteral(u"ヘルプ目次 ")) << cnt.toStdString();
    }
}

TEST_F(HtmlHeadFiles, HelpContentsFileWithTheExactSpellingWins)
{
    // With both h.cnt and h.CNT present, the expectation below says h.CNT is the one read.
    Write(QStringLiteral("h.cnt"), ":Title lower\r\n");
    Write(QStringLiteral("h.CNT"), ":Title upper\r\n");
    EXPECT_EQ(ReadHelpTitle(Dir.filePath(QStringLiteral("h.hlp"))), QStringLiteral("upper"));
}

TEST_F(HtmlHeadFiles, HelpTitleIsEmptyWithoutContentsFileOrTitleLine)
{
    EXPECT_EQ(ReadHelpTitle(Dir.filePath(QStringLiteral("none.hlp"))), QString());
    // ":Titles" is not a title line, and a ":Title" with no text gives an empty title.
    Write(QStringLiteral("t.cnt"), ":Base t.hlp\r\n:Titles no\r\n:Title\r\n");
    EXPECT_EQ(ReadHelpTitle(Dir.filePath(QStringLiteral("t.hlp"))), QString());
    // A null path gives an empty title rather than a failure.
    EXPECT_EQ(ReadHelpTitle(QString()), QString());
}

TEST_F(HtmlHeadFiles, TextFileTestLooksAtTheFirst512Bytes)
{
    struct TCase {
        QByteArray Bytes;
        bool Text;
    };
    // The cases cover: an empty file counts as text; CR, LF and tab are allowed, as are code page
    // 932 and UTF-8 multibyte text. A UTF-16 mark with zero bytes is not text. Zero bytes after
    // the first 512 are never seen. A form feed as the 512th byte still counts against the file.
    // Escape and 0xFD fail, while 0xFC passes.
    const TCase cases[] = {
        {"", true},
        {"plain\r\n\ttabbed\n", true},
        {EncodeWith(QStringLiteral(u"日本語テキスト"), TextEncoding::CP932), true},
        {QStringLiteral(u"日本語テキスト").toUtf8(), true},
        {EncodeUtf8WithBom(QStringLiteral("bom")), true},
        {QByteArray("\xFF\xFEt\0e\0", 6), false},
        {QByteArray(512, 'a') + QByteArray(16, '\0'), true},
        {QByteArray(511, 'a') + '\x0C', false},
        {QByteArray("a\x1B" "b"), false},
        {QByteArray("a\xFD"), false},
        {QByteArray("a\xFC"), true},
    };
    int i = 0;
    for (const TCase& c : cases) {
        // Each case gets its own file name, t0, t1 and so on, so no file is rewritten.
        EXPECT_EQ(IsTextFile(Write(QStringLiteral("t%1").arg(i), c.Bytes)), c.Text) << "case " << i;
        ++i;
    }
    // A missing file and a directory are both not text.
    EXPECT_FALSE(IsTextFile(Missing()));
    EXPECT_FALSE(IsTextFile(Dir.path()));
}

TEST(IsRulerLine, RepeatedCharactersMakeARuler)
{
    struct TCase {
        QString Line;
        bool Ruler;
    };
    // One character needs 22 repeats (21 is too few). The "-=" pattern passes at 44 characters but
    // not at 40, and "+-*=" passes at 84 but not at 80. Any other text before or after the run
    // stops it being a ruler, and an empty line is not one.
    const TCase cases[] = {
        {QString(22, u'-'), true},
        {QString(21, u'-'), false},
        {QString(30, u'='), true},
        {QString(22, QChar(0x2550)), true}, // ═
        {QStringLiteral("-=").repeated(22), true},
        {QStringLiteral("-=").repeated(20), false},
        {QStringLiteral("+-*=").repeated(20), false},
        {QStringLiteral("+-*=").repeated(21), true},
        {QStringLiteral("abcde") + QString(40, u'-'), false},
        {QString(40, u'-') + QStringLiteral("abcde"), false},
        {QStringLiteral("Title"), false},
        {QString(), false},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsRulerLine(c.Line), c.Ruler) << c.Line.toStdString();
}

TEST_F(HtmlHeadFiles, TopLineSkipsEmptyAndRulerLines)
{
    struct TCase {
        QByteArray Bytes;
        QString Line;
    };
    const TCase cases[] = {
        {"\r\n" + QByteArray(30, '-') + "\r\n  Third line  \r\nfourth\r\n", QStringLiteral("Third line")},
        {"\n\n\t\n" + QByteArray(22, '=') + "\n" + QByteArray(21, '=') + "\nx\n", QString(21, u'=')},
        {QByteArray(40, '*'), QString(40, u'*')},
        {"\r\n\r\n", QString()},
        {"", QString()},
        {"\r\r" + EncodeWith(QStringLiteral(u"　最初の行"), TextEncoding::CP932) + "\r", QStringLiteral(u"　最初の行")},
        {EncodeWith(QString(25, QChar(0x2500)), TextEncoding::CP932) + "\r\nbody", QStringLiteral("body")},
        // Without a mark, UTF-8 as Linux editors write it.
        {"\n" + QString(25, QChar(0x2500)).toUtf8() + "\n" + QStringLiteral(u"課題 😀").toUtf8() + "\n", QStringLiteral(u"課題 😀")},
    };
    int i = 0;
    for (const TCase& c : cases) {
        EXPECT_EQ(ReadTopLine(Write(QStringLiteral("top%1.txt").arg(i), c.Bytes)), c.Line) << "case " << i;
        ++i;
    }
    // A missing file gives an empty line rather than an error.
    EXPECT_EQ(ReadTopLine(Missing()), QString());
}

TEST_F(HtmlHeadFiles, TopLineReadsAtMost2000BytesPerLine)
{
    const QByteArray word = "abcdefghij";
    // A 2,500-byte line comes back as its first 2,000 bytes, that is 200 repeats of the word.
    const QString path = Write(QStringLiteral("long.txt"), "\n" + word.repeated(250) + "\n");
    EXPECT_EQ(ReadTopLine(path), QString::fromLatin1(word.repeated(200)));

    // A long line is read block by block: a ruler block is skipped and the rest of the line is
    // tested on its own.
    const QString ruler = Write(QStringLiteral("ruler.txt"), QByteArray(2100, '-') + "\nafter\n");
    // The first 2,000 dashes form a ruler block and the last 100 another, so the search moves on
    // to "after".
    EXPECT_EQ(ReadTopLine(ruler), QStringLiteral("after"));
    const QString ruler2 = Write(QStringLiteral("ruler2.txt"), QByteArray(2010, '-') + "tail!\nafter\n");
    // After the first 2,000 dashes, the remaining block is 10 dashes plus "tail!", which is not a
    // ruler and is returned.
    EXPECT_EQ(ReadTopLine(ruler2), QStringLiteral("----------tail!"));
}

TEST_F(HtmlHeadFiles, TopLineOfManyEmptyLines)
{
    // Three hundred thousand empty lines must all be passed over to reach the only text.
    const QString path = Write(QStringLiteral("many.txt"), QByteArray(300000, '\n') + "found\n");
    EXPECT_EQ(ReadTopLine(path), QStringLiteral("found"));
}

TEST_F(HtmlHeadFiles, TopLineCutByTheBlockKeepsWholeUtf8Characters)
{
    // 2000 bytes end inside the 667th "━" (three bytes each): the ruler is still one, and the
    // title after a long line ends on a whole character.
    const QString ruler = Write(QStringLiteral("ruler8.txt"), QString(700, QChar(0x2501)).toUtf8() + "\n課題\n");
    EXPECT_EQ(ReadTopLine(ruler), QStringLiteral(u"課題"));
    const QString title = QStringLiteral(u"課題の表示").repeated(160);
    // 800 characters make 2,400 bytes; 2,000 / 3 leaves 666 whole characters, and the partial one
    // is dropped.
    const QString cut = ReadTopLine(Write(QStringLiteral("long8.txt"), title.toUtf8() + "\n"));
    EXPECT_EQ(cut, title.left(666));
}

// The first line follows the rule of every text file: a byte-order mark names the encoding,
// and without one the whole file, not its first bytes, decides between UTF-8 and code page 932.
TEST_F(HtmlHeadFiles, TopLineReadsTheFileInTheEncodingOfEveryTextFile)
{
    const QString title = QStringLiteral(u"課題の表 😀");
    const QString lines = QStringLiteral("\r\n") + QString(30, u'=') + QStringLiteral("\r\n") + title + QStringLiteral("\r\nmore\r\n");
    // Past the first 64 KB, so that a decision on the first bytes would see only ASCII.
    const QByteArray asciiStart = QByteArray(70000, '\n');
    // Each repeat is six UTF-16 units (a, two kanji, a surrogate pair, b), so in repeat 167 the
    // pair sits at units 999 and 1,000 counted from zero.
    const QString longLine = QStringLiteral(u"a課題😀b").repeated(300); // units 999 and 1,000 are a pair
    // A mark, two characters, then one stray byte that no UTF-16 unit completes; the expected line
    // is whatever DecodeText makes of the whole file.
    const QByteArray oddUtf16 = "\xFE\xFF" + EncodeWith(QStringLiteral("ab"), TextEncoding::Utf16BE) + "\x30";
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Line;
    };
    // The cases cover: a UTF-16 mark in either byte order decides the encoding; code page 932 is
    // found even past 64 KB of ASCII. Bytes 0x81 0xFF late in the file rule out UTF-8, so the
    // earlier UTF-8 title is read as code page 932.
    const TCase cases[] = {
        {"UTF-16 LE", "\xFF\xFE" + EncodeWith(lines, TextEncoding::Utf16LE), title},
        {"UTF-16 BE", "\xFE\xFF" + EncodeWith(lines, TextEncoding::Utf16BE), title},
        {"UTF-8 with mark", EncodeUtf8WithBom(title + QStringLiteral("\n")), title},
        {"code page 932", EncodeWith(QStringLiteral(u"課題の表"), TextEncoding::CP932), QStringLiteral(u"課題の表")},
        {"code page 932 after 64 KB of ASCII", asciiStart + EncodeWith(QStringLiteral(u"課題の表\n"), TextEncoding::CP932),
         QStringLiteral(u"課題の表")},
        // UTF-8 up to a byte far down that UTF-8 does not allow: the file is code page 932.
        {"UTF-8 bytes in a file that is not UTF-8", asciiStart + QStringLiteral(u"課題\n").toUtf8() + "\n\x81\xFF\n",
         DecodeWith(QStringLiteral(u"課題").toUtf8(), TextEncoding::CP932)},
        {"UTF-8 throughout", asciiStart + title.toUtf8() + "\n", title},
        // A line longer than the block is cut at 2,000 bytes, before a pair the cut would split.
        {"UTF-16 LE cut by the block", "\xFF\xFE" + EncodeWith(longLine, TextEncoding::Utf16LE), longLine.left(999)},
        {"UTF-16 BE of an odd length", oddUtf16, DecodeText(oddUtf16)},
    };
    int i = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The counter gives every case its own file name.
        const QString path = Write(QStringLiteral("enc%1.txt").arg(i++), c.Bytes);
        EXPECT_EQ(ReadTopLine(path), c.Line);
    }
}
