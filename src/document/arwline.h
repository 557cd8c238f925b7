#pragma once

#include "TColor.h"
#include "TRect.h"

#include <QList>
#include <QString>
#include <array>

class TCanvas;
class TSheetWindow;

/** Relation-line kinds, as the record tags of the document file name them. */
enum TLineKind : int {
    lkGroupGroup = 1, // >GCL
    lkFragFrag = 2,   // >FCL
    lkFragGroup = 3,  // >FGL
    lkGroupFrag = 4,  // >GFL
};

/** Whether the from-end of a line of the kind is a group number (else a fragment ID). */
constexpr bool FromIsGroup(int kind) { return kind == lkGroupGroup || kind == lkGroupFrag; }
/** Whether the to-end of a line of the kind is a group number (else a fragment ID). */
constexpr bool ToIsGroup(int kind) { return kind == lkGroupGroup || kind == lkFragGroup; }

/**
 * One relation line: its ends, style, label and the end points last computed for it.
 * Plain record; the holder of its list frees it.
 */
struct TArrowLine {
    bool Drawn = false;        // currently painted on its document window
    int Kind = 0;              // TLineKind
    int FR = 0;                // from-end: fragment ID (kinds 2, 3) or group number (1, 4)
    int TO = 0;                // to-end: fragment ID (kinds 2, 4) or group number (1, 3)
    int LT = 1;                // line type: 1 plain, 2 arrow, 3 double-headed, 4 reverse double-headed, 5 double line, 6 reverse arrow
    int LW = 1;                // width 1, 3, 5, 9; -1 dotted 1 pixel (geometry uses abs)
    TColor LC = clNone;        // own colour, or clNone for the caller's default
    TColor DrawnColor = clNone; // colour chosen by the last draw
    int AT = 1;                // arrow head: 1 filled, 0 open, other: open with a 1-pixel pen
    int AS = 12;               // arrow-head size 8, 12 or 16
    TPoint DocFrom, DocTo;     // end points, document coordinates
    TPoint WinFrom, WinTo;     // end points, window coordinates
    QString TX;                // label
    bool OP = false;           // label on the opposite side
    bool FrRenumbered = false; // paste renumbering marks
    bool ToRenumbered = false;

    /** Every field back to its default. */
    void Init() { *this = TArrowLine(); }
    /** Copies ends, style and label from source; end points become (0, 0); Drawn, DrawnColor and marks stay. */
    void Assign(const TArrowLine& source);
    /** The window point lies on the line. */
    bool HitTest(int x, int y) const;
    /** The window point lies on the from-end or to-end handle. */
    bool HitFromEnd(int x, int y) const;
    bool HitToEnd(int x, int y) const;
    /** Turns the line's direction. */
    void Reverse();
    /** Removes the line's picture from window (when drawn) and clears Drawn. */
    void Erase(TSheetWindow* window);

    // ---- Attachment and drawing (arwline_draw.cpp) ----

    /**
     * Picks the handle points where the line meets its two ends (window coordinates, clockwise
     * from the top-left corner) and stores them in WinFrom/WinTo and, plus the scroll position,
     * in DocFrom/DocTo. A point end (junction) attaches at its centre. False, leaving the end
     * points alone, when either rectangle has no width or no height.
     */
    bool Connect(const std::array<TPoint, 8>& from, const std::array<TPoint, 8>& to, int hScroll, int vScroll,
                 bool fromIsPoint, bool toIsPoint);
    /**
     * Paints line, heads and label (in the canvas's current font) and sets Drawn. zoom <= 0: the
     * document window at scale 1 through WinFrom/WinTo; zoom > 0: any canvas, DocFrom/DocTo
     * scaled. The colour is lineColor when forceColor, on a printer or without an own colour LC.
     */
    void Draw(TCanvas* canvas, double zoom, TColor lineColor, TColor labelColor, bool selected, bool forceColor);
    /** The bare line on the overview map at scale; only while the line is drawn on its window. */
    void DrawMap(TCanvas* canvas, double scale, TColor color) const;
};

/**
 * The relation lines of a document or snapshot, in creation or load order. The list does not
 * own its records: a holder calls FreeAll before destroying it.
 */
class TArrowList : public QList<TArrowLine*> {
public:
    /** owner: the document window whose canvas erasing uses; null for snapshots and the paste buffer. */
    explicit TArrowList(TSheetWindow* owner = nullptr) : Owner(owner) {}

    TSheetWindow* Owner = nullptr; // borrowed

    int Count() const { return static_cast<int>(size()); }
    TArrowLine* Items(int index) const { return at(index); }
    /** First line hit at the window point, or null. */
    TArrowLine* LineAt(int x, int y) const;
    /** First line of that kind joining a and b in either direction, or null. */
    TArrowLine* Find(int kind, int a, int b) const;
    /** Frees every record (null entries skipped) and empties the list. */
    void FreeAll();
    /** Replaces the records by fresh copies of the source's lines. */
    void AssignFrom(const TArrowList& source);
    /** Clears the renumber marks of every line. */
    void ClearMarks();
    /**
     * Replaces fragment ID oldID by newID at the fragment ends (group ends never) not yet
     * renumbered since ClearMarks, each end at most once: a line from a card to itself has both
     * ends renumbered by the one call.
     */
    void RenumberEnd(int oldID, int newID);
    /** Overpaints every drawn line of the kind (0: all kinds) in Owner's colour; nothing without Owner. */
    void EraseAll(int kind);
    /**
     * Erases, frees and removes every line for which doomed(line) is true, keeping the order of
     * the others; one pass. Returns the number removed.
     */
    template <typename Pred>
    int RemoveLines(Pred doomed);
};

template <typename Pred>
int TArrowList::RemoveLines(Pred doomed)
{
    qsizetype kept = 0;
    const qsizetype n = size();
    for (qsizetype i = 0; i < n; ++i) {
        TArrowLine* line = at(i);
        if (line && doomed(line)) {
            line->Erase(Owner);
            delete line;
        } else {
            (*this)[kept++] = line;
        }
    }
    const int removed = static_cast<int>(n - kept);
    resize(kept);
    return removed;
}
