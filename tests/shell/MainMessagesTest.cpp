#include "Main.h"

#include "AppEntry.h"
#include "ChildWin.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "MainShellFixture.h"
#include "RecordingDocHooks.h"
#include "SingleInstance.h"
#include "Usr_shell.h"
#include "inistore.h"

#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <atomic>
#include <limits>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class MainMessages : public MainShell {
protected:
    /** Drops the data on the active document window's sheet through the main window, as a drag would. */
    void DropOnSheet(const QMimeData& data)
    {
        QWidget* viewport = Form->ActiveChild()->viewport();
        const QPoint at = viewport->mapTo(Form, viewport->rect().center());
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form, &drop);
        EXPECT_TRUE(drop.isAccepted());
        Settle();
    }
    QString WriteImage(const QString& name)
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    /** The fragments of the document after the first skip ones. */
    static QList<TFragment*> Added(const TFragSet& doc, int skip)
    {
        return QList<TFragment*>(doc.Frags->cbegin() + skip, doc.Frags->cend());
    }
    /** Makes the main window the active window, so that the refresh timer acts. */
    void Activate()
    {
        QApplication::setActiveWindow(Form);
        Form->activateWindow();
        Settle();
        ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    }
};

/** Runs the second instance's side on a thread while this thread's event loop serves the first. */
bool RunSecondInstance(const QByteArray& path, const QString& commandLine)
{
    QEventLoop loop;
    std::atomic<bool> result{false};
    std::thread thread([&] {
        result = SendToRunningInstance(path, commandLine, {30000, 30000, 30000}) == EHandOver::Answered;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    thread.join();
    return result;
}

TEST_F(MainMessages, SecondInstanceHandsOverItsDocumentsButNotItsSwitches)
{
    const QString a = WriteDoc(u"a.MTD"_s, QString(), 1);
    QDir().mkpath(Dir.filePath(u"with blank"_s));
    const QString b = WriteDoc(u"with blank/b c.MTD"_s, QString(), 2);
    Start({});
    const QString ini = IniStore->FileName();

    TSingleInstance first;
    const QByteArray name = QFile::encodeName(Dir.filePath(u"instance"_s));
    ASSERT_TRUE(first.Listen(name));
    first.SetReceiver([this](const QString& commandLine) { Form->WMCopyData(commandLine); });

    // The second instance runs in another folder: names go over absolute, one quoted for its blank.
    const QString commandLine =
        HandOverCommandLine({u"a.MTD"_s, u"with blank/b c.MTD"_s, u"-I"_s + Dir.filePath(u"other.ini"_s)}, Dir.path());
    EXPECT_TRUE(commandLine.contains(u"\""_s + b + u"\""_s));
    ASSERT_TRUE(RunSecondInstance(name, commandLine));
    Settle();

    EXPECT_EQ(FileNames(), (QStringList{a, b}));
    EXPECT_EQ(IniStore->FileName(), ini);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(MainMessages, AHandOverBringsAMinimisedWindowBackAsItWas)
{
    Start({});
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        if (maximised)
            Form->showMaximized();
        else
            Form->showNormal();
        Settle();
        Form->showMinimized();
        Settle();
        ASSERT_TRUE(Form->isMinimized());

        Form->WMCopyData(QString());
        Settle();

        EXPECT_FALSE(Form->isMinimized());
        EXPECT_EQ(Form->isMaximized(), maximised);
    }
}

TEST_F(MainMessages, DroppedFilesBecomeImageFragmentsInOneUndoStep)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    const QString png1 = WriteImage(u"one.png"_s);
    const QString png2 = WriteImage(u"two.png"_s);
    Start({doc}, u"DropImgFile=1\r\nNewDropPos=0\r\nNewNoGroup=1\r\n"_s);
    TFragSet* target = Form->ActiveDoc();
    ASSERT_NE(target, nullptr);
    ASSERT_FALSE(target->Modified);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(png1), QUrl::fromLocalFile(png2)});
    DropOnSheet(data);

    const QList<TFragment*> added = Added(*target, 1);
    ASSERT_EQ(added.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(added[i]->Kind, fkImage);
        EXPECT_EQ(added[i]->TX, u"#画像"_s);
        EXPECT_EQ(added[i]->LK, i == 0 ? png1 : png2);
        EXPECT_EQ(added[i]->BG, TColor(0xFFFFFF));
        EXPECT_EQ(added[i]->Groups[0], 0);
        EXPECT_TRUE(added[i]->Shown);
        EXPECT_EQ(added[i]->ID, i + 1);
    }
    // Placed apart by their running index.
    EXPECT_EQ(added[1]->Rect.Left - added[0]->Rect.Left, 1);
    EXPECT_FALSE(added[0]->Bitmap.Empty());
    EXPECT_EQ(target->UndoCount, 1);
    EXPECT_TRUE(target->Modified);
    EXPECT_TRUE(DropItems->isEmpty());
    EXPECT_EQ(DropState, 1);

    // Undo takes the whole drop back in one step.
    target->Undo();
    EXPECT_EQ(target->Frags->Count(), 1);
}

