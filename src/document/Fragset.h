#pragma once

#include "TColor.h"
#include "TFont.h"
#include "TRect.h"

#include <QString>
#include <array>

class TArrowLine;
class TArrowList;
class TCanvas;
class TFragBuf;
class TFragList;
class TFragment;
class TGrpInfs;
class TControlScrollBar;
class TSheetWindow;

inline constexpr int UndoRingSize = 100;

/**
 * The document object of one document window: its fragments, selection, relation lines,
 * group table, sheet and title settings, document colours and fonts, and undo ring.
 */
class TFragSet {
public:
    /** owner: the document window (not owned); null only in tests and tools without a window. */
    explicit TFragSet(TSheetWindow* owner);
    ~TFragSet();
    TFragSet(const TFragSet&) = delete;
    TFragSet& operator=(const TFragSet&) = delete;

    int ZCounter = -1;                 // last z stamp handed out; never lowered, never saved
    int MaxID = -1;                    // highest fragment ID given so far ([General] MaxID)
    TFragment* LinkMarkFrag = nullptr; // borrowed: fragment whose link mark is held down
    TFragment* FocusFrag = nullptr;    // borrowed: the focused fragment
    TFragment* DownFrag = nullptr;     // borrowed: fragment under the last mouse-down
    bool DblClicked = false;
    std::array<TFragBuf*, UndoRingSize> UndoBufs{}; // owned: the undo ring
    TSheetWindow* Owner = nullptr;     // borrowed: the document window
    QString FileName;                  // path of the document file
    QString DataTitle;                 // document title; the caption when not empty
    TFragList* Frags = nullptr;        // owned list that owns every fragment, paint (z) order
    TFragList* SelFrags = nullptr;     // owned list of borrowed pointers: the selection, reading order
    TGrpInfs* GrpInfs = nullptr;       // owned: the group table
    TArrowList* Lines = nullptr;       // owned list that owns its records: the relation lines
    int LineMode = 0;                  // 0 normal, 1 line tool idle, 2 drawing a line, 3 moving a line end
    TArrowLine* CurLine = nullptr;     // borrowed: the current (clicked) relation line
    int ScrWidth = 0;                  // sheet size, pixels; scroll ranges are these + 20
    int ScrHeight = 0;
    int ScrDivX = 0;                   // division columns and rows
    int ScrDivY = 0;
    int ScrDivMode = 0;                // 0 NON, 1 DVN, 2 PXN, 3 TRH, 4 TRV, 5 HXH, 6 HXV
    int ScrDivLw = 1;                  // division line width
    int TitlePos = 0;                  // title position on the sheet (0 hidden)
    bool SkipGrid = false;             // next paint leaves out the position grid
    TControlScrollBar* HorzBar = nullptr; // borrowed: Owner's scroll bars (null without owner)
    TControlScrollBar* VertBar = nullptr;
    // Document colours; clNone: the setting of the same role applies.
    TColor ColBackground = clNone;
    TColor ColDivLine = clNone;
    TColor ColGrpFrame = clNone;
    TColor ColGrpLine = clNone;
    TColor ColFrgLine = clNone;
    TColor ColLinLbl = clNone;
    TColor ColTitle = clNone;
    // Owned fonts of text cards, name plates, symbols, line labels and the title. Fragments
    // borrow the first three, the group table FontNam.
    TFont FontFrg;
    TFont FontNam;
    TFont FontSym;
    TFont FontLbl;
    TFont FontTit;
    /** The font equals the settings font (and stays out of the file): Frg, Nam, Sym, Lbl, Tit. */
    std::array<bool, 5> FontIsDefault{true, true, true, true, true};
    int LastHPos = 0;                  // remembered scroll position
    int LastVPos = 0;
    QString JumpAnchor;                // anchor of the last jump into this document
    bool ReadOnly = false;             // the file is read-only (UpdateCaption)
    bool CloseNoAsk = false;           // close without the save question
    bool Modified = false;             // unsaved changes
    bool Dragging = false;             // mouse state: fragments are being dragged
    bool DragMoved = false;            // the drag has moved them
    bool GrabGroup = false;            // a Ctrl-click took the whole group
    bool CtrlDrag = false;             // Ctrl held during the drag: selected fragments leave their frames
    bool RubberRun = false;            // a rubber layout step runs
    int SelIndex = -1;                 // position in the selection for previous/next selected; -1 none
    TPoint DragAnchor;                 // mouse point of the current drag, window coordinates
    int UndoCount = 0;                 // snapshots that can be undone (0..100)
    int RedoCount = 0;                 // and redone
    int UndoIndex = -1;                // ring position of the newest undo snapshot

