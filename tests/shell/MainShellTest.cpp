/*
 * Drives the main window end to end through the MainShell fixture. It covers starting from
 * arguments and settings; opening, refusing and creating documents; the window limit; anchors; one
 * window per file; read failures; save prompts; the file commands; the active document under focus
 * changes; the property dialog; and the settings written on close. Each test builds the form with
 * Start, or directly when the settings file must be its own. It then checks the document windows,
 * the recorded message boxes and the bytes on disk. Queued Answers, OpenName and ChosenName supply
 * the user's replies.
 */
#include "Main.h"

#include "ChildWin.h"
#include "DocFileIO.h"
#include "Envdata.h"
#include "Errors.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "MessageBoxes.h"
#include "RecordingDocHooks.h"
#include "IdleUpdater.h"
#include "MainShellFixture.h"
#include "PropDlg.h"
#include "PropMemo.h"
#include "inistore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST_F(MainShell, CommandLineDocumentsOpenInOrderBeforeLastAndHomeFiles)
{
    const QString a = WriteDoc(u"a.MTD"_s, u"題名A"_s, 2);
    const QString b = WriteDoc(u"b c.MTD"_s, QString(), 1);
    const QString other = WriteDoc(u"other.MTD"_s, QString(), 1);
    // Both command-line documents open even though OpenLastFile and HomeWindow point to another
    // file, and that other file is not opened.
    Start({a, b}, u"OpenLastFile=1\r\nLastFile="_s + other + u"\r\nHomeWindow="_s + other + u"\r\n"_s);

    EXPECT_EQ(FileNames(), (QStringList{a, b}));
    // The title when the document has one, else the path.
    EXPECT_EQ(Captions(), (QStringList{u"題名A"_s, b}));
    EXPECT_EQ(Form->DocWindows()[0]->parentWidget()->windowTitle(), u"題名A"_s);
    EXPECT_EQ(Form->ActiveDoc(), Form->DocWindows()[1]->FragSet);
    EXPECT_EQ(Form->DocWindows()[0]->FragSet->Frags->Count(), 2);
    // Tags count from 1 in opening order, so the second window has 2.
    EXPECT_EQ(Form->DocWindows()[1]->Tag, 2);
    // The first showing has ended: not busy, the refresh timer runs.
    EXPECT_EQ(EnvData->BusyCount, 0);
    EXPECT_TRUE(Form->Timer1->isActive());
    EXPECT_EQ(Form->Timer1->interval(), 250);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(MainShell, WithoutCommandLineTheLastFileOrElseTheHomeDocumentOpens)
{
    const QString last = WriteDoc(u"last.MTD"_s, QString(), 1);
    const QString home = WriteDoc(u"home.MTD"_s, QString(), 1);
    struct Case {
        QString General;
        QStringList Expected;
        bool Maximized;
    };
    // Each case gives the settings text, the files expected to open and whether the document
    // window is maximised; only the second case sets HomWinMaximize.
    const Case cases[] = {
        {u"OpenLastFile=1\r\nLastFile="_s + last + u"\r\nHomeWindow="_s + home + u"\r\n"_s, {last}, false},
        {u"OpenLastFile=0\r\nLastFile="_s + last + u"\r\nHomeWindow="_s + home + u"\r\nHomWinMaximize=1\r\n"_s, {home}, true},
        {u"OpenLastFile=1\r\nHomeWindow="_s + home + u"\r\n"_s, {home}, false},
        // A missing last file that is not to be made leaves no window, and home is not tried.
        {u"OpenLastFile=1\r\nLastFile="_s + Dir.filePath(u"gone.MTD"_s) + u"\r\nHomeWindow="_s + home + u"\r\n"_s, {}, false},
    };
    for (const Case& c : cases) {
        // Only the missing-file case asks a question, and the queued No declines it. The queue is
        // assigned afresh each pass, so no answer is left over from the previous case.
        Answers = {mrNo};
        Start({}, c.General);
        EXPECT_EQ(FileNames(), c.Expected) << c.General.toStdString();
        if (!c.Expected.isEmpty()) {
            EXPECT_EQ(Form->DocWindows()[0]->parentWidget()->isMaximized(), c.Maximized);
        }
        // The form is deleted here so the next Start builds a fresh one on its own settings;
        // TearDown deletes only the last.
        delete Form;
        Form = nullptr;
    }
}

TEST_F(MainShell, UntitledWindowsStopAtForty)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    Start({});
    for (int i = 1; i <= MaxDocWindows; ++i) {
        TMDIChild* w = Form->OpenDocWindow(UntitledName);
        ASSERT_NE(w, nullptr) << i;
        EXPECT_EQ(w->Tag, i);
        EXPECT_EQ(w->Caption(), u"無題"_s);
        EXPECT_TRUE(w->FragSet->FileName.isEmpty());
    }
    // Beyond the limit nothing opens, silently; File/New says the same.
    EXPECT_EQ(Form->OpenDocWindow(UntitledName), nullptr);
    // At the limit an existing named file is refused too, and FileNew adds no window and shows no
    // box.
    EXPECT_EQ(Form->OpenDocWindow(doc), nullptr);
    Trigger("FileNew");
    EXPECT_EQ(Form->DocWindows().size(), MaxDocWindows);
    EXPECT_TRUE(Boxes.empty());

    // A window that closes makes room again.
    ASSERT_TRUE(Form->ActiveChild()->CloseWindow());
    EXPECT_NE(Form->OpenDocWindow(doc), nullptr);
}

