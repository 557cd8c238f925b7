/*
 * Handles selection, focus and scrolling for the fragment set. Selection changes set each
 * fragment's Selected flag, then UpdateSelection rebuilds SelFrags and the per-group
 * SomeSelected/AllSelected flags, and clears the focus mark. FocusFragment scrolls the owner so
 * that a chosen point lands at a given client position. SelectAndShow and JumpToAnchor build on it
 * and keep the target clear of a covering search or list window. The other methods answer queries
 * over the selection, and gather fragments that touch a rect or are joined by fragment-to-fragment
 * lines; group data comes from the GrpInfs slots indexed by a fragment's Groups entries.
 */
#include "Fragset.h"

#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "Userfunc_text.h"
#include "arwline.h"
#include "grpframe.h"

#include <QHash>
#include <QSet>

#include <cstdint>
#include <limits>

namespace {

// Win32-style overlap where touching edges count.
bool Touches(const TRect& a, const TRect& b)
{
    // Edges are inclusive, so (0,0,10,10) and (10,0,20,10) share the column x=10 and count as
    // touching.
    return a.Right >= b.Left && a.Bottom >= b.Top && b.Right >= a.Left && b.Bottom >= a.Top;
}

TPoint Centre(const TRect& r)
{
    // Integer division: a rect from 0 to 5 has its centre at 2.
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// Label rect of a docked plate's frame, in client coordinates; empty when the frame has none.
TRect DockedLabelRect(const TGrpInfs& table, const TFragment& frag)
{
    // Only the primary group, Groups[0], decides whose frame holds the plate.
    const TGrpInf* slot = table.Slot(frag.Groups[0]);
    if (!slot || !slot->Frame) return TRect();
    const TGrpFrame& frame = *slot->Frame;
    // LabelRect is relative to the frame, so it is offset by the frame's position to reach client
    // coordinates.
    return frame.LabelRect.Offsetted(frame.Left(), frame.Top());
}

// CompareText: equal when equal after folding the ASCII letters only.
bool SameTextAscii(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t ca = a[i].unicode();
        char16_t cb = b[i].unicode();
        // Only a to z are folded: "Doc.TXT" matches "doc.txt", but non-ASCII letters must match
        // exactly.
        if (ca >= u'a' && ca <= u'z') ca -= 32;
        if (cb >= u'a' && cb <= u'z') cb -= 32;
        if (ca != cb) return false;
    }
    return true;
}

} // namespace

// Scrolls so the fragment's centre lands at client point (cx, cy), where -1 means the middle of
// the client area, then moves the focus mark; with focus false it only scrolls and leaves no
// fragment focused.
void TFragSet::FocusFragment(TFragment* frag, bool focus, int cx, int cy)
{
    if (!frag) return;
    TPoint p = Centre(frag->WinRect);
    // A docked plate is drawn inside its group frame, so the view aims at the frame's label
    // instead.
    if (IsDockedPlate(*frag)) p = Centre(DockedLabelRect(*GrpInfs, *frag));
    if (Owner) {
        if (cx == -1) cx = Owner->ClientWidth() / 2;
        if (cy == -1) cy = Owner->ClientHeight() / 2;
        // New position = point + old position - target: with p.x 500, bar at 100 and cx 200, the
        // bar moves to 400, and sheet x 600 shows at client x 200.
        HorzBar->SetPosition(p.x + HorzBar->Position() - cx);
        VertBar->SetPosition(p.y + VertBar->Position() - cy);
    }
    // The old focus is unmarked and redrawn even when it is frag itself, which is then marked
    // again below.
    if (FocusFrag) {
        TFragment* old = FocusFrag;
        old->Focused = false;
        old->Dirty = true;
        old->Draw();
    }
    if (focus) {
        FocusFrag = frag;
        frag->Focused = true;
        frag->Dirty = true;
        frag->Draw();
        // Raising ZOrder past every earlier value puts the focused fragment last in ZOrder
        // sorting.
        frag->ZOrder = ++ZCounter;
    } else {
        FocusFrag = nullptr;
        SelIndex = -1;
    }
}

