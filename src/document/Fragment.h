#pragma once

#include "Fragment_draw.h"
#include "TBitmap.h"
#include "TColor.h"
#include "TDateTime.h"
#include "TRect.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

class TCanvas;
class TFont;
class TMetafile;
class TSheetWindow;

/** Fragment kinds, as the record tags of the document file name them. */
enum TFragKind : int {
    fkText = 1,     // >TXT text card
    fkPlate = 2,    // >PLT name plate
    fkSymbol = 3,   // >SYM symbol
    fkImage = 4,    // >IMG image
    fkJunction = 5, // >JNC junction point of relation lines
};

/**
 * Group memberships: [0] is the primary group (0 = none), [1..5] enclosing groups, innermost
 * first; the list ends at the first -1 and every entry after it is -1.
 */
using TGroupList = std::array<int, 6>;

/**
 * One fragment of a document. Plain class; one holder owns it (the document's fragment list,
 * a snapshot or the paste buffer) and frees it; other lists share the pointer.
 */
class TFragment {
public:
    /** owner: the document window showing the fragment, or null (snapshots, paste buffer). */
    explicit TFragment(TSheetWindow* owner);
    /** Paints the fragment's area over (Erase) before it goes. */
    ~TFragment();
    TFragment(const TFragment&) = delete;
    TFragment& operator=(const TFragment&) = delete;

    TBitmap Bitmap;                     // owned: cached rendering, or an image fragment's picture
    std::unique_ptr<TMetafile> Metafile; // owned: picture of a metafile image fragment, or null
    TCanvas* Canvas = nullptr;          // borrowed: the owner's canvas, null without owner
    bool LaidOut = false;               // laid out at least once (the overview map paints only those)
    bool Erased = false;                // window rect filled with the window colour since the last paint
    bool Selected = false;
    TSheetWindow* Owner = nullptr;      // borrowed: document window, null in snapshots
    int WD = 4;                         // width in full-width columns; image: zoom numerator
    int HI = 1;                         // height in lines; image: zoom denominator
    TRect Rect{2, 2, 10, 10};           // document coordinates; Left/Top are XP/YP of the file
    TRect WinRect{2, 2, 10, 10};        // Rect minus the owner's scroll position
    TRect SavedRect{2, 2, 10, 10};      // Rect at the last undo snapshot (stretch works from it)
    int ZOrder = 0;                     // paint-order stamp; higher is painted later (on top)
    int PicWidth = 0;                   // image picture size after its zoom, pixels
    int PicHeight = 0;
    bool Dirty = true;                  // cached rendering must be rebuilt at the next paint
    bool Docked = false;                // name plate drawn inside its group frame
    double StepX = 0.0;                 // last rubber-layout step
    double StepY = 0.0;
    int ID = -1;                        // unique in its document; -1 = none
    TDateTime CT = 0.0;                 // created
    TDateTime MT = 0.0;                 // last modified
    TFont* TextFont = nullptr;          // borrowed: text cards
    TFont* PlateFont = nullptr;         // borrowed: name plates
    TFont* SymbolFont = nullptr;        // borrowed: symbols
    TColor FG = 0;                      // text colour
    TColor BG = 0;                      // background; clNone = none (image drawn transparent)
    QString TX;                         // text
    QString LK;                         // link target (absolute path, URL or anchor)
    TGroupList Groups{0, -1, -1, -1, -1, -1};
    int Kind = fkText;
    bool Shown = false;                 // visible (set by the document's refresh)
    bool LinkPressed = false;           // link mark held down by the mouse
    bool Focused = false;               // the focused fragment of its document
    bool SearchHit = false;             // matched the last find
    TSearchHitCache SearchHits;         // regex hits of TX for the highlight (Fragment_text.cpp)

    /**
     * add false: the fragment's only group becomes id. add true: adds id (refused when already
     * present) at the front (innermost; refused when the list is full) or at the first free place.
     */
    bool AddGroup(int id, bool add, bool front);
    /** Position 0..5 of group id, or -1 (the search stops at the first -1). */
    int GroupIndex(int id) const;
    /** The outermost group: the last valid entry (0 without group). */
    int OuterGroup() const;
    /** Removes group id (> 0); returns the position it had, or -1. */
    int RemoveGroup(int id);
    /** Copies the persistent data (never pictures, fonts, z stamp, window state). */
    void Assign(const TFragment& source, bool copyID, bool copySelected);
    /** Paints the window rectangle over with the window colour, once until the next paint. */
    void Erase();

