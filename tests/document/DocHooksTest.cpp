/*
 * Tests the DocHooks() access point. With nothing installed it returns a default that ignores
 * calls and answers false or -1. A RecordingDocHooks installs itself for as long as it lives, logs
 * each call as text and hands back preset answers. Installs nest, each fake bringing back the
 * hooks from before it when it goes. SetDocHooks swaps the current hooks and returns the previous
 * ones.
 */
#include "DocHooks.h"

#include "RecordingDocHooks.h"

#include <gtest/gtest.h>

namespace {

TEST(DocHooks, DefaultDoesNothingAndAnswersNone)
{
    TDocHooks& hooks = DocHooks();
    hooks.RefreshMap();
    hooks.RefreshFragList(true);
    hooks.RefreshGroupList();
    hooks.SelectInFragList(nullptr);
    hooks.SelectGroupInFragList(3);
    hooks.CloseInputMethod();
    EXPECT_FALSE(hooks.OpenDocument(QStringLiteral("a.mtd")));
    EXPECT_FALSE(hooks.OpenPropertyDialog(TPropDlgRequest()));
    // The default gives -1 for the group-list row and reports every window as not shown.
    EXPECT_EQ(hooks.CurrentGroupListRow(), -1);
    EXPECT_FALSE(hooks.GroupListVisible());
    TRect r(1, 2, 3, 4);
    EXPECT_FALSE(hooks.SearchWindowRect(r));
    EXPECT_FALSE(hooks.FragListWindowRect(r));
}

TEST(DocHooks, InstalledHooksReceiveCallsUntilRemoved)
{
    TDocHooks* before = &DocHooks();
    {
        RecordingDocHooks fake;
        // Constructing the fake is enough to install it.
        EXPECT_EQ(&DocHooks(), &fake);
        DocHooks().RefreshMap();
        DocHooks().RefreshFragList(false);
        DocHooks().SelectGroupInFragList(7);
        EXPECT_TRUE(DocHooks().OpenDocument(QStringLiteral("/tmp/b.mtd")));
        // Arguments are logged in the call text, with booleans as 0 or 1.
        EXPECT_EQ(fake.Calls, QStringList({QStringLiteral("RefreshMap"), QStringLiteral("RefreshFragList(0)"),
                                           QStringLiteral("SelectGroupInFragList(7)"),
                                           QStringLiteral("OpenDocument(/tmp/b.mtd)")}));
    }
    EXPECT_EQ(&DocHooks(), before);
}

TEST(DocHooks, NestedFakesRestoreInOrder)
{
    RecordingDocHooks outer;
    {
        RecordingDocHooks inner;
        DocHooks().RefreshGroupList();
        EXPECT_EQ(inner.Count(QStringLiteral("RefreshGroupList")), 1);
    }
    DocHooks().RefreshGroupList();
    EXPECT_EQ(outer.Count(QStringLiteral("RefreshGroupList")), 1);
}

TEST(DocHooks, FakeHandsBackRequestsAndAnswers)
{
    RecordingDocHooks fake;
    fake.PropertyDialogResult = false;
    fake.GroupListRow = 100;
    fake.GroupListShown = true;
    fake.SearchWindowShown = true;
    fake.SearchWindowBounds = TRect(10, 20, 300, 400);

    TPropDlgRequest request;
    request.NewFrag = true;
    request.PosGiven = true;
    request.PosX = 31;
    request.PosY = 41;
    request.GroupGiven = true;
    request.GroupNo = 2;
    request.GroupPath = {2, 5, -1, -1, -1, -1};
    // The fake returns PropertyDialogResult and keeps a copy of each request. Fields left unset,
    // such as MakePlate, read as false.
    EXPECT_FALSE(DocHooks().OpenPropertyDialog(request));
    ASSERT_EQ(fake.PropRequests.size(), 1u);
    EXPECT_EQ(fake.PropRequests[0].PosX, 31);
    EXPECT_EQ(fake.PropRequests[0].GroupPath[1], 5);
    EXPECT_FALSE(fake.PropRequests[0].MakePlate);

    EXPECT_EQ(DocHooks().CurrentGroupListRow(), 100);
    EXPECT_TRUE(DocHooks().GroupListVisible());
    TRect r;
    EXPECT_TRUE(DocHooks().SearchWindowRect(r));
    EXPECT_EQ(r, TRect(10, 20, 300, 400));
    // Only the search window was set as shown, so the list window still answers false.
    EXPECT_FALSE(DocHooks().FragListWindowRect(r));
}

TEST(DocHooks, SetDocHooksReturnsThePreviousHooks)
{
    RecordingDocHooks fake;
    // Setting null brings the default back, and DocHooks() no longer returns the fake. Putting the
    // fake back then returns null as the previous hooks.
    EXPECT_EQ(SetDocHooks(nullptr), &fake);
    EXPECT_NE(&DocHooks(), &fake);
    EXPECT_EQ(SetDocHooks(&fake), nullptr);
}

} // namespace
