#include "Fragset.h"

#include "CutBuffer.h"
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

TFragBuf* CutBuffer = nullptr;

namespace {

bool Belongs(const TFragment& f, int g)
{
    return f.GroupIndex(g) >= 0;
}

// Whether the buffered fragment stands at one end of the line.
bool MatchesEnd(const TArrowLine& line, const TFragment& f)
{
    switch (line.Kind) {
    case lkFragFrag: return f.ID == line.FR || f.ID == line.TO;
    case lkGroupGroup: return Belongs(f, line.FR) || Belongs(f, line.TO);
    case lkFragGroup: return f.ID == line.FR || Belongs(f, line.TO);
    case lkGroupFrag: return Belongs(f, line.FR) || f.ID == line.TO;
    default: return false;
    }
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
            int ends = 0;
            for (const TFragment* b : std::as_const(*CutBuffer->Frags)) {
                if (MatchesEnd(*line, *b) && ++ends == 2) break;
            }
            if (ends < 2) continue;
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

    TFragList& buffered = *CutBuffer->Frags;
    TArrowList& bufLines = *CutBuffer->Lines;
    bool unplaced = true;
    for (const TFragment* b : std::as_const(buffered))
        if (b->Rect.Left != -1 || b->Rect.Top != -1) unplaced = false;
    std::array<int, GroupSlotCount> remap;
    remap.fill(-1);
    bufLines.ClearMarks();

    // Steps shared by both paste forms once the new fragment stands in place.
    const auto finish = [&](TFragment* f, TFragment* b) {
        if (f->Kind == fkPlate) {
            const TFragment* plate = GrpInfs->GetGroupName(f->Groups[0]);
            if (plate && plate != f) f->Kind = fkText;
        }
        f->LoadImage();
        if (EnvData->CopyCLine) {
            bufLines.RenumberEnd(b->ID, f->ID);
            b->ID = f->ID;
        }
    };
    const auto newCopy = [&](TFragment* b) {
        TFragment* f = NewFragment(true);
        f->Assign(*b, false, false);
        f->Shown = true;
        f->Selected = true;
        f->Dirty = true;
        return f;
    };

    // Group numbers belong to one document: cards from another one (or copied again) go into
    // free groups of their own, numbered here, rather than into whatever this document keeps
    // under the same numbers.
    const auto renumber = [&](TFragment* f, TFragment* b) {
        for (size_t i = 0; i < f->Groups.size() && f->Groups[i] > 0; ++i) {
            int& mapped = remap[static_cast<size_t>(f->Groups[i])];
            if (mapped == -1) {
                mapped = GrpInfs->NewGroup();
                if (mapped == -1)
                    mapped = 0;
                else // the next NewGroup must take another slot
                    GrpInfs->Slots[static_cast<size_t>(mapped)].Empty = false;
            }
            f->Groups[i] = mapped;
            b->Groups[i] = mapped;
        }
    };
    const bool fromElsewhere = CutBuffer->SourceWindow != Owner;

    const int hpos = HorzBar ? HorzBar->Position() : 0;
    const int vpos = VertBar ? VertBar->Position() : 0;
    bool renumbered = false;
    if (x >= 0 && y >= 0) {
        if (unplaced)
            for (int i = 0; i < buffered.Count(); ++i) PlaceNew(buffered.at(i), i, -1, -1);
        const TPoint topLeft = buffered.TopLeft();
        std::array<int, 6> atPoint{};
        GrpInfs->GroupsAt(x, y, atPoint);
        const int dx = x + hpos - topLeft.x;
        const int dy = y + vpos - topLeft.y;
        renumbered = CutBuffer->Copied || fromElsewhere;

        for (TFragment* b : std::as_const(buffered)) {
            TFragment* f = newCopy(b);
            f->Rect.Offset(dx, dy);
            if (renumbered) renumber(f, b);
            for (int g : atPoint)
                if (g > 0) f->AddGroup(g, true, false);
            finish(f, b);
        }
    } else {
        // In place: within the document the cards keep their groups.
        renumbered = fromElsewhere;
        for (int i = 0; i < buffered.Count(); ++i) {
            TFragment* b = buffered.at(i);
            TFragment* f = newCopy(b);
            if (unplaced)
                PlaceNew(f, i, -1, -1);
            else
                f->Rect.Offset(4, 4);
            if (renumbered) renumber(f, b);
            finish(f, b);
        }
    }
    if (renumbered) {
        for (size_t g = 0; g < remap.size(); ++g)
            if (remap[g] == -1) remap[g] = static_cast<int>(g);
        for (TArrowLine* line : std::as_const(bufLines)) {
            switch (line->Kind) {
            case lkGroupGroup:
                MapGroupEnd(line->FR, remap);
                MapGroupEnd(line->TO, remap);
                break;
            case lkFragGroup: MapGroupEnd(line->TO, remap); break;
            case lkGroupFrag: MapGroupEnd(line->FR, remap); break;
            default: break;
            }
        }
    }

    if (EnvData->CopyCLine) {
        for (const TArrowLine* line : std::as_const(bufLines)) {
            if (Lines->Find(line->Kind, line->FR, line->TO)) continue;
            auto* copy = new TArrowLine;
            copy->Assign(*line);
            Lines->append(copy);
        }
    }

    Frags->Sort(CompareFragByZOrder);
    UpdateGroups();
    UpdateSelection(false);
    Modified = true;
    EnvData->ViewsDirty = true;
    CutBuffer->Copied = true;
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
