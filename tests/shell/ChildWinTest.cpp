/*
 * Checks the document window's own behaviour apart from the mouse tools. It covers the scroll
 * setup and clamped scrolling, automatic scrolling during drags, the save question on close and
 * its outcomes, and writing the kept scroll position. It also covers the save-name rule, the
 * destruction and repaint hooks, activation in an MDI area and closing at session end. The fixture
 * answers message boxes from the Answers queue while recording each box. The save dialog is
 * replaced by one that records the proposed name and returns ChosenName. Windows come from
 * MakeWindow and are closed through CloseAndSettle, which flushes deferred deletion so that
 * Window, a QPointer, shows whether the window is gone.
 */
#include "ChildWin.h"

#include "Envdata.h"
#include "Fragset.h"
#include "MessageBoxes.h"
#include "RecordingDocHooks.h"
#include "inistore.h"
#include "TestSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

/** Records the hook calls and notes the busy counter at the last map refresh. */
class MapHooks : public RecordingDocHooks {
public:
    // Keeps the base recording and also notes BusyCount at the moment of the refresh, or -1
    // without EnvData, so tests can tell whether the busy counter was raised around the refresh.
    void RefreshMap() override
    {
        RecordingDocHooks::RefreshMap();
        BusyAtMap = EnvData ? EnvData->BusyCount : -1;
    }
    int BusyAtMap = -1;
};

// One message box as shown: its kind, text and caption.
struct Box {
    TBoxKind Kind;
    QString Text;
    QString Caption;
};

/**
 * Settings on a temporary file, a 1200 x 900 default sheet, message boxes answered from a
 * queue (and recorded), the save dialog replaced, and document windows of 400 x 300 client
 * pixels without scroll bars.
 */
class ChildWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sheet is 1200 x 900, which CreationSetsUpTheSheet sees as scroll ranges of 1220 and
        // 920.
        ASSERT_TRUE(Settings.Create());
        EnvData->BusyCount = 0;
        EnvData->DefScrWidth = 1200;
        EnvData->DefScrHeight = 900;
        EnvData->Background = 0x00336699;
        EnvData->RestoreScrPos = false;
        // Every box is recorded. Boxes other than Yes/No/Cancel questions get mrOk, and questions
        // take the next queued answer; an unexpected question fails the test and is answered with
        // mrCancel.
        SetBoxResponder([this](TBoxKind kind, const QString& text, const QString& caption) {
            Boxes.push_back({kind, text, caption});
            if (kind != TBoxKind::YesNoCancel) return mrOk;
            EXPECT_FALSE(Answers.isEmpty()) << "unexpected question: " << text.toStdString();
            return Answers.isEmpty() ? mrCancel : Answers.takeFirst();
        });
        // Records the proposed name and returns ChosenName. An empty ChosenName leaves the
        // document unsaved, as CancelledSaveDialogKeepsTheWindowAndAsksAgain shows.
        TMDIChild::SetSaveNameChooser([this](QWidget*, const QString& proposed) {
            Proposed.append(proposed);
            return ChosenName;
        });
    }
    void TearDown() override
    {
        // Window is null when a test already closed it. The chooser and responder are cleared
        // because they capture this.
        delete Window.data();
        Host.reset();
        TMDIChild::SetSaveNameChooser({});
        SetBoxResponder({});
        Settings.Destroy();
    }

    /** A document window in a host widget, shown, with a 400 x 300 client area. */
    TMDIChild* MakeWindow()
    {
        // Each call makes a new host, and resetting the previous one deletes any window still
        // parented to it.
        Host = std::make_unique<QWidget>();
        Host->resize(800, 600);
        Window = new TMDIChild(Host.get());
        Window->setFrameShape(QFrame::NoFrame);
        Window->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Window->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Window->setGeometry(0, 0, 400, 300);
        Host->show();
        Settle();
        return Window;
    }
    /** A modified untitled document. */
    TMDIChild* MakeUntitledModified()
    {
        TMDIChild* w = MakeWindow();
        w->FragSet->Modified = true;
        return w;
    }
    /** A modified document named after a file in the temporary folder. */
    TMDIChild* MakeNamedModified(const QString& file = u"doc.MTD"_s)
    {
        TMDIChild* w = MakeWindow();
        w->FragSet->FileName = Settings.FilePath(file);
        w->FragSet->Modified = true;
        return w;
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        // Deferred deletions are sent explicitly because event processing alone may leave them
        // queued; afterwards a window that deleted itself on close is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    /** Closes the window and lets a deferred deletion happen; true when it closed. */
    bool CloseAndSettle(TMDIChild* w)
    {
        // close() returns false when the window refused to close, for example after Cancel or a
        // failed save.
        const bool closed = w->close();
        Settle();
        return closed;
    }
    QStringList Questions() const
    {
        // Only the Yes/No/Cancel boxes, which in these tests are the save questions.
        QStringList list;
        for (const Box& b : Boxes)
            if (b.Kind == TBoxKind::YesNoCancel) list.append(b.Text);
        return list;
    }
    int ErrorBoxes() const
    {
        return static_cast<int>(std::count_if(Boxes.begin(), Boxes.end(), [](const Box& b) { return b.Kind == TBoxKind::Error; }));
    }

    TestSettings Settings;
    MapHooks Hooks;
    std::unique_ptr<QWidget> Host;
    QPointer<TMDIChild> Window;
    QList<int> Answers;
    std::vector<Box> Boxes;
    QStringList Proposed;
    QString ChosenName;
};

