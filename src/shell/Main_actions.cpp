/*
 * Builds the menu bar, the command actions and the two edit popups by walking constant row tables
 * through BuildMenuRows, which keeps a current menu, a stack of parent menus, and the category and
 * help context of the last Menu row. A row with a caption creates an action in ActionList1; a row
 * without one reuses an action defined earlier, so CreateActions must run before CreatePopupMenus.
 * Each named item, submenu and top-level menu is registered by name in mItems or mMenus, which is
 * how MenuItem and Menu find them later. The five group-selection, move and history submenus are
 * left empty here.
 */
#include "Main.h"

#include <QMenu>
#include <QMenuBar>
#include <vector>

// The main window's commands: one table gives every action with its menu item, and the
// popup menus are tables of items pointing to those actions.

enum class TRowKind { Menu, Action, Click, Sub, End, Sep };

/** One row of a menu table; which fields count depends on the kind. */
struct TMenuRow {
    // Selects which of the following fields BuildMenuRows reads; a Menu row uses Category and
    // HelpContext, a Click row only Item, Caption and Hint.
    TRowKind Kind;
    const char* Item;            // object name of the menu item (or of the menu)
    const char* Action;          // action name; an Action row without Caption reuses a defined action
    const char16_t* Caption;     // item or action caption
    int Image = -1;              // tool-button image index
    const char16_t* Hint = u""; // "tool tip|status text", or one part for both
    const char* ShortCut = "";   // designed shortcut, as stored in the settings
    // On a Menu row this value becomes the fallback for every Action row up to the next Menu row.
    int HelpContext = -1;        // -1: the menu's help context
    const char16_t* Category = u""; // Menu rows: the category of the actions that follow
};

