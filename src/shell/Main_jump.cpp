// The Jump menu (jump, home, the history list), the Window menu's window list, and the menus
// filled when they open: the group and window submenus of the Edit menu and the canvas popup.
#include "Main.h"

#include "BusyScope.h"
#include "ChildWin.h"
#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "Guard.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The history submenu shows at most this many entries, always the newest ones: with 25 entries in
// JumpList, Go1Click lists indexes 5 to 24.
constexpr int HistoryItems = 20;
constexpr int ListItems = 40;   // group, move-to-group, move-to-window and window items
// ListItemsOf skips these actions when it returns the list. It also treats the Window menu as not
// yet filled while it holds no more than these.
constexpr int WindowFixedItems = 6; // the Window menu's own items before the window list

/** The items of a submenu (or of the Window menu after its fixed items). */
QList<QAction*> ItemsOf(QMenu* menu, int skip = 0)
{
    // A missing menu gives an empty list, so the fill loops that use it do nothing. A skip past
    // the end also gives an empty list.
    return menu ? menu->actions().mid(skip) : QList<QAction*>();
}

void ActivateWindow(TMDIChild* child)
{
    // The child must sit directly in a QMdiSubWindow; otherwise the call does nothing.
    auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    if (!sub) return;
    // A minimized window is restored first, because activating it alone would leave it as an icon.
    if (sub->isMinimized()) sub->showNormal();
    sub->show();
    if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
}

/** The display name of a group: its name plate's text, else "グループ %2u". */
QString GroupDisplayName(const TFragSet& doc, int g)
{
    QString name;
    doc.GrpInfs->GetGroupName(g, &name);
    // The fallback pads the number to width 2, so group 3 reads with a space before the 3.
    return name.isEmpty() ? QStringLiteral("グループ %1").arg(g, 2) : name;
}

/** A menu whose items are filled when it opens: how many, the first item's tag and the command. */
struct TListMenu {
    const char* Name;
    // How many hidden items ListItemsOf creates at the first filling.
    int Count;
    // Item i gets FirstTag + i as its first data; the fill methods may overwrite it later.
    int FirstTag;
    // Called with the clicked item's current data, read when the item is triggered.
    void (TMindtesMainForm::*Click)(int);
    bool Checkable;
    int Skip; // the menu's own items before the list
};

// ListItemsOf looks specs up by object name. The group menus start their tags at 1 to match group
// numbers, which the loops count from 1. The history and window menus start at 0 to match list
// indexes. Each Edit menu list and its canvas popup twin share one click handler.
const TListMenu ListMenus[] = {
    {"GoListItem", HistoryItems, 0, &TMindtesMainForm::JumpListItemClick, true, 0},
    {"EditSelGroupItem", ListItems, 1, &TMindtesMainForm::EditSelGrpItemClick, false, 0},
    {"PopSelGroupItem", ListItems, 1, &TMindtesMainForm::EditSelGrpItemClick, false, 0},
    {"EditMoveToGroupItem", ListItems, 1, &TMindtesMainForm::MoveToGroupItemClick, false, 0},
    {"PopMoveToGroupItem", ListItems, 1, &TMindtesMainForm::MoveToGroupItemClick, false, 0},
    {"EditMoveToWinItem", ListItems, 0, &TMindtesMainForm::MovToWinItemClick, false, 0},
    {"PopMoveToWinItem", ListItems, 0, &TMindtesMainForm::MovToWinItemClick, false, 0},
    {"Window1", ListItems, 0, &TMindtesMainForm::SelWinItemClick, true, WindowFixedItems},
};

} // namespace