TEST_F(MainShell, AnchorsJumpToFragments)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 3);
    Start({}, u"SelJumpFrg=1\r\n"_s);

    // With SelJumpFrg=1, the text after # becomes JumpAnchor and the card with that ID is the only
    // one selected.
    TMDIChild* w = Form->OpenDocWindow(doc + u"#1"_s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->FragSet->JumpAnchor, u"1"_s);
    ASSERT_EQ(w->FragSet->SelFrags->Count(), 1);
    EXPECT_EQ(w->FragSet->SelFrags->at(0)->ID, 1);

    // "#" alone names a fragment of the active document; the extension's case does not matter.
    EXPECT_EQ(Form->OpenDocWindow(u"#2"_s), w);
    EXPECT_EQ(w->FragSet->JumpAnchor, u"2"_s);
    QString upper = doc;
    // The name becomes doc.MTD#0 followed by a tab and a label. The anchor reads 0, so the text
    // after the tab is not part of it, and the open window is reused.
    upper.replace(u".MTD"_s, u".MTD#0\tlabel"_s);
    EXPECT_EQ(Form->OpenDocWindow(upper), w);
    EXPECT_EQ(w->FragSet->JumpAnchor, u"0"_s);
    EXPECT_EQ(Form->DocWindows().size(), 1);

    // An untitled active document has no file to jump in.
    Form->OpenDocWindow(UntitledName);
    // Opening a bare anchor returns null, without a box, when the active document is untitled.
    EXPECT_EQ(Form->OpenDocWindow(u"#1"_s), nullptr);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(MainShell, NamesThatAreNotDocumentsAreRefused)
{
    WriteFile(u"notes.txt"_s, "text");
    Start({});
    struct Case {
        QString Name;
        QString Warning;
    };
    // A .txt name and a path that runs through a folder named like a document each give one
    // warning that quotes the name as it was given.
    const Case cases[] = {
        {u"notes.txt"_s, u"[notes.txt]は断片ファイルではありません\n"_s},
        {Dir.filePath(u"folder.MTD/x"_s), u"["_s + Dir.filePath(u"folder.MTD/x"_s) + u"]は断片ファイルではありません\n"_s},
    };
    for (const Case& c : cases) {
        Boxes.clear();
        EXPECT_EQ(Form->OpenDocWindow(c.Name), nullptr);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Kind, TBoxKind::Warning);
        EXPECT_EQ(Boxes[0].Text, c.Warning);
        EXPECT_EQ(Boxes[0].Caption, u"警告"_s);
    }
    Boxes.clear();
    // An empty name returns null with no box and opens no window.
    EXPECT_EQ(Form->OpenDocWindow(QString()), nullptr);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Form->DocWindows().isEmpty());
}

