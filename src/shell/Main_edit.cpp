// The edit commands that work on the active document, and the canvas services the document
// windows ask of the main window (popups, brush panel, focus).
#include "Main.h"

#include "ActionList.h"
#include "ChildWin.h"
#include "CutBuffer.h"
#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "fragbuf.h"
#include "IdleUpdater.h"
#include "PropDlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

namespace {

/** The property dialog for the active document: a new fragment, or the selection. */
void ShowPropertyDialog(TFragSet* doc, bool newFrag)
{
    if (!doc) return;
    TPropDlgRequest request;
    request.Doc = doc;
    request.NewFrag = newFrag;
    // Without a target the dialog edits the single selected fragment, else the whole selection.
    if (!newFrag) request.TargetFrag = doc->SingleSelected();
    DocHooks().OpenPropertyDialog(request);
    DocHooks().CloseInputMethod();
}

/** Runs a document operation when a document is open and can be changed. */
template <typename Op>
void OnWritableDoc(TFragSet* doc, Op op)
{
    if (!doc || doc->ReadOnly) return;
    op(*doc);
    if (doc->Owner) doc->Owner->Invalidate();
    EnvData->ViewsDirty = true;
}

/** Undo or Redo: the fragments are erased first, the views follow at the next tick. */
void StepUndo(TFragSet* doc, void (TFragSet::*step)())
{
    if (!doc) return;
    for (TFragment* f : std::as_const(*doc->Frags)) f->Erase();
    (doc->*step)();
    DocHooks().RefreshGroupList();
    if (doc->Owner) doc->Owner->Invalidate();
    EnvData->ViewsDirty = true;
}

/** Cut and Copy: the selection's text to the clipboard when there is any, then into the paste buffer. */
void CopySelection(TFragSet* doc, bool cut)
{
    if (!doc || (cut && doc->ReadOnly)) return;
    if (const QString text = doc->GetSelectedText(); !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    doc->CopyToBuffer(cut);
    if (doc->Owner) doc->Owner->Invalidate();
    EnvData->ViewsDirty = true;
}

} // namespace

void TMindtesMainForm::ConnectEditCommands()
{
    auto on = [this](const char* name, std::function<void()> run) {
        Action(QString::fromLatin1(name))->OnExecute = std::move(run);
    };
    on("EditNew", [this] { ShowPropertyDialog(ActiveDoc(), true); });
    on("EditProperty", [this] { ShowPropertyDialog(ActiveDoc(), false); });
    on("EditUndo", [this] { StepUndo(ActiveDoc(), &TFragSet::Undo); });
    on("EditRedo", [this] { StepUndo(ActiveDoc(), &TFragSet::Redo); });
    on("EditDelete", [this] { OnWritableDoc(ActiveDoc(), [](TFragSet& d) { d.DeleteSelected(); }); });
    on("EditSelAll", [this] {
        if (TFragSet* doc = ActiveDoc()) {
            doc->SelectAll(true);
            if (doc->Owner) doc->Owner->Invalidate();
            DocHooks().RefreshFragList(true);
        }
    });
    on("EditCopy", [this] { CopySelection(ActiveDoc(), false); });
    on("EditCut", [this] { CopySelection(ActiveDoc(), true); });
    // In place, 4 pixels right and down; Paste at the mouse (EditPasteEx) is the one that follows the pointer.
    on("EditPaste", [this] { OnWritableDoc(ActiveDoc(), [](TFragSet& d) { d.PasteFromBuffer(-1, -1); }); });
}

void TMindtesMainForm::InstallCanvasHost()
{
    TMDIChild::THost host;
    host.CurrentTool = [this] {
        if (Action(QStringLiteral("ToolGruop"))->isChecked()) return TCanvasTool::Group;
        if (Action(QStringLiteral("ToolGLine"))->isChecked()) return TCanvasTool::Line;
        if (Action(QStringLiteral("ToolBrush"))->isChecked()) return TCanvasTool::Brush;
        return TCanvasTool::Normal;
    };
    host.SetStatusText = [this](int panel, const QString& text) { SetStatusText(panel, text); };
    host.TakeFocus = [this] {
        // Only away from the group list: the window being activated takes the focus itself, and
        // focusing the area's current window here would activate that one again in its place.
        if (GroupListBox->hasFocus()) GroupListBox->clearFocus();
    };
    host.FocusGroupList = [this] { GroupListBox->setFocus(); };
    host.InputQuery = [this](const QString& caption, const QString& prompt, QString& value) {
        return CanvasInputQuery(this, caption, prompt, value);
    };
    host.DeleteCurrentLine = [this] { GLineDelItemClick(); };
    host.BrushChanged = [this] { ShowBrushColor(); };
    host.Popup = [this](TMDIChild* window, TCanvasPopup which, TPoint client) {
        QMenu* menu = nullptr;
        switch (which) {
        case TCanvasPopup::Edit: menu = EditPopupMenu; break;
        case TCanvasPopup::GLine: menu = GLinePopupMenu; break;
        case TCanvasPopup::GFrm: menu = GFrmPopupMenu; break;
        case TCanvasPopup::Brush: menu = BrushPopupMenu; break;
        case TCanvasPopup::None: break;
        }
        if (!menu || menu->isEmpty()) return;
        const QPoint at(client.x, client.y);
        if (menu == EditPopupMenu) EditPopupMenuPopup(window, at);
        IdleUpdater->RunNow();
        // The command chosen runs inside exec, while the point is still remembered.
        menu->exec(window->viewport()->mapToGlobal(at));
        if (menu == EditPopupMenu) EditPopupMenuClosed();
    };
    TMDIChild::SetHost(std::move(host));
}