TEST_F(ChildWinTest, CreationSetsUpTheSheet)
{
    TMDIChild* w = MakeWindow();
    EXPECT_EQ(w->objectName(), u"TMDIChild"_s);
    ASSERT_NE(w->FragSet, nullptr);
    EXPECT_EQ(w->FragSet->Owner, w);
    // Ranges are the 1200 x 900 sheet plus 20 in each direction. The client size matches the
    // frameless 400 x 300 geometry.
    EXPECT_EQ(w->HorzScrollBar.Range(), 1220);
    EXPECT_EQ(w->VertScrollBar.Range(), 920);
    EXPECT_EQ(w->Color(), TColor(0x00336699));
    EXPECT_EQ(w->HorzScrollBar.Increment(), 16);
    EXPECT_EQ(w->VertScrollBar.Increment(), 16);
    EXPECT_TRUE(w->HorzScrollBar.Tracking());
    EXPECT_TRUE(w->VertScrollBar.Tracking());
    EXPECT_EQ(w->ScrollTimer->interval(), 100);
    EXPECT_FALSE(w->ScrollTimer->isActive());
    EXPECT_FALSE(w->PopPosShape->Visible());
    EXPECT_FALSE(w->Banding);
    EXPECT_EQ(w->HintFrag, nullptr);
    EXPECT_EQ(w->ClientWidth(), 400);
    EXPECT_EQ(w->ClientHeight(), 300);
}

TEST_F(ChildWinTest, ScrollByClampsAndShiftsTheAnchors)
{
    // Maximum positions: 1220 - 400 = 820 and 920 - 300 = 620.
    struct Case {
        int startX, startY, dx, dy, wantX, wantY;
    };
    // In the fourth case 800 + 100 is clamped to 820, so only 20 was scrolled and DragStart moves
    // from 200 to 180. The anchor moves by the amount actually scrolled, not the amount asked.
    const Case cases[] = {
        {0, 0, 100, 50, 100, 50},    {100, 50, -30, -20, 70, 30}, {0, 0, -40, -10, 0, 0},
        {800, 600, 100, 100, 820, 620}, {10, 10, 0, 0, 10, 10},   {0, 0, 5000, 0, 820, 0},
    };
    TMDIChild* w = MakeWindow();
    for (const Case& c : cases) {
        w->HorzScrollBar.SetPosition(c.startX);
        w->VertScrollBar.SetPosition(c.startY);
        // Reset for each case so that the shift measured comes from one ScrollBy.
        w->DragStart = TPoint(200, 150);
        w->ScrollBy(c.dx, c.dy);
        const int sx = c.wantX - c.startX;
        const int sy = c.wantY - c.startY;
        EXPECT_EQ(w->HorzScrollBar.Position(), c.wantX) << c.startX << "+" << c.dx;
        EXPECT_EQ(w->VertScrollBar.Position(), c.wantY) << c.startY << "+" << c.dy;
        EXPECT_EQ(w->DragStart, TPoint(200 - sx, 150 - sy));
    }
}

