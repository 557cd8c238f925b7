// The setting HideTitleMenu: a maximised main window without title bar and menu bar, its menus
// still at hand from the keyboard and at the top edge, and ordinary maximising without it.
#include "MainShellFixture.h"

#include "Envdata.h"
#include "Fragset.h"
#include "IdleUpdater.h"
#include "Main_titlemenu.h"
#include "inistore.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

class TitleMenu : public MainShell {
protected:
    void SetUp() override
    {
        MainShell::SetUp();
        Start({WriteDoc(u"a.MTD"_s, QString(), 1)});
        ASSERT_NE(Form, nullptr);
        ASSERT_EQ(Form->DocWindows().size(), 1);
        Sub = qobject_cast<QMdiSubWindow*>(Form->DocWindows()[0]->parentWidget());
        ASSERT_NE(Sub, nullptr);
        Sub->showMaximized();
        Settle();
    }

    void Maximise()
    {
        Form->showMaximized();
        Settle();
        Settle();
    }

    /** No title bar: the window and its native window are frameless, and not full screen, which
     * window managers stack above the window's own tool windows. */
    bool TitleBarHidden() const
    {
        const bool frameless = Form->windowFlags().testFlag(Qt::FramelessWindowHint);
        EXPECT_EQ(Form->windowHandle()->flags().testFlag(Qt::FramelessWindowHint), frameless)
            << "the native window follows";
        EXPECT_FALSE(Form->isFullScreen());
        return frameless;
    }

    QMdiSubWindow* Sub = nullptr;
};

TEST_F(TitleMenu, MaximisedWithTheSettingOnHidesTitleAndMenuBar)
{
    EnvData->HideTitleMenu = true;
    Maximise();
    EXPECT_TRUE(Form->isMaximized());
    EXPECT_TRUE(TitleBarHidden());
    EXPECT_FALSE(Form->TitleMenu->MenuBarShown());
    EXPECT_TRUE(Form->TitleMenu->Hidden());
    EXPECT_EQ(Sub->height(), Form->MdiArea->viewport()->height()) << "the maximised document window fills the area";

    // Remembered as maximised, with the bounds of the normal window.
    const QRect normal = Form->normalGeometry();
    EnvData->SaveFormPos(u"General"_s, Form);
    EXPECT_EQ(IniStore->ReadInteger(u"General"_s, u"WinState"_s, 0), 2);
    EXPECT_EQ(IniStore->ReadInteger(u"General"_s, u"WinWidth"_s, 0), normal.width());
    EXPECT_EQ(IniStore->ReadInteger(u"General"_s, u"WinHeight"_s, 0), normal.height());
    Settle(); // saving leaves the window in its normal state
    Maximise();
    ASSERT_TRUE(Form->TitleMenu->Hidden());

    // Restored by the window manager: an ordinary window again.
    Form->setWindowState(Qt::WindowNoState);
    Settle();
    Settle();
    EXPECT_FALSE(TitleBarHidden());
    EXPECT_FALSE(Form->isMaximized());
    EXPECT_TRUE(Form->TitleMenu->MenuBarShown());
}

TEST_F(TitleMenu, WithTheSettingOffMaximisingIsOrdinary)
{
    EnvData->HideTitleMenu = false;
    Maximise();
    EXPECT_TRUE(Form->isMaximized());
    EXPECT_FALSE(TitleBarHidden());
    EXPECT_TRUE(Form->TitleMenu->MenuBarShown());
    EXPECT_FALSE(Form->TitleMenu->Hidden());
}

