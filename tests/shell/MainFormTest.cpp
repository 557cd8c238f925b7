/*
 * Tests the main window's command set against its design: the order and properties of its actions,
 * shortcuts read from and written to a settings file, the menus, popups and toolbars that point at
 * those actions, exclusive tool modes, idle-time enabling, status hints, startup arguments and
 * dropped files. One TMindtesMainForm is built per suite in SetUpTestSuite on a settings file
 * written into a temporary directory, so every MainForm test sees the state earlier tests left.
 * For that reason, tests that install handlers, choosers or document windows clear them again
 * before they return. ButtonImages runs without the form.
 */
#include "Main.h"

#include "ChildWin.h"
#include "Envdata.h"
#include "Fragset.h"
#include "Guard.h"
#include "IdleUpdater.h"
#include "Errors.h"
#include "ShellOpen.h"
#include "Usr_shell.h"
#include "inistore.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace {

// Every command of the main window, in the order of its action list.
const char* const ActionNames[] = {
    "FileNew", "FileOpen", "FileMerge", "FileSave", "FileSaveAs", "FileClose", "FileAllSaveEnd", "TextImport",
    "TextExport", "CsvExport", "TsvExport", "FilePrint", "FileImgOut", "FileExit1",
    "EditUndo", "EditRedo", "EditCut", "EditCopy", "EditPaste", "EditPasteEx", "EditNew", "EditNewClip", "EditDelete",
    "EditSelAll", "EditSelBgCol", "EditGather", "EditSpread", "EditStretch", "EditGrpStretch", "EditAway",
    "EditMovePos", "EditTrim", "EditFind", "EditPrevSel", "EditNextSel", "EditProperty",
    "GoJump", "GoBack", "GoForward", "GoHome",
    "ToolNrm", "ToolGruop", "ToolGLine", "ToolBrush", "ToolFindEx", "RubberLay",
    "ShowGrpLst", "ShowFrgGrid", "ShowMapViewer", "ShowNamePlate", "ShowLinkMark", "ShowGFrame", "ShowGLine",
    "ShowFLine", "ShowDivLine", "ShowPosGrid", "ShowStatusBar",
    "WindowTileH", "WindowTileV", "WindowCascade", "WindowArrange", "WindowActMax",
    "OptionSetup", "OptionIndividual",
    "HelpContents", "HelpHomePage", "HelpAbout",
    "ExMovTop", "ExMovBottom", "ExMovLeft", "ExMovRight", "ExMoveCenter", "ExCopyAnchor",
};

// Builds a QStringList from Latin-1 names so expected lists of object names can be written inline.
QStringList L(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names) list.append(QLatin1String(name));
    return list;
}

// Turns actions into their object names, writing an unnamed separator as "-" so expected lists
// show where separators fall; a separator that has a name keeps it.
QStringList Names(const QList<QAction*>& actions)
{
    QStringList names;
    for (const QAction* a : actions) names.append(a->isSeparator() && a->objectName().isEmpty() ? QStringLiteral("-") : a->objectName());
    return names;
}

