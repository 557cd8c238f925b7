#pragma once

#include "GraphicControl.h"
#include "SheetWindow.h"
#include "TColor.h"
#include "TRect.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <cstdint>
#include <functional>

class QSessionManager;
class QTimer;
class TFragment;
class TFragSet;

/** The canvas tools of the main window's radio group; exactly one is chosen. */
enum class TCanvasTool { Normal, Group, Line, Brush };

/** The window cursor number of a tool: group 9, relation line 10, brush 11, else 0 (arrow). */
int ToolCursorId(TCanvasTool tool);

/** Shift state with the platform's bits: 1 Shift, 2 Alt, 4 Ctrl. */
int ShiftStateOf(Qt::KeyboardModifiers modifiers);

/** Bits of a shift state: the keys, then the mouse buttons held (mouse-move). */
inline constexpr int ssShift = 1;
inline constexpr int ssAlt = 2;
inline constexpr int ssCtrl = 4;
inline constexpr int ssLeft = 8;
inline constexpr int ssRight = 16;
inline constexpr int ssMiddle = 32;

/** ShiftStateOf the keys plus the bits of the held mouse buttons. */
int ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

/** The popup menu a right-button release opens on the canvas; None opens nothing. */
enum class TCanvasPopup { None, Edit, GLine, GFrm, Brush };

/**
 * The name a document is saved under when the user typed it in the save dialog: a name whose
 * last path part has no extension gets ".MTD" (trailing dots dropped first); an empty name
 * stays empty.
 */
QString FixDocSaveName(const QString& typed);

/** The red circle that marks where the canvas popup menu was opened (15 x 16, hidden at first). */
class TPosShape : public TGraphicControl {
public:
    explicit TPosShape(TSheetWindow* parent);
    void Paint(TCanvas& canvas) override;
};

/**
 * The document window: shows one document as a scrolling sheet inside a QMdiSubWindow of the
 * main window. It owns its document object from construction to destruction, asks whether to
 * save a modified document when it closes and enters a named document in the recent files.
 *
 * Coordinates: client coordinates are the viewport's; a document coordinate is a client
 * coordinate plus the scroll position of its axis. Each scroll range is the sheet size + 20.
 *
 * Closing: close() (or closing the QMdiSubWindow around it) runs FormCloseQuery; a refused
 * close keeps the window; an accepted one destroys it (Qt::WA_DeleteOnClose).
 */
class TMDIChild : public TSheetWindow {
    Q_OBJECT

public:
    explicit TMDIChild(QWidget* parent = nullptr);
    ~TMDIChild() override;

    /** Answers the shell gives the window; installed by the main window. */
    struct THost {
        /** Takes the focus from the group list and gives the keyboard focus to the main window. */
        std::function<void()> TakeFocus;
        /** The canvas tool whose button is down. */
        std::function<TCanvasTool()> CurrentTool;
        /** Sets the text of a panel of the main window's status bar. */
        std::function<void(int panel, const QString& text)> SetStatusText;
        /** Opens a canvas popup menu of the main window at a client point of the window. */
        std::function<void(TMDIChild* window, TCanvasPopup menu, TPoint client)> Popup;
        /** The brush colour (setting BrushTool) changed: the brush panel shows it. */
        std::function<void()> BrushChanged;
        /** Deletes the active document's current relation line; empty: the window does it itself. */
        std::function<void()> DeleteCurrentLine;
        /** Gives the keyboard focus to the group list. */
        std::function<void()> FocusGroupList;
        /** An input query: false when cancelled; empty: a QInputDialog. */
        std::function<bool(const QString& caption, const QString& prompt, QString& value)> InputQuery;
    };
    /** Installs the shell's answers; empty functions (the default) do nothing / mean the normal tool. */
    static void SetHost(THost host);

    /**
     * Chooses the file name of an untitled document: gets the proposed name ("*.MTD") and
     * returns the chosen path, empty when cancelled. Replaceable for tests; an empty function
     * brings back the save dialog.
     */
    using SaveNameChooser = std::function<QString(QWidget* parent, const QString& proposed)>;
    static void SetSaveNameChooser(SaveNameChooser chooser);
    /**
     * The name to save a document under, from the chooser or the save dialog (with title),
     * completed by FixDocSaveName; empty when cancelled.
     */
    static QString ChooseSaveName(QWidget* parent, const QString& proposed, const QString& title);

