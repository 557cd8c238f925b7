// The canvas tools (normal, group, relation line, brush), the popup menus of relation lines,
// group frames and the brush, and the commands that scroll the active sheet to its edges.
#include "Main.h"

#include "CanvasEdits.h"
#include "ChildWin.h"
#include "ColorChooser.h"
#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "Guard.h"
#include "arwline.h"
#include "grpframe.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QInputMethod>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

namespace {

// Hooks for the colour and text dialogs, made on first use and shared by every main window;
// SetCanvasDialogs replaces them, and CanvasChooseColor and CanvasInputQuery fall back to the real
// dialogs while a hook is empty.
TMindtesMainForm::TCanvasDialogs& CanvasDialogs()
{
    static TMindtesMainForm::TCanvasDialogs dialogs;
    return dialogs;
}

// The cursor id GLineTypeItemClick gives the window again after a style change, but only while the
// line tool is chosen and idle (LineMode 1).
constexpr int LineToolCursor = 10;

/** One check item of the line popup: its name, caption and the tag GLineTypeItemClick reads. */
struct TLineStyleItem {
    // The object name the item is registered under in mItems; GLinePopupMenuPopup finds the item
    // again by it to set its check mark.
    const char* Name;
    const char16_t* Caption;
    // Passed unchanged to GLineTypeItemClick, where StyleOfTag turns it into a field and a value.
    int Tag;
};

// The menu order is not the tag order (tag 5 comes third): the tag, not the position, decides the
// line type, which is tag + 1.
const TLineStyleItem LineTypeItems[] = {
    {"GLineType0Item", u"タイプ : 線 (&L)", 0},     {"GLineType1Item", u"タイプ : 矢印(&A)", 1},
    {"GLineType5Item", u"タイプ : 逆矢印(&P)", 5},  {"GLineType2Item", u"タイプ : 両矢印(&B)", 2},
    {"GLineType3Item", u"タイプ : 逆両矢印(&C)", 3}, {"GLineType4Item", u"タイプ : 二重線(&E)", 4},
};
// Tag -10 gives width -1 (the dotted line); tags 10..13 give widths 1, 3, 5 and 9.
const TLineStyleItem LineWidthItems[] = {
    {"GLineDotItem", u"点線 (&T)", -10}, {"GLineWd0Item", u"細線 (&1)", 10}, {"GLineWd1Item", u"中太線 (&3)", 11},
    {"GLineWd2Item", u"太線 (&5)", 12},  {"GLineWd3Item", u"極太線(9)", 13},
};
// Tag 20 sets arrow type 1 and tag 21 arrow type 0.
const TLineStyleItem ArrowShapeItems[] = {{"GLineAtSldItem", u"▼", 20}, {"GLineAtLinItem", u"V", 21}};
// Tags 30..32 give arrow sizes 8, 12 and 16.
const TLineStyleItem ArrowSizeItems[] = {
    {"GLineAsSItem", u"小", 30}, {"GLineAsMItem", u"中", 31}, {"GLineAsLItem", u"大 ", 32}};

/** The line style a tag stands for; which field it sets follows from the tag's range. */
struct TStyleValue {
    // Points into EnvData; a null Group marks a tag StyleOfTag does not know, and callers check it
    // before using anything else.
    int* Group = nullptr; // the default for group lines
    int* Frag = nullptr;  // and for the other lines
    // The TArrowLine member the value goes into when a current line is restyled, applied as
    // line->*Field.
    int TArrowLine::*Field = nullptr;
    int Value = 0;
};

// Worked example: tag 31 is in 30..32, so the result is the arrow-size defaults, field AS and
// value 8 + 4 * 1 = 12; tag 3 gives field LT and value 4.
TStyleValue StyleOfTag(int tag)
{
    TEnvData& env = *EnvData;
    if (tag >= 0 && tag <= 5) return {&env.CurGLineType, &env.CurFLineType, &TArrowLine::LT, tag + 1};
    if (tag == -10) return {&env.CurGLineWidth, &env.CurFLineWidth, &TArrowLine::LW, -1};
    if (tag >= 10 && tag <= 13) {
        // Indexed by tag - 10, so tag 13 gives width 9.
        static constexpr int widths[] = {1, 3, 5, 9};
        return {&env.CurGLineWidth, &env.CurFLineWidth, &TArrowLine::LW, widths[tag - 10]};
    }
    if (tag == 20 || tag == 21) return {&env.CurGArrowType, &env.CurFArrowType, &TArrowLine::AT, tag == 20 ? 1 : 0};
    if (tag >= 30 && tag <= 32) return {&env.CurGArrowSize, &env.CurFArrowSize, &TArrowLine::AS, 8 + 4 * (tag - 30)};
    // Any other tag gives all fields null and value 0.
    return {};
}

/** The current line of a writable document, or null. */
TArrowLine* EditableLine(TFragSet* doc)
{
    return doc && !doc->ReadOnly ? doc->CurLine : nullptr;
}

/** The highlighted group (1..100) of a writable document, or 0. */
int EditableFrame(TFragSet* doc)
{
    if (!doc || doc->ReadOnly) return 0;
    const int g = doc->GrpInfs->HighlightGroup;
    // A highlighted value that IsGroupNo rejects counts as no frame, so callers only need to test
    // for 0.
    return IsGroupNo(g) ? g : 0;
}

/** Whether a selected fragment belongs to group g (> 0): release takes those out of it. */
bool HasSelectedMember(const TFragSet* doc, int g)
{
    // g of 0, the no-frame result of EditableFrame, never has members.
    if (!doc || g <= 0) return false;
    const TFragList& selected = *doc->SelFrags;
    // A fragment counts as a member when GroupIndex(g) finds g among its groups, that is, it
    // returns 0 or more.
    return std::any_of(selected.cbegin(), selected.cend(), [g](const TFragment* f) { return f->GroupIndex(g) >= 0; });
}

/** No frame stays highlighted; the one that was shows its own pen again. */
void ClearHighlight(TGrpInfs& groups)
{
    // The highlight is cleared before the number is checked, so even a number outside the group
    // range leaves no highlight behind.
    const int g = groups.HighlightGroup;
    groups.HighlightGroup = 0;
    if (!IsGroupNo(g)) return;
    TGrpInf& slot = groups.Slots[static_cast<size_t>(g)];
    // The slot's frame gets back the pen colour FrameColor gives for g; the slot is marked and
    // RepaintChanged is called so the change shows.
    slot.Frame->Pen.Color = groups.FrameColor(g);
    slot.RepaintMark = true;
    groups.RepaintChanged(false);
}

/**
 * Puts the tool's button down (also without a document window) and gives the active document
 * window the tool's cursor and line-tool state: 1 (idle) for the line tool, else 0. Returns
 * that window, or null.
 */
TMDIChild* ChooseTool(TMindtesMainForm& form, const char* action, TCanvasTool tool)
{
    // The button is checked before the window test, so the tool stays chosen for documents opened
    // later.
    form.Action(QLatin1String(action))->setChecked(true);
    TMDIChild* child = form.ActiveChild();
    if (!child || !child->FragSet) return nullptr;
    // A drag of the tool before is not carried on by this one.
    child->EndDrags();
    // The cursor comes from the tool alone, so every tool change sets it anew.
    child->SetWindowCursor(ToolCursorId(tool));
    // GLineTypeItemClick reads LineMode 1 as an idle line tool.
    child->FragSet->LineMode = tool == TCanvasTool::Line ? 1 : 0;
    return child;
}

} // namespace

