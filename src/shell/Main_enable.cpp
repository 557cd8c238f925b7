// Connecting the commands of the menus to their handlers, and the enabling rules that the
// idle-time updater applies to every action.
#include "Main.h"

#include "ChildWin.h"
#include "CutBuffer.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "FrgGrid.h"
#include "Guard.h"
#include "fragbuf.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <vector>

// Wires each named menu action to its member handler, makes the View items checkable, hooks the
// tool bar items and the View menu's opening, and gives windows, tool bars and menus their F1 help
// contexts.
void TMindtesMainForm::ConnectMenuCommands()
{
    using Handler = void (TMindtesMainForm::*)();
    // Each row pairs an action name with the member function that runs it. A new command needs
    // only a row here; the name must match an action that Action() finds.
    const std::pair<const char*, Handler> commands[] = {
        {"FileMerge", &TMindtesMainForm::FileMergeExecute},
        {"FileAllSaveEnd", &TMindtesMainForm::FileAllSaveEndExecute},
        {"TextImport", &TMindtesMainForm::TextImportExecute},
        {"TextExport", &TMindtesMainForm::TextExportExecute},
        {"CsvExport", &TMindtesMainForm::CsvExportExecute},
        {"TsvExport", &TMindtesMainForm::TsvExportExecute},
        {"FilePrint", &TMindtesMainForm::FliePrintExecute},
        {"FileImgOut", &TMindtesMainForm::FileImgOutExecute},
        {"EditPasteEx", &TMindtesMainForm::EditPasteExExecute},
        {"EditNewClip", &TMindtesMainForm::EditNewClipExecute},
        {"EditGather", &TMindtesMainForm::EditGatherExecute},
        {"EditSpread", &TMindtesMainForm::EditSpreadExecute},
        {"EditAway", &TMindtesMainForm::EditAwayExecute},
        {"EditMovePos", &TMindtesMainForm::EditMovePosExecute},
        {"EditTrim", &TMindtesMainForm::EditTrimExecute},
        {"EditPrevSel", &TMindtesMainForm::EditPrevSelExecute},
        {"EditNextSel", &TMindtesMainForm::EditNextSelExecute},
        {"ExCopyAnchor", &TMindtesMainForm::CopyAnchorActionExecute},
        {"GoJump", &TMindtesMainForm::GoJumpExecute},
        {"GoHome", &TMindtesMainForm::GoHomeExecute},
        {"ShowNamePlate", &TMindtesMainForm::ShowNamePlateExecute},
        {"ShowLinkMark", &TMindtesMainForm::ShowLinkMarkExecute},
        {"ShowGFrame", &TMindtesMainForm::ShowGFrameExecute},
        {"ShowGLine", &TMindtesMainForm::ShowGLineExecute},
        {"ShowFLine", &TMindtesMainForm::ShowFLineExecute},
        {"ShowDivLine", &TMindtesMainForm::ShowDivLineExecute},
        {"ShowPosGrid", &TMindtesMainForm::ShowPosGridExecute},
        {"ShowStatusBar", &TMindtesMainForm::ShowStatusBarExecute},
        {"WindowTileH", &TMindtesMainForm::WindowTileHExecute},
        {"WindowTileV", &TMindtesMainForm::WindowTileVExecute},
        {"WindowCascade", &TMindtesMainForm::WindowCascadeExecute},
        {"WindowArrange", &TMindtesMainForm::WindowArrangeExecute},
        {"WindowActMax", &TMindtesMainForm::WindowActMaxExecute},
        {"OptionSetup", &TMindtesMainForm::OptionSetupExecute},
        {"HelpContents", &TMindtesMainForm::HelpContentsExecute},
        {"HelpHomePage", &TMindtesMainForm::HelpHomePageExecute},
        {"HelpAbout", &TMindtesMainForm::HelpAboutExecute},
    };
    // The handler is copied into the lambda by an init-capture, so every OnExecute calls its own
    // member function on this form.
    for (const auto& [name, handler] : commands) Action(QLatin1String(name))->OnExecute = [this, handler = handler] { (this->*handler)(); };

    // The View menu shows the state of what it switches.
    for (const char* name : {"ShowNamePlate", "ShowLinkMark", "ShowGFrame", "ShowGLine", "ShowFLine", "ShowDivLine",
                             "ShowPosGrid", "ShowStatusBar"})
        Action(QLatin1String(name))->setCheckable(true);
    // The tag counts from 0 while the item names count from 1. For example, tag 1 is the item
    // "ShowTool2Item" and calls ShowToolItemClick(1).
    for (int tag = 0; tag < 3; ++tag) {
        QAction* item = MenuItem(QStringLiteral("ShowTool%1Item").arg(tag + 1));
        item->setCheckable(true);
        // The click runs through RunGuarded, like the View menu's opening below.
        connect(item, &QAction::triggered, this, [this, tag] { RunGuarded([this, tag] { ShowToolItemClick(tag); }); });
    }
    // Show1Click runs each time the View menu is about to open, before its items appear.
    connect(Menu(QStringLiteral("Show1")), &QMenu::aboutToShow, this, [this] { RunGuarded([this] { Show1Click(); }); });

    // Every command first hides the marker of the canvas popup.
    ActionList1->OnExecute = [this](TAction*) {
        // Only the active document window's marker is hidden; with no document window open,
        // nothing is hidden.
        if (TMDIChild* child = ActiveChild()) child->PopPosShape->SetVisible(false);
        // The same false result is returned for every command.
        return false;
    };

    // Help contexts, for F1.
    setProperty("HelpContext", 1);
    // The group list box, the three tool bars and each menu found below get their own context; the
    // form's own is 1.
    GroupListBox->setProperty("HelpContext", 33);
    for (QToolBar* bar : {ToolBar1, ToolBar2, ToolBar3}) bar->setProperty("HelpContext", 20);
    // Both popup menus share the Edit menu's context, 6.
    const std::pair<const char*, int> menus[] = {{"File1", 5},  {"Edit1", 6},     {"Go1", 7},      {"Tool1", 8},
                                                 {"Show1", 9},  {"Window1", 10},  {"Option1", 12}, {"Help1", 11},
                                                 {"EditPopupMenu", 6}, {"EditPopupMenu2", 6}};
    // A name that Menu() does not resolve is skipped, so its menu keeps no context.
    for (const auto& [name, context] : menus)
        if (QMenu* menu = Menu(QLatin1String(name))) menu->setProperty("HelpContext", context);
}