    /**
     * Closes the windows one by one at the end of the desktop session, each with its save prompt.
     * Stops at the first window that stays open (Cancel, a cancelled save dialog, a failed save)
     * and returns false: the session end is to be cancelled. True when all closed.
     */
    static bool CloseForSessionEnd(const QList<TMDIChild*>& windows);
    /**
     * Handler of QGuiApplication::commitDataRequest for the main window: when the session
     * manager lets the program ask, CloseForSessionEnd runs and a refusal cancels the session
     * end. Without interaction nothing is closed, so nothing unsaved is lost silently.
     * True when every window closed (the main window may then shut down).
     */
    static bool CommitSessionData(QSessionManager& manager, const QList<TMDIChild*>& windows);

    /** Closes the window (its QMdiSubWindow, when it sits in one); false when it stays open. */
    bool CloseWindow();

    /**
     * Draws the document's sheet now (TFragSet::Refresh without reloading pictures); a buffer
     * waiting for its repaint is repainted whole instead. onlyWhenChanged: nothing is drawn when
     * the whole sheet was drawn after the last raise of ViewsDirty and nothing invalidated it since.
     */
    void RefreshSheet(bool onlyWhenChanged);

    /** Scrolls the sheet by dx, dy pixels (clamped by the scroll bars), keeping marks in place. */
    void ScrollBy(int dx, int dy);
    /** The auto-scroll tick: scrolls while fragments are dragged and the pointer is outside. */
    void ScrollTimerTimer();
    /** ScrollTimerTimer for a pointer at a client point. */
    void AutoScrollAt(TPoint pointer);

    // Lifecycle events; Qt's events call them, tests may too.
    void FormCloseQuery(bool& canClose);
    void FormClose();
    void FormPaint();
    void FormResize();
    void FormActivate();
    void FormDeactivate();

    // Canvas input; client coordinates, shift state as ShiftStateOf gives it.
    void FormMouseDown(Qt::MouseButton button, int shift, int x, int y);
    void FormMouseMove(int shift, int x, int y);
    void FormMouseUp(Qt::MouseButton button, int shift, int x, int y);
    void FormDblClick();
    void FormKeyDown(int key, int shift);
    void FormKeyUp(int key, int shift);

    /**
     * Ends every drag of the window and its document without a release: panning, the rubber
     * band (nothing selected), the rubber relation line (nothing made), a fragment drag (the
     * fragments stay where it left them) or a held link mark (no link opened), the eyedropper.
     * Afterwards nothing waits for a release. For when the release will not come here or what
     * the drag holds goes.
     */
    void EndDrags();
    /** Draws a rectangle with the inverting pen (drawing it twice removes it): the rubber band. */
    void DrawBand(const TRect& r);
    /** The window cursor: shown while no screen cursor is set. */
    void SetWindowCursor(int id);
    /**
     * Edits the label of the current relation line in the input query "関係線ラベル"; on OK
     * (after an undo snapshot) the label is stored and the lines redrawn. False when cancelled,
     * without a current line or on a read-only document.
     */
    bool EditLineLabel();
    /** ScrollBy with the pointer at a client point (a drag or band continues there). */
    void ScrollByAt(int dx, int dy, TPoint pointer);

    TFragSet* FragSet = nullptr;  // owned: the document shown
    int Tag = 0;                  // number of document windows when this one was made, itself included
    QTimer* ScrollTimer = nullptr; // owned by the window: the 100 ms auto-scroll timer
    TPosShape* PopPosShape = nullptr; // owned by the window (graphic control)