// Because the hooks are one static, setting them here affects every main window, not just this
// one.
void TMindtesMainForm::SetCanvasDialogs(TCanvasDialogs dialogs)
{
    CanvasDialogs() = std::move(dialogs);
}

// An empty optional means the dialog was cancelled; every caller then changes nothing.
std::optional<TColor> TMindtesMainForm::CanvasChooseColor(QWidget* parent, TColor initial)
{
    if (CanvasDialogs().ChooseColor) return CanvasDialogs().ChooseColor(parent, initial);
    return ChooseColorWithCustomColors(parent, initial);
}

// value carries the starting text in and the answer out; it is only overwritten when the user
// confirms. The hook is not given the parent.
bool TMindtesMainForm::CanvasInputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value)
{
    if (CanvasDialogs().InputQuery) return CanvasDialogs().InputQuery(caption, prompt, value);
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = text;
    return ok;
}

// ---- Menus and enabling ----

void TMindtesMainForm::CreateToolCommands()
{
    // Each item is registered in mItems under its object name and runs its handler, a
    // member-function pointer, through RunGuarded; the action is returned so a caller can make it
    // checkable.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        mItems.insert(action->objectName(), action);
        connect(action, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
        return action;
    };
    // The tag is copied into the connection, and also kept as the action's data; the item is
    // checkable so the popup can mark the current style.
    auto styleItem = [this](QMenu* menu, const TLineStyleItem& row, void (TMindtesMainForm::*handler)(int)) {
        QAction* action = menu->addAction(QString::fromUtf16(row.Caption));
        action->setObjectName(QLatin1String(row.Name));
        action->setCheckable(true);
        action->setData(row.Tag);
        mItems.insert(action->objectName(), action);
        const int tag = row.Tag;
        connect(action, &QAction::triggered, this, [this, handler, tag] { RunGuarded([this, handler, tag] { (this->*handler)(tag); }); });
    };
    // Separators are registered by name so GLinePopupMenuPopup can hide those around the line-only
    // items.
    auto separator = [this](QMenu* menu, const char* name) {
        QAction* action = menu->addSeparator();
        action->setObjectName(QLatin1String(name));
        mItems.insert(action->objectName(), action);
    };
    // The submenu and its menu action share one name, in both mMenus and mItems, so hiding or
    // disabling the mItems entry acts on the whole submenu.
    auto submenu = [this](QMenu* menu, const char* name, const QString& caption) {
        QMenu* sub = menu->addMenu(caption);
        sub->setObjectName(QLatin1String(name));
        sub->menuAction()->setObjectName(QLatin1String(name));
        mMenus.insert(sub->objectName(), sub);
        mItems.insert(sub->objectName(), sub->menuAction());
        return sub;
    };
    // No new action: the popup shows the existing tool action itself, registered under a popup
    // name as well, so its check and enabled state follow the tool.
    auto use = [this](QMenu* menu, const char* name, const char* action) {
        QAction* a = Action(QLatin1String(action));
        menu->addAction(a);
        mItems.insert(QLatin1String(name), a);
    };

    // Relation-line popup.
    for (const TLineStyleItem& row : LineTypeItems) styleItem(GLinePopupMenu, row, &TMindtesMainForm::GLineTypeItemClick);
    separator(GLinePopupMenu, "GLine_s1");
    for (const TLineStyleItem& row : LineWidthItems) styleItem(GLinePopupMenu, row, &TMindtesMainForm::GLineTypeItemClick);
    separator(GLinePopupMenu, "GLine_s2");
    QMenu* shape = submenu(GLinePopupMenu, "GLineAtItem", QStringLiteral("矢の形状(&S)"));
    for (const TLineStyleItem& row : ArrowShapeItems) styleItem(shape, row, &TMindtesMainForm::GLineTypeItemClick);
    QMenu* size = submenu(GLinePopupMenu, "GLineAsItem", QStringLiteral("矢のサイズ(&Z)"));
    for (const TLineStyleItem& row : ArrowSizeItems) styleItem(size, row, &TMindtesMainForm::GLineTypeItemClick);
    separator(GLinePopupMenu, "GLine_s3");
    item(GLinePopupMenu, "GLineLblItem", QStringLiteral("ラベル入力(&I)"), &TMindtesMainForm::GLineLblItemClick);
    item(GLinePopupMenu, "GLineOpsItem", QStringLiteral("ラベルを反対側に(&O)"), &TMindtesMainForm::GLineOpsItemClick)
        ->setCheckable(true);
    item(GLinePopupMenu, "GLineColItem", QStringLiteral("線の個別色指定(&J)..."), &TMindtesMainForm::GLineColItemClick);
    separator(GLinePopupMenu, "GLine_s4");
    item(GLinePopupMenu, "GLineJncItem", QStringLiteral("分割点を挿入(&V)"), &TMindtesMainForm::GLineJncItemClick);
    item(GLinePopupMenu, "GLineRevItem", QStringLiteral("方向反転(&R)"), &TMindtesMainForm::GLineRevItemClick);
    item(GLinePopupMenu, "GLineDelItem", QStringLiteral("関係線の削除(&D)"), &TMindtesMainForm::GLineDelItemClick);
    separator(GLinePopupMenu, "GLine_s5");
    use(GLinePopupMenu, "GLineRetItem", "ToolNrm");
    // The marks and enabled states are worked out again each time the popup is about to show.
    connect(GLinePopupMenu, &QMenu::aboutToShow, this, [this] { RunGuarded([this] { GLinePopupMenuPopup(); }); });

    // Group-frame popup.
    item(GFrmPopupMenu, "GFrmSelItem", QStringLiteral("グループ選択(&S)"), &TMindtesMainForm::GFrmSelItemClick);
    item(GFrmPopupMenu, "GFrmRelItem", QStringLiteral("グループ解除(&R)"), &TMindtesMainForm::GFrmRelItemClick);
    separator(GFrmPopupMenu, "Gfrm_s1");
    item(GFrmPopupMenu, "GFrmNameItem", QStringLiteral("表札を付ける(&N)"), &TMindtesMainForm::GFrmNameItemClick);
    QMenu* widths = submenu(GFrmPopupMenu, "GFrmLwidthItem", QStringLiteral("枠線の太さ(&W)"));
    // Tag 0 is the default width; tag 10 puts its accelerator on the 0, since &1 already belongs
    // to tag 1.
    for (int tag = 0; tag <= 10; ++tag) {
        const QString caption = tag == 0    ? QStringLiteral("デフォルト(&D)")
                                : tag == 10 ? QStringLiteral("1&0")
                                            : QStringLiteral("&%1").arg(tag);
        QAction* action = widths->addAction(caption);
        action->setObjectName(QStringLiteral("GFrmLw%1Item").arg(tag));
        action->setData(tag);
        mItems.insert(action->objectName(), action);
        // GFrmSetLwItemClick clamps the tag to 0..10 before storing it.
        connect(action, &QAction::triggered, this, [this, tag] { RunGuarded([this, tag] { GFrmSetLwItemClick(tag); }); });
    }
    item(GFrmPopupMenu, "GFrmLcolorItem", QStringLiteral("枠線の個別色指定(&C)..."), &TMindtesMainForm::GFrmLcolorItemClick);
    separator(GFrmPopupMenu, "Gfrm_s2");
    use(GFrmPopupMenu, "GFrmRetItem", "ToolNrm");
    connect(GFrmPopupMenu, &QMenu::aboutToShow, this, [this] { RunGuarded([this] { GFrmPopupMenuPopup(); }); });

    // Brush popup and panel.
    item(BrushPopupMenu, "BrushChsColItem", QStringLiteral("背景塗り色の選択(&C)"), &TMindtesMainForm::BrushPanelClick);
    item(BrushPopupMenu, "BrushChsBgColItem", QStringLiteral("既存背景色から塗り色を選択(&A)"),
         &TMindtesMainForm::BrushChsBgColItemClick);
    separator(BrushPopupMenu, "Brush_s2");
    use(BrushPopupMenu, "BrushSelBgColItem", "EditSelBgCol");
    separator(BrushPopupMenu, "Brush_s1");
    use(BrushPopupMenu, "BrushRetItem", "ToolNrm");
    // This one refresh needs only an open document, not a writable one.
    connect(BrushPopupMenu, &QMenu::aboutToShow, this, [this] {
        mItems.value(QStringLiteral("BrushChsBgColItem"))->setEnabled(ActiveDoc() != nullptr);
    });
    connect(BrushPanel, &QToolButton::clicked, this, [this] { RunGuarded([this] { BrushPanelClick(); }); });

    // Mode 0 here; the brush popup's BrushChsBgColItem runs the same command with mode 1.
    Action(QStringLiteral("EditSelBgCol"))->OnExecute = [this] { EditSelBgColExecute(0); };

    // Tools and scrolling.
    Action(QStringLiteral("ToolNrm"))->OnExecute = [this] { ToolNormalExecute(); };
    Action(QStringLiteral("ToolGruop"))->OnExecute = [this] { ToolGroupExecute(); };
    Action(QStringLiteral("ToolGLine"))->OnExecute = [this] { ToolGLineExecute(); };
    Action(QStringLiteral("ToolBrush"))->OnExecute = [this] { ToolBrushExecute(); };
    // The five scroll commands share ExMoveExecute; each reads its action's Tag when it runs, so
    // the Tag decides the edge.
    for (const char* name : {"ExMovTop", "ExMovBottom", "ExMovLeft", "ExMovRight", "ExMoveCenter"}) {
        TAction* move = Action(QLatin1String(name));
        move->OnExecute = [this, move] { ExMoveExecute(move->Tag); };
    }
}

