#include "Fragset.h"

#include "DocHooks.h"
#include "DocStyle.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "arwline.h"
#include "fragbuf.h"
#include "grpframe.h"

namespace {

// Makes buf's fragments copies of source (data, ID, selected state), each with the next z
// stamp of buf. Fragments already in buf are reused, so a push allocates only when the
// document has grown: the result is the same as freeing them and making new ones.
void CopyFragments(TFragBuf& buf, const TFragList& source)
{
    TFragList& dest = *buf.Frags;
    const qsizetype n = source.size();
    while (dest.size() > n) delete dest.takeLast();
    for (qsizetype i = 0; i < n; ++i) {
        TFragment* copy;
        if (i < dest.size()) {
            copy = dest[i];
            copy->ZOrder = ++buf.ZCounter;
            copy->ID = -1;
            copy->Shown = true;
        } else {
            copy = buf.NewFragment(false);
        }
        copy->Assign(*source[i], true, true);
    }
}

// Exchanges the slot records, each slot keeping the frame control of this document.
void SwapSlots(std::array<TGrpInf, GroupSlotCount>& live, std::array<TGrpInf, GroupSlotCount>& saved)
{
    for (size_t g = 0; g < live.size(); ++g) {
        TGrpFrame* frame = live[g].Frame;
        std::swap(live[g], saved[g]);
        saved[g].Frame = live[g].Frame = frame;
    }
}

} // namespace

TFragBuf& TFragSet::UndoBuf(int slot)
{
    // Made at the slot's first undo point: most documents are opened, read and closed without one.
    TFragBuf*& buf = UndoBufs[static_cast<size_t>(slot)];
    if (!buf) buf = new TFragBuf;
    return *buf;
}

void TFragSet::PushUndo()
{
    UndoIndex = (UndoIndex + 1) % UndoRingSize;
    TFragBuf& buf = UndoBuf(UndoIndex);
    for (TFragment* f : std::as_const(*Frags)) f->SavedRect = f->Rect;
    CopyFragments(buf, *Frags);
    buf.Lines->AssignFrom(*Lines);
    buf.ScrWidth = ScrWidth;
    buf.ScrHeight = ScrHeight;
    buf.HorzPos = HorzBar ? HorzBar->Position() : 0;
    buf.VertPos = VertBar ? VertBar->Position() : 0;
    buf.GrpSlots = GrpInfs->Slots;
    if (UndoCount < UndoRingSize) ++UndoCount;
    RedoCount = 0;
}

void TFragSet::Undo()
{
    if (UndoCount == 0 || WaitsForRelease()) return;
    SwapUndo(UndoIndex);
    UndoIndex = UndoIndex == 0 ? UndoRingSize - 1 : UndoIndex - 1;
    --UndoCount;
    if (RedoCount < UndoRingSize) ++RedoCount;
    Modified = true; // the document now differs from what was saved (or loaded)
}

void TFragSet::Redo()
{
    if (RedoCount == 0 || WaitsForRelease()) return;
    UndoIndex = (UndoIndex + 1) % UndoRingSize;
    SwapUndo(UndoIndex);
    if (UndoCount < UndoRingSize) ++UndoCount;
    --RedoCount;
    Modified = true;
}