// Builds the OnUpdate of every action, in three layers. First, each action in ActionList1 gets the
// default rule. Then each named action in the table replaces it with its rule. Last, a few actions
// get special updaters. A later assignment replaces an earlier one, so this order decides which
// rule an action ends up with.
void TMindtesMainForm::ConnectEnabling()
{
    // The conditions of the enabling rules.
    auto doc = [this] { return ActiveDoc(); };
    // Counts the open document windows, not only the active one.
    auto windows = [this] { return static_cast<int>(DocWindows().size()); };
    // Without an active document, this is false.
    auto writable = [doc] { return doc() && !doc()->ReadOnly; };
    // Without a document, the selection count is 0, so every "selected() > n" test fails.
    auto selected = [doc] { return doc() ? doc()->SelFrags->Count() : 0; };
    // A paste needs a cut buffer that holds at least one fragment.
    auto pasteBuffer = [] { return CutBuffer && !CutBuffer->Frags->isEmpty(); };

    // Pairs one enabling condition with all the actions that share it.
    struct TRule {
        std::function<bool()> Condition;
        std::vector<const char*> Actions;
    };
    // Each rule's Actions hold the names its condition enables; if a name were in two rules, the
    // later one would win.
    const TRule rules[] = {
        // ChildUpdate
        {[windows] { return windows() > 0; },
         {"FileClose", "FileSaveAs", "TextExport", "CsvExport", "TsvExport", "EditFind", "EditSelAll", "EditSelBgCol",
          "ToolNrm", "OptionIndividual", "WindowTileH", "WindowTileV", "WindowCascade", "WindowArrange",
          "WindowActMax"}},
        // CanOpenUpdate
        {[windows] { return windows() < MaxDocWindows; }, {"FileOpen"}},
        // EditChildUpdate, EditGrpStretchUpdate
        {writable,
         {"EditNew", "FileMerge", "TextImport", "FileImgOut", "ToolGruop", "ToolGLine", "ToolBrush", "EditGrpStretch"}},
        // EditSelUpdate
        {[writable, selected] { return writable() && selected() > 0; },
         {"EditCut", "EditDelete", "EditAway", "EditMovePos", "EditTrim"}},
        // EditMultiSelUpdate
        {[writable, selected] { return writable() && selected() > 1; }, {"EditGather", "EditSpread", "EditStretch"}},
        // SelUpdate
        {[selected] { return selected() > 0; }, {"EditCopy", "GoJump"}},
        // EditPropertyUpdate: a lone junction has no properties to edit.
        {[doc, writable, selected] {
             const int n = selected();
             // writable() is tested first and only passes with a document, so doc() is never null
             // here. For example, one junction selected disables the command, while two junctions
             // (n = 2) enable it.
             return writable() && (n > 1 || (n == 1 && doc()->SelFrags->Items(0)->Kind != fkJunction));
         },
         {"EditProperty"}},
        // EditPasteUpdate, EditPasteExUpdate
        {[writable, pasteBuffer] { return writable() && pasteBuffer(); }, {"EditPaste", "EditPasteEx"}},
        // NewClipUpdate
        {[writable] {
             // The clipboard is only read for a writable document; otherwise data stays null and
             // the rule fails.
             const QMimeData* data = writable() ? QGuiApplication::clipboard()->mimeData() : nullptr;
             return data && data->hasText();
         },
         {"EditNewClip"}},
        // UndoPosUpdate, RedoPosUpdate: a read-only document may step back and forth too.
        {[doc] { return doc() && doc()->UndoCount > 0; }, {"EditUndo"}},
        {[doc] { return doc() && doc()->RedoCount > 0; }, {"EditRedo"}},
        // PrevSelUpdate, NextSelUpdate
        {[doc, selected] { return doc() && doc()->SelIndex > 0 && selected() > 1; }, {"EditPrevSel"}},
        {[doc, selected] { return doc() && doc()->SelIndex < selected() - 1 && selected() > 1; }, {"EditNextSel"}},
        // FileSaveUpdate
        {[doc, writable] { return writable() && doc()->Modified; }, {"FileSave"}},
        // FilePrintUpdate
        {[windows] { return windows() > 0 && EnvData->HasPrinter; }, {"FilePrint"}},
        // GoBackUpdate, GoForwardUpdate, GoHomeUpdate
        {[] { return EnvData->JumpIndex > 0; }, {"GoBack"}},
        {[] { return EnvData->JumpIndex + 1 < EnvData->JumpList.size(); }, {"GoForward"}},
        {[] { return !EnvData->HomeWindow.isEmpty(); }, {"GoHome"}},
        // Without an installed options dialog (tests) the command cannot run.
        {[] { return OptionDialogInstalled(); }, {"OptionSetup"}},
    };

    // An action enabled without work to do would be a dead command: no handler, no enabling.
    for (TAction* action : ActionList1->Actions())
        action->OnUpdate = [action] { action->setEnabled(EnvData && action->OnExecute); };
    // Each action in a rule gets its own copy of the rule's condition.
    for (const TRule& rule : rules) {
        for (const char* name : rule.Actions) {
            TAction* action = Action(QLatin1String(name));
            action->OnUpdate = [action, condition = rule.Condition] {
                // EnvData and the handler are tested before the condition. That order keeps
                // conditions such as GoBack's, which read EnvData, from running without it.
                action->setEnabled(EnvData && action->OnExecute && condition());
            };
        }
    }

    // EditSelOneUpdate: the anchor copy shows only for one fragment of a writable document.
    TAction* anchor = Action(QStringLiteral("ExCopyAnchor"));
    // Replaces the default rule. The anchor copy is hidden rather than disabled when it does not
    // apply.
    anchor->OnUpdate = [anchor, writable, selected] {
        // Enabled whenever a handler is set; visibility alone follows the document.
        anchor->setEnabled(bool(anchor->OnExecute));
        // For example, with two fragments selected, the item is hidden.
        anchor->setVisible(EnvData && writable() && selected() == 1);
    };
    // EditPasteExUpdate: the command is not offered in the fragment list window.
    TAction* pasteEx = Action(QStringLiteral("EditPasteEx"));
    // Replaces the table's paste rule for EditPasteEx with the same test plus a visibility rule.
    pasteEx->OnUpdate = [pasteEx, writable, pasteBuffer] {
        pasteEx->setEnabled(EnvData && pasteEx->OnExecute && writable() && pasteBuffer());
        // With no fragment list window, the command stays visible.
        pasteEx->setVisible(!FragGrid || QApplication::activeWindow() != FragGrid.data());
    };

    // DispStatus lives in the second action list, so the default rule above never reached it.
    TAction* status = ActionList2->Find(QStringLiteral("DispStatus"));
    status->OnUpdate = [this] {
        if (EnvData) DispStatusUpdate();
    };
    // The same function serves as both update and execute, so running the action refreshes the
    // status display. Without EnvData, either one does nothing.
    status->OnExecute = status->OnUpdate;
}
