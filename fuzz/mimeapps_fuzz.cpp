// The desktop's mimeapps.list, as the file-type registration edits it. For any bytes:
//  - registering changes only the default line of the program's type that the desktop reads (the
//    last one among the default applications), or adds one (with a group header when there is
//    none); every other line stays byte for byte and in order;
//  - in a list the desktop reads, registering makes the program the default of its type;
//  - removing changes only the lines of the type that name the program, and drops a group header
//    only when its group held such a line and nothing else but blank lines; other programs' lines
//    for the type stay byte for byte, and afterwards no line of the type names the program.

#include "FileAssoc.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <vector>

namespace {

/** A line with its line end, and what it is for these checks. */
struct TLine {
    QByteArray Bytes;
    QByteArray Group;         // the group it stands in (a header: its own name)
    bool Header = false;
    bool OurType = false;     // a key line of the program's type
    bool NamesUs = false;     // ... that lists the program
    bool Blank = false;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

QByteArray LeftTrimmed(QByteArray text)
{
    qsizetype n = 0;
    while (n < text.size() && IsSpace(text[n])) ++n;
    return text.mid(n);
}

QByteArray RightTrimmed(QByteArray text)
{
    while (!text.isEmpty() && IsSpace(text.back())) text.chop(1);
    return text;
}

/** The lines as the key-file reader sees them: a line end is LF, with one CR before it dropped. */
QList<TLine> Lines(const QByteArray& bytes)
{
    QList<TLine> lines;
    QByteArray group;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        TLine line;
        line.Bytes = bytes.mid(start, end - start);
        start = end;
        QByteArray content = line.Bytes;
        if (content.endsWith('\n')) content.chop(1);
        if (content.endsWith('\r')) content.chop(1);
        const QByteArray text = LeftTrimmed(content);
        line.Blank = text.isEmpty();
        const qsizetype close = text.indexOf(']');
        if (text.startsWith('[') && close > 0) {
            line.Header = true;
            for (const char c : text.mid(close + 1))
                if (c != ' ' && c != '\t') line.Header = false;
            if (line.Header) group = text.mid(1, close - 1);
        }
        line.Group = group;
        const qsizetype equals = text.indexOf('=');
        if (!line.Header && equals > 0 && RightTrimmed(text.left(equals)) == DocMimeType.toUtf8()) {
            line.OurType = true;
            line.NamesUs = LeftTrimmed(text.mid(equals + 1)).split(';').contains(DocDesktopId.toUtf8());
        }
        lines.append(line);
    }
    return lines;
}

bool IsAssociationGroup(const QByteArray& group) { return group == "Default Applications" || group == "Added Associations"; }

/** The same line: byte for byte, a line end added to a last line without one aside. */
bool Same(const TLine& before, const TLine& after)
{
    if (before.Bytes == after.Bytes) return true;
    return !before.Bytes.endsWith('\n') && (after.Bytes == before.Bytes + "\n" || after.Bytes == before.Bytes + "\r\n");
}

void CheckRegister(const QByteArray& input)
{
    const QByteArray output = MimeAppsWithDefault(input);
    const QList<TLine> before = Lines(input);
    const QList<TLine> after = Lines(output);
    qsizetype effective = -1;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i].OurType && before[i].Group == "Default Applications") effective = i;
    // Walk both: the effective line may change; one new line (and a header) may appear.
    qsizetype j = 0;
    int added = 0;
    for (qsizetype i = 0; i < before.size(); ++i, ++j) {
        while (j < after.size() && !Same(before[i], after[j]) && i != effective) {
            FUZZ_CHECK(after[j].OurType || (after[j].Header && after[j].Group == "Default Applications"));
            ++added;
            ++j;
        }
        FUZZ_CHECK(j < after.size());
        if (i == effective) FUZZ_CHECK(after[j].OurType);
    }
    for (; j < after.size(); ++j) {
        FUZZ_CHECK(after[j].OurType || (after[j].Header && after[j].Group == "Default Applications"));
        ++added;
    }
    FUZZ_CHECK(added <= 2 && (effective < 0 || added == 0));
    if (MimeAppsReadable(input)) {
        const TMimeAppsDefault read = ReadMimeAppsDefault(output);
        FUZZ_CHECK(read.Readable && !read.Ids.isEmpty() && read.Ids.first() == DocDesktopId.toUtf8());
        FUZZ_CHECK(MimeAppsWithDefault(output) == output);
    }
}

/** True when the group header at i may go: its group held a line naming the program, and nothing but blank lines besides. */
bool HeaderMayGo(const QList<TLine>& lines, qsizetype i)
{
    if (!lines[i].Header || !IsAssociationGroup(lines[i].Group)) return false;
    bool heldOurs = false;
    for (qsizetype k = i + 1; k < lines.size() && !lines[k].Header; ++k) {
        if (lines[k].OurType && lines[k].NamesUs) heldOurs = true;
        else if (!lines[k].Blank) return false;
    }
    return heldOurs;
}

void CheckRemove(const QByteArray& input)
{
    const QByteArray output = MimeAppsWithoutDefault(input);
    FUZZ_CHECK(MimeAppsWithoutDefault(output) == output);
    const QList<TLine> before = Lines(input);
    const QList<TLine> after = Lines(output);
    for (const TLine& line : after) FUZZ_CHECK(!(line.OurType && line.NamesUs && IsAssociationGroup(line.Group)));
    // The output must be the input with these changes only: a line naming the program dropped
    // or rewritten without it, a header that may go dropped; every other line kept. Identical
    // lines make the pairing ambiguous, so every pairing is tried (long inputs are passed over).
    const qsizetype n = before.size(), m = after.size();
    if (n > 400) return;
    std::vector<char> reached(size_t((n + 1) * (m + 1)), 0);
    auto at = [m](qsizetype i, qsizetype j) { return size_t(i * (m + 1) + j); };
    reached[at(0, 0)] = 1;
    for (qsizetype i = 0; i < n; ++i) {
        const bool owned = before[i].OurType && before[i].NamesUs && IsAssociationGroup(before[i].Group);
        const bool mayGo = owned || HeaderMayGo(before, i);
        for (qsizetype j = 0; j <= m; ++j) {
            if (!reached[at(i, j)]) continue;
            if (mayGo) reached[at(i + 1, j)] = 1;
            if (j == m) continue;
            if (!owned && Same(before[i], after[j])) reached[at(i + 1, j + 1)] = 1;
            if (owned && after[j].OurType && !after[j].NamesUs) reached[at(i + 1, j + 1)] = 1;
        }
    }
    FUZZ_CHECK(reached[at(n, m)]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckRegister(input);
    CheckRemove(input);
    CheckRemove(MimeAppsWithDefault(input));
    return 0;
}