TEST_F(MainShell, MissingFileIsMadeOnlyWhenTheUserSaysYes)
{
    Start({});
    const QString name = Dir.filePath(u"new.MTD"_s);
    Answers = {mrNo};
    // The queued No declines the question, so nothing opens.
    EXPECT_EQ(Form->OpenDocWindow(name), nullptr);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Kind, TBoxKind::YesNo);
    EXPECT_EQ(Boxes[0].Text, u"["_s + name + u"]は存在しません\n新たに作成しますか?"_s);
    EXPECT_EQ(Boxes[0].Caption, u"確認"_s);

    Answers = {mrYes};
    // After Yes the window holds an empty document under the absolute name given.
    TMDIChild* w = Form->OpenDocWindow(name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->FragSet->FileName, name);
    EXPECT_EQ(w->FragSet->Frags->Count(), 0);
    EXPECT_FALSE(QFile::exists(name)); // the first save writes it
}

TEST_F(MainShell, OneWindowPerFileWhateverItsName)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    ASSERT_TRUE(QFile::link(doc, Dir.filePath(u"link.MTD"_s)));
    Start({});
    // The relative names below resolve against the current folder, so it is set to the temporary
    // folder after Start.
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));

    TMDIChild* w = Form->OpenDocWindow(u"doc.MTD"_s);
    ASSERT_NE(w, nullptr);
    // The document keeps the absolute name.
    EXPECT_EQ(w->FragSet->FileName, doc);
    // The absolute, dot, parent-step and symbolic-link spellings all reach one file. Each returns
    // the open window without reading it again, which Modified staying true shows.
    for (const QString& same : {doc, u"./doc.MTD"_s, u"sub/../doc.MTD"_s, u"link.MTD"_s}) {
        // sub must exist for sub/../doc.MTD to lead to the file.
        QDir().mkpath(u"sub"_s);
        w->FragSet->Modified = true; // a second read would lose this
        EXPECT_EQ(Form->OpenDocWindow(same), w) << same.toStdString();
        EXPECT_TRUE(w->FragSet->Modified);
    }
    EXPECT_EQ(Form->DocWindows().size(), 1);

    // Names compare as the file system does: another case is another file.
    Answers = {mrNo};
    EXPECT_EQ(Form->OpenDocWindow(u"DOC.MTD"_s), nullptr);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Kind, TBoxKind::YesNo);
    w->FragSet->Modified = false;
}

TEST_F(MainShell, DocumentThatFailsToReadIsReportedAndNotKept)
{
    const QString bad = WriteDoc(u"bad.MTD"_s, QString(), 3);
    const QString good = WriteDoc(u"good.MTD"_s, QString(), 1);
    const QByteArray original = ReadBytes(bad);
    bool armed = true;
    // The hook throws once, the first time it is called with 8. armed then stops it, so every
    // later read, including the second read of bad, succeeds.
    SetReadFaultHook([&](qsizetype line) {
        if (armed && line == 8) {
            armed = false;
            throw EMindtesError(u"読み込みに失敗しました"_s);
        }
    });
    Start({bad, good});

    // The broken one reports and goes; the next name still opens.
    EXPECT_EQ(FileNames(), QStringList{good});
    ASSERT_EQ(ErrorTexts(), QStringList{u"読み込みに失敗しました"_s});
    EXPECT_EQ(Boxes[0].Caption, u"エラー"_s);
    // The failed read leaves the file's bytes as they were and asks no save question.
    EXPECT_EQ(ReadBytes(bad), original);
    EXPECT_TRUE(Questions().isEmpty());

    // Read again in full, it opens in a window of its own.
    TMDIChild* w = Form->OpenDocWindow(bad);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->FragSet->Frags->Count(), 3);
}