/** One main window for the suite, on a settings file of its own. */
class MainForm : public ::testing::Test {
protected:
    // The settings file must exist before the form is built, because the form takes its path from
    // the -I argument. The application font is saved so TearDownTestSuite can put it back whatever
    // the form sets.
    static void SetUpTestSuite()
    {
        dir = std::make_unique<QTemporaryDir>();
        const QString ini = dir->filePath(QStringLiteral("Mindtes.INI"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Keys are the action name plus "Item". EditUndo is rebound to Ctrl+Y, EditCut gets an
        // empty value meaning no shortcut, and ToolGruop gets Shift+Ctrl+G; the shortcut test
        // checks these three cases.
        file.write("[ShortCut]\r\nEditUndoItem=Ctrl+Y\r\nEditCutItem=\r\nToolGruopItem=Shift+Ctrl+G\r\n");
        file.close();
        appFont = QApplication::font();
        // The two file arguments, one with surrounding spaces, come back from StartupFiles trimmed
        // and joined by a tab as "a.mtd\tb c.mtd".
        form = new TMindtesMainForm({QStringLiteral("-I") + ini, QStringLiteral("a.mtd"), QStringLiteral(" b c.mtd ")});
    }
    // The form is deleted before the temporary directory is removed, so its settings file still
    // exists while the form is torn down.
    static void TearDownTestSuite()
    {
        delete form;
        form = nullptr;
        dir.reset();
        QApplication::setFont(appFont);
    }
    // Clears the error reporter after each test, so a reporter lambda that captured a test's local
    // list is never called once that list is gone.
    void TearDown() override { SetErrorReporter({}); }

    // Gives null for an unknown name, which the design-order test relies on for "ToolGroup".
    static TAction* A(const char* name) { return form->Action(QLatin1String(name)); }

    static inline TMindtesMainForm* form = nullptr;
    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline QFont appFont;
};

// The list must match ActionNames exactly, and 73 is that array's length. "ToolGroup" must not
// resolve, while "ToolGruop" does. DispStatus lives in the second action list, not the first.
TEST_F(MainForm, EveryActionExistsOnceInDesignOrder)
{
    QStringList expected;
    for (const char* name : ActionNames) expected.append(QLatin1String(name));
    QStringList names;
    for (const TAction* a : form->ActionList1->Actions()) names.append(a->objectName());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.size(), 73);
    EXPECT_EQ(form->Action(QStringLiteral("ToolGroup")), nullptr);
    ASSERT_NE(form->ActionList2->Find(QStringLiteral("DispStatus")), nullptr);
}

// The status tip is the hint's text after '|', or the whole hint when it has no '|'. For example,
// FileExit1's hint "終了|アプリケーションを終了する" gives "アプリケーションを終了する", while FileNew's "新規作成" is kept whole.
// An image index of -1 means the action has no icon.
TEST_F(MainForm, ActionsCarryTheirDesignedProperties)
{
    struct TCase {
        const char* Name;
        const char16_t* Caption;
        int Image;
        const char16_t* Hint;
        const char16_t* Status;
        const char16_t* Category;
        int HelpContext;
    };
    const TCase cases[] = {
        {"FileNew", u"新規作成(&N)", 0, u"新規作成", u"新規作成", u"ファイル", 5},
        {"FileExit1", u"終了(&X)", -1, u"終了|アプリケーションを終了する", u"アプリケーションを終了する", u"ファイル", 5},
        {"EditCut", u"切り取り(&T)", 4, u"切り取り|選択中の断片を切り取ってｶｯﾄﾊﾞｯﾌｧへ(ﾃｷｽﾄはｸﾘｯﾌﾟﾎﾞｰﾄﾞへも)", u"選択中の断片を切り取ってｶｯﾄﾊﾞｯﾌｧへ(ﾃｷｽﾄはｸﾘｯﾌﾟﾎﾞｰﾄﾞへも)", u"編集", 6},
        {"EditMovePos", u"マウス位置に移動(&O)", -1, u"", u"", u"編集", 0},
        {"EditNextSel", u"後の選択断片へ", 17, u"一つ後の選択断片へ|一つ後の選択中断片を画面の中央へ持ってきます", u"一つ後の選択中断片を画面の中央へ持ってきます", u"編集", 6},
        {"GoHome", u"ホーム(&H)", 20, u"ホーム|ホームウィンドウを開きます", u"ホームウィンドウを開きます", u"ジャンプ", 7},
        {"ToolGruop", u"グループ化(&G)", 28, u"グループ化", u"グループ化", u"ツール", 8},
        {"ToolFindEx", u"拡張検索(&Q)", -1, u"", u"", u"ツール", 35},
        {"RubberLay", u"浮遊配置(&F)", -1, u"", u"", u"ツール", 37},
        {"ShowStatusBar", u"ステータスバー(&S)", -1, u"", u"", u"表示", 9},
        {"WindowCascade", u"重ねて表示(&C)", 26, u"", u"", u"ウィンドウ", 10},
        {"OptionIndividual", u"個別設定(&S)...", -1, u"", u"", u"オプション", 22},
        {"HelpContents", u"目次(&C)", 27, u"", u"", u"ヘルプ", 11},
        {"ExCopyAnchor", u"ファイル名#ID番号をコピー(&I)", -1, u"", u"", u"<その他>", 0},
    };
    for (const TCase& c : cases) {
        const TAction* a = A(c.Name);
        ASSERT_NE(a, nullptr) << c.Name;
        EXPECT_EQ(a->text(), QString::fromUtf16(c.Caption)) << c.Name;
        EXPECT_EQ(a->ImageIndex, c.Image) << c.Name;
        EXPECT_EQ(a->Hint(), QString::fromUtf16(c.Hint)) << c.Name;
        EXPECT_EQ(a->statusTip(), QString::fromUtf16(c.Status)) << c.Name;
        EXPECT_EQ(a->Category, QString::fromUtf16(c.Category)) << c.Name;
        EXPECT_EQ(a->HelpContext, c.HelpContext) << c.Name;
        EXPECT_EQ(a->icon().isNull(), c.Image < 0) << c.Name;
    }
    // An edge move's Tag equals its position in this list, from ExMovTop 0 to ExMoveCenter 4.
    const char* const moves[] = {"ExMovTop", "ExMovBottom", "ExMovLeft", "ExMovRight", "ExMoveCenter"};
    for (int tag = 0; tag < 5; ++tag) EXPECT_EQ(A(moves[tag])->Tag, tag);
}

// BtnImgIcon(index) must equal the resource :/icons/btnNN.svg, with the index padded to two digits
// (4 gives btn04.svg). Both size and pixels must match at 20x20 in normal, disabled and active
// modes, and a negative index yields a null icon.
TEST(ButtonImages, DrawTheirFilesInEveryMode)
{
    // Read when first drawn, not when the menus are made: the same pictures as the files give.
    for (const int index : {0, 4, 17, 28}) {
        const QIcon icon = BtnImgIcon(index);
        const QIcon file(QStringLiteral(":/icons/btn%1.svg").arg(index, 2, 10, QLatin1Char('0')));
        ASSERT_FALSE(icon.isNull()) << index;
        ASSERT_FALSE(file.isNull()) << index;
        EXPECT_EQ(icon.actualSize(QSize(20, 20)), file.actualSize(QSize(20, 20))) << index;
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
            const QImage drawn = icon.pixmap(QSize(20, 20), mode).toImage();
            EXPECT_FALSE(drawn.isNull()) << index;
            EXPECT_EQ(drawn, file.pixmap(QSize(20, 20), mode).toImage()) << index << " mode " << mode;
        }
    }
    EXPECT_TRUE(BtnImgIcon(-1).isNull());
}

