/*
 * Keeps one record per group slot for a document's fragments (member count, plate, nesting level,
 * frame control) and lays out each group's frame around its members. Recount rebuilds the counts
 * and plates from the fragment list. UpdateFrames then sets each frame's pen and visibility, and
 * through GatherBounds and FinishPassBounds its rectangle and plate label area. The hit tests
 * (GroupAt, GroupsAt, FrameEdgeAt, CompareFrames) read the frame bounds and areas left by the last
 * update. ScaleMembers places fragments from their SavedRect, so those rectangles must be stored
 * before it is called.
 */
#include "Grpinfs.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "MessageBoxes.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"
#include "grpframe.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

/** trunc(v) kept inside int, so absurd positions from files cannot overflow. */
int TruncToInt(double v)
{
    // NaN has no integer value, so it maps to 0.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Clamping before the cast matters because converting an out-of-range double to int is
    // undefined; for example 3e9 becomes INT_MAX.
    return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

/** Width x height, saturated at INT_MAX. */
int AreaOf(const TRect& r)
{
    if (r.IsEmpty()) return 0;
    // The product is 64-bit so it cannot overflow before saturating: 70000 x 70000 gives 4.9e9,
    // which is then cut to INT_MAX.
    const std::int64_t a = std::int64_t(r.Width()) * r.Height();
    return static_cast<int>(std::min<std::int64_t>(a, std::numeric_limits<int>::max()));
}

/** Inset of a docked plate from the corner: 8 for square corners, else half the corner plus 1. */
int CornerInset(int extent)
{
    const int r = FrameCornerSize(EnvData->GFrameMaxRnd, extent);
    // For example, a corner size of 10 gives an inset of 6, and square corners (0) give 8.
    return r == 0 ? 8 : r / 2 + 1;
}

} // namespace

TGrpInfs::TGrpInfs(TSheetWindow* owner, TFragList* frags) : Frags(frags), Owner(owner)
{
    // Without a window there is no canvas, and PlateTextWidth measures on a scratch image instead.
    OwnerCanvas = owner ? owner->Canvas : nullptr;
    if (EnvData) PlateFont = &EnvData->Fonts[fnNamePlate];
    for (TGrpInf& slot : Slots) {
        slot = TGrpInf();
        // Every slot gets a frame here, and later code dereferences Frame without checking it
        // while the table lives.
        slot.Frame = new TGrpFrame(owner);
        if (EnvData) {
            slot.Frame->Pen.Color = EnvData->GroupFrame;
            slot.Frame->Pen.Width = EnvData->GFrameLineWidth;
        }
    }
}

TGrpInfs::~TGrpInfs()
{
    for (TGrpInf& slot : Slots) {
        // Without an owner window nothing else frees the frame, so it is deleted here.
        if (!Owner) {
            delete slot.Frame;
        } else {
            // The window keeps the frame until it goes; it must not paint the plates freed
            // with the document meanwhile.
            slot.Frame->Plate = nullptr;
            slot.Frame->LabelRect = TRect();
            slot.Frame->SetVisible(false);
        }
        slot.Frame = nullptr;
    }
}

// Groups[0] is the fragment's first group and the only place a plate is taken from, so a plate
// serves the first group in its list. If several plates share that group, the last one in the list
// wins. Level records the deepest list position at which the group appears after the first entry.
void TGrpInfs::Recount()
{
    for (TGrpInf& slot : Slots) {
        slot.Count = 0;
        slot.Plate = nullptr;
        slot.Level = 0;
    }
    HasImage = false;
    if (Frags) {
        for (TFragment* frag : std::as_const(*Frags)) {
            if (!frag) continue;
            if (frag->Kind == fkImage) HasImage = true;
            // Numbers outside the table (from a damaged file) are not counted anywhere.
            if (TGrpInf* slot = Slot(frag->Groups[0])) {
                ++slot->Count;
                if (frag->Kind == fkPlate) slot->Plate = frag;
            }
            // The list ends at the first -1. For example, Groups {3, 5, -1} counts the fragment in
            // both groups and raises the level of group 5 to at least 1.
            for (size_t i = 1; i < frag->Groups.size() && frag->Groups[i] != -1; ++i) {
                if (TGrpInf* slot = Slot(frag->Groups[i])) {
                    ++slot->Count;
                    slot->Level = std::max(slot->Level, static_cast<int>(i));
                }
            }
        }
    }
    const bool frames = EnvData && EnvData->ViewInfo.GroupFrame && EnvData->PlateOnGFrame;
    for (int g = 0; g < GroupSlotCount; ++g) {
        TGrpInf& slot = Slots[static_cast<size_t>(g)];
        // Empty is what FreeGroup and the bounds passes test, so it must be set after the counts
        // are complete.
        slot.Empty = slot.Count == 0;
        // Slot 0 never shows its frame, so a plate without group is never docked.
        if (slot.Plate)
            slot.Plate->Docked = g != 0 && frames && slot.VS && (slot.Count > 1 || !EnvData->OnlyNpHideGfrm);
    }
}

