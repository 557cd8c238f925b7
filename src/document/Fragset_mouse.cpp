/*
 * Turns pointer presses, drags, releases and double-clicks on fragments into selection changes,
 * moves, link opening and regrouping. FragMouseDown decides what a press does and sets the state
 * the later calls read: DownFrag, DragAnchor, Dragging, GrabGroup, LinkMarkFrag and DblClicked.
 * DragSelection moves the selection one step per call. It scrolls near the window edges, refuses
 * steps that would leave the sheet and repaints only what moved, with RedrawDragLines reattaching
 * the affected lines. FragMouseUp ends the gesture: it snaps to the grid, regroups a Ctrl-drop
 * through RegroupDropped, stamps the modification time, or opens a pressed link.
 */
#include "Fragset.h"

#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "TDateTime.h"
#include "Userfunc_draw.h"
#include "Userfunc_ui.h"
#include "arwline.h"
#include "grpframe.h"

#include <QFileInfo>
#include <QHash>

#include <vector>

namespace {

// Bits tested in the shift argument of the press, drag and release handlers; Ctrl alone and Shift
// with Ctrl choose different actions.
constexpr int ShiftBit = 1;
constexpr int CtrlBit = 4;
constexpr int LinkMarkSize = 16;   // the link mark's corner zone, pixels
constexpr int ScrollZone = 32;     // pointer this close to an edge scrolls while dragging
constexpr int ScrollStep = 16;

// Client rect of a docked plate's label on its group frame; the window rect for anything else.
TRect ScreenRect(const TGrpInfs& table, const TFragment& f)
{
    // A docked plate is drawn as the label of its first group's frame, so its place on screen is
    // the label rect moved by the frame's position; without a slot or frame the window rect is
    // used.
    if (IsDockedPlate(f)) {
        const TGrpInf* slot = table.Slot(f.Groups[0]);
        if (slot && slot->Frame) return slot->Frame->LabelRect.Offsetted(slot->Frame->Left(), slot->Frame->Top());
    }
    return f.WinRect;
}

// Only text, plate and symbol fragments carry a font; every other kind gets null, which OnLinkMark
// treats as horizontal writing.
const TFont* FontOf(const TFragment& f)
{
    switch (f.Kind) {
    case fkText: return f.TextFont;
    case fkPlate: return f.PlateFont;
    case fkSymbol: return f.SymbolFont;
    default: return nullptr;
    }
}

// The press lies on the link mark: the 16 x 16 corner at the bottom right (bottom left for
// vertical writing) of a fragment that shows one.
bool OnLinkMark(const TFragment& f, int x, int y)
{
    // Images count only when their link ends in mp3 (any case). Example: with WinRect Left 100,
    // Right 200, Bottom 80 and horizontal writing, a press at (190, 70) hits, because 70 > 64 and
    // 190 > 184.
    if (!EnvData->ViewInfo.LinkMark || f.LK.isEmpty()) return false;
    if (f.Kind == fkImage && QFileInfo(f.LK).suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) != 0)
        return false;
    if (y <= f.WinRect.Bottom - LinkMarkSize) return false;
    const TFont* font = FontOf(f);
    // A font name starting with '@' marks vertical writing, which moves the mark to the left
    // corner.
    const bool vertical = font && font->Name.startsWith(QLatin1Char('@'));
    return vertical ? x < f.WinRect.Left + LinkMarkSize : x > f.WinRect.Right - LinkMarkSize;
}

bool AllMembersSelected(const TGrpInfs& table, int g)
{
    // A group with no slot counts as not wholly selected.
    const TGrpInf* slot = table.Slot(g);
    return slot && slot->AllSelected;
}

// Handle points of a fragment's window rect for attaching lines.
THandlePoints HandlesOf(const TFragment& f)
{
    THandlePoints points;
    RectHandlePoints(f.WinRect, points);
    return points;
}

bool Contains(const TRect& outer, const TRect& inner)
{
    // Edges count as inside, so a rect equal to the outer one is contained.
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}


} // namespace

void TFragSet::SetDragCursor(int cursor)
{
    // The cursor is remembered even without a window. crDefault unsets the viewport cursor rather
    // than setting one, so the viewport falls back to its own default.
    DragCursor = cursor;
    if (!Owner) return;
    if (cursor == crNo)
        Owner->viewport()->setCursor(Qt::ForbiddenCursor);
    else if (cursor == crDefault)
        Owner->viewport()->unsetCursor();
    else
        Owner->viewport()->setCursor(ScreenCursor(cursor));
}