TEST_F(ChildWinTest, AutoScrollOnlyWhileDraggingAndOutside)
{
    struct Case {
        bool dragging;
        TPoint pointer;
        int startX, startY, wantX, wantY;
    };
    // Each scroll continues the drag at the pointer; a pointer that was already beyond the
    // edge before the scroll makes that drag step scroll 16 more on its own.
    const Case cases[] = {
        {true, {400, 100}, 0, 0, 32, 0},    // right edge and beyond
        {true, {100, 300}, 0, 0, 0, 32},    // bottom
        {true, {450, 350}, 0, 0, 48, 48},   // both, well beyond
        {true, {0, 100}, 0, 0, 0, 0},       // left edge at position 0
        {true, {-5, -5}, 64, 64, 16, 16},   // left and top while above 0
        {true, {200, 150}, 64, 64, 64, 64}, // inside
        {false, {450, 350}, 0, 0, 0, 0},    // no drag
        {true, {450, 100}, 810, 0, 820, 0}, // stops at the end
    };
    TMDIChild* w = MakeWindow();
    // Started so each case can check that AutoScrollAt leaves the timer running, whether it
    // scrolled or not.
    w->ScrollTimer->start();
    for (const Case& c : cases) {
        w->FragSet->Dragging = c.dragging;
        w->FragSet->DragAnchor = c.pointer; // the last mouse-move of the drag
        w->HorzScrollBar.SetPosition(c.startX);
        w->VertScrollBar.SetPosition(c.startY);
        w->AutoScrollAt(c.pointer);
        EXPECT_EQ(w->HorzScrollBar.Position(), c.wantX) << c.pointer.x << "," << c.pointer.y;
        EXPECT_EQ(w->VertScrollBar.Position(), c.wantY) << c.pointer.x << "," << c.pointer.y;
        EXPECT_TRUE(w->ScrollTimer->isActive());
    }
}

TEST_F(ChildWinTest, ScrollingWithABandRedrawsTheBandAtThePointer)
{
    TMDIChild* w = MakeWindow();
    w->Banding = true;
    w->DragStart = TPoint(300, 200);
    w->BandRect = TRect(10, 10, 300, 200);
    // A band from (10, 10) to the drag start (300, 200) is drawn. After a 50-pixel scroll the
    // start moves to 250, and the band is rebuilt between that start and the cursor's client
    // position.
    w->DrawBand(w->BandRect);
    w->ScrollBy(50, 0);
    const QPoint p = w->ScreenToClient(QCursor::pos());
    EXPECT_EQ(w->DragStart, TPoint(250, 200));
    EXPECT_EQ(w->BandRect, TRect(std::min(250, p.x()), std::min(200, p.y()), std::max(250, p.x()), std::max(200, p.y())));
}

