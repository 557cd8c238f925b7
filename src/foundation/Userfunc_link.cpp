/*
 * Classifies link targets and converts link paths between absolute and document-relative forms,
 * both for this system's "/" paths and for Windows drive and share forms kept from other
 * documents. RootPart and WindowsRoot decide whether a path is rooted and in which form.
 * ExpandLinkPath joins a relative link to the document's folder, using WindowsDocFolder and
 * ExpandWindows for a Windows-form document. RelativeLinkPath strips the leading folders that the
 * path and the document share. IsDocLink and ExtInList test extensions with case ignored, and only
 * IsDocLink looks at the file system.
 */
#include "Userfunc_link.h"

#include "Userfunc_text.h"

#include <QFileInfo>

namespace {

bool StartsWithAnyCase(const QString& text, std::initializer_list<QLatin1StringView> prefixes)
{
    for (const QLatin1StringView prefix : prefixes)
        if (text.startsWith(prefix, Qt::CaseInsensitive)) return true;
    return false;
}

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

QChar AsciiUpper(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 0x20) : c; }

bool SameIgnoringAsciiCase(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

/** "X:" for a drive path, "\\server\share" for a UNC path, else empty. */
QString WindowsRoot(const QString& path)
{
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == u':') return path.left(2);
    if (path.startsWith(QLatin1StringView("\\\\"))) {
        // Example: in "\\srv\share\dir\f" the share separator is at 5 and the next backslash at
        // 11, so the root is "\\srv\share". With no backslash after the server or the share, the
        // whole path is the root.
        const qsizetype shareSep = path.indexOf(u'\\', 2);
        if (shareSep < 0) return path;
        const qsizetype end = path.indexOf(u'\\', shareSep + 1);
        return end < 0 ? path : path.left(end);
    }
    return {};
}

/** The root of a rooted path: "/" for this system's paths, else the Windows root; empty when relative. */
QString RootPart(const QString& path)
{
    return path.startsWith(u'/') ? QStringLiteral("/") : WindowsRoot(path);
}

/** Folder of a Windows-form document path, the root folder of a drive keeping its backslash. */
QString WindowsDocFolder(const QString& docPath)
{
    const qsizetype p = docPath.lastIndexOf(u'\\');
    if (p < 0) return {};
    // A drive root keeps its backslash: "C:\a.mtd" gives "C:\", while "C:\x\a.mtd" gives "C:\x".
    const bool keepSep = p > 0 && (docPath[p - 1] == u':' || docPath[p - 1] == u'\\');
    return docPath.left(keepSep ? p + 1 : p);
}

QString ExpandWindows(QString link, QString folder)
{
    const QString up = QStringLiteral("..\\");
    // Each "..\" drops the last folder name while a backslash is left. Any surplus "..\" stay in
    // the link. Example: folder "C:\a\b" with "..\x" gives "C:\a\x".
    while (link.startsWith(up) && folder.contains(u'\\')) {
        folder.truncate(folder.lastIndexOf(u'\\'));
        link.remove(0, up.size());
    }
    return folder + u'\\' + link;
}

} // namespace

bool ExtInList(const QString& ext, const QString& list)
{
    // The extension "." is refused here because its dotted form is a single dot, which every list
    // contains.
    if (ext.isEmpty() || list.isEmpty() || ext == u".") return false;
    if (list == u"*" || list == u".*") return true;
    // Both sides get a dot at each end so that only whole entries match: "htm" becomes ".HTM." and
    // is found in ".HTM.HTML.", while "tml" (".TML.") is not.
    const auto dotted = [](QString s) {
        if (!s.startsWith(u'.')) s.prepend(u'.');
        if (!s.endsWith(u'.')) s.append(u'.');
        return UpperSameLength(s);
    };
    return dotted(list).contains(dotted(ext));
}

