/*
 * String, file and number helpers: splitting at separators, trimming, upper-casing that keeps
 * every index, 1-based searches, quoting, search words, CSV fields and argument lists, wildcard
 * file listing, and parsing of time stamps and integers in the settings format. None of the
 * functions keeps state between calls. The time stamp parser reads non-digit fields through the
 * integer parser, and MatchSearchWords builds a one-off word TTextSearch.
 */
#include "Userfunc_text.h"

#include "RegexMatch.h"
#include "Userfunc_search.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr char16_t kIdeographicSpace = 0x3000;

// Only blank, tab and the ideographic space count as space here; TrimControl strips the other
// control characters instead.
bool IsTrimAllSpace(QChar c) { return c == u' ' || c == u'\t' || c == QChar(kIdeographicSpace); }

/** Case-insensitive wildcard match of a file name: "*" any run, "?" any one character. */
bool MatchesMask(const QString& name, const QString& mask)
{
    const QString n = UpperSameLength(name), m = UpperSameLength(mask);
    // starJ and starI remember the last star and where its match began. After a mismatch, the
    // match retries with that star one character longer, so "*.TXT" matches "a.b.txt" by letting
    // the star take "a.b".
    qsizetype i = 0, j = 0, starJ = -1, starI = 0;
    while (i < n.size()) {
        if (j < m.size() && (m[j] == u'?' || (m[j] != u'*' && m[j] == n[i]))) {
            ++i;
            ++j;
        } else if (j < m.size() && m[j] == u'*') {
            starJ = j++;
            starI = i;
        } else if (starJ >= 0) {
            // Let the last star take one more character and retry from there.
            j = starJ + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    while (j < m.size() && m[j] == u'*') ++j;
    return j == m.size();
}

void ListFolder(const QString& folder, const QString& mask, QStringList& list, bool withSubfolders)
{
    // Hidden and system entries are listed too, and no sorting is applied here.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo fi = it.nextFileInfo();
        if (fi.isDir()) {
            // A link to a folder is not entered: it could lead back up the tree.
            if (withSubfolders && !fi.isSymLink()) ListFolder(fi.absoluteFilePath(), mask, list, true);
        } else if (fi.isFile() && MatchesMask(fi.fileName(), mask)) {
            list.append(fi.absoluteFilePath());
        }
    }
}

} // namespace

QString StrBefore(const QString& text, const QString& separator)
{
    // An empty or missing separator gives the whole text.
    const qsizetype p = separator.isEmpty() ? -1 : text.indexOf(separator);
    return p < 0 ? text : text.left(p);
}

QString StrAfter(const QString& text, const QString& separator)
{
    // An empty or missing separator gives an empty string, the opposite of StrBefore.
    const qsizetype p = separator.isEmpty() ? -1 : text.indexOf(separator);
    return p < 0 ? QString() : text.mid(p + separator.size());
}

QString CutToken(QString& text, const QString& separator)
{
    // The token and its separator are removed from text. When no separator is found, the whole
    // text is the token and text ends empty, so a loop of CutToken calls always ends.
    const qsizetype p = separator.isEmpty() ? -1 : text.indexOf(separator);
    QString token;
    if (p < 0) {
        token = text;
        text.clear();
    } else {
        token = text.left(p);
        text.remove(0, p + separator.size());
    }
    return token;
}

QString TrimAll(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && IsTrimAllSpace(text[start])) ++start;
    while (end > start && IsTrimAllSpace(text[end - 1])) --end;
    return text.mid(start, end - start);
}

QString TrimControl(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && text[start].unicode() <= 0x20) ++start;
    while (end > start && text[end - 1].unicode() <= 0x20) --end;
    return text.mid(start, end - start);
}

