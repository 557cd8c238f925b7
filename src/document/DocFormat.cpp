/*
 * Shared format logic for reading and writing documents. TDocLineReader classifies each line by
 * the current section: headers switch sections, and record markers open or close records. Key
 * lines are split at "=", unquoted once and handed to the subclass hooks. [Connection] records are
 * collected in mPending until "<" validates them and passes them to LineRecord. The value readers
 * parse numbers and apply ranges or settings defaults. The Append functions write numbers,
 * colours, quoted texts and group lists onto a TTextBuilder, and the plain-QString forms build one
 * and take it. NextLine splits text into lines without copying.
 */
#include "DocFormat.h"

#include "Grpinfs.h"
#include "TFont.h"
#include "Userfunc_text.h"
#include "arwline.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

namespace DocFormat {

namespace {

// Indexed directly by kind; slot 0 repeats TXT so that kind 0 is also written as a text card.
constexpr std::array<QStringView, 6> FragmentTags{TagText, TagText, TagPlate, TagSymbol, TagImage, TagJunction};
// Slot 0 is empty so that relation-line kinds 1..4 index the array directly.
constexpr std::array<QStringView, 5> LineTags{QStringView(), TagGroupGroup, TagFragFrag, TagFragGroup, TagGroupFrag};

bool IsBreak(QChar c) { return c == u'\r' || c == u'\n'; }

} // namespace

TFragmentKey FragmentKeyOf(QStringView key)
{
    // Every key of the section has two letters: others are done with at once.
    if (key.size() != 2) return fkeyNone;
    // A linear scan of twelve pairs; the size check above has already rejected most foreign keys.
    static constexpr std::pair<QStringView, TFragmentKey> keys[] = {
        {KeyID, fkeyID},       {KeyText, fkeyText},   {KeyGroups, fkeyGroups},         {KeyLeft, fkeyLeft},
        {KeyTop, fkeyTop},     {KeyWidth, fkeyWidth}, {KeyHeight, fkeyHeight},         {KeyForeground, fkeyForeground},
        {KeyBackground, fkeyBackground}, {KeyLink, fkeyLink}, {KeyCreated, fkeyCreated}, {KeyModified, fkeyModified}};
    for (const auto& [name, id] : keys)
        if (SameName(key, name)) return id;
    return fkeyNone;
}

bool SameOptionKey(QStringView key, QStringView name)
{
    return key.compare(name, Qt::CaseInsensitive) == 0;
}

int ReadNumberIn(QStringView value, int def, int lo, int hi)
{
    // A parsed value outside lo..hi is pulled to the nearest bound, not replaced by def: with lo 0
    // and hi 1000, a value of 5000 gives 1000.
    return std::clamp(IniStrToIntDef(value, def), lo, hi);
}

int ReadFragmentID(QStringView value)
{
    // The default -1 and anything below it both mean "no ID", so AssignMissingIDs gives such
    // fragments a new one.
    return std::max(IniStrToIntDef(value, -1), -1);
}

int ReadMaxID(QStringView value)
{
    return std::max(IniStrToIntDef(value, 0), -1);
}

int ReadFragmentWidth(QStringView value)
{
    const int wd = IniStrToIntDef(value, EnvData->FrgWidth);
    // Unlike ReadNumberIn, an out-of-range width falls back to the setting: 41 gives FrgWidth, not
    // 40.
    return wd >= 1 && wd <= 40 ? wd : EnvData->FrgWidth;
}

int ReadFragmentHeight(QStringView value)
{
    const int hi = IniStrToIntDef(value, EnvData->FrgHeight);
    return hi >= 1 && hi <= 50 ? hi : EnvData->FrgHeight;
}

TColor ReadFragmentColor(QStringView value, int kind, bool foreground)
{
    const TColor c = IniStrToIntDef(value, -1);
    // -1 is the sentinel, so a file that explicitly stores -1 also gets the settings colour.
    if (c != -1) return c;
    if (kind == fkPlate) return foreground ? EnvData->NamFrgFG : EnvData->NamFrgBG;
    return foreground ? EnvData->DefFrgFG : EnvData->DefFrgBG;
}

void TDocLineReader::Line(QStringView line)
{
    if (line.isEmpty()) return;
    // A header switches the section wherever it appears, even inside an open record.
    if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
        Header(line.mid(1, line.size() - 2));
        return;
    }
    // The record markers of each section are handled first. In secNone, before any header or after
    // an unknown one, every line is dropped.
    switch (mSection) {
    case secFragment:
        if (line.front() == RecordStart) {
            FragmentStart(FragmentKindOfTag(line.mid(1)));
            return;
        }
        // A record end needs no action in [Fragment], because the next FragmentStart opens a new
        // fragment.
        if (line.front() == RecordEnd) return;
        break;
    case secConnection:
        if (line.front() == RecordStart) {
            // Another tag keeps the kind of the open record, with its values reset.
            const int tagKind = LineKindOfTag(line.mid(1));
            // ">XYZ" after ">FCL" keeps kind FCL but clears FR, TO and the rest to record-start
            // defaults.
            const int kind = tagKind ? tagKind : mPending.Kind;
            mPending = TLineRecord();
            mPending.Kind = kind;
            return;
        }
        if (line.front() == RecordEnd) {
            EndLine();
            return;
        }
        break;
    case secGroup:
        // After ending the slot, the line still falls through to the key split, where a line
        // without "=" is ignored.
        if ((line.front() == RecordStart && SameName(line.mid(1), TagGroup)) || line.front() == RecordEnd) GroupRecordEnd();
        break;
    case secGeneral:
    case secOption: break;
    default: return;
    }

