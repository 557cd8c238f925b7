// The desktop's mimeapps.list, edited as bytes: the program changes only the lines of its own
// type that it writes or that name it, and reads the file the way the desktop's key-file reader
// does (a line that is no group, key or comment makes the desktop ignore the whole file; of a
// key given twice, across groups of the same name too, the last one counts).
#include "FileAssoc.h"

#include <optional>
#include <vector>

namespace {

const QByteArray kDefaultGroup = "Default Applications";
const QByteArray kAddedGroup = "Added Associations";

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

QByteArray Chugged(QByteArrayView text)
{
    qsizetype start = 0;
    while (start < text.size() && IsAsciiSpace(text[start])) ++start;
    return text.sliced(start).toByteArray();
}

QByteArray Chomped(QByteArrayView text)
{
    qsizetype end = text.size();
    while (end > 0 && IsAsciiSpace(text[end - 1])) --end;
    return text.first(end).toByteArray();
}

/** Only blanks and tabs: what the reader allows after a group header's "]". */
bool OnlyBlanks(QByteArrayView text)
{
    for (const char c : text)
        if (c != ' ' && c != '\t') return false;
    return true;
}

enum class TLineKind { Blank, Comment, Group, Key, Invalid };

/** One line of the file: where its bytes are, and what the key-file reader makes of it. */
struct TListLine {
    qsizetype Start = 0;
    qsizetype ContentEnd = 0; // without the line end and a carriage return before it
    qsizetype End = 0;        // after the line end, when there is one
    TLineKind Kind = TLineKind::Blank;
    QByteArray Group;         // Group: its name; Key: the group the line belongs to
    QByteArray Key;           // Key: trailing blanks dropped
    QByteArray Value;         // Key: leading blanks dropped
};

std::vector<TListLine> ParseLines(const QByteArray& bytes)
{
    std::vector<TListLine> lines;
    QByteArray group;
    bool inGroup = false;
    for (qsizetype start = 0; start < bytes.size();) {
        TListLine line;
        line.Start = start;
        const qsizetype newline = bytes.indexOf('\n', start);
        line.End = newline < 0 ? bytes.size() : newline + 1;
        line.ContentEnd = newline < 0 ? bytes.size() : newline;
        if (line.ContentEnd > start && bytes[line.ContentEnd - 1] == '\r') --line.ContentEnd;
        start = line.End;

        const QByteArray text = Chugged(QByteArrayView(bytes).sliced(line.Start, line.ContentEnd - line.Start));
        const qsizetype close = text.indexOf(']');
        const qsizetype equals = text.indexOf('=');
        if (text.isEmpty()) {
            line.Kind = TLineKind::Blank;
        } else if (text.startsWith('#')) {
            line.Kind = TLineKind::Comment;
        } else if (text.startsWith('[') && close > 0 && OnlyBlanks(QByteArrayView(text).sliced(close + 1))) {
            line.Kind = TLineKind::Group;
            group = text.mid(1, close - 1);
            inGroup = true;
        } else if (equals > 0 && inGroup && !Chomped(text.left(equals)).isEmpty()) {
            line.Kind = TLineKind::Key;
            line.Key = Chomped(text.left(equals));
            line.Value = Chugged(QByteArrayView(text).sliced(equals + 1));
        } else {
            line.Kind = TLineKind::Invalid; // also a key before the first group, and a leading byte-order mark
        }
        line.Group = group;
        lines.push_back(line);
    }
    return lines;
}

bool IsAssociationGroup(const QByteArray& group) { return group == kDefaultGroup || group == kAddedGroup; }

QByteArray OurType() { return DocMimeType.toUtf8(); }
QByteArray OurId() { return DocDesktopId.toUtf8(); }

bool IsOurTypeLine(const TListLine& line) { return line.Kind == TLineKind::Key && line.Key == OurType(); }

/** The desktop ids of a value ("a.desktop;b.desktop;"), empty pieces dropped. */
QList<QByteArray> IdsOf(const QByteArray& value)
{
    QList<QByteArray> ids;
    for (const QByteArray& id : value.split(';'))
        if (!id.isEmpty()) ids.append(id);
    return ids;
}

QByteArray TypeLine(const QList<QByteArray>& ids)
{
    QByteArray line = OurType() + '=';
    for (const QByteArray& id : ids) line += id + ';';
    return line;
}

/** The line end the file uses: CR LF when its first line ends so, else LF. */
QByteArray LineEnd(const std::vector<TListLine>& lines)
{
    return !lines.empty() && lines.front().End > lines.front().ContentEnd + 1 ? QByteArray("\r\n") : QByteArray("\n");
}

/** The line end of one line as it stands (empty for a last line without one). */
QByteArray OwnLineEnd(const QByteArray& bytes, const TListLine& line)
{
    return bytes.mid(line.ContentEnd, line.End - line.ContentEnd);
}

} // namespace

