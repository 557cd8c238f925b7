/*
 * Works out which link-information items apply to a link box's text, and produces the text each
 * item inserts. The kind of link is judged from its OneNote prefix and file extension. The path
 * and name items parse the link text itself. The title, meta, first-line and ID3 items read the
 * linked file through helper readers, and any reader error becomes "insert nothing". The file also
 * builds the filter lists for the image and link choosers. It converts those lists into a single
 * "|"-joined string or into QFileDialog name filters, and maps a link's extension back to an image
 * filter index.
 */
#include "LinkInfo.h"

#include "Errors.h"
#include "Userfunc_html.h"
#include "Userfunc_link.h"
#include "Userfunc_text.h"
#include "Usr_id3.h"
#include "Usr_wic.h"

#include <QFileInfo>

#include <array>

namespace {

using enum TLinkInfoItem;

// Entries follow the enum order, so MenuItems[i].Item equals item number i for every index; the
// span handed out by LinkInfoMenuItems is this table.
constexpr std::array<TLinkInfoMenuItem, 14> MenuItems = {{
    {Title, u"PopGetTitItem", u"タイトル (&T)", 0},
    {Description, u"PopGetDscItem", u"META: description (&D)", 0},
    {Keywords, u"PopGetKeyItem", u"META: keywords (&K)", 1},
    {TopLine, u"PopGetTopItem", u"有用そうな最初の行 (&F)", 0},
    {Mp3Track, u"PopGetTrakItem", u"トラック名 (&T)", 0},
    {Mp3Artist, u"PopGetArtistItem", u"アーティスト名 (&A)", 1},
    {Mp3Album, u"PopGetAlbumItem", u"アルバム名 (&L)", 2},
    {Mp3Year, u"PopGetYearItem", u"リリース年号 (&Y)", 3},
    {Mp3Comment, u"PopGetComItem", u"コメント (&C)", 4},
    {PageName, u"PopGetPageItem", u"ページ名(&G)", 0},
    {Separator, u"N1", u"", -1},
    {FullPath, u"PopGetPathItem", u"フルパス付ファイル名(&P)", -1},
    {FileName, u"PopGetFileItem", u"ファイル名 (&N)", -1},
    {BaseName, u"PopGetNameItem", u"拡張子を除いたファイル名 (&M)", -1},
}};

// Each list is a dot-joined string of extensions, tested against a link's extension with
// ExtInList.
const QString HtmlExts = QStringLiteral(".htm.html.shtml");
const QString HelpExts = QStringLiteral(".hlp");
const QString Mp3Exts = QStringLiteral(".mp3");
// Compared without regard to case in IsOneNoteLink; its length is what OneNoteLinkPath strips from
// the front.
const QString OneNotePrefix = QStringLiteral("onenote:///");

/** The ID3v1 list names of the MP3 items. */
QString Mp3Key(TLinkInfoItem item)
{
    // Only the MP3 items reach this function, from the default branch of FileInfoText, so the
    // default case serves Mp3Comment.
    switch (item) {
    case Mp3Track: return QStringLiteral("TrackName");
    case Mp3Artist: return QStringLiteral("ArtistName");
    case Mp3Album: return QStringLiteral("AlbumName");
    case Mp3Year: return QStringLiteral("Year");
    default: return QStringLiteral("Comment");
    }
}

/** Index of the last folder separator ("/", "\", ":") or extra character in text; -1 when none. */
qsizetype LastDelimiter(const QString& text, QStringView extra)
{
    // Scans from the end, so the last delimiter wins. With "." as extra, "C:\d\a.b.txt" gives the
    // index of the dot before "txt", while "C:\d.x\file" stops at the final "\".
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u'/' || c == u'\\' || c == u':' || extra.contains(c)) return i;
    }
    return -1;
}

std::optional<QString> UnlessEmpty(const QString& text)
{
    // An empty value becomes nullopt, so an empty title, meta value or tag inserts nothing rather
    // than an empty string.
    if (text.isEmpty()) return std::nullopt;
    return text;
}