    QStringView key, value;
    // Lines without "=" are not key lines and are ignored.
    if (!SplitKeyLine(line, key, value)) return;
    value = StripQuotePair(value);
    switch (mSection) {
    case secGeneral: GeneralKey(key, value); break;
    case secFragment: FragmentKey(key, value); break;
    case secConnection: LineKey(key, value); break;
    case secGroup: GroupKey(key, value); break;
    case secOption: OptionKey(key, value); break;
    default: break;
    }
}

void TDocLineReader::Header(QStringView name)
{
    mSection = SectionOfName(name);
    // A merge takes fragments and options only.
    if (mMerge && (mSection == secConnection || mSection == secGroup)) mSection = secNone;
    // Clearing Kind makes LineKey ignore key lines that precede the first record start of the
    // section.
    if (mSection == secConnection) mPending.Kind = 0;
}

void TDocLineReader::LineKey(QStringView key, QStringView value)
{
    TLineRecord& p = mPending;
    // No record of a known kind is open, for example after an unknown tag at section start, so the
    // value is dropped.
    if (p.Kind == 0) return;
    if (SameName(key, KeyFrom)) p.FR = IniStrToIntDef(value, -1);
    else if (SameName(key, KeyTo)) p.TO = IniStrToIntDef(value, -1);
    else if (SameName(key, KeyLineType)) p.LT = IniStrToIntDef(value, 1);
    else if (SameName(key, KeyLineWidth)) p.LW = IniStrToIntDef(value, 1);
    else if (SameName(key, KeyLineColor)) p.LC = IniStrToIntDef(value, clNone);
    else if (SameName(key, KeyArrowType)) p.AT = IniStrToIntDef(value, 0);
    else if (SameName(key, KeyArrowSize)) p.AS = ReadNumberIn(value, 12, 0, MaxArrowSize);
    else if (SameName(key, KeyLabel)) p.TX = value.toString();
    else if (SameName(key, KeyOpposite)) p.OP = IniStrToIntDef(value, 0) == 1;
}