QList<QAction*> TMindtesMainForm::ListItemsOf(const char* menuName)
{
    const auto spec = std::find_if(std::begin(ListMenus), std::end(ListMenus),
                                   [menuName](const TListMenu& m) { return qstrcmp(m.Name, menuName) == 0; });
    QMenu* menu = Menu(QLatin1String(menuName));
    // An unknown name or a missing menu yields no items.
    if (!menu || spec == std::end(ListMenus)) return {};
    // Made at the menu's first filling: hundreds of hidden items would only slow the start.
    if (menu->actions().size() <= spec->Skip) {
        for (int i = 0; i < spec->Count; ++i) {
            const int tag = spec->FirstTag + i;
            QAction* item = menu->addAction(QString());
            item->setData(tag);
            item->setVisible(false);
            item->setCheckable(spec->Checkable);
            // The lambda reads item->data() at trigger time, not the tag set above. So the group
            // number or index a fill method stored is what the handler receives.
            connect(item, &QAction::triggered, this, [this, item, click = spec->Click] {
                RunGuarded([this, item, click] { (this->*click)(item->data().toInt()); });
            });
        }
    }
    return ItemsOf(menu, spec->Skip);
}

void TMindtesMainForm::ConnectMenuFilling()
{
    // Each listed menu is refilled on every aboutToShow, so its items reflect the state at the
    // moment it opens. Menus that cannot be found are skipped. An Edit menu list and its popup
    // twin share one fill method, which fills both lists.
    auto onOpen = [this](const char* name, void (TMindtesMainForm::*fill)()) {
        if (QMenu* menu = Menu(QLatin1String(name)))
            connect(menu, &QMenu::aboutToShow, this, [this, fill] { RunGuarded([this, fill] { (this->*fill)(); }); });
    };
    onOpen("Go1", &TMindtesMainForm::Go1Click);
    onOpen("Window1", &TMindtesMainForm::Window1Click);
    onOpen("Edit1", &TMindtesMainForm::Edit1Click);
    onOpen("EditSelGroupItem", &TMindtesMainForm::EditSelGroupItemClick);
    onOpen("PopSelGroupItem", &TMindtesMainForm::EditSelGroupItemClick);
    onOpen("EditMoveToGroupItem", &TMindtesMainForm::EditMoveToGroupItemClick);
    onOpen("PopMoveToGroupItem", &TMindtesMainForm::EditMoveToGroupItemClick);
    onOpen("EditMoveToWinItem", &TMindtesMainForm::EditMoveToWinItemClick);
    onOpen("PopMoveToWinItem", &TMindtesMainForm::EditMoveToWinItemClick);
}

// ---- Jump ----

void TMindtesMainForm::GoJumpExecute()
{
    if (TFragSet* doc = ActiveDoc()) doc->OpenSelectedLinks();
}

void TMindtesMainForm::GoHomeExecute()
{
    // An empty HomeWindow means no home is set, and the command does nothing.
    const QString home = EnvData->HomeWindow;
    if (home.isEmpty()) return;
    // Leaving a document for home: its place comes first in the history, so Back returns to it.
    if (const TFragSet* doc = ActiveDoc(); doc && DocFileKey(doc->FileName) != DocFileKey(home)) {
        StoreJumpPlace(*doc);
        ++EnvData->JumpIndex;
    }
    TMDIChild* child = OpenDocWindow(home);
    // The maximize goes to the parent sub-window, and only when the open succeeded and the setting
    // asks for it.
    if (child && EnvData->HomWinMaximize) child->parentWidget()->showMaximized();
}

void TMindtesMainForm::Go1Click()
{
    const QStringList& list = EnvData->JumpList;
    const int n = static_cast<int>(list.size());
    // Example: n = 8 gives first = 0, so items 8 to 19 are hidden. n = 30 gives first = 10, so
    // item 0 shows entry 10.
    const int first = n > HistoryItems ? n - HistoryItems : 0;
    const QList<QAction*> items = ListItemsOf("GoListItem");
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        const int tag = first + i;
        item->setVisible(tag < n);
        if (tag >= n) continue;
        // The label after the TAB is for display only.
        item->setText(MenuItemPrefix(i) + QString(list[tag]).replace(QLatin1Char('\t'), QStringLiteral("  ")));
        // The data becomes the JumpList index, which JumpListItemClick receives.
        item->setData(tag);
        item->setChecked(tag == EnvData->JumpIndex);
    }
    // The submenu's own item is disabled while the history is empty.
    if (QAction* sub = MenuItem(QStringLiteral("GoListItem"))) sub->setEnabled(n > 0);
}

