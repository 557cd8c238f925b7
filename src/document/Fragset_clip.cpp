#include "Fragset.h"

#include "CutBuffer.h"
#include "DocFormat.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "arwline.h"
#include "fragbuf.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <algorithm>

TFragBuf* CutBuffer = nullptr;

namespace {

bool Belongs(const TFragment& f, int g)
{
    return f.GroupIndex(g) >= 0;
}

// Whether the buffered fragment is the end (a fragment ID) or one of its members (a group number).
bool StandsAt(const TFragment& f, int end, bool groupEnd)
{
    return groupEnd ? Belongs(f, end) : f.ID == end;
}

// Whether each end of the line is matched by a buffered fragment. Two copies at one end are not
// enough: the other end would keep a number that names something else wherever it is pasted.
bool BothEndsCopied(const TArrowLine& line, const TFragList& copies)
{
    if (line.Kind < lkGroupGroup || line.Kind > lkGroupFrag) return false;
    const auto copied = [&](int end, bool groupEnd) {
        return std::any_of(copies.begin(), copies.end(), [&](const TFragment* f) { return StandsAt(*f, end, groupEnd); });
    };
    return copied(line.FR, FromIsGroup(line.Kind)) && copied(line.TO, ToIsGroup(line.Kind));
}

// Removes from a copy every membership of a group that was not selected completely.
void KeepCompleteGroups(TFragment& copy, const TGrpInfs& table)
{
    size_t i = 0;
    while (i < copy.Groups.size()) {
        const int g = copy.Groups[i];
        if (g <= 0) break;
        const TGrpInf* slot = table.Slot(g);
        if (slot && slot->AllSelected)
            ++i;
        else
            copy.RemoveGroup(g); // later entries move inward: look at the same place again
    }
}

// Maps a group end of a buffered line through remap; -1 and numbers outside the table stay.
void MapGroupEnd(int& end, const std::array<int, GroupSlotCount>& remap)
{
    if (IsGroupSlot(end)) end = remap[static_cast<size_t>(end)];
}

// Left and Top as far as the reader takes them back.
constexpr int CoordLimit = DocFormat::MaxDocCoord;

// The shift along one axis that brings the span lo..hi within the limit, keeping the span whole
// where it fits.
int ShiftInside(int lo, int hi)
{
    if (hi > CoordLimit) return std::max(CoordLimit - hi, -CoordLimit - lo);
    if (lo < -CoordLimit) return std::min(-CoordLimit - lo, CoordLimit - hi);
    return 0;
}

// Pasted cards beyond the limit move back as one block, keeping their distances; a card still
// beyond (a block wider than the range) stops at it.
void KeepWithinDocCoords(const TFragList& frags)
{
    if (frags.isEmpty()) return;
    int minLeft = frags.first()->Rect.Left, maxLeft = minLeft;
    int minTop = frags.first()->Rect.Top, maxTop = minTop;
    for (const TFragment* f : frags) {
        minLeft = std::min(minLeft, f->Rect.Left);
        maxLeft = std::max(maxLeft, f->Rect.Left);
        minTop = std::min(minTop, f->Rect.Top);
        maxTop = std::max(maxTop, f->Rect.Top);
    }
    const int dx = ShiftInside(minLeft, maxLeft);
    const int dy = ShiftInside(minTop, maxTop);
    for (TFragment* f : frags) {
        f->Rect.Offset(dx, dy);
        f->Rect.Offset(std::clamp(f->Rect.Left, -CoordLimit, CoordLimit) - f->Rect.Left,
                       std::clamp(f->Rect.Top, -CoordLimit, CoordLimit) - f->Rect.Top);
    }
}

} // namespace

QString TFragSet::GetSelectedText()
{
    QString text;
    if (SelFrags->isEmpty()) return text;
    SelFrags->Sort(EnvData->ClipPosSort ? CompareFragByPosition : CompareFragByZOrder);
    for (int g = 0; g <= MaxGroupNo; ++g) {
        if (GrpInfs->Slots[static_cast<size_t>(g)].Empty) continue;
        QString body;
        for (const TFragment* f : std::as_const(*SelFrags))
            if (f->Kind == fkText && f->Groups[0] == g) body += f->TX + u'\n';
        if (body.isEmpty()) continue;
        if (g == 0) {
            text += QStringLiteral(";無所属\n");
        } else if (const TFragment* plate = GrpInfs->GetGroupName(g); plate && plate->Selected) {
            text += u';' + plate->TX + u'\n';
        }
        text += body;
    }
    return text;
}

void TFragSet::CopyToBuffer(bool cut)
{
    if (!CutBuffer || SelFrags->isEmpty()) return;
    // Cutting would change a document that may not be changed.
    if (cut && (ReadOnly || WaitsForRelease())) return;
    if (cut) PushUndo();

    CutBuffer->Clear();
    CutBuffer->SourceWindow = Owner;
    for (const TFragment* f : std::as_const(*SelFrags)) {
        TFragment* copy = CutBuffer->NewFragment(false);
        copy->Assign(*f, true, false);
        KeepCompleteGroups(*copy, *GrpInfs);
    }

    if (EnvData->CopyCLine) {
        for (const TArrowLine* line : std::as_const(*Lines)) {
            if (!BothEndsCopied(*line, *CutBuffer->Frags)) continue;
            auto* copy = new TArrowLine;
            copy->Assign(*line);
            CutBuffer->Lines->append(copy);
        }
    }

    if (cut) {
        const TFragList doomed = *SelFrags; // DeleteFragments edits SelFrags as it goes
        DeleteFragments(doomed);
        CutBuffer->Copied = false;
        SelFrags->clear();
        UpdateGroups();
        Modified = true;
        EnvData->ViewsDirty = true;
    } else {
        CutBuffer->Copied = true;
        SelectAll(false);
    }
}