int TGrpInfs::NewGroup()
{
    const int g = FreeGroup();
    // The caller gets -1 after the warning and must check for it.
    if (g == -1) WarnGroupsUsedUp();
    return g;
}

int TGrpInfs::FreeGroup() const
{
    // Slot 0 is excluded. The lowest empty slot is used, so the number of a group that has emptied
    // is handed out again.
    for (int g = 1; g <= MaxGroupNo; ++g)
        if (Slots[static_cast<size_t>(g)].Empty) return g;
    return -1;
}

void TGrpInfs::WarnGroupsUsedUp()
{
    WarningBox(QStringLiteral("これ以上グループ化できません"), QStringLiteral("警告"));
}

std::pair<int, int> TGrpInfs::DominantGroup() const
{
    // Counts the selected fragments per group, counting one for each listed membership.
    std::array<int, GroupSlotCount> selected{};
    if (Frags) {
        for (const TFragment* frag : std::as_const(*Frags)) {
            if (!frag || !frag->Selected) continue;
            for (int g : frag->Groups) {
                if (g == -1) break;
                if (IsGroupSlot(g)) ++selected[static_cast<size_t>(g)];
            }
        }
    }
    std::pair<int, int> best(-1, 0);
    for (int g = 0; g < GroupSlotCount; ++g) {
        const int n = selected[static_cast<size_t>(g)];
        // A group qualifies only when the selection reaches its full Count. The largest such group
        // wins, and ties keep the lower number. For example, group 2 with Count 3 and 3 selected
        // members beats group 0 with 5 selected out of 7. Nothing qualifying gives (-1, 0).
        if (n > best.second && n >= Slots[static_cast<size_t>(g)].Count) best = {g, n};
    }
    return best;
}

TFragment* TGrpInfs::GetGroupName(int g, QString* name) const
{
    // Slot 0 holds the fragments without a group and never yields a plate.
    if (g == 0) {
        if (name) *name = QStringLiteral("無所属");
        return nullptr;
    }
    if (!IsGroupNo(g)) {
        if (name) name->clear();
        return nullptr;
    }
    const TGrpInf& slot = Slots[static_cast<size_t>(g)];
    // An empty slot may still hold an old Plate pointer, which is not returned.
    TFragment* plate = slot.Empty ? nullptr : slot.Plate;
    // "%2u": numbers below 10 get a leading blank.
    if (name) *name = plate ? plate->TX : QStringLiteral("グループ %1").arg(g, 2);
    return plate;
}

int TGrpInfs::PlateTextWidth(const QString& text) const
{
    if (!PlateFont) return 0;
    if (OwnerCanvas) {
        // The window's canvas is borrowed, so its font is restored and the window's own drawing
        // keeps its font.
        const TFont saved = OwnerCanvas->Font;
        OwnerCanvas->Font = *PlateFont;
        const int w = OwnerCanvas->TextWidth(text);
        OwnerCanvas->Font = saved;
        return w;
    }
    // The 1x1 image only provides a canvas to measure text with.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = *PlateFont;
    return canvas.TextWidth(text);
}

