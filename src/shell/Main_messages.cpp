/*
 * Turns drops into documents or fragments: DropReceived runs when a drop ends, and only drop
 * states 1 and 4 lead DropItemsInto to open documents or make fragments. Timer1Timer polls the
 * ViewsDirty and ListDirty flags that other commands set, and calls RefreshViews. RefreshViews and
 * eventFilter both do nothing while Timer1 is inactive. The application-wide filter passes wheel
 * events to RedirectWheel, maps keys and mouse buttons to named actions through RunAction, and
 * closes the help window around modal dialogs.
 */
#include "Main.h"

#include "ChildWin.h"
#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "Guard.h"
#include "MapView.h"
#include "MessageBoxes.h"
#include "Userfunc_link.h"
#include "Userfunc_text.h"
#include "Userfunc_ui.h"
#include "Usr_shell.h"
#include "spiunit.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

// The main window's cross-cutting messages: the deferred refresh, drops, the application-wide
// wheel redirect and the application commands back, forward and close.

namespace {

/** Places a fragment made by a drop: at the point in the groups found there, or by the settings' rule. */
void PlaceDropped(TFragSet& doc, TFragment& frag, int index, TPoint pt)
{
    if (EnvData->NewDropPos) {
        // GroupsAt fills the fragment's group list from whatever groups lie under the drop point.
        doc.GrpInfs->GroupsAt(pt.x, pt.y, frag.Groups);
        doc.PlaceNew(&frag, index, pt.x, pt.y);
    } else {
        // Without a drop position, only the first group is set, to the current group or to 0 per
        // NewNoGroup. The other five are -1.
        frag.Groups = {EnvData->NewNoGroup ? 0 : doc.CurrentGroup(), -1, -1, -1, -1, -1};
        doc.PlaceNew(&frag, index, -1, -1);
    }
    frag.Shown = true;
    // The slot of the fragment's first group gets VS set, when that slot exists.
    if (TGrpInf* slot = doc.GrpInfs->Slot(frag.Groups[0])) slot->VS = true;
}

bool IsDroppedImage(const QString& path)
{
    // With no slash, lastIndexOf gives -1, so the whole path is taken as the name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    // The extension keeps its dot and comes after the last dot: "a.b.png" gives ".png".
    const QString ext = name.mid(dot);
    return (SpiManager && SpiManager->IsSupportedExt(ext)) || ExtInList(ext, QStringLiteral(".wmf.emf") + ImageExtList());
}

} // namespace

void TMindtesMainForm::DropReceived()
{
    TMDIChild* child = ActiveChild();
    TFragSet* doc = child ? child->FragSet : nullptr;
    // Items are processed only in drop states 1 and 4. The list is cleared in every state, so old
    // items never carry into the next drop.
    if (DropItems && (DropState == 1 || DropState == 4)) DropItemsInto(doc, child);
    if (DropItems) DropItems->clear();
    RefreshViews();
}

void TMindtesMainForm::DropItemsInto(TFragSet* doc, TMDIChild* child)
{
    // Without a document, the point stays (-1, -1).
    TPoint pt(-1, -1);
    if (doc) {
        const QPoint p = child->ScreenToClient(QCursor::pos());
        pt = TPoint(p.x(), p.y());
    }
    // A copy: opening a document may take further drops before this one is done.
    const QStringList items = *DropItems;
    // The fragments made here directly are one step for undo, taken before the first.
    bool undoTaken = false;
    auto beforeChange = [&] {
        if (!undoTaken) doc->PushUndo();
        undoTaken = true;
    };

    for (int i = 0; i < items.size(); ++i) {
        const QString& item = items[i];
        // In state 4 each item holds a name, a tab, then the link. CutToken returns the part
        // before the tab, and url keeps the rest.
        if (DropState == 4) {
            if (!doc) continue;
            QString url = item;
            const QString name = CutToken(url, QStringLiteral("\t"));
            beforeChange();
            TFragment* frag = doc->NewFragment(true);
            frag->Kind = fkText;
            frag->TX = name;
            frag->LK = url;
            frag->WD = EnvData->FrgWidth;
            frag->HI = EnvData->FrgHeight;
            PlaceDropped(*doc, *frag, i, pt);
            doc->UpdateGroups();
        } else if (IsDocLink(item)) {
            if (DocWindows().size() >= MaxDocWindows) {
                WarningBox(QStringLiteral("これ以上開けません"), QStringLiteral("警告"));
                break;
            }
            OpenDocWindow(item);
        } else if (!doc) {
            continue;
        } else if (EnvData->DropImgFile && IsDroppedImage(item)) {
            beforeChange();
            TFragment* frag = doc->NewFragment(true);
            frag->Kind = fkImage;
            frag->TX = QStringLiteral("#画像");
            frag->LK = item;
            frag->WD = EnvData->ImgRatio1;
            frag->HI = EnvData->ImgRatio2;
            frag->BG = 0xFFFFFF;
            PlaceDropped(*doc, *frag, i, pt);
            // The image is loaded after placing, once the fragment has its position.
            frag->LoadImage();
            doc->UpdateGroups();
        } else {
            // A link the document already holds is made again only if the user answers yes.
            if (doc->FindByLink(item) &&
                !AskYesNo(QLatin1Char('[') + item + QStringLiteral("]はすでにリンクされています\nさらにリンク断片を作成しますか?"),
                          QStringLiteral("確認")))
                continue;
            TPropDlgRequest request;
            request.Doc = doc;
            request.NewFrag = true;
            request.LinkGiven = true;
            request.LinkText = item;
            if (EnvData->NewDropPos) {
                request.PosGiven = true;
                request.PosX = pt.x + 1;
                request.PosY = pt.y + 1;
                request.GroupGiven = true;
                request.GroupNo = doc->GrpInfs->GroupsAt(pt.x, pt.y, request.GroupPath);
            }
            DocHooks().OpenPropertyDialog(request);
            DocHooks().CloseInputMethod();
        }
    }
    // Modified is set only when fragments were made directly here.
    if (undoTaken) doc->Modified = true;
}

