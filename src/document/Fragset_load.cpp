#include "Fragset.h"

#include "CodePage.h"
#include "DocFileIO.h"
#include "DocFormat.h"
#include "Envdata.h"
#include "Errors.h"
#include "FragIds.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "Userfunc_draw.h"
#include "Userfunc_link.h"
#include "Userfunc_text.h"
#include "arwline.h"

using namespace DocFormat;

namespace {

int Number(QStringView value, int def)
{
    return IniStrToIntDef(value.toString(), def);
}

// The number, default def, held to lo..hi.
int Ranged(QStringView value, int def, int lo, int hi)
{
    return std::clamp(Number(value, def), lo, hi);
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

// The ends of a relation line as the duplicate check compares them: lines between two groups or
// two fragments are the same line whichever way they run.
struct TLineEnds {
    int Kind;
    int A;
    int B;

    TLineEnds(int kind, int from, int to) : Kind(kind), A(from), B(to)
    {
        if ((kind == lkGroupGroup || kind == lkFragFrag) && A > B) std::swap(A, B);
    }
    friend bool operator==(const TLineEnds&, const TLineEnds&) = default;
};

size_t qHash(const TLineEnds& ends, size_t seed = 0)
{
    return qHashMulti(seed, ends.Kind, ends.A, ends.B);
}

// Reads the lines of a document file into a document; tolerant of every malformed entry.
class TDocReader {
public:
    TDocReader(TFragSet& doc, const QString& path, bool merge) : Doc(doc), Path(path), Merge(merge)
    {
        for (const TArrowLine* line : std::as_const(*Doc.Lines))
            if (line) LineEnds.insert(TLineEnds(line->Kind, line->FR, line->TO));
    }

    void Read(const QList<QStringView>& lines);

private:
    TFragSet& Doc;
    const QString& Path;
    const bool Merge;
    int Section = secNone;
    TFragment* Frag = nullptr;
    TPendingLine Pending;
    int Slot = -1;
    QSet<TLineEnds> LineEnds; // of every line in Lines: a hash keeps the duplicate check linear

    void Header(QStringView name);
    void FragmentKey(QStringView key, QStringView value);
    void LineKey(QStringView key, QStringView value);
    void EndLine();
    void GroupKey(QStringView key, QStringView value);
    void OptionKey(QStringView key, QStringView value);
};

void TDocReader::Read(const QList<QStringView>& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        CheckReadFault(i);
        const QStringView line = lines[i];
        if (line.isEmpty()) continue;
        if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
            Header(line.mid(1, line.size() - 2));
            continue;
        }
        switch (Section) {
        case secFragment:
            if (line.front() == RecordStart) {
                Frag = Doc.NewFragment(false);
                Frag->Kind = FragmentKindOfTag(line.mid(1));
                continue;
            }
            if (line.front() == RecordEnd) continue;
            break;
        case secConnection:
            if (line.front() == RecordStart) {
                const int kind = LineKindOfTag(line.mid(1));
                Pending.Reset(kind ? kind : Pending.Kind);
                continue;
            }
            if (line.front() == RecordEnd) {
                EndLine();
                continue;
            }
            break;
        case secGroup:
            if ((line.front() == RecordStart && line.mid(1) == TagGroup) || line.front() == RecordEnd) Slot = -1;
            break;
        case secGeneral:
        case secOption: break;
        default: continue;
        }

        QStringView key, value;
        if (!SplitKeyLine(line, key, value)) continue;
        value = StripQuotePair(value);
        switch (Section) {
        case secGeneral:
            // No new ID may come out negative.
            if (key == KeyMaxID && !Merge) Doc.MaxID = std::max(Number(value, 0), -1);
            break;
        case secFragment: FragmentKey(key, value); break;
        case secConnection: LineKey(key, value); break;
        case secGroup: GroupKey(key, value); break;
        case secOption: OptionKey(key, value); break;
        default: break;
        }
    }
}

void TDocReader::Header(QStringView name)
{
    Section = SectionOfName(name);
    // A merge takes fragments and options only.
    if (Merge && (Section == secConnection || Section == secGroup)) Section = secNone;
    if (Section == secConnection) Pending.Kind = 0;
}