TEST_F(MainShell, ClosingAModifiedWindowFollowsTheSavePrompt)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    const QByteArray original = ReadBytes(doc);
    Start({});
    struct Case {
        int Answer;
        bool Closed;
        bool Saved;
    };
    // Cancel keeps the window and the file as they are, No closes without writing, and Yes writes
    // the changed document and then closes.
    const Case cases[] = {{mrCancel, false, false}, {mrNo, true, false}, {mrYes, true, true}};
    for (const Case& c : cases) {
        TMDIChild* w = Form->OpenDocWindow(doc);
        ASSERT_NE(w, nullptr);
        // The changed title is the marker looked for in the file's bytes to tell whether a save
        // happened.
        w->FragSet->DataTitle = u"変更"_s;
        w->FragSet->Modified = true;
        Answers = {c.Answer};
        Boxes.clear();
        Trigger("FileClose");
        Settle();
        EXPECT_EQ(Questions(), QStringList{u"["_s + doc + u"]変更内容を保存しますか"_s});
        EXPECT_EQ(Form->DocWindows().isEmpty(), c.Closed) << c.Answer;
        EXPECT_EQ(ReadBytes(doc).contains(u"変更"_s.toUtf8()), c.Saved) << c.Answer;
        if (!c.Saved) {
            EXPECT_EQ(ReadBytes(doc), original);
        }
        if (c.Closed) {
            // A named document that closes goes to the front of the recent files.
            EXPECT_EQ(EnvData->FileHistory.value(0), doc);
        }
        if (!c.Closed) {
            // A window left open by Cancel is marked unmodified and closed, so the next case reads
            // the file afresh.
            w->FragSet->Modified = false;
            w->CloseWindow();
        }
        Settle();
    }
}

TEST_F(MainShell, FileCommandsOpenAndSave)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    Start({});
    OpenName = doc;
    Trigger("FileOpen");
    ASSERT_EQ(FileNames(), QStringList{doc});

    // Save writes the named document; Save on an untitled one asks for a name.
    Form->ActiveDoc()->DataTitle = u"保存済み"_s;
    Form->ActiveDoc()->Modified = true;
    Trigger("FileSave");
    EXPECT_TRUE(ReadBytes(doc).contains(u"保存済み"_s.toUtf8()));
    EXPECT_FALSE(Form->ActiveDoc()->Modified);
    // Status panel 3 reports the saved path.
    EXPECT_EQ(Form->StatusText(3), doc + u" を保存しました"_s);

    Trigger("FileNew");
    ChosenName = Dir.filePath(u"named"_s);
    Form->ActiveDoc()->Modified = true; // Save is offered for a changed document only
    Trigger("FileSave");
    // The save dialog is given an empty proposed name for an untitled document, and .MTD is added
    // to the name chosen.
    EXPECT_EQ(Proposed, QStringList{QString()});
    EXPECT_EQ(Form->ActiveDoc()->FileName, ChosenName + u".MTD"_s);
    EXPECT_EQ(Form->ActiveChild()->Caption(), ChosenName + u".MTD"_s);
    EXPECT_TRUE(QFile::exists(ChosenName + u".MTD"_s));

    // A closed named document enters the recent files, which open it again.
    Trigger("FileClose");
    Settle();
    ASSERT_EQ(EnvData->FileHistory.value(0), ChosenName + u".MTD"_s);
    // File1Click runs first, as opening the File menu would, and leaves the recent-files item
    // enabled before its first entry is clicked.
    Form->File1Click();
    EXPECT_TRUE(Form->MenuItem(u"FileHistoryItem"_s)->isEnabled());
    Form->FileHstItemClick(0);
    EXPECT_EQ(Form->ActiveDoc()->FileName, ChosenName + u".MTD"_s);
}

TEST_F(MainShell, ActiveDocumentStaysWhileAToolWindowHasTheFocus)
{
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    Start({doc});
    TFragSet* active = Form->ActiveDoc();
    ASSERT_NE(active, nullptr);
    QWidget tool(nullptr, Qt::Tool);
    tool.show();
    // A separate tool window that takes activation must not change which document is active.
    QApplication::setActiveWindow(&tool);
    tool.activateWindow();
    Settle();
    EXPECT_EQ(Form->ActiveDoc(), active);

    // While the window is being destroyed its document is already gone: null, not a dangling one.
    TFragSet* seen = active;
    // The spy's RefreshMap captures what ActiveDoc returns at the moment the map is refreshed
    // during the child's deletion.
    struct TSpy : RecordingDocHooks {
        std::function<void()> OnMap;
        void RefreshMap() override { OnMap(); }
    } spy;
    spy.OnMap = [&] { seen = Form->ActiveDoc(); };
    delete Form->ActiveChild();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(Form->ActiveDoc(), nullptr);
}

} // namespace