int TGrpInfs::FrameLineWidth(int g) const
{
    const TGrpInf* slot = Slot(g);
    // An LW of 0 means no width of its own: the environment's width is used, or 1 when there is no
    // environment.
    if (slot && slot->LW != 0) return slot->LW;
    return EnvData ? EnvData->GFrameLineWidth : 1;
}

TColor TGrpInfs::FrameColor(int g) const
{
    // The highlight colour overrides any colour set on the slot.
    if (g == HighlightGroup && EnvData) return EnvData->SelectRect;
    if (const TGrpInf* slot = Slot(g); slot && slot->FC != clNone) return slot->FC;
    return DefaultFrameColor();
}

TColor TGrpInfs::DefaultFrameColor() const
{
    // The lookup order is the document colour (taken from Doc when set), then the environment,
    // then black, with clNone meaning unset at each level.
    const TColor doc = Doc ? Doc->ColGrpFrame : DocFrameColor;
    if (doc != clNone) return doc;
    return EnvData ? EnvData->GroupFrame : clBlack;
}

bool TGrpInfs::CountsForBounds(const TFragment& frag, int g, bool excludeSelected) const
{
    const TGrpInf& slot = Slots[static_cast<size_t>(g)];
    // With excludeSelected, selected members are left out unless the slot's AllSelected is set.
    if (excludeSelected && !slot.AllSelected && frag.Selected) return false;
    if (!frag.Shown) return false;
    // A docked plate sits on the frame line, so it must not widen the frame it is docked to.
    return !IsDockedPlate(frag);
}

void TGrpInfs::AddToBounds(TMemberBounds& b, const TFragment& frag, int g, int n) const
{
    const TEnvData& env = *EnvData;
    const int lw = FrameLineWidth(g);
    // U and W get the plain union. The inflated rectangle goes only into the Min/Max extents,
    // which FinishBounds applies later.
    b.U = TRect::Union(b.U, frag.Rect);
    b.W = TRect::Union(b.W, frag.WinRect);
    // The frame keeps a margin that grows with the member's nesting depth in g, plus room for
    // the plates of the inner groups it passes on the plate side.
    TRect R = frag.Rect.Inflated(16 + n * (lw + 8), 16 + n * (lw + 8));
    if (env.PlateOnGFrame) {
        const int plateFontHeight = PlateFont ? std::abs(PlateFont->Height()) : 0;
        const int t = plateFontHeight + 2 * env.PlateMargin - 4;
        const int half = t / 2;
        int s = 0;
        bool previous = false;
        for (int i = 0; i <= n; ++i) {
            const TGrpInf* inner = Slot(frag.Groups[static_cast<size_t>(i)]);
            const bool hasPlate = inner && inner->Plate;
            // For each level up to n, a level with a plate adds half a band after a level without
            // one and a full band after one with a plate; a level without a plate after a plated
            // level adds half. With t = 20 and both levels of {4, 7} plated at n = 1, s = 10 + 20
            // = 30.
            s += hasPlate ? (previous ? t : half) : (previous ? half : 0);
            previous = hasPlate;
        }
        // A vertical plate font puts the plates on the right edge; otherwise they go on the top
        // edge.
        if (PlateFont && PlateFont->IsVertical())
            R.Right += s;
        else
            R.Top -= s;
    }
    b.MinLeft = std::min(b.MinLeft, R.Left);
    b.MinTop = std::min(b.MinTop, R.Top);
    b.MaxRight = std::max(b.MaxRight, R.Right);
    b.MaxBottom = std::max(b.MaxBottom, R.Bottom);
}

void TGrpInfs::UpdateBounds(int g, bool excludeSelected, TRect* out)
{
    // When g is not a group number, out is left untouched; otherwise it is cleared first.
    if (!IsGroupNo(g)) return;
    if (out) *out = TRect();
    const TGrpInf& slot = Slots[static_cast<size_t>(g)];
    if (slot.Empty || !EnvData) return;
    TMemberBounds bounds;
    if (Frags) {
        for (const TFragment* frag : std::as_const(*Frags)) {
            if (!frag) continue;
            const int n = frag->GroupIndex(g);
            // n is the depth of g in the fragment's group list, which sets the margin.
            if (n != -1 && CountsForBounds(*frag, g, excludeSelected)) AddToBounds(bounds, *frag, g, n);
        }
    }
    FinishBounds(g, bounds, out);
}