void TDocReader::FragmentKey(QStringView key, QStringView value)
{
    TFragment* f = Frag;
    if (!f) return; // a key before the first record has no fragment
    const bool plate = f->Kind == fkPlate;
    if (key == KeyID) {
        if (Merge) return;
        // IDs below -1 name nothing: such a fragment gets a new ID at the end.
        f->ID = std::max(Number(value, -1), -1);
        Doc.MaxID = std::max(Doc.MaxID, f->ID);
    } else if (key == KeyText) {
        f->TX = UnquoteFragmentText(value);
    } else if (key == KeyGroups) {
        f->Groups = ParseGroupList(value);
    } else if (key == KeyLeft) {
        f->Rect.Offset(Ranged(value, 2, -MaxDocCoord, MaxDocCoord) - f->Rect.Left, 0);
    } else if (key == KeyTop) {
        f->Rect.Offset(0, Ranged(value, 2, -MaxDocCoord, MaxDocCoord) - f->Rect.Top);
    } else if (key == KeyWidth) {
        const int wd = Number(value, EnvData->FrgWidth);
        f->WD = wd >= 1 && wd <= 40 ? wd : EnvData->FrgWidth;
    } else if (key == KeyHeight) {
        const int hi = Number(value, EnvData->FrgHeight);
        f->HI = hi >= 1 && hi <= 50 ? hi : EnvData->FrgHeight;
    } else if (key == KeyForeground) {
        const TColor c = Number(value, -1);
        f->FG = c != -1 ? c : plate ? EnvData->NamFrgFG : EnvData->DefFrgFG;
    } else if (key == KeyBackground) {
        const TColor c = Number(value, -1);
        f->BG = c != -1 ? c : plate ? EnvData->NamFrgBG : EnvData->DefFrgBG;
    } else if (key == KeyLink) {
        f->LK = ExpandLinkPath(value.toString(), Path);
        f->LoadImage();
    } else if (key == KeyCreated) {
        f->CT = ParseTimeStamp(value.toString());
    } else if (key == KeyModified) {
        f->MT = ParseTimeStamp(value.toString());
    }
}

void TDocReader::LineKey(QStringView key, QStringView value)
{
    TPendingLine& p = Pending;
    if (p.Kind == 0) return;
    if (key == KeyFrom) p.FR = Number(value, -1);
    else if (key == KeyTo) p.TO = Number(value, -1);
    else if (key == KeyLineType) p.LT = Number(value, 1);
    else if (key == KeyLineWidth) p.LW = Number(value, 1);
    else if (key == KeyLineColor) p.LC = Number(value, clNone);
    else if (key == KeyArrowType) p.AT = Number(value, 0);
    else if (key == KeyArrowSize) p.AS = Ranged(value, 12, 0, MaxArrowSize);
    else if (key == KeyLabel) p.TX = value.toString();
    else if (key == KeyOpposite) p.OP = Number(value, 0) == 1;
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
    if (LineEnds.contains(TLineEnds(kind, p.FR, p.TO))) return;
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
    LineEnds.insert(TLineEnds(kind, p.FR, p.TO));
}

void TDocReader::GroupKey(QStringView key, QStringView value)
{
    if (Slot == -1) {
        if (key != KeyGroupID) return;
        const int w = Number(value, -1);
        // -1 (or no ID) skips the record, above 100 writes into slot 0; below -1 names no slot.
        if (w < -1) return;
        Slot = w > MaxGroupNo ? 0 : w;
        return;
    }
    TGrpInf& slot = Doc.GrpInfs->Slots[static_cast<size_t>(Slot)];
    if (key == KeyShown) slot.VS = Number(value, 1) == 1;
    else if (key == KeyFrameColor) {
        const TColor c = Number(value, -1);
        slot.FC = c == -1 ? clNone : c;
    } else if (key == KeyFrameWidth)
        slot.LW = Ranged(value, 0, 0, MaxFrameWidth);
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
    else if (SameText(key, KeyScrWidth)) d.ScrWidth = Ranged(value, EnvData->DefScrWidth, 0, MaxDocCoord);
    else if (SameText(key, KeyScrHeight)) d.ScrHeight = Ranged(value, EnvData->DefScrHeight, 0, MaxDocCoord);
    else if (SameText(key, KeyScrDivMode)) d.ScrDivMode = DivModeOfName(value);
    else if (SameText(key, KeyScrDivX)) d.ScrDivX = Number(value, 0);
    else if (SameText(key, KeyScrDivY)) d.ScrDivY = Number(value, 0);
    else if (SameText(key, KeyScrDivLw)) d.ScrDivLw = Ranged(value, 1, 0, MaxDivLineWidth);
    else if (SameText(key, KeyLastHPos)) d.LastHPos = Number(value, 0);
    else if (SameText(key, KeyLastVPos)) d.LastVPos = Number(value, 0);
    else if (SameText(key, KeyCurGroup)) {
        // The group list has rows for 0..100 only.
        const int g = Number(value, 1);
        d.GrpInfs->CurGroup = IsGroupSlot(g) ? g : 1;
    }
}