TEST_F(MainForm, ShortCutsComeFromTheDesignAndTheSettings)
{
    // Read at the first showing; a missing key keeps the designed shortcut.
    form->ActionList1->LoadShortCuts(*IniStore, QStringLiteral("ShortCut"));
    EXPECT_EQ(A("EditUndo")->ShortCutText(), QStringLiteral("Ctrl+Y"));
    EXPECT_EQ(A("EditCut")->ShortCutText(), QString());
    EXPECT_EQ(A("EditCopy")->ShortCutText(), QStringLiteral("Ctrl+C"));
    EXPECT_EQ(A("EditPaste")->ShortCutText(), QStringLiteral("Ctrl+V"));
    EXPECT_EQ(A("ToolGruop")->ShortCutText(), QStringLiteral("Shift+Ctrl+G"));

    // Saving writes one line per action of the list, 73 in all, including an empty value for each
    // action without a shortcut.
    TIniStore out(dir->filePath(QStringLiteral("out.ini")));
    form->ActionList1->SaveShortCuts(out, QStringLiteral("ShortCut"));
    EXPECT_EQ(out.ReadString(QStringLiteral("ShortCut"), QStringLiteral("ToolGruopItem"), QStringLiteral("?")), QStringLiteral("Shift+Ctrl+G"));
    EXPECT_EQ(out.ReadString(QStringLiteral("ShortCut"), QStringLiteral("EditCopyItem"), QStringLiteral("?")), QStringLiteral("Ctrl+C"));
    QStringList lines;
    out.ReadSectionLines(QStringLiteral("ShortCut"), &lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("FileNewItem="))); // no shortcut is written as an empty value
    EXPECT_TRUE(lines.contains(QStringLiteral("EditCutItem=")));
    EXPECT_EQ(lines.size(), 73);
}

