// The canvas mouse state machine of the document window: panning, the rubber band (selection
// and the group tool), the brush and its eyedropper, fragment presses, drags and releases,
// hints, the position read-out and double-clicks.
#include "ChildWin.h"

#include "CanvasEdits.h"
#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "TCanvas.h"
#include "TDateTime.h"
#include "Userfunc_draw.h"
#include "Userfunc_link.h"
#include "arwline.h"
#include "grpframe.h"

#include <QCursor>
#include <QInputDialog>
#include <QToolTip>

namespace {

constexpr int BrushTipX = 4;  // the brush cursor paints at its tip, this far right of the pointer
constexpr int BrushTipY = 28; // and this far below it
constexpr int EdgeZone = 32;  // a band near an edge scrolls the sheet
// Pixels the sheet scrolls per pointer move while the rubber band is held in an edge zone.
constexpr int BandScroll = 16;
// The paint cursor is the brush tool's resting cursor. PickColor swaps in the eyedropper one, and
// a release or EndDrags puts the paint cursor back.
constexpr int PaintToolCursor = 11;
constexpr int SpuitToolCursor = 12;

// The button number of the document's mouse operations: 0 left, 1 right, 2 others.
int ButtonNo(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 1;
    default: return 2;
    }
}

// Orders the corners so Left ≤ Right and Top ≤ Bottom, whichever way the band was dragged: start
// (50,40) with the pointer at (10,60) gives (10,40,50,60).
TRect Normalized(TPoint a, TPoint b)
{
    return TRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

} // namespace

// Adds the held mouse buttons as ssLeft, ssRight and ssMiddle bits to the keyboard state, so move
// handlers test buttons like modifiers; FormMouseMove reads ssRight this way.
int ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    return ShiftStateOf(modifiers) | (buttons & Qt::LeftButton ? ssLeft : 0) |
           (buttons & Qt::RightButton ? ssRight : 0) | (buttons & Qt::MiddleButton ? ssMiddle : 0);
}

// Without a host hook for the current tool the canvas behaves as the normal tool.
TCanvasTool TMDIChild::Tool() const
{
    return HostHooks().CurrentTool ? HostHooks().CurrentTool() : TCanvasTool::Normal;
}

void TMDIChild::SetStatus(const QString& text) const
{
    // Writes to status panel 2, and only when the host supplied a hook; otherwise the text is
    // dropped.
    if (HostHooks().SetStatusText) HostHooks().SetStatusText(2, text);
}

// WinCursor remembers the tool's cursor. SetScreenCursor leaves it alone, so RestoreScreenCursor
// can return to it after a pan or drag has shown another cursor.
void TMDIChild::SetWindowCursor(int id)
{
    WinCursor = id;
    viewport()->setCursor(ScreenCursor(id));
}

void TMDIChild::SetScreenCursor(int id)
{
    viewport()->setCursor(ScreenCursor(id));
}

void TMDIChild::RestoreScreenCursor()
{
    viewport()->setCursor(ScreenCursor(WinCursor));
}

// Erases every kind of line (kind 0) and draws all three kinds again, so the highlight of the
// current line moves with it.
void TMDIChild::RedrawAllLines()
{
    FragSet->Lines->EraseAll(0);
    FragSet->DrawGrpLines();
    FragSet->DrawFrgLines();
    FragSet->DrawFrgGrpLines();
}

// ---- Mouse-down ----