void TFragSet::FragMouseDown(TFragment* p, int button, int x, int y, int shift)
{
    // Hidden fragments ignore presses, and DownFrag is set only for shown ones.
    if (!p || !p->Shown) return;
    DownFrag = p;
    if (button == 1) {
        // Pressing a member of a multiple selection keeps that selection; otherwise the fragment
        // becomes the only one selected.
        if (SelFrags->Count() < 2 || !p->Selected) {
            SelectAll(false);
            p->Selected = true;
            p->Dirty = true;
            Frags->Sort(CompareFragByZOrder);
            UpdateSelection(false);
        }
        p->Draw();
        return;
    }
    // Buttons other than 0 and 1 only redraw the fragment.
    if (button != 0) {
        p->Draw();
        return;
    }

    // Button 0 from here on. DragAnchor is the point every drag step measures from.
    if (p->Kind == fkImage) Frags->Sort(CompareFragByZOrder);
    DragAnchor = TPoint(x, y);
    const bool withShift = shift & ShiftBit;
    const bool withCtrl = shift & CtrlBit;
    if (withShift && !withCtrl) {
        p->Selected = !p->Selected;
        p->Dirty = true;
        // A deselected fragment leaves SelFrags at once, and FindIndex steps back to keep pointing
        // at the same entry of the shortened list.
        if (!p->Selected) {
            SelFrags->removeOne(p);
            if (FindIndex >= 0) --FindIndex;
        }
        // A docked plate is painted by its group frame, so the frame must repaint to show the new
        // selection state.
        if (IsDockedPlate(*p)) {
            if (const TGrpInf* slot = GrpInfs->Slot(p->Groups[0]); slot && slot->Frame) slot->Frame->Invalidate();
        }
        if (p->Focused) {
            p->Focused = false;
            if (FocusFrag == p) FocusFrag = nullptr;
        }
        UpdateSelection(false);
    } else if (OnLinkMark(*p, x, y)) {
        // The link is not opened here: FragMouseUp opens it only if the release lands on the same
        // fragment.
        LinkMarkFrag = p;
        p->LinkPressed = true;
        p->Dirty = true;
    } else {
        if (withShift && withCtrl) {
            SelectAll(false);
            SelectConnected(p);
        } else if (withCtrl) {
            SelectGroup(p->Groups[0], false);
            DocHooks().SelectGroupInFragList(p->Groups[0]);
            GrabGroup = true;
        } else if (SelFrags->Count() < 2 || !p->Selected) {
            SelectAll(false);
            p->Selected = true;
            p->Dirty = true;
            if (IsDockedPlate(*p)) {
                if (const TGrpInf* slot = GrpInfs->Slot(p->Groups[0]); slot && slot->Frame) slot->Frame->Invalidate();
            }
            Frags->Sort(CompareFragByZOrder);
            DocHooks().SelectInFragList(p);
        }
        UpdateSelection(false);
        if (DblClicked) {
            // The press that comes with a double-click neither drags nor changes more.
            DblClicked = false;
            GrabGroup = false;
            Dragging = false;
        } else if (!ReadOnly && !(IsDockedPlate(*p) && !AllMembersSelected(*GrpInfs, p->Groups[0]))) {
            SetDragCursor(EnvData->MoveCurosr);
            Dragging = true;
            DragMoved = false;
            DragUndoTaken = false;
        }
    }
    p->Draw();
}