TEST_F(MainMessages, DroppedFoldersAskForLinkFragmentsAndDocumentsOpen)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    const QString other = WriteDoc(u"other.MTD"_s, QString(), 1);
    QDir().mkpath(Dir.filePath(u"folder"_s));
    Start({doc}, u"DropImgFile=1\r\nNewDropPos=1\r\n"_s);
    TFragSet* target = Form->ActiveDoc();
    RecordingDocHooks hooks;

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Dir.filePath(u"folder"_s)), QUrl::fromLocalFile(other)});
    DropOnSheet(data);

    // The folder goes to the property dialog as the link of a new fragment at the pointer.
    ASSERT_EQ(hooks.PropRequests.size(), 1u);
    const TPropDlgRequest& request = hooks.PropRequests[0];
    EXPECT_EQ(request.Doc, target);
    EXPECT_TRUE(request.NewFrag);
    EXPECT_TRUE(request.LinkGiven);
    EXPECT_EQ(request.LinkText, Dir.filePath(u"folder"_s) + u"/"_s);
    EXPECT_TRUE(request.PosGiven);
    EXPECT_TRUE(request.GroupGiven);
    EXPECT_EQ(request.GroupNo, 0);
    // The document opens in a window of its own; nothing was made directly.
    EXPECT_EQ(FileNames(), (QStringList{doc, other}));
    EXPECT_EQ(target->UndoCount, 0);
    EXPECT_FALSE(target->Modified);
    EXPECT_TRUE(hooks.Calls.contains(u"RefreshGroupList"_s));
}

TEST_F(MainMessages, AlreadyLinkedDropAsksFirst)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    const QString notes = WriteFile(u"notes.txt"_s, "text");
    Start({doc}, u"NewDropPos=0\r\n"_s);
    Form->ActiveDoc()->Frags->at(0)->LK = notes;
    RecordingDocHooks hooks;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(notes)});

    Answers = {mrNo};
    DropOnSheet(data);
    EXPECT_EQ(Questions(), QStringList{u"["_s + notes + u"]はすでにリンクされています\nさらにリンク断片を作成しますか?"_s});
    EXPECT_TRUE(hooks.PropRequests.empty());
    Answers = {mrYes};
    DropOnSheet(data);
    ASSERT_EQ(hooks.PropRequests.size(), 1u);
    EXPECT_FALSE(hooks.PropRequests[0].PosGiven);
}

TEST_F(MainMessages, DroppedWebLinkBecomesALinkedCard)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    Start({doc}, u"NewDropPos=0\r\nNewNoGroup=1\r\n"_s);
    TFragSet* target = Form->ActiveDoc();
    EnvData->FrgWidth = 7;
    EnvData->FrgHeight = 2;

    QMimeData data;
    const QString moz = u"https://example.com/page\nExample page"_s;
    data.setData(u"text/x-moz-url"_s, QByteArray(reinterpret_cast<const char*>(moz.utf16()), moz.size() * 2));
    DropOnSheet(data);

    EXPECT_EQ(DropState, 4);
    const QList<TFragment*> added = Added(*target, 1);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0]->Kind, fkText);
    EXPECT_EQ(added[0]->TX, u"Example page"_s);
    EXPECT_EQ(added[0]->LK, u"https://example.com/page"_s);
    EXPECT_EQ(added[0]->WD, 7);
    EXPECT_EQ(added[0]->HI, 2);
    EXPECT_EQ(target->UndoCount, 1);
    EXPECT_TRUE(target->Modified);
}