    bool Panning = false;        // the sheet is being panned with the mouse
    TPoint LastPoint;            // client point of the last mouse-down or mouse-move
    bool Moved = false;          // the mouse moved since the last mouse-down
    bool SkipNextPress = false;  // the press that comes with a handled double-click starts nothing
    TPoint DragStart;            // client anchor of the rubber band or rubber line
    TFragment* LineFromFrag = nullptr; // borrowed: from-side of the line being drawn
    TFragment* LineToFrag = nullptr;   // borrowed: to-side of the line being re-connected
    int LineFromGroup = 0;       // group at the from-side, 0 = none
    int LineToGroup = 0;         // group at the to-side, 0 = none
    bool LineFromSheet = false;  // the new line starts on empty canvas: a junction at DragStart
    bool CtrlAtPress = false;    // Ctrl was held when a fragment was pressed
    TFragment* HintFrag = nullptr; // borrowed: fragment whose hint is armed
    bool Banding = false;        // a rubber band is being dragged
    TRect BandRect;              // the rubber band as last drawn, client coordinates
    TCanvasPopup CanvasPopup = TCanvasPopup::Edit; // opened by the next right-button release
    int WinCursor = 0;           // number of the window cursor (ScreenCursor), 0 the arrow
    std::uint64_t DrawnAtRaise = ~std::uint64_t(0); // ViewsDirty's raise count when the sheet was last drawn whole; none yet

protected:
    void RefreshBuffer() override;
    void FragmentsFreeing() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    /** The document's MouseHeld from the buttons still held after a mouse event. */
    void NoteButtons(const QMouseEvent* event);
    void FormCreate();
    void FormDestroy();
    /** Saves a document that is to be saved on close; false when it was not saved. */
    bool SaveOnClose();
    /**
     * Takes the rubber relation line from DragStart to LastPoint off the window: the sheet under
     * it comes back from the copy kept when the line started, or, once the sheet has scrolled,
     * the line is painted over in the window colour.
     */
    void EraseRubberLine();
    /** Follows the QMdiSubWindow that holds the window, for activation. */
    void WatchSubWindow();
    /** Runs FormActivate or FormDeactivate when the sub-window's active state differs from mActive. */
    void FollowSubWindowState();

    // Canvas state machine (ChildWin_mouse.cpp, ChildWin_keys.cpp).
    static const THost& HostHooks();
    TCanvasTool Tool() const;
    void SetStatus(const QString& text) const;
    /** A screen cursor over the window (panning, drags); RestoreScreenCursor ends it. */
    void SetScreenCursor(int id);
    void RestoreScreenCursor();
    /** Erases and redraws the three kinds of relation lines (the current one shows as such). */
    void RedrawAllLines();
    void BrushPress(Qt::MouseButton button, TFragment* frag, int group);
    void PaintFragments(TFragment* frag);
    void PickColor(TColor color);
    void GroupBand(int shift);
    void UpdateHint(TFragment* frag, int x, int y);
    void ShowPosition(int x, int y) const;
    void NewFragmentAt(int x, int y);
    void ReleaseBody(Qt::MouseButton button, int shift, int x, int y);
    /** After a drag ends: status cleared, group lines and marked frames redrawn, map refreshed. */
    void SettleAfterDrag();
    /** Ctrl pressed or released during a fragment drag: frames with or without the dragged fragments. */
    void SetRegroupMode(bool on);
    void DeleteKey();
    // The relation-line tool's press, rubber line and release (ChildWin_line.cpp).
    void LineToolPress(Qt::MouseButton button, int shift, int x, int y);
    void LineToolMove(int shift, int x, int y);
    void LineToolRelease(Qt::MouseButton button, int shift, int x, int y);
    /** Draws the rubber relation line from DragStart to a client point with the line tool's pen. */
    void DrawRubberLine(TPoint to, TColor color);
    /** The width of the line tool's pen: the current line's while an end moves, else the group-line default. */
    int RubberWidth() const;
    /** Keeps a copy of the sheet for EraseRubberLine; the line is about to be drawn. */
    void KeepRubberBackground();
    /** A new line by the connection rules (release at client x, y over frag and group). */
    void ConnectNewLine(TFragment* frag, int group, int x, int y);
    /** The current line's moved end by the connection rules. */
    void ReconnectLine(TFragment* frag, int group, int x, int y);
    /** Forgets the line tool's drag: its ends, the kept sheet, and state 2 or 3 back to idle. */
    void ClearLineDrag();
    /** The document point of a client point. */
    TPoint DocPoint(TPoint client) const;

    QImage mRubberBack;                // the sheet as it was when the rubber line started
    TPoint mRubberScroll;              // the scroll position of that copy
    bool mActive = false;              // between FormActivate and FormDeactivate
    bool mActivationQueued = false;    // FollowSubWindowState is posted and has not run yet
    QMetaObject::Connection mSubWatch; // activation of the QMdiSubWindow that holds the window
};