void TFragSet::DragSelection(TFragment* hit, int shift, int x, int y)
{
    // dx and dy are measured from the last accepted step, because DragAnchor is updated only at
    // the end of a step that moves.
    if (!Dragging) return;
    const int dx = x - DragAnchor.x;
    const int dy = y - DragAnchor.y;
    // A zero move over a fragment does nothing; with no fragment under the pointer the step still
    // goes on and repaints.
    if (hit && dx == 0 && dy == 0) return;
    // One undo point per drag, at its first step, however many steps the sheet edge refuses.
    if (!DragUndoTaken) PushUndo();
    DragUndoTaken = true;
    // Releasing Ctrl during the drag turns a group grab into an ordinary move, so the drop may
    // regroup.
    if (!(shift & CtrlBit)) GrabGroup = false;

    std::vector<TFragment*> movers;
    // During a rubber-band run only the pressed fragment moves; otherwise every selected fragment
    // does.
    if (RubberRun) {
        if (DownFrag) movers.push_back(DownFrag);
    } else {
        for (TFragment* f : std::as_const(*SelFrags)) movers.push_back(f);
    }

    // Auto-scroll near the right and bottom edges while moving towards them, then near the left
    // and top. The scroll is worked out first (as far as the scroll range allows) so that the
    // sheet-edge test below sees the whole movement of this step.
    int sx = 0;
    int sy = 0;
    if (Owner) {
        const int cw = Owner->ClientWidth() - ScrollZone;
        const int ch = Owner->ClientHeight() - ScrollZone;
        const int hpos = HorzBar->Position();
        const int vpos = VertBar->Position();
        // Scrolling towards the right or bottom needs both the pointer and the anchor in the edge
        // zone and a positive move. The step is capped by the room left on the scroll bar and
        // never goes below zero.
        if (x > cw && DragAnchor.x > cw && dx > 0) sx = std::min(ScrollStep, HorzBar->MaxPosition() - hpos);
        if (y > ch && DragAnchor.y > ch && dy > 0) sy = std::min(ScrollStep, VertBar->MaxPosition() - vpos);
        sx = std::max(sx, 0);
        sy = std::max(sy, 0);
        // Example for the left edge: with hpos 10, x 5, anchor 8 and dx -3, sx becomes -min(16,
        // 10) = -10, so mx is -13 and the scroll stops at position 0.
        if (hpos + sx > 0 && x < ScrollZone && DragAnchor.x < ScrollZone && dx + sx < 0)
            sx -= std::min(ScrollStep, hpos + sx);
        if (vpos + sy > 0 && y < ScrollZone && DragAnchor.y < ScrollZone && dy + sy < 0)
            sy -= std::min(ScrollStep, vpos + sy);
    }
    const int mx = dx + sx; // movement in document coordinates
    const int my = dy + sy;

    // If any mover would leave the sheet, the whole step is refused and the cursor shows it.
    // Nothing scrolls and the anchor stays, so the next step measures from the same point.
    for (const TFragment* f : movers) {
        const TRect r = f->Rect.Offsetted(mx, my);
        if (r.Left < 0 || r.Top < 0 || r.Right > ScrWidth || r.Bottom > ScrHeight) {
            SetDragCursor(crNo);
            return;
        }
    }
    // During a Ctrl drag the cursor set elsewhere is kept.
    if (!CtrlDrag) SetDragCursor(EnvData->MoveCurosr);

    const bool scrolled = sx != 0 || sy != 0;
    if (scrolled) {
        HorzBar->SetPosition(HorzBar->Position() + sx);
        VertBar->SetPosition(VertBar->Position() + sy);
        Refresh(false);
    }
    if (!hit && !scrolled) Refresh(false);

    std::vector<TFragment*> selected;
    // Docked plates are left out because their group frame draws them.
    for (TFragment* f : std::as_const(*SelFrags))
        if (!IsDockedPlate(*f)) selected.push_back(f);

    // Erase the old places and note the frames the fragments touch.
    TFragList overlaps;
    // Overlapping fragments are collected before the selection is erased, so that what the
    // selection uncovers can be redrawn afterwards.
    CollectOverlaps(selected, &overlaps);
    for (TFragment* f : selected) {
        f->Erase();
        // Group lists end at the first -1. A frame that touches or overlaps the fragment's old
        // window rect is marked for repaint, and SkipGrid makes DrawGrid skip its next call.
        for (int g : f->Groups) {
            if (g == -1) break;
            TGrpInf* slot = GrpInfs->Slot(g);
            if (!slot || !slot->Frame || !IsGroupNo(g)) continue;
            const TRect b = slot->Frame->BoundsRect();
            if (b.Right >= f->WinRect.Left && b.Bottom >= f->WinRect.Top && f->WinRect.Right >= b.Left &&
                f->WinRect.Bottom >= b.Top) {
                slot->RepaintMark = true;
                SkipGrid = true;
            }
        }
    }

    const int hpos = HorzBar ? HorzBar->Position() : 0;
    const int vpos = VertBar ? VertBar->Position() : 0;
    // Only the movers' document rects move. Every selected window rect is then rebuilt from its
    // document rect, because the scroll position may have changed.
    for (TFragment* f : movers) f->Rect.Offset(mx, my);
    for (TFragment* f : std::as_const(*SelFrags)) f->WinRect = f->Rect.Offsetted(-hpos, -vpos);

    // Members rects of the marked groups, in one pass over the fragments.
    std::array<TRect, GroupSlotCount> members{};
    bool anyMarked = false;
    for (int g = 1; g <= MaxGroupNo; ++g) anyMarked |= GrpInfs->Slots[static_cast<size_t>(g)].RepaintMark;
    if (anyMarked) {
        for (const TFragment* f : std::as_const(*Frags)) {
            // Fragments selected during a Ctrl drag are left out of the member rects, because the
            // drop may take them out of their groups.
            if (!f->Shown || IsDockedPlate(*f) || (CtrlDrag && f->Selected)) continue;
            for (int g : f->Groups) {
                if (g == -1) break;
                if (IsGroupNo(g) && GrpInfs->Slots[static_cast<size_t>(g)].RepaintMark)
                    members[static_cast<size_t>(g)] = TRect::Union(members[static_cast<size_t>(g)], f->Rect);
            }
        }
        for (int g = 1; g <= MaxGroupNo; ++g) {
            TGrpInf& slot = GrpInfs->Slots[static_cast<size_t>(g)];
            if (!slot.RepaintMark) continue;
            // A marked group whose member rect did not change is unmarked; one that changed stores
            // the new rect and is flagged Moved, so that its group-to-group lines are erased.
            if (members[static_cast<size_t>(g)] == slot.MembersRect) {
                slot.RepaintMark = false;
            } else {
                slot.MembersRect = members[static_cast<size_t>(g)];
                slot.Moved = true;
            }
        }
        for (TArrowLine* line : std::as_const(*Lines)) {
            if (line->Kind != lkGroupGroup) continue;
            const TGrpInf* a = GrpInfs->Slot(line->FR);
            const TGrpInf* b = GrpInfs->Slot(line->TO);
            if ((a && a->Moved) || (b && b->Moved)) line->Erase(Owner);
        }
    }

    // Repaint what the selection uncovered, then the selection itself, first in list on top.
    overlaps.DrawAll();
    // Drawn from the back of the list, so the first selected fragment ends up on top.
    for (auto it = SelFrags->crbegin(); it != SelFrags->crend(); ++it)
        if (!IsDockedPlate(**it)) (*it)->Draw();

    RedrawDragLines();

    // Marks and Moved flags last only for this step.
    for (int g = 1; g <= MaxGroupNo; ++g) {
        TGrpInf& slot = GrpInfs->Slots[static_cast<size_t>(g)];
        slot.RepaintMark = false;
        slot.Moved = false;
    }
    DragAnchor = TPoint(x, y);
    // DragMoved tells FragMouseUp that a move happened, so it snaps, regroups and stamps times.
    DragMoved = true;
}