    /** Makes, registers and returns a new fragment: next z stamp, next ID when withId, shown, appended. */
    TFragment* NewFragment(bool withId);
    /**
     * Deletes a fragment of this document: clears the references to it, removes every line
     * that ends at it, takes it out of Frags and SelFrags and destroys it. Does not mark the
     * document modified or repaint.
     */
    void DeleteFragment(TFragment* frag);
    /** DeleteFragment for many fragments in one pass over the lists and lines. */
    void DeleteFragments(const QList<TFragment*>& frags);
    /** Group bookkeeping after a change of memberships, visibility or fragments. */
    void UpdateGroups();
    /** Window caption from the title or file name, and the read-only state of the file. */
    void UpdateCaption();

    // ---- Document file (Fragset_save.cpp, Fragset_load.cpp) ----
    /**
     * Writes the document file at path, replacing an existing file only when the whole text was
     * written (a symbolic link is followed and kept; a read-only file is refused). keepDate: an
     * existing file keeps its modification time. True on success: FileName = path, Modified and
     * ReadOnly cleared. On failure an error box names the file and the result is false.
     */
    bool SaveToFile(const QString& path, bool keepDate);
    /**
     * The text of the document file (lines ending in CR LF), links made relative to path when
     * the setting LinkRelPath is on. Takes LastHPos and LastVPos from the window's scroll bars.
     */
    QString BuildFileText(const QString& path);
    /**
     * Reads the document file at path (merge false: into this fresh document; merge true: adds
     * its fragments with new IDs and takes its options). Returns the number of fragments. A file
     * that cannot be read raises EMindtesError once the fragments read so far are put in order.
     */
    int LoadFromFile(const QString& path, bool merge);
    /** LoadFromFile on the decoded text of a document file; path stands for its location. */
    int LoadFromText(const QString& text, const QString& path, bool merge);

    // ---- Sheet painting (Fragset_paint.cpp, Fragset_divlines.cpp) ----

    /**
     * Paint order (name plates on top, in group order), visibility from the groups' shown flags,
     * hidden fragments erased and deselected, then EraseMarks and Paint. reload: pictures are
     * to be read again.
     */
    void Refresh(bool reload);
    /**
     * Full repaint on the owner window: division pattern, grid, title, fragments (unselected,
     * then selected), relation lines, the group frames; then the map and fragment list are told.
     * The background is not cleared here.
     */
    void Paint();
    /** Group frames brought up to date; group-to-group lines connected and drawn; moved marks cleared. */
    void DrawGrpLines();
    /** Fragment-to-fragment lines: dangling ones removed, the others connected and drawn. */
    void DrawFrgLines();
    /** Fragment-to-group and group-to-fragment lines: dangling ones removed, the others connected and drawn. */
    void DrawFrgGrpLines();
    /** Placement-grid dots on the owner window, unless SkipGrid asks to leave out this one paint. */
    void DrawGrid();
    /** The title at TitlePos on a width x height sheet; zoom 0: the owner window (scrolled). */
    void DrawTitle(TCanvas* canvas, double zoom, int width, int height);
    /** Overpaints the selection outlines of unselected symbols and junctions; true when any was. */
    bool EraseMarks();
    /** The division pattern of a width x height sheet (document units) on canvas at zoom. */
    void DrawDivLines(TCanvas* canvas, int width, int height, double zoom);
    /** Makes the owner window paint its stale back buffer through Refresh (constructor). */
    void AttachToWindow();
    /** Undoes AttachToWindow (destructor). */
    void DetachFromWindow();

private:
    void ForgetFragment(const TFragment* frag);
    /** Steps of Refresh before EraseMarks and Paint. */
    void UpdatePaintOrder(bool reload);
    /** Paint without the group frames (the window paints them after its buffer refresh). */
    void PaintSheet();
};

/** True when the file's owner write bit is clear or the file cannot be written. */
bool IsFileReadOnly(const QString& path, bool* exists = nullptr);
