/*
 * Tests the rules that decide whether a file extension is in a dot-separated list, whether a link
 * names an existing document, and how link paths are expanded against a document's folder and made
 * relative to it. Each test runs a table of cases and reports the failing input with each
 * mismatch. The document-link test builds real files, a folder and symbolic links in a temporary
 * directory, because that check looks at the file system. The path tests cover POSIX paths and
 * Windows forms, and the last test checks that making a path relative and then expanding it gives
 * the path back.
 */
#include "Userfunc_link.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

/** A link operation's input, document path and expected result. */
struct LinkCase {
    // doc is the document's path; an empty one or one with no folder stands for an untitled
    // document.
    QString in, doc, out;
};

// Takes a plain function pointer so that ExpandLinkPath and RelativeLinkPath can share the same
// table format.
void ExpectLinks(QString (*operation)(const QString&, const QString&), std::initializer_list<LinkCase> cases)
{
    for (const LinkCase& c : cases)
        EXPECT_EQ(operation(c.in, c.doc), c.out) << c.in.toStdString() << " at " << c.doc.toStdString();
}

TEST(LinkRules, ExtInList)
{
    struct Case { QString ext, list; bool in; };
    // The cases show the matching rules. Entries are compared whole, so ".jp" misses ".jpg". Case
    // is ignored letter by letter, so "STRAßE" finds "straße", but "SS" is not folded into "ß". A
    // leading or trailing dot is optional on either side. Only a lone "*" or ".*" matches every
    // extension, and never an empty one or ".".
    const Case cases[] = {
        {QString(), u"*"_s, false},
        {u"."_s, u"*"_s, false},
        {u".jpg"_s, QString(), false},
        {u".x"_s, u"*"_s, true},
        {u"x"_s, u".*"_s, true},
        {u".jpg"_s, u".bmp.jpg.png"_s, true},
        {u"JPG"_s, u".bmp.jpg.png"_s, true},
        {u".jp"_s, u".bmp.jpg.png"_s, false},
        {u".png"_s, u"bmp.jpg.png."_s, true},
        {u".bmp"_s, u"bmp.jpg.png"_s, true},
        {u".tar.gz"_s, u".zip.tar.gz"_s, true},
        {u".tar"_s, u".zip.tar.gz"_s, true},
        {u".STRAßE"_s, u".straße.x"_s, true},
        {u".SS"_s, u".ß"_s, false},
        {u".x"_s, u"**"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtInList(c.ext, c.list), c.in) << c.ext.toStdString() << " in " << c.list.toStdString();
}

TEST(LinkRules, IsDocLinkNeedsAnExistingDocumentFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // The name with "#" inside lets a test tell a real file apart from a name followed by an
    // anchor.
    for (const QString& name : {u"plan.mtd"_s, u"note.txt"_s, u"a.MTD#b.MTD"_s}) {
        QFile f(root + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder with the document extension must not count as a document.
    ASSERT_TRUE(QDir(root).mkpath(u"folder.MTD"_s));
    // A symbolic link to an existing document counts as one.
    ASSERT_TRUE(QFile::link(root + u"/plan.mtd"_s, root + u"/alias.MTD"_s));
    // A symbolic link whose target does not exist must not count.
    ASSERT_TRUE(QFile::link(root + u"/gone.MTD"_s, root + u"/broken.MTD"_s));

    struct Case { QString link; bool doc; };
    const Case cases[] = {
        {root + u"/plan.mtd"_s, true},
        {root + u"/plan.mtd#12"_s, true},
        {root + u"/plan.mtd#x.MTD#3"_s, false},  // only the last ".MTD#" is cut
        {root + u"/a.MTD#b.MTD#7"_s, true},
        {root + u"/a.MTD#b.MTD"_s, false}, // read as "a.MTD" with an anchor
        {root + u"/alias.MTD#1"_s, true},
        {root + u"/broken.MTD"_s, false},
        {root + u"/missing.MTD"_s, false},
        {root + u"/note.txt"_s, false},
        {root + u"/folder.MTD"_s, false},
        {u"#12"_s, false},
        {QString(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDocLink(c.link), c.doc) << c.link.toStdString();
}

TEST(LinkRules, ExpandLinkPathOnThisSystem)
{
    // A relative link resolves against the document's folder, with "\" read as "/". Steps above
    // the root are kept, as in "/../x.jpg". Links that are already rooted, drive and UNC paths,
    // URLs with a scheme in any case, and anchors come back unchanged.
    ExpectLinks(ExpandLinkPath, {
        {QString(), u"/a/c/doc.MTD"_s, QString()},
        {u"x.jpg"_s, u"/a/c/doc.MTD"_s, u"/a/c/x.jpg"_s},
        {u"d/x.jpg"_s, u"/a/c/doc.MTD"_s, u"/a/c/d/x.jpg"_s},
        {u"../b/x.jpg"_s, u"/a/c/doc.MTD"_s, u"/a/b/x.jpg"_s},
        {u"../../x.jpg"_s, u"/a/c/doc.MTD"_s, u"/x.jpg"_s},
        {u"../../../x.jpg"_s, u"/a/c/doc.MTD"_s, u"/../x.jpg"_s},
        {u"x.jpg"_s, u"/doc.MTD"_s, u"/x.jpg"_s},
        // Links written on Windows keep working.
        {u"..\\b\\x.jpg"_s, u"/a/c/doc.MTD"_s, u"/a/b/x.jpg"_s},
        {u"d\\e\\x.jpg"_s, u"/a/c/doc.MTD"_s, u"/a/c/d/e/x.jpg"_s},
        // Rooted links, URLs and anchors stay as they are.
        {u"/p/x.jpg"_s, u"/a/c/doc.MTD"_s, u"/p/x.jpg"_s},
        {u"C:\\p\\x.jpg"_s, u"/a/c/doc.MTD"_s, u"C:\\p\\x.jpg"_s},
        {u"\\\\srv\\share\\x.jpg"_s, u"/a/c/doc.MTD"_s, u"\\\\srv\\share\\x.jpg"_s},
        {u"\\p\\x.jpg"_s, u"/a/c/doc.MTD"_s, u"\\p\\x.jpg"_s},
        {u"HTTP://example.com/x"_s, u"/a/c/doc.MTD"_s, u"HTTP://example.com/x"_s},
        {u"https://example.com/x"_s, u"/a/c/doc.MTD"_s, u"https://example.com/x"_s},
        {u"Mailto:me@example.com"_s, u"/a/c/doc.MTD"_s, u"Mailto:me@example.com"_s},
        {u"onenote:///page"_s, u"/a/c/doc.MTD"_s, u"onenote:///page"_s},
        {u"#12"_s, u"/a/c/doc.MTD"_s, u"#12"_s},
        // An untitled document has no folder.
        {u"x.jpg"_s, QString(), u"x.jpg"_s},
        {u"x.jpg"_s, u"doc.MTD"_s, u"x.jpg"_s},
    });
}

TEST(LinkRules, RelativeLinkPathOnThisSystem)
{
    // A path inside or below the document's folder loses the folder prefix. Otherwise one ".." is
    // added for each level up to the common parent. A path ending in "/" is left as it is.
    ExpectLinks(RelativeLinkPath, {
        {u"/a/b/x.jpg"_s, u"/a/c/doc.MTD"_s, u"../b/x.jpg"_s},
        {u"/a/c/x.jpg"_s, u"/a/c/doc.MTD"_s, u"x.jpg"_s},
        {u"/a/c/d/x.jpg"_s, u"/a/c/doc.MTD"_s, u"d/x.jpg"_s},
        {u"/x.jpg"_s, u"/a/c/doc.MTD"_s, u"../../x.jpg"_s},
        {u"/a/c"_s, u"/a/c/doc.MTD"_s, u"../c"_s},
        {u"/x.jpg"_s, u"/doc.MTD"_s, u"x.jpg"_s},
        // Folder names compare exactly on a case-sensitive file system.
        {u"/A/c/x.jpg"_s, u"/a/c/doc.MTD"_s, u"../../A/c/x.jpg"_s},
        // Unchanged: relative paths, URLs, anchors, other roots, untitled documents, the folder itself.
        {u"b/x.jpg"_s, u"/a/c/doc.MTD"_s, u"b/x.jpg"_s},
        {u"http://example.com/a/c/x"_s, u"/a/c/doc.MTD"_s, u"http://example.com/a/c/x"_s},
        {u"#5"_s, u"/a/c/doc.MTD"_s, u"#5"_s},
        {u"C:\\a\\c\\x.jpg"_s, u"/a/c/doc.MTD"_s, u"C:\\a\\c\\x.jpg"_s},
        {u"/a/c/x.jpg"_s, QString(), u"/a/c/x.jpg"_s},
        {u"/a/c/x.jpg"_s, u"doc.MTD"_s, u"/a/c/x.jpg"_s},
        {u"/a/c/"_s, u"/a/c/doc.MTD"_s, u"/a/c/"_s},
    });
}

TEST(LinkRules, WindowsFormsFollowWindowsRules)
{
    // Drive paths and UNC shares keep "\" separators. Folder names compare without regard to case,
    // but a drive letter in a different case, another drive, or a POSIX path leaves the link
    // unchanged.
    ExpectLinks(RelativeLinkPath, {
        {u"C:\\a\\b\\x.jpg"_s, u"C:\\a\\c\\doc.MTD"_s, u"..\\b\\x.jpg"_s},
        {u"C:\\a\\c\\x.jpg"_s, u"C:\\a\\c\\doc.MTD"_s, u"x.jpg"_s},
        {u"C:\\a\\c\\d\\x.jpg"_s, u"C:\\a\\c\\doc.MTD"_s, u"d\\x.jpg"_s},
        {u"C:\\x.jpg"_s, u"C:\\a\\c\\doc.MTD"_s, u"..\\..\\x.jpg"_s},
        {u"C:\\A\\C\\x.jpg"_s, u"C:\\a\\c\\doc.MTD"_s, u"x.jpg"_s},
        {u"\\\\srv\\share\\a\\x.jpg"_s, u"\\\\srv\\share\\b\\doc.MTD"_s, u"..\\a\\x.jpg"_s},
        {u"D:\\a\\c\\x.jpg"_s, u"C:\\a\\c\\doc.MTD"_s, u"D:\\a\\c\\x.jpg"_s},
        {u"c:\\a\\c\\x.jpg"_s, u"C:\\a\\c\\doc.MTD"_s, u"c:\\a\\c\\x.jpg"_s},
        {u"/a/c/x.jpg"_s, u"C:\\a\\c\\doc.MTD"_s, u"/a/c/x.jpg"_s},
    });

    EXPECT_EQ(ExpandLinkPath(u"x.jpg"_s, u"C:\\doc.MTD"_s), u"C:\\\\x.jpg"_s);
    // As on POSIX, steps above the drive root are kept rather than dropped.
    EXPECT_EQ(ExpandLinkPath(u"..\\..\\..\\x.jpg"_s, u"C:\\a\\c\\doc.MTD"_s), u"C:\\..\\x.jpg"_s);
    // For a UNC document, ".." climbs within the share.
    EXPECT_EQ(ExpandLinkPath(u"..\\b\\x.jpg"_s, u"\\\\srv\\share\\c\\doc.MTD"_s), u"\\\\srv\\share\\b\\x.jpg"_s);
}

TEST(LinkRules, RelativeThenExpandGivesThePathBack)
{
    const QString docs[] = {u"/a/c/doc.MTD"_s, u"/doc.MTD"_s, u"/home/user/notes/plan.MTD"_s};
    // These paths include folders that differ only in case, a non-ASCII name and deep nesting, so
    // each one tests a different relative form.
    const QString paths[] = {u"/a/b/x.jpg"_s,   u"/a/c/x.jpg"_s,    u"/a/c/d/x.jpg"_s,
                             u"/x.jpg"_s,       u"/A/C/x.jpg"_s,    u"/home/user/notes/img/ß.png"_s,
                             u"/home/other/y"_s, u"/a/c/d/e/f/g.txt"_s};
    for (const QString& doc : docs)
        for (const QString& path : paths) {
            const QString rel = RelativeLinkPath(path, doc);
            // For an absolute input with a titled document, the relative form is never rooted.
            EXPECT_FALSE(rel.startsWith(u'/')) << path.toStdString() << " at " << doc.toStdString();
            EXPECT_EQ(ExpandLinkPath(rel, doc), path) << rel.toStdString() << " at " << doc.toStdString();
        }

    const QString winDoc = u"C:\\a\\c\\doc.MTD"_s;
    // Only paths on the document's own drive are used, because other drives stay absolute.
    for (const QString& path : {u"C:\\a\\b\\x.jpg"_s, u"C:\\a\\c\\x.jpg"_s, u"C:\\a\\c\\d\\x.jpg"_s, u"C:\\x.jpg"_s})
        EXPECT_EQ(ExpandLinkPath(RelativeLinkPath(path, winDoc), winDoc), path) << path.toStdString();
}

} // namespace