/** A value of the page's head; "" when the page has no head or lacks the value. */
QString HeadValue(const QString& link, const QString& name)
{
    QStringList list;
    // A page whose head cannot be read gives "", and UnlessEmpty in the caller then turns that
    // into nothing.
    return ReadHtmlHeadInfo(link, list) ? ListValue(list, name) : QString();
}

/** The items that read the linked file; a file that cannot be read inserts nothing. */
std::optional<QString> FileInfoText(TLinkInfoItem item, const QString& link)
{
    const QString ext = LinkFileExt(link);
    switch (item) {
    case Title:
        // HTML titles come from the head and help titles from the help file; any other extension
        // has no title to read.
        if (ExtInList(ext, HtmlExts)) return UnlessEmpty(HeadValue(link, QStringLiteral("title")));
        if (ExtInList(ext, HelpExts)) return UnlessEmpty(ReadHelpTitle(link));
        return std::nullopt;
    case Description: return UnlessEmpty(HeadValue(link, QStringLiteral("description")));
    case Keywords: return UnlessEmpty(HeadValue(link, QStringLiteral("keywords")));
    case TopLine: return UnlessEmpty(ReadTopLine(link));
    default: {
        QStringList list;
        // MP3 items: a file whose ID3v1 tags cannot be read inserts nothing.
        if (!ReadId3v1Tags(link, list)) return std::nullopt;
        return UnlessEmpty(ListValue(list, Mp3Key(item)));
    }
    }
}

} // namespace

std::span<const TLinkInfoMenuItem> LinkInfoMenuItems()
{
    // The span views a namespace-scope array, so it stays valid for the life of the program.
    return MenuItems;
}

QList<TLinkInfoItem> LinkInfoShownItems(const QString& linkBoxText, const QString& docPath)
{
    QList<TLinkInfoItem> shown;
    // With an empty box the kind tests are skipped entirely, leaving only the four items appended
    // below.
    if (!linkBoxText.isEmpty()) {
        const QString link = ExpandLinkPath(linkBoxText, docPath);
        const QString ext = LinkFileExt(link);
        // The OneNote test comes first, so a OneNote link shows only the page name whatever
        // extension its text ends in.
        if (IsOneNoteLink(link))
            shown = {PageName};
        else if (ExtInList(ext, HtmlExts))
            shown = {Title, Description, Keywords};
        else if (ExtInList(ext, HelpExts))
            shown = {Title};
        else if (ExtInList(ext, Mp3Exts))
            shown = {Mp3Track, Mp3Artist, Mp3Album, Mp3Year, Mp3Comment};
        // A document in capitals offers no first line; the test is case-sensitive on purpose.
        else if (ext != u".MTD" && IsTextFile(link))
            shown = {TopLine};
    }
    // Appended in every case, so the list always ends with the separator and the three path items,
    // after any kind-specific items.
    shown << Separator << FullPath << FileName << BaseName;
    return shown;
}

std::optional<QString> LinkInfoText(TLinkInfoItem item, const QString& linkBoxText, const QString& docPath)
{
    // Expanded once for all items, even though the file-name items below use the unexpanded text.
    const QString link = ExpandLinkPath(linkBoxText, docPath);
    switch (item) {
    case Separator: return std::nullopt;
    case PageName:
        if (!IsOneNoteLink(link)) return std::nullopt;
        // The part of the link after "one#" and before the next "&"; unlike OneNoteLinkPath, no
        // "%20" is turned into a blank. An empty result is still returned, not nullopt.
        return StrBefore(StrAfter(link, QStringLiteral("one#")), QStringLiteral("&"));
    // For a link that is not OneNote this is the expanded link itself; only an empty result
    // inserts nothing.
    case FullPath: return UnlessEmpty(OneNoteLinkPath(link));
    case FileName:
        // File and base names come from the text as typed, so a relative link gives its own name
        // without expansion.
        if (linkBoxText.isEmpty()) return std::nullopt;
        return LinkFileName(linkBoxText);
    case BaseName:
        if (linkBoxText.isEmpty()) return std::nullopt;
        return LinkBaseName(linkBoxText);
    default:
        // The file readers signal failure with EMindtesError; catching it here means a missing or
        // broken file just inserts nothing.
        try {
            return FileInfoText(item, link);
        } catch (const EMindtesError&) {
            return std::nullopt;
        }
    }
}