// ---- Tools ----

void TMindtesMainForm::ToolNormalExecute()
{
    ChooseTool(*this, "ToolNrm", TCanvasTool::Normal);
}

void TMindtesMainForm::ToolGroupExecute()
{
    ChooseTool(*this, "ToolGruop", TCanvasTool::Group);
}

// SelectAll(false) takes the selection away.
void TMindtesMainForm::ToolGLineExecute()
{
    // A line is drawn from one point: a selection would only hide where it starts.
    if (TMDIChild* child = ChooseTool(*this, "ToolGLine", TCanvasTool::Line)) child->FragSet->SelectAll(false);
}

void TMindtesMainForm::ToolBrushExecute()
{
    ChooseTool(*this, "ToolBrush", TCanvasTool::Brush);
}

// ---- Relation-line popup ----

void TMindtesMainForm::GLinePopupMenuPopup()
{
    TFragSet* doc = ActiveDoc();
    const TArrowLine* line = doc ? doc->CurLine : nullptr;
    // Without a current line the label and delete items and the separators named here are hidden.
    for (const char* name : {"GLine_s3", "GLineLblItem", "GLine_s4", "GLineDelItem"})
        mItems.value(QLatin1String(name))->setVisible(line != nullptr);

    // The marks show the line's style, or without a line the defaults for group lines.
    const TEnvData& env = *EnvData;
    const int type = line ? line->LT : env.CurGLineType;
    const int width = line ? line->LW : env.CurGLineWidth;
    const int arrow = line ? line->AT : env.CurGArrowType;
    const int size = line ? line->AS : env.CurGArrowSize;
    const bool opposite = line ? line->OP : env.CurTxOpposite;
    auto mark = [this](const char* name, bool on) { mItems.value(QLatin1String(name))->setChecked(on); };
    // Matches the type tags' tag + 1 rule in StyleOfTag; the other groups compare against
    // StyleOfTag's value, so a width of -1 checks the dotted item.
    for (const TLineStyleItem& row : LineTypeItems) mark(row.Name, type == row.Tag + 1);
    for (const TLineStyleItem& row : LineWidthItems) mark(row.Name, width == StyleOfTag(row.Tag).Value);
    for (const TLineStyleItem& row : ArrowShapeItems) mark(row.Name, arrow == StyleOfTag(row.Tag).Value);
    for (const TLineStyleItem& row : ArrowSizeItems) mark(row.Name, size == StyleOfTag(row.Tag).Value);
    mark("GLineOpsItem", opposite);

    // Nothing here may change a read-only document's line; without a line the style items set
    // the style of new lines, which is a setting and offered on any document.
    const bool writable = doc && !doc->ReadOnly;
    // Worked cases: a read-only document with no line keeps the style items enabled, as they then
    // change only the defaults; with a line they are disabled; with no document everything is.
    const bool styles = doc && (!line || writable);
    for (QAction* action : GLinePopupMenu->actions()) {
        // Returning to the normal tool stays possible whatever the document allows.
        if (action == Action(QStringLiteral("ToolNrm")) || action->isSeparator()) continue;
        action->setEnabled(styles);
        if (action->menu())
            for (QAction* sub : action->menu()->actions()) sub->setEnabled(styles);
    }
    // These need a line that can be changed; this pass comes after the loop, so it overrides what
    // the loop set.
    for (const char* name : {"GLineLblItem", "GLineColItem", "GLineJncItem", "GLineRevItem", "GLineDelItem"})
        mItems.value(QLatin1String(name))->setEnabled(writable && line);
}