void TMindtesMainForm::JumpListItemClick(int tag)
{
    // The history may change between filling the menu and the click, so the index is checked
    // again.
    if (tag < 0 || tag >= EnvData->JumpList.size()) return;
    EnvData->JumpIndex = tag;
    OpenDocWindow(EnvData->JumpList[tag]);
}

// ---- Windows ----

void TMindtesMainForm::Window1Click()
{
    const QList<TMDIChild*> windows = DocWindows();
    // The separator after the fixed items is shown only when there are windows to list.
    if (QAction* separator = MenuItem(QStringLiteral("W_s1"))) separator->setVisible(!windows.isEmpty());
    const TMDIChild* active = ActiveChild();
    const QList<QAction*> items = ListItemsOf("Window1");
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        // Windows beyond the 40 items are not listed.
        item->setVisible(i < windows.size());
        if (i >= windows.size()) continue;
        // Each item's data stays at its position i, which is the window's index in DocWindows.
        // SelWinItemClick relies on this.
        item->setText(MenuItemPrefix(i) + windows[i]->Caption());
        item->setChecked(windows[i] == active);
    }
}

void TMindtesMainForm::SelWinItemClick(int tag)
{
    {
        // The inner block ends the busy scope before RefreshViews runs. A bad index returns early
        // and skips the refresh.
        TBusyScope busy;
        const QList<TMDIChild*> windows = DocWindows();
        if (tag < 0 || tag >= windows.size()) return;
        ActivateWindow(windows[tag]);
        // The sub-window, not the child, is recorded.
        mLastChild = windows[tag]->parentWidget();
    }
    RefreshViews();
}

// ---- Edit menu and canvas popup ----

void TMindtesMainForm::Edit1Click()
{
    const TFragSet* doc = ActiveDoc();
    // A move needs an active, writable document with a selection and at least one other window to
    // receive it.
    const bool canMove = doc && !doc->ReadOnly && !doc->SelFrags->isEmpty() && DocWindows().size() > 1;
    for (const char* name : {"EditMoveToWinItem", "PopMoveToWinItem"})
        if (QAction* item = MenuItem(QLatin1String(name))) item->setEnabled(canMove);
    PopupPoint = QPoint(-1, -1);
}

void TMindtesMainForm::EditSelGroupItemClick()
{
    const TFragSet* doc = ActiveDoc();
    // Both lists are filled in one pass, so each listed group sits at the same position n in the
    // Edit menu and in the popup.
    const QList<QAction*> menus[] = {ListItemsOf("EditSelGroupItem"), ListItemsOf("PopSelGroupItem")};
    int n = 0;
    // The scan stops after 40 listed groups. Without a document no item is shown, and the loop
    // below hides them all.
    for (int g = 1; doc && g <= MaxGroupNo && n < ListItems; ++g) {
        const TGrpInf& slot = doc->GrpInfs->Slots[static_cast<size_t>(g)];
        // Empty slots are skipped, and so are slots whose VS is unset.
        if (slot.Empty || !slot.VS) continue;
        const QString name = GroupDisplayName(*doc, g);
        for (const QList<QAction*>& items : menus) {
            if (n >= items.size()) continue;
            QAction* item = items[n];
            // The data is the group number, not the position. If only groups 2 and 5 qualify, item
            // 0 carries 2 and item 1 carries 5.
            item->setData(g);
            item->setText(MenuItemPrefix(n) + name);
            item->setStatusTip(name + QStringLiteral("の断片を選択します"));
            item->setVisible(true);
        }
        ++n;
    }
    for (const QList<QAction*>& items : menus)
        for (int i = n; i < items.size(); ++i) items[i]->setVisible(false);
}

void TMindtesMainForm::EditSelGrpItemClick(int group)
{
    TFragSet* doc = ActiveDoc();
    if (!doc) return;
    doc->SelectGroup(group, true);
    // The fragment list is told about the same group, so it matches the document's new selection.
    DocHooks().SelectGroupInFragList(group);
}