namespace {

// A null name (the last Menu row) leaves no current menu, so the Action rows after it define
// actions without adding any menu item.
constexpr TMenuRow Menu(const char* name, const char16_t* caption, const char16_t* category, int helpContext)
{
    return {TRowKind::Menu, name, nullptr, caption, -1, u"", "", helpContext, category};
}
// Always defines a new action, because the caption is passed. A helpContext of -1 takes the
// menu's: EditUndo gets the Edit menu's 6, while EditMovePos passes 0 and keeps 0.
constexpr TMenuRow Act(const char* item, const char* action, const char16_t* caption, int image = -1,
                       const char16_t* hint = u"", const char* shortCut = "", int helpContext = -1)
{
    return {TRowKind::Action, item, action, caption, image, hint, shortCut, helpContext};
}
/** An item that runs a defined action. */
constexpr TMenuRow Use(const char* item, const char* action) { return {TRowKind::Action, item, action, nullptr}; }
// A plain menu item that is not an action of ActionList1, so it has no icon, shortcut or category;
// it can be reached later by its name through MenuItem.
constexpr TMenuRow Click(const char* item, const char16_t* caption, const char16_t* hint = u"")
{
    return {TRowKind::Click, item, nullptr, caption, -1, hint};
}
// Opens a submenu: every row up to the matching End row goes into it, so a missing End would put
// the rest of the table inside the submenu.
constexpr TMenuRow Sub(const char* item, const char16_t* caption, const char16_t* hint = u"")
{
    return {TRowKind::Sub, item, nullptr, caption, -1, hint};
}
// Returns to the menu that was current before the most recent Sub row.
constexpr TMenuRow End() { return {TRowKind::End, nullptr, nullptr, nullptr}; }
// Popup tables use unnamed separators, which are not registered in mItems.
constexpr TMenuRow Sep(const char* item = nullptr) { return {TRowKind::Sep, item, nullptr, nullptr}; }

// The main menu, in menu order; Action rows define the actions of ActionList1 in this order.
const TMenuRow MainMenuRows[] = {
    Menu("File1", u"ファイル(&F)", u"ファイル", 5),
    Act("FileNewItem", "FileNew", u"新規作成(&N)", 0, u"新規作成"),
    Act("FileOpenItem", "FileOpen", u"開く(&O)...", 1, u"開く"),
    Sub("FileHistoryItem", u"最近開いたファイル(&H)"),
    End(),
    Act("FileMergeItem", "FileMerge", u"マージ(&M)..."),
    Act("FileSaveItem", "FileSave", u"上書き保存(&S)", 2, u"保存"),
    Act("FileSaveAsItem", "FileSaveAs", u"名前を付けて保存(&A)..."),
    Act("FileCloseItem", "FileClose", u"閉じる(&C)"),
    Act("FileAllSaveEndItem", "FileAllSaveEnd", u"全て保存して終了(&Z)"),
    Sep("F_s1"),
    Sub("FileImportItem", u"インポート(&I)"),
    Act("TextImportItem", "TextImport", u"テキスト取り込み(&R)...", -1, u"断片の内容をテキストファイルから読み込みます"),
    End(),
    Sub("FileExportItem", u"エクスポート(&O)"),
    Act("TextExportItem", "TextExport", u"テキスト書き出し(&W)...", -1, u"断片の内容をテキストファイルヘ書き出します"),
    Act("CsvExportItem", "CsvExport", u"断片をCSVファイル出力(&C)..."),
    Act("TABT1", "TsvExport", u"断片をTAB区切りファイル出力(&T)..."),
    End(),
    Sep("F_s2"),
    Act("PrintItem", "FilePrint", u"印刷(&P)...", 3, u"印刷"),
    Act("FileImgOutItem", "FileImgOut", u"画像として保存(&I)..."),
    Sep("F_s3"),
    Act("FileExitItem", "FileExit1", u"終了(&X)", -1, u"終了|アプリケーションを終了する"),
    Menu("Edit1", u"編集(&E)", u"編集", 6),
    Act("EditUndoPosItem", "EditUndo", u"元に戻す(&U)", 13, u"元に戻す", "Ctrl+Z"),
    Act("EditRedoPosItem", "EditRedo", u"やり直し", 14, u"やり直し"),
    Sep("E_s1"),
    Act("CutItem", "EditCut", u"切り取り(&T)", 4, u"切り取り|選択中の断片を切り取ってｶｯﾄﾊﾞｯﾌｧへ(ﾃｷｽﾄはｸﾘｯﾌﾟﾎﾞｰﾄﾞへも)", "Ctrl+X"),
    Act("CopyItem", "EditCopy", u"コピー(&C)", 5, u"コピー|選択中の断片をコピーしてカットバッファへ(ﾃｷｽﾄはｸﾘｯﾌﾟﾎﾞｰﾄﾞへも)", "Ctrl+C"),
    Act("PasteItem", "EditPaste", u"貼り付け(&P)", 6, u"貼り付け|ｶｯﾄﾊﾞｯﾌｧの内容を貼り付けます", "Ctrl+V"),
    Act("PasteExItem", "EditPasteEx", u"マウス位置に貼り付け(&H)", -1, u"カットバッファの内容をマウスカーソル位置に貼り付けます"),
    Sep("E_s2"),
    Act("EditNewItem", "EditNew", u"新規断片(&N)", 7, u"新規断片|新たに断片を作ります"),
    Act("EditNewClipItem", "EditNewClip", u"クリップボードから新規(&B)", -1, u"クリップボードのテキスト内容から新たに断片を作ります"),
    Act("EditDeleteItem", "EditDelete", u"削除(&D)", -1, u"選択中の断片を削除します"),
    Sep("E_s3"),
    Act("EditSelAllItem", "EditSelAll", u"全て選択(&A)", -1, u"全ての断片を選択します"),
    Sub("EditSelGroupItem", u"グループ選択(&G)", u"指定したグループの断片を選択します"),
    End(),
    Act("EditSelBgColItem", "EditSelBgCol", u"背景色で選択(&Q)", -1, u"指定した背景色の断片を選択します"),
    Sep("E_s4"),
    Act("EditGatherItem", "EditGather", u"集合(&S)", 8, u"集合|選択中の断片を集合させます"),
    Act("EditSpreadItem", "EditSpread", u"展開(&X)", 9, u"展開|選択中の断片を適当な範囲にひろげて並べます"),
    Act("EditStretchItem", "EditStretch", u"伸縮(&Y)...", 10, u"伸縮|選択中断片のひろがり具合等を調整します"),
    Act("EditGrpStretchItem", "EditGrpStretch", u"グループ伸縮(&W)...", 11, u"グループ伸縮|グループのひろがり具合を調整します"),
    Act("EditAwayItem", "EditAway", u"片付け(&K)", 12, u"片付け|選択中断片を隅に片付けます"),
    Act("EditMovePosItem", "EditMovePos", u"マウス位置に移動(&O)", -1, u"", "", 0),
    Act("EditTrimItem", "EditTrim", u"トリミング"),
    Sep("E_s5"),
    Sub("EditMoveToGroupItem", u"他グループへ移動(&M)", u"選択中の断片を他のグループへ移動します"),
    End(),
    Sub("EditMoveToWinItem", u"他ウィンドウへ移動(&V)", u"選択中の断片を他のウィンドウへ移動します"),
    End(),
    Sep("E_s6"),
    Act("EditFindItem", "EditFind", u"検索(&F)...", 15, u"検索|指定した語を含む断片を見つけて選択します"),
    Act("EditPrevSelItem", "EditPrevSel", u"前の選択断片へ", 16, u"一つ前の選択断片へ|一つ前の選択中断片を画面の中央へ持ってきます"),
    Act("EditNextSelItem", "EditNextSel", u"後の選択断片へ", 17, u"一つ後の選択断片へ|一つ後の選択中断片を画面の中央へ持ってきます"),
    Sep("E_s7"),
    Act("EditPropertyItem", "EditProperty", u"プロパティ(&R)...", -1, u"断片の内容、グループ、サイズ、色等を変更します"),
    Menu("Go1", u"ジャンプ(&G)", u"ジャンプ", 7),
    Act("GoJumpItem", "GoJump", u"ジャンプ(&J)", -1, u"選択中断片のリンク先へ飛びます"),
    Act("GoBackItem", "GoBack", u"戻る(&B)", 18, u"戻る|ジャンプ履歴の一つ前のウィンドウに戻ります"),
    Act("GoForwardItem", "GoForward", u"進む(&F)", 19, u"進む|ジャンプ履歴の次のウィンドウに進みます"),
    Act("GoHomeItem", "GoHome", u"ホーム(&H)", 20, u"ホーム|ホームウィンドウを開きます"),
    Sep("G_s1"),
    Sub("GoListItem", u"履歴(&L)"),
    End(),
    Menu("Tool1", u"ツール(&T)", u"ツール", 8),
    Act("ToolNrmItem", "ToolNrm", u"通常編集(&N)", 21, u"通常編集"),
    Act("ToolGroupItem", "ToolGruop", u"グループ化(&G)", 28, u"グループ化"),
    Act("ToolGLineItem", "ToolGLine", u"関係線(&L)", 22, u"断片またはグループ関係線"),
    Act("ToolBrushItem", "ToolBrush", u"色塗り(&B)", 23, u"断片背景やグループ枠の色変更"),
    Sep("T_s1"),
    Act("ToolFindExItem", "ToolFindEx", u"拡張検索(&Q)", -1, u"", "", 35),
    Act("ToolRubberLayItem", "RubberLay", u"浮遊配置(&F)", -1, u"", "", 37),
    Menu("Show1", u"表示(&V)", u"表示", 9),
    Act("ShowGrpLstItem", "ShowGrpLst", u"グループリスト(&G)"),
    Act("ShowFrgGridItem", "ShowFrgGrid", u"断片リスト(&W)"),
    Act("ShowMapViewerItem", "ShowMapViewer", u"全体図(&V)"),
    Sep("V_s1"),
    Act("ShowNamePlateItem", "ShowNamePlate", u"表札(&N)"),
    Act("ShowLinkMarkItem", "ShowLinkMark", u"リンクマーク(&L)"),
    Act("ShowGFrameItem", "ShowGFrame", u"グループ枠(&F)"),
    Act("ShowGLineItem", "ShowGLine", u"グループ関係線(&R)"),
    Act("ShowFLineItem", "ShowFLine", u"断片関係線(&C)"),
    Act("ShowDivLineItem", "ShowDivLine", u"画面分割線(&D)"),
    Act("ShowPosGridItem", "ShowPosGrid", u"配置グリッド(&P)"),
    Sep("V_s2"),
    Sub("ShowToolBarItem", u"ツールバー(&T)"),
    Click("ShowTool1Item", u"標準(&S)"),
    Click("ShowTool2Item", u"断片操作(&F)"),
    Click("ShowTool3Item", u"モード切り替え(&M)"),
    End(),
    Act("ShowStatusBarItem", "ShowStatusBar", u"ステータスバー(&S)"),
    Menu("Window1", u"ウィンドウ(&W)", u"ウィンドウ", 10),
    Act("WindowTileHItem", "WindowTileH", u"縦に並べて表示(&T)", 24),
    Act("WindowTileVItem", "WindowTileV", u"横に並べて表示(&H)", 25),
    Act("WindowCascadeItem", "WindowCascade", u"重ねて表示(&C)", 26),
    Act("WindowArrangeItem", "WindowArrange", u"アイコンの整列(&A)"),
    Act("WindowActMaxItem", "WindowActMax", u"アクティブウィンドウを最大化(&X)"),
    Sep("W_s1"),
    Menu("Option1", u"オプション(&O)", u"オプション", 12),
    Act("OptionSetupItem", "OptionSetup", u"オプション設定(&O)..."),
    Sep("O_s1"),
    Act("OptionScrSizeItem", "OptionIndividual", u"個別設定(&S)...", -1, u"", "", 22),
    Menu("Help1", u"ヘルプ(&H)", u"ヘルプ", 11),
    Act("HelpContentsItem", "HelpContents", u"目次(&C)", 27),
    Sep("H_s1"),
    Act("HelpHomePageItem", "HelpHomePage", u"Webサイトへ(&W)"),
    Sep("H_s2"),
    Act("HelpAboutItem", "HelpAbout", u"バージョン情報(&A)"),
    // Actions reached only through shortcuts and popups: no menu item of their own.
    Menu(nullptr, nullptr, u"<その他>", 0),
    Act(nullptr, "ExMovTop", u"画面上端に移動"),
    Act(nullptr, "ExMovBottom", u"画面下端に移動"),
    Act(nullptr, "ExMovLeft", u"画面左端に移動"),
    Act(nullptr, "ExMovRight", u"画面右端に移動"),
    Act(nullptr, "ExMoveCenter", u"画面中央に移動"),
    Act(nullptr, "ExCopyAnchor", u"ファイル名#ID番号をコピー(&I)"),
};

// Tags of the edge moves, in the order above: top 0, bottom 1, left 2, right 3, centre 4.
const char* const ExMoveActions[] = {"ExMovTop", "ExMovBottom", "ExMovLeft", "ExMovRight", "ExMoveCenter"};

// Besides Sub, End and Sep, only Use rows appear here, so each popup item is the same action
// object as its main-menu item, sharing its text, icon, shortcut and enabled state.
const TMenuRow EditPopupRows[] = {
    Use("PopUndoPosItem", "EditUndo"), Use("PopRedoPosItem", "EditRedo"), Sep(),
    Use("PopCutItem", "EditCut"), Use("PopCopyItem", "EditCopy"), Use("PopPasteItem", "EditPaste"),
    Use("PopPasteExItem", "EditPasteEx"), Sep(),
    Use("PopNewItem", "EditNew"), Use("PopNewClipItem", "EditNewClip"), Use("PopDeleteItem", "EditDelete"), Sep(),
    Use("PopSelAllItem", "EditSelAll"), Sub("PopSelGroupItem", u"グループ選択(&G)"), End(),
    Use("PopGatherItem", "EditGather"), Use("PopSpreadItem", "EditSpread"), Use("PopStretchItem", "EditStretch"),
    Use("PopGrpStretchItem", "EditGrpStretch"), Use("PopAwayItem", "EditAway"), Use("PopMovePosItem", "EditMovePos"),
    Sep(),
    Sub("PopMoveToGroupItem", u"他グループへ移動(&M)"), End(),
    Sub("PopMoveToWinItem", u"他ウィンドウへ移動(&V)"), End(), Sep(),
    Use("PopFindItem", "EditFind"), Use("PopJumpItem", "GoJump"), Use("IDI2", "ExCopyAnchor"), Sep(),
    Use("PopPropertyItem", "EditProperty"),
};

// A shorter set than EditPopupRows: no paste, new fragment, gather, spread or group submenus.
const TMenuRow EditPopup2Rows[] = {
    Use("PopUndoPosItem2", "EditUndo"), Use("PopRedoPosItem2", "EditRedo"), Sep(),
    Use("PopCutItem2", "EditCut"), Use("PopCopyItem2", "EditCopy"), Use("PopDeleteItem2", "EditDelete"), Sep(),
    Use("PopAwayItem2", "EditAway"), Sep(),
    Use("PopFindItem2", "EditFind"), Use("PopJumpItem2", "GoJump"), Use("IDI1", "ExCopyAnchor"), Sep(),
    Use("PopPropertyItem2", "EditProperty"),
};

// A null pointer gives a null QString, as for the Caption of Use, End and Sep rows.
QString Text(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }
// Item and action names are plain ASCII, so a Latin-1 conversion is enough.
QString Latin(const char* text) { return text ? QLatin1String(text) : QString(); }

} // namespace