void TDocLineReader::EndLine()
{
    TLineRecord& p = mPending;
    if (p.Kind == 0) return;
    // Resetting Kind means a second "<" emits nothing. The values themselves are only reset by the
    // next record start.
    const int kind = std::exchange(p.Kind, 0);
    // A record that lacks either end is dropped silently.
    if (p.FR == -1 || p.TO == -1) return;
    // Group ends must name a slot of the group table.
    const bool groupFrom = FromIsGroup(kind);
    const bool groupTo = ToIsGroup(kind);
    if ((groupFrom && !IsGroupSlot(p.FR)) || (groupTo && !IsGroupSlot(p.TO))) return;
    TLineRecord line = p;
    line.Kind = kind;
    // A width of -1 is kept, 0 or below -1 becomes 1, and 10 or more becomes 9: LW=15 gives 9,
    // LW=-3 gives 1.
    if (line.LW == 0 || line.LW < -1) line.LW = 1;
    else if (line.LW >= 10) line.LW = 9;
    LineRecord(line);
}

QStringView FragmentTag(int kind)
{
    // Kinds outside the table fall back to TXT rather than indexing out of range.
    return kind >= fkText && kind <= fkJunction ? FragmentTags[static_cast<size_t>(kind)] : TagText;
}

int FragmentKindOfTag(QStringView tag)
{
    // The loop starts at fkPlate, so both "TXT" and any unknown tag fall through to fkText.
    for (int kind = fkPlate; kind <= fkJunction; ++kind)
        if (SameName(tag, FragmentTags[static_cast<size_t>(kind)])) return kind;
    return fkText;
}

QStringView LineTag(int kind)
{
    return kind >= lkGroupGroup && kind <= lkGroupFrag ? LineTags[static_cast<size_t>(kind)] : QStringView();
}

int LineKindOfTag(QStringView tag)
{
    for (int kind = lkGroupGroup; kind <= lkGroupFrag; ++kind)
        if (SameName(tag, LineTags[static_cast<size_t>(kind)])) return kind;
    return 0;
}

QStringView DivModeName(int mode)
{
    // Negative or too-large modes write "NON" (index 0).
    return mode >= 0 && mode < static_cast<int>(DivModeNames.size()) ? DivModeNames[static_cast<size_t>(mode)]
                                                                     : DivModeNames[0];
}

int DivModeOfName(QStringView name)
{
    // Index 0 is skipped because the fallback result for no match is 0 anyway.
    for (size_t i = 1; i < DivModeNames.size(); ++i)
        if (name == DivModeNames[i]) return static_cast<int>(i);
    return 0;
}

void AppendNumber(TTextBuilder& out, qint64 value)
{
    // Twenty slots hold the largest magnitude of a qint64 (19 digits) plus the sign.
    char16_t digits[20];
    char16_t* first = std::end(digits);
    // The magnitude as unsigned, so that the most negative value has one too.
    std::uint64_t v = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--first = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0) *--first = u'-';
    out += QStringView(first, std::end(digits) - first);
}

void AppendHexColor(TTextBuilder& out, TColor color)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QChar* text = out.Extend(10);
    text[0] = u'0';
    text[1] = u'x';
    auto v = static_cast<std::uint32_t>(color);
    // Nibbles are filled from the right, so text[9] gets the lowest: color 255 gives "0x000000ff",
    // and -1 gives "0xffffffff".
    for (int i = 9; i >= 2; --i, v >>= 4) text[i] = digits[v & 0xF];
}

QString HexColor(TColor color)
{
    TTextBuilder text(10);
    AppendHexColor(text, color);
    return text.Take();
}

void AppendOneLine(TTextBuilder& out, QStringView value)
{
    // The runs between breaks are copied whole, so a writer that works in pieces takes a long
    // value in parts.
    qsizetype run = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Every CR and every LF becomes one blank, so "a\r\nb" gives "a  b" with two blanks.
        if (!IsBreak(value[i])) continue;
        out += value.sliced(run, i - run);
        out += u' ';
        run = i + 1;
    }
    out += value.sliced(run);
}

QString OneLine(const QString& value)
{
    // The value is returned as it is when there is nothing to replace, which saves building a
    // copy.
    if (!value.contains(u'\r') && !value.contains(u'\n')) return value;
    TTextBuilder text(value.size());
    AppendOneLine(text, value);
    return text.Take();
}