void TMindtesMainForm::Timer1Timer()
{
    // No refresh runs while a busy count is held.
    if (!EnvData || EnvData->BusyCount > 0) return;
    // A flag set while another program is in front waits until this one is active again.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) return;
    // A full refresh also covers the fragment list, so both flags are cleared. With only ListDirty
    // set, the fragment list alone is refreshed.
    if (EnvData->ViewsDirty) {
        RefreshViews(true);
        EnvData->ViewsDirty = EnvData->ListDirty = false;
    } else if (EnvData->ListDirty) {
        DocHooks().RefreshFragList(false);
    }
}

void TMindtesMainForm::RefreshViews(bool sheetOnlyWhenChanged)
{
    // Nothing is refreshed before the timer starts or after it stops.
    if (!Timer1->isActive()) return;
    if (TMDIChild* child = ActiveChild(); child && child->FragSet) {
        child->RefreshSheet(sheetOnlyWhenChanged);
        child->FragSet->GrpInfs->RepaintChanged(false);
    }
    DocHooks().RefreshGroupList();
    DocHooks().RefreshFragList(true);
    if (EnvData->FitMapView && MapViewer && MapViewer->isVisible()) MapViewer->FitToWidth();
}

bool TMindtesMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing before the first showing has ended or once shut-down has begun.
    if (!Timer1 || !Timer1->isActive()) return false;
    // Returning true consumes the event, so the watched object never sees it.
    switch (event->type()) {
    case QEvent::Wheel: return RedirectWheel(watched, static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress: {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // F1 is consumed only when ApplicationHelp reports that it handled the key. Otherwise it
        // goes on to the widget.
        if (key == Qt::Key_F1 && keyEvent->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
            bool handled = false;
            RunGuarded([&] { handled = ApplicationHelp(); });
            return handled;
        }
        // Keyboards' application keys: back, forward and close.
        const char* action = key == Qt::Key_Back ? "GoBack" : key == Qt::Key_Forward ? "GoForward" : key == Qt::Key_Close ? "FileClose" : nullptr;
        if (!action || !watched->isWidgetType()) return false;
        RunAction(action);
        return true;
    }
    case QEvent::MouseButtonPress: {
        // The mouse's back and forward buttons.
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if ((button != Qt::BackButton && button != Qt::ForwardButton) || !watched->isWidgetType()) return false;
        RunAction(button == Qt::BackButton ? "GoBack" : "GoForward");
        return true;
    }
    case QEvent::Show:
    case QEvent::Hide: {
        // A modal dialog opening or closing closes the help window.
        const auto* widget = qobject_cast<QWidget*>(watched);
        // Both Show and Hide of a modal window close the help window.
        if (widget && widget->isWindow() && widget->isModal()) CloseHelpWindow(false);
        return false;
    }
    default: return false;
    }
}

void TMindtesMainForm::RunAction(const char* name)
{
    TAction* action = Action(QLatin1String(name));
    if (!action) return;
    // OnUpdate runs first, so the enabled state is current when it is checked. A disabled action
    // is not triggered, but the event is still consumed.
    if (action->OnUpdate) RunGuarded(action->OnUpdate);
    if (action->isEnabled()) action->trigger();
}

bool TMindtesMainForm::RedirectWheel(QObject* watched, QWheelEvent* wheel)
{
    TMDIChild* child = ActiveChild();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!child || !widget) return false;
    // Only wheel events over the active child or the map viewer, or their descendants, are
    // redirected. All others pass through.
    const bool overChild = widget == child || child->isAncestorOf(widget);
    const bool overMap = MapViewer && (widget == MapViewer || MapViewer->isAncestorOf(widget));
    if (!overChild && !overMap) return false;

    // Every turn scrolls by the set amount once, whatever its size.
    const QPoint angle = wheel->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    const int q = EnvData->WheelScrQty;
    // A negative delta, turning toward the user, scrolls forward by WheelScrQty. With WheelScrQty
    // 3, deltas of -120 and -15 both give a step of 3.
    const int step = delta < 0 ? q : -q;
    const Qt::KeyboardModifiers mods = wheel->modifiers();
    RunGuarded([&] {
        // Shift without Ctrl scrolls horizontally when WheelShiftHorz is set. Horizontal scrolling
        // happens only if the horizontal bar is visible, and vertical only if the vertical bar is.
        if (mods.testFlag(Qt::ShiftModifier) && !mods.testFlag(Qt::ControlModifier) && EnvData->WheelShiftHorz) {
            if (child->horizontalScrollBar()->isVisible()) child->ScrollBy(step, 0);
        } else if (child->verticalScrollBar()->isVisible()) {
            child->ScrollBy(0, step);
        }
    });
    // The event is consumed even when no scroll bar moved, so the widget below never gets its own
    // wheel handling.
    return true;
}