// Builds the bounds of all requested groups in one pass over the fragments, instead of one pass
// per group as UpdateBounds does.
TGrpInfs::TBoundsPass TGrpInfs::GatherBounds(const std::array<bool, GroupSlotCount>& groups, bool excludeSelected) const
{
    TBoundsPass pass;
    if (!Frags || !EnvData) return pass;
    // The groups' own plates are added group by group (AddPlatesToBounds): updating a frame
    // docks or erases its plate, which the frames of the groups after it then see.
    for (int g = 1; g <= MaxGroupNo; ++g)
        if (TFragment* plate = Slots[static_cast<size_t>(g)].Plate) pass.Plates.push_back(plate);
    // Sorting and removing duplicates lets binary_search skip the plates below. std::less gives a
    // total order even for unrelated pointers.
    std::sort(pass.Plates.begin(), pass.Plates.end(), std::less<>());
    pass.Plates.erase(std::unique(pass.Plates.begin(), pass.Plates.end()), pass.Plates.end());

    for (const TFragment* frag : std::as_const(*Frags)) {
        if (!frag || std::binary_search(pass.Plates.begin(), pass.Plates.end(), frag, std::less<>())) continue;
        for (int n = 0; n < static_cast<int>(frag->Groups.size()); ++n) {
            const int g = frag->Groups[static_cast<size_t>(n)];
            if (g == -1) break;
            if (!IsGroupNo(g) || !groups[static_cast<size_t>(g)] || Slots[static_cast<size_t>(g)].Empty) continue;
            // The first place of g in the list counts, as GroupIndex gives it.
            if (frag->GroupIndex(g) != n || !CountsForBounds(*frag, g, excludeSelected)) continue;
            AddToBounds(pass.Bounds[static_cast<size_t>(g)], *frag, g, n);
        }
    }
    return pass;
}

void TGrpInfs::FinishPassBounds(TBoundsPass& pass, int g, bool excludeSelected, TRect* out)
{
    if (out) *out = TRect();
    const TGrpInf& slot = Slots[static_cast<size_t>(g)];
    if (slot.Empty || !EnvData) return;
    TMemberBounds& bounds = pass.Bounds[static_cast<size_t>(g)];
    // The plates are added here, per group, so each group sees the Docked state that the frames
    // finished before it have set.
    for (const TFragment* plate : pass.Plates) {
        const int n = plate->GroupIndex(g);
        if (n != -1 && CountsForBounds(*plate, g, excludeSelected)) AddToBounds(bounds, *plate, g, n);
    }
    FinishBounds(g, bounds, out);
}

void TGrpInfs::UpdateBoundsOf(const std::array<bool, GroupSlotCount>& groups, bool excludeSelected)
{
    TBoundsPass pass = GatherBounds(groups, excludeSelected);
    for (int g = 1; g <= MaxGroupNo; ++g)
        if (groups[static_cast<size_t>(g)]) FinishPassBounds(pass, g, excludeSelected, nullptr);
}

