#include "Fragset.h"

#include "DocFileIO.h"
#include "DocFormat.h"
#include "DocStyle.h"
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

#include <QSet>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

using namespace DocFormat;

namespace {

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
class TDocReader : public TDocLineReader {
public:
    // Reading a file replaces the relation lines and a merge skips them: a reader starts with none.
    TDocReader(TFragSet& doc, const QString& path, bool merge) : TDocLineReader(merge), Doc(doc), Path(path) {}

    /** Handles line number index of the file (from 0), in order. */
    void Line(qsizetype index, QStringView line)
    {
        CheckReadFault(index);
        TDocLineReader::Line(line);
    }

private:
    TFragSet& Doc;
    const QString& Path;
    TFragment* Frag = nullptr;
    int Slot = -1;
    QSet<TLineEnds> LineEnds; // of every line read: a hash keeps the duplicate check linear

    void GeneralKey(QStringView key, QStringView value) override;
    void FragmentStart(int kind) override;
    void FragmentKey(QStringView key, QStringView value) override;
    void LineRecord(const TLineRecord& line) override;
    void GroupRecordEnd() override { Slot = -1; }
    void GroupKey(QStringView key, QStringView value) override;
    void OptionKey(QStringView key, QStringView value) override;
};

void TDocReader::GeneralKey(QStringView key, QStringView value)
{
    if (SameName(key, KeyMaxID) && !Merge()) Doc.MaxID = ReadMaxID(value);
}

void TDocReader::FragmentStart(int kind)
{
    Frag = Doc.NewFragment(false);
    Frag->Kind = kind;
}

void TDocReader::FragmentKey(QStringView key, QStringView value)
{
    TFragment* f = Frag;
    if (!f) return; // a key before the first record has no fragment
    switch (FragmentKeyOf(key)) {
    case fkeyID:
        if (Merge()) return;
        f->ID = ReadFragmentID(value);
        Doc.MaxID = std::max(Doc.MaxID, f->ID);
        break;
    case fkeyText: f->TX = UnquoteFragmentText(value); break;
    case fkeyGroups: f->Groups = ParseGroupList(value); break;
    case fkeyLeft: f->Rect.Offset(ReadNumberIn(value, 2, -MaxDocCoord, MaxDocCoord) - f->Rect.Left, 0); break;
    case fkeyTop: f->Rect.Offset(0, ReadNumberIn(value, 2, -MaxDocCoord, MaxDocCoord) - f->Rect.Top); break;
    case fkeyWidth: f->WD = ReadFragmentWidth(value); break;
    case fkeyHeight: f->HI = ReadFragmentHeight(value); break;
    case fkeyForeground: f->FG = ReadFragmentColor(value, f->Kind, true); break;
    case fkeyBackground: f->BG = ReadFragmentColor(value, f->Kind, false); break;
    case fkeyLink:
        f->LK = ExpandLinkPath(value.toString(), Path);
        f->LoadImage();
        break;
    case fkeyCreated: f->CT = ParseTimeStamp(value); break;
    case fkeyModified: f->MT = ParseTimeStamp(value); break;
    case fkeyNone: break;
    }
}

void TDocReader::LineRecord(const TLineRecord& p)
{
    if (LineEnds.contains(TLineEnds(p.Kind, p.FR, p.TO))) return;
    auto* line = new TArrowLine;
    line->Kind = p.Kind;
    line->FR = p.FR;
    line->TO = p.TO;
    line->LT = p.LT;
    line->LW = p.LW;
    line->LC = p.LC;
    line->AT = p.AT;
    line->AS = p.AS;
    line->TX = p.TX;
    line->OP = p.OP;
    Doc.Lines->append(line);
    LineEnds.insert(TLineEnds(p.Kind, p.FR, p.TO));
}

void TDocReader::GroupKey(QStringView key, QStringView value)
{
    if (Slot == -1) {
        if (!SameName(key, KeyGroupID)) return;
        const int w = IniStrToIntDef(value, -1);
        // -1 (or no ID) skips the record, above 100 writes into slot 0; below -1 names no slot.
        if (w < -1) return;
        Slot = w > MaxGroupNo ? 0 : w;
        return;
    }
    TGrpInf& slot = Doc.GrpInfs->Slots[static_cast<size_t>(Slot)];
    if (SameName(key, KeyShown)) slot.VS = IniStrToIntDef(value, 1) == 1;
    else if (SameName(key, KeyFrameColor)) {
        const TColor c = IniStrToIntDef(value, -1);
        slot.FC = c == -1 ? clNone : c;
    } else if (SameName(key, KeyFrameWidth))
        slot.LW = ReadNumberIn(value, 0, 0, MaxFrameWidth);
}

void TDocReader::OptionKey(QStringView key, QStringView value)
{
    TFragSet& d = Doc;
    if (key.startsWith(ColorKeyPrefix, Qt::CaseInsensitive)) {
        const TColor color = IniStrToIntDef(value, clNone);
        for (const TDocColorEntry& c : DocColors)
            if (SameOptionKey(key, c.Key)) d.*c.Member = color;
        return;
    }
    for (size_t i = 0; i < DocFonts.size(); ++i) {
        if (!SameOptionKey(key, DocFonts[i].Key)) continue;
        ApplyFontSpec(&(d.*DocFonts[i].Member), value.toString());
        d.FontIsDefault[i] = false;
        return;
    }
    if (SameOptionKey(key, KeyDataTitle)) d.DataTitle = value.toString();
    else if (SameOptionKey(key, KeyTitlePos)) d.TitlePos = IniStrToIntDef(value, 0);
    else if (SameOptionKey(key, KeyScrWidth)) d.ScrWidth = ReadNumberIn(value, EnvData->DefScrWidth, 0, MaxDocCoord);
    else if (SameOptionKey(key, KeyScrHeight)) d.ScrHeight = ReadNumberIn(value, EnvData->DefScrHeight, 0, MaxDocCoord);
    else if (SameOptionKey(key, KeyScrDivMode)) d.ScrDivMode = DivModeOfName(value);
    else if (SameOptionKey(key, KeyScrDivX)) d.ScrDivX = IniStrToIntDef(value, 0);
    else if (SameOptionKey(key, KeyScrDivY)) d.ScrDivY = IniStrToIntDef(value, 0);
    else if (SameOptionKey(key, KeyScrDivLw)) d.ScrDivLw = ReadNumberIn(value, 1, 0, MaxDivLineWidth);
    else if (SameOptionKey(key, KeyLastHPos)) d.LastHPos = IniStrToIntDef(value, 0);
    else if (SameOptionKey(key, KeyLastVPos)) d.LastVPos = IniStrToIntDef(value, 0);
    else if (SameOptionKey(key, KeyCurGroup)) {
        // The group list has rows for 0..100 only.
        const int g = IniStrToIntDef(value, 1);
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
    if (doc.Owner) doc.Owner->SetColor(DocColorInForce(doc, DocColors[0]));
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

// Steps at the start of every read: the sheet, the remembered scroll position and the anchor.
void PrepareRead(TFragSet& doc)
{
    // A merge too: afterwards the document holds the merged file's options, and a file that
    // names no sheet size has the default one.
    doc.ScrWidth = EnvData->DefScrWidth;
    doc.ScrHeight = EnvData->DefScrHeight;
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
            if (!Fetch(mPiece)) return false;
            mPos = 0;
        }
        return true;
    }

    /**
     * Whether the text holds a document (TDocumentTextCheck), asked before the first Next: reads
     * ahead only until a section shows, and Next reads those pieces again.
     */
    bool HoldsDocument()
    {
        if (mHolds) return *mHolds;
        TDocumentTextCheck check;
        QString piece;
        while (!check.Knows() && mNextPiece(piece)) {
            mAhead.push_back(piece);
            qsizetype pos = 0;
            QStringView line;
            while (!check.Knows() && NextLine(mAhead.back(), pos, line)) check.Add(line);
        }
        mHolds = check.Holds();
        return *mHolds;
    }

private:
    bool Fetch(QString& piece)
    {
        if (mAhead.empty()) return mNextPiece(piece);
        piece = std::move(mAhead.front());
        mAhead.pop_front();
        return true;
    }

    std::function<bool(QString&)> mNextPiece;
    std::deque<QString> mAhead; // pieces HoldsDocument read, not yet read by Next
    std::optional<bool> mHolds;
    QString mPiece;
    qsizetype mPos = 0;
};

// The lines of a document file, read and decoded a piece at a time, so that the file is never in
// memory whole beside the document made from it; none for a path that names no document file.
TLineSource FileLines(const QString& path, std::unique_ptr<TFileTextPieces>& file, qsizetype blockSize)
{
    return TLineSource([&file, path, blockSize](QString& piece) {
        if (!IsDocLink(path)) return false;
        if (!file) file = std::make_unique<TFileTextPieces>(path, blockSize);
        return file->Next(piece);
    });
}

// Text in which none of the sections is found is some other file: it is refused before
// anything changes, so no document is ever bound to it and no save can replace it.
void RefuseUnlessDocument(TLineSource& lines, const QString& path)
{
    if (!lines.HoldsDocument()) throw ENotDocument(NotDocumentMessage(path));
}

// Reads the lines of a document into doc: the steps shared by file and text loading.
int ReadDocument(TFragSet& doc, const QString& path, bool merge, TLineSource& lines)
{
    RefuseUnlessDocument(lines, path);
    PrepareRead(doc);
    qsizetype lineCount = 0;
    try {
        std::optional<TDocReader> reader;
        QStringView line;
        while (lines.Next(line)) {
            if (!reader) {
                // A file with any line at all replaces the relation lines, before the reader
                // notes the lines there are.
                if (!merge) doc.Lines->FreeAll();
                reader.emplace(doc, path, merge);
            }
            reader->Line(lineCount++, line);
        }
    } catch (...) {
        // Lines after the failure count as well (only whether there are two matters).
        try {
            QStringView line;
            while (lineCount < 2 && lines.Next(line)) ++lineCount;
        } catch (...) {
        }
        CloseRead(doc, path, merge, lineCount);
        // What was read is still put in order, so no fragment is left without an ID.
        try {
            FinishLoad(doc);
        } catch (...) {
        }
        throw;
    }
    CloseRead(doc, path, merge, lineCount);
    FinishLoad(doc);
    doc.UpdateCaption();
    EnvData->ViewsDirty = true;
    return doc.Frags->Count();
}

} // namespace

void TFragSet::CheckDocumentFile(const QString& path)
{
    // Small blocks: a document's first section is in its first lines.
    std::unique_ptr<TFileTextPieces> file;
    TLineSource lines = FileLines(path, file, 4096);
    RefuseUnlessDocument(lines, path);
}

int TFragSet::LoadFromFile(const QString& path, bool merge)
{
    std::unique_ptr<TFileTextPieces> file;
    TLineSource lines = FileLines(path, file, TFileTextPieces::DefaultBlockSize);
    try {
        lines.HoldsDocument();
    } catch (...) {
        // A file that cannot be read is an empty read that failed.
        PrepareRead(*this);
        CloseRead(*this, path, merge, 0);
        FinishLoad(*this);
        throw;
    }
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
