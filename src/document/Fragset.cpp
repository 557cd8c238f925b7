#include "Fragset.h"

#include "DocStyle.h"
#include "Envdata.h"
#include "FragIds.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "arwline.h"
#include "fragbuf.h"
#include "grpframe.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <unistd.h>

TFragSet::TFragSet(TSheetWindow* owner)
    : Owner(owner), ScrWidth(EnvData->DefScrWidth), ScrHeight(EnvData->DefScrHeight)
{
    for (const TDocFontEntry& f : DocFonts) (this->*f.Member).Assign(SettingFont(f));

    Frags = new TFragList;
    SelFrags = new TFragList;
    Lines = new TArrowList(Owner);

    GrpInfs = new TGrpInfs(Owner, Frags);
    GrpInfs->Doc = this;
    GrpInfs->DocFrameColor = ColGrpFrame;
    GrpInfs->PlateFont = &FontNam;

    if (Owner) {
        HorzBar = &Owner->HorzScrollBar;
        VertBar = &Owner->VertScrollBar;
        HorzBar->SetRange(0);
        VertBar->SetRange(0);
    }
    AttachToWindow();
}

TFragSet::~TFragSet()
{
    DetachFromWindow();
    Frags->FreeAll();
    delete Frags;
    delete SelFrags; // borrowed pointers only
    Lines->FreeAll();
    delete Lines;
    delete GrpInfs;
    for (TFragBuf* buf : UndoBufs) delete buf;
}

TFragment* TFragSet::NewFragment(bool withId)
{
    auto* frag = new TFragment(Owner);
    frag->ZOrder = ++ZCounter;
    if (withId) frag->ID = FragmentIdSource(MaxID, *Frags, Lines).Next();
    frag->Shown = true;
    frag->TextFont = &FontFrg;
    frag->PlateFont = &FontNam;
    frag->SymbolFont = &FontSym;
    Frags->Add(frag);
    return frag;
}

// Drops every reference the document keeps to a fragment that is about to go.
void TFragSet::ForgetFragment(const TFragment* frag)
{
    if (FocusFrag == frag) FocusFrag = nullptr;
    if (LinkMarkFrag == frag) LinkMarkFrag = nullptr;
    if (DownFrag == frag) DownFrag = nullptr;
    // Every slot that names it as plate loses it, whatever its kind is now.
    for (TGrpInf& slot : GrpInfs->Slots) {
        if (slot.Plate != frag) continue;
        slot.Plate = nullptr;
        if (slot.Frame) {
            slot.Frame->Plate = nullptr;
            slot.Frame->LabelRect = TRect();
        }
    }
}

namespace {

// A line goes with a fragment when one of its fragment ends is one of the given IDs.
bool EndsAtFragment(const TArrowLine& line, const QSet<int>& ids)
{
    switch (line.Kind) {
    case lkFragFrag: return ids.contains(line.FR) || ids.contains(line.TO);
    case lkFragGroup: return ids.contains(line.FR);
    case lkGroupFrag: return ids.contains(line.TO);
    default: return false;
    }
}

} // namespace

void TFragSet::DeleteFragment(TFragment* frag)
{
    DeleteFragments({frag});
}

void TFragSet::DeleteFragments(const QList<TFragment*>& frags)
{
    QSet<TFragment*> doomed;
    doomed.reserve(frags.size());
    for (TFragment* frag : frags)
        if (frag) doomed.insert(frag);
    if (doomed.isEmpty()) return;
    if (Owner) Owner->FragmentsFreeing();

    // A line end names a fragment through the first fragment of Frags with that ID.
    const QHash<int, TFragment*> byId = Frags->IdIndex();
    QSet<int> doomedIds;
    int found = 0;
    for (TFragment* frag : std::as_const(*Frags)) {
        if (!doomed.contains(frag)) continue;
        ++found;
        if (byId.value(frag->ID) == frag) doomedIds.insert(frag->ID);
    }
    // Only fragments of this document may be deleted here: anything else would be freed twice.
    Q_ASSERT_X(found == doomed.size(), "TFragSet::DeleteFragments", "fragment not in the document");

    for (TFragment* frag : std::as_const(*Frags))
        if (doomed.contains(frag)) ForgetFragment(frag);

    if (!doomedIds.isEmpty()) {
        Lines->RemoveLines([&](TArrowLine* line) {
            if (!EndsAtFragment(*line, doomedIds)) return false;
            if (CurLine == line) CurLine = nullptr;
            return true;
        });
    }

    SelFrags->removeIf([&](TFragment* frag) { return doomed.contains(frag); });
    TFragList gone;
    gone.reserve(found);
    Frags->removeIf([&](TFragment* frag) {
        if (!doomed.contains(frag)) return false;
        gone.append(frag);
        return true;
    });
    gone.FreeAll();
}

void TFragSet::UpdateGroups()
{
    GrpInfs->Recount();

    // Union of the rects of the visible members of each group: lines to a group without any
    // visible member are erased.
    std::array<TRect, GroupSlotCount> bounds{};
    for (const TFragment* frag : std::as_const(*Frags)) {
        if (!frag || !frag->Shown || frag->Docked || (CtrlDrag && frag->Selected)) continue;
        for (int g : frag->Groups) {
            if (g == -1) break;
            if (IsGroupNo(g)) bounds[static_cast<size_t>(g)] = TRect::Union(bounds[static_cast<size_t>(g)], frag->Rect);
        }
    }
    auto emptySlot = [&](int g) {
        const TGrpInf* slot = GrpInfs->Slot(g);
        return !slot || slot->Empty; // a number outside the table has no members either
    };
    auto noVisibleMember = [&](int g) {
        if (!IsGroupNo(g)) return true;
        const TRect& r = bounds[static_cast<size_t>(g)];
        return r.Width() == 0 || r.Height() == 0;
    };

    Lines->RemoveLines([&](TArrowLine* line) {
        switch (line->Kind) {
        case lkFragGroup:
        case lkGroupFrag: {
            const int g = line->Kind == lkFragGroup ? line->TO : line->FR;
            if (emptySlot(g)) return true;
            if (noVisibleMember(g)) line->Erase(Owner);
            return false;
        }
        case lkGroupGroup:
            if (emptySlot(line->FR) || emptySlot(line->TO)) return true;
            if (noVisibleMember(line->FR) || noVisibleMember(line->TO)) line->Erase(Owner);
            return false;
        default: return false;
        }
    });

    CurLine = nullptr;
    EnvData->ListDirty = true;
}

void TFragSet::UpdateCaption()
{
    QString text = DataTitle;
    if (text.isEmpty()) {
        text = FileName;
        text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    bool exists = false;
    const bool readOnly = IsFileReadOnly(FileName, &exists);
    if (exists) ReadOnly = readOnly;
    if (ReadOnly) text += QStringLiteral(" : 編集禁止");
    if (Owner) Owner->SetCaption(text);
}

bool IsFileReadOnly(const QString& path, bool* exists)
{
    const QFileInfo info(path);
    const bool found = !path.isEmpty() && info.exists();
    if (exists) *exists = found;
    if (!found) return false;
    // The owner's write bit stands for the read-only attribute; access() adds what the
    // process may really do (root may write nearly everything).
    if (!info.permissions().testFlag(QFileDevice::WriteOwner)) return true;
    return ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}