// Menu items are found by their own object names but resolve to the shared actions, so TABT1 is
// the TsvExport action and ToolGroupItem is ToolGruop.
TEST_F(MainForm, MenusPointToTheActions)
{
    EXPECT_EQ(form->Menu(QStringLiteral("File1"))->title(), QStringLiteral("ファイル(&F)"));
    EXPECT_EQ(form->Menu(QStringLiteral("Show1"))->title(), QStringLiteral("表示(&V)"));
    EXPECT_EQ(form->MenuItem(QStringLiteral("TABT1")), A("TsvExport"));
    EXPECT_EQ(form->MenuItem(QStringLiteral("ToolGroupItem")), A("ToolGruop"));
    EXPECT_EQ(form->MenuItem(QStringLiteral("OptionScrSizeItem")), A("OptionIndividual"));
    EXPECT_EQ(form->MenuItem(QStringLiteral("FileExitItem")), A("FileExit1"));
    EXPECT_EQ(Names(form->Menu(QStringLiteral("Go1"))->actions()),
              L({"GoJump", "GoBack", "GoForward", "GoHome", "G_s1", "GoListItem"}));
    EXPECT_EQ(Names(form->Menu(QStringLiteral("FileExportItem"))->actions()), L({"TextExport", "CsvExport", "TsvExport"}));
    EXPECT_EQ(Names(form->Menu(QStringLiteral("ShowToolBarItem"))->actions()),
              L({"ShowTool1Item", "ShowTool2Item", "ShowTool3Item"}));
    EXPECT_EQ(form->MenuItem(QStringLiteral("EditMoveToWinItem"))->text(), QStringLiteral("他ウィンドウへ移動(&V)"));
    // The edge moves have no menu item.
    for (QMenu* menu : form->findChildren<QMenu*>())
        EXPECT_FALSE(menu->actions().contains(A("ExMovTop"))) << qPrintable(menu->objectName());
}

// QMenu::actions includes separators, so the count of 29 for EditPopupMenu counts them too.
TEST_F(MainForm, PopupsListTheirItems)
{
    EXPECT_EQ(Names(form->EditPopupMenu2->actions()),
              L({"EditUndo", "EditRedo", "-", "EditCut", "EditCopy", "EditDelete", "-", "EditAway", "-",
                           "EditFind", "GoJump", "ExCopyAnchor", "-", "EditProperty"}));
    EXPECT_EQ(form->MenuItem(QStringLiteral("IDI2")), A("ExCopyAnchor"));
    EXPECT_EQ(form->MenuItem(QStringLiteral("PopMovePosItem")), A("EditMovePos"));
    EXPECT_EQ(form->EditPopupMenu->actions().size(), 29);
    EXPECT_NE(form->Menu(QStringLiteral("PopSelGroupItem")), nullptr);
    for (const char* name : {"GLinePopupMenu", "GFrmPopupMenu", "BrushPopupMenu", "BgColPopupMenu", "GlistPopupMenu"})
        EXPECT_NE(form->Menu(QLatin1String(name)), nullptr) << name;
}

