#pragma once

#include "TColor.h"
#include "TRect.h"

#include <QString>
#include <array>
#include <utility>
#include <vector>

class TCanvas;
class TFont;
class TFragList;
class TFragment;
class TFragSet;
class TGrpFrame;
class TSheetWindow;

/** Number of group slots: 0 stands for no group, 1..100 are groups. */
inline constexpr int GroupSlotCount = 101;
inline constexpr int MaxGroupNo = 100;

/** True for a number that may index the group table (0..100). */
inline constexpr bool IsGroupSlot(int g) { return g >= 0 && g <= MaxGroupNo; }
/** True for a real group number (1..100). */
inline constexpr bool IsGroupNo(int g) { return g >= 1 && g <= MaxGroupNo; }

/**
 * One slot of the group table. Snapshots, undo and group swapping copy and exchange whole
 * records; the frame pointer stays with its slot for the slot's whole life.
 */
struct TGrpInf {
    TGrpFrame* Frame = nullptr; // the slot's frame control (slot 0 has one too, never shown); owned by the
                                // document window, or by the table when it has no window
    TRect FrameRect;            // the whole frame, document coordinates
    TRect MembersRect;          // union of the visible members' rects (document coordinates); empty when none
    int Area = 0;               // FrameRect width x height; smaller means further inside
    TColor FC = clNone;         // frame colour; clNone: the document's or the setting's colour
    int LW = 0;                 // frame line width; 0: the setting GFrameLineWidth
    bool VS = true;             // the group is shown
    bool SomeSelected = false;  // at least one member selected (written by the selection update)
    bool AllSelected = false;   // every member selected
    bool RepaintMark = false;   // RepaintChanged invalidates the frame and clears the mark
    bool Moved = false;         // members rect changed during the current drag step
    bool Empty = true;          // no fragment holds the group
    int Level = 0;              // nesting level: highest membership position of the group (0 innermost)
    int Count = 0;              // members at any position; slot 0: fragments without group
    TFragment* Plate = nullptr; // borrowed: the group's name plate, or null
};

/**
 * The group table of one document: slots 0..100 indexed by group number. Membership lives in
 * the fragments; Recount derives counts, levels and plates from the card list. Every operation
 * that takes a group number checks its range first, so numbers read from files never index
 * outside the table.
 */
class TGrpInfs {
public:
    /**
     * owner: the document window (parent of the frame controls; may be null in tests);
     * frags: the document's list of all fragments (borrowed).
     */
    TGrpInfs(TSheetWindow* owner, TFragList* frags);
    /**
     * Frames with a window stay with it (hidden, without plate, so they never paint a fragment
     * freed with the document); without a window the table frees them. The document must go
     * before its window.
     */
    ~TGrpInfs();
    TGrpInfs(const TGrpInfs&) = delete;
    TGrpInfs& operator=(const TGrpInfs&) = delete;

    TCanvas* OwnerCanvas = nullptr;                 // borrowed: measures name-plate text
    std::array<TGrpInf, GroupSlotCount> Slots;      // index = group number
    int CurGroup = 1;                               // group chosen in the group list ([Option] CurGroup)
    int HighlightGroup = 0;                         // group whose frame edge is under the mouse
    bool HasImage = false;                          // Recount found an image fragment
    TFragSet* Doc = nullptr;                        // borrowed: owner document (ColGrpFrame), may be null
    TColor DocFrameColor = clNone;                  // frame colour of the document when Doc is null
    TFont* PlateFont = nullptr;                     // borrowed: font of name plates drawn in frames
    TFragList* Frags = nullptr;                     // borrowed: the document's fragments
    TSheetWindow* Owner = nullptr;                  // borrowed: the document window

    /** Slot g, or null for a number outside 0..100. */
    TGrpInf* Slot(int g) { return IsGroupSlot(g) ? &Slots[static_cast<size_t>(g)] : nullptr; }
    const TGrpInf* Slot(int g) const { return IsGroupSlot(g) ? &Slots[static_cast<size_t>(g)] : nullptr; }