    // ---- Drawing (Fragment_draw.cpp, Fragment_text.cpp) ----
    /**
     * Lays the fragment out (Rect.Right/Bottom, WinRect, LaidOut) and, when it is shown, paints it
     * on the owner's canvas: text cards, name plates, symbols and junctions through the cached
     * Bitmap (rendered again only when Dirty or released), images directly. A fragment outside the
     * client area is not painted, and its cached rendering is released. Nothing without owner.
     */
    void Draw();
    /** Paints on any canvas with document coordinates times zoom; zoom 0 is 1.0 without the print rules. */
    void DrawScaled(TCanvas& canvas, double zoom);
    /** The fragment's box on the overview map, document coordinates times scale (at least 3 x 3). */
    void DrawMap(TCanvas& canvas, double scale);
    /**
     * Writes TX into the box (right/bottom exclusive) with the canvas's font and brush: greedy line
     * breaks (CR_String when Accept_CR is on), at most HI lines, "@" faces in columns from the right,
     * search hits of a selected fragment in swapped selection colours. The lines are measured on
     * measure when given: a canvas with the same font and resolution that lives longer, so that
     * its width cache serves the next rendering of this text too.
     */
    void RenderText(TCanvas& canvas, int left, int top, int right, int bottom, int margin, int interline,
                    TCanvas* measure = nullptr);

    // ---- Picture loading (Fragment_image.cpp) ----
    /**
     * Gives an image fragment the picture of the file LK names, zoomed by WD / HI: a metafile,
     * an MP3's cover, or a picture decoded by the plug-ins and the imaging codec. Any failure
     * leaves no picture and a 48 x 48 size, silently. Other kinds only get the 48 x 48 size.
     */
    void LoadImage();
};

/** A name plate drawn inside its group's frame rather than on the sheet by itself. */
inline bool IsDockedPlate(const TFragment& f)
{
    return f.Kind == fkPlate && f.Docked;
}

/** Measures the pixel width of a piece of text (a canvas's TextWidth, or a stand-in in tests). */
using TTextWidthFn = std::function<int(const QString&)>;

/**
 * The first count n of units from start (1..room, never inside a surrogate pair) whose text
 * measures wider than limit, or 0 when all room units fit. Prefix widths grow with n, so the
 * answer is found by galloping out from guess and halving the bracket: a few measurements per
 * line instead of one per character. The one search of every greedy line breaking.
 */
qsizetype FirstOverflow(const TTextWidthFn& width, const QString& text, qsizetype start, qsizetype room,
                        long long limit, qsizetype guess);

/**
 * Lines the text needs at a width of columns columns of columnWidth pixels each: greedy breaks
 * before the first character that overflows (a character too wide alone keeps its own line;
 * a surrogate pair is one character and is never split), and with acceptCR also at CR LF (after
 * the first line a CR LF counts only within the next 80 characters). An empty text needs 1 line,
 * a text ending in CR LF one more. When columns times columnWidth is 0 or less the answer is
 * defaultHeight. The one line count of fragments and of the property dialog's fitting.
 */
int CountTextLinesWith(const TTextWidthFn& width, const QString& text, int columnWidth, int columns,
                       bool acceptCR, int defaultHeight);

/**
 * Lines a text occupies at a width of columns full-width columns, measured with the canvas's
 * current font; CR LF breaks count when the setting Accept_CR is on; FrgHeight without a
 * measurable column. CountTextLinesWith on the canvas.
 */
int CountTextLines(TCanvas& canvas, const QString& text, int columns);

/**
 * The smallest width in columns, from curWidth down, at which no line of the text is wider than
 * columnWidth times the width (lines end only at CR LF, and only with acceptCR, with the same
 * 80-character look-ahead; a one-character line may be wider). 0 when the text does not fit at
 * curWidth.
 */
int FitTextWidthWith(const TTextWidthFn& width, const QString& text, int columnWidth, int curWidth, bool acceptCR);
