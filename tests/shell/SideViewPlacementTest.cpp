/*
 * Drives the main window through the SideViews fixture to check where the group list dock and the
 * tool windows go, and how their places survive a restart. Each test writes a settings file with
 * WriteIni, starts the views from it, moves docks or windows, and calls Settle so that Qt finishes
 * its layout. It then either reads the file back after CloseViews or starts again from the same
 * file and compares geometry. The group list can be docked at an edge of the main window, docked
 * inside the fragment list window, floating or hidden, and each place must round-trip. Screen
 * checks compare frame geometry with the screen's available area.
 */
#include "ActionList.h"
#include "Envdata.h"
#include "FindEx.h"
#include "RubrLay.h"
#include "FrgGrid.h"
#include "GroupList.h"
#include "IdleUpdater.h"
#include "MapView.h"
#include "SideViewsFixture.h"
#include "inistore.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWindow>
#include <QListWidget>
#include <QToolBar>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using SideViewPlacement = SideViews;

/** The keys of section "GroupList" as the settings file holds them after an exit. */
struct TStoredPlace {
    // Each field holds the raw string, or "-" when the key was absent, so a test can tell a key
    // that was never written from one written with an empty or zero value.
    QString Visible, Floating, DockSite, Align, Width, Height;
};

TStoredPlace ReadPlace(const QString& ini)
{
    TIniStore store(ini);
    auto key = [&](const char* name) { return store.ReadString(u"GroupList"_s, QLatin1String(name), u"-"_s); };
    // These key names must match the ones the program writes, spelling included; otherwise the
    // field reads "-".
    return {key("Vislble"), key("Floating"), key("DockSite"), key("Align"), key("Width"), key("Height")};
}