void AssignMissingIDs(TFragSet& doc)
{
    doc.MaxID = DocFormat::AssignMissingIDs(*doc.Frags, doc.MaxID, [](TFragment* f) { return f ? &f->ID : nullptr; },
                                            [&doc](QSet<int>& used) { AddLineFragmentEnds(*doc.Lines, used); });
}

// The bookkeeping after reading: IDs, window colour, groups and frames, scroll ranges.
void FinishLoad(TFragSet& doc)
{
    AssignMissingIDs(doc);
    if (doc.Owner) doc.Owner->SetColor(doc.ColBackground == clNone ? EnvData->Background : doc.ColBackground);
    doc.GrpInfs->DocFrameColor = doc.ColGrpFrame;
    doc.UpdateGroups();
    for (int g = 1; g <= MaxGroupNo; ++g) doc.GrpInfs->UpdateBounds(g, false);
    if (doc.Owner) {
        doc.Owner->VertScrollBar.SetRange(doc.ScrHeight + 20);
        doc.Owner->HorzScrollBar.SetRange(doc.ScrWidth + 20);
    }
    // Files from before division patterns only gave the counts.
    if ((doc.ScrDivX >= 2 || doc.ScrDivY >= 2) && doc.ScrDivMode == 0) doc.ScrDivMode = 1;
}

// Steps at the start of every read: the sheet, the remembered scroll position and the anchor.
void PrepareRead(TFragSet& doc, bool merge)
{
    // A merge keeps the sheet unless the merged file names a size of its own.
    if (!merge) {
        doc.ScrWidth = EnvData->DefScrWidth;
        doc.ScrHeight = EnvData->DefScrHeight;
    }
    doc.LastHPos = 0;
    doc.LastVPos = 0;
    doc.JumpAnchor.clear();
}

// Steps at the end of every read, also one that failed: the modified flag of a merge and the
// name of an opened document.
void CloseRead(TFragSet& doc, const QString& path, bool merge, qsizetype lineCount)
{
    if (merge && lineCount >= 2) doc.Modified = true;
    if (!merge && doc.FileName.isEmpty()) doc.FileName = path;
}

// The text of a document file; empty for a path that names no document file.
QString ReadFileText(const QString& path)
{
    return IsDocLink(path) ? DecodeText(ReadWholeFile(path)) : QString();
}

// Text in which none of the sections is found is some other file: it is refused before
// anything changes, so no document is ever bound to it and no save can replace it.
void RefuseUnlessDocument(const QList<QStringView>& lines, const QString& path)
{
    if (!IsDocumentText(lines)) throw EMindtesError(NotDocumentMessage(path));
}

// Reads the text of a document file into doc: the steps shared by file and text loading.
int ReadDocument(TFragSet& doc, const QString& path, bool merge, const QString& text)
{
    const QList<QStringView> lines = SplitLines(text);
    RefuseUnlessDocument(lines, path);
    PrepareRead(doc, merge);
    try {
        if (!lines.isEmpty() && !merge) doc.Lines->FreeAll();
        TDocReader(doc, path, merge).Read(lines);
    } catch (...) {
        CloseRead(doc, path, merge, lines.size());
        // What was read is still put in order, so no fragment is left without an ID.
        try {
            FinishLoad(doc);
        } catch (...) {
        }
        throw;
    }
    CloseRead(doc, path, merge, lines.size());
    FinishLoad(doc);
    doc.UpdateCaption();
    EnvData->ViewsDirty = true;
    return doc.Frags->Count();
}

} // namespace

QString TFragSet::ReadDocumentText(const QString& path)
{
    QString text = ReadFileText(path);
    RefuseUnlessDocument(SplitLines(text), path);
    return text;
}

int TFragSet::LoadFromFile(const QString& path, bool merge)
{
    QString text;
    try {
        text = ReadFileText(path);
    } catch (...) {
        // A file that cannot be read is an empty read that failed.
        PrepareRead(*this, merge);
        CloseRead(*this, path, merge, 0);
        FinishLoad(*this);
        throw;
    }
    return ReadDocument(*this, path, merge, text);
}

int TFragSet::LoadFromText(const QString& text, const QString& path, bool merge)
{
    return ReadDocument(*this, path, merge, text);
}