void TFragSet::RedrawDragLines()
{
    if (!Owner) return;
    TCanvas& canvas = *Owner->Canvas;
    canvas.Font.Assign(FontLbl);
    const TColor labelColor = OwnOrSetting(ColLinLbl, EnvData->LineLabel);
    const TColor fragLineColor = OwnOrSetting(ColFrgLine, EnvData->FragLine);
    const TColor groupLineColor = OwnOrSetting(ColGrpLine, EnvData->GroupLine);
    const int hpos = HorzBar->Position();
    const int vpos = VertBar->Position();
    // Lines refer to fragments by ID; the index maps each ID to its fragment for the lookups
    // below.
    const QHash<int, TFragment*> byId = Frags->IdIndex();

    auto marked = [&](int g) {
        const TGrpInf* slot = GrpInfs->Slot(g);
        return IsGroupNo(g) && slot->RepaintMark;
    };
    auto frameHandles = [&](int g) -> const THandlePoints& { return GrpInfs->Slots[static_cast<size_t>(g)].Frame->HandlePoints; };

    if (EnvData->ViewInfo.FragLine) {
        for (TArrowLine* line : std::as_const(*Lines)) {
            if (line->Kind != lkFragFrag) continue;
            const TFragment* a = byId.value(line->FR);
            const TFragment* b = byId.value(line->TO);
            // Only lines with a selected end move. Lines at docked plates are left to the frame
            // painting.
            if (!a || !b || IsDockedPlate(*a) || IsDockedPlate(*b) || !(a->Selected || b->Selected)) continue;
            line->Erase(Owner);
            // The line is erased first and drawn again only if Connect finds a route between the
            // handle points.
            if (line->Connect(HandlesOf(*a), HandlesOf(*b), hpos, vpos, a->Kind == fkJunction, b->Kind == fkJunction))
                line->Draw(&canvas, 0, fragLineColor, labelColor, line == CurLine, false);
        }
    }
    std::array<bool, GroupSlotCount> moving{};
    for (int g = 1; g <= MaxGroupNo; ++g) moving[static_cast<size_t>(g)] = marked(g) && !GrpInfs->Slots[static_cast<size_t>(g)].Empty;
    // Frames of marked, non-empty groups are recomputed before the group lines are reattached to
    // them.
    GrpInfs->UpdateBoundsOf(moving, CtrlDrag);
    auto groupShown = [&](int g) {
        const TGrpInf& slot = GrpInfs->Slots[static_cast<size_t>(g)];
        return slot.VS || (slot.Plate && slot.Plate->Shown);
    };
    for (TArrowLine* line : std::as_const(*Lines)) {
        if (line->Kind != lkGroupGroup || !IsGroupNo(line->FR) || !IsGroupNo(line->TO)) continue;
        const TGrpInf& a = GrpInfs->Slots[static_cast<size_t>(line->FR)];
        const TGrpInf& b = GrpInfs->Slots[static_cast<size_t>(line->TO)];
        if (a.MembersRect.IsEmpty() || b.MembersRect.IsEmpty() || !a.Frame || !b.Frame) continue;
        // Group-to-group lines are reattached even when hidden, so their geometry follows the
        // frames; they are drawn only when the GroupLine view option is on and both groups are
        // shown.
        if (line->Connect(a.Frame->HandlePoints, b.Frame->HandlePoints, hpos, vpos, false, false) &&
            EnvData->ViewInfo.GroupLine && groupShown(line->FR) && groupShown(line->TO))
            line->Draw(&canvas, 0, groupLineColor, labelColor, line == CurLine, false);
    }
    if (!EnvData->ViewInfo.FragLine) return;
    for (TArrowLine* line : std::as_const(*Lines)) {
        if (line->Kind != lkFragGroup && line->Kind != lkGroupFrag) continue;
        const bool fromFrag = line->Kind == lkFragGroup;
        const int g = fromFrag ? line->TO : line->FR;
        const TFragment* f = byId.value(fromFrag ? line->FR : line->TO);
        if (!f || IsDockedPlate(*f) || !IsGroupNo(g) || !GrpInfs->Slots[static_cast<size_t>(g)].Frame) continue;
        // Only lines whose fragment is selected or whose group is marked move.
        if (!f->Selected && !marked(g)) continue;
        line->Erase(Owner);
        // A line whose group has no members stays erased.
        if (GrpInfs->Slots[static_cast<size_t>(g)].MembersRect.IsEmpty()) continue;
        const bool ok = fromFrag ? line->Connect(HandlesOf(*f), frameHandles(g), hpos, vpos, f->Kind == fkJunction, false)
                                 : line->Connect(frameHandles(g), HandlesOf(*f), hpos, vpos, false, f->Kind == fkJunction);
        if (ok) line->Draw(&canvas, 0, fragLineColor, labelColor, line == CurLine, false);
    }
}