// With a null root, each Menu row starts a top-level menu on the menu bar. With a popup as root,
// rows go straight into it, and category and helpContext keep their starting values, which Use
// rows never read.
void TMindtesMainForm::BuildMenuRows(std::span<const TMenuRow> rows, QMenu* root)
{
    QMenu* current = root;
    std::vector<QMenu*> parents;
    QString category;
    int helpContext = 0;
    for (const TMenuRow& row : rows) {
        const QString item = Latin(row.Item);
        switch (row.Kind) {
        case TRowKind::Menu:
            category = Text(row.Category);
            helpContext = row.HelpContext;
            // A null name gives a null current menu, so the following actions get no item.
            current = row.Item ? menuBar()->addMenu(Text(row.Caption)) : nullptr;
            if (current) {
                current->setObjectName(item);
                current->menuAction()->setObjectName(item);
                mMenus.insert(item, current);
                // Enabling is brought up to date before a menu shows, not only at idle time.
                connect(current, &QMenu::aboutToShow, ActionList1, &TActionList::UpdateAll);
            }
            break;
        case TRowKind::Action: {
            // A row with a caption defines a new action; one without looks up an action by name,
            // which must already exist (checked only by the assertion).
            TAction* action = row.Caption ? ActionList1->Add(Latin(row.Action)) : Action(Latin(row.Action));
            Q_ASSERT(action);
            if (row.Caption) {
                action->setText(Text(row.Caption));
                action->Category = category;
                // For example, EditUndo passes -1 and so takes the Edit menu's 6.
                action->HelpContext = row.HelpContext >= 0 ? row.HelpContext : helpContext;
                action->ImageIndex = row.Image;
                // An image of -1 gives a null icon, so the action shows no icon.
                action->setIcon(BtnImgIcon(row.Image));
                action->SetHint(Text(row.Hint));
                action->setShortcut(TextToKeySequence(Latin(row.ShortCut)));
            }
            // One action can be added to several menus; each item name maps to that shared action,
            // so "CutItem" and "PopCutItem" both give EditCut.
            if (current && row.Item) {
                current->addAction(action);
                mItems.insert(item, action);
            }
            break;
        }
        case TRowKind::Click: {
            auto* click = current->addAction(Text(row.Caption));
            click->setObjectName(item);
            click->setStatusTip(Text(row.Hint));
            mItems.insert(item, click);
            break;
        }
        case TRowKind::Sub: {
            QMenu* sub = current->addMenu(Text(row.Caption));
            sub->setObjectName(item);
            sub->menuAction()->setObjectName(item);
            sub->menuAction()->setStatusTip(Text(row.Hint));
            mMenus.insert(item, sub);
            // The submenu's own action is also stored as an item, so that MenuItem can find a
            // submenu such as "FileHistoryItem".
            mItems.insert(item, sub->menuAction());
            // The parent is saved so the matching End row can return to it.
            parents.push_back(current);
            current = sub;
            break;
        }
        case TRowKind::End:
            current = parents.back();
            parents.pop_back();
            break;
        case TRowKind::Sep: {
            QAction* separator = current->addSeparator();
            // Only named separators are registered; unnamed ones are just added to the menu.
            if (row.Item) {
                separator->setObjectName(item);
                mItems.insert(item, separator);
            }
            break;
        }
        }
    }
}