// A leading '#' is dropped and the anchor is cut at a tab. A number other than -1 is looked up as
// an ID, and anything else as text: "#42\tnote" finds ID 42, while "-1" is searched as text.
// JumpAnchor keeps only an anchor that was found.
void TFragSet::JumpToAnchor(const QString& text)
{
    if (text.isEmpty()) return;
    QString anchor = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    anchor = StrBefore(anchor, QStringLiteral("\t"));
    if (anchor.isEmpty()) {
        JumpAnchor.clear();
        return;
    }
    bool isNumber = false;
    const int n = anchor.toInt(&isNumber);
    TFragment* frag = isNumber && n != -1 ? Frags->FindByID(n) : Frags->FindByText(anchor);
    if (!frag) {
        JumpAnchor.clear();
        return;
    }
    // SelJumpFrg chooses between making the target the sole selection and only scrolling to it.
    if (EnvData->SelJumpFrg)
        SelectAndShow(frag);
    else
        FocusFragment(frag, false, -1, -1);
    JumpAnchor = anchor;
}

// Makes frag the only selected fragment; null clears the selection. It then scrolls frag into the
// widest free strip beside a search or list window that covers the sheet.
void TFragSet::SelectAndShow(TFragment* frag)
{
    for (TFragment* f : std::as_const(*Frags)) {
        const bool select = f == frag;
        if (f->Selected != select) {
            f->Selected = select;
            f->Dirty = true;
            f->Draw();
        } else if (f->Dirty) {
            f->Draw();
        }
    }
    // No drawing here, because the loop above already redrew every changed or dirty fragment.
    UpdateSelection(false);
    if (!frag) return;
    frag->ZOrder = ++ZCounter;

    // Keep the fragment clear of the search window, else of the fragment list window.
    TRect screen;
    // The list window is asked only when the search window reports no rect.
    const bool covered = DocHooks().SearchWindowRect(screen) || DocHooks().FragListWindowRect(screen);
    if (!covered || !Owner) {
        FocusFragment(frag, false, -1, -1);
        return;
    }
    const TPoint tl = Owner->ScreenToClient(TPoint(screen.Left, screen.Top));
    const TPoint br = Owner->ScreenToClient(TPoint(screen.Right, screen.Bottom));
    const TRect r(tl.x, tl.y, br.x, br.y);
    const int cw = Owner->ClientWidth();
    const int ch = Owner->ClientHeight();
    // A window that does not touch the client area covers nothing.
    if (!Touches(r, TRect(0, 0, cw, ch))) {
        FocusFragment(frag, false, -1, -1); // the window lies off the sheet: plain centring
        return;
    }

    enum Side { None, Left, Right, Top, Bottom } side = None;
    const int freeLeft = std::max(r.Left, 0);
    const int freeRight = cw - r.Right;
    const int freeTop = r.Top;
    const int freeBottom = ch - r.Bottom;
    int m = 0;
    // The strip with the most room wins. Left wins a tie with right, and top or bottom only when
    // strictly larger. With a width of 1000, a height of 800 and a window spanning x 600 to 900
    // over the full height: left has 600, right 100, top and bottom 0, so the side is Left, x =
    // 300, and y stays centred.
    if (freeRight > freeLeft) {
        side = Right;
        m = freeRight;
    } else {
        m = freeLeft;
        // A window reaching the left edge leaves no left strip, so it chooses no side unless top
        // or bottom is larger.
        if (r.Left > 0) side = Left;
    }
    if (freeTop > m) {
        side = Top;
        m = freeTop;
    }
    if (freeBottom > m) {
        side = Bottom;
        m = freeBottom;
    }
    // Every free measure can be negative when the window spills past the sheet; clamping keeps the
    // chosen offset inside.
    m = std::max(m, 0);
    // The axis a side does not set, and the case without a side, centre as every other caller does.
    int x = -1;
    int y = -1;
    switch (side) {
    case Left: x = m / 2; break;
    // The midpoint of the strip right of the window.
    case Right: x = r.Right + m / 2; break;
    case Top: y = m / 2; break;
    case Bottom: y = r.Bottom + m / 2; break;
    case None: break;
    }
    FocusFragment(frag, false, x, y);
}