// ToolBar2's count of 18 includes separators. widgetForAction returns the button made for an
// action, whose object name differs from the action's.
TEST_F(MainForm, ToolBarsHoldTheirButtons)
{
    EXPECT_EQ(form->ToolBar1->windowTitle(), QStringLiteral("標準"));
    EXPECT_EQ(form->ToolBar2->windowTitle(), QStringLiteral("断片操作"));
    EXPECT_EQ(form->ToolBar3->windowTitle(), QStringLiteral("モード切替"));
    EXPECT_EQ(Names(form->ToolBar1->actions()),
              L({"FileNew", "FileOpen", "FileSave", "-", "FilePrint", "-", "EditCut", "EditCopy", "EditPaste"}));
    EXPECT_EQ(form->ToolBar2->actions().size(), 18);
    EXPECT_EQ(form->ToolBar3->widgetForAction(A("ToolGruop"))->objectName(), QStringLiteral("EditGroupBtn"));
    EXPECT_EQ(form->ToolBar2->widgetForAction(A("EditGrpStretch"))->objectName(), QStringLiteral("EditGStretchBtn"));
    EXPECT_EQ(form->BrushPanel->toolTip(), QStringLiteral("背景塗り色"));
}

// Starting from ToolNrm gives a known state whatever earlier tests left; each later trigger must
// uncheck the mode checked before it.
TEST_F(MainForm, ToolModesAreExclusive)
{
    A("ToolNrm")->trigger();
    A("ToolGLine")->trigger();
    EXPECT_TRUE(A("ToolGLine")->isChecked());
    EXPECT_FALSE(A("ToolNrm")->isChecked());
    A("ToolGruop")->trigger();
    EXPECT_TRUE(A("ToolGruop")->isChecked());
    EXPECT_FALSE(A("ToolGLine")->isChecked());
}

// Every file dialog and the shell opener are replaced so no command blocks or launches anything. A
// 10 ms timer closes whatever modal widget is up, so a command that opens a modal loop still
// returns.
TEST_F(MainForm, EveryCommandRunsSafely)
{
    QStringList errors;
    SetErrorReporter([&](const QString& message) { errors.append(message); });
    // The file dialogs are answered with Cancel, modal boxes are closed, the browser stays shut.
    TMindtesMainForm::SetOpenNameChooser([](QWidget*) { return QString(); });
    TMDIChild::SetSaveNameChooser([](QWidget*, const QString&) { return QString(); });
    TMindtesMainForm::SetFileDialogChooser([](QWidget*, TMindtesMainForm::TFileDialogRequest&) { return QString(); });
    QStringList opened;
    SetShellOpener([&](const QString& target, const QString&) {
        opened.append(target);
        return true;
    });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(10);
    // FileExit1, whose hint says it ends the application, and FileAllSaveEnd are skipped so the
    // suite's shared form stays up.
    for (TAction* a : form->ActionList1->Actions())
        if (a->objectName() != QLatin1String("FileExit1") && a->objectName() != QLatin1String("FileAllSaveEnd")) a->trigger();
    closer.stop();
    // The defaults are restored before the checks, so later tests get the real choosers and
    // opener.
    SetShellOpener({});
    TMindtesMainForm::SetFileDialogChooser({});
    TMindtesMainForm::SetOpenNameChooser({});
    TMDIChild::SetSaveNameChooser({});
    EXPECT_TRUE(errors.isEmpty());
    // A modal loop ran the idle-time enabling, which disables the commands below without a document.
    A("EditPaste")->setEnabled(true);
    A("EditCopy")->setEnabled(true);

    // A failing command is stopped by the guard; the pre-handler sees every run first.
    QStringList seen;
    // The list's pre-handler returns true to mean a run is handled, and then the action's own
    // handler does not run. EditCopy returns true, so copyRan stays false. EditPaste returns
    // false, so its handler throws, and the guard passes "失敗" to the error reporter instead of
    // letting the exception escape.
    form->ActionList1->OnExecute = [&](TAction* a) {
        seen.append(a->objectName());
        return a->objectName() == QLatin1String("EditCopy");
    };
    A("EditPaste")->OnExecute = [] { throw EMindtesError(QStringLiteral("失敗")); };
    bool copyRan = false;
    A("EditCopy")->OnExecute = [&] { copyRan = true; };
    A("EditPaste")->setEnabled(true);
    A("EditCopy")->setEnabled(true);
    A("EditPaste")->trigger();
    A("EditCopy")->trigger();
    EXPECT_EQ(seen, L({"EditPaste", "EditCopy"}));
    EXPECT_EQ(errors, QStringList{QStringLiteral("失敗")});
    EXPECT_FALSE(copyRan);
    form->ActionList1->OnExecute = {};
    A("EditPaste")->OnExecute = {};
    A("EditCopy")->OnExecute = {};
}

