#include "Fragset.h"

#include "DocFileIO.h"
#include "DocFormat.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "Userfunc_draw.h"
#include "Userfunc_link.h"
#include "Userfunc_text.h"
#include "arwline.h"

#include <QSet>
#include <functional>
#include <memory>

using namespace DocFormat;

namespace {

int Number(QStringView value, int def)
{
    return IniStrToIntDef(value, def);
}

bool SameText(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The relation line of the open [Connection] record.
struct TPendingLine {
    int Kind = 0; // 0: no record of a known kind open
    int FR = -1;
    int TO = -1;
    int LT = 1;
    int LW = 1;
    TColor LC = clNone;
    int AT = 1;
    int AS = 12;
    QString TX;
    bool OP = false;

    void Reset(int kind)
    {
        *this = TPendingLine();
        Kind = kind;
    }
};

// Reads the lines of a document file into a document; tolerant of every malformed entry.
class TDocReader {
public:
    TDocReader(TFragSet& doc, const QString& path, bool merge) : Doc(doc), Path(path), Merge(merge) {}

    /** Handles line number index of the file (from 0), in order. */
    void Line(qsizetype index, QStringView line);

private:
    TFragSet& Doc;
    const QString& Path;
    const bool Merge;
    int Section = secNone;
    TFragment* Frag = nullptr;
    TPendingLine Pending;
    int Slot = -1;

    void Header(QStringView name);
    void FragmentKey(QStringView key, QStringView value);
    void LineKey(QStringView key, QStringView value);
    void EndLine();
    void GroupKey(QStringView key, QStringView value);
    void OptionKey(QStringView key, QStringView value);
};

void TDocReader::Line(qsizetype index, QStringView line)
{
    CheckReadFault(index);
    if (line.isEmpty()) return;
    if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
        Header(line.mid(1, line.size() - 2));
        return;
    }
    switch (Section) {
    case secFragment:
        if (line.front() == RecordStart) {
            Frag = Doc.NewFragment(false);
            Frag->Kind = FragmentKindOfTag(line.mid(1));
            return;
        }
        if (line.front() == RecordEnd) return;
        break;
    case secConnection:
        if (line.front() == RecordStart) {
            const int kind = LineKindOfTag(line.mid(1));
            Pending.Reset(kind ? kind : Pending.Kind);
            return;
        }
        if (line.front() == RecordEnd) {
            EndLine();
            return;
        }
        break;
    case secGroup:
        if ((line.front() == RecordStart && SameName(line.mid(1), TagGroup)) || line.front() == RecordEnd) Slot = -1;
        break;
    case secGeneral:
    case secOption: break;
    default: return;
    }

    QStringView key, value;
    if (!SplitKeyLine(line, key, value)) return;
    value = StripQuotePair(value);
    switch (Section) {
    case secGeneral:
        if (SameName(key, KeyMaxID) && !Merge) Doc.MaxID = Number(value, 0);
        break;
    case secFragment: FragmentKey(key, value); break;
    case secConnection: LineKey(key, value); break;
    case secGroup: GroupKey(key, value); break;
    case secOption: OptionKey(key, value); break;
    default: break;
    }
}

void TDocReader::Header(QStringView name)
{
    if (SameText(name, SecGeneral)) Section = secGeneral;
    else if (SameText(name, SecFragment)) Section = secFragment;
    else if (SameText(name, SecConnection)) Section = Merge ? secNone : secConnection;
    else if (SameText(name, SecGroup)) Section = Merge ? secNone : secGroup;
    else if (SameText(name, SecOption)) Section = secOption;
    else Section = secNone;
    if (Section == secConnection) Pending.Kind = 0;
}

void TDocReader::FragmentKey(QStringView key, QStringView value)
{
    TFragment* f = Frag;
    if (!f) return; // a key before the first record has no fragment
    const bool plate = f->Kind == fkPlate;
    if (SameName(key, KeyID)) {
        if (Merge) return;
        // IDs below -1 name nothing: such a fragment gets a new ID at the end.
        f->ID = std::max(Number(value, -1), -1);
        Doc.MaxID = std::max(Doc.MaxID, f->ID);
    } else if (SameName(key, KeyText)) {
        f->TX = UnquoteFragmentText(value);
    } else if (SameName(key, KeyGroups)) {
        f->Groups = ParseGroupList(value);
    } else if (SameName(key, KeyLeft)) {
        f->Rect.Offset(Number(value, 2) - f->Rect.Left, 0);
    } else if (SameName(key, KeyTop)) {
        f->Rect.Offset(0, Number(value, 2) - f->Rect.Top);
    } else if (SameName(key, KeyWidth)) {
        const int wd = Number(value, EnvData->FrgWidth);
        f->WD = wd >= 1 && wd <= 40 ? wd : EnvData->FrgWidth;
    } else if (SameName(key, KeyHeight)) {
        const int hi = Number(value, EnvData->FrgHeight);
        f->HI = hi >= 1 && hi <= 50 ? hi : EnvData->FrgHeight;
    } else if (SameName(key, KeyForeground)) {
        const TColor c = Number(value, -1);
        f->FG = c != -1 ? c : plate ? EnvData->NamFrgFG : EnvData->DefFrgFG;
    } else if (SameName(key, KeyBackground)) {
        const TColor c = Number(value, -1);
        f->BG = c != -1 ? c : plate ? EnvData->NamFrgBG : EnvData->DefFrgBG;
    } else if (SameName(key, KeyLink)) {
        f->LK = ExpandLinkPath(value.toString(), Path);
        f->LoadImage();
    } else if (SameName(key, KeyCreated)) {
        f->CT = ParseTimeStamp(value);
    } else if (SameName(key, KeyModified)) {
        f->MT = ParseTimeStamp(value);
    }
}

void TDocReader::LineKey(QStringView key, QStringView value)
{
    TPendingLine& p = Pending;
    if (p.Kind == 0) return;
    if (SameName(key, KeyFrom)) p.FR = Number(value, -1);
    else if (SameName(key, KeyTo)) p.TO = Number(value, -1);
    else if (SameName(key, KeyLineType)) p.LT = Number(value, 1);
    else if (SameName(key, KeyLineWidth)) p.LW = Number(value, 1);
    else if (SameName(key, KeyLineColor)) p.LC = Number(value, clNone);
    else if (SameName(key, KeyArrowType)) p.AT = Number(value, 0);
    else if (SameName(key, KeyArrowSize)) p.AS = Number(value, 12);
    else if (SameName(key, KeyLabel)) p.TX = value.toString();
    else if (SameName(key, KeyOpposite)) p.OP = Number(value, 0) == 1;
}

void TDocReader::EndLine()
{
    TPendingLine& p = Pending;
    if (p.Kind == 0) return;
    const int kind = p.Kind;
    p.Kind = 0;
    if (p.FR == -1 || p.TO == -1) return;
    // Group ends must name a slot of the group table.
    const bool groupFrom = kind == lkGroupGroup || kind == lkGroupFrag;
    const bool groupTo = kind == lkGroupGroup || kind == lkFragGroup;
    if ((groupFrom && !IsGroupSlot(p.FR)) || (groupTo && !IsGroupSlot(p.TO))) return;
    for (const TArrowLine* line : std::as_const(*Doc.Lines)) {
        if (!line || line->Kind != kind) continue;
        if (line->FR == p.FR && line->TO == p.TO) return;
        if ((kind == lkGroupGroup || kind == lkFragFrag) && line->FR == p.TO && line->TO == p.FR) return;
    }
    int lw = p.LW;
    if (lw == 0 || lw < -1) lw = 1;
    else if (lw >= 10) lw = 9;

    auto* line = new TArrowLine;
    line->Kind = kind;
    line->FR = p.FR;
    line->TO = p.TO;
    line->LT = p.LT;
    line->LW = lw;
    line->LC = p.LC;
    line->AT = p.AT;
    line->AS = p.AS;
    line->TX = p.TX;
    line->OP = p.OP;
    Doc.Lines->append(line);
}

void TDocReader::GroupKey(QStringView key, QStringView value)
{
    if (Slot == -1) {
        if (!SameName(key, KeyGroupID)) return;
        const int w = Number(value, -1);
        // -1 (or no ID) skips the record, above 100 writes into slot 0; below -1 names no slot.
        if (w < -1) return;
        Slot = w > MaxGroupNo ? 0 : w;
        return;
    }
    TGrpInf& slot = Doc.GrpInfs->Slots[static_cast<size_t>(Slot)];
    if (SameName(key, KeyShown)) slot.VS = Number(value, 1) == 1;
    else if (SameName(key, KeyFrameColor)) {
        const TColor c = Number(value, -1);
        slot.FC = c == -1 ? clNone : c;
    } else if (SameName(key, KeyFrameWidth))
        slot.LW = Number(value, 0);
}

void TDocReader::OptionKey(QStringView key, QStringView value)
{
    TFragSet& d = Doc;
    if (key.startsWith(ColorKeyPrefix, Qt::CaseInsensitive)) {
        const TColor color = Number(value, clNone);
        TColor* const targets[] = {&d.ColBackground, &d.ColDivLine, &d.ColGrpFrame, &d.ColGrpLine,
                                   &d.ColFrgLine,    &d.ColLinLbl,  &d.ColTitle};
        for (size_t i = 0; i < ColorKeys.size(); ++i)
            if (SameText(key, ColorKeys[i])) *targets[i] = color;
        return;
    }
    TFont* const fonts[] = {&d.FontFrg, &d.FontNam, &d.FontSym, &d.FontLbl, &d.FontTit};
    for (size_t i = 0; i < FontKeys.size(); ++i) {
        if (!SameText(key, FontKeys[i])) continue;
        ApplyFontSpec(fonts[i], value.toString());
        d.FontIsDefault[i] = false;
        return;
    }
    if (SameText(key, KeyDataTitle)) d.DataTitle = value.toString();
    else if (SameText(key, KeyTitlePos)) d.TitlePos = Number(value, 0);
    else if (SameText(key, KeyScrWidth)) d.ScrWidth = Number(value, EnvData->DefScrWidth);
    else if (SameText(key, KeyScrHeight)) d.ScrHeight = Number(value, EnvData->DefScrHeight);
    else if (SameText(key, KeyScrDivMode)) d.ScrDivMode = DivModeOfName(value);
    else if (SameText(key, KeyScrDivX)) d.ScrDivX = Number(value, 0);
    else if (SameText(key, KeyScrDivY)) d.ScrDivY = Number(value, 0);
    else if (SameText(key, KeyScrDivLw)) d.ScrDivLw = Number(value, 1);
    else if (SameText(key, KeyLastHPos)) d.LastHPos = Number(value, 0);
    else if (SameText(key, KeyLastVPos)) d.LastVPos = Number(value, 0);
    else if (SameText(key, KeyCurGroup)) {
        // The group list has rows for 0..100 only.
        const int g = Number(value, 1);
        d.GrpInfs->CurGroup = IsGroupSlot(g) ? g : 1;
    }
}

// New IDs for fragments without a valid one of their own (none, below -1, or one that an
// earlier fragment already holds), in list order; MaxID first covers every ID in use.
void AssignMissingIDs(TFragSet& doc)
{
    for (const TFragment* frag : std::as_const(*doc.Frags))
        if (frag) doc.MaxID = std::max(doc.MaxID, frag->ID);
    QSet<int> seen;
    seen.reserve(doc.Frags->size());
    for (TFragment* frag : std::as_const(*doc.Frags)) {
        if (!frag) continue;
        if (frag->ID < 0 || seen.contains(frag->ID)) frag->ID = ++doc.MaxID;
        seen.insert(frag->ID);
    }
}

// The bookkeeping after reading: IDs, window colour, groups and frames, scroll ranges.
void FinishLoad(TFragSet& doc)
{
    AssignMissingIDs(doc);
    if (doc.Owner) doc.Owner->SetColor(doc.ColBackground == clNone ? EnvData->Background : doc.ColBackground);
    doc.GrpInfs->DocFrameColor = doc.ColGrpFrame;
    doc.UpdateGroups();
    std::array<bool, GroupSlotCount> all;
    all.fill(true);
    doc.GrpInfs->UpdateBoundsOf(all, false);
    if (doc.Owner) {
        doc.Owner->VertScrollBar.SetRange(doc.ScrHeight + 20);
        doc.Owner->HorzScrollBar.SetRange(doc.ScrWidth + 20);
    }
    // Files from before division patterns only gave the counts.
    if ((doc.ScrDivX >= 2 || doc.ScrDivY >= 2) && doc.ScrDivMode == 0) doc.ScrDivMode = 1;
}

// The lines of a text that comes in pieces, one line at a time; a piece ends with a line break
// (the last one may not), so no line spans two pieces.
class TLineSource {
public:
    /** nextPiece puts the next piece into its argument; false when there is none. */
    explicit TLineSource(std::function<bool(QString&)> nextPiece) : mNextPiece(std::move(nextPiece)) {}