// Negative x or y takes the start point from NewPosition, with the size estimated from the font
// height f as WD*f wide and HI*(f+2) high. Codes 2, 5, 8 centre horizontally and 3, 6, 9 align
// right; codes 7, 8, 9 align to the bottom and 4, 5, 6 centre vertically; other codes use 4. Rect
// ends in sheet coordinates because the scroll positions are added.
void TFragSet::PlaceNew(TFragment* frag, int index, int x, int y)
{
    if (!frag) return;
    // abs gives the size whichever sign Height() returns.
    const int f = std::abs(EnvData->Fonts[fnFragment].Height());
    const int cw = Owner ? Owner->ClientWidth() : 0;
    const int ch = Owner ? Owner->ClientHeight() : 0;
    if (x < 0 || y < 0) {
        switch (EnvData->NewPosition) {
        case 2: case 5: case 8: x = (cw - frag->WD * f - 4) / 2; break;
        case 3: case 6: case 9: x = cw - frag->WD * f - 6; break;
        default: x = 4; break;
        }
        switch (EnvData->NewPosition) {
        case 7: case 8: case 9: y = ch - 8 - frag->HI * (f + 2); break;
        case 4: case 5: case 6: y = (ch - 8 - frag->HI * (f + 2)) / 2; break;
        default: y = 4; break;
        }
    }
    const int hpos = HorzBar ? HorzBar->Position() : 0;
    const int vpos = VertBar ? VertBar->Position() : 0;
    // index % 100 staggers fragments one pixel diagonally, and each further hundred starts a new
    // column one fragment width plus 8 to the right. Index 205 gets 5 px down and right, in column
    // 2.
    const int left = x + index % 100 + hpos + index / 100 * (f * EnvData->FrgWidth + 8);
    const int top = y + index % 100 + vpos;
    frag->Rect.Offset(left - frag->Rect.Left, top - frag->Rect.Top);
}

// Null both when nothing is selected and as soon as a second selected fragment appears.
TFragment* TFragSet::SingleSelected() const
{
    TFragment* only = nullptr;
    for (TFragment* f : std::as_const(*Frags)) {
        if (!f->Selected) continue;
        if (only) return nullptr;
        only = f;
    }
    return only;
}

// Rebuilds SelFrags from the Selected flags and returns its size. Focus is always cleared first,
// so callers that want a focus mark call FocusFragment afterwards.
int TFragSet::UpdateSelection(bool draw)
{
    if (FocusFrag) {
        TFragment* old = FocusFrag;
        FocusFrag = nullptr;
        old->Focused = false;
        old->Dirty = true;
        old->Draw();
    }
    SelIndex = -1;
    const bool hadSelection = !SelFrags->isEmpty();
    SelFrags->clear();

    // A fragment enters the list once, under its primary group.
    for (TFragment* f : std::as_const(*Frags)) {
        if (!f->Selected) continue;
        const TGrpInf* slot = GrpInfs->Slot(f->Groups[0]);
        // A selected fragment whose primary slot is missing or Empty stays Selected but is left
        // out of SelFrags.
        if (slot && !slot->Empty) SelFrags->Add(f);
    }
    const std::vector<int> selectedMembers = SelectedMembersPerGroup();
    for (int g = 0; g < GroupSlotCount; ++g) {
        TGrpInf& slot = GrpInfs->Slots[static_cast<size_t>(g)];
        const int j = selectedMembers[static_cast<size_t>(g)];
        // AllSelected compares selected members against the slot's member Count.
        slot.SomeSelected = j > 0;
        slot.AllSelected = j == slot.Count;
    }

    // Search hits and text are cleared only when a non-empty selection became empty.
    if (SelFrags->isEmpty() && hadSelection) {
        for (TFragment* f : std::as_const(*Frags)) f->SearchHit = false;
        EnvData->SearchText.clear();
    }
    SelFrags->Sort(CompareFragByPosition);
    EnvData->ListDirty = true;
    if (draw) SelFrags->DrawAll();
    return SelFrags->Count();
}

// Counts each selected fragment in every group listed in Groups, up to the first -1, skipping
// missing and Empty slots.
std::vector<int> TFragSet::SelectedMembersPerGroup() const
{
    std::vector<int> counts(GroupSlotCount, 0);
    for (const TFragment* f : std::as_const(*Frags)) {
        if (!f->Selected) continue;
        for (const int g : f->Groups) {
            if (g == -1) break;
            const TGrpInf* slot = GrpInfs->Slot(g);
            if (slot && !slot->Empty) ++counts[static_cast<size_t>(g)];
        }
    }
    return counts;
}