TEST_F(ChildWinTest, SavePromptAnswers)
{
    struct Case {
        int answer;
        bool wantClosed, wantSaved, wantHistory;
    };
    const Case cases[] = {
        {mrYes, true, true, true},
        {mrNo, true, false, true},
        {mrCancel, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case saves to its own file so a file written by the Yes case cannot satisfy the No
        // case's existence check.
        const QString file = u"doc%1.MTD"_s.arg(c.answer);
        TMDIChild* w = MakeNamedModified(file);
        const QString path = w->FragSet->FileName;
        // One answer per case. Boxes and history are reset so the counts below see only this
        // close.
        Answers = {c.answer};
        Boxes.clear();
        EnvData->FileHistory.clear();

        EXPECT_EQ(CloseAndSettle(w), c.wantClosed) << c.answer;
        EXPECT_EQ(Window.isNull(), c.wantClosed);
        EXPECT_EQ(QFileInfo::exists(path), c.wantSaved);
        EXPECT_EQ(EnvData->FileHistory.contains(path), c.wantHistory);
        ASSERT_EQ(Questions().size(), 1);
        EXPECT_EQ(Questions().constFirst(), u'[' + path + u"]変更内容を保存しますか"_s);
        EXPECT_EQ(Boxes.front().Caption, u"確認"_s);
        if (!c.wantClosed) {
            EXPECT_TRUE(w->FragSet->Modified);
            EXPECT_FALSE(w->FragSet->CloseNoAsk);
        }
        // Deletes the window that Cancel left open; a closed window is already null here.
        delete Window.data();
    }
}

TEST_F(ChildWinTest, UntitledYesSavesUnderTheChosenNameWithExtension)
{
    // An untitled document proposes the extension pattern. The name typed without an extension is
    // saved with .MTD added, and the name as typed is not created.
    TMDIChild* w = MakeUntitledModified();
    Answers = {mrYes};
    ChosenName = Settings.FilePath(u"notes"_s);

    EXPECT_TRUE(CloseAndSettle(w));
    EXPECT_EQ(Questions(), QStringList{u"[無題]変更内容を保存しますか"_s});
    EXPECT_EQ(Proposed, QStringList{u"*.MTD"_s});
    const QString saved = Settings.FilePath(u"notes.MTD"_s);
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_FALSE(QFileInfo::exists(ChosenName));
    EXPECT_EQ(EnvData->FileHistory.value(0), saved);
}

TEST_F(ChildWinTest, CancelledSaveDialogKeepsTheWindowAndAsksAgain)
{
    TMDIChild* w = MakeUntitledModified();
    // Yes opens the save dialog, which returns an empty name, so the first close fails with
    // nothing saved; the second close asks again, and No discards the changes.
    Answers = {mrYes, mrNo};
    ChosenName.clear();

    EXPECT_FALSE(CloseAndSettle(w));
    ASSERT_FALSE(Window.isNull());
    EXPECT_TRUE(w->FragSet->Modified);
    EXPECT_TRUE(w->FragSet->FileName.isEmpty());
    EXPECT_TRUE(EnvData->FileHistory.isEmpty());

    EXPECT_TRUE(CloseAndSettle(w));
    EXPECT_EQ(Questions().size(), 2);
    EXPECT_TRUE(EnvData->FileHistory.isEmpty());
}

TEST_F(ChildWinTest, FailedSaveKeepsTheWindowOpen)
{
    // A folder that does not exist cannot take the file.
    TMDIChild* w = MakeNamedModified(u"missing/doc.MTD"_s);
    // Yes tries to write into a folder that is not there. One error box appears, the window stays
    // open and modified, and no history entry is added.
    Answers = {mrYes};
    EXPECT_FALSE(CloseAndSettle(w));
    ASSERT_FALSE(Window.isNull());
    EXPECT_EQ(ErrorBoxes(), 1);
    EXPECT_TRUE(w->FragSet->Modified);
    EXPECT_TRUE(EnvData->FileHistory.isEmpty());

    // The user can still give up the changes.
    Answers = {mrNo};
    EXPECT_TRUE(CloseAndSettle(w));
}

TEST_F(ChildWinTest, FailedSaveOfAnUntitledDocumentLeavesItUntitled)
{
    TMDIChild* w = MakeUntitledModified();
    Answers = {mrYes};
    // The chosen name points into a folder that is not there; the failed save must not keep that
    // name as the document's file name.
    ChosenName = Settings.FilePath(u"missing/notes"_s);
    EXPECT_FALSE(CloseAndSettle(w));
    ASSERT_FALSE(Window.isNull());
    EXPECT_TRUE(w->FragSet->FileName.isEmpty());
    EXPECT_EQ(ErrorBoxes(), 1);
}

TEST_F(ChildWinTest, SaveOnCloseMarkSkipsTheQuestion)
{
    TMDIChild* w = MakeNamedModified();
    const QString path = w->FragSet->FileName;
    // CloseNoAsk saves straight to the file name without any question.
    w->FragSet->CloseNoAsk = true;
    EXPECT_TRUE(CloseAndSettle(w));
    EXPECT_TRUE(Questions().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(ChildWinTest, ReadOnlyAndUnmodifiedDocumentsCloseWithoutQuestion)
{
    struct Case {
        bool readOnly, modified;
    };
    // A read-only modified document and an unmodified one both close silently without writing the
    // file, yet each path enters the file history.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        TMDIChild* w = MakeWindow();
        const QString path = Settings.FilePath(u"plain.MTD"_s);
        w->FragSet->FileName = path;
        w->FragSet->ReadOnly = c.readOnly;
        w->FragSet->Modified = c.modified;
        EnvData->FileHistory.clear();
        EXPECT_TRUE(CloseAndSettle(w));
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(EnvData->FileHistory, QStringList{path});
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ChildWinTest, RestoredScrollPositionIsWrittenKeepingTheFileDate)
{
    EnvData->RestoreScrPos = true;
    TMDIChild* w = MakeWindow();
    const QString path = Settings.FilePath(u"pos.MTD"_s);
    ASSERT_TRUE(w->FragSet->SaveToFile(path, false));
    // An even second: the kept date has the two-second precision of a DOS date-time.
    const qint64 oldSecs = (QDateTime::currentSecsSinceEpoch() - 3 * 86400) / 2 * 2;
    const QDateTime old = QDateTime::fromSecsSinceEpoch(oldSecs);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The stored positions are zeroed and the window is scrolled to (50, 60), so the close must
    // write new values.
    w->FragSet->LastHPos = 0;
    w->FragSet->LastVPos = 0;
    w->HorzScrollBar.SetPosition(50);
    w->VertScrollBar.SetPosition(60);

    // Closing this unmodified named document with RestoreScrPos on rewrites the file with the
    // positions while keeping its modification time, compared to the second.
    EXPECT_TRUE(CloseAndSettle(w));
    EXPECT_TRUE(Boxes.empty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(u"LastHPos=50"_s));
    EXPECT_TRUE(text.contains(u"LastVPos=60"_s));
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), oldSecs);
}

TEST_F(ChildWinTest, UntitledScrolledDocumentIsNotSavedForItsPosition)
{
    EnvData->RestoreScrPos = true;
    TMDIChild* w = MakeWindow();
    // Without a file name there is nowhere to write the position, so the close shows no question
    // and no save dialog.
    w->HorzScrollBar.SetPosition(50);
    EXPECT_TRUE(CloseAndSettle(w));
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Proposed.isEmpty());
}