void TFragSet::PasteFromBuffer(int x, int y)
{
    if (!CutBuffer || CutBuffer->Frags->isEmpty() || WaitsForRelease()) return;
    PushUndo();

    // The buffer stays as it was copied: this paste numbers its own copies and its own lines, so
    // that the next paste, into this window or another, starts from the copied numbers again.
    const TFragList& buffered = *CutBuffer->Frags;
    TArrowList lines;
    const auto freeLines = qScopeGuard([&lines] { lines.FreeAll(); });
    if (EnvData->CopyCLine) lines.AssignFrom(*CutBuffer->Lines);
    lines.ClearMarks();
    bool unplaced = true;
    for (const TFragment* b : buffered)
        if (b->Rect.Left != -1 || b->Rect.Top != -1) unplaced = false;
    std::array<int, GroupSlotCount> remap;
    remap.fill(-1);

    TFragList copies;
    copies.reserve(buffered.size());
    for (const TFragment* b : buffered) {
        TFragment* f = NewFragment(true);
        f->Assign(*b, false, false);
        f->Shown = true;
        f->Selected = true;
        f->Dirty = true;
        copies.Add(f);
    }

    // Group numbers belong to one document: cards from another one (or copied again) go into
    // free groups of their own, numbered here, rather than into whatever this document keeps
    // under the same numbers. A group that finds no free slot maps to 0: the cards leave it out
    // of their lists, which close up as the reader would close them up, and the paste warns once.
    bool groupsUsedUp = false;
    const auto renumber = [&](TFragment* f) {
        TGroupList kept{0, -1, -1, -1, -1, -1};
        size_t n = 0;
        for (size_t i = 0; i < f->Groups.size() && f->Groups[i] > 0; ++i) {
            if (!IsGroupNo(f->Groups[i])) continue;
            int& mapped = remap[static_cast<size_t>(f->Groups[i])];
            if (mapped == -1) {
                mapped = GrpInfs->FreeGroup();
                if (mapped == -1) {
                    mapped = 0;
                    groupsUsedUp = true;
                } else { // the next FreeGroup must take another slot
                    GrpInfs->Slots[static_cast<size_t>(mapped)].Empty = false;
                }
            }
            if (mapped > 0) kept[n++] = mapped;
        }
        f->Groups = kept;
    };
    const bool fromElsewhere = CutBuffer->SourceWindow != Owner;
    const bool atPoint = x >= 0 && y >= 0;
    // In place, within the document the cards keep their groups.
    const bool renumbered = atPoint ? CutBuffer->Copied || fromElsewhere : fromElsewhere;

    std::array<int, 6> groupsAtPoint{};
    if (atPoint) {
        if (unplaced)
            for (int i = 0; i < copies.Count(); ++i) PlaceNew(copies.at(i), i, -1, -1);
        const TPoint topLeft = copies.TopLeft();
        GrpInfs->GroupsAt(x, y, groupsAtPoint);
        const int hpos = HorzBar ? HorzBar->Position() : 0;
        const int vpos = VertBar ? VertBar->Position() : 0;
        for (TFragment* f : std::as_const(copies)) f->Rect.Offset(x + hpos - topLeft.x, y + vpos - topLeft.y);
    } else {
        for (int i = 0; i < copies.Count(); ++i) {
            if (unplaced)
                PlaceNew(copies.at(i), i, -1, -1);
            else
                copies.at(i)->Rect.Offset(4, 4);
        }
    }
    KeepWithinDocCoords(copies);

    for (int i = 0; i < copies.Count(); ++i) {
        TFragment* f = copies.at(i);
        if (renumbered) renumber(f);
        for (int g : groupsAtPoint)
            if (g > 0) f->AddGroup(g, true, false);
        if (f->Kind == fkPlate) {
            const TFragment* plate = GrpInfs->GetGroupName(f->Groups[0]);
            if (plate && plate != f) f->Kind = fkText;
        }
        f->LoadImage();
        lines.RenumberEnd(buffered.at(i)->ID, f->ID);
    }
    if (renumbered) {
        for (size_t g = 0; g < remap.size(); ++g)
            if (remap[g] == -1) remap[g] = static_cast<int>(g);
        for (TArrowLine* line : std::as_const(lines)) {
            if (FromIsGroup(line->Kind)) MapGroupEnd(line->FR, remap);
            if (ToIsGroup(line->Kind)) MapGroupEnd(line->TO, remap);
        }
    }

    // The lines this document lacks move over; the rest go with the paste's list.
    for (TArrowLine*& line : lines) {
        if (Lines->Find(line->Kind, line->FR, line->TO)) continue;
        Lines->append(line);
        line = nullptr;
    }

    Frags->Sort(CompareFragByZOrder);
    UpdateGroups();
    UpdateSelection(false);
    Modified = true;
    EnvData->ViewsDirty = true;
    CutBuffer->Copied = true;
    if (groupsUsedUp) TGrpInfs::WarnGroupsUsedUp();
}

int TFragSet::PasteClipboardText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasText() && !WaitsForRelease()) {
        PushUndo();
        ImportPlainText(data->text());
    }
    return Frags->Count();
}