    /** The next line; the view stays valid until the next call. False at the end. */
    bool Next(QStringView& line)
    {
        while (!NextLine(mPiece, mPos, line)) {
            if (!mNextPiece(mPiece)) return false;
            mPos = 0;
        }
        return true;
    }

private:
    std::function<bool(QString&)> mNextPiece;
    QString mPiece;
    qsizetype mPos = 0;
};

// Reads the lines of a text into doc: the steps shared by file and text loading.
int ReadDocument(TFragSet& doc, const QString& path, bool merge, TLineSource& lines)
{
    // A merge keeps the sheet unless the merged file names a size of its own.
    if (!merge) {
        doc.ScrWidth = EnvData->DefScrWidth;
        doc.ScrHeight = EnvData->DefScrHeight;
    }
    doc.LastHPos = 0;
    doc.LastVPos = 0;
    doc.JumpAnchor.clear();

    qsizetype lineCount = 0;
    auto closing = [&] {
        if (merge && lineCount >= 2) doc.Modified = true;
        if (!merge && doc.FileName.isEmpty()) doc.FileName = path;
    };
    try {
        TDocReader reader(doc, path, merge);
        QStringView line;
        while (lines.Next(line)) {
            // A file with any line at all replaces the relation lines.
            if (lineCount == 0 && !merge) doc.Lines->FreeAll();
            reader.Line(lineCount++, line);
        }
    } catch (...) {
        // Lines after the failure count as well (only whether there are two matters).
        try {
            QStringView line;
            while (lineCount < 2 && lines.Next(line)) ++lineCount;
        } catch (...) {
        }
        closing();
        // What was read is still put in order, so no fragment is left without an ID.
        try {
            FinishLoad(doc);
        } catch (...) {
        }
        throw;
    }
    closing();
    FinishLoad(doc);
    doc.UpdateCaption();
    EnvData->ViewsDirty = true;
    return doc.Frags->Count();
}

} // namespace

int TFragSet::LoadFromFile(const QString& path, bool merge)
{
    // The file is read and decoded a piece at a time, so that it is never in memory whole
    // beside the document made from it.
    std::unique_ptr<TFileTextPieces> file;
    TLineSource lines([&](QString& piece) {
        if (!IsDocLink(path)) return false;
        if (!file) file = std::make_unique<TFileTextPieces>(path);
        return file->Next(piece);
    });
    return ReadDocument(*this, path, merge, lines);
}

int TFragSet::LoadFromText(const QString& text, const QString& path, bool merge)
{
    bool given = false;
    TLineSource lines([&](QString& piece) {
        if (given) return false;
        given = true;
        piece = text;
        return true;
    });
    return ReadDocument(*this, path, merge, lines);
}