TMimeAppsDefault ReadMimeAppsDefault(const QByteArray& bytes)
{
    TMimeAppsDefault result;
    for (const TListLine& line : ParseLines(bytes)) {
        if (line.Kind == TLineKind::Invalid) return {};
        if (line.Group == kDefaultGroup && IsOurTypeLine(line)) {
            result.Listed = true;
            result.Ids = IdsOf(line.Value); // the last one counts
        }
    }
    result.Readable = true;
    return result;
}

bool MimeAppsReadable(const QByteArray& bytes)
{
    for (const TListLine& line : ParseLines(bytes))
        if (line.Kind == TLineKind::Invalid) return false;
    return true;
}

QByteArray MimeAppsWithDefault(const QByteArray& bytes)
{
    const std::vector<TListLine> lines = ParseLines(bytes);
    const TListLine* effective = nullptr;
    const TListLine* lastHeader = nullptr;
    for (const TListLine& line : lines) {
        if (line.Kind == TLineKind::Group && line.Group == kDefaultGroup) lastHeader = &line;
        if (line.Group == kDefaultGroup && IsOurTypeLine(line)) effective = &line;
    }
    if (effective) {
        // The line the desktop reads: this program first, the others the user listed stay as fallbacks.
        QList<QByteArray> ids = IdsOf(effective->Value);
        ids.removeAll(OurId());
        ids.prepend(OurId());
        return bytes.left(effective->Start) + TypeLine(ids) + bytes.mid(effective->ContentEnd);
    }
    const QByteArray end = LineEnd(lines);
    const QByteArray entry = TypeLine({OurId()}) + end;
    if (lastHeader) {
        // Right below the header; a header that is the last line without a line end gets one.
        const QByteArray headerEnd = OwnLineEnd(bytes, *lastHeader).isEmpty() ? end : QByteArray();
        return bytes.left(lastHeader->End) + headerEnd + entry + bytes.mid(lastHeader->End);
    }
    QByteArray result = bytes;
    if (!result.isEmpty() && !result.endsWith('\n')) result += end;
    return result + '[' + kDefaultGroup + ']' + end + entry;
}

QByteArray MimeAppsWithoutDefault(const QByteArray& bytes)
{
    const std::vector<TListLine> lines = ParseLines(bytes);
    // Lines that name the program: rewritten without it, or dropped when no program is left.
    std::vector<std::optional<QByteArray>> replaced(lines.size());
    std::vector<bool> dropped(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        const TListLine& line = lines[i];
        if (!IsAssociationGroup(line.Group) || !IsOurTypeLine(line)) continue;
        QList<QByteArray> ids = IdsOf(line.Value);
        if (!ids.contains(OurId())) continue; // another program's choice for the type is not ours to touch
        ids.removeAll(OurId());
        if (ids.isEmpty()) dropped[i] = true;
        else replaced[i] = TypeLine(ids);
    }
    // A group header goes only when this removal emptied its group: nothing but blank lines is left.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].Kind != TLineKind::Group || !IsAssociationGroup(lines[i].Group)) continue;
        bool emptiedHere = false, somethingLeft = false;
        for (size_t j = i + 1; j < lines.size() && lines[j].Kind != TLineKind::Group; ++j) {
            if (dropped[j]) emptiedHere = true;
            else if (lines[j].Kind != TLineKind::Blank) somethingLeft = true;
        }
        if (emptiedHere && !somethingLeft) dropped[i] = true;
    }
    QByteArray result;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TListLine& line = lines[i];
        if (dropped[i]) continue;
        if (replaced[i]) result += *replaced[i] + OwnLineEnd(bytes, line);
        else result += bytes.mid(line.Start, line.End - line.Start);
    }
    return result;
}