void AppendQuotedFragmentText(TTextBuilder& out, QStringView text, QStringView breakText)
{
    // Texts hold their line breaks as breakText; a raw break left in one would end the key line.
    // Quotes are doubled in the break text as in the rest, as though it had stood in the text.
    out += u'"';
    qsizetype run = 0; // start of the characters not yet copied
    const auto flush = [&](qsizetype end) { out += text.sliced(run, end - run); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // The run is flushed up to and including the quote, and then the quote is written a
            // second time.
            flush(i + 1);
            out += u'"';
            run = i + 1;
        } else if (IsBreak(c)) {
            flush(i);
            // A CR LF pair is consumed as one break, so it yields a single breakText, like a lone
            // CR or LF.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            for (QChar b : breakText) {
                out += b;
                if (b == u'"') out += u'"';
            }
            run = i + 1;
        }
    }
    flush(text.size());
    out += u'"';
}

QString QuoteFragmentText(const QString& text, const QString& breakText)
{
    TTextBuilder quoted(text.size() + 2);
    AppendQuotedFragmentText(quoted, text, breakText);
    return quoted.Take();
}

QString UnquoteFragmentText(QStringView value)
{
    // Without any quote the value needs no unescaping and is copied as it stands.
    if (std::find(value.begin(), value.end(), u'"') == value.end()) return value.toString();
    // One pass, left to right, as a replacement of every "" by " would do.
    QString text(value.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < value.size(); ++i) {
        *out++ = value[i];
        // The second quote of a pair is skipped: `a""b` gives `a"b`, and `"""` gives `""`.
        if (value[i] == u'"' && i + 1 < value.size() && value[i + 1] == u'"') ++i;
    }
    text.truncate(out - text.constData());
    return text;
}

void AppendQuotedLabel(TTextBuilder& out, QStringView text)
{
    out += u'"';
    AppendOneLine(out, text);
    out += u'"';
}

QString QuoteLabel(const QString& text)
{
    TTextBuilder quoted(text.size() + 2);
    AppendQuotedLabel(quoted, text);
    return quoted.Take();
}

QStringView StripQuotePair(QStringView value)
{
    // A lone `"` is returned unchanged, because one character cannot be a pair.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') return value.mid(1, value.size() - 2);
    return value;
}

void AppendGroupList(TTextBuilder& out, const TGroupList& groups)
{
    // Entry 0 is written even when it is 0, which is how "no group" comes out as "0".
    AppendNumber(out, groups[0]);
    for (size_t i = 1; i < groups.size() && groups[i] != -1; ++i) {
        out += u',';
        AppendNumber(out, groups[i]);
    }
}

QString FormatGroupList(const TGroupList& groups)
{
    TTextBuilder text(16);
    AppendGroupList(text, groups);
    return text.Take();
}

TGroupList ParseGroupList(QStringView value)
{
    // Entry 0 set to 0 with the rest -1 is the empty list, returned as is when nothing valid is
    // read.
    TGroupList groups{0, -1, -1, -1, -1, -1};
    if (value.isEmpty()) return groups;
    // The first fields as SplitCsvFields gives them; without quotes they are the plain pieces
    // between commas, read in place.
    std::array<QStringView, 6> fields;
    qsizetype count = 0;
    QStringList quoted;
    // The views in fields point into quoted, which lives until the function returns.
    if (std::find(value.begin(), value.end(), u'"') != value.end()) {
        quoted = SplitCsvFields(value.toString(), static_cast<int>(groups.size()));
        for (; count < quoted.size() && count < static_cast<qsizetype>(fields.size()); ++count) fields[static_cast<size_t>(count)] = quoted[count];
    } else {
        // At most six fields are cut out; any text after the sixth comma is never looked at.
        for (auto start = value.begin(); count < static_cast<qsizetype>(fields.size());) {
            const auto comma = std::find(start, value.end(), u',');
            fields[static_cast<size_t>(count++)] = QStringView(start, comma);
            if (comma == value.end()) break;
            start = comma + 1;
        }
    }
    size_t n = 0;
    for (qsizetype i = 0; i < count && i < static_cast<qsizetype>(groups.size()); ++i) {
        const int g = IniStrToIntDef(fields[static_cast<size_t>(i)], 0);
        // Values that fail IsGroupNo and values already kept are skipped, and the survivors move
        // up. Assuming 0 is no group number, "3,3,0,7" gives (3,7,-1,-1,-1,-1).
        if (!IsGroupNo(g) || std::find(groups.begin(), groups.begin() + static_cast<long>(n), g) != groups.begin() + static_cast<long>(n))
            continue;
        groups[n++] = g;
    }
    return groups;
}