TEST_F(TitleMenu, ChangingTheSettingAppliesAtOnce)
{
    EnvData->HideTitleMenu = false;
    Maximise();
    const int ordinaryTop = Form->MdiArea->mapTo(Form, QPoint(0, 0)).y();

    EnvData->HideTitleMenu = true;
    Form->OptionSetupApply();
    Settle();
    EXPECT_TRUE(Form->isMaximized());
    EXPECT_TRUE(TitleBarHidden());
    EXPECT_FALSE(Form->TitleMenu->MenuBarShown());
    EXPECT_LT(Form->MdiArea->mapTo(Form, QPoint(0, 0)).y(), ordinaryTop) << "the document area moves up";

    EnvData->HideTitleMenu = false;
    Form->OptionSetupApply();
    Settle();
    EXPECT_TRUE(Form->isMaximized()) << "still maximised, now ordinarily";
    EXPECT_FALSE(TitleBarHidden());
    EXPECT_TRUE(Form->TitleMenu->MenuBarShown());
    EXPECT_EQ(Form->MdiArea->mapTo(Form, QPoint(0, 0)).y(), ordinaryTop);
}

TEST_F(TitleMenu, MenusStayReachableFromTheKeyboard)
{
    EnvData->HideTitleMenu = true;
    Maximise();
    ASSERT_TRUE(Form->TitleMenu->Hidden());
    Form->activateWindow();
    Settle();

    // The commands' shortcuts work with the menu bar hidden.
    TAction* undo = Form->Action(u"EditUndo"_s);
    ASSERT_FALSE(undo->shortcut().isEmpty());
    Form->ActiveDoc()->PushUndo();
    Form->IdleUpdater->RunNow();
    QTest::keySequence(Form->DocWindows()[0], undo->shortcut());
    EXPECT_EQ(Form->ActiveDoc()->UndoCount, 0) << "undone";

    // Alt with a menu's letter opens that menu, and the bar shows above it.
    QMenu* opened = nullptr;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (opened) opened->close();
    });
    closer.start(0);
    QTest::keyClick(Form->DocWindows()[0], Qt::Key_E, Qt::AltModifier);
    Settle();
    EXPECT_EQ(opened, Form->Menu(u"Edit1"_s));
    EXPECT_TRUE(Form->TitleMenu->MenuBarShown());

    // Alt alone leads into the menu bar, which shows for it.
    QTest::keyClick(Form->menuBar(), Qt::Key_Escape); // the bar leaves its keyboard mode
    for (const bool hide : {false, true}) { // and folds again
        EnvData->HideTitleMenu = hide;
        Form->OptionSetupApply();
        Settle();
    }
    ASSERT_FALSE(Form->TitleMenu->MenuBarShown());
    ASSERT_EQ(Form->menuBar()->activeAction(), nullptr);
    QTest::keyPress(Form->DocWindows()[0], Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(Form->DocWindows()[0], Qt::Key_Alt);
    EXPECT_TRUE(Form->TitleMenu->MenuBarShown());
    EXPECT_EQ(Form->menuBar()->activeAction(), Form->Menu(u"File1"_s)->menuAction());
}

TEST(TitleMenuRule, TheHiddenMenuBarShowsAtTheTopEdgeAndWhileAMenuIsOpen)
{
    const QRect window(100, 0, 800, 600);
    const int bar = 24;
    struct Case {
        const char* what;
        QPoint pointer;
        bool shown, menuOpen, rested;
        bool want;
    };
    const Case cases[] = {
        {"resting on the top edge", {300, 0}, false, false, true, true},
        {"passing the top edge", {300, 0}, false, false, false, false},
        {"resting below the edge", {300, 5}, false, false, true, false},
        {"resting on the edge beside the window", {50, 0}, false, false, true, false},
        {"shown, pointer over the bar", {300, 20}, true, false, false, true},
        {"shown, pointer just below the bar", {300, bar + 4}, true, false, false, true},
        {"shown, pointer on the sheet", {300, 200}, true, false, false, false},
        {"a menu of the bar is open", {300, 400}, true, true, false, true},
        {"a menu opened from the keyboard", {300, 400}, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TTitleMenuHider::MenuBarShows(c.pointer, window, bar, c.shown, c.menuOpen, c.rested), c.want);
    }
}

} // namespace
