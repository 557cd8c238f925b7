#include "FindExScan.h"

#include "DocFileIO.h"
#include "DocFormat.h"
#include "Envdata.h"
#include "FragIds.h"
#include "Fragment.h"
#include "Userfunc_search.h"
#include "Userfunc_text.h"

#include <algorithm>
#include <memory>

using namespace DocFormat;

namespace {

/**
 * Takes from a document's lines what a search result shows, through the document reader's own
 * reading of the lines and its rules for every value, so that a record is the fragment that
 * opening the file makes: the same ID, text, groups, size and colours.
 */
class TScanReader : public TDocLineReader {
public:
    TScanReader(const QString& path, TDocScan& scan) : TDocLineReader(false), mPath(path), mScan(scan) {}

    /** After the last line: IDs for the records without one, as the reader gives them, and the title. */
    void Finish(qsizetype first)
    {
        const QList<TQFrag*> records = mScan.Records.List().mid(first);
        AssignMissingIDs(records, mMaxID, [](TQFrag* r) { return &r->ID; },
                         [this](QSet<int>& used) { used.unite(mLineEnds); });
        for (TQFrag* r : records) r->DataTitle = mScan.DataTitle;
    }

private:
    void GeneralKey(QStringView key, QStringView value) override
    {
        if (SameName(key, KeyMaxID)) mMaxID = ReadMaxID(value);
    }

    void FragmentStart(int kind) override
    {
        // A record starts as a new fragment of a document does.
        auto* r = new TQFrag;
        r->FileName = mPath;
        r->Kind = kind;
        r->WD = mBlank.WD;
        r->HI = mBlank.HI;
        r->FG = mBlank.FG;
        r->BG = mBlank.BG;
        std::copy(mBlank.Groups.begin(), mBlank.Groups.end(), r->Groups.begin());
        mScan.Records.Add(r);
        mCurrent = r;
    }

    void FragmentKey(QStringView key, QStringView value) override
    {
        TQFrag* r = mCurrent;
        if (!r) return; // a key before the first record belongs to no fragment
        switch (FragmentKeyOf(key)) {
        case fkeyID:
            r->ID = ReadFragmentID(value);
            mMaxID = std::max(mMaxID, r->ID);
            break;
        case fkeyText: r->TX = UnquoteFragmentText(value); break;
        case fkeyGroups: {
            const TGroupList groups = ParseGroupList(value);
            std::copy(groups.begin(), groups.end(), r->Groups.begin());
            break;
        }
        case fkeyWidth: r->WD = ReadFragmentWidth(value); break;
        case fkeyHeight: r->HI = ReadFragmentHeight(value); break;
        case fkeyForeground: r->FG = ReadFragmentColor(value, r->Kind, true); break;
        case fkeyBackground: r->BG = ReadFragmentColor(value, r->Kind, false); break;
        case fkeyLink: r->LK = value.toString(); break; // as written: a relative link stays relative
        case fkeyCreated:
        case fkeyModified: {
            // The document's own fixed format, whatever the locale. The last key counts, as in
            // the reader; a bad value leaves the date unknown (the reader takes the time of reading).
            TDateTime& field = FragmentKeyOf(key) == fkeyCreated ? r->CT : r->MT;
            if (!TryParseTimeStamp(value, field)) {
                field = 0;
                ++mScan.BadDates;
            }
            break;
        }
        case fkeyLeft:
        case fkeyTop:
        case fkeyNone: break;
        }
    }

    void LineRecord(const TLineRecord& line) override
    {
        // IDs that relation lines name are in use: at the top of the range no new ID takes them.
        AddFragmentEnds(line.Kind, line.FR, line.TO, mLineEnds);
    }

    void OptionKey(QStringView key, QStringView value) override
    {
        if (SameOptionKey(key, KeyDataTitle)) mScan.DataTitle = value.toString();
    }

    const QString& mPath;
    TDocScan& mScan;
    const TFragment mBlank{nullptr}; // the start values of a new fragment
    TQFrag* mCurrent = nullptr;      // borrowed from the scan's records
    int mMaxID = -1;                 // as a new document starts
    QSet<int> mLineEnds;
};

} // namespace

void ScanDocumentText(const QString& text, const QString& path, TDocScan& scan)
{
    const qsizetype first = scan.Records.Count();
    TScanReader reader(path, scan);
    qsizetype pos = 0;
    QStringView line;
    while (NextLine(text, pos, line)) reader.Line(line);
    reader.Finish(first);
}

void ScanDocumentFile(const QString& path, TDocScan& scan)
{
    // Read and decoded a piece at a time, exactly as the document reader reads a file.
    TFileTextPieces file(path);
    TDocScan read;
    TScanReader reader(path, read);
    QString piece;
    while (file.Next(piece)) {
        qsizetype pos = 0;
        QStringView line;
        while (NextLine(piece, pos, line)) reader.Line(line);
    }
    reader.Finish(0);
    // Nothing of a file that fails part-way reaches the caller.
    scan.DataTitle = read.DataTitle;
    scan.BadDates += read.BadDates;
    for (TQFrag* r : read.Records.TakeAll()) scan.Records.Add(r);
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
    ScanDocumentFile(path, scan);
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