TEST_F(MainMessages, DropsWithoutDocumentOnlyOpenDocuments)
{
    const QString other = WriteDoc(u"other.MTD"_s, QString(), 1);
    const QString png = WriteImage(u"one.png"_s);
    Start({});
    *DropItems = QStringList{png, other};
    DropState = 1;
    Form->DropReceived();
    EXPECT_EQ(FileNames(), QStringList{other});
    EXPECT_EQ(Form->ActiveDoc()->Frags->Count(), 1);

    // At forty windows a dropped document stops the drop with a warning.
    while (Form->DocWindows().size() < MaxDocWindows) Form->OpenDocWindow(UntitledName);
    *DropItems = QStringList{WriteDoc(u"third.MTD"_s, QString(), 1), png};
    Form->DropReceived();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, u"これ以上開けません"_s);
    EXPECT_EQ(Boxes[0].Caption, u"警告"_s);
    EXPECT_EQ(Form->ActiveDoc()->Frags->Count(), 0);
}

TEST_F(MainMessages, TimerRefreshesOnlyWhenIdleAndActive)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    Start({doc});
    Activate();
    RecordingDocHooks hooks;

    // Busy: the flags wait.
    EnvData->ViewsDirty = true;
    EnvData->ListDirty = true;
    EnvData->BusyCount = 1;
    Form->Timer1Timer();
    EXPECT_TRUE(hooks.Calls.isEmpty());
    EXPECT_TRUE(EnvData->ViewsDirty);

    EnvData->BusyCount = 0;
    Form->Timer1Timer();
    EXPECT_TRUE(hooks.Calls.contains(u"RefreshGroupList"_s));
    EXPECT_TRUE(hooks.Calls.contains(u"RefreshFragList(1)"_s));
    EXPECT_FALSE(EnvData->ViewsDirty);
    EXPECT_FALSE(EnvData->ListDirty);

    // Only the fragment list: rebuilt without force, the flag left to the list.
    hooks.Calls.clear();
    EnvData->ListDirty = true;
    Form->Timer1Timer();
    EXPECT_EQ(hooks.Calls, QStringList{u"RefreshFragList(0)"_s});
    EXPECT_TRUE(EnvData->ListDirty);

    // Nothing at all once the timer is off.
    hooks.Calls.clear();
    Form->Timer1->stop();
    Form->RefreshViews();
    EXPECT_TRUE(hooks.Calls.isEmpty());
}

TEST_F(MainMessages, OpeningPaintsTheSheetOnceAndTheRefreshTickDrawsOnlyChanges)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 3);
    const QString ini = WriteFile(u"Mindtes.INI"_s, "[General]\r\n");
    Form = new TMindtesMainForm(QStringList{u"-I"_s + ini, doc});
    // The ticks come by hand: the timer's own would come in any Settle() once the machine is slow
    // enough, and draw before the counts below are taken.
    Form->Timer1->setInterval(std::numeric_limits<int>::max());
    RecordingDocHooks hooks; // every painting of a sheet ends by asking the fragment list
    Form->show();
    Settle();
    Activate();
    ASSERT_TRUE(EnvData->ViewsDirty);
    Form->Timer1Timer(); // the views follow the new document; its sheet was drawn after the load
    EXPECT_EQ(hooks.Count(u"RefreshFragList(0)"_s), 1);
    EXPECT_GE(hooks.Count(u"RefreshGroupList"_s), 1);
    EXPECT_FALSE(EnvData->ViewsDirty);
    TMDIChild* w = Form->ActiveChild();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->BufferStale());

    // A change raised since then is drawn by the next tick; an immediate refresh always draws.
    w->FragSet->Frags->at(0)->TX = u"changed"_s;
    EnvData->ViewsDirty = true;
    Form->Timer1Timer();
    EXPECT_EQ(hooks.Count(u"RefreshFragList(0)"_s), 2);
    Form->RefreshViews();
    EXPECT_EQ(hooks.Count(u"RefreshFragList(0)"_s), 3);
    // Switching between the program's windows only follows with the views.
    EnvData->ViewsDirty.RaiseForSideViews();
    Form->Timer1Timer();
    EXPECT_EQ(hooks.Count(u"RefreshFragList(0)"_s), 3);
    // A sheet waiting for its repaint is repainted whole at once, and only once.
    w->Invalidate();
    Form->RefreshViews();
    EXPECT_FALSE(w->BufferStale());
    Settle();
    EXPECT_EQ(hooks.Count(u"RefreshFragList(0)"_s), 4);
}

