#pragma once

#include "TColor.h"
#include "TFont.h"
#include "TRect.h"

#include <QString>
#include <QStringList>
#include "Errors.h"

#include <array>
#include <chrono>
#include <functional>
#include <vector>

class QPrinter;
struct TArrowLine;
class TArrowList;
class TCanvas;
class TFragBuf;
class TFragList;
class TFragment;
class TGrpInfs;
class TControlScrollBar;
class TSheetWindow;
class TTextBuilder;

inline constexpr int UndoRingSize = 100;

/** How an export is written when ExportUTF8 is off and its text holds characters code page 932 lacks. */
enum class TExportFallback { Cancel, Utf8WithBom, Replace };
/** Asked before anything is written, with the number of characters code page 932 lacks. */
using TExportQuestion = std::function<TExportFallback(qsizetype unencodable)>;

/** A file that holds no document at all: it is refused like a file of another type. */
class ENotDocument : public EMindtesError {
public:
    using EMindtesError::EMindtesError;
};

/** A find that could not search every fragment; the message says how many it left out. */
class EFindIncomplete : public EMindtesError {
public:
    EFindIncomplete(QString message, int hits) : EMindtesError(std::move(message)), Hits(hits) {}
    int Hits; // the hits among the fragments searched; they are selected
};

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
    std::array<TFragBuf*, UndoRingSize> UndoBufs{}; // owned: the undo ring, each slot made at its first use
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
    bool MouseHeld = false;            // mouse state: a button is held on the sheet (WaitsForRelease)
    bool Dragging = false;             // mouse state: fragments are being dragged
    bool DragMoved = false;            // the drag has moved them
    bool DragUndoTaken = false;        // the drag has taken its undo point (also when every step was refused)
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
    /**
     * True while a mouse button is held on the sheet: whatever the drag (line tool, fragments,
     * rubber band, group tool, brush) holds of fragments and lines stays valid until the release,
     * so every command that replaces or deletes fragments (undo, redo, delete, cut, paste, trim,
     * merge, import) is refused until then, doing nothing at all.
     */
    bool WaitsForRelease() const { return MouseHeld; }
    /** Window caption from the title or file name, and the read-only state of the file. */
    void UpdateCaption();

    // ---- Document file (Fragset_save.cpp, Fragset_load.cpp) ----
    /**
     * Writes the document file at path, replacing an existing file only when the whole text was
     * written (a symbolic link is followed and kept; a read-only file is refused). keepDate: an
     * existing file keeps its modification time. True on success: FileName = path, Modified and
     * ReadOnly cleared. On failure an error box names the file, with the writer's description of
     * path and reason below, and the result is false.
     * The text is encoded and written pieceChars characters at a time (the same bytes whatever
     * the size), so a save takes the same small memory however large the document.
     */
    bool SaveToFile(const QString& path, bool keepDate, qsizetype pieceChars = SavePieceChars);
    /** Characters of the document's text that a save encodes and writes at a time. */
    static constexpr qsizetype SavePieceChars = 16 * 1024;
    /**
     * The text of the document file (lines ending in CR LF), links made relative to path when
     * the setting LinkRelPath is on. Takes LastHPos and LastVPos from the window's scroll bars.
     */
    QString BuildFileText(const QString& path);
    /**
     * Reads the document file at path (merge false: into this fresh document; merge true: adds
     * its fragments with new IDs and takes its options). Returns the number of fragments. A file
     * that cannot be read raises EMindtesError once the fragments read so far are put in order;
     * a file without any document section raises it before anything changes.
     */
    int LoadFromFile(const QString& path, bool merge);
    /** LoadFromFile on the decoded text of a document file; path stands for its location. */
    int LoadFromText(const QString& text, const QString& path, bool merge);
    /**
     * Checks that LoadFromFile can take the file at path (a path that names no document file is
     * an empty document), reading only up to its first section. Raises EMindtesError when the
     * file cannot be read, and with the message "[path]は断片ファイルではありません" when it
     * holds text without any document section (an empty file is an empty document).
     */
    static void CheckDocumentFile(const QString& path);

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

    // ---- Group edits (Fragset_groupedit.cpp) ----

    /** Moves (add false) or nests (add true) the selection into group g, after an undo snapshot. */
    void MoveSelToGroup(int g, bool add);
    /**
     * Exchanges group numbers a and b (both 0..100) in every membership list and relation line,
     * and the two slot records of the group table. No undo snapshot.
     */
    void SwapGroups(int a, int b);
    /**
     * Takes the selected fragments out of group g (0..100) after an undo snapshot; the other
     * members stay. A selected plate of g becomes a text card.
     */
    void ReleaseFromGroup(int g);

    // ---- Deletion, relation-line and junction edits (Fragset_delete.cpp, Fragset_lineedit.cpp) ----
    // The Add...Line operations take no undo snapshot and leave drawing to the caller. A line
    // that already joins the same two ends is reused: it takes the new direction and the current
    // style, keeping its own colour and label.

    /** Deletes the selected fragments and their lines after an undo snapshot; nothing when ReadOnly. */
    void DeleteSelected();
    /** Group-to-group line from a to b (1..100, different); null when refused. */
    TArrowLine* AddGrpLine(int a, int b);
    /** Fragment-to-fragment line between two different existing fragment IDs; null when refused. */
    TArrowLine* AddFrgLine(int a, int b);
    /**
     * kind 3: fragment ID a to group b; kind 4: group a to fragment ID b. Null for another kind,
     * a missing fragment or a group outside 1..100.
     */
    TArrowLine* AddFrgGrpLine(int kind, int a, int b);
    /** Lines that end at the fragment (group-to-group lines never count); 0 for null. */
    int CountLines(const TFragment* frag) const;
    /**
     * A new selected 8 x 8 junction point at (x, y), sheet coordinates, in the groups whose frames
     * hold that point. Leaves recounting, the modified flag and drawing to the caller.
     */
    TFragment* NewJunction(int x, int y);
    /** Splits CurLine in two at a new junction point on its middle; false without a current line. */
    bool SplitLine();
    /** Deletes every junction point that no line uses. */
    void DeleteOrphanJunctions();

    // ---- Find (Fragset_find.cpp) ----

    /**
     * Marks and selects the shown fragments whose text matches the query by the settings
     * object's search flags (an empty query matches every text). refine: only the selected
     * fragments are searched and the misses among them deselected. Paints the sheet, focuses the
     * first hit in reading order and returns the number of hits. A regular expression that does
     * not compile raises EMindtesError before anything changes. A text the pattern fails on (its
     * step budget or match limits) counts as a miss and the search goes on; once FindTimeLimit has
     * passed, only the texts the pattern is quick on are still matched. When any text was left
     * unsearched, EFindIncomplete says how many once the sheet is painted.
     */
    int FindFragments(const QString& query, bool refine);
    /** The time all matching of one find may take before slow texts are no longer tried. */
    std::chrono::milliseconds FindTimeLimit{1000};

    // ---- Following links (Fragset_link.cpp) ----

    /**
     * Deselects the fragment, records the jump history and opens its link: an anchor in this
     * document, another document, or anything else through the desktop (or the program the
     * Associate settings name for its extension).
     */
    void OpenLink(TFragment* frag);
    /** Opens the link of every fragment selected when it starts, in selection order. */
    void OpenSelectedLinks();

    // ---- Selection and navigation (Fragset_select.cpp) ----
    // None of these takes an undo snapshot or marks the document modified.

    /**
     * Scrolls so that the fragment's centre (a docked plate: its label on the frame) comes to the
     * client point (cx, cy; -1 = the client centre on that axis). focus: it becomes the focused
     * fragment with the next z stamp; otherwise no fragment keeps the focus and SelIndex = -1.
     */
    void FocusFragment(TFragment* frag, bool focus, int cx, int cy);
    /** Shows the fragment named by "#ID<TAB>label" (or found by its text); sets JumpAnchor. */
    void JumpToAnchor(const QString& anchor);
    /**
     * Makes the fragment the only selected one and scrolls it into view, beside the search window
     * or else the fragment list window when one of them covers the sheet; null deselects all.
     */
    void SelectAndShow(TFragment* frag);
    /** Left and Top of a new fragment: (x, y) client point, or the NewPosition rule when negative; i steps batches. */
    void PlaceNew(TFragment* frag, int index, int x, int y);
    /** The only selected fragment; null when none or several are selected. */
    TFragment* SingleSelected() const;
    /** Rebuilds SelFrags (reading order) and the groups' selected flags; draw paints the selection. Returns the count. */
    int UpdateSelection(bool draw);
    /**
     * For each group slot 0..100, how many fragments with the selected flag it holds (empty
     * slots none), read from the flags alone: the selection list and its cursor stay as they are.
     */
    std::vector<int> SelectedMembersPerGroup() const;
    /** The selected fragment nearest to the mean centre of the selection (first on ties); null when none. */
    TFragment* NearestToSelCenter() const;
    /** Top-left (0), centre (1) or bottom-right (2) of the selection's bounds; (0, 0) under two selected. */
    TPoint SelectionPoint(int which, bool saved) const;
    /** The outermost group shared by every selected fragment; -1 when they differ or none is selected. */
    int CommonGroup() const;
    /** The group for new fragments, always within 0..100. */
    int CurrentGroup() const;
    /** The first fragment whose link equals path (ASCII case ignored); null for an empty path. */
    TFragment* FindByLink(const QString& path) const;
    /** Appends the visible unselected fragments whose rects touch frag's; returns the list's count. */
    int CollectOverlaps(const TFragment* frag, TFragList* list) const;
    /**
     * The unselected visible fragments touching any of the movers, each once, appended in
     * fragment-list order. A coarse grid of the movers keeps this near movers + fragments.
     */
    int CollectOverlaps(const std::vector<TFragment*>& movers, TFragList* list) const;
    /** Appends frag and everything joined to it over fragment lines; returns the list's count. */
    int CollectConnected(TFragment* frag, TFragList* list, bool selectedOnly) const;
    /** Adds every fragment joined to frag over fragment lines to the selection. */
    void SelectConnected(TFragment* frag);
    /** The topmost visible fragment at the client point (a docked plate through its frame label). */
    TFragment* HitTest(int x, int y) const;

    // ---- Selection operations (Fragset_selops.cpp) ----

    /** Sets the selected flag of every visible fragment. */
    void SelectAll(bool select);
    /** Adds the fragments inside the client band (touching it with FrameAllSelect); a band under 65 px² is a click. */
    void SelectByRect(int left, int top, int right, int bottom);
    /** Selects exactly the visible members of g (0..100; others are ignored) and raises them. */
    void SelectGroup(int g, bool scroll);
    /** Selects exactly the visible fragments of that background colour and shows them. */
    void SelectByBackColor(TColor color);
    /**
     * The group tool's grouping of the selection: newGroup joins it into a fresh group (keeping
     * its groups), otherwise it moves into the dominant group (or a fresh one). One undo snapshot
     * comes before anything changes; the target's frame colour and width go back to the defaults.
     * Refused (-1) for a read-only document or an empty selection; returns the group used.
     */
    int GroupSelection(bool newGroup);

    // ---- Undo ring (Fragset_undo.cpp) ----

    /** Stores the document as the newest undo snapshot (and every fragment's SavedRect). */
    void PushUndo();
    /** One step back; marks the document modified. Nothing when there is nothing to undo. */
    void Undo();
    /** One step forward; marks the document modified. Nothing when there is nothing to redo. */
    void Redo();
    /** Exchanges the document's content with ring slot s (0..99). */
    void SwapUndo(int slot);
    /** The ring's slot, made at its first use. */
    TFragBuf& UndoBuf(int slot);
    /**
     * One undo snapshot, then change. When change throws, the document is put back as it was
     * before (fragments, lines, groups, sheet, options, fonts, title, modified flag), the
     * snapshot is dropped and the exception passed on: a read that fails part-way changes nothing.
     */
    void ChangeAllOrNothing(const std::function<void()>& change);

    // ---- Mouse operations on fragments (Fragset_mouse.cpp) ----
    // Client coordinates; button 0 left, 1 right; shift bits 1 Shift, 2 Alt, 4 Ctrl.

    static constexpr int crDefault = 0; // screen cursors the mouse operations choose
    static constexpr int crNo = -18;
    int FindIndex = -1;       // index of the current find hit; a deselect steps it back
    int DragCursor = 0;       // last screen cursor the mouse operations chose (0 default, crNo, MoveCurosr)

    /** A press on a fragment: selection rules, link-mark press or arming a drag. */
    void FragMouseDown(TFragment* frag, int button, int x, int y, int shift);
    /** One drag step to (x, y); hit is the fragment under the pointer, null from the auto-scroll timer. */
    void DragSelection(TFragment* hit, int shift, int x, int y);
    /** The release: grid snap, Ctrl-drop regrouping, or a completed link-mark click. */
    void FragMouseUp(TFragment* hit, int shift);
    /** A double-click: Shift opens the link, else the property dialog (not for read-only documents). */
    void FragDblClick(TFragment* frag);

    // ---- Text import and export (Fragset_text.cpp) ----
    // Neither the import nor the exports take an undo snapshot.

    /**
     * One fragment per non-empty line, from group (0..100) on: "-" steps to the next group (at
     * most 100), ";グループNNN" (1..100) and ";無所属" switch the group, the first ";" line of a
     * group makes its name plate. Marks the document modified; returns the number of fragments made.
     */
    int ImportText(const QStringList& lines, int group);
    /** ImportText of a text file, decoded by DecodeText; raises EMindtesError when it cannot be read. */
    void ImportTextFile(const QString& path);
    /**
     * The text cards group by group in the import's line format (lines end in CR LF). Sorts Frags
     * in reading order (ClipPosSort) or paint order; they stay so until the next refresh.
     */
    QString BuildTextExport();
    /** One header and one row per fragment (junctions left out) with the CsvFormat columns; sorts Frags likewise. */
    QString BuildDelimitedExport(const QString& separator);
    /**
     * Writes BuildTextExport to path: UTF-8 with BOM when ExportUTF8, else CP932. Characters
     * CP932 lacks are never dropped unasked: ask chooses UTF-8 with BOM, "?" in their place, or
     * no file (without ask, UTF-8 with BOM). Failures show an error box. False when nothing was
     * written.
     */
    bool ExportText(const QString& path, const TExportQuestion& ask = {});
    /** Writes BuildDelimitedExport(separator; empty means ",") to path like ExportText. */
    bool ExportDelimited(const QString& path, const QString& separator, const TExportQuestion& ask = {});

    // ---- Cut, copy and paste through CutBuffer (Fragset_clip.cpp) ----

    /**
     * The plain-text form of the selected text cards for the clipboard: per group a header
     * (";無所属", or ";" and the plate text when the group's plate is selected too), then one line
     * per card, every line ending in LF. Re-sorts SelFrags; empty without a selection.
     */
    QString GetSelectedText();
    /**
     * Fills CutBuffer with copies of the selection (only the groups copied completely stay in
     * their memberships) and, with CopyCLine, the lines among them. cut: undo snapshot first, then
     * the selection is deleted; refused on a read-only document. Copy deselects everything.
     */
    void CopyToBuffer(bool cut);
    /**
     * Adds copies of CutBuffer's fragments (new IDs, selected) and lines. At the client point
     * (x, y >= 0) the copies are moved there and join the groups whose frames hold it; copied
     * groups become new groups unless the buffer was cut from this window. Negative: in place,
     * 4 pixels right and down, keeping the groups when the cards come from this window and
     * taking new ones when they come from another. Undo snapshot first; nothing with an empty
     * buffer.
     */
    void PasteFromBuffer(int x, int y);
    /** Imports the system clipboard's plain text (after an undo snapshot); returns the number of fragments. */
    int PasteClipboardText();

    // ---- Layout operations (Fragset_layout.cpp) ----
    // Document coordinates. They move fragments as a whole (the size follows from WD and HI at
    // the next draw), redraw what moved and refresh the overview map. Trim, gather, spread and
    // move-to take one undo snapshot and mark the document modified; the stretches take neither
    // (the stretch dialog does).

    /**
     * Deletes every fragment that is not both shown and selected (one undo snapshot), then, by
     * the Trim settings, moves the rest to the margin and fits the sheet. Nothing when ReadOnly.
     */
    void TrimToSelection();
    /**
     * Cascades the selection in text order by step pixels: at its own top-left (away false) or
     * from the sheet corner AwayPosition (away true).
     */
    void GatherSelection(bool away, int step);
    /** Lays two or more selected fragments out in rows of trunc(sqrt(n)) (SpreadShuffle, SpreadAlign). */
    void SpreadSelection();
    /** Centres the selection's bounds on the client point (x, y), inside the sheet. */
    void MoveSelectionTo(int x, int y);
    /**
     * Places two or more selected fragments from their saved rects by factor f: mode 0 radial,
     * 1 from the top-left, 2 horizontal, 3 vertical, 4 rotation by f quarter turns, 5 lining up.
     */
    void StretchSelection(double f, int mode);
    /** Moves whole groups as blocks from their saved places by factor f. */
    void StretchGroup(double f, bool includeNoGroup);

    // ---- Rubber layout (Fragset_rubber.cpp) ----
    // Neither takes an undo snapshot or marks the document modified (the rubber layout window does).

    /**
     * One spring-layout step of the selection: line-joined fragments pull toward the rest length
     * len, fragments of one cluster keep 2 x len apart, unconnected ones drift toward spacing spc.
     * DownFrag (held by the user) stays. Returns false when nothing moved (fewer than two selected,
     * or every step rounds to zero).
     */
    bool RubberLayoutStep(int len, int spc);
    /**
     * Rearranges two or more selected fragments about the centre of their bounds: action 0 flips
     * vertically, 1 horizontally, 2 turns by angle radians (clockwise on screen for positive angles).
     */
    void RubberQuickAction(int action, double angle);

    // ---- Printing and image output (Fragset_print.cpp) ----
    // Both draw the window's layers in its order: background, division pattern, title, fragments,
    // fragment lines, group frames with docked plates, group lines, fragment-to-group lines.
    // Only relation lines drawn on the window are drawn.

    /**
     * Refreshes the sheet and prints the document on one page of printer, fitted to its printable
     * area, with the date-time footer when the setting PrintTime is on. Raises EMindtesError when
     * the printer cannot start or finish the job.
     */
    void PrintDocument(QPrinter& printer);
    /**
     * Draws the document fitted into width x height pixels of canvas (a printer canvas takes the
     * print rules); footer > 0 keeps that many pixels at the bottom for the date-time footer.
     */
    void DrawToCanvas(TCanvas* canvas, int width, int height, int footer);
    /**
     * Refreshes the sheet and saves the used part of it (the whole sheet when division lines are
     * shown) as an image in the format of the file's extension. False when the writer failed,
     * with the path and what is known of the reason in error when given (SaveWicFile).
     */
    bool SaveImage(const QString& file, QString* error = nullptr);
    /** Pixel height of the 3.1743 mm footer on a page of vertRes pixels and vertSizeMM millimetres. */
    static int PrintFooterHeight(int vertRes, int vertSizeMM);

private:
    void ForgetFragment(const TFragment* frag);
    /** The text of BuildFileText, appended to out. */
    void WriteFileText(TTextBuilder& out, const QString& path);
    /** ImportText of a text's lines (CR, LF or CR LF) into the group for new fragments. */
    int ImportPlainText(const QString& text);
    /** Steps of Refresh before EraseMarks and Paint. */
    void UpdatePaintOrder(bool reload);
    /** Paint without the group frames (the window paints them after its buffer refresh). */
    void PaintSheet();
    // Mouse operations (Fragset_mouse.cpp)
    void SetDragCursor(int cursor);
    void RedrawDragLines();
    void RegroupDropped();
    // Layout operations (Fragset_layout.cpp, Fragset_rubber.cpp)
    /** Draws the collected overlapped fragments, then the selection, and the lines and frames that follow them. */
    void RedrawRearranged(const TFragList& overlaps);
};

/** True when the file's owner write bit is clear or the file cannot be written. */
bool IsFileReadOnly(const QString& path, bool* exists = nullptr);