QString UpperSameLength(const QString& text)
{
    QString result = text;
    // Each character keeps its UTF-16 length, so an index into the result is also an index into
    // text. HitRanges relies on this when it searches an upper-cased copy.
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const qsizetype n = result.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(out[i]) && i + 1 < n && QChar::isLowSurrogate(out[i + 1])) {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(out[i], out[i + 1]));
            // A surrogate pair whose capital fits in one code unit stays unchanged, as does a
            // single unit whose capital would need a pair.
            if (QChar::requiresSurrogates(upper)) {
                out[i] = QChar::highSurrogate(upper);
                out[i + 1] = QChar::lowSurrogate(upper);
            }
            ++i;
        } else {
            // The simple (one-to-one) mapping: "ß" stays "ß" where a full mapping gives "SS".
            const char32_t upper = QChar::toUpper(char32_t(out[i]));
            if (!QChar::requiresSurrogates(upper)) out[i] = static_cast<char16_t>(upper);
        }
    }
    return result;
}

int PosText(const QString& part, const QString& text)
{
    // The position is 1-based, case is ignored, and 0 means not found; an empty part also gives 0.
    if (part.isEmpty()) return 0;
    return static_cast<int>(UpperSameLength(text).indexOf(UpperSameLength(part)) + 1);
}

int LastPos(const QString& part, const QString& text)
{
    if (part.isEmpty()) return 0;
    return static_cast<int>(text.lastIndexOf(part) + 1);
}

QString UnquoteStr(const QString& text)
{
    // Only a matching pair of quotes is removed; a lone quote character or mismatched quotes stay.
    if (text.size() >= 2 && text.front() == text.back() && (text.front() == u'"' || text.front() == u'\''))
        return text.mid(1, text.size() - 2);
    return text;
}

QString QuoteIfSpaced(const QString& text)
{
    if (text.contains(u' ') || text.contains(QChar(kIdeographicSpace))) return u'"' + text + u'"';
    return text;
}

bool IsValidRegEx(const QString& pattern)
{
    return !pattern.isEmpty() && TRegexMatcher(pattern).IsValid();
}

void SplitSearchWords(const QString& query, QStringList& list)
{
    list.clear();
    qsizetype start = 0;
    const qsizetype n = query.size();
    while (start < n) {
        const qsizetype blank = query.indexOf(u' ', start);
        const qsizetype wide = query.indexOf(QChar(kIdeographicSpace), start);
        const qsizetype p = blank < 0 ? wide : (wide < 0 ? blank : std::min(blank, wide));
        if (p < 0) {
            list.append(query.mid(start));
            break;
        }
        // A run of separators gives no empty words.
        if (p > start) list.append(query.mid(start, p - start));
        start = p + 1;
    }
    for (QString& word : list) {
        // Escapes are replaced after splitting, so "a\sb c" gives the words "a b" and "c".
        word.replace(QStringLiteral("\\s"), QStringLiteral(" "));
        word.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    }
}

bool MatchSearchWords(const QString& query, const QString& text, bool allTerms, bool negate, bool caseSensitive)
{
    return TTextSearch(query, false, allTerms, negate, caseSensitive).Matches(text);
}

QStringList SplitCsvFields(const QString& line, int maxFields)
{
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        QString field;
        if (line[i] == u'"') {
            // Quoted: up to the next lone quote, "" standing for one; unclosed runs to the end.
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            const qsizetype end = comma < 0 ? n : comma;
            field = line.mid(i, end - i);
            i = end;
        }
        fields.append(field);
        // A comma at the very end adds one more, empty field, so "a," gives "a" and "". A leading
        // comma gives an empty first field.
        if (i < n && line[i] == u',') {
            ++i;
            if (i == n) fields.append(QString());
        }
    }
    // Fields beyond maxFields are emptied but kept, so the count is unchanged: maxFields 2 on
    // "a,b,c" gives "a", "b", "". A negative maxFields empties every field.
    for (qsizetype k = std::max(maxFields, 0); k < fields.size(); ++k) fields[k].clear();
    return fields;
}