void TMDIChild::FormMouseDown(Qt::MouseButton button, int shift, int x, int y)
{
    if (!FragSet) return;
    // The press that follows a double-click takes no focus.
    if (!SkipNextPress && HostHooks().TakeFocus) HostHooks().TakeFocus();
    LastPoint = TPoint(x, y);

    if (button == Qt::LeftButton && (shift & ssAlt)) {
        // After a double-click the Alt press only clears SkipNextPress and starts no pan.
        if (SkipNextPress) {
            SkipNextPress = false;
        } else {
            SetScreenCursor(EnvData->MoveCurosr);
            Panning = true;
        }
        Moved = false;
        return;
    }

    const TCanvasTool tool = Tool();
    // The brush paints at its tip, so its hit tests use the offset point: a press at (100,50)
    // tests (104,78).
    const int hx = tool == TCanvasTool::Brush ? x + BrushTipX : x;
    const int hy = tool == TCanvasTool::Brush ? y + BrushTipY : y;
    TFragment* frag = FragSet->HitTest(hx, hy);
    TGrpInfs& groups = *FragSet->GrpInfs;
    const int group = groups.GroupAt(hx, hy);
    TArrowLine* line = FragSet->Lines->LineAt(hx, hy);

    // Junctions sit on lines: pressing one keeps the current line and the highlighted frame.
    if (!frag || frag->Kind != fkJunction) {
        // Any other press makes the line under the point, or none, current; the lines are redrawn
        // only when that changes.
        if (line != FragSet->CurLine) {
            FragSet->CurLine = line;
            RedrawAllLines();
        }
        if (!frag) {
            // The frame whose edge is under the point becomes the highlighted frame.
            const int edge = groups.FrameEdgeAt(hx, hy);
            if (edge != groups.HighlightGroup) {
                const int old = groups.HighlightGroup;
                groups.HighlightGroup = edge;
                // The pens of the two frames follow the highlight.
                for (int g : {old, edge}) {
                    // Slot may return null and IsGroupNo filters other numbers, so only real
                    // frames are marked for repaint.
                    TGrpInf* slot = groups.Slot(g);
                    if (!slot || !IsGroupNo(g)) continue;
                    slot->RepaintMark = true;
                    if (slot->Frame) slot->Frame->Pen.Color = groups.FrameColor(g);
                }
                groups.RepaintChanged(true);
            }
        }
    }

    // The line and brush tools handle the whole press and return before the fragment and band
    // code; the group tool falls through to banding.
    switch (tool) {
    case TCanvasTool::Line:
        LineToolPress(button, shift, x, y);
        Moved = false;
        return;
    case TCanvasTool::Brush:
        BrushPress(button, frag, group);
        Moved = false;
        return;
    case TCanvasTool::Group:
        CanvasPopup = TCanvasPopup::GFrm;
        SetStatus(QStringLiteral("グループ化の対象を選択中..."));
        break;
    case TCanvasTool::Normal:
        // A current line takes precedence over a highlighted frame, and the edit menu is the
        // fallback.
        CanvasPopup = FragSet->CurLine ? TCanvasPopup::GLine
                      : groups.HighlightGroup != 0 ? TCanvasPopup::GFrm
                                                   : TCanvasPopup::Edit;
        break;
    }

    if (frag) {
        frag->ZOrder = ++FragSet->ZCounter; // on top at the next full repaint
        FragSet->FragMouseDown(frag, ButtonNo(button), x, y, shift);
        // A Ctrl press makes the following double-click do nothing.
        CtrlAtPress = shift & ssCtrl;
    } else if (button == Qt::LeftButton) {
        // A plain press on empty canvas clears the selection, unless Shift extends it or a frame
        // is highlighted.
        if (!(shift & ssShift) && !FragSet->SelFrags->isEmpty() && groups.HighlightGroup == 0)
            FragSet->SelectAll(false);
        // Right after a double-click no band starts.
        if (SkipNextPress) {
            SkipNextPress = false;
        } else {
            Banding = true;
            BandRect = TRect(x, y, x, y);
            DragStart = TPoint(x, y);
        }
    }
    // Moved tells the release and the rubber line whether any move came after this press.
    Moved = false;
}

// ---- Brush tool ----

void TMDIChild::BrushPress(Qt::MouseButton button, TFragment* frag, int group)
{
    TGrpInfs& groups = *FragSet->GrpInfs;
    TArrowLine* line = FragSet->CurLine;
    // A read-only document is not painted; the eyedropper only reads it.
    const bool paint = button == Qt::LeftButton && !FragSet->ReadOnly;
    // Fragments come first, then the current line, then a frame, then the empty sheet.
    if (frag) {
        CanvasPopup = TCanvasPopup::None;
        if (paint)
            PaintFragments(frag);
        else if (button == Qt::RightButton)
            PickColor(frag->BG);
    } else if (line) {
        CanvasPopup = TCanvasPopup::None;
        if (paint) {
            RecolorLine(*FragSet, *line, EnvData->BrushTool);
        } else if (button == Qt::RightButton) {
            // The eyedropper takes the line's own colour, or the colour it was drawn in when it
            // has none (clNone).
            PickColor(line->LC != clNone ? line->LC : line->DrawnColor);
        }
    } else if (group > 0) {
        CanvasPopup = TCanvasPopup::None;
        TGrpInf& slot = groups.Slots[static_cast<size_t>(group)];
        if (paint) {
            // When the frame already shows the brush colour, RecolorFrame is not called.
            if (slot.Frame->Pen.Color != EnvData->BrushTool) RecolorFrame(*FragSet, group, EnvData->BrushTool);
        } else if (button == Qt::RightButton) {
            PickColor(slot.FC != clNone ? slot.FC : groups.DefaultFrameColor());
        }
    } else {
        // Only the empty sheet offers the brush menu, and a left press there clears the selection.
        CanvasPopup = TCanvasPopup::Brush;
        if (button == Qt::LeftButton) FragSet->SelectAll(false);
    }
}