void TFragSet::FragMouseUp(TFragment* hit, int shift)
{
    // Releasing the button lets the grid draw again even if a drag step set SkipGrid.
    SkipGrid = false;
    SetDragCursor(crDefault);
    if (Dragging) {
        Dragging = false;
        if (DragMoved) {
            DragMoved = false;
            if (EnvData->SnapGrid && EnvData->GridSize > 0) {
                const int grid = EnvData->GridSize;
                // snap gives the offset to the nearest grid line, with halves rounding up. Example
                // with grid 10: 23 gives -3 (to 20) and 25 gives +5 (to 30). Window rects take the
                // same offset so both stay consistent.
                auto snap = [grid](int v) {
                    const int r = v % grid;
                    return r < grid / 2 ? -r : grid - r;
                };
                for (TFragment* f : std::as_const(*SelFrags)) {
                    const int sx = snap(f->Rect.Left);
                    const int sy = snap(f->Rect.Top);
                    f->Rect.Offset(sx, sy);
                    f->WinRect.Offset(sx, sy);
                }
            }
            // Only a Ctrl drop without Shift that was not a group grab regroups.
            if ((shift & CtrlBit) && !(shift & ShiftBit) && !GrabGroup) RegroupDropped();
            if (Owner) Owner->Invalidate();
            const TDateTime now = Now();
            for (TFragment* f : std::as_const(*SelFrags)) f->MT = now;
            Modified = true;
        } else if (EnvData->ImageIsBack && GrpInfs->HasImage) {
            if (EraseMarks()) Paint();
            GrpInfs->RepaintChanged(false);
        }
        GrabGroup = false;
        CtrlDrag = false;
    } else if (LinkMarkFrag) {
        TFragment* pressed = LinkMarkFrag;
        LinkMarkFrag = nullptr;
        pressed->LinkPressed = false;
        pressed->Dirty = true;
        // A release away from the pressed fragment cancels the link; the refresh redraws its mark
        // unpressed.
        if (hit == pressed) {
            OpenLink(pressed);
            pressed->Draw();
        } else {
            Refresh(false);
        }
    }
    DownFrag = nullptr;
}