TEST_F(ChildWinTest, SaveNameGetsTheDocumentExtension)
{
    // The extension is added when the name has none or ends in a dot. A different extension is
    // kept, a dot in a folder name does not count, and a name starting with a dot gets .MTD
    // appended. Empty names and folder paths come back unchanged.
    const std::pair<QString, QString> cases[] = {
        {u"/tmp/notes"_s, u"/tmp/notes.MTD"_s},
        {u"/tmp/notes.MTD"_s, u"/tmp/notes.MTD"_s},
        {u"/tmp/notes.txt"_s, u"/tmp/notes.txt"_s},
        {u"/tmp/notes."_s, u"/tmp/notes.MTD"_s},
        {u"/tmp/.hidden"_s, u"/tmp/.hidden.MTD"_s},
        {u"/tmp/a.b/notes"_s, u"/tmp/a.b/notes.MTD"_s},
        {u"notes"_s, u"notes.MTD"_s},
        {QString(), QString()},
        {u"/tmp/"_s, u"/tmp/"_s},
    };
    for (const auto& [typed, want] : cases) EXPECT_EQ(FixDocSaveName(typed), want) << typed.toStdString();
}

TEST_F(ChildWinTest, DestructionFreesTheDocumentAndRefreshesTheMap)
{
    TMDIChild* w = MakeWindow();
    // Calls are cleared after creation so that only the destructor's refresh is counted; it must
    // see the busy counter at 0.
    Hooks.Calls.clear();
    delete w;
    EXPECT_EQ(Hooks.Count(u"RefreshMap"_s), 1);
    EXPECT_EQ(Hooks.BusyAtMap, 0);
    EXPECT_EQ(EnvData->BusyCount, 0);
}