void TMindtesMainForm::GLineTypeItemClick(int tag)
{
    TFragSet* doc = ActiveDoc();
    if (!doc) return;
    const TStyleValue style = StyleOfTag(tag);
    // An unknown tag changes nothing.
    if (!style.Group) return;
    if (TArrowLine* line = doc->CurLine) {
        // With a line on a read-only document nothing changes, not even the defaults.
        if (doc->ReadOnly) return;
        // The undo snapshot is taken before the change and the line is erased in its old style
        // before the field is set; then the views are refreshed. Example: tag 12 sets LW to 5.
        doc->PushUndo();
        line->Erase(doc->Owner);
        line->*style.Field = style.Value;
        RefreshViews();
        doc->Modified = true;
        return;
    }
    // Without a line the choice becomes the style of new lines of every kind.
    *style.Group = style.Value;
    *style.Frag = style.Value;
    TMDIChild* child = ActiveChild();
    // The line tool's cursor is set again only while the tool is idle and its button is down.
    if (child && doc->LineMode == 1 && Action(QStringLiteral("ToolGLine"))->isChecked())
        child->SetWindowCursor(LineToolCursor);
}

void TMindtesMainForm::GLineLblItemClick()
{
    TMDIChild* child = ActiveChild();
    if (!child || !EditableLine(child->FragSet)) return;
    QInputMethod* im = QGuiApplication::inputMethod();
    // The input method is shown only when IME_On is set, but it is closed after the edit in either
    // case; the views are refreshed only when the label changed.
    if (EnvData->IME_On && im) im->show();
    const bool edited = child->EditLineLabel();
    DocHooks().CloseInputMethod();
    if (edited) RefreshViews();
}