// Finds the selected fragment whose centre is closest to the mean of all selected centres. Centres
// (0,0), (10,0) and (30,0) give a mean of 13 and squared distances 169, 9 and 289, so the second
// wins. The strict < keeps the earlier fragment on a tie.
TFragment* TFragSet::NearestToSelCenter() const
{
    if (SelFrags->isEmpty()) return nullptr;
    std::int64_t sx = 0;
    std::int64_t sy = 0;
    for (const TFragment* f : std::as_const(*SelFrags)) {
        const TPoint c = Centre(f->Rect);
        sx += c.x;
        sy += c.y;
    }
    const std::int64_t n = SelFrags->Count();
    const std::int64_t mx = sx / n;
    const std::int64_t my = sy / n;
    // 64-bit squares: far-apart fragments on a large sheet would overflow 32 bits.
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    TFragment* nearest = nullptr;
    for (TFragment* f : std::as_const(*SelFrags)) {
        const TPoint c = Centre(f->Rect);
        const std::int64_t dx = c.x - mx;
        const std::int64_t dy = c.y - my;
        const std::int64_t d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = f;
        }
    }
    return nearest;
}

TPoint TFragSet::SelectionPoint(int which, bool saved) const
{
    // Fewer than two selected gives (0,0). Otherwise which selects a corner of the bounding box: 0
    // or any other value gives top-left, 1 the centre and 2 bottom-right; saved uses SavedRect
    // instead of Rect.
    if (SelFrags->Count() < 2) return TPoint(0, 0);
    TRect box;
    for (const TFragment* f : std::as_const(*SelFrags)) box = TRect::Union(box, saved ? f->SavedRect : f->Rect);
    switch (which) {
    case 2: return TPoint(box.Right, box.Bottom);
    case 1: return Centre(box);
    default: return TPoint(box.Left, box.Top);
    }
}

// The OuterGroup shared by every selected fragment. It is -1 when they differ, and also when
// nothing is selected.
int TFragSet::CommonGroup() const
{
    int common = -1;
    bool first = true;
    for (const TFragment* f : std::as_const(*Frags)) {
        if (!f->Selected) continue;
        const int g = f->OuterGroup();
        if (first) {
            common = g;
            first = false;
        } else if (g != common) {
            return -1;
        }
    }
    return common;
}

// Priority: the selection's common group, then the group list's current row (row MaxGroupNo means
// group 0, other rows mean row + 1), then the group after the first visible slot, and finally 1.
// If slot 3 is the first visible one, the result is 4.
int TFragSet::CurrentGroup() const
{
    const int common = CommonGroup();
    if (IsGroupSlot(common)) return common;
    if (DocHooks().GroupListVisible()) {
        const int row = DocHooks().CurrentGroupListRow();
        if (row == MaxGroupNo) return 0;
        if (row >= 0 && row < MaxGroupNo) return row + 1;
    }
    // The group after the first shown slot; the last slot has none after it, so stay in range.
    for (int g = 0; g < GroupSlotCount; ++g)
        if (GrpInfs->Slots[static_cast<size_t>(g)].VS) return std::min(g + 1, MaxGroupNo);
    return 1;
}

// Returns the first fragment in Frags order whose link matches, compared without ASCII case.
TFragment* TFragSet::FindByLink(const QString& path) const
{
    if (path.isEmpty()) return nullptr;
    for (TFragment* f : std::as_const(*Frags))
        if (!f->LK.isEmpty() && SameTextAscii(f->LK, path)) return f;
    return nullptr;
}

// Appends shown, unselected fragments that touch frag, skipping any already listed; returns the
// list's total, including earlier entries.
int TFragSet::CollectOverlaps(const TFragment* frag, TFragList* list) const
{
    if (!frag || !list) return 0;
    for (TFragment* f : std::as_const(*Frags)) {
        if (f == frag || f->Selected || !f->Shown) continue;
        if (Touches(f->Rect, frag->Rect) && !list->contains(f)) list->Add(f);
    }
    return list->Count();
}