// Builds the menu bar and defines the actions; it must run before CreatePopupMenus, whose rows
// look these actions up.
void TMindtesMainForm::CreateActions()
{
    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    BuildMenuRows(MainMenuRows, nullptr);
    // Tags 0 to 4 follow ExMoveActions: top, bottom, left, right, centre. These actions are
    // defined by the final rows of MainMenuRows.
    for (int tag = 0; tag < int(std::size(ExMoveActions)); ++tag) Action(Latin(ExMoveActions[tag]))->Tag = tag;
    // The actions work from every window of the program, the floating tool windows included.
    for (TAction* action : ActionList1->Actions()) {
        // The six actions after the nameless Menu row have no menu item. Adding every action to
        // the main window gives each one a widget, and the application-wide context lets its
        // shortcut fire while another window has the focus.
        action->setShortcutContext(Qt::ApplicationShortcut);
        addAction(action);
    }

    // A separate list holding only the status bar updater's DispStatus action, with no menu item
    // or shortcut.
    ActionList2 = new TActionList(this);
    ActionList2->setObjectName(QStringLiteral("ActionList2"));
    ActionList2->Add(QStringLiteral("DispStatus"));
}

// The menu is a child of the main window, which owns it and deletes it along with itself; its name
// makes it reachable through Menu.
QMenu* TMindtesMainForm::NewPopupMenu(const QString& name)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    mMenus.insert(name, menu);
    return menu;
}