QString CsvFieldText(const QString& field)
{
    // Quotes inside the field are doubled, the form that SplitCsvFields reads back.
    if (!field.contains(u',') && !field.contains(u'"')) return field;
    QString quoted = field;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QStringList SplitArgs(const QString& text)
{
    QStringList args;
    QString rest = text;
    while (!rest.isEmpty()) {
        rest = TrimControl(rest);
        if (rest.isEmpty()) break;
        // An argument that starts with a quote ends at the next quote, or at the end when none
        // follows; any other argument ends at the next blank. Empty arguments, such as a bare pair
        // of quotes, are dropped.
        QChar closing = u' ';
        if (rest.front() == u'"') {
            rest.remove(0, 1);
            closing = u'"';
        }
        const QString arg = CutToken(rest, QString(closing));
        if (!arg.isEmpty()) args.append(arg);
    }
    // Joining and splitting at tabs makes a tab inside an argument separate as well.
    if (args.isEmpty()) return {};
    return args.join(u'\t').split(u'\t');
}

void GetFileList(const QString& folder, const QString& mask, QStringList& list, bool withSubfolders)
{
    // The list is appended to, never cleared.
    if (folder.isEmpty()) return;
    try {
        ListFolder(folder, mask, list, withSubfolders);
    } catch (...) {
        // Listing is best effort: what was found before the failure stays in the list.
    }
}

TDateTime ParseTimeStamp(QStringView text)
{
    // The clock is read only when needed: it costs a time-zone lookup, and documents hold many stamps.
    TDateTime value = 0;
    // Text that cannot be read gives the current time instead.
    return TryParseTimeStamp(text, value) ? value : Now();
}

bool TryParseTimeStamp(QStringView text, TDateTime& value)
{
    if (text.size() < 19) return false;
    // Fields sit at fixed 1-based positions of "YYYY-MM-DD hh:mm:ss": year at 1, month at 6, day
    // at 9, hour at 12, minute at 15 and second at 18. The characters between them are not
    // checked, and anything after position 19 is ignored.
    const auto field = [text](int pos, int len) {
        const QStringView digits = text.mid(pos - 1, len);
        // Plain digits, as stamps are written, are read on the spot; anything else as an integer text.
        int v = 0;
        for (const QChar c : digits) {
            if (c < u'0' || c > u'9') return IniStrToIntDef(digits, 0);
            v = v * 10 + (c.unicode() - u'0');
        }
        return v;
    };
    const int year = field(1, 4), month = field(6, 2), day = field(9, 2);
    // A date field that is not an integer text reads as 0 and so rejects the stamp; a time field
    // reads as 0 in the same case.
    if (year == 0 || month == 0 || day == 0) return false;
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(field(12, 2), field(15, 2), field(18, 2), 0, time))
        return false;
    // Before the epoch the time of day still counts forwards from midnight.
    value = date >= 0 ? date + time : date - time;
    return true;
}

bool TryParseIniInteger(QStringView text, std::int32_t& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    // "$", "x" or "0x" selects hexadecimal: "$1F" and "0x1F" both give 31.
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n) return false;
    // Hexadecimal texts may fill all 32 bits ($FFFFFFFF is -1), as colour values need.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        unsigned digit = unsigned(c) - u'0';
        if (digit > 9) {
            // Hexadecimal letters in either case ("A" | 0x20 is "a").
            const char16_t lower = c | 0x20;
            if (base != 16 || lower < u'a' || lower > u'f') return false;
            digit = unsigned(lower) - u'a' + 10;
        }
        v = v * static_cast<unsigned>(base) + digit;
        if (v > limit) return false;
    }
    // A hexadecimal value is first taken as signed 32 bits, so both "$FFFFFFFF" and "-$1" give -1.
    std::int64_t signedValue = base == 16 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v))
                                          : static_cast<std::int64_t>(v);
    if (negative) signedValue = -signedValue;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

std::int32_t IniStrToIntDef(QStringView text, std::int32_t def)
{
    // def comes back for any text that TryParseIniInteger refuses, including an empty one.
    std::int32_t v = 0;
    return TryParseIniInteger(text, v) ? v : def;
}
