// The edit commands that work on the active document, and the canvas services the document
// windows ask of the main window (popups, brush panel, focus).
#include "Main.h"

#include "ActionList.h"
#include "ChildWin.h"
#include "CutBuffer.h"
#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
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
    ExecutePropDlg(request);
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

} // namespace

void TMindtesMainForm::ConnectEditCommands()
{
    auto on = [this](const char* name, std::function<void()> run) {
        Action(QString::fromLatin1(name))->OnExecute = std::move(run);
    };
    on("EditNew", [this] { ShowPropertyDialog(ActiveDoc(), true); });
    on("EditProperty", [this] { ShowPropertyDialog(ActiveDoc(), false); });
    on("EditUndo", [this] { OnWritableDoc(ActiveDoc(), [](TFragSet& d) { d.Undo(); }); });
    on("EditRedo", [this] { OnWritableDoc(ActiveDoc(), [](TFragSet& d) { d.Redo(); }); });
    on("EditDelete", [this] { OnWritableDoc(ActiveDoc(), [](TFragSet& d) { d.DeleteSelected(); }); });
    on("EditSelAll", [this] {
        if (TFragSet* doc = ActiveDoc()) {
            doc->SelectAll(true);
            if (doc->Owner) doc->Owner->Invalidate();
        }
    });
    on("EditCopy", [this] {
        TFragSet* doc = ActiveDoc();
        if (!doc) return;
        if (const QString text = doc->GetSelectedText(); !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
        doc->CopyToBuffer(false);
        if (doc->Owner) doc->Owner->Invalidate();
    });
    on("EditCut", [this] {
        TFragSet* doc = ActiveDoc();
        if (!doc || doc->ReadOnly) return;
        if (const QString text = doc->GetSelectedText(); !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
        OnWritableDoc(doc, [](TFragSet& d) { d.CopyToBuffer(true); });
    });
    on("EditPaste", [this] {
        // From the context menu the copies go where the menu was opened, else in place.
        const QPoint at = PopupPoint;
        OnWritableDoc(ActiveDoc(), [at](TFragSet& d) { d.PasteFromBuffer(at.x(), at.y()); });
        PopupPoint = QPoint(-1, -1);
    });

    auto hasDoc = [this] { return ActiveDoc() != nullptr; };
    auto writable = [this] { return ActiveDoc() && !ActiveDoc()->ReadOnly; };
    auto when = [this](const char* name, std::function<bool()> condition) {
        TAction* action = Action(QString::fromLatin1(name));
        action->OnUpdate = [action, condition] { action->setEnabled(condition()); };
    };
    when("EditNew", writable);
    when("EditProperty", [this] { return ActiveDoc() && !ActiveDoc()->SelFrags->isEmpty(); });
    when("EditUndo", [this] { return ActiveDoc() && !ActiveDoc()->ReadOnly && ActiveDoc()->UndoCount > 0; });
    when("EditRedo", [this] { return ActiveDoc() && !ActiveDoc()->ReadOnly && ActiveDoc()->RedoCount > 0; });
    when("EditDelete", [this] { return ActiveDoc() && !ActiveDoc()->ReadOnly && !ActiveDoc()->SelFrags->isEmpty(); });
    when("EditSelAll", hasDoc);
    when("EditCopy", [this] { return ActiveDoc() && !ActiveDoc()->SelFrags->isEmpty(); });
    when("EditCut", [this] { return ActiveDoc() && !ActiveDoc()->ReadOnly && !ActiveDoc()->SelFrags->isEmpty(); });
    when("EditPaste", [this] { return ActiveDoc() && !ActiveDoc()->ReadOnly && CutBuffer && !CutBuffer->Frags->isEmpty(); });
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
        if (TMDIChild* child = ActiveChild()) child->setFocus();
    };
    host.FocusGroupList = [this] { GroupListBox->setFocus(); };
    host.InputQuery = [this](const QString& caption, const QString& prompt, QString& value) {
        return CanvasInputQuery(this, caption, prompt, value);
    };
    host.DeleteCurrentLine = [this] { GLineDelItemClick(); };
    host.BrushChanged = [this] {
        if (BrushPanel) BrushPanel->update();
    };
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
        PopupPoint = QPoint(client.x, client.y);
        IdleUpdater->RunNow();
        menu->exec(window->viewport()->mapToGlobal(QPoint(client.x, client.y)));
    };
    TMDIChild::SetHost(std::move(host));
}