void TFragSet::RegroupDropped()
{
    // The selection is copied before any group membership changes.
    const std::vector<TFragment*> dropped(SelFrags->cbegin(), SelFrags->cend());
    for (TFragment* f : dropped) {
        // Groups that move as a whole stay; the others are left behind.
        const TGroupList before = f->Groups;
        for (int g : before) {
            if (g == -1) break;
            if (IsGroupNo(g) && !AllMembersSelected(*GrpInfs, g)) f->RemoveGroup(g);
        }
        if (EnvData->ShowDstGrp) {
            // With ShowDstGrp set, the fragment's first remaining group is made visible.
            if (TGrpInf* slot = GrpInfs->Slot(f->Groups[0])) slot->VS = true;
        }
        const TRect r = ScreenRect(*GrpInfs, *f);
        std::array<int, 6> found{};
        // Groups are looked up at the top-left of the fragment's screen rect. The result ends at
        // the first value of 0 or below, and a group is joined only if it is visible, has members
        // and its frame wholly contains the rect.
        GrpInfs->GroupsAt(r.Left, r.Top, found);
        for (int g : found) {
            if (g <= 0) break;
            const TGrpInf& slot = GrpInfs->Slots[static_cast<size_t>(g)];
            if (slot.VS && !slot.Empty && slot.Frame && Contains(slot.Frame->BoundsRect(), r))
                f->AddGroup(g, true, false);
        }
        if (f->Kind == fkPlate) {
            const TGrpInf* slot = GrpInfs->Slot(f->Groups[0]);
            // A plate left with no group, or whose group already has another plate, becomes an
            // undocked text fragment.
            if (f->Groups[0] == 0 || (slot && slot->Plate && slot->Plate != f)) {
                f->Erase();
                f->Kind = fkText;
                f->Docked = false;
            }
        }
        f->Dirty = true;
        f->Draw();
    }
    // All fragment-to-fragment lines are erased and redrawn, because the fragments moved and
    // changed groups.
    Lines->EraseAll(lkFragFrag);
    DrawFrgLines();
    UpdateGroups();
    DocHooks().RefreshGroupList();
}

void TFragSet::FragDblClick(TFragment* p)
{
    if (!p) return;
    // While IsKeyDown(0x10) reports its key down, a double-click opens the link and does nothing
    // else.
    if (IsKeyDown(0x10)) {
        OpenLink(p);
        return;
    }
    if (ReadOnly || SelFrags->isEmpty() || p->Kind == fkJunction) return;
    TPropDlgRequest request;
    request.Doc = this;
    request.TargetFrag = p;
    // With several fragments selected, junctions are deselected first. If more than one fragment
    // is still selected, the request names no single target.
    if (SelFrags->Count() > 1) {
        for (TFragment* f : std::as_const(*SelFrags)) {
            if (f->Kind != fkJunction || !f->Selected) continue;
            f->Selected = false;
            f->Dirty = true;
        }
        UpdateSelection(false);
        if (SelFrags->Count() > 1) request.TargetFrag = nullptr;
    }
    request.NewFrag = false;
    DocHooks().OpenPropertyDialog(request);
    GrabGroup = false;
    Dragging = false;
    SetDragCursor(crDefault);
    DocHooks().CloseInputMethod();
    // DblClicked makes the next button-0 press in FragMouseDown skip dragging and further
    // selection changes.
    if (!SelFrags->isEmpty()) DblClicked = true;
}