void TMindtesMainForm::GLineOpsItemClick()
{
    TFragSet* doc = ActiveDoc();
    if (!doc) return;
    TArrowLine* line = doc->CurLine;
    // Without a line the default is toggled, even on a read-only document.
    if (!line) {
        EnvData->CurTxOpposite = !EnvData->CurTxOpposite;
        return;
    }
    if (doc->ReadOnly) return;
    doc->PushUndo();
    line->Erase(doc->Owner);
    line->OP = !line->OP;
    RefreshViews();
    doc->Modified = true;
}

void TMindtesMainForm::GLineColItemClick()
{
    TFragSet* doc = ActiveDoc();
    TArrowLine* line = EditableLine(doc);
    if (!line) return;
    // The dialog starts from the brush colour: the colour to give, not the colour the line has.
    if (const std::optional<TColor> color = CanvasChooseColor(this, EnvData->BrushTool))
        RecolorLine(*doc, *line, *color);
}

void TMindtesMainForm::GLineJncItemClick()
{
    TFragSet* doc = ActiveDoc();
    if (!EditableLine(doc)) return;
    // Snapshot first, so undo brings back the line before the split point.
    doc->PushUndo();
    doc->SplitLine();
    RefreshViews();
}

void TMindtesMainForm::GLineRevItemClick()
{
    TFragSet* doc = ActiveDoc();
    TArrowLine* line = EditableLine(doc);
    if (!line) return;
    doc->PushUndo();
    line->Erase(doc->Owner);
    line->Reverse();
    RefreshViews();
    doc->Modified = true;
}