void TMDIChild::PaintFragments(TFragment* frag)
{
    // One undo step covers every fragment painted by this press.
    FragSet->PushUndo();
    QList<TFragment*> targets;
    // Pressing a selected fragment paints the whole selection; otherwise only that fragment is
    // painted.
    if (frag->Selected)
        targets = QList<TFragment*>(FragSet->SelFrags->cbegin(), FragSet->SelFrags->cend());
    else
        targets.append(frag);
    // All painted fragments get the same modification time.
    const TDateTime now = Now();
    TFragment* plate = nullptr;
    for (TFragment* f : std::as_const(targets)) {
        f->BG = EnvData->BrushTool;
        f->MT = now;
        f->Dirty = true;
        f->Draw();
        if (f->Kind == fkPlate) plate = f;
    }
    FragSet->SelectAll(false);
    // A plate drawn on its frames recolours them too.
    if (plate && EnvData->ViewInfo.GroupFrame && EnvData->PlateOnGFrame) {
        TGrpInfs& groups = *FragSet->GrpInfs;
        for (int g : plate->Groups) {
            // The Groups list ends at -1, and only positive numbers are marked for repaint.
            if (g == -1) break;
            if (TGrpInf* slot = groups.Slot(g); slot && g > 0) slot->RepaintMark = true;
        }
        groups.RepaintChanged(false);
    }
    FragSet->Modified = true;
}

void TMDIChild::PickColor(TColor color)
{
    // The eyedropper cursor stays until the release restores the paint cursor.
    SetWindowCursor(SpuitToolCursor);
    EnvData->BrushTool = color;
    if (HostHooks().BrushChanged) HostHooks().BrushChanged();
}

// ---- Mouse-move ----

void TMDIChild::FormMouseMove(int shift, int x, int y)
{
    if (!FragSet) return;
    // With RDragScroll on, the first move with the right button held starts panning.
    if (!Panning && (shift & ssRight) && EnvData->RDragScroll) {
        CanvasPopup = TCanvasPopup::None; // the release opens no menu after a pan
        SetScreenCursor(EnvData->MoveCurosr);
        Panning = true;
    }

    if (Panning) {
        // The sheet follows the pointer.
        HorzScrollBar.SetPosition(LastPoint.x - x + HorzScrollBar.Position());
        VertScrollBar.SetPosition(LastPoint.y - y + VertScrollBar.Position());
    } else {
        const TCanvasTool tool = Tool();
        if (tool == TCanvasTool::Group || tool == TCanvasTool::Line) {
            // The tool cursor is reasserted on every move, since the tool can change while the
            // pointer is over the canvas.
            if (WinCursor != ToolCursorId(tool)) SetWindowCursor(ToolCursorId(tool));
        } else if (tool == TCanvasTool::Brush) {
            if (WinCursor != PaintToolCursor && WinCursor != SpuitToolCursor) SetWindowCursor(PaintToolCursor);
        }

        if (Banding) {
            // The old band is drawn over before the new one; the release and EndDrags use the same
            // call to end the band.
            DrawBand(BandRect);
            BandRect = Normalized(DragStart, TPoint(x, y));
            DrawBand(BandRect);
            const int dx = x - LastPoint.x;
            const int dy = y - LastPoint.y;
            const int w = ClientWidth() - EdgeZone;
            const int h = ClientHeight() - EdgeZone;
            // Scrolling needs both this point and the previous one inside the zone and a move
            // towards the edge. With a client width of 500, w is 468, and a move from 470 to 480
            // scrolls 16 px right.
            const bool right = x > w && LastPoint.x > w && dx > 0;
            const bool down = y > h && LastPoint.y > h && dy > 0;
            if (right)
                ScrollByAt(BandScroll, 0, TPoint(x, y));
            else if (down)
                ScrollByAt(0, BandScroll, TPoint(x, y));
            // Left and up scroll only while the sheet is scrolled away from its origin.
            const bool left = x < EdgeZone && HorzScrollBar.Position() > 0 && LastPoint.x < EdgeZone && dx < 0;
            const bool up = y < EdgeZone && VertScrollBar.Position() > 0 && LastPoint.y < EdgeZone && dy < 0;
            if (left)
                ScrollByAt(-BandScroll, 0, TPoint(x, y));
            else if (up)
                ScrollByAt(0, -BandScroll, TPoint(x, y));
            if (EnvData->MapViewSelRect) DocHooks().RefreshMap();
        } else if (tool == TCanvasTool::Line && (FragSet->LineMode == 2 || FragSet->LineMode == 3)) {
            LineToolMove(shift, x, y);
        } else {
            TFragment* hit = FragSet->HitTest(x, y);
            FragSet->DragSelection(hit, shift, x, y);
            UpdateHint(hit, x, y);
        }
    }

    // LastPoint is updated last, so panning and edge tests compare against the previous move.
    LastPoint = TPoint(x, y);
    Moved = true;
    ShowPosition(x, y);
}

