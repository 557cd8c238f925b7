#include "Envdata.h"
#include "FrgGrid.h"
#include "GroupList.h"
#include "IdleUpdater.h"
#include "MapView.h"
#include "SideViewsFixture.h"
#include "inistore.h"

#include <QDockWidget>
#include <QListWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using SideViewPlacement = SideViews;

/** The keys of section "GroupList" as the settings file holds them after an exit. */
struct TStoredPlace {
    QString Visible, Floating, DockSite, Align, Width, Height;
};

TStoredPlace ReadPlace(const QString& ini)
{
    TIniStore store(ini);
    auto key = [&](const char* name) { return store.ReadString(u"GroupList"_s, QLatin1String(name), u"-"_s); };
    return {key("Vislble"), key("Floating"), key("DockSite"), key("Align"), key("Width"), key("Height")};
}

TEST_F(SideViewPlacement, EveryPlaceIsWrittenAtExitAndRestoredAtTheNextStart)
{
    struct Case {
        const char* Name;
        std::function<void(TMindtesMainForm&)> Place;
        TStoredPlace Stored; // "-": not written
        std::function<void(TMindtesMainForm&)> Check;
    };
    auto inMain = [](Qt::DockWidgetArea area) {
        return [area](TMindtesMainForm& f) {
            EXPECT_EQ(f.GroupListDock->parentWidget(), &f);
            EXPECT_FALSE(f.GroupListDock->isFloating());
            EXPECT_EQ(f.dockWidgetArea(f.GroupListDock), area);
            EXPECT_TRUE(f.GroupListShown());
        };
    };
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
             EXPECT_EQ(f.GroupListDock->parentWidget(), FragGrid.data());
             EXPECT_TRUE(f.GroupListDockedIn(FragGrid));
             EXPECT_EQ(FragGrid->windowTitle(), u"グループ／断片リスト"_s);
             EXPECT_TRUE(f.GroupListDock->isVisible());
         }},
        {"floating", [](TMindtesMainForm& f) { f.FloatGroupList(); },
         {u"1"_s, u"1"_s, u"-"_s, u"3"_s, u"-"_s, u"-"_s},
         [](TMindtesMainForm& f) {
             EXPECT_TRUE(f.GroupListDock->isFloating());
             EXPECT_EQ(f.GroupListDock->geometry(), QRect(50, 60, 220, 180));
         }},
        {"hidden", [](TMindtesMainForm& f) { f.GroupList->GListHideItem->trigger(); }, {u"0"_s, u"0"_s, u"-"_s, u"3"_s, u"-"_s, u"-"_s},
         [](TMindtesMainForm& f) { EXPECT_FALSE(f.GroupListShown()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString ini = WriteIni(u"[General]\r\n"_s);
        StartViews(ini);
        FragGrid->show();
        Settle();
        c.Place(*Form);
        Settle();
        if (Form->GroupListDock->isFloating()) {
            Form->GroupListDock->setGeometry(50, 60, 220, 180);
        } else if (Form->GroupListShown()) {
            QMainWindow* host = qobject_cast<QMainWindow*>(Form->GroupListDock->parentWidget());
            const bool across = host != Form || Form->dockWidgetArea(Form->GroupListDock) == Qt::LeftDockWidgetArea ||
                                Form->dockWidgetArea(Form->GroupListDock) == Qt::RightDockWidgetArea;
            host->resizeDocks({Form->GroupListDock}, {150}, across ? Qt::Horizontal : Qt::Vertical);
        }
        Settle();
        CloseViews();

        const TStoredPlace stored = ReadPlace(ini);
        EXPECT_EQ(stored.Visible, c.Stored.Visible);
        EXPECT_EQ(stored.Floating, c.Stored.Floating);
        EXPECT_EQ(stored.DockSite, c.Stored.DockSite);
        EXPECT_EQ(stored.Align, c.Stored.Align);
        EXPECT_EQ(stored.Width, c.Stored.Width);
        EXPECT_EQ(stored.Height, c.Stored.Height);

        StartViews(ini);
        FragGrid->show();
        Settle();
        c.Check(*Form);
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
    StartViews(ini);
    // The map is shown by default, the fragment list not.
    EXPECT_TRUE(MapViewer->isVisible());
    EXPECT_FALSE(FragGrid->isVisible());
    MapViewer->close();
    FragGrid->show();
    CloseViews();
    StartViews(ini);
    EXPECT_FALSE(MapViewer->isVisible());
    EXPECT_TRUE(FragGrid->isVisible());
}

TEST_F(SideViewPlacement, ShowingAListLastDockedInAHiddenFragmentListDocksItThere)
{
    StartViews(WriteIni(u"[General]\r\n"_s));
    Form->DockGroupListToFragList();
    ASSERT_FALSE(FragGrid->isVisible());
    Form->IdleUpdater->RunNow();
    // The list there cannot be seen: the View command is not offered.
    EXPECT_FALSE(Form->Action(u"ShowGrpLst"_s)->isEnabled());
    Form->ShowGrpLstExecute();
    EXPECT_FALSE(Form->GroupListShown());
    Form->ShowGrpLstExecute();
    EXPECT_TRUE(Form->GroupListShown());
    EXPECT_TRUE(Form->GroupListDockedIn(FragGrid));
    EXPECT_FALSE(Form->GroupListBox->hasFocus());
    // Docked back in the main window, the list stays in it when the fragment list window goes.
    Form->DockGroupList(1);
    Forms.clear();
    EXPECT_EQ(Form->GroupListDock->parentWidget(), Form);
}

TEST_F(SideViewPlacement, TheFragmentListWindowGivesTheListBackWhenItGoes)
{
    StartViews(WriteIni(u"[General]\r\n"_s));
    Form->DockGroupListToFragList();
    Forms.clear();
    ASSERT_EQ(Form->GroupListDock->parentWidget(), Form);
    EXPECT_EQ(Form->GroupListBox->count(), 101);
}

TEST_F(SideViewPlacement, AListDraggedToAnotherEdgeIsRememberedThere)
{
    const QString ini = WriteIni(u"[General]\r\n"_s);
    StartViews(ini);
    // What Qt does when the user drops the dock at the right edge.
    Form->addDockWidget(Qt::RightDockWidgetArea, Form->GroupListDock);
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
    FragGrid->show();
    FragGrid->move(1200, 0);
    Settle();
    QDockWidget* dock = Form->GroupListDock;
    const QPoint overGrid = FragGrid->frameGeometry().center();
    const QPoint overMain = Form->frameGeometry().center();
    const QPoint elsewhere(1100, 900);

    // Floating from the main window, dropped on the fragment list window: docked there.
    Form->FloatGroupList();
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
    EnvData->Align = 4;
    Form->GroupListDragEnded(overMain);
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(Form->dockWidgetArea(dock), Qt::RightDockWidgetArea);
}

TEST_F(SideViewPlacement, AnInvisibleMapAlphaIsReadAsVisible)
{
    StartViews(WriteIni(u"[General]\r\nMapAlpha=256\r\n"_s));
    EXPECT_EQ(EnvData->MapAlpha, 255);
    EXPECT_GT(MapViewer->windowOpacity(), 0.9);
}

TEST_F(SideViewPlacement, WithoutSettingsTheListIsDockedLeftAndShown)
{
    StartViews(WriteIni(u"[General]\r\n"_s));
    EXPECT_TRUE(Form->GroupListShown());
    EXPECT_EQ(Form->dockWidgetArea(Form->GroupListDock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(EnvData->Align, 3);
    EXPECT_EQ(Form->GroupListDock->windowTitle(), u"グループリスト"_s);
}

} // namespace