TEST_F(MainMessages, WheelOverTheDocumentScrollsItBySteps)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    Start({doc}, u"WheelScrQty=24\r\nWheelShiftHorz=1\r\n"_s);
    TMDIChild* w = Form->ActiveChild();
    ASSERT_TRUE(w->verticalScrollBar()->isVisible());
    ASSERT_TRUE(w->horizontalScrollBar()->isVisible());
    auto turn = [&](QWidget* target, int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
        return QCoreApplication::sendEvent(target, &wheel);
    };
    struct Case {
        int Delta;
        Qt::KeyboardModifiers Mods;
        int H;
        int V;
    };
    const Case cases[] = {
        {-120, {}, 0, 24}, {-360, {}, 0, 48}, {120, {}, 0, 24},
        {-120, Qt::ShiftModifier, 24, 24}, {-120, Qt::ShiftModifier | Qt::ControlModifier, 24, 48},
    };
    for (const Case& c : cases) {
        turn(w->viewport(), c.Delta, c.Mods);
        EXPECT_EQ(w->HorzScrollBar.Position(), c.H) << c.Delta;
        EXPECT_EQ(w->VertScrollBar.Position(), c.V) << c.Delta;
    }
    // Elsewhere the wheel is left alone.
    turn(Form->GroupListBox, -120, Qt::KeyboardModifiers());
    EXPECT_EQ(w->VertScrollBar.Position(), 48);
}

TEST_F(MainMessages, BackAndForwardKeysAndButtonsWalkTheJumpHistory)
{
    const QString a = WriteDoc(u"a.MTD"_s, QString(), 2);
    const QString b = WriteDoc(u"b.MTD"_s, QString(), 1);
    Start({a, b});
    EnvData->JumpList = QStringList{a + u"#1"_s};
    EnvData->JumpIndex = 1;

    QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QCoreApplication::sendEvent(Form->ActiveChild()->viewport(), &back);
    EXPECT_EQ(Form->ActiveDoc()->FileName, a);
    EXPECT_EQ(Form->ActiveDoc()->JumpAnchor, u"1"_s);
    EXPECT_EQ(EnvData->JumpList, (QStringList{a + u"#1"_s, b}));
    EXPECT_EQ(EnvData->JumpIndex, 0);

    // Back at the start does nothing; the mouse's forward button goes on.
    QCoreApplication::sendEvent(Form, &back);
    EXPECT_EQ(EnvData->JumpIndex, 0);
    QMouseEvent forward(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::ForwardButton, Qt::ForwardButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(Form->ActiveChild()->viewport(), &forward);
    EXPECT_EQ(Form->ActiveDoc()->FileName, b);
    EXPECT_EQ(EnvData->JumpIndex, 1);

    QKeyEvent close(QEvent::KeyPress, Qt::Key_Close, Qt::NoModifier);
    QCoreApplication::sendEvent(Form, &close);
    Settle();
    EXPECT_EQ(FileNames(), QStringList{a});
}

} // namespace