void TGrpInfs::FinishBounds(int g, TMemberBounds& bounds, TRect* out)
{
    const TEnvData& env = *EnvData;
    TGrpInf& slot = Slots[static_cast<size_t>(g)];
    TGrpFrame& frame = *slot.Frame;
    const bool vertical = PlateFont && PlateFont->IsVertical();
    const int plateFontHeight = PlateFont ? std::abs(PlateFont->Height()) : 0;
    TRect& U = bounds.U; // members, document coordinates
    TRect& W = bounds.W; // members, client coordinates
    const int minLeft = bounds.MinLeft, minTop = bounds.MinTop, maxRight = bounds.MaxRight, maxBottom = bounds.MaxBottom;

    TFragment* plate = slot.Plate;
    const bool plateShown = plate && plate->Shown;
    const bool plateDocked = plateShown && plate->Docked;

    // A docked plate needs the frame edge to be at least as long as the plate.
    if (plateDocked && !U.IsEmpty()) {
        int w = 0;
        if (env.PlateOnGFrame) {
            w = PlateTextWidth(plate->TX) + plateFontHeight + 2 * env.PlateMargin;
            w += CornerInset(w) + 16;
        }
        if (vertical && w > U.Height()) {
            const int grow = (w - U.Height()) / 2;
            U.Inflate(0, grow);
            W.Inflate(0, grow);
        } else if (!vertical && w > U.Width()) {
            const int grow = (w - U.Width()) / 2;
            U.Inflate(grow, 0);
            W.Inflate(grow, 0);
        }
    }

    // out receives the members' rectangle before the frame margins and the plate room are added.
    if (out) *out = U;

    int dR = 0, dT = 0;
    if (!U.IsEmpty()) {
        // These steps apply the extents from AddToBounds and only ever grow the frame. dR and dT
        // record how much margin was added on the plate sides.
        if (const int dL = U.Left - minLeft; dL > 0) { U.Left = minLeft; W.Left -= dL; }
        if (const int d = maxRight - U.Right; d > 0) { U.Right = maxRight; W.Right += d; dR = d; }
        if (const int d = U.Top - minTop; d > 0) { U.Top = minTop; W.Top -= d; dT = d; }
        if (const int dB = maxBottom - U.Bottom; dB > 0) { U.Bottom = maxBottom; W.Bottom += dB; }
    }

    frame.LabelRect = TRect();
    if (plate) {
        const int ph = PlateFont ? FontLineHeight(*PlateFont, 2 * env.PlateMargin) : 0;
        if (plateDocked) {
            if (PlateFont) frame.SetLabelFont(*PlateFont);
            frame.PlateAlign = env.PlateAlign;
            // Half the plate lies outside the frame line; the margin already there counts.
            const int half = ph / 2;
            // For example, ph = 20 gives half = 10. A plate-side margin dT of 16 has 12 beyond 4,
            // which covers half, so extra = 10. With dT = 8, extra = 10 + (10 - 4) = 16.
            const int extra = half + std::max(0, half - ((vertical ? dR : dT) - 4));
            if (vertical) {
                U.Right += extra;
                W.Right += extra;
            } else {
                U.Top -= extra;
                W.Top -= extra;
            }
        } else if (plateShown) {
            // A loose plate outside the frame's client area is erased.
            if (!TRect::Intersects(plate->WinRect, W)) plate->Erase();
            // When the frame is hidden (VS false), its area is just the plate's own rectangle.
            if (!slot.VS) {
                U = plate->Rect;
                W = plate->WinRect;
            }
        }
        if (env.PlateOnGFrame && plateShown) {
            const int wd = U.Width(), ht = U.Height();
            const int pw = frame.Pen.Width;
            const int hp = pw / 2;
            // The corner inset comes from the shorter side less the pen width, with one added back
            // when there is a pen.
            const int c = CornerInset(std::min(wd - pw + (pw != 0), ht - pw + (pw != 0)));
            const int L = PlateTextWidth(plate->TX) + ph;
            if (vertical) {
                const int wd2 = wd + hp;
                const int y = env.PlateAlign == 0 ? hp + 4 + c
                            : env.PlateAlign == 1 ? (ht - L) / 2 + hp
                                                  : ht + hp - 4 - c - L;
                frame.LabelRect = TRect(wd2 - 1 - ph, y, wd2 - 1, y + L);
            } else {
                // PlateAlign 0 puts the plate at the start, 1 at the centre and 2 at the end,
                // measured in the frame's own coordinates. With wd 200, L 60, hp 1 and c 8, x is
                // 13, 71 or 129.
                const int x = env.PlateAlign == 0 ? hp + 4 + c
                            : env.PlateAlign == 1 ? (wd - L) / 2 + hp
                                                  : wd + hp - 4 - c - L;
                frame.LabelRect = TRect(x, hp, x + L, hp + ph);
            }
        }
    }

    frame.SetFrameRect(W);
    slot.FrameRect = U;
    // Area sets the innermost-first order in GroupsAt.
    slot.Area = AreaOf(U);
}