void TMindtesMainForm::CreatePopupMenus()
{
    // Needs the actions from CreateActions, because every Use row looks up an existing action.
    EditPopupMenu = NewPopupMenu(QStringLiteral("EditPopupMenu"));
    BuildMenuRows(EditPopupRows, EditPopupMenu);
    EditPopupMenu2 = NewPopupMenu(QStringLiteral("EditPopupMenu2"));
    BuildMenuRows(EditPopup2Rows, EditPopupMenu2);
    // As with the menu bar menus, the shared actions are updated before a popup shows, so its
    // items are enabled or disabled correctly even before the idle update runs.
    for (QMenu* popup : {EditPopupMenu, EditPopupMenu2})
        connect(popup, &QMenu::aboutToShow, ActionList1, &TActionList::UpdateAll);
    // Filled by the relation-line, group-frame, brush and group-list commands.
    GLinePopupMenu = NewPopupMenu(QStringLiteral("GLinePopupMenu"));
    GFrmPopupMenu = NewPopupMenu(QStringLiteral("GFrmPopupMenu"));
    BrushPopupMenu = NewPopupMenu(QStringLiteral("BrushPopupMenu"));
    BgColPopupMenu = NewPopupMenu(QStringLiteral("BgColPopupMenu"));
    GlistPopupMenu = NewPopupMenu(QStringLiteral("GlistPopupMenu"));
}