void TMindtesMainForm::GLineDelItemClick()
{
    TFragSet* doc = ActiveDoc();
    // DeleteCurrentLine reports whether a line went; the views are refreshed only then.
    if (doc && DeleteCurrentLine(*doc)) RefreshViews();
}

// ---- Group-frame popup ----

void TMindtesMainForm::GFrmPopupMenuPopup()
{
    TFragSet* doc = ActiveDoc();
    // EditableFrame gives 0 for no document, a read-only one or no highlighted frame, which hides
    // the frame items.
    const int g = EditableFrame(doc);
    for (const char* name : {"GFrmSelItem", "GFrmRelItem", "GFrmLwidthItem"})
        mItems.value(QLatin1String(name))->setVisible(g > 0);
    // doc is not null when g > 0; the nameplate is offered only while the group has no name and
    // the PlateOnGFrame setting is on.
    const bool plateWanted = g > 0 && !doc->GrpInfs->GetGroupName(g) && EnvData->PlateOnGFrame;
    mItems.value(QStringLiteral("GFrmNameItem"))->setVisible(plateWanted);
    mItems.value(QStringLiteral("GFrmLcolorItem"))->setEnabled(g > 0);
    // Release is enabled only when a selected fragment belongs to the frame's group.
    mItems.value(QStringLiteral("GFrmRelItem"))->setEnabled(HasSelectedMember(doc, g));
}

void TMindtesMainForm::GFrmSelItemClick()
{
    TFragSet* doc = ActiveDoc();
    const int g = EditableFrame(doc);
    if (g == 0) return;
    doc->SelectGroup(g, true);
    // The frame is selected first, then its highlight is cleared.
    ClearHighlight(*doc->GrpInfs);
}