void TMindtesMainForm::EditMoveToGroupItemClick()
{
    const TFragSet* doc = ActiveDoc();
    // Read from the selected flags: rebuilding the selection here would drop the focus mark and
    // the previous/next cursor just for opening a menu.
    const std::vector<int> held = doc ? doc->SelectedMembersPerGroup() : std::vector<int>();
    const bool movable = doc && !doc->ReadOnly && std::any_of(held.cbegin(), held.cend(), [](int n) { return n > 0; });
    for (const char* name : {"EditMoveToGroupItem", "PopMoveToGroupItem"}) {
        const QList<QAction*> items = ListItemsOf(name);
        for (int n = 0; n < items.size(); ++n) {
            QAction* item = items[n];
            // Item n always stands for group n + 1, and all 40 are shown, named or not.
            const int g = n + 1;
            const QString group = doc ? GroupDisplayName(*doc, g) : QStringLiteral("グループ %1").arg(g, 2);
            item->setText(MenuItemPrefix(n) + group);
            item->setVisible(true);
            // A group that already holds part of the selection is disabled. If the selection lies
            // in group 3, only item 2 is greyed.
            const bool canMove = movable && held[static_cast<size_t>(g)] == 0;
            item->setEnabled(canMove);
            item->setStatusTip(canMove ? group + QStringLiteral("へ選択中の断片を移動します")
                                       : QStringLiteral("選択中のグループへは移動できません"));
        }
    }
}

void TMindtesMainForm::MoveToGroupItemClick(int group)
{
    TFragSet* doc = ActiveDoc();
    // The state is checked again, because it may change after the menu was filled.
    if (!doc || doc->ReadOnly || doc->SelFrags->isEmpty()) return;
    doc->MoveSelToGroup(group, false);
    if (doc->Owner) doc->Owner->Invalidate();
}

void TMindtesMainForm::EditMoveToWinItemClick()
{
    const QList<TMDIChild*> windows = DocWindows();
    const TMDIChild* active = ActiveChild();
    for (const char* name : {"EditMoveToWinItem", "PopMoveToWinItem"}) {
        const QList<QAction*> items = ListItemsOf(name);
        int n = 0;
        for (int i = 0; i < items.size(); ++i) {
            QAction* item = items[i];
            // The active window's item is hidden rather than removed. Every item keeps data i, the
            // DocWindows index, while n numbers only the visible items. With three windows and the
            // middle one active, items 0 and 2 show the first two prefixes.
            const bool listed = i < windows.size() && windows[i] != active;
            item->setVisible(listed);
            if (!listed) continue;
            item->setText(MenuItemPrefix(n++) + windows[i]->Caption());
            // A target without a document, or with a read-only one, stays listed but disabled.
            item->setEnabled(windows[i]->FragSet && !windows[i]->FragSet->ReadOnly);
        }
    }
}

void TMindtesMainForm::MovToWinItemClick(int tag)
{
    const QList<TMDIChild*> windows = DocWindows();
    TMDIChild* source = ActiveChild();
    if (tag < 0 || tag >= windows.size() || !source || !source->FragSet) return;
    TMDIChild* target = windows[tag];
    TFragSet* from = source->FragSet;
    TFragSet* to = target->FragSet;
    if (target == source || !to || to->ReadOnly || from->ReadOnly || from->SelFrags->isEmpty()) return;
    if (from->WaitsForRelease()) return; // the cut would free what the drag holds
    // The selection is cut into the buffer first, then pasted into the target, so the fragments
    // leave the source.
    from->CopyToBuffer(true);
    to->PasteFromBuffer(-1, -1);
    source->Invalidate();
    target->Invalidate();
    // ViewsDirty has the timer refresh the lists and views later.
    EnvData->ViewsDirty = true;
    if (!EnvData->ActivateDistWin) return;
    // The target's index equals tag here, so the same activation and refresh as the Window menu
    // are used.
    SelWinItemClick(static_cast<int>(windows.indexOf(target)));
    // The target then focuses the fragment nearest the pasted selection's centre.
    if (TFragment* centre = to->NearestToSelCenter()) to->FocusFragment(centre, true, -1, -1);
}