void TMDIChild::UpdateHint(TFragment* frag, int x, int y)
{
    if (FragSet->Dragging) QToolTip::hideText();
    if (!frag) {
        HintFrag = nullptr;
        viewport()->setToolTip(QString());
        QToolTip::hideText();
        return;
    }
    // The same fragment keeps its tooltip instead of rebuilding and reshowing it.
    if (frag == HintFrag) return;
    HintFrag = frag;
    QToolTip::hideText();
    QString hint;
    // An image fragment with text shows its text, with CR_String turned into line breaks. Any
    // other fragment shows its link, made relative to the document's file when LinkRelPath is set.
    if (frag->Kind == fkImage && !frag->TX.isEmpty()) {
        hint = frag->TX;
        if (!EnvData->CR_String.isEmpty()) hint.replace(EnvData->CR_String, QStringLiteral("\r\n"));
    } else {
        hint = EnvData->LinkRelPath ? RelativeLinkPath(frag->LK, FragSet->FileName) : frag->LK;
    }
    viewport()->setToolTip(hint);
    // Shown at once, without leaving and entering the window again.
    if (!hint.isEmpty()) QToolTip::showText(viewport()->mapToGlobal(QPoint(x, y)), hint, viewport());
}

void TMDIChild::ShowPosition(int x, int y) const
{
    const int w = FragSet->ScrWidth;
    const int h = FragSet->ScrHeight;
    // An unknown sheet size blanks the read-out instead of dividing by zero.
    if (w <= 0 || h <= 0) {
        SetStatus(QString());
        return;
    }
    // Signed: a drag beyond the left or top edge reads out negative coordinates.
    const int docX = x + HorzScrollBar.Position();
    const int docY = y + VertScrollBar.Position();
    // Percentages are of the sheet size: docX 250 on a width of 1000 reads 25%.
    SetStatus(QStringLiteral("x:%1, y:%2 (%3%, %4%)")
                  .arg(docX)
                  .arg(docY)
                  .arg(RoundToInt(docX * 100.0 / w))
                  .arg(RoundToInt(docY * 100.0 / h)));
}

// ---- Mouse-up ----

void TMDIChild::FormMouseUp(Qt::MouseButton button, int shift, int x, int y)
{
    // The position shape is hidden even when no document is open.
    PopPosShape->SetVisible(false);
    if (!FragSet) return;
    ReleaseBody(button, shift, x, y);
    // The canvas popup belongs to the right button's release, never in the middle of a drag.
    if (button == Qt::RightButton && CanvasPopup != TCanvasPopup::None && !FragSet->WaitsForRelease() &&
        HostHooks().Popup)
        HostHooks().Popup(this, CanvasPopup, TPoint(x, y));
}

void TMDIChild::ReleaseBody(Qt::MouseButton button, int shift, int x, int y)
{
    // A pan release ends here, without the settling that other releases get.
    if (Panning) {
        RestoreScreenCursor();
        Panning = false;
        return;
    }
    TFragment* hit = FragSet->HitTest(x, y);
    const TCanvasTool tool = Tool();
    if (tool == TCanvasTool::Line) {
        LineToolRelease(button, shift, x, y);
    } else if (tool == TCanvasTool::Brush) {
        SetWindowCursor(PaintToolCursor); // ends the eyedropper
    } else if (Banding) {
        DrawBand(BandRect);
        // The band selects what it encloses, and the group tool then groups that selection.
        FragSet->SelectByRect(BandRect.Left, BandRect.Top, BandRect.Right, BandRect.Bottom);
        if (tool == TCanvasTool::Group) GroupBand(shift);
        Banding = false;
    } else {
        FragSet->FragMouseUp(hit, shift);
        RestoreScreenCursor(); // the drag's cursor gives way to the tool's
    }
    SettleAfterDrag();
}