TEST_F(SideViewPlacement, EveryPlaceIsWrittenAtExitAndRestoredAtTheNextStart)
{
    // Each case pairs a move of the list with the keys expected in the file after exit, and with a
    // check run after the next start.
    struct Case {
        const char* Name;
        std::function<void(TMindtesMainForm&)> Place;
        TStoredPlace Stored; // "-": not written
        std::function<void(TMindtesMainForm&)> Check;
    };
    // Builds the check shared by the four edge cases: the list is a shown, docked child of the
    // main window in the given area.
    auto inMain = [](Qt::DockWidgetArea area) {
        return [area](TMindtesMainForm& f) {
            EXPECT_EQ(f.GroupListDock->parentWidget(), &f);
            EXPECT_FALSE(f.GroupListDock->isFloating());
            EXPECT_EQ(f.dockWidgetArea(f.GroupListDock), area);
            EXPECT_TRUE(f.GroupListShown());
        };
    };
    // Align 1 to 4 are top, bottom, left and right. Only the size across the dock's edge is
    // written: Width for left and right, Height for top and bottom, with the other left "-". The
    // floating and hidden cases write no DockSite and no size, and keep Align 3 from the default
    // left dock.
    const Case cases[] = {
        {"left", [](TMindtesMainForm& f) { f.DockGroupList(3); }, {u"1"_s, u"0"_s, u"Main"_s, u"3"_s, u"150"_s, u"-"_s},
         inMain(Qt::LeftDockWidgetArea)},
        {"top", [](TMindtesMainForm& f) { f.DockGroupList(1); }, {u"1"_s, u"0"_s, u"Main"_s, u"1"_s, u"-"_s, u"150"_s},
         inMain(Qt::TopDockWidgetArea)},
        {"right", [](TMindtesMainForm& f) { f.DockGroupList(4); }, {u"1"_s, u"0"_s, u"Main"_s, u"4"_s, u"150"_s, u"-"_s},
         inMain(Qt::RightDockWidgetArea)},
        {"bottom", [](TMindtesMainForm& f) { f.DockGroupList(2); }, {u"1"_s, u"0"_s, u"Main"_s, u"2"_s, u"-"_s, u"150"_s},
         inMain(Qt::BottomDockWidgetArea)},
        {"fragment list", [](TMindtesMainForm& f) { f.DockGroupListToFragList(); },
         {u"1"_s, u"0"_s, u"FragList"_s, u"3"_s, u"150"_s, u"-"_s},
         [](TMindtesMainForm& f) {
             // Docked in the fragment list window, the dock becomes that window's child, and the
             // window's title changes to name both lists.
             EXPECT_EQ(f.GroupListDock->parentWidget(), FragGrid.data());
             EXPECT_TRUE(f.GroupListDockedIn(FragGrid));
             EXPECT_EQ(FragGrid->windowTitle(), u"グループ／断片リスト"_s);
             EXPECT_TRUE(f.GroupListDock->isVisible());
         }},
        {"floating", [](TMindtesMainForm& f) { f.FloatGroupList(); },
         {u"1"_s, u"1"_s, u"-"_s, u"3"_s, u"-"_s, u"-"_s},
         [](TMindtesMainForm& f) {
             EXPECT_TRUE(f.GroupListDock->isFloating());
             // The bounds set before exit must come back unchanged after the restart.
             EXPECT_EQ(f.GroupListDock->geometry(), QRect(50, 60, 220, 180));
         }},
        {"hidden", [](TMindtesMainForm& f) { f.GroupList->GListHideItem->trigger(); }, {u"0"_s, u"0"_s, u"-"_s, u"3"_s, u"-"_s, u"-"_s},
         [](TMindtesMainForm& f) { EXPECT_FALSE(f.GroupListShown()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a fresh settings file, so one case's stored place cannot carry into the
        // next.
        const QString ini = WriteIni(u"[General]\r\n"_s);
        StartViews(ini);
        // EnsureFragGrid makes the fragment list window when it is absent; it is shown first so
        // that the fragment list case has a window to dock into.
        EnsureFragGrid(*Form)->show();
        Settle();
        c.Place(*Form);
        Settle();
        // Sizes are set after placing because placing lays the dock out anew. A floating list gets
        // fixed bounds, and a docked one gets 150 pixels across its edge.
        if (Form->GroupListDock->isFloating()) {
            Form->GroupListDock->setGeometry(50, 60, 220, 180);
        } else if (Form->GroupListShown()) {
            // The host is either the main window or the fragment list window, and both are
            // QMainWindows. Inside the fragment list window the list counts as across, which
            // matches the Width that case expects.
            QMainWindow* host = qobject_cast<QMainWindow*>(Form->GroupListDock->parentWidget());
            const bool across = host != Form || Form->dockWidgetArea(Form->GroupListDock) == Qt::LeftDockWidgetArea ||
                                Form->dockWidgetArea(Form->GroupListDock) == Qt::RightDockWidgetArea;
            // For example, a top dock gets a height of 150, which must reach the file as
            // Height=150 with Width left "-".
            host->resizeDocks({Form->GroupListDock}, {150}, across ? Qt::Horizontal : Qt::Vertical);
        }
        Settle();
        // CloseViews is the exit that writes the settings read back below.
        CloseViews();

        const TStoredPlace stored = ReadPlace(ini);
        EXPECT_EQ(stored.Visible, c.Stored.Visible);
        EXPECT_EQ(stored.Floating, c.Stored.Floating);
        EXPECT_EQ(stored.DockSite, c.Stored.DockSite);
        EXPECT_EQ(stored.Align, c.Stored.Align);
        EXPECT_EQ(stored.Width, c.Stored.Width);
        EXPECT_EQ(stored.Height, c.Stored.Height);

        // Restarts from the same file, so that what was written is also shown to be read.
        StartViews(ini);
        EnsureFragGrid(*Form)->show();
        Settle();
        c.Check(*Form);
        // Only a shown, docked list has a size to compare. For a list inside the fragment list
        // window, the main window reports no dock area, which is neither top nor bottom, so its
        // width is compared.
        if (!Form->GroupListDock->isFloating() && Form->GroupListShown()) {
            const bool across = Form->dockWidgetArea(Form->GroupListDock) != Qt::TopDockWidgetArea &&
                                Form->dockWidgetArea(Form->GroupListDock) != Qt::BottomDockWidgetArea;
            EXPECT_EQ(across ? Form->GroupListDock->width() : Form->GroupListDock->height(), 150);
        }
        Forms.clear();
        delete Form;
        Form = nullptr;
    }
}

TEST_F(SideViewPlacement, ToolWindowsAreShownAgainAsTheyWereLeft)
{
    const QString ini = WriteIni(u"[General]\r\n"_s);
    // The map viewer is made and shown at start, while the fragment list window is not made until
    // asked for; a restart that shows it therefore proves its visibility was stored.
    StartViews(ini);
    // The map is shown by default, the fragment list not: it is not even made.
    EXPECT_TRUE(MapViewer->isVisible());
    EXPECT_FALSE(FragGrid);
    MapViewer->close();
    EnsureFragGrid(*Form)->show();
    CloseViews();
    StartViews(ini);
    EXPECT_FALSE(MapViewer->isVisible());
    EXPECT_TRUE(FragGrid->isVisible());
}

TEST_F(SideViewPlacement, AListDockedInAHiddenFragmentListNeverVanishes)
{
    StartViews(WriteIni(u"[General]\r\n"_s));
    TAction* showGroups = Form->Action(u"ShowGrpLst"_s);
    // Runs the idle update now, so that the action's enabled and checked states reflect the
    // current layout before they are read.
    auto offered = [&] {
        Form->IdleUpdater->RunNow();
        return std::pair(showGroups->isEnabled(), showGroups->isChecked());
    };
    // Docked there while the window is hidden: the window comes up with the list.
    ASSERT_FALSE(FragGrid);
    // Docking into a fragment list window that has not yet been made creates it and shows it.
    Form->DockGroupListToFragList();
    Settle();
    EXPECT_TRUE(FragGrid->isVisible());
    EXPECT_TRUE(Form->GroupListDock->isVisible());
    EXPECT_EQ(offered(), std::pair(true, true));

    // The window closed with the list in it: the View command offers the list again, unchecked,
    // and brings the window back with it, leaving the focus where it was.
    FragGrid->close();
    Settle();
    // Enabled but unchecked: the list still sits in the closed window, so the command can bring
    // the list back.
    EXPECT_EQ(offered(), std::pair(true, false));
    showGroups->trigger();
    Settle();
    EXPECT_TRUE(FragGrid->isVisible());
    EXPECT_TRUE(Form->GroupListDockedIn(FragGrid));
    EXPECT_TRUE(Form->GroupListDock->isVisible());
    EXPECT_EQ(offered(), std::pair(true, true));
    // A second trigger hides the list, because the command toggles.
    showGroups->trigger();
    EXPECT_FALSE(Form->GroupListShown());

    // Docked back in the main window, the list stays in it when the fragment list window goes.
    Form->DockGroupList(1);
    // Deleting the fragment list window must not take with it a list that is now docked in the
    // main window.
    delete FragGrid.data();
    EXPECT_EQ(Form->GroupListDock->parentWidget(), Form);
}

TEST_F(SideViewPlacement, MovingTheListKeepsTheActiveDocumentWindow)
{
    StartViews(WriteIni(u"[General]\r\n"_s));
    EnsureFragGrid(*Form)->show();
    // Three documents give a middle window, so an activation that drifts to either neighbour shows
    // up.
    for (int i = 0; i < 3; ++i) NewDoc();
    QMdiSubWindow* middle = Form->MdiArea->subWindowList().at(1);
    const std::pair<const char*, std::function<void()>> moves[] = {
        {"to the fragment list", [&] { Form->DockGroupListToFragList(); }},
        {"floating", [&] { Form->FloatGroupList(); }},
        {"to the top", [&] { Form->DockGroupList(1); }},
        {"to the fragment list again", [&] { Form->DockGroupListToFragList(); }},
        {"to the left", [&] { Form->DockGroupList(3); }},
    };
    for (const auto& [what, move] : moves) {
        // Each move starts from the same state, with the middle window active and the focus inside
        // the group list that is about to move.
        Form->MdiArea->setActiveSubWindow(middle);
        Form->activateWindow();
        Form->GroupListBox->setFocus();
        Settle();
        move();
        Settle();
        EXPECT_EQ(Form->MdiArea->activeSubWindow(), middle) << what;
    }
}

TEST_F(SideViewPlacement, SideWindowsAreToolWindowsOfTheMainWindow)
{
    // Above the program's own windows only: owned by the main window, never above the desktop,
    // so modal dialogs and other programs come in front of them.
    StartWithDoc();
    Form->Action(u"RubberLay"_s)->trigger();
    EnsureFragGrid(*Form)->show();
    Form->FindWindow()->show();
    Settle();
    ASSERT_TRUE(RubLayDlg);
    for (QWidget* window : {static_cast<QWidget*>(MapViewer.data()), static_cast<QWidget*>(FragGrid.data()),
                            static_cast<QWidget*>(FindExForm.data()), static_cast<QWidget*>(RubLayDlg.data())}) {
        SCOPED_TRACE(qPrintable(window->objectName()));
        // A Tool window with a transient parent stays above the main window only.
        // WindowStaysOnTopHint would raise it above other programs too.
        EXPECT_EQ(window->windowType(), Qt::Tool);
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(window->parentWidget(), Form);
        ASSERT_TRUE(window->windowHandle());
        EXPECT_EQ(window->windowHandle()->transientParent(), Form->windowHandle());
    }
    RubLayDlg->close();
}

TEST_F(SideViewPlacement, RememberedWindowsComeBackWhereTheyWereLeft)
{
    // Every remembered window, moved and sized, then five starts: each comes back where it was.
    const QString ini = WriteIni(u"[General]\r\n[GroupList]\r\nFloating=1\r\n"_s);
    StartViews(ini);
    EnsureFragGrid(*Form)->show();
    Form->FindWindow()->show();
    Settle();
    struct Place {
        // Each window is fetched through a function that reads its pointer anew, because every
        // start creates new window objects.
        QWidget* (*window)();
        QRect rect;
    };
    const Place places[] = {
        {[]() -> QWidget* { return MapViewer; }, QRect(31, 47, 150, 110)},
        {[]() -> QWidget* { return FragGrid; }, QRect(203, 61, 420, 260)},
        {[]() -> QWidget* { return FindExForm; }, QRect(97, 233, 500, 300)},
    };
    // The main window lower than a title bar's height: its frame stays on the screen.
    const QRect mainRect(13, 41, 760, 540), listRect(611, 333, 150, 230);
    Form->setGeometry(mainRect);
    for (const Place& p : places) p.window()->setGeometry(p.rect);
    ASSERT_TRUE(Form->GroupListDock->isFloating());
    Form->GroupListDock->setGeometry(listRect);
    Settle();
    // Five rounds catch drift: a place that shifts slightly on each save could pass after one
    // restart and fail after several.
    for (int start = 0; start < 5; ++start) {
        SCOPED_TRACE(start);
        CloseViews();
        StartViews(ini);
        Form->FindWindow()->show();
        Settle();
        EXPECT_EQ(Form->geometry(), mainRect);
        for (const Place& p : places) EXPECT_EQ(p.window()->geometry(), p.rect) << qPrintable(p.window()->objectName());
        EXPECT_EQ(Form->GroupListDock->geometry(), listRect);
    }
}

TEST_F(SideViewPlacement, EveryWindowComesUpWithItsWholeFrameOnTheScreen)
{
    // The fragment list, the overview map and a floating tool bar from settings that do not fit
    // the screen, and from settings that do: each comes up with its frame, title bar included,
    // wholly on the screen, the next start brings it back there, and settings that fitted are
    // written back as they were read.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The text of one column past screen.right(). It is used as FltRight, so the tool bar's stored
    // bounds reach the screen's right edge.
    const QString right = QString::number(screen.right() + 1);
    struct Case {
        const char* Name;
        QString Ini;
        // Fits marks settings that must be written back unchanged. Settings that do not fit are
        // corrected, so for them only the place shown is checked.
        bool Fits;
    } cases[] = {
        {"larger than the screen",
         u"[FragList]\r\nVisible=1\r\nWinLeft=0\r\nWinTop=0\r\nWinWidth=5000\r\nWinHeight=5000\r\n"
         u"[MapViewer]\r\nVisible=1\r\nWinLeft=-300\r\nWinTop=-200\r\nWinWidth=5000\r\nWinHeight=5000\r\n"
         u"[Tool1]\r\nFloating=1\r\nFltLeft=-50\r\nFltTop=-50\r\nFltRight=9000\r\nFltBottom=9000\r\n"_s,
         false},
        {"the screen's size, tool bar narrower than its least size at the right edge",
         u"[FragList]\r\nVisible=1\r\nWinLeft=%1\r\nWinTop=%2\r\nWinWidth=%3\r\nWinHeight=%4\r\n"
         u"[MapViewer]\r\nVisible=1\r\nWinLeft=%1\r\nWinTop=%2\r\nWinWidth=%3\r\nWinHeight=%4\r\n"
         u"[Tool1]\r\nFloating=1\r\nFltLeft=%5\r\nFltTop=100\r\nFltRight=%6\r\nFltBottom=110\r\n"_s.arg(screen.x())
             .arg(screen.y())
             .arg(screen.width())
             .arg(screen.height())
             .arg(screen.right() - 4)
             .arg(right),
         false},
        {"places that fit",
         u"[FragList]\r\nVisible=1\r\nWinLeft=203\r\nWinTop=61\r\nWinWidth=420\r\nWinHeight=260\r\n"
         u"[MapViewer]\r\nVisible=1\r\nWinLeft=31\r\nWinTop=47\r\nWinWidth=150\r\nWinHeight=110\r\n"
         u"[Tool1]\r\nFloating=1\r\nFltLeft=%1\r\nFltTop=300\r\nFltRight=%2\r\nFltBottom=340\r\n"_s.arg(screen.right() - 399)
             .arg(right),
         true},
    };
    // The keys compared before and after exit: the two tool windows store a left, a top and a
    // size, and the floating tool bar stores four edges.
    const std::pair<const char*, QStringList> sections[] = {
        {"FragList", {u"WinLeft"_s, u"WinTop"_s, u"WinWidth"_s, u"WinHeight"_s}},
        {"MapViewer", {u"WinLeft"_s, u"WinTop"_s, u"WinWidth"_s, u"WinHeight"_s}},
        {"Tool1", {u"FltLeft"_s, u"FltTop"_s, u"FltRight"_s, u"FltBottom"_s}},
    };
    auto stored = [&](const QString& ini) {
        TIniStore store(ini);
        QStringList values;
        for (const auto& [section, keys] : sections)
            for (const QString& key : keys) values << store.ReadString(QLatin1String(section), key, u"-"_s);
        return values;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString ini = WriteIni(u"[General]\r\nWinLeft=30\r\nWinTop=30\r\nWinWidth=500\r\nWinHeight=400\r\n"_s + c.Ini);
        const QStringList read = stored(ini);
        QList<QRect> shown;
        // There are two starts. The second must show the same geometry as the first, which proves
        // that the place the first start produced was written back.
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            StartViews(ini);
            Settle();
            ASSERT_TRUE(FragGrid);
            ASSERT_TRUE(Form->ToolBar1->isFloating());
            QList<QRect> now;
            for (QWidget* window : {static_cast<QWidget*>(FragGrid.data()), static_cast<QWidget*>(MapViewer.data()),
                                    static_cast<QWidget*>(Form->ToolBar1)}) {
                ASSERT_TRUE(window->isVisible());
                // The window handle's frame geometry includes the title bar and borders, which
                // widget geometry leaves out, so the containment check covers the whole frame.
                const QRect frame = window->windowHandle()->frameGeometry();
                EXPECT_TRUE(screen.contains(frame)) << qPrintable(window->objectName()) << " " << frame.x() << ","
                                                    << frame.y() << " " << frame.width() << "x" << frame.height();
                now << window->geometry();
            }
            if (start > 0) {
                EXPECT_EQ(now, shown);
            }
            shown = now;
            CloseViews();
            const QStringList written = stored(ini);
            // Places that fitted must be written back exactly as they were read; places that were
            // corrected only need to repeat on the next start.
            if (c.Fits) {
                EXPECT_EQ(written, read);
            }
        }
    }
}

TEST_F(SideViewPlacement, AFloatingListsExtremeBoundsAreHeldToTheScreen)
{
    // The bounds span the whole int range: FRight minus FLeft, for example, is 4294967295, which
    // does not fit an int. The list must still come up no larger than the screen.
    StartViews(WriteIni(u"[General]\r\n[GroupList]\r\nFloating=1\r\nFLeft=-2147483648\r\nFTop=-2147483648\r\n"
                        u"FRight=2147483647\r\nFBottom=2147483647\r\n"_s));
    ASSERT_TRUE(Form->GroupListDock->isFloating());
    const QRect screen = Form->screen()->availableGeometry();
    const QRect list = Form->GroupListDock->geometry();
    // The window system may push the frame back onto the screen; the size is the screen's at most.
    EXPECT_LE(list.width(), screen.width());
    EXPECT_LE(list.height(), screen.height());
    EXPECT_TRUE(screen.intersects(list));
    // Right and left the wrong way round: the list keeps its least size, wholly on the screen.
    Form->DockGroupList(3);
    // FLeft is now greater than FRight, giving a negative width. Floating the list again takes
    // these keys, and the list must keep at least its minimum size hint.
    IniStore->WriteInteger(u"GroupList"_s, u"FLeft"_s, 2147483647);
    IniStore->WriteInteger(u"GroupList"_s, u"FRight"_s, -2147483647);
    Form->FloatGroupList();
    Settle();
    const QRect narrow = Form->GroupListDock->geometry();
    EXPECT_GE(narrow.width(), Form->GroupListDock->minimumSizeHint().width());
    EXPECT_LE(narrow.right(), screen.right());
}

TEST_F(SideViewPlacement, TheFragmentListWindowGivesTheListBackWhenItGoes)
{
    StartViews(WriteIni(u"[General]\r\n"_s));
    Form->DockGroupListToFragList();
    delete FragGrid.data();
    ASSERT_EQ(Form->GroupListDock->parentWidget(), Form);
    // The list must still hold all the entries the fixture gave it after it comes back to the main
    // window.
    EXPECT_EQ(Form->GroupListBox->count(), 101);
}

TEST_F(SideViewPlacement, AListDraggedToAnotherEdgeIsRememberedThere)
{
    const QString ini = WriteIni(u"[General]\r\n"_s);
    StartViews(ini);
    // What Qt does when the user drops the dock at the right edge.
    Form->addDockWidget(Qt::RightDockWidgetArea, Form->GroupListDock);
    // Qt's own docking call must update EnvData->Align, here to 4 for right, so a dragged dock is
    // saved just like a menu choice.
    EXPECT_EQ(EnvData->Align, 4);
    CloseViews();
    EXPECT_EQ(ReadPlace(ini).Align, u"4"_s);
    StartViews(ini);
    EXPECT_EQ(Form->dockWidgetArea(Form->GroupListDock), Qt::RightDockWidgetArea);
}

TEST_F(SideViewPlacement, DraggingTheFloatingListBetweenWindows)
{
    StartViews(WriteIni(u"[General]\r\n"_s));
    Form->move(0, 0);
    EnsureFragGrid(*Form)->show();
    FragGrid->move(1200, 0);
    Settle();
    QDockWidget* dock = Form->GroupListDock;
    // The drop points come from the frames of two windows placed apart, at 0,0 and at 1200,0, plus
    // one point over neither of them.
    const QPoint overGrid = FragGrid->frameGeometry().center();
    const QPoint overMain = Form->frameGeometry().center();
    const QPoint elsewhere(1100, 900);

    // Floating from the main window, dropped on the fragment list window: docked there.
    Form->FloatGroupList();
    // GroupListDragEnded acts on where the drop ends; over the fragment list window, the list
    // docks there.
    Form->GroupListDragEnded(overGrid);
    EXPECT_TRUE(Form->GroupListDockedIn(FragGrid));
    EXPECT_EQ(FragGrid->windowTitle(), u"グループ／断片リスト"_s);

    // Floated out of it and dropped on the desktop: it floats there, owned by the main window.
    dock->setFloating(true);
    dock->setGeometry(1000, 700, 150, 250);
    Form->GroupListDragEnded(elsewhere);
    EXPECT_TRUE(dock->isFloating());
    EXPECT_EQ(dock->parentWidget(), Form);
    EXPECT_EQ(dock->geometry(), QRect(1000, 700, 150, 250));
    EXPECT_EQ(FragGrid->windowTitle(), u"断片リスト"_s);

    // Floated out of it and dropped on the main window: docked at the remembered edge.
    Form->DockGroupListToFragList();
    dock->setFloating(true);
    // Align is set to 4 so that docking on the right proves the remembered edge was used rather
    // than the default left.
    EnvData->Align = 4;
    Form->GroupListDragEnded(overMain);
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(Form->dockWidgetArea(dock), Qt::RightDockWidgetArea);
}

TEST_F(SideViewPlacement, AnInvisibleMapAlphaIsReadAsVisible)
{
    // 256 lies outside the range that MapAlpha keeps. It is read as 255, so the map shows opaque
    // rather than transparent.
    StartViews(WriteIni(u"[General]\r\nMapAlpha=256\r\n"_s));
    EXPECT_EQ(EnvData->MapAlpha, 255);
    EXPECT_GT(MapViewer->windowOpacity(), 0.9);
}

TEST_F(SideViewPlacement, WithoutSettingsTheListIsDockedLeftAndShown)
{
    StartViews(WriteIni(u"[General]\r\n"_s));
    EXPECT_TRUE(Form->GroupListShown());
    EXPECT_EQ(Form->dockWidgetArea(Form->GroupListDock), Qt::LeftDockWidgetArea);
    // Align 3 is the left edge, as the placement cases show.
    EXPECT_EQ(EnvData->Align, 3);
    EXPECT_EQ(Form->GroupListDock->windowTitle(), u"グループリスト"_s);
}

} // namespace
