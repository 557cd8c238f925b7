#include "Fragset.h"

#include "CodePage.h"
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

using namespace DocFormat;

namespace {

int Number(QStringView value, int def)
{
    return IniStrToIntDef(value.toString(), def);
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

    void Read(const QList<QStringView>& lines);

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
            if (key == KeyMaxID && !Merge) Doc.MaxID = Number(value, 0);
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
        f->Rect.Offset(Number(value, 2) - f->Rect.Left, 0);
    } else if (key == KeyTop) {
        f->Rect.Offset(0, Number(value, 2) - f->Rect.Top);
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
    else if (key == KeyArrowSize) p.AS = Number(value, 12);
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

void AssignMissingIDs(TFragSet& doc)
{
    doc.MaxID = DocFormat::AssignMissingIDs(*doc.Frags, doc.MaxID, [](TFragment* f) { return f ? &f->ID : nullptr; });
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

// Reads the text that readText delivers into doc: the steps shared by file and text loading.
template <typename ReadText>
int ReadDocument(TFragSet& doc, const QString& path, bool merge, ReadText readText)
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
        const QString text = readText();
        const QList<QStringView> lines = SplitLines(text);
        lineCount = lines.size();
        if (lineCount > 0 && !merge) doc.Lines->FreeAll();
        TDocReader(doc, path, merge).Read(lines);
    } catch (...) {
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
    return ReadDocument(*this, path, merge, [&] {
        return IsDocLink(path) ? DecodeText(ReadWholeFile(path)) : QString();
    });
}

int TFragSet::LoadFromText(const QString& text, const QString& path, bool merge)
{
    return ReadDocument(*this, path, merge, [&] { return text; });
}