void TGrpInfs::UpdateFrames(bool excludeSelected)
{
    if (!EnvData) return;
    const TEnvData& env = *EnvData;
    std::array<bool, GroupSlotCount> all;
    all.fill(true);
    TBoundsPass pass = GatherBounds(all, excludeSelected);
    for (int g = 1; g <= MaxGroupNo; ++g) {
        TGrpInf& slot = Slots[static_cast<size_t>(g)];
        TGrpFrame& frame = *slot.Frame;
        frame.Pen.Color = FrameColor(g);
        frame.Pen.Width = FrameLineWidth(g);
        frame.Plate = slot.Plate;

        bool visible;
        // With frames switched off or the slot not visible, the plate is undocked, so Recount and
        // the bounds treat it as loose.
        if (!env.ViewInfo.GroupFrame || !slot.VS) {
            visible = false;
            if (slot.Plate) slot.Plate->Docked = false;
        } else if (slot.Plate) {
            visible = !env.OnlyNpHideGfrm || slot.Count > 1;
            slot.Plate->Docked = visible && env.PlateOnGFrame;
        } else {
            // A group without a plate shows its frame unless NoNpHideGfrm is set or the group is
            // empty.
            visible = !env.NoNpHideGfrm && !slot.Empty;
        }
        frame.SetVisible(visible);
        // The slot's MembersRect receives the members' rectangle.
        FinishPassBounds(pass, g, excludeSelected, &slot.MembersRect);
    }
}

void TGrpInfs::RepaintChanged(bool all)
{
    // With images drawn behind and present, any frame may be covered, so every visible frame
    // repaints.
    const bool imagesBehind = EnvData && EnvData->ImageIsBack && HasImage;
    for (int g = 1; g <= MaxGroupNo; ++g) {
        TGrpInf& slot = Slots[static_cast<size_t>(g)];
        if (all || imagesBehind || slot.RepaintMark) {
            // RepaintMark is cleared even for hidden frames, so a mark set on a hidden group does
            // not carry over.
            if (slot.Frame->Visible()) slot.Frame->Invalidate();
            slot.RepaintMark = false;
        }
    }
}

bool TGrpInfs::IsHitCandidate(int g) const
{
    if (!IsGroupNo(g)) return false;
    const TGrpInf& slot = Slots[static_cast<size_t>(g)];
    // A group can be hit only when it is not empty and either its frame is visible or its plate is
    // shown.
    return !slot.Empty && (slot.VS || (slot.Plate && slot.Plate->Shown));
}

int TGrpInfs::GroupAt(int x, int y) const
{
    int found = 0;
    std::int64_t smallest = 0;
    for (int g = 1; g <= MaxGroupNo; ++g) {
        if (!IsHitCandidate(g)) continue;
        const TRect bounds = Slots[static_cast<size_t>(g)].Frame->BoundsRect();
        if (!bounds.Contains(x, y)) continue;
        const std::int64_t area = std::int64_t(bounds.Width()) * bounds.Height();
        // The smallest frame area wins, and an equal area keeps the lower number. A point inside
        // no frame gives 0.
        if (found == 0 || area < smallest) {
            found = g;
            smallest = area;
        }
    }
    return found;
}

int TGrpInfs::GroupsAt(int x, int y, std::array<int, 6>& out) const
{
    // When nothing is found, out[0] stays 0. Unfilled entries stay -1, and at most six groups are
    // taken.
    out = {0, -1, -1, -1, -1, -1};
    size_t j = 0;
    for (int g = 1; g <= MaxGroupNo && j < out.size(); ++g) {
        if (!IsHitCandidate(g)) continue;
        if (Slots[static_cast<size_t>(g)].Frame->BoundsRect().Contains(x, y)) out[j++] = g;
    }
    if (j == 0) return 0;

    // A fragment already in exactly these groups gives their order.
    if (Frags) {
        for (const TFragment* frag : std::as_const(*Frags)) {
            if (!frag) continue;
            size_t leading = 0;
            while (leading < frag->Groups.size() && frag->Groups[leading] > 0) ++leading;
            if (leading != j) continue;
            const auto first = frag->Groups.begin();
            const auto last = first + static_cast<std::ptrdiff_t>(j);
            // The order is taken only when the fragment's leading groups hold every group that was
            // hit, with the same count.
            const bool same = std::all_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(j),
                                          [&](int g) { return std::find(first, last, g) != last; });
            if (same) {
                std::copy(first, last, out.begin());
                return out[0];
            }
        }
    }

    // Otherwise innermost first: smallest frame area.
    auto area = [&](int g) { return Slots[static_cast<size_t>(g)].Area; };
    // The list is sorted in place by frame area, smallest first; j is at most 6.
    for (size_t i = 0; i + 1 < j; ++i)
        for (size_t k = i + 1; k < j; ++k)
            if (area(out[k]) < area(out[i])) std::swap(out[i], out[k]);
    return out[0];
}