    /** Recomputes count, level, plate and empty of every slot, the plates' docked flags and HasImage. */
    void Recount();
    /** First empty slot 1..100; -1 with the warning box when all are used. */
    int NewGroup();
    /** First empty slot 1..100, or -1 when all are used; no box. */
    int FreeGroup() const;
    /** The warning that no further group can be made. */
    static void WarnGroupsUsedUp();
    /** (group, selected count) of the group with most members, all of them selected; (-1, 0) when none. */
    std::pair<int, int> DominantGroup() const;
    /** The plate of g (or null) and, when name is given, the group's display name. */
    TFragment* GetGroupName(int g, QString* name = nullptr) const;
    /** Recomputes the frame of g (1..100); out receives the members rect. */
    void UpdateBounds(int g, bool excludeSelected, TRect* out = nullptr);
    /** UpdateBounds (without out) of every group 1..100 set in groups, in number order, in one pass over the fragments. */
    void UpdateBoundsOf(const std::array<bool, GroupSlotCount>& groups, bool excludeSelected);
    /** Pen, plate, visibility and bounds of every frame 1..100. */
    void UpdateFrames(bool excludeSelected);
    /** Invalidates the frames that need it (all, image-behind mode, or marked). */
    void RepaintChanged(bool all);
    /** Innermost shown group whose frame control holds the client point; 0 when none. */
    int GroupAt(int x, int y) const;
    /** Groups whose frames hold the client point, innermost first, into out; returns out[0]. */
    int GroupsAt(int x, int y, std::array<int, 6>& out) const;
    /** First group whose frame line lies near the client point; 0 when none. */
    int FrameEdgeAt(int x, int y) const;
    /** -2 apart or invalid, 0 same, -1 a inside b, 1 b inside a. */
    int CompareFrames(int a, int b) const;
    /** Group stretch: moves groups as blocks from their saved positions by factor f. */
    void ScaleMembers(bool includeNoGroup, double f);

    /** A group that hit tests consider: 1..100, not empty, shown or with a visible plate. */
    bool IsHitCandidate(int g) const;
    /** Pen colour of g's frame: highlight, the slot's FC, then DefaultFrameColor. */
    TColor FrameColor(int g) const;
    /** The colour of a frame without a colour of its own: the document's, else the setting GroupFrame. */
    TColor DefaultFrameColor() const;
    /** Frame line width of g: its LW, or the setting GFrameLineWidth when 0. */
    int FrameLineWidth(int g) const;

private:
    /** Width of text in the plate font, measured on the owner canvas (or a scratch one). */
    int PlateTextWidth(const QString& text) const;

    /** The members of one group as UpdateBounds gathers them, document and client coordinates. */
    struct TMemberBounds {
        TRect U, W;                           // union of the members' rects, window rects
        int MinLeft = 999999, MinTop = 999999; // extremes of the members' rects grown by their margins
        int MaxRight = -99999, MaxBottom = -99999;
    };
    /** Members of many groups gathered in one pass; the groups' own plates apart (borrowed, sorted). */
    struct TBoundsPass {
        std::array<TMemberBounds, GroupSlotCount> Bounds;
        std::vector<TFragment*> Plates;
    };
    /** Whether frag, a member of g, counts for g's frame. */
    bool CountsForBounds(const TFragment& frag, int g, bool excludeSelected) const;
    /** Adds frag, at place n of its membership list in g, to g's bounds. */
    void AddToBounds(TMemberBounds& bounds, const TFragment& frag, int g, int n) const;
    /** The members of the groups set in groups, except the groups' own plates. */
    TBoundsPass GatherBounds(const std::array<bool, GroupSlotCount>& groups, bool excludeSelected) const;
    /** UpdateBounds of g from the pass, its plates added now. */
    void FinishPassBounds(TBoundsPass& pass, int g, bool excludeSelected, TRect* out);
    /** The frame of g from its gathered members (steps after the members of UpdateBounds). */
    void FinishBounds(int g, TMemberBounds& bounds, TRect* out);
};
