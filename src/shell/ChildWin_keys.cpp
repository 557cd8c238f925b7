// The keys of the document window's canvas: Ctrl during a drag (dropping into frames), Esc,
// scrolling keys and Delete.
#include "ChildWin.h"

#include "CanvasEdits.h"
#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragset.h"
#include "arwline.h"


namespace {

constexpr int PageStep = 64;
constexpr int ArrowStep = 16;
// Grab-hand cursors and the copy-hand cursors shown while Ctrl is held during a drag.
constexpr int HndGrbL = 5;
constexpr int HndGrbR = 6;
constexpr int HndPicL = 7;
constexpr int HndPicR = 8;

} // namespace

void TMDIChild::FormKeyDown(int key, int shift)
{
    if (!FragSet) return;
    switch (key) {
    case Qt::Key_Control:
        if (FragSet->Dragging && !(shift & ssShift) && !FragSet->GrabGroup) SetRegroupMode(true);
        break;
    case Qt::Key_Escape:
        if (DocHooks().GroupListVisible() && HostHooks().FocusGroupList) HostHooks().FocusGroupList();
        break;
    case Qt::Key_PageUp: ScrollBy(0, -PageStep); break;
    case Qt::Key_PageDown: ScrollBy(0, PageStep); break;
    case Qt::Key_Left: ScrollBy(-ArrowStep, 0); break;
    case Qt::Key_Right: ScrollBy(ArrowStep, 0); break;
    case Qt::Key_Up: ScrollBy(0, -ArrowStep); break;
    case Qt::Key_Down: ScrollBy(0, ArrowStep); break;
    case Qt::Key_Delete: DeleteKey(); break;
    default: break;
    }
}

void TMDIChild::FormKeyUp(int key, int)
{
    if (!FragSet || key != Qt::Key_Control || !FragSet->Dragging) return;
    FragSet->GrabGroup = false;
    SetRegroupMode(false);
}

void TMDIChild::SetRegroupMode(bool on)
{
    // The hand shows whether the drop goes into frames.
    const int from = on ? HndGrbL : HndPicL;
    const int fromR = on ? HndGrbR : HndPicR;
    const int cursor = FragSet->DragCursor;
    if (cursor == from || cursor == fromR) {
        FragSet->DragCursor = cursor == from ? (on ? HndPicL : HndGrbL) : (on ? HndPicR : HndGrbR);
        SetScreenCursor(FragSet->DragCursor);
    }
    FragSet->CtrlDrag = on;
    FragSet->UpdateGroups();
    FragSet->Lines->EraseAll(lkGroupGroup);
    FragSet->DrawGrpLines();
    DocHooks().RefreshMap();
}

void TMDIChild::DeleteKey()
{
    // Deleting changes the document: nothing on a read-only one, which would close without
    // asking and lose the change silently.
    if (FragSet->ReadOnly || FragSet->WaitsForRelease()) return;
    if (FragSet->CurLine) {
        if (HostHooks().DeleteCurrentLine)
            HostHooks().DeleteCurrentLine();
        else
            DeleteCurrentLine(*FragSet);
    } else {
        FragSet->DeleteSelected();
        Invalidate();
    }
}