TEST_F(MainShell, NewAndPropertyCommandsRunThePropertyDialogOnTheActiveDocument)
{
    Start({});
    TMDIChild* w = Form->OpenDocWindow(UntitledName);
    ASSERT_NE(w, nullptr);
    // The dialog is modal: answer it from the event loop it runs.
    auto answerWith = [](const QString& text) {
        // A zero-delay timer fires inside the dialog's own event loop, once FrgPropDlg exists. It
        // sets the memo text and presses OK.
        QTimer::singleShot(0, [text] {
            ASSERT_NE(FrgPropDlg, nullptr);
            FrgPropDlg->Memo1->SetText(text);
            FrgPropDlg->OkBtn->click();
        });
    };
    answerWith(u"新しい断片"_s);
    Form->IdleUpdater->RunNow();
    Trigger("EditNew");
    ASSERT_EQ(w->FragSet->Frags->size(), 1);
    TFragment* frag = w->FragSet->Frags->first();
    EXPECT_EQ(frag->TX, u"新しい断片"_s);
    EXPECT_TRUE(w->FragSet->Modified);
    // The new card counts as one undoable step.
    EXPECT_EQ(w->FragSet->UndoCount, 1);

    // Every card is selected, so EditProperty acts on the single card.
    w->FragSet->SelectAll(true);
    answerWith(u"変えた"_s);
    Form->IdleUpdater->RunNow();
    Trigger("EditProperty");
    EXPECT_EQ(w->FragSet->Frags->first()->TX, u"変えた"_s);

    // Undo through the command brings back the first text.
    Form->IdleUpdater->RunNow();
    Trigger("EditUndo");
    EXPECT_EQ(w->FragSet->Frags->first()->TX, u"新しい断片"_s);
}

TEST_F(MainShell, ClosingWritesTheSettingsOnceWithTheActiveDocumentAsLastFile)
{
    const QString doc = WriteDoc(u"last.MTD"_s, QString(), 1);
    Start({doc});
    ASSERT_EQ(Form->DocWindows().size(), 1);
    // Start wrote the settings file in the current folder under this name.
    const QString ini = QDir::current().absoluteFilePath(u"Mindtes.INI"_s);
    Form->close();
    const QString text = QString::fromUtf8(ReadBytes(ini));
    // LastFile holds the key DocFileKey makes from the active document's path, and the shortcut
    // section is written alongside it.
    EXPECT_TRUE(text.contains(u"LastFile="_s + DocFileKey(doc))) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"[ShortCut]"_s));
}

namespace {

TEST_F(MainShell, ADamagedSettingsFileIsReportedOnceAndLeftAsItWas)
{
    // UTF-16 with an unpaired surrogate: unreadable, so the program starts with the defaults.
    QByteArray damaged("\xFF\xFE", 2);
    for (char16_t c : u"[General]\r\nKey=") damaged.append(reinterpret_cast<const char*>(&c), 2);
    damaged.append("\x00\xD8", 2);
    const QString ini = WriteFile(u"Damaged.INI"_s, damaged);
    // The form is built directly rather than by Start, because Start would write a Mindtes.INI of
    // its own.
    Form = new TMindtesMainForm(QStringList{u"-I"_s + ini});
    Form->show();
    Settle();
    // Reading the damaged file shows exactly one error box at start.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Kind, TBoxKind::Error);
    Form->close();
    Settle();
    // The start already said that the file stays unchanged: closing says nothing more.
    EXPECT_EQ(Boxes.size(), 1u);
    // The file is still byte for byte as it was written.
    EXPECT_EQ(ReadBytes(ini), damaged);
}

} // namespace