int TGrpInfs::FrameEdgeAt(int x, int y) const
{
    for (int g = 1; g <= MaxGroupNo; ++g) {
        if (!IsHitCandidate(g)) continue;
        // For example, a line width of 2 gives h = 8 and near = 4, so a point within 3 pixels of
        // an edge line hits. The first group in number order wins, not the innermost one.
        const int h = FrameLineWidth(g) + 6;
        const TRect& r = Slots[static_cast<size_t>(g)].Frame->FrameRect;
        if (!r.Inflated(h, h).Contains(x, y)) continue;
        const int near = h / 2;
        if (std::abs(r.Left - x) < near || std::abs(r.Right - x) < near || std::abs(r.Top - y) < near ||
            std::abs(r.Bottom - y) < near)
            return g;
    }
    return 0;
}

int TGrpInfs::CompareFrames(int a, int b) const
{
    // Returns -1 when a lies within b, 1 when b lies within a, 0 for the same group and -2
    // otherwise. Equal rectangles give -1.
    if (!IsGroupNo(a) || !IsGroupNo(b)) return -2;
    if (a == b) return 0;
    const TRect& ra = Slots[static_cast<size_t>(a)].Frame->FrameRect;
    const TRect& rb = Slots[static_cast<size_t>(b)].Frame->FrameRect;
    const TRect common = TRect::Intersect(ra, rb);
    if (common.IsEmpty()) return -2;
    if (common == ra) return -1;
    if (common == rb) return 1;
    return -2;
}

void TGrpInfs::ScaleMembers(bool includeNoGroup, double f)
{
    if (!Frags) return;
    const TGrpInf& none = Slots[0];
    // Fragments without a group are scaled one by one, only when asked and when slot 0 is visible
    // and not empty.
    if (includeNoGroup && none.VS && !none.Empty) {
        for (TFragment* frag : std::as_const(*Frags)) {
            if (!frag || frag->Groups[0] != 0) continue;
            frag->Erase();
            frag->Rect.Left = TruncToInt(f * frag->SavedRect.Left);
            frag->Rect.Top = TruncToInt(f * frag->SavedRect.Top);
        }
    }
    TFragList members;
    for (int g = 1; g <= MaxGroupNo; ++g) {
        const TGrpInf& slot = Slots[static_cast<size_t>(g)];
        if (!slot.VS || slot.Empty) continue;
        members.clear();
        // The 999999 start is always replaced, because a group that is not Empty has members.
        int minLeft = 999999, minTop = 999999;
        for (TFragment* frag : std::as_const(*Frags)) {
            if (!frag || frag->GroupIndex(g) == -1) continue;
            members.Add(frag);
            minLeft = std::min(minLeft, frag->SavedRect.Left);
            minTop = std::min(minTop, frag->SavedRect.Top);
        }
        // The group moves as a block: its top-left corner scales, its members keep their offsets.
        const int dx = TruncToInt((f - 1) * minLeft);
        const int dy = TruncToInt((f - 1) * minTop);
        for (TFragment* frag : std::as_const(members)) {
            frag->Erase();
            frag->Rect.Left = TruncToInt(double(frag->SavedRect.Left) + dx);
            frag->Rect.Top = TruncToInt(double(frag->SavedRect.Top) + dy);
        }
    }
}