// Five key presses only mark the updater pending; a single pass of the event loop then runs
// OnUpdate once.
TEST_F(MainForm, IdleUpdaterRunsOnceAfterABurstOfInput)
{
    int runs = 0;
    bool enable = false;
    A("EditFind")->OnUpdate = [&] {
        ++runs;
        A("EditFind")->setEnabled(enable);
    };
    // Any update already pending is drained first and the counter reset, so only the key burst is
    // counted.
    QCoreApplication::processEvents();
    runs = 0;
    for (int i = 0; i < 5; ++i) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(form, &key);
    }
    EXPECT_TRUE(form->IdleUpdater->Pending());
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(A("EditFind")->isEnabled());
    EXPECT_FALSE(form->IdleUpdater->Pending()); // what the update changed does not start it again

    enable = true;
    // Request marks the updater pending without any input, and the next pass applies the new
    // enable value.
    form->IdleUpdater->Request();
    QCoreApplication::processEvents();
    EXPECT_TRUE(A("EditFind")->isEnabled());
    A("EditFind")->OnUpdate = {};
}

// Panel 3 is the last status panel. It is cleared first so text left by an earlier test cannot
// satisfy the first check.
TEST_F(MainForm, HintsGoToTheLastStatusPanel)
{
    auto hint = [](const QString& text) {
        QStatusTipEvent tip(text);
        QCoreApplication::sendEvent(form, &tip);
    };
    // Without a document window hints are not shown at all.
    form->SetStatusText(3, QString());
    hint(QStringLiteral("新たに断片を作ります"));
    EXPECT_EQ(form->StatusText(3), QString());

    TMDIChild* w = form->OpenDocWindow(UntitledName);
    ASSERT_NE(w, nullptr);
    hint(QStringLiteral("新たに断片を作ります"));
    EXPECT_EQ(form->StatusText(3), QStringLiteral("新たに断片を作ります"));
    // While the relation-line tool draws, panel 3 keeps its state text.
    w->FragSet->LineMode = 2;
    hint(QStringLiteral("別のヒント"));
    EXPECT_EQ(form->StatusText(3), QStringLiteral("新たに断片を作ります"));
    w->FragSet->LineMode = 0;
    // Deleting the window's parent closes the document window, so later tests start without one.
    delete w->parentWidget();
}

// These values come from the arguments and settings file given in SetUpTestSuite.
TEST_F(MainForm, CommandLineNamesStartupFilesAndSettings)
{
    EXPECT_EQ(form->StartupFiles(), QStringLiteral("a.mtd\tb c.mtd"));
    EXPECT_EQ(IniStore->FileName(), dir->filePath(QStringLiteral("Mindtes.INI")));
    EXPECT_NE(EnvData, nullptr);
}

// The form is registered as the drop window. TakeDrop queues the dropped file in DropItems, and
// the queue is worked off on the next event-loop pass, after which it is empty and DropState is 1.
TEST_F(MainForm, DroppedItemsReachTheMainWindow)
{
    ASSERT_EQ(DropWindow, form);
    ASSERT_NE(DropItems, nullptr);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir->filePath(QStringLiteral("Mindtes.INI")))});
    ASSERT_TRUE(TakeDrop(&data));
    EXPECT_EQ(DropItems->size(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(DropItems->isEmpty());
    EXPECT_EQ(DropState, 1);
}

} // namespace
