#include "Userfunc_html.h"

#include "CodePage.h"
#include "Errors.h"
#include "Userfunc_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

constexpr qint64 TextTestBytes = 512;
constexpr qint64 TopLineBlock = 2000;
constexpr int RulerMinRepeat = 21;

/** Only regular files (or links to them) are read; anything else counts as missing. */
bool IsRegularFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

/** The whole file; raises the program's error when it exists but cannot be read. */
QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EMindtesError(QStringLiteral(u"ファイル %1 を開けません。%2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EMindtesError(QStringLiteral(u"ファイル %1 を読み込めません。%2").arg(path, file.errorString()));
    return bytes;
}

/** The text split into lines at CR LF, CR or LF, as a text file is read line by line. */
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

/** The lines of the text joined again with CR LF after each one. */
QString JoinedLines(const QString& text)
{
    QString joined;
    joined.reserve(text.size() + text.size() / 16);
    for (const QString& line : SplitLines(text)) joined += line + QStringLiteral("\r\n");
    return joined;
}

/** The text through the end of its first "</HEAD>"; "" when there is none. */
QString HeadOf(const QString& text)
{
    static const QString closing = QStringLiteral("</HEAD>");
    const int p = PosText(closing, text);
    return p == 0 ? QString() : text.left(p - 1 + closing.size());
}

/**
 * The character set declared after "charset" (from its first "=" up to the first ">"). Both the
 * classic content value (text/html; charset=EUC-JP in quotes) and a charset attribute of its own
 * (charset="UTF-8", the quote first) are read, quoted or not.
 */
QString CharsetValue(const QString& fromCharset)
{
    QString rest = StrBefore(StrAfter(fromCharset, QStringLiteral("=")), QStringLiteral(">"));
    qsizetype i = 0;
    while (i < rest.size() && rest[i].unicode() <= 0x20) ++i;
    if (i < rest.size() && (rest[i] == u'"' || rest[i] == u'\'')) ++i;
    const qsizetype start = i;
    while (i < rest.size() && rest[i].unicode() > 0x20 && rest[i] != u'"' && rest[i] != u'\'' &&
           rest[i] != u';' && rest[i] != u'/')
        ++i;
    return rest.mid(start, i - start);
}

/** The encodings a page is re-read in when it declares them. */
bool DeclaredEncoding(const QString& charset, TextEncoding& encoding)
{
    struct TDeclared {
        const char16_t* Name;
        TextEncoding Encoding;
    };
    static constexpr std::array<TDeclared, 3> known = {{
        {u"EUC-JP", TextEncoding::EucJP},
        {u"ISO-2022-JP", TextEncoding::Iso2022JP},
        {u"UTF-8", TextEncoding::Utf8},
    }};
    for (const TDeclared& d : known) {
        if (charset.compare(QString::fromUtf16(d.Name), Qt::CaseInsensitive) == 0) {
            encoding = d.Encoding;
            return true;
        }
    }
    return false;
}

/** The file decoded in the declared encoding; a UTF-8 byte-order mark is skipped. */
QString DecodeDeclared(const QByteArray& bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8 && bytes.startsWith("\xEF\xBB\xBF")) return DecodeWith(bytes.mid(3), encoding);
    return DecodeWith(bytes, encoding);
}

/**
 * Removes the comments of the head. A comment without its closing "-->" hides the rest of the
 * head, as it does in a browser; a stray "-->" before a comment is ordinary text. One pass: the
 * text between comments is copied once, so a head of many comments costs no more than its size.
 */
