/*
 * Turns lines of text into fragments and writes fragments out as grouped text or delimited rows.
 * Import walks the lines, where marker lines switch the group, the first ';' line of a group
 * becomes its plate, and other lines become text fragments placed by PlaceNew. The text export
 * writes that layout back group by group, and the delimited export writes one row per fragment
 * with columns from CsvFormat. Both exports sort the document's own Frags list in place, then
 * encode as UTF-8 with BOM or code page 932, asking the caller when characters are lacking.
 */
#include "Fragset.h"

#include "CodePage.h"
#include "DocFileIO.h"
#include "DocFormat.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "MessageBoxes.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "TDateTime.h"
#include "Userfunc_text.h"

#include <QFileInfo>
#include <QImage>

#include <optional>

namespace {

const QString NoGroupMarker = QStringLiteral(";無所属");
const QString GroupMarker = QStringLiteral(";グループ");
const QString GroupEnd = QStringLiteral("-");
const QString LineEnd = QStringLiteral("\r\n");
// At most this many codes are read from CsvFormat.
constexpr int MaxCsvColumns = 20;

// The group a ";グループNNN" line switches to (three characters read), or 0 when it is none.
int GroupMarkerNumber(const QString& line)
{
    if (!line.startsWith(GroupMarker)) return 0;
    // Three characters after the marker are read. A number that is not a group gives 0, so the
    // caller falls through and imports the line as a fragment, a plate if the group has none yet.
    const int g = IniStrToIntDef(line.mid(GroupMarker.size(), 3), 0);
    return IsGroupNo(g) ? g : 0;
}

// Sorts the document's fragments for an export: reading order or paint order.
void SortForExport(TFragList& frags)
{
    // Sorting Frags itself leaves the document's list in this order after the export.
    frags.Sort(EnvData->ClipPosSort ? CompareFragByPosition : CompareFragByZOrder);
}

/**
 * The bytes of an export in the encoding of ExportUTF8; none when the user, asked about the
 * characters code page 932 lacks, cancelled.
 */
std::optional<QByteArray> EncodeExport(const QString& text, const TExportQuestion& ask)
{
    if (EnvData->ExportUTF8) return EncodeUtf8WithBom(text);
    qsizetype lacking = 0;
    QByteArray bytes = EncodeWith(text, TextEncoding::CP932, &lacking);
    if (lacking == 0) return bytes;
    // With no callback, lacking characters switch the output to UTF-8; any answer other than
    // Replace or Utf8WithBom cancels. Replace keeps the code page bytes as EncodeWith produced
    // them.
    switch (ask ? ask(lacking) : TExportFallback::Utf8WithBom) {
    case TExportFallback::Replace: return bytes;
    case TExportFallback::Utf8WithBom: return EncodeUtf8WithBom(text);
    default: return std::nullopt;
    }
}

// A quoted field; quotes inside are doubled so that a spreadsheet reads the text back whole.
QString Quoted(const QString& text)
{
    QString inner = text;
    // He said "hi" becomes "He said ""hi""".
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString KindTitle(int kind)
{
    switch (kind) {
    case fkPlate: return QStringLiteral("表札");
    case fkSymbol: return QStringLiteral("標識");
    case fkImage: return QStringLiteral("画像");
    default: return QStringLiteral("断片");
    }
}

QString HexColor(TColor color)
{
    // Always eight zero-padded hex digits: the value 255 gives 0x000000ff.
    return QStringLiteral("0x%1").arg(static_cast<quint32>(color), 8, 16, QLatin1Char('0'));
}

// The field of one CsvFormat code; unknown codes give an empty field.
QString CsvField(const TFragment& f, const QString& code)
{
    // Only the primary group is written.
    if (code == u"GP") return QString::number(f.Groups[0]);
    if (code == u"TP") return KindTitle(f.Kind);
    if (code == u"TX") return Quoted(f.TX);
    if (code == u"FG") return HexColor(f.FG);
    if (code == u"BG") return HexColor(f.BG);
    if (code == u"LK") return Quoted(f.LK);
    if (code == u"CT") return Quoted(FormatTimeStamp(f.CT));
    if (code == u"MT") return Quoted(FormatTimeStamp(f.MT));
    return {};
}

QString CsvHeader(const QString& format, const QString& separator)
{
    static const std::pair<const char16_t*, const char16_t*> titles[] = {
        {u"GP", u"グループ"}, {u"TP", u"種類"},     {u"TX", u"テキスト"}, {u"FG", u"文字色"},
        {u"BG", u"背景色"},   {u"LK", u"リンク先"}, {u"CT", u"作成日時"}, {u"MT", u"更新日時"},
    };
    QString header = format;
    // Each code in the format is swapped for its title and then the commas for the separator, so
    // the header columns follow the same order as the rows.
    for (const auto& [code, title] : titles) header.replace(QString::fromUtf16(code), QString::fromUtf16(title));
    header.replace(u',', separator);
    return header;
}

// Writes an export; false when the user cancelled it, or after the error box has been shown.
bool WriteExport(const QString& path, const QString& text, const TExportQuestion& ask, const QString& failure)
{
    const std::optional<QByteArray> bytes = EncodeExport(text, ask);
    if (!bytes) return false;
    QString error;
    // A failed write shows its box before returning false, so callers see cancel and failure
    // alike.
    if (WriteFileSafely(path, *bytes, false, error)) return true;
    ErrorBox(WithReason(failure, error), QStringLiteral("エラー"));
    return false;
}

} // namespace

// The start group is clamped to 0 to MaxGroupNo. A "-" line moves to the next group, capped at
// MaxGroupNo, and allows a plate again; marker lines only change the group. Returns the number of
// fragments made.
int TFragSet::ImportText(const QStringList& lines, int group)
{
    int g = std::clamp(group, 0, MaxGroupNo);
    bool plate = false;
    int made = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.isEmpty()) continue;
        if (line == GroupEnd) {
            g = std::min(g + 1, MaxGroupNo);
            plate = false;
            continue;
        }
        if (const int marked = GroupMarkerNumber(line)) {
            g = marked;
            continue;
        }
        if (line == NoGroupMarker) {
            g = 0;
            continue;
        }