void TFragSet::SwapUndo(int slot)
{
    if (slot < 0 || slot >= UndoRingSize) return;
    if (Owner) Owner->FragmentsFreeing(); // every fragment is replaced
    TFragBuf& buf = UndoBuf(slot);

    std::swap(ScrWidth, buf.ScrWidth);
    std::swap(ScrHeight, buf.ScrHeight);
    std::swap(LastHPos, buf.HorzPos);
    std::swap(LastVPos, buf.VertPos);
    if (HorzBar && VertBar) {
        VertBar->SetRange(ScrHeight + 20);
        HorzBar->SetRange(ScrWidth + 20);
        HorzBar->SetPosition(LastHPos);
        VertBar->SetPosition(LastVPos);
    }

    // Every pointer into the old fragments goes before they are freed.
    FocusFrag = nullptr;
    DownFrag = nullptr;
    LinkMarkFrag = nullptr;
    CurLine = nullptr;
    SelFrags->clear();
    for (TGrpInf& s : GrpInfs->Slots) {
        s.Plate = nullptr;
        if (s.Frame) s.Frame->Plate = nullptr;
    }

    TFragBuf temp;
    CopyFragments(temp, *Frags);
    Frags->FreeAll();
    Frags->reserve(buf.Frags->size());
    for (const TFragment* saved : std::as_const(*buf.Frags)) {
        TFragment* f = NewFragment(false);
        f->Assign(*saved, true, true);
        if (f->Kind == fkImage) f->LoadImage();
    }
    CopyFragments(buf, *temp.Frags);

    temp.Lines->AssignFrom(*Lines);
    Lines->AssignFrom(*buf.Lines);
    buf.Lines->AssignFrom(*temp.Lines);

    SwapSlots(GrpInfs->Slots, buf.GrpSlots);

    UpdateGroups();
    for (TGrpInf& s : GrpInfs->Slots)
        if (s.Frame) s.Frame->Plate = s.Plate;
    UpdateSelection(false);
    if (Owner) Owner->Invalidate();
    EnvData->ListDirty = true;
    // The fragment list window may still list the freed fragments: rebuild it now.
    DocHooks().RefreshFragList(true);
    DocHooks().RefreshGroupList();
}

namespace {

// What a merge or an import may change outside the undo snapshot.
struct TDocOptions {
    QString DataTitle, JumpAnchor;
    int TitlePos, ScrDivMode, ScrDivX, ScrDivY, ScrDivLw, MaxID, CurGroup;
    std::array<TColor, 7> Colors;
    std::array<TFont, 5> Fonts;
    std::array<bool, 5> FontIsDefault;
    TColor DocFrameColor;
    bool Modified;

    explicit TDocOptions(const TFragSet& d)
        : DataTitle(d.DataTitle), JumpAnchor(d.JumpAnchor), TitlePos(d.TitlePos), ScrDivMode(d.ScrDivMode),
          ScrDivX(d.ScrDivX), ScrDivY(d.ScrDivY), ScrDivLw(d.ScrDivLw), MaxID(d.MaxID), CurGroup(d.GrpInfs->CurGroup),
          FontIsDefault(d.FontIsDefault), DocFrameColor(d.GrpInfs->DocFrameColor), Modified(d.Modified)
    {
        for (size_t i = 0; i < DocColors.size(); ++i) Colors[i] = d.*DocColors[i].Member;
        for (size_t i = 0; i < DocFonts.size(); ++i) Fonts[i] = d.*DocFonts[i].Member;
    }

    void RestoreTo(TFragSet& d) const
    {
        d.DataTitle = DataTitle;
        d.JumpAnchor = JumpAnchor;
        d.TitlePos = TitlePos;
        d.ScrDivMode = ScrDivMode;
        d.ScrDivX = ScrDivX;
        d.ScrDivY = ScrDivY;
        d.ScrDivLw = ScrDivLw;
        d.MaxID = MaxID;
        d.GrpInfs->CurGroup = CurGroup;
        for (size_t i = 0; i < DocColors.size(); ++i) d.*DocColors[i].Member = Colors[i];
        // Assigned in place: fragments and the group table point to the document's fonts.
        for (size_t i = 0; i < DocFonts.size(); ++i) d.*DocFonts[i].Member = Fonts[i];
        d.FontIsDefault = FontIsDefault;
        d.GrpInfs->DocFrameColor = DocFrameColor;
        d.Modified = Modified;
    }
};

} // namespace

void TFragSet::ChangeAllOrNothing(const std::function<void()>& change)
{
    if (WaitsForRelease()) return;
    const TDocOptions before(*this);
    PushUndo();
    const int snapshot = UndoIndex;
    try {
        change();
    } catch (...) {
        // The snapshot's slot takes the half-done state and leaves the ring: the steps before
        // it stay; the redo steps were gone with the snapshot already.
        SwapUndo(snapshot);
        UndoIndex = snapshot == 0 ? UndoRingSize - 1 : snapshot - 1;
        --UndoCount;
        RedoCount = 0;
        before.RestoreTo(*this);
        for (TFragment* f : std::as_const(*Frags)) f->Dirty = true;
        if (Owner) Owner->SetColor(DocColorInForce(*this, DocColors[0]));
        UpdateCaption();
        EnvData->ViewsDirty = true;
        throw;
    }
}