bool IsDocLink(const QString& link)
{
    if (link.isEmpty() || link.startsWith(u'#')) return false;
    QString path = link;
    // LastPos is 1-based and is applied to the upper-cased link, so the anchor is found in any
    // case. The ".MTD" part ends at p + 3: for "a.mtd#x", p is 2 and the path becomes "a.mtd".
    const int p = LastPos(QStringLiteral(".MTD#"), UpperSameLength(link));
    if (p > 0) path.truncate(p + 3);
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0) return false;
    const QString ext = path.mid(dot);
    // When the last dot is in a folder name, a separator or colon follows it, and that is not an
    // extension.
    if (ext.contains(u'/') || ext.contains(u'\\') || ext.contains(u':')) return false;
    return SameIgnoringAsciiCase(ext, QStringLiteral(".MTD")) && QFileInfo(path).isFile();
}

QString ExpandLinkPath(const QString& link, const QString& docPath)
{
    // A single leading backslash counts as rooted even though WindowsRoot does not see it.
    if (link.isEmpty() || link.startsWith(u'\\') || !RootPart(link).isEmpty()) return link;
    if (StartsWithAnyCase(link, {QLatin1StringView("http://"), QLatin1StringView("https://"),
                                 QLatin1StringView("mailto:"), QLatin1StringView("onenote:///"),
                                 QLatin1StringView("#")}))
        return link;
    if (!WindowsRoot(docPath).isEmpty()) {
        const QString folder = WindowsDocFolder(docPath);
        return folder.isEmpty() ? link : ExpandWindows(link, folder);
    }
    const qsizetype p = docPath.lastIndexOf(u'/');
    if (p < 0) return link;
    QString folder = p == 0 ? QStringLiteral("/") : docPath.left(p);
    QString rel = link;
    // Backslashes become "/" first, so "..\" climbs as well. Climbing stops at "/" or at a
    // relative folder with no "/" left. Example: "/home/u/notes/a.mtd" with "..\img\p.png" gives
    // "/home/u/img/p.png".
    rel.replace(u'\\', u'/');
    const QString up = QStringLiteral("../");
    while (rel.startsWith(up) && folder != u"/") {
        const qsizetype q = folder.lastIndexOf(u'/');
        if (q < 0) break;
        folder = q == 0 ? QStringLiteral("/") : folder.left(q);
        rel.remove(0, up.size());
    }
    // Unlike Windows, no doubled separator after the root: "/" + "x" is "/x".
    return folder.endsWith(u'/') ? folder + rel : folder + u'/' + rel;
}

QString RelativeLinkPath(const QString& path, const QString& docPath)
{
    const QString root = RootPart(path);
    if (root.isEmpty()) return path;
    if (StartsWithAnyCase(path, {QLatin1StringView("http://"), QLatin1StringView("https://"),
                                 QLatin1StringView("mailto:")}))
        return path;
    // A drive or share root makes the path Windows-form, so the document's folder is cut at its
    // last backslash. A "/" document path has no backslash, so the path comes back unchanged.
    const bool windowsForm = root != u"/";
    const QChar sep = windowsForm ? u'\\' : u'/';
    const qsizetype p = docPath.lastIndexOf(sep);
    if (p < 0) return path;
    QString folder = docPath.left(p + 1);
    // The root comparison is exact: "c:" and "C:" are different drives here.
    if (RootPart(folder) != root) return path;

    QString rest = path;
    // Each pass strips one leading name, with its separator, from both while they agree. Example:
    // "/home/u/img/p.png" against "/home/u/notes/" strips "/", "home/" and "u/". Then "img/"
    // differs from "notes/", and the one name left adds "../", giving "../img/p.png".
    for (;;) {
        const qsizetype i = rest.indexOf(sep), j = folder.indexOf(sep);
        if (i >= 0 && j >= 0) {
            const QString a = rest.left(i + 1), b = folder.left(j + 1);
            if (windowsForm ? SameIgnoringAsciiCase(a, b) : a == b) {
                rest.remove(0, i + 1);
                folder.remove(0, j + 1);
                continue;
            }
        }
        if (j >= 0) {
            // Climb out of every folder name left over from the document's folder.
            const QString up = windowsForm ? QStringLiteral("..\\") : QStringLiteral("../");
            rest.prepend(up.repeated(folder.count(sep)));
        }
        break;
    }
    // An empty link would mean "no link"; the document's own folder stays absolute.
    return rest.isEmpty() ? path : rest;
}