void RemoveComments(QString& head)
{
    static const QString open = QStringLiteral("<!--"), close = QStringLiteral("-->");
    qsizetype a = head.indexOf(open);
    if (a < 0) return;
    QString kept;
    kept.reserve(head.size());
    qsizetype from = 0;
    while (a >= 0) {
        kept += QStringView(head).mid(from, a - from);
        // From a + 2, so that "<!-->" closes itself.
        const qsizetype b = head.indexOf(close, a + 2);
        if (b < 0) {
            from = head.size();
            break;
        }
        from = b + close.size();
        a = head.indexOf(open, from);
    }
    kept += QStringView(head).mid(from);
    head = kept;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString GetTagAttr(const QString& text, const QString& tagName, const QString& attrName)
{
    QString tag, attr, value;
    bool quoted = false;
    int state = 0;
    for (const QChar ch : text) {
        switch (state) {
        case 0: // outside a tag
            if (ch == u'<') {
                tag.clear();
                state = 1;
            }
            break;
        case 1: // reading the tag name
            if (ch == u'>') {
                state = 0;
            } else if (ch == u' ') {
                tag = TrimControl(tag);
                attr.clear();
                state = 2;
            } else {
                tag += ch;
            }
            break;
        case 2: // reading an attribute name
            if (ch == u'=') {
                attr = TrimControl(attr);
                state = 3;
            } else if (ch == u'>') {
                state = 0;
            } else {
                attr += ch;
            }
            break;
        case 3: // before a value
            if (ch == u'>') {
                state = 0;
            } else if (ch == u'"') {
                value.clear();
                quoted = true;
                state = 4;
            } else if (ch != u' ') {
                value = ch;
                quoted = false;
                state = 4;
            }
            break;
        default: { // reading a value
            const bool end = quoted ? ch == u'"' : (ch == u' ' || ch == u'>');
            if (!end) {
                value += ch;
                break;
            }
            if (SameName(tag, tagName) && SameName(attr, attrName)) return value;
            attr.clear();
            state = ch == u'>' ? 0 : 2;
            break;
        }
        }
    }
    return {};
}

bool ReadHtmlHeadInfo(const QString& path, QStringList& list)
{
    list.clear();
    if (!IsRegularFile(path)) return false;
    return ParseHtmlHead(ReadWholeFile(path), list);
}

bool ParseHtmlHead(const QByteArray& bytes, QStringList& list)
{
    list.clear();
    QString head = HeadOf(JoinedLines(DecodeText(bytes)));
    if (head.isEmpty()) return false;

    // The charset is read before comments are removed, so a declaration inside one still counts.
    const int c = PosText(QStringLiteral("charset"), head);
    if (c > 0) {
        const QString charset = CharsetValue(head.mid(c - 1));
        list.append(QStringLiteral("charset=") + charset);
        TextEncoding encoding;
        if (DeclaredEncoding(charset, encoding)) head = HeadOf(JoinedLines(DecodeDeclared(bytes, encoding)));
    }

    RemoveComments(head);

    const int t1 = PosText(QStringLiteral("<TITLE>"), head);
    const int t2 = PosText(QStringLiteral("</TITLE>"), head);
    if (t1 > 0 && t2 > t1) list.append(QStringLiteral("title=") + head.mid(t1 - 1 + 7, t2 - t1 - 7));

    qsizetype from = 0;
    for (;;) {
        const qsizetype lt = head.indexOf(u'<', from);
        if (lt < 0) break;
        const qsizetype gt = head.indexOf(u'>', lt);
        if (gt < 0) break;
        const QString tag = head.mid(lt, gt - lt + 1);
        const QString name = GetTagAttr(tag, QStringLiteral("META"), QStringLiteral("NAME"));
        if (!name.isEmpty()) {
            const QString content = GetTagAttr(tag, QStringLiteral("META"), QStringLiteral("CONTENT"));
            if (!content.isEmpty()) list.append(name.toLower() + u'=' + content);
        }
        from = gt + 1;
    }
    return true;
}

QString ListValue(const QStringList& list, const QString& name)
{
    for (const QString& line : list) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

QString FindHelpContentsFile(const QString& helpPath)
{
    if (helpPath.isEmpty()) return {};
    const QFileInfo help(helpPath);
    const QString name = help.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot < 0 ? name : name.left(dot);
    const QString wanted = base + QStringLiteral(".CNT");
    const QDir dir = help.dir();
    if (IsRegularFile(dir.filePath(wanted))) return dir.filePath(wanted);

    // Listed in name order, so the choice among several spellings does not depend on the disk.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& e : entries) {
        if (e.size() == wanted.size() && e.startsWith(base) && e.endsWith(QStringLiteral(".CNT"), Qt::CaseInsensitive))
            return dir.filePath(e);
    }
    for (const QString& e : entries) {
        if (e.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    }
    return {};
}

QString ReadHelpTitle(const QString& helpPath)
{
    const QString contents = FindHelpContentsFile(helpPath);
    if (contents.isEmpty()) return {};
    static const QString marker = QStringLiteral(":Title ");
    for (const QString& line : SplitLines(DecodeText(ReadWholeFile(contents)))) {
        if (line.startsWith(marker, Qt::CaseInsensitive)) return line.mid(marker.size());
    }
    return {};
}

bool IsTextFile(const QString& path)
{
    if (!IsRegularFile(path)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray head(TextTestBytes, '\0');
    const qint64 n = file.read(head.data(), TextTestBytes);
    if (n < 0) return false; // a read error is no proof of text
    head.truncate(n);
    for (const char c : head) {
        const auto b = static_cast<uchar>(c);
        if (!(b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 252))) return false;
    }
    return true;
}

bool IsRulerLine(const QString& line)
{
    // Four slots of (low byte, count); a free slot holds 0, so a character whose low byte is 0
    // falls into the first free slot.
    std::array<uchar, 4> value{};
    std::array<int, 4> count{};
    int distinct = 0, repeat = 0;
    for (const QChar ch : line) {
        const auto b = static_cast<uchar>(ch.unicode() & 0xFF);
        bool matched = false;
        for (size_t s = 0; s < value.size(); ++s) {
            if (value[s] != b) continue;
            if (repeat <= count[s]) ++repeat;
            ++count[s];
            matched = true;
            break;
        }
        if (matched) continue;
        if (++distinct == 5) return false;
        for (size_t s = 0; s < value.size(); ++s) {
            if (value[s] != 0) continue;
            value[s] = b;
            ++count[s];
            break;
        }
    }
    return repeat >= RulerMinRepeat;
}

namespace {

/**
 * Reads the lines of ReadTopLine from an open file, block by block. The encoding follows the one
 * rule of text files: a byte-order mark names it; without one, the whole file decides between
 * UTF-8 and code page 932. That decision reads the file to its end, so it waits for the first
 * line that is not ASCII, which reads the same either way.
 */
class TTopLineReader {
public:
    explicit TTopLineReader(QFile& file) : mFile(file)
    {
        Fill();
        qsizetype mark = 0;
        mDecided = EncodingOfMark(mBuffer, mEncoding, mark);
        mAt = mark;
        mUnit = mEncoding == TextEncoding::Utf16LE || mEncoding == TextEncoding::Utf16BE ? 2 : 1;
    }

    /** The next line of at most TopLineBlock bytes, trimmed; false at the end of the file. */
    bool Next(QString& line)
    {
        Fill();
        const qsizetype avail = std::min<qsizetype>(TopLineBlock, mBuffer.size() - mAt);
        if (avail <= 0) return false;
        const QByteArrayView block = QByteArrayView(mBuffer).sliced(mAt, avail);
        qsizetype len = 0;
        while (len + mUnit <= avail && !IsLineEnd(block, len)) len += mUnit;
        const bool cut = len + mUnit > avail;
        if (cut) len = avail; // an odd last byte of UTF-16 stays with its line
        if (!mDecided && !IsAscii(block.first(len))) Decide();
        // A line cut by the block ends before the character the cut would split.
        if (cut && avail == TopLineBlock) len = WholeCharacters(block.first(len));
        line = TrimControl(DecodeWith(block.first(len), mEncoding));
        mAt += cut ? len : len + mUnit;
        return true;
    }

private:
    /** Keeps at least TopLineBlock bytes in hand while the file has them; reads in larger pieces, so that a file of many empty lines is read once. */
    void Fill()
    {
        if (mAtEnd || mBuffer.size() - mAt >= TopLineBlock) return;
        mBuffer.remove(0, mAt);
        mAt = 0;
        while (!mAtEnd && mBuffer.size() < TopLineBlock) {
            const QByteArray more = mFile.read(ReadPiece);
            if (mFile.error() != QFileDevice::NoError) throw EMindtesError(mFile.errorString());
            mAtEnd = more.isEmpty();
            mBuffer += more;
        }
    }

    /** Every line before mAt was ASCII, so the bytes in hand and the rest of the file decide. */
    void Decide()
    {
        mEncoding = EncodingWithoutMark(CheckRestOfFile(mFile, QByteArrayView(mBuffer).sliced(mAt), ReadPiece));
        mDecided = true;
    }

    /** The code unit at byte i: one byte, or two in the byte order of the UTF-16 read. */
    char16_t UnitAt(QByteArrayView bytes, qsizetype i) const
    {
        const auto first = static_cast<uchar>(bytes[i]);
        if (mUnit == 1) return first;
        const auto second = static_cast<uchar>(bytes[i + 1]);
        return mEncoding == TextEncoding::Utf16LE ? char16_t(first | second << 8) : char16_t(first << 8 | second);
    }

    bool IsLineEnd(QByteArrayView block, qsizetype i) const
    {
        const char16_t c = UnitAt(block, i);
        return c == u'\r' || c == u'\n';
    }

    static bool IsAscii(QByteArrayView bytes)
    {
        return std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<uchar>(b) < 0x80; });
    }

    /** The length of the bytes without a character the block's end cut in two. */
    qsizetype WholeCharacters(QByteArrayView bytes) const
    {
        if (mEncoding == TextEncoding::Utf8) return std::max<qsizetype>(1, CompleteUtf8Length(bytes));
        if (mUnit == 2 && bytes.size() >= 4 && QChar::isHighSurrogate(UnitAt(bytes, bytes.size() - 2)))
            return bytes.size() - 2;
        return bytes.size();
    }

    static constexpr qint64 ReadPiece = 64 * 1024;

    QFile& mFile;
    QByteArray mBuffer;
    qsizetype mAt = 0; // the next line starts here
    bool mAtEnd = false;
    bool mDecided = false;
    TextEncoding mEncoding = TextEncoding::Utf8; // until decided: lines of ASCII read the same in both
    qsizetype mUnit = 1; // bytes per code unit
};

} // namespace

QString ReadTopLine(const QString& path)
{
    if (!IsRegularFile(path)) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString line;
    try {
        TTopLineReader reader(file);
        QString next;
        while (reader.Next(next)) {
            line = next;
            if (!line.isEmpty() && !IsRulerLine(line)) break;
        }
    } catch (const EMindtesError&) {
        return {}; // unreadable, or no code page 932 converter: no line can be read
    }
    return line;
}
