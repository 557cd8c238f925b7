#include "FindExScan.h"

#include "CodePage.h"
#include "DocFileIO.h"
#include "DocFormat.h"
#include "Envdata.h"
#include "Userfunc_search.h"
#include "Userfunc_text.h"

#include <memory>

using namespace DocFormat;

namespace {

int Number(QStringView value, int def) { return IniStrToIntDef(value.toString(), def); }

bool SameKey(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

/** A colour of a record: -1 (or no number) gives the settings' colour for the kind. */
TColor RecordColor(QStringView value, int kind, bool foreground)
{
    const TColor c = Number(value, -1);
    if (c != -1) return c;
    if (kind == fkPlate) return foreground ? EnvData->NamFrgFG : EnvData->NamFrgBG;
    return foreground ? EnvData->DefFrgFG : EnvData->DefFrgBG;
}

TQFrag* NewRecord(const QString& path, int kind)
{
    auto* r = new TQFrag;
    r->FileName = path;
    r->Kind = kind;
    r->WD = EnvData->FrgWidth;
    r->HI = EnvData->FrgHeight;
    r->FG = RecordColor(QStringView(), kind, true);
    r->BG = RecordColor(QStringView(), kind, false);
    return r;
}

void RecordKey(TQFrag& r, QStringView key, QStringView value, int& maxID, int& badDates)
{
    if (SameKey(key, KeyID)) {
        r.ID = std::max(Number(value, -1), -1);
        maxID = std::max(maxID, r.ID);
    } else if (SameKey(key, KeyText)) {
        r.TX = UnquoteFragmentText(value);
    } else if (SameKey(key, KeyGroups)) {
        const TGroupList groups = ParseGroupList(value);
        for (size_t i = 0; i < groups.size(); ++i) r.Groups[i] = groups[i];
    } else if (SameKey(key, KeyWidth)) {
        const int wd = Number(value, EnvData->FrgWidth);
        r.WD = wd >= 1 && wd <= 40 ? wd : EnvData->FrgWidth;
    } else if (SameKey(key, KeyHeight)) {
        const int hi = Number(value, EnvData->FrgHeight);
        r.HI = hi >= 1 && hi <= 50 ? hi : EnvData->FrgHeight;
    } else if (SameKey(key, KeyForeground)) {
        r.FG = RecordColor(value, r.Kind, true);
    } else if (SameKey(key, KeyBackground)) {
        r.BG = RecordColor(value, r.Kind, false);
    } else if (SameKey(key, KeyLink)) {
        r.LK = value.toString();
    } else if (SameKey(key, KeyCreated) || SameKey(key, KeyModified)) {
        // The document's own fixed format, whatever the locale; a bad value leaves the date unknown.
        TDateTime& field = SameKey(key, KeyCreated) ? r.CT : r.MT;
        if (!TryParseTimeStamp(value.toString(), field)) ++badDates;
    }
}

} // namespace

void ScanDocumentText(const QString& text, const QString& path, TDocScan& scan)
{
    int section = secNone;
    int maxID = -1;
    TQFrag* current = nullptr; // borrowed from scan.Records
    const int first = scan.Records.Count();
    for (const QStringView line : SplitLines(text)) {
        if (line.isEmpty()) continue;
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            const QStringView name = line.mid(1, line.size() - 2);
            section = SameKey(name, SecGeneral) ? secGeneral
                      : SameKey(name, SecFragment) ? secFragment
                      : SameKey(name, SecOption) ? secOption
                                                 : secNone;
            continue;
        }
        if (section == secNone) continue;
        if (section == secFragment) {
            if (line.front() == RecordStart) {
                current = NewRecord(path, FragmentKindOfTag(line.mid(1)));
                scan.Records.Add(current);
                continue;
            }
            if (line.front() == RecordEnd) continue;
        }
        QStringView key, value;
        if (!SplitKeyLine(line, key, value)) continue;
        value = StripQuotePair(value);
        if (section == secGeneral) {
            if (SameKey(key, KeyMaxID)) maxID = Number(value, 0);
        } else if (section == secOption) {
            if (SameKey(key, KeyDataTitle)) scan.DataTitle = value.toString();
        } else if (current) {
            // Key lines before the first record belong to no fragment.
            RecordKey(*current, key, value, maxID, scan.BadDates);
        }
    }
    const QList<TQFrag*> records = scan.Records.List().mid(first);
    AssignMissingIDs(records, maxID, [](TQFrag* r) { return &r->ID; });
    for (TQFrag* r : records) r->DataTitle = scan.DataTitle;
}

QString ResultKey(int id, const QString& fileName, const TSheetWindow* window)
{
    if (fileName.isEmpty() && window)
        return QStringLiteral("%1\t\t%2").arg(id).arg(reinterpret_cast<quintptr>(window), 0, 16);
    return QString::number(id) + QLatin1Char('\t') + fileName;
}

int ScanFile(const QString& path, TSearchRun& search, TQFragList& results, const QSet<QString>* listed,
             int& badDates)
{
    TDocScan scan;
    ScanDocumentText(DecodeText(ReadWholeFile(path)), path, scan);
    badDates += scan.BadDates;
    int hits = 0;
    for (TQFrag* r : scan.Records.TakeAll()) {
        std::unique_ptr<TQFrag> record(r);
        if (record->Kind == fkJunction || !search.Matches(record->TX)) continue;
        if (listed && listed->contains(ResultKey(record->ID, record->FileName))) continue;
        results.Add(record.release());
        ++hits;
    }
    return hits;
}