// Movers are bucketed into 256-pixel cells, so each shown, unselected fragment is tested only
// against movers that share a cell with it.
int TFragSet::CollectOverlaps(const std::vector<TFragment*>& movers, TFragList* list) const
{
    constexpr int Cell = 256;
    // Floors for negatives as well: -1 and -256 fall in cell -1, and -257 falls in cell -2.
    auto cellOf = [](int v) { return v >= 0 ? v / Cell : (v - Cell + 1) / Cell; };
    // Cell x goes in the high 32 bits and cell y in the low 32 bits, so negative cells still give
    // distinct keys.
    auto key = [](int cx, int cy) { return (static_cast<quint64>(static_cast<quint32>(cx)) << 32) | static_cast<quint32>(cy); };
    // Touching edges count, so a rect's right and bottom coordinates are part of its cells.
    QHash<quint64, std::vector<const TFragment*>> grid;
    for (const TFragment* m : movers) {
        const TRect& r = m->Rect;
        for (int cy = cellOf(r.Top); cy <= cellOf(r.Bottom); ++cy)
            for (int cx = cellOf(r.Left); cx <= cellOf(r.Right); ++cx) grid[key(cx, cy)].push_back(m);
    }
    for (TFragment* f : std::as_const(*Frags)) {
        if (f->Selected || !f->Shown) continue;
        const TRect& r = f->Rect;
        bool hit = false;
        for (int cy = cellOf(r.Top); cy <= cellOf(r.Bottom) && !hit; ++cy) {
            for (int cx = cellOf(r.Left); cx <= cellOf(r.Right) && !hit; ++cx) {
                const auto it = grid.constFind(key(cx, cy));
                if (it == grid.cend()) continue;
                for (const TFragment* m : *it) {
                    if (Touches(m->Rect, r)) {
                        hit = true;
                        break;
                    }
                }
            }
        }
        if (hit) list->Add(f);
    }
    return list->Count();
}

// Depth-first walk over fragment-to-fragment lines in both directions. Hidden fragments stop the
// walk, and fragments already in the list are neither added again nor expanded. selectedOnly is
// tested on the start fragment only. Each step scans every line.
int TFragSet::CollectConnected(TFragment* frag, TFragList* list, bool selectedOnly) const
{
    if (!frag || !list) return 0;
    if (!frag->Shown || (selectedOnly && !frag->Selected)) return list->Count();
    // Iterative walk over fragment lines; a set keeps "already in the list" cheap.
    const QHash<int, TFragment*> byId = Frags->IdIndex();
    QSet<const TFragment*> seen(list->cbegin(), list->cend());
    QList<TFragment*> todo{frag};
    list->Add(frag);
    seen.insert(frag);
    while (!todo.isEmpty()) {
        const TFragment* f = todo.takeLast();
        for (const TArrowLine* line : std::as_const(*Lines)) {
            if (line->Kind != lkFragFrag) continue;
            int other;
            if (line->FR == f->ID) other = line->TO;
            else if (line->TO == f->ID) other = line->FR;
            else continue;
            TFragment* next = byId.value(other);
            if (!next || seen.contains(next) || !next->Shown) continue;
            seen.insert(next);
            list->Add(next);
            todo.append(next);
        }
    }
    return list->Count();
}

// Adds the connected fragments to the current selection without deselecting anything.
void TFragSet::SelectConnected(TFragment* frag)
{
    if (!frag) return;
    TFragList list;
    CollectConnected(frag, &list, false);
    for (TFragment* f : std::as_const(list)) {
        if (f->Selected) continue;
        f->Selected = true;
        f->Dirty = true;
    }
    UpdateSelection(true);
}

// The last match in Frags order wins. Hidden fragments, docked plates and fragments with a
// negative ZOrder are skipped.
TFragment* TFragSet::HitTest(int x, int y) const
{
    TFragment* hit = nullptr;
    for (TFragment* f : std::as_const(*Frags)) {
        if (!f->Shown || IsDockedPlate(*f) || f->ZOrder < 0) continue;
        if (f->WinRect.Contains(x, y)) hit = f;
    }
    // Only with PlateOnGFrame are the docked plates hit through their group frames' labels; slot 0
    // is never tested.
    if (hit || !EnvData->PlateOnGFrame) return hit;
    for (int g = 1; g <= MaxGroupNo; ++g) {
        const TGrpInf& slot = GrpInfs->Slots[static_cast<size_t>(g)];
        if (!slot.Frame || !slot.Frame->Visible()) continue;
        if (slot.Frame->LabelRect.Offsetted(slot.Frame->Left(), slot.Frame->Top()).Contains(x, y)) return slot.Plate;
    }
    return nullptr;
}