TEST_F(ChildWinTest, RepaintRefreshesTheDocumentWhileBusy)
{
    TMDIChild* w = MakeWindow();
    Hooks.Calls.clear();
    w->Repaint();
    // The document's full repaint tells the map, with the busy counter raised around it.
    EXPECT_EQ(Hooks.Count(u"RefreshMap"_s), 1);
    EXPECT_GT(Hooks.BusyAtMap, 0);
    EXPECT_EQ(EnvData->BusyCount, 0);
    // The background 0x00336699 set in SetUp appears as red 0x99, green 0x66, blue 0x33, the
    // lowest byte being red.
    EXPECT_EQ(QColor(w->Buffer().pixel(5, 5)), QColor(0x99, 0x66, 0x33));
}

TEST_F(ChildWinTest, MouseUpHidesThePositionMarker)
{
    TMDIChild* w = MakeWindow();
    // A mouse release on the viewport hides the position marker even with no press before it.
    w->PopPosShape->SetVisible(true);
    QTest::mouseRelease(w->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(w->PopPosShape->Visible());
}

TEST_F(ChildWinTest, ActivationFollowsTheMdiArea)
{
    QMdiArea area;
    area.resize(800, 600);
    // Created without a parent and handed to the area, which owns them and deletes them with
    // itself.
    auto* a = new TMDIChild;
    auto* b = new TMDIChild;
    QMdiSubWindow* subA = area.addSubWindow(a);
    QMdiSubWindow* subB = area.addSubWindow(b);
    area.show();
    Settle();

    // Cleared so that the activation alone must set it. The active window runs its scroll timer
    // and the other does not.
    EnvData->ViewsDirty = false;
    area.setActiveSubWindow(subA);
    Settle();
    EXPECT_TRUE(a->ScrollTimer->isActive());
    EXPECT_FALSE(b->ScrollTimer->isActive());
    EXPECT_TRUE(EnvData->ViewsDirty);

    // Moving activation to b stops a's timer and hides a's position marker.
    a->PopPosShape->SetVisible(true);
    area.setActiveSubWindow(subB);
    Settle();
    EXPECT_FALSE(a->ScrollTimer->isActive());
    EXPECT_FALSE(a->PopPosShape->Visible());
    EXPECT_TRUE(b->ScrollTimer->isActive());
}

TEST_F(ChildWinTest, SessionEndStopsAtACancel)
{
    QMdiArea area;
    auto* first = new TMDIChild;
    auto* second = new TMDIChild;
    auto* third = new TMDIChild;
    for (TMDIChild* w : {first, second, third}) {
        w->FragSet->Modified = true;
        area.addSubWindow(w);
    }
    area.show();
    Settle();
    QPointer<TMDIChild> p1(first), p2(second), p3(third);

    // No closes the first window, and Cancel on the second stops the run with false. The third
    // window is not asked, or the empty queue would fail the test.
    Answers = {mrNo, mrCancel};
    EXPECT_FALSE(TMDIChild::CloseForSessionEnd({first, second, third}));
    Settle();
    EXPECT_TRUE(p1.isNull());
    EXPECT_FALSE(p2.isNull());
    EXPECT_FALSE(p3.isNull());
    EXPECT_EQ(area.subWindowList().size(), 2);

    Answers = {mrNo, mrNo};
    // The remaining two windows close with one No each, and the call returns true.
    EXPECT_TRUE(TMDIChild::CloseForSessionEnd({second, third}));
    Settle();
    EXPECT_TRUE(p2.isNull());
    EXPECT_TRUE(p3.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST(ChildWinHelpers, ToolCursorsAndShiftBits)
{
    // Cursor ids per tool, then the modifier bits: Shift 1, Alt 2, Control 4, combined by OR into
    // 7.
    EXPECT_EQ(ToolCursorId(TCanvasTool::Normal), 0);
    EXPECT_EQ(ToolCursorId(TCanvasTool::Group), 9);
    EXPECT_EQ(ToolCursorId(TCanvasTool::Line), 10);
    EXPECT_EQ(ToolCursorId(TCanvasTool::Brush), 11);
    EXPECT_EQ(ShiftStateOf(Qt::NoModifier), 0);
    EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier), 1);
    EXPECT_EQ(ShiftStateOf(Qt::AltModifier), 2);
    EXPECT_EQ(ShiftStateOf(Qt::ControlModifier), 4);
    EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
}

} // namespace