        TFragment* frag = NewFragment(true);
        // Only the first ';' line since the start or the last "-" becomes a plate; later ones are
        // imported as text that keeps its ';'.
        if (!plate && line.startsWith(u';')) {
            frag->Kind = fkPlate;
            frag->TX = line.mid(1);
            frag->FG = EnvData->NamFrgFG;
            frag->BG = EnvData->NamFrgBG;
            frag->WD = EnvData->NamWidth;
            frag->HI = EnvData->NamHeight;
            plate = true;
        } else {
            frag->Kind = fkText;
            frag->TX = line;
            frag->FG = EnvData->DefFrgFG;
            frag->BG = EnvData->DefFrgBG;
            frag->WD = EnvData->FrgWidth;
            frag->HI = EnvData->FrgHeight;
            if (EnvData->AutoExpand) {
                // Without an owner, a 1x1 scratch image supplies a canvas just for measuring the
                // wrapped lines.
                QImage scratch(1, 1, QImage::Format_RGB32);
                TCanvas scratchCanvas(&scratch);
                TCanvas& canvas = Owner ? *Owner->Canvas : scratchCanvas;
                const TFont saved = canvas.Font;
                canvas.Font = FontFrg;
                const int count = CountTextLines(canvas, frag->TX, frag->WD);
                canvas.Font = saved;
                // HI grows to the measured line count only when it is at least the default height
                // FrgHeight.
                if (count >= EnvData->FrgHeight) frag->HI = count;
            }
        }
        // Only the primary group is set; the unused entries are -1.
        frag->Groups = {g, -1, -1, -1, -1, -1};
        GrpInfs->Slots[static_cast<size_t>(g)].VS = true;
        // The line index, counting skipped lines, staggers the placement.
        PlaceNew(frag, static_cast<int>(i), -1, -1);
        frag->LK.clear();
        ++made;
    }
    // Groups are rebuilt once after the whole batch.
    UpdateGroups();
    Modified = true;
    EnvData->ViewsDirty = true;
    return made;
}

int TFragSet::ImportPlainText(const QString& text)
{
    QStringList lines;
    for (QStringView line : DocFormat::SplitLines(text)) lines.append(line.toString());
    // NewNoGroup puts imports in group 0; otherwise they go to CurrentGroup.
    return ImportText(lines, EnvData->NewNoGroup ? 0 : CurrentGroup());
}

void TFragSet::ImportTextFile(const QString& path)
{
    ImportPlainText(DecodeText(ReadWholeFile(path)));
}

// Each non-Empty group slot writes a heading line: its plate text after ';', or the marker with
// the group number, or the no-group marker for group 0. The heading is followed by the text
// fragments whose primary group it is, then a "-" line, which is the layout ImportText reads.
QString TFragSet::BuildTextExport()
{
    SortForExport(*Frags);
    QString out;
    for (int g = 0; g <= MaxGroupNo; ++g) {
        if (GrpInfs->Slots[static_cast<size_t>(g)].Empty) continue;
        if (g == 0) {
            out += NoGroupMarker;
        } else {
            if (const TFragment* plate = GrpInfs->GetGroupName(g))
                out += u';' + plate->TX;
            else
                out += GroupMarker + QString::number(g);
        }
        out += LineEnd;
        for (const TFragment* f : std::as_const(*Frags))
            if (f->Kind == fkText && f->Groups[0] == g) out += f->TX + LineEnd;
        out += GroupEnd + LineEnd;
    }
    return out;
}

QString TFragSet::BuildDelimitedExport(const QString& separator)
{
    // An empty separator falls back to a comma.
    const QString sep = separator.isEmpty() ? QStringLiteral(",") : separator;
    SortForExport(*Frags);
    QString out = CsvHeader(EnvData->CsvFormat, sep) + LineEnd;
    const QStringList codes = SplitCsvFields(EnvData->CsvFormat, MaxCsvColumns);
    for (int g = 0; g <= MaxGroupNo; ++g) {
        for (const TFragment* f : std::as_const(*Frags)) {
            // Rows follow group order and then Frags order. Junctions, and fragments whose primary
            // group lies outside 0 to MaxGroupNo, are left out.
            if (f->Groups[0] != g || f->Kind == fkJunction) continue;
            QString row;
            // Columns stop at the first empty code.
            for (qsizetype c = 0; c < codes.size() && !codes.at(c).isEmpty(); ++c) {
                if (c > 0) row += sep;
                row += CsvField(*f, codes.at(c));
            }
            out += row + LineEnd;
        }
    }
    return out;
}

bool TFragSet::ExportText(const QString& path, const TExportQuestion& ask)
{
    const QString failure = QStringLiteral(" [%1] の保存に失敗しました").arg(QFileInfo(path).fileName());
    return WriteExport(path, BuildTextExport(), ask, failure);
}

bool TFragSet::ExportDelimited(const QString& path, const QString& separator, const TExportQuestion& ask)
{
    return WriteExport(path, BuildDelimitedExport(separator), ask, QStringLiteral("エクスポートに失敗しました"));
}