QString LinkFileExt(const QString& link)
{
    // Passing "." as extra makes the scan stop at a dot or a folder separator, whichever is last.
    // An extension exists only when that character is a dot: "a\b.tar.gz" gives ".gz", and
    // "C:\dir.d\file" gives "".
    const qsizetype p = LastDelimiter(link, u".");
    return p >= 0 && link[p] == u'.' ? link.mid(p) : QString();
}

bool IsOneNoteLink(const QString& link)
{
    return link.startsWith(OneNotePrefix, Qt::CaseInsensitive);
}

QString OneNoteLinkPath(const QString& link)
{
    if (!IsOneNoteLink(link)) return link;
    QString path = StrBefore(StrBefore(link.mid(OneNotePrefix.size()), QStringLiteral("&")), QStringLiteral("#"));
    return path.replace(QStringLiteral("%20"), QStringLiteral(" "));
}

QString LinkFileName(const QString& link)
{
    const QString path = OneNoteLinkPath(link);
    // When the path has no separator, LastDelimiter returns -1, so mid(0) keeps the whole path.
    return path.mid(LastDelimiter(path, u"") + 1);
}

QString LinkBaseName(const QString& link)
{
    const QString name = LinkFileName(link);
    // Only the file name is searched, so dots in folder names never count. "a.tar.gz" gives
    // "a.tar", and ".profile" gives "".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QList<TFileFilter> ImageChooserFilters(const TSpiList& plugins)
{
    // These seven fixed entries hold indexes 1..7, which the table in ImageFilterIndexFor relies
    // on.
    QList<TFileFilter> filters = {
        {QStringLiteral(u"ビットマップ (*.bmp)"), QStringLiteral("*.bmp")},
        {QStringLiteral(u"JPEGファイル(*.JPG)"), QStringLiteral("*.JPG;*.JPE;*.JPEG")},
        {QStringLiteral(u"PNGファイル(*.PNG)"), QStringLiteral("*.PNG")},
        {QStringLiteral(u"GIFファイル(*.GIF)"), QStringLiteral("*.GIF")},
        {QStringLiteral(u"メタファイル(*.WMF;*.EMF)"), QStringLiteral("*.WMF;*.EMF")},
        {QStringLiteral(u"アイコン (*.ico)"), QStringLiteral("*.ico")},
        {QStringLiteral(u"MP3ファイル(*.MP3)"), QStringLiteral("*.MP3")},
    };
    for (const TSpiPlugin* p : plugins) {
        // Null plug-in entries and plug-ins without a pattern add no entry.
        if (p && !p->Pattern.isEmpty()) filters.append({p->Description, p->Pattern});
    }
    // The further formats the imaging codec reads, after the designed entries and the plug-ins so
    // that their filter indexes stay.
    QStringList raw;
    // Each codec RAW extension is prefixed with "*" and upper-cased for the RAW entry.
    for (const QString& ext : GetRawExtensions()) raw << u'*' + ext.toUpper();
    // The all-images entry starts with the metafiles; the built-in and codec extensions are split
    // on dots with empty pieces skipped, and any pattern already present is not added again.
    QStringList all{QStringLiteral("*.wmf"), QStringLiteral("*.emf")};
    for (const QString& ext : QString(QStringLiteral(".bmp.jpg.jpeg.jpe.png.gif.tif.wdp.hdp") + GetWicExtensions()).split(u'.', Qt::SkipEmptyParts)) {
        const QString pattern = QStringLiteral("*.") + ext;
        if (!all.contains(pattern)) all << pattern;
    }
    // These four always come after the plug-ins, so plug-in indexes start right after entry 7.
    filters.append({QStringLiteral(u"TIFFファイル(*.TIF)"), QStringLiteral("*.TIF;*.TIFF")});
    filters.append({QStringLiteral(u"HD Photoファイル(*.WDP;*.HDP)"), QStringLiteral("*.WDP;*.HDP;*.JXR")});
    filters.append({QStringLiteral(u"RAWファイル"), raw.join(u';')});
    filters.append({QStringLiteral(u"すべての画像ファイル"), all.join(u';')});
    return filters;
}

QList<TFileFilter> ImageChooserFilters()
{
    // While SpiManager does not exist, an empty plug-in list is used, and the filter holds only
    // the fixed and codec entries.
    return ImageChooserFilters(SpiManager ? SpiManager->Plugins : TSpiList());
}

QList<TFileFilter> LinkChooserFilters()
{
    return {
        {QStringLiteral(u"データファイル(*.MTD)"), QStringLiteral("*.MTD")},
        {QStringLiteral(u"テキスト"), QStringLiteral("*.txt")},
        {QStringLiteral(u"HTML文書"), QStringLiteral("*.htm*")},
        {QStringLiteral(u"その他 (*.*)"), QStringLiteral("*.*")},
    };
}

QString FilterString(const QList<TFileFilter>& filters)
{
    QStringList parts;
    // Description and pattern alternate: {"Text","*.txt"},{"All","*.*"} becomes
    // "Text|*.txt|All|*.*".
    for (const TFileFilter& f : filters) parts << f.Description << f.Pattern;
    return parts.join(u'|');
}

QStringList QtNameFilters(const QList<TFileFilter>& filters)
{
    QStringList result;
    for (const TFileFilter& f : filters) {
        QStringList patterns;
        for (const QString& written : f.Pattern.split(u';', Qt::SkipEmptyParts)) {
            const QString p = written.trimmed();
            // Any other pattern is kept as written and also in lower and upper case.
            if (p == u"*.*") {
                patterns << QStringLiteral("*");
                continue;
            }
            // removeDuplicates keeps first occurrences, so "*.JPG;*.JPE" gives "*.JPG *.jpg *.JPE
            // *.jpe".
            patterns << p << p.toLower() << p.toUpper();
        }
        patterns.removeDuplicates();
        const QString details = u'(' + patterns.join(u' ') + u')';
        // An entry with an empty description, such as a plug-in that gave none, shows only the
        // parenthesised patterns.
        result << (f.Description.isEmpty() ? details : f.Description + u' ' + details);
    }
    return result;
}

int ImageFilterIndexFor(const QString& linkBoxText, int current)
{
    // An empty link box leaves the chooser on whatever filter it last used.
    if (linkBoxText.isEmpty()) return current;
    // Position i in this table answers with filter index i + 1, matching the first seven entries
    // of ImageChooserFilters.
    static const std::array<const char16_t*, 7> byIndex = {
        u".bmp", u".jpg.jpe.jpeg", u".png", u".gif", u".wmf.emf", u".ico", u".mp3",
    };
    const QString ext = LinkFileExt(linkBoxText);
    for (size_t i = 0; i < byIndex.size(); ++i) {
        if (ExtInList(ext, QString::fromUtf16(byIndex[i]))) return static_cast<int>(i) + 1;
    }
    // Any extension outside the table, including none, falls back to the bitmap filter.
    return 1;
}

bool ImageChoiceIsTransparent(const QString& linkBoxText)
{
    // Only ".wmf" and ".emf" count as metafiles here.
    return ExtInList(LinkFileExt(linkBoxText), QStringLiteral(".wmf.emf"));
}

QString ChosenFileFolder(const QString& file)
{
    // The absolute folder of the chosen file, resolved by QFileInfo against the current directory
    // when the path is relative.
    return QFileInfo(file).absolutePath();
}
