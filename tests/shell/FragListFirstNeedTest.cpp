// The fragment list window is made at its first need: the start pays for it only when it is on
// the first screen; every way to it still reaches it.
#include "ActionList.h"
#include "Envdata.h"
#include "FrgGrid.h"
#include "Fraglist.h"
#include "Fragset.h"
#include "GroupList.h"
#include "IdleUpdater.h"
#include "SideViewsFixture.h"
#include "inistore.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

using FragListFirstNeed = SideViews;

/** The IDs the active document's list should show, in ID order. */
QList<int> ListedIds(const TFragSet& doc)
{
    QList<int> ids;
    for (const TFragment* f : std::as_const(*doc.Frags))
        if (IsFragListed(f)) ids.append(f->ID);
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<int> SortedRows()
{
    QList<int> rows = FragGrid->RowIds();
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_F(FragListFirstNeed, TheViewCommandMakesItAndItsCheckFollowsIt)
{
    StartViews(WriteIni(u"[General]\r\n"_s));
    TAction* showGrid = Form->Action(u"ShowFrgGrid"_s);
    auto offered = [&] {
        Form->IdleUpdater->RunNow();
        return std::pair(showGrid->isEnabled(), showGrid->isChecked());
    };
    // Offered, unchecked, and not made by asking whether it is shown.
    EXPECT_EQ(offered(), std::pair(true, false));
    EXPECT_FALSE(FragGrid);
    Form->GroupList->GlistPopupMenuPopup();
    EXPECT_TRUE(Form->GroupList->GListDockFlist->isEnabled());
    EXPECT_FALSE(FragGrid);

    Trigger("ShowFrgGrid");
    Settle();
    ASSERT_TRUE(FragGrid);
    EXPECT_TRUE(FragGrid->isVisible());
    EXPECT_EQ(FragGrid->windowTitle(), u"断片リスト"_s);
    // A tool window of the main window, as if made at the start.
    EXPECT_EQ(FragGrid->windowType(), Qt::Tool);
    EXPECT_EQ(FragGrid->parentWidget(), Form);
    ASSERT_TRUE(FragGrid->windowHandle());
    EXPECT_EQ(FragGrid->windowHandle()->transientParent(), Form->windowHandle());
    EXPECT_EQ(offered(), std::pair(true, true));

    Trigger("ShowFrgGrid");
    Settle();
    EXPECT_FALSE(FragGrid->isVisible());
    EXPECT_EQ(offered(), std::pair(true, false));
    Trigger("ShowFrgGrid");
    EXPECT_TRUE(FragGrid->isVisible());
}

TEST_F(FragListFirstNeed, DocumentsOfTheTimeBeforeItAreListedWhenItComes)
{
    StartViews(WriteIni(u"[General]\r\n"_s));
    TFragSet* first = NewDoc();
    ASSERT_TRUE(first);
    AddFrag(*first, u"a"_s, {1, -1, -1, -1, -1, -1});
    AddFrag(*first, u"b"_s, {0, -1, -1, -1, -1, -1});
    Refresh(*first);
    TFragSet* second = NewDoc();
    ASSERT_TRUE(second);
    AddFrag(*second, u"x"_s, {0, -1, -1, -1, -1, -1});
    Refresh(*second);
    // The second window goes; the first, active again, changes.
    second->Modified = false;
    Form->MdiArea->activeSubWindow()->close();
    Settle();
    ASSERT_EQ(Form->ActiveDoc(), first);
    AddFrag(*first, u"c"_s, {2, -1, -1, -1, -1, -1});
    AddFrag(*first, QString(), {0, -1, -1, -1, -1, -1}, fkJunction);
    Refresh(*first);
    EXPECT_FALSE(FragGrid);

    Trigger("ShowFrgGrid");
    Settle();
    ASSERT_TRUE(FragGrid);
    EXPECT_EQ(SortedRows(), ListedIds(*first));
    EXPECT_EQ(SortedRows().size(), 3);

    // From now on it follows the active document as ever.
    TFragSet* third = NewDoc();
    ASSERT_TRUE(third);
    AddFrag(*third, u"y"_s, {0, -1, -1, -1, -1, -1});
    Refresh(*third);
    EXPECT_EQ(SortedRows(), ListedIds(*third));
}

TEST_F(FragListFirstNeed, AnExitWithoutItLeavesItsKeysAsRead)
{
    const QString ini = WriteIni(u"[General]\r\n[FragList]\r\nWinLeft=31\r\nColWidth2=77\r\nSortMode=3\r\n"_s);
    // What the window itself writes: whether it was shown, its placement, its columns.
    QStringList keys{u"Visible"_s, u"WinLeft"_s, u"WinTop"_s, u"WinWidth"_s, u"WinHeight"_s, u"WinState"_s, u"SortMode"_s};
    for (int c = 0; c < FragGridColumns; ++c) keys.append(u"ColWidth%1"_s.arg(c));
    auto stored = [&] {
        const TIniStore store(ini);
        QStringList values;
        for (const QString& key : keys) values.append(key + u'=' + store.ReadString(u"FragList"_s, key, u"-"_s));
        return values;
    };
    const QStringList before = stored();
    StartViews(ini);
    EXPECT_FALSE(FragGrid);
    CloseViews();
    EXPECT_EQ(stored(), before);

    // Made once, it records that it was hidden, and where it was.
    StartViews(ini);
    Trigger("ShowFrgGrid");
    Settle();
    Trigger("ShowFrgGrid");
    CloseViews();
    const TIniStore after(ini);
    EXPECT_EQ(after.ReadString(u"FragList"_s, u"Visible"_s, u"-"_s), u"0"_s);
    EXPECT_NE(after.ReadString(u"FragList"_s, u"WinTop"_s, u"-"_s), u"-"_s);
    EXPECT_EQ(after.ReadInteger(u"FragList"_s, u"SortMode"_s, -1), 3);
    EXPECT_EQ(after.ReadInteger(u"FragList"_s, u"ColWidth2"_s, -1), 77);
}

TEST_F(FragListFirstNeed, AGroupListDockedInItAtExitIsThereAtTheNextStart)
{
    const QString ini = WriteIni(u"[General]\r\n"_s);
    StartViews(ini);
    Form->DockGroupListToFragList();
    Settle();
    CloseViews();

    // Shown with the list in it.
    StartViews(ini);
    ASSERT_TRUE(FragGrid);
    EXPECT_TRUE(FragGrid->isVisible());
    EXPECT_TRUE(Form->GroupListDockedIn(FragGrid));
    EXPECT_TRUE(Form->GroupListShown());
    EXPECT_EQ(FragGrid->windowTitle(), u"グループ／断片リスト"_s);
    ASSERT_TRUE(FragGrid->windowHandle());
    EXPECT_EQ(FragGrid->windowHandle()->transientParent(), Form->windowHandle());

    // Closed with the list in it: both stay hidden, and the list's command brings them back.
    FragGrid->close();
    CloseViews();
    StartViews(ini);
    ASSERT_TRUE(FragGrid);
    EXPECT_FALSE(FragGrid->isVisible());
    EXPECT_FALSE(Form->GroupListShown());
    Trigger("ShowGrpLst");
    Settle();
    EXPECT_TRUE(FragGrid->isVisible());
    EXPECT_TRUE(Form->GroupListDockedIn(FragGrid));
    EXPECT_TRUE(Form->GroupListShown());
}

TEST_F(FragListFirstNeed, TheGroupListIsDockedInItFromItsPopup)
{
    StartWithDoc();
    AddFrag(*Doc, u"a"_s, {1, -1, -1, -1, -1, -1});
    Refresh(*Doc);
    ASSERT_FALSE(FragGrid);
    Form->GroupList->GlistPopupMenuPopup();
    Form->GroupList->GListDockFlist->trigger();
    Settle();
    ASSERT_TRUE(FragGrid);
    EXPECT_TRUE(FragGrid->isVisible());
    EXPECT_TRUE(Form->GroupListDockedIn(FragGrid));
    EXPECT_EQ(FragGrid->RowIds(), QList<int>{0});
    EXPECT_EQ(EnvData->DockHost, FragGrid.data());
}

} // namespace