QString FontSpec(const TFont& font)
{
    // A name with a comma or a quote is quoted, so the reader's field split keeps it whole.
    return CsvFieldText(OneLine(font.Name)) + u',' + QString::number(font.Size()) + u',' +
           QChar(font.Style.Bold ? u'1' : u'0') + u',' + QChar(font.Style.Italic ? u'1' : u'0');
}

QList<QStringView> SplitLines(const QString& text)
{
    QList<QStringView> lines;
    qsizetype pos = 0;
    QStringView line;
    while (NextLine(text, pos, line)) lines.append(line);
    return lines;
}

bool NextLine(QStringView text, qsizetype& pos, QStringView& line)
{
    const qsizetype n = text.size();
    if (pos >= n) return false;
    const QChar* data = text.data();
    qsizetype i = pos;
    // Four characters at a time while none of them is a control character up to CR (only those
    // can be breaks): a lane below 14 borrows when 14 is taken from it.
    constexpr std::uint64_t lanes14 = 0x000E000E000E000Eull, highBits = 0x8000800080008000ull;
    // SWAR test of four UTF-16 units: subtracting 14 per lane borrows into the lane's high bit
    // only when the lane is below 14. "& ~word" discards lanes whose own high bit was already set.
    // Any hit, including a tab, just hands over to the scalar loop.
    for (; i + 4 <= n; i += 4) {
        std::uint64_t word;
        // memcpy reads the 64-bit word without needing it to be aligned.
        std::memcpy(&word, data + i, sizeof word);
        if (((word - lanes14) & ~word & highBits) != 0) break;
    }
    for (; i < n; ++i) {
        const char16_t c = data[i].unicode();
        // The cheap range test runs first, so only characters up to CR pay for the IsBreak
        // comparison.
        if (c <= u'\r' && IsBreak(c)) break;
    }
    line = QStringView(data + pos, i - pos);
    if (i < n) {
        // CR LF is consumed as one break, so it does not yield an empty line between CR and LF.
        if (data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n') ++i;
        ++i;
    }
    pos = i;
    return true;
}

TSection SectionOfName(QStringView name)
{
    const std::pair<QStringView, TSection> sections[] = {
        {SecGeneral, secGeneral}, {SecFragment, secFragment}, {SecConnection, secConnection},
        {SecGroup, secGroup},     {SecOption, secOption}};
    for (const auto& [text, section] : sections)
        if (name.compare(text, Qt::CaseInsensitive) == 0) return section;
    return secNone;
}

void TDocumentTextCheck::Add(QStringView line)
{
    // Empty lines neither count as content nor prove a document. Any other line makes the
    // empty-file answer false.
    if (line.isEmpty()) return;
    mEmpty = false;
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']' &&
        SectionOfName(line.mid(1, line.size() - 2)) != secNone)
        mFound = true;
}

QString NotDocumentMessage(const QString& name)
{
    return QStringLiteral("[%1]は断片ファイルではありません\n").arg(name);
}

bool SplitKeyLine(QStringView line, QStringView& key, QStringView& value)
{
    // Keys are short: a plain loop finds the "=" sooner than a general search.
    const qsizetype n = line.size();
    // The key ends at the first "=", so a value may itself contain further "=" characters.
    qsizetype eq = 0;
    while (eq < n && line[eq] != u'=') ++eq;
    if (eq == n) return false;
    key = line.left(eq);
    value = line.sliced(eq + 1);
    return true;
}

} // namespace DocFormat