void TMDIChild::SettleAfterDrag()
{
    // Clears the status text, redraws the group lines, repaints marked frames and refreshes the
    // map.
    SetStatus(QString());
    FragSet->Lines->EraseAll(lkGroupGroup);
    FragSet->DrawGrpLines();
    FragSet->GrpInfs->RepaintChanged(false);
    DocHooks().RefreshMap();
}

// ---- Drags that end without a release ----

void TMDIChild::EndDrags()
{
    // Ends drags that finish without a release, as the fragment-freeing path uses it.
    if (!FragSet) return;
    FragSet->MouseHeld = false;
    bool ended = false;
    if (Panning) {
        RestoreScreenCursor();
        Panning = false;
    }
    if (Banding) {
        DrawBand(BandRect);
        Banding = false;
        ended = true;
    }
    if (FragSet->LineMode == 2 || FragSet->LineMode == 3) {
        if (Moved) EraseRubberLine();
        ended = true;
    }
    ClearLineDrag();
    if (FragSet->Dragging || FragSet->LinkMarkFrag) {
        // Finishes a fragment drag or link mark as if it were released over nothing.
        FragSet->FragMouseUp(nullptr, 0);
        RestoreScreenCursor();
        ended = true;
    }
    if (WinCursor == SpuitToolCursor) SetWindowCursor(PaintToolCursor);
    // Settles only when a band, rubber line or fragment drag was actually ended.
    if (ended) SettleAfterDrag();
}

void TMDIChild::FragmentsFreeing()
{
    // The remembered hint fragment is dropped before the drags end.
    HintFrag = nullptr;
    EndDrags();
}

void TMDIChild::GroupBand(int shift)
{
    // Grouping changes the document: nothing on a read-only one.
    if (FragSet->ReadOnly) return;
    // Ctrl inverts the configured mode: with ChgGrpModeCtrl off, a Ctrl band passes true.
    const bool ctrl = shift & ssCtrl;
    FragSet->GroupSelection(ctrl != EnvData->ChgGrpModeCtrl);
}

// ---- Double-click ----

void TMDIChild::FormDblClick()
{
    if (!FragSet) return;
    // A brush, a band or a Ctrl press makes the double-click do nothing.
    if (Tool() == TCanvasTool::Brush || Banding || CtrlAtPress) {
        CtrlAtPress = false;
        return;
    }
    // The event carries no point, so the cursor's current position is used.
    const QPoint p = ScreenToClient(QCursor::pos());
    if (TFragment* frag = FragSet->HitTest(p.x(), p.y())) {
        FragSet->FragDblClick(frag);
        RestoreScreenCursor();
    } else if (!FragSet->ReadOnly) {
        if (FragSet->CurLine)
            EditLineLabel();
        else
            NewFragmentAt(p.x(), p.y());
    }
    // The next press then neither takes focus nor starts a pan or band.
    SkipNextPress = true;
    CtrlAtPress = false;
}

bool TMDIChild::EditLineLabel()
{
    TArrowLine* line = FragSet ? FragSet->CurLine : nullptr;
    if (!line || FragSet->ReadOnly) return false;
    QString text = line->TX;
    const QString caption = QStringLiteral("関係線ラベル");
    bool ok = false;
    if (HostHooks().InputQuery) {
        // The host's input hook is used when present; otherwise a plain Qt text dialog asks.
        ok = HostHooks().InputQuery(caption, QString(), text);
    } else {
        text = QInputDialog::getText(this, caption, QString(), QLineEdit::Normal, text, &ok);
    }
    // Cancelling pushes no undo and leaves the label as it was.
    if (!ok) return false;
    FragSet->PushUndo();
    // The line is erased while it still shows the old label, and then all lines are drawn again.
    line->Erase(this);
    line->TX = text;
    FragSet->DrawFrgLines();
    FragSet->DrawGrpLines();
    FragSet->DrawFrgGrpLines();
    FragSet->Modified = true;
    return true;
}

void TMDIChild::NewFragmentAt(int x, int y)
{
    TPropDlgRequest request;
    request.Doc = FragSet;
    request.NewFrag = true;
    request.PosGiven = true;
    // The new fragment is placed one pixel right of and below the clicked point.
    request.PosX = x + 1;
    request.PosY = y + 1;
    request.GroupGiven = true;
    const int innermost = FragSet->GrpInfs->GroupsAt(x, y, request.GroupPath);
    // GroupsAt fills the request's group path; a non-positive innermost result becomes group 0.
    request.GroupNo = innermost > 0 ? innermost : 0;
    DocHooks().OpenPropertyDialog(request);
    // The drag flag is cleared after the dialog, and the input method is closed.
    FragSet->Dragging = false;
    DocHooks().CloseInputMethod();
}