void TMindtesMainForm::GFrmRelItemClick()
{
    TFragSet* doc = ActiveDoc();
    const int g = EditableFrame(doc);
    // This test also covers g == 0.
    if (!HasSelectedMember(doc, g)) return;
    doc->ReleaseFromGroup(g); // with its own undo snapshot
    ClearHighlight(*doc->GrpInfs);
    RefreshViews();
    doc->Modified = true;
}

void TMindtesMainForm::GFrmNameItemClick()
{
    TFragSet* doc = ActiveDoc();
    const int g = EditableFrame(doc);
    // The window is needed for its scroll positions.
    if (g == 0 || !doc->Owner) return;
    const TRect& members = doc->GrpInfs->Slots[static_cast<size_t>(g)].MembersRect;
    TPropDlgRequest request;
    request.Doc = doc;
    request.NewFrag = true;
    request.PosGiven = true;
    // The plate goes 30 pixels inside the members' top-left corner, made window-relative by
    // subtracting the scroll positions. Example: Left 200, scroll 150 gives PosX 80.
    request.PosX = members.Left + 30 - doc->Owner->HorzScrollBar.Position();
    request.PosY = members.Top + 30 - doc->Owner->VertScrollBar.Position();
    request.GroupGiven = true;
    request.GroupNo = g;
    // GroupPath is filled with the groups found at the plate's position.
    doc->GrpInfs->GroupsAt(request.PosX, request.PosY, request.GroupPath);
    request.MakePlate = true;
    DocHooks().OpenPropertyDialog(request);
    DocHooks().CloseInputMethod();
}

void TMindtesMainForm::GFrmSetLwItemClick(int tag)
{
    TFragSet* doc = ActiveDoc();
    const int g = EditableFrame(doc);
    if (g == 0) return;
    doc->PushUndo();
    TGrpInfs& groups = *doc->GrpInfs;
    // The width is stored in the group's slot, then the frames are updated and the slot is
    // repainted.
    groups.Slots[static_cast<size_t>(g)].LW = std::clamp(tag, 0, 10);
    groups.UpdateFrames(false);
    groups.Slots[static_cast<size_t>(g)].RepaintMark = true;
    groups.RepaintChanged(false);
    doc->Modified = true;
}

void TMindtesMainForm::GFrmLcolorItemClick()
{
    TFragSet* doc = ActiveDoc();
    const int g = EditableFrame(doc);
    if (g == 0) return;
    if (const std::optional<TColor> color = CanvasChooseColor(this, EnvData->BrushTool))
        RecolorFrame(*doc, g, *color);
}

// ---- Brush ----

void TMindtesMainForm::ShowBrushColor()
{
    // The panel shows the brush colour as its background; it is called again after each change.
    BrushPanel->setStyleSheet(QStringLiteral("background-color: %1").arg(ToQColor(EnvData->BrushTool).name()));
}

void TMindtesMainForm::BrushPanelClick()
{
    // A cancelled dialog keeps the brush colour.
    if (const std::optional<TColor> color = CanvasChooseColor(this, EnvData->BrushTool)) {
        EnvData->BrushTool = *color;
        ShowBrushColor();
    }
}

void TMindtesMainForm::BrushChsBgColItemClick()
{
    EditSelBgColExecute(1);
}

// ---- Scrolling to the sheet's edges ----

void TMindtesMainForm::ExMoveExecute(int tag)
{
    TMDIChild* child = ActiveChild();
    if (!child) return;
    TControlScrollBar& h = child->HorzScrollBar;
    TControlScrollBar& v = child->VertScrollBar;
    // Positions are the top-left of the visible area, so the far edge is Range minus the client
    // size. Example: range 3000, height 800 gives 2200 for the bottom and 1100 for the centre.
    const int width = child->ClientWidth();
    const int height = child->ClientHeight();
    switch (tag) {
    case 0: v.SetPosition(0); break;
    case 1:
        // When the whole range fits in the window, nothing moves; case 4 does the same for each
        // axis on its own.
        if (v.Range() > height) v.SetPosition(v.Range() - height);
        break;
    case 2: h.SetPosition(0); break;
    case 3:
        if (h.Range() > width) h.SetPosition(h.Range() - width);
        break;
    case 4:
        if (h.Range() > width) h.SetPosition((h.Range() - width) / 2);
        if (v.Range() > height) v.SetPosition((v.Range() - height) / 2);
        break;
    // Any other tag leaves the scroll bars alone.
    default: break;
    }
}
