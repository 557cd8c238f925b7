// The commands of the main window run on small documents: the File, Edit, Jump, View, Window,
// Options and Help menus, their enabling, the status bar and shut-down.
#include "Main.h"

#include "ChildWin.h"
#include "AppEntry.h"
#include "CutBuffer.h"
#include "AtomicFile.h"
#include "DocFileIO.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "FrgGrid.h"
#include "Grpinfs.h"
#include "Guard.h"
#include "HelpWindow.h"
#include "IdleUpdater.h"
#include "MapView.h"
#include "MainShellFixture.h"
#include "TestChild.h"
#include "Errors.h"
#include "PropDlg.h"
#include "ShellOpen.h"
#include "about.h"
#include "fragbuf.h"
#include "inistore.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cerrno>
#include <set>

using namespace Qt::StringLiterals;

namespace {

/** One record of a hand-written document. */
struct TCard {
    const char* Tag; // "TXT", "PLT", "JNC"
    int X;
    int Y;
    QString Text;
    QString Groups = u"0"_s;
    int Background = -1;
    QString Link = QString();
};

using Names = std::set<QString>;

TPoint TopLeft(const TRect& r) { return TPoint(r.Left, r.Top); }

Names N(std::initializer_list<const char*> names)
{
    Names set;
    for (const char* n : names) set.insert(QLatin1String(n));
    return set;
}

/** What differs: "+name" expected but missing, "-name" present but not expected. */
QString Diff(const Names& actual, const Names& expected)
{
    QStringList out;
    for (const QString& n : expected)
        if (!actual.count(n)) out.append(u"+"_s + n);
    for (const QString& n : actual)
        if (!expected.count(n)) out.append(u"-"_s + n);
    return out.join(u' ');
}

Names operator+(Names a, const Names& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

class MainCommands : public MainShell {
protected:
    void SetUp() override
    {
        MainShell::SetUp();
        TMindtesMainForm::SetFileDialogChooser([this](QWidget*, TMindtesMainForm::TFileDialogRequest& request) {
            Requests.append(request);
            if (FileAnswers.isEmpty()) return QString();
            request.FilterIndex = ChosenFilter;
            return FileAnswers.takeFirst();
        });
        SetShellOpener([this](const QString& target, const QString&) {
            Opened.append(target);
            return true;
        });
        // What escapes a command is reported like an error box.
        SetErrorReporter([this](const QString& message) { Boxes.push_back({TBoxKind::Error, message, u"エラー"_s}); });
    }
    void TearDown() override
    {
        MainShell::TearDown();
        TMindtesMainForm::SetFileDialogChooser({});
        TMindtesMainForm::SetPrintDialogRunner({});
        TMindtesMainForm::SetOptionDialogRunner({});
        SetShellOpener({});
        SetErrorReporter({});
        if (THelpWindow* help = CurrentHelpWindow()) delete help;
    }

    /** A document of these records, in a file of the temporary folder; [Option] lines may follow. */
    QString WriteCards(const QString& name, std::initializer_list<TCard> cards, const QString& option = QString())
    {
        QString text = u"[General]\r\nMaxID=%1\r\n\r\n[Fragment]\r\n"_s.arg(cards.size());
        int id = 0;
        for (const TCard& c : cards) {
            text += u">%1\r\nID=%2\r\nTX=\"%3\"\r\nGP=%4\r\nXP=%5\r\nYP=%6\r\nWD=6\r\nHI=1\r\n"_s.arg(QLatin1String(c.Tag))
                        .arg(id++)
                        .arg(c.Text, c.Groups)
                        .arg(c.X)
                        .arg(c.Y);
            if (c.Background != -1) text += u"BG=%1\r\n"_s.arg(c.Background);
            if (!c.Link.isEmpty()) text += u"LK="_s + c.Link + u"\r\n"_s;
            text += u"<\r\n\r\n"_s;
        }
        if (!option.isEmpty()) text += u"[Option]\r\n"_s + option;
        return WriteFile(name, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    }

    TFragSet* Doc() const { return Form->ActiveDoc(); }

    /** Selects exactly the fragments of these IDs in the active document. */
    void Select(std::initializer_list<int> ids)
    {
        TFragSet* doc = Doc();
        for (TFragment* f : std::as_const(*doc->Frags)) f->Selected = std::find(ids.begin(), ids.end(), f->ID) != ids.end();
        doc->UpdateSelection(false);
    }

    TFragment* ById(int id) const { return Doc()->Frags->FindByID(id); }

    /** The actions a user can choose now: enabled and shown, after the idle update. */
    Names Available() const
    {
        Form->IdleUpdater->RunNow();
        Names names;
        for (const TAction* a : Form->ActionList1->Actions())
            if (a->isEnabled() && a->isVisible()) names.insert(a->objectName());
        return names;
    }

    /** The texts of the visible items of a menu. */
    QStringList Shown(const QString& menu) const
    {
        QStringList texts;
        for (const QAction* a : Form->Menu(menu)->actions())
            if (a->isVisible() && !a->isSeparator()) texts.append(a->text());
        return texts;
    }

    QList<TMindtesMainForm::TFileDialogRequest> Requests;
    QStringList FileAnswers; // what the file dialogs return, in turn; Cancel when empty
    int ChosenFilter = 1;
    QStringList Opened;      // what the desktop was asked to open
};

// What every state offers: the commands that need no document.
const Names Always = N({"FileNew", "FileOpen", "FileAllSaveEnd", "FileExit1", "ShowNamePlate", "ShowLinkMark",
                        "ShowGFrame", "ShowGLine", "ShowFLine", "ShowDivLine", "ShowPosGrid", "ShowStatusBar",
                        "HelpContents", "HelpHomePage", "HelpAbout", "RubberLay", "ExMovTop", "ExMovBottom",
                        "ExMovLeft", "ExMovRight", "ExMoveCenter", "ShowGrpLst", "ShowFrgGrid", "ToolFindEx", "OptionSetup"});
// With a document window, writable or not.
const Names Child = N({"FileClose", "FileSaveAs", "TextExport", "CsvExport", "TsvExport", "EditSelAll", "EditSelBgCol",
                       "WindowTileH", "WindowTileV", "WindowCascade", "WindowArrange", "WindowActMax", "ToolNrm",
                       "EditFind", "OptionIndividual"});
// With a writable document.
const Names Writable = N({"EditNew", "FileMerge", "TextImport", "FileImgOut", "EditGrpStretch", "ToolGruop", "ToolGLine",
                          "ToolBrush"});
// Writable with a selection.
const Names Selection = N({"EditCut", "EditDelete", "EditAway", "EditMovePos", "EditTrim", "EditCopy", "GoJump"});
// Commands whose windows are not made here (the overview map): never offered. The fragment list
// window is made by its command.
const Names Unbuilt = N({"ShowMapViewer"});

TEST_F(MainCommands, EnablingFollowsTheStateOfTheActiveDocument)
{
    Start({});
    EXPECT_EQ(Diff(Available(), Always).toStdString(), "");
    EXPECT_EQ(Form->StatusText(0), u"0/0"_s);
    EXPECT_EQ(Form->StatusText(1), QString());

    // An empty untitled window: nothing selected, nothing to paste, nothing to save.
    ASSERT_NE(Form->OpenDocWindow(UntitledName), nullptr);
    EXPECT_EQ(Diff(Available(), Always + Child + Writable).toStdString(), "");

    const QString path = WriteCards(u"doc.MTD"_s, {{"TXT", 20, 40, u"一"_s}, {"JNC", 200, 40, QString()}, {"TXT", 300, 40, u"三"_s}});
    ASSERT_NE(Form->OpenDocWindow(path), nullptr);
    QGuiApplication::clipboard()->setText(u"クリップ"_s);
    Select({0});
    Trigger("EditCopy"); // fills the paste buffer, and deselects
    ASSERT_FALSE(CutBuffer->Frags->isEmpty());
    const Names paste = N({"EditPaste", "EditPasteEx", "EditNewClip"});

    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        Names Expected;
    };
    const Case cases[] = {
        {"one text card", [&] { Select({0}); }, Always + Child + Writable + Selection + paste + N({"EditProperty", "ExCopyAnchor"})},
        {"a junction alone", [&] { Select({1}); }, Always + Child + Writable + Selection + paste + N({"ExCopyAnchor"})},
        {"junction and card", [&] { Select({0, 1}); },
         Always + Child + Writable + Selection + paste + N({"EditProperty", "EditGather", "EditSpread", "EditStretch", "EditNextSel"})},
        {"at the last selected", [&] { Select({0, 1}); Doc()->SelIndex = 1; },
         Always + Child + Writable + Selection + paste + N({"EditProperty", "EditGather", "EditSpread", "EditStretch", "EditPrevSel"})},
        {"modified, with undo", [&] { Select({}); Doc()->PushUndo(); Doc()->Modified = true; },
         Always + Child + Writable + paste + N({"FileSave", "EditUndo"})},
        // Read-only: looking, copying, exporting and undoing stay, and the two layout windows,
        // which keep what a read-only document must not change to themselves; changing does not.
        {"read-only and modified", [&] { Select({0}); Doc()->PushUndo(); Doc()->ReadOnly = true; Doc()->Modified = true; },
         Always + Child + N({"EditCopy", "GoJump", "EditUndo"})},
        {"empty clipboard and redo", [&] { QGuiApplication::clipboard()->clear(); Doc()->Undo(); Select({}); },
         Always + Child + Writable + N({"EditPaste", "EditPasteEx", "EditUndo", "EditRedo", "FileSave"})},
        {"printer, history and home", [&] {
             Select({});
             EnvData->HasPrinter = true;
             EnvData->JumpList = {u"a.MTD"_s, u"b.MTD"_s};
             EnvData->JumpIndex = 1;
             EnvData->HomeWindow = path;
         },
         Always + Child + Writable + N({"EditPaste", "EditPasteEx", "EditUndo", "EditRedo", "FileSave", "FilePrint", "GoBack", "GoHome"})},
    };
    for (const Case& c : cases) {
        Doc()->ReadOnly = false;
        c.Arrange();
        EXPECT_EQ(Diff(Available(), c.Expected).toStdString(), "") << c.Name;
        // No command is offered without work behind it.
        for (const QString& name : Available()) EXPECT_TRUE(bool(Form->Action(name)->OnExecute)) << qPrintable(name);
        for (const QString& name : Unbuilt) EXPECT_FALSE(Available().count(name)) << qPrintable(name) << " " << c.Name;
    }
    // The anchor copy is hidden, not greyed, without exactly one fragment selected.
    Select({0, 2});
    Form->IdleUpdater->RunNow();
    EXPECT_FALSE(Form->Action(u"ExCopyAnchor"_s)->isVisible());
    EXPECT_FALSE(Form->MenuItem(u"IDI2"_s)->isVisible());

    // The options command is offered only while an options dialog is installed.
    TMindtesMainForm::SetOptionDialogRunner({});
    EXPECT_FALSE(Available().count(u"OptionSetup"_s));

    // Forty windows: nothing more opens.
    while (Form->DocWindows().size() < MaxDocWindows) Form->OpenDocWindow(UntitledName);
    EXPECT_FALSE(Available().count(u"FileOpen"_s));
}

TEST_F(MainCommands, StatusBarCountsModifiedWindowsAndTheSelection)
{
    Start({});
    for (int i = 0; i < 3; ++i) Form->OpenDocWindow(UntitledName);
    Form->DocWindows()[0]->FragSet->Modified = true;
    Form->DocWindows()[1]->FragSet->Modified = true;
    TFragSet* doc = Doc();
    for (int i = 0; i < 12; ++i) doc->NewFragment(true)->Selected = i < 3;
    doc->UpdateGroups();
    doc->UpdateSelection(false);
    Form->DispStatusUpdate();
    EXPECT_EQ(Form->StatusText(0), u"2/3 "_s);
    EXPECT_EQ(Form->StatusText(1), u"断片数=12  /選択中=3"_s) << qPrintable(Form->StatusText(1));

    // The panels are measured with the status bar font of the settings.
    const QFontMetrics metrics(EnvData->Fonts[fnStatusBar].ToQFont());
    EXPECT_GE(Form->findChild<QLabel*>(u"StatusPanel1"_s)->width(), metrics.horizontalAdvance(u"断片数=1000  /選択中=1000 "_s));
    EXPECT_GE(Form->statusBar()->height(), metrics.height() + 4);
}

TEST_F(MainCommands, StatusPanelsShowTheLargestCountsWhole)
{
    Start({});
    Form->OpenDocWindow(UntitledName);
    TFragSet* doc = Doc();
    for (int i = 0; i < 20000; ++i) doc->NewFragment(true)->Selected = true;
    doc->UpdateGroups();
    doc->UpdateSelection(false);
    Form->DispStatusUpdate();
    ASSERT_EQ(Form->StatusText(1), u"断片数=20000  /選択中=20000"_s);
    Form->SetStatusText(2, u"x:2147483647,y:2147483647 (100%,100%)"_s);
    Form->SetStatusText(0, u"12/40 "_s);
    for (int p = 0; p < 3; ++p) {
        const QLabel* panel = Form->findChild<QLabel*>(u"StatusPanel%1"_s.arg(p));
        EXPECT_GE(panel->contentsRect().width() - 2 * panel->margin(), panel->fontMetrics().horizontalAdvance(panel->text()))
            << qPrintable(panel->text());
    }
    // Measured again with the options, a panel keeps the room its text needs.
    Form->SizeStatusBar();
    const QLabel* counts = Form->findChild<QLabel*>(u"StatusPanel1"_s);
    EXPECT_GE(counts->contentsRect().width(), counts->fontMetrics().horizontalAdvance(counts->text()));
}

TEST_F(MainCommands, StatusPanelWidthFollowsItsTextAndTheStatusFont)
{
    Start({});
    QLabel* coords = Form->findChild<QLabel*>(u"StatusPanel2"_s);
    const QString sample = u"x:99999,y:99999 (100%,100%) "_s;
    auto fixedWidth = [&] {
        EXPECT_EQ(coords->minimumWidth(), coords->maximumWidth());
        return coords->minimumWidth();
    };
    Form->SetStatusText(2, u"x:1, y:1 (0%, 0%)"_s);
    const int sampleWidth = fixedWidth();
    EXPECT_GE(sampleWidth, coords->fontMetrics().horizontalAdvance(sample));

    // A longer text widens the panel; a short one gives it back its sample's width.
    const QString longest = u"x:2147483647,y:2147483647 (100%,100%)"_s;
    Form->SetStatusText(2, longest);
    EXPECT_GT(fixedWidth(), sampleWidth);
    EXPECT_GE(fixedWidth(), coords->fontMetrics().horizontalAdvance(longest));
    Form->SetStatusText(2, u"x:2, y:2 (0%, 0%)"_s);
    EXPECT_EQ(fixedWidth(), sampleWidth);

    // A larger status bar font measures the sample again, and the old width is kept for the old font.
    const TFont before = EnvData->Fonts[fnStatusBar];
    EnvData->Fonts[fnStatusBar].SetSize(before.Size() * 2);
    Form->SizeStatusBar();
    EXPECT_GT(fixedWidth(), sampleWidth);
    EXPECT_GE(fixedWidth(), coords->fontMetrics().horizontalAdvance(sample));
    EnvData->Fonts[fnStatusBar] = before;
    Form->SizeStatusBar();
    EXPECT_EQ(fixedWidth(), sampleWidth);
}

TEST_F(MainCommands, MergeAddsTheFileInOneUndoStepOrNothingAtAll)
{
    const QString base = WriteCards(u"base.MTD"_s, {{"TXT", 20, 40, u"元"_s}}, u"DataTitle=\"元の題\"\r\n"_s);
    const QString other = WriteCards(u"other.MTD"_s, {{"TXT", 20, 90, u"甲"_s}, {"TXT", 120, 90, u"乙"_s}},
                                     u"DataTitle=\"他の題\"\r\nScrWidth=3000\r\n"_s);
    Start({base});
    const int undoBefore = Doc()->UndoCount;

    // Not a document: the warning names it, nothing changes.
    FileAnswers = {Dir.filePath(u"notes.txt"_s)};
    Trigger("FileMerge");
    EXPECT_EQ(Boxes.back().Text, u"["_s + Dir.filePath(u"notes.txt"_s) + u"]はデータファイルではありません"_s);
    EXPECT_EQ(Boxes.back().Caption, u"警告"_s);
    EXPECT_EQ(Requests.back().Title, u"マージ"_s);
    EXPECT_EQ(Requests.back().DefaultExt, u"MTD"_s);

    // A read that fails part-way leaves the document as it was, and says so.
    SetReadFaultHook([](qsizetype line) {
        if (line == 14) throw EMindtesError(u"読み込みに失敗しました"_s);
    });
    FileAnswers = {other};
    Trigger("FileMerge");
    SetReadFaultHook({});
    EXPECT_EQ(Boxes.back().Text, u"読み込みに失敗しました"_s);
    EXPECT_EQ(Doc()->Frags->Count(), 1);
    EXPECT_EQ(Doc()->DataTitle, u"元の題"_s);
    EXPECT_EQ(Doc()->UndoCount, undoBefore);
    EXPECT_FALSE(Doc()->Modified);

    // A whole merge: new IDs, the file's options, one step back to before it.
    FileAnswers = {other};
    Trigger("FileMerge");
    ASSERT_EQ(Doc()->Frags->Count(), 3);
    EXPECT_EQ(Doc()->DataTitle, u"他の題"_s);
    EXPECT_EQ(Doc()->ScrWidth, 3000);
    EXPECT_TRUE(Doc()->Modified);
    EXPECT_EQ(Doc()->UndoCount, undoBefore + 1);
    QSet<int> ids;
    for (const TFragment* f : std::as_const(*Doc()->Frags)) ids.insert(f->ID);
    EXPECT_EQ(ids.size(), 3);
    Trigger("EditUndo");
    EXPECT_EQ(Doc()->Frags->Count(), 1);
}

TEST_F(MainCommands, TextImportMakesOneCardPerLineInOneUndoStep)
{
    Start({});
    Form->OpenDocWindow(UntitledName);
    const QString text = WriteFile(u"in.txt"_s, QByteArray("\xEF\xBB\xBF") + u"一行目\r\n\r\n二行目\r\n"_s.toUtf8());
    FileAnswers = {text};
    Trigger("TextImport");
    EXPECT_EQ(Requests.back().Title, u"テキスト取り込み"_s);
    EXPECT_EQ(Requests.back().FileName, u"*.TXT"_s);
    ASSERT_EQ(Doc()->Frags->Count(), 2);
    EXPECT_EQ(Doc()->Frags->Items(1)->TX, u"二行目"_s);
    EXPECT_EQ(Doc()->UndoCount, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A file that cannot be read changes nothing and takes no undo step.
    FileAnswers = {Dir.filePath(u"missing.txt"_s)};
    Trigger("TextImport");
    EXPECT_EQ(ErrorTexts().size(), 1);
    EXPECT_EQ(Doc()->Frags->Count(), 2);
    EXPECT_EQ(Doc()->UndoCount, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainCommands, ExportsWriteTheirFilesAndKeepTheOldOneOnFailure)
{
    const QString doc = WriteCards(u"notes.MTD"_s, {{"TXT", 20, 40, u"甲"_s}, {"TXT", 120, 40, u"乙"_s}});
    Start({doc});
    EnvData->ExportUTF8 = true;
    struct Case {
        const char* Action;
        const char16_t* Title;
        const char16_t* Proposed;
        const char16_t* Answer;
        const char16_t* Contains;
    };
    const Case cases[] = {
        {"TextExport", u"テキスト書き出し", u"notes.TXT", u"out.txt", u"甲\r\n乙"},
        {"CsvExport", u"CSVファイル出力", u"notes.CSV", u"out.csv", u"\"甲\","},
        {"TsvExport", u"TAB区切りファイル出力", u"notes.TXT", u"out.tsv", u"\"甲\"\t"},
    };
    for (const Case& c : cases) {
        FileAnswers = {Dir.filePath(QString::fromUtf16(c.Answer))};
        Trigger(c.Action);
        EXPECT_EQ(Requests.back().Title, QString::fromUtf16(c.Title));
        EXPECT_EQ(Requests.back().FileName, Dir.filePath(QString::fromUtf16(c.Proposed))) << c.Action;
        EXPECT_TRUE(Requests.back().Save);
        EXPECT_TRUE(QString::fromUtf8(ReadBytes(FileAnswers.isEmpty() ? Dir.filePath(QString::fromUtf16(c.Answer)) : QString()))
                        .contains(QString::fromUtf16(c.Contains)))
            << c.Action;
    }
    // An untitled document proposes just the extension.
    Form->OpenDocWindow(UntitledName);
    Trigger("CsvExport");
    EXPECT_EQ(Requests.back().FileName, u".CSV"_s);

    // A file that cannot be replaced keeps its old content, and the user is told.
    Form->OpenDocWindow(doc);
    const QString locked = WriteFile(u"locked.txt"_s, "old");
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    FileAnswers = {locked};
    Trigger("TextExport");
    EXPECT_EQ(ReadBytes(locked), QByteArray("old"));
    EXPECT_EQ(ErrorTexts().value(0),
              u" [locked.txt] の保存に失敗しました\n"_s + WriteFailureText(locked, u"読み取り専用のファイルです"_s));
}

TEST_F(MainCommands, ExportsAskBeforeLosingCharactersCodePage932Lacks)
{
    const QString doc = WriteCards(u"faces.MTD"_s, {{"TXT", 20, 40, u"笑😀"_s}, {"TXT", 120, 40, u"𠮷野家"_s}});
    Start({doc});
    EnvData->ExportUTF8 = false;
    const QString cards = u"笑😀\r\n𠮷野家"_s;
    struct Case {
        const char* Action;
        int Answer;
        QByteArray Expected; // what the file holds afterwards; "old" when nothing was written
    };
    const Case cases[] = {
        {"TextExport", mrYes, QByteArray("\xEF\xBB\xBF") + (u";無所属\r\n"_s + cards + u"\r\n-\r\n"_s).toUtf8()},
        {"TextExport", mrNo, EncodeWith(u";無所属\r\n笑?\r\n?野家\r\n-\r\n"_s, TextEncoding::CP932)},
        {"TextExport", mrCancel, QByteArray("old")},
        {"CsvExport", mrYes, QByteArray("\xEF\xBB\xBF") + u"テキスト\r\n\"笑😀\"\r\n\"𠮷野家\"\r\n"_s.toUtf8()},
        {"CsvExport", mrNo, EncodeWith(u"テキスト\r\n\"笑?\"\r\n\"?野家\"\r\n"_s, TextEncoding::CP932)},
        {"TsvExport", mrCancel, QByteArray("old")},
    };
    EnvData->CsvFormat = u"TX"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Action) + " answer " + std::to_string(c.Answer));
        const QString out = WriteFile(u"out.txt"_s, "old");
        FileAnswers = {out};
        Answers = {c.Answer};
        Boxes.clear();
        // Nothing is written before the answer.
        SetBoxResponder([&](TBoxKind kind, const QString& text, const QString& caption) {
            Boxes.push_back({kind, text, caption});
            EXPECT_EQ(ReadBytes(out), QByteArray("old"));
            return Answers.isEmpty() ? mrCancel : Answers.takeFirst();
        });
        Trigger(c.Action);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Kind, TBoxKind::YesNoCancel);
        EXPECT_EQ(Boxes[0].Caption, u"確認"_s);
        EXPECT_TRUE(Boxes[0].Text.contains(u"表せない文字が 2 文字あります"_s)) << Boxes[0].Text.toStdString();
        EXPECT_EQ(ReadBytes(out), c.Expected);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // Text that code page 932 holds whole is written in it without a question.
    Boxes.clear();
    const QString plain = WriteCards(u"plain.MTD"_s, {{"TXT", 20, 40, u"課題"_s}});
    Form->OpenDocWindow(plain);
    FileAnswers = {Dir.filePath(u"plain.txt"_s)};
    Trigger("TextExport");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(ReadBytes(Dir.filePath(u"plain.txt"_s)), EncodeWith(u";無所属\r\n課題\r\n-\r\n"_s, TextEncoding::CP932));
}

TEST_F(MainCommands, ImageOutputFollowsTheTypedExtension)
{
    const QString doc = WriteCards(u"pic.MTD"_s, {{"TXT", 20, 40, u"絵"_s}});
    Start({doc}, u"ImgFilterIdx=2\r\n"_s);
    // The JPEG filter is offered, the name typed ends in .png: a PNG is written.
    FileAnswers = {Dir.filePath(u"out.png"_s)};
    ChosenFilter = 2;
    Trigger("FileImgOut");
    EXPECT_EQ(Requests.back().FilterIndex, 2);
    EXPECT_EQ(Requests.back().DefaultExt, u"JPG"_s);
    EXPECT_EQ(Requests.back().FileName, Dir.filePath(u"pic.JPG"_s));
    EXPECT_TRUE(ReadBytes(Dir.filePath(u"out.png"_s)).startsWith("\x89PNG"));
    EXPECT_EQ(EnvData->ImgFilterIdx, 3);
    EXPECT_EQ(Form->StatusText(3), QString());

    // The next output offers PNG. A failed one keeps the old file, says so, and still
    // remembers the extension typed.
    const QString old = WriteFile(u"old.xyz"_s, "old");
    FileAnswers = {old};
    Trigger("FileImgOut");
    EXPECT_EQ(Requests.back().DefaultExt, u"PNG"_s);
    EXPECT_EQ(ReadBytes(old), QByteArray("old"));
    // Nothing was written: the box says which file and that its extension names no format.
    EXPECT_EQ(ErrorTexts(), QStringList{u"保存に失敗しました\nこの拡張子の画像形式では保存できません: "_s + old});
    EXPECT_EQ(EnvData->ImgFilterIdx, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A save that cannot write keeps its box's own line and says below it which file and why: the
// document, the picture of the sheet and, at the close, the settings.
class SaveFailureBoxes : public MainCommands {
protected:
    /**
     * Starts the program on a settings file and a document in the folder "files", lets spoil
     * make the writes there fail, saves the document and its picture and closes the program.
     * Each box must name its file with the reason the writer gives.
     */
    void ExpectEachBoxNamesTheFileAndTheReason(const std::function<void(const QString& folder)>& spoil, const QString& reason)
    {
        ASSERT_TRUE(QDir(Dir.path()).mkdir(u"files"_s));
        const QString folder = Dir.filePath(u"files"_s);
        const QString ini = WriteFile(u"files/Mindtes.INI"_s, "[General]\r\n");
        const QString doc = WriteCards(u"files/doc.MTD"_s, {{"TXT", 1000, 1000, u"遠く"_s}});
        const QString image = folder + u"/sheet.bmp"_s;
        Form = new TMindtesMainForm({u"-I"_s + ini, doc});
        Form->show();
        Settle();
        ASSERT_EQ(FileNames(), QStringList{doc});
        spoil(folder);

        Doc()->Modified = true;
        Trigger("FileSave");
        FileAnswers = {image};
        Trigger("FileImgOut");
        Answers = {mrNo}; // the changes not saved are let go
        Form->close();

        EXPECT_FALSE(Form->isVisible());
        const auto box = [&reason](const char16_t* own, const QString& path) {
            return QString::fromUtf16(own) + u'\n' + WriteFailureText(path, reason);
        };
        const QStringList expected{box(u" [doc.MTD] の保存に失敗しました", doc), box(u"保存に失敗しました", image),
                                   box(u"INIファイルの保存に失敗しました", ini)};
        EXPECT_EQ(ErrorTexts().join(u"\n---\n"_s).toStdString(), expected.join(u"\n---\n"_s).toStdString());
    }
};

TEST_F(SaveFailureBoxes, AFolderGoneSinceTheStart)
{
    ExpectEachBoxNamesTheFileAndTheReason([](const QString& folder) { ASSERT_TRUE(QDir(folder).removeRecursively()); },
                                          qt_error_string(ENOENT));
}

TEST_F(SaveFailureBoxes, AFileSizeLimit)
{
    constexpr rlim_t Limit = 4096;
    if (!InChildUnderFileSizeLimit(Limit)) return;
    // The picture of a sheet reaching (1000, 1000) is far above the limit; the document and the
    // settings are made so.
    ExpectEachBoxNamesTheFileAndTheReason(
        [this](const QString&) {
            const QString big(4 * Limit, u'x');
            Doc()->Frags->at(0)->TX = big;
            IniStore->WriteString(u"Big"_s, u"Value"_s, big);
        },
        qt_error_string(EFBIG));
}

TEST_F(MainCommands, PrintGoesThroughThePrintDialog)
{
    const QString doc = WriteCards(u"print.MTD"_s, {{"TXT", 20, 40, u"印刷"_s}});
    Start({doc});
    EnvData->HasPrinter = true;
    const QString pdf = Dir.filePath(u"out.pdf"_s);
    bool answer = false;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    TMindtesMainForm::SetPrintDialogRunner([&](QWidget*, QPrinter& printer) {
        orientation = printer.pageLayout().orientation();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return answer;
    });
    Trigger("FilePrint");
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    EXPECT_FALSE(QFile::exists(pdf)); // cancelled
    answer = true;
    Trigger("FilePrint");
    EXPECT_TRUE(ReadBytes(pdf).startsWith("%PDF"));
}

TEST_F(MainCommands, SaveAllAndQuitSavesNamedDocumentsAndStopsAtACancelledName)
{
    const QString a = WriteCards(u"a.MTD"_s, {{"TXT", 20, 40, u"a"_s}});
    const QString b = WriteCards(u"b.MTD"_s, {{"TXT", 20, 40, u"b"_s}});
    Start({});
    Form->OpenDocWindow(UntitledName);
    Form->OpenDocWindow(a);
    Form->OpenDocWindow(b);
    for (TMDIChild* w : Form->DocWindows()) {
        w->FragSet->DataTitle = u"保存"_s;
        w->FragSet->Modified = true;
    }
    // The untitled one asks for a name; Cancel keeps it, the others are saved and closed.
    // Then the exit asks about it once more, and Cancel keeps the program running.
    Answers = {mrCancel};
    Trigger("FileAllSaveEnd");
    Settle();
    EXPECT_TRUE(ReadBytes(a).contains("保存"));
    EXPECT_TRUE(ReadBytes(b).contains("保存"));
    EXPECT_EQ(Captions(), QStringList{UntitledName});
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->Timer1->isActive());
    EXPECT_EQ(Proposed.size(), 1);

    // With a name given, everything closes and the last file is the active document's.
    ChosenName = Dir.filePath(u"named"_s);
    Trigger("FileAllSaveEnd");
    EXPECT_FALSE(Form->isVisible());
    // The untitled document was the active one: its name was empty when the command began.
    EXPECT_TRUE(QFile::exists(ChosenName + u".MTD"_s));
    const QString ini = QString::fromUtf8(ReadBytes(Dir.filePath(u"Mindtes.INI"_s)));
    EXPECT_TRUE(ini.contains(u"LastFile=\r\n"_s)) << qPrintable(ini);
}

TEST_F(MainCommands, ExitWithACancelKeepsEveryWindowAndWritesNothing)
{
    const QString a = WriteCards(u"a.MTD"_s, {{"TXT", 20, 40, u"a"_s}});
    const QString b = WriteCards(u"b.MTD"_s, {{"TXT", 20, 40, u"b"_s}});
    const QString c = WriteCards(u"c.MTD"_s, {{"TXT", 20, 40, u"c"_s}});
    Start({a, b, c});
    Form->EnsurePropertyDialog(); // as once the window stands: its shortcuts are written at exit
    const QString ini = Dir.filePath(u"Mindtes.INI"_s);
    const QByteArray iniBefore = ReadBytes(ini);
    for (TMDIChild* w : Form->DocWindows()) {
        w->FragSet->DataTitle = u"変更"_s;
        w->FragSet->Modified = true;
    }
    // The front window is asked first: c says Yes (saved), b No, a Cancel.
    Answers = {mrYes, mrNo, mrCancel};
    Form->close();
    Settle();
    EXPECT_EQ(Questions().size(), 3);
    EXPECT_EQ(Form->DocWindows().size(), 3);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->Timer1->isActive());
    EXPECT_EQ(EnvData->BusyCount, 0);
    EXPECT_EQ(ReadBytes(ini), iniBefore);
    EXPECT_TRUE(ReadBytes(c).contains("変更"));
    EXPECT_FALSE(ReadBytes(b).contains("変更"));
    EXPECT_TRUE(Form->DocWindows()[1]->FragSet->Modified); // b's changes are still there

    // Asked again, nobody cancels: the program ends, a's and b's changes go unsaved.
    Boxes.clear();
    Answers = {mrNo, mrNo};
    Form->close();
    EXPECT_EQ(Questions().size(), 2);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(ReadBytes(a).contains("変更"));
    const QString text = QString::fromUtf8(ReadBytes(ini));
    EXPECT_TRUE(text.contains(u"[ShortCut2]"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"OkActionItem="_s));
    EXPECT_EQ(Form->StatusText(3), u"終了処理中..."_s);
}

TEST_F(MainCommands, ClosingWithoutWindowsWritesAnEmptyLastFile)
{
    const QString doc = WriteCards(u"d.MTD"_s, {{"TXT", 20, 40, u"d"_s}});
    Start({}, u"LastFile="_s + doc + u"\r\n"_s);
    Form->close();
    const QString text = QString::fromUtf8(ReadBytes(Dir.filePath(u"Mindtes.INI"_s)));
    EXPECT_TRUE(text.contains(u"LastFile=\r\n"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"[StatusBar]\r\nVisible=1"_s)) << qPrintable(text);
}

TEST_F(MainCommands, LayoutCommandsMoveTheSelection)
{
    const QString doc = WriteCards(u"lay.MTD"_s, {{"TXT", 300, 300, u"b"_s}, {"TXT", 100, 100, u"a"_s}, {"TXT", 600, 50, u"c"_s}});
    Start({doc}, u"[Fragment]\r\nArrangePt=7\r\nAwayPosition=0\r\n"_s);
    Form->RefreshViews();
    Select({0, 1});
    Trigger("EditGather");
    // Text order, from the selection's top-left, ArrangePt apart.
    EXPECT_EQ(TopLeft(ById(1)->Rect), TPoint(100, 100));
    EXPECT_EQ(TopLeft(ById(0)->Rect), TPoint(107, 107));
    EXPECT_EQ(TopLeft(ById(2)->Rect), TPoint(600, 50));
    EXPECT_EQ(Doc()->UndoCount, 1);

    Trigger("EditAway");
    EXPECT_EQ(ById(1)->Rect.Left, 12);
    EXPECT_EQ(ById(1)->Rect.Top, 12);

    Trigger("EditSpread");
    EXPECT_EQ(Doc()->UndoCount, 3);

    // Move to the mouse from the popup: the selection's centre goes to the popup point.
    Form->EditPopupMenuPopup(Form->ActiveChild(), QPoint(400, 300));
    EXPECT_TRUE(Form->ActiveChild()->PopPosShape->Visible());
    Trigger("EditMovePos");
    const TPoint centre = Doc()->SelectionPoint(1, false);
    EXPECT_NEAR(centre.x, 400 + Form->ActiveChild()->HorzScrollBar.Position(), 1);
    EXPECT_NEAR(centre.y, 300 + Form->ActiveChild()->VertScrollBar.Position(), 1);
    EXPECT_EQ(Form->PopupPoint, QPoint(-1, -1));
    // Any command hides the marker.
    EXPECT_FALSE(Form->ActiveChild()->PopPosShape->Visible());

    // Trim keeps the selection only, then offers Save As with TrimSaveAs.
    EnvData->TrimSaveAs = true;
    ChosenName = Dir.filePath(u"trimmed"_s);
    Trigger("EditTrim");
    EXPECT_EQ(Doc()->Frags->Count(), 2);
    EXPECT_TRUE(QFile::exists(ChosenName + u".MTD"_s));
    EXPECT_EQ(Form->ActiveChild()->Caption(), ChosenName + u".MTD"_s);
}

TEST_F(MainCommands, PasteGoesInPlaceFromTheKeyboardAndToThePopupPointFromThePopup)
{
    const QString doc = WriteCards(u"p.MTD"_s, {{"TXT", 100, 100, u"貼"_s}});
    Start({doc});
    Form->RefreshViews();
    Select({0});
    Trigger("EditCopy");
    TMDIChild* child = Form->ActiveChild();

    // The popup opened and closed without a command: a later Ctrl+V pastes in place.
    Form->EditPopupMenuPopup(child, QPoint(300, 200));
    Form->EditPopupMenuClosed();
    Trigger("EditPaste");
    ASSERT_EQ(Doc()->Frags->Count(), 2);
    EXPECT_EQ(TopLeft(Doc()->Frags->Items(1)->Rect), TPoint(104, 104));

    // Paste at the mouse from the popup: at the point where it opened, then forgotten.
    Form->EditPopupMenuPopup(child, QPoint(300, 200));
    Trigger("EditPasteEx");
    ASSERT_EQ(Doc()->Frags->Count(), 3);
    const TFragment* pasted = Doc()->Frags->Items(2);
    EXPECT_LE(std::abs(pasted->Rect.Left - (300 + child->HorzScrollBar.Position())), pasted->Rect.Width());
    EXPECT_EQ(Form->PopupPoint, QPoint(-1, -1));
    // The Edit menu's opening forgets a point too.
    Form->EditPopupMenuPopup(child, QPoint(-5, 20));
    EXPECT_EQ(Form->PopupPoint, QPoint(0, 20));
    Form->Edit1Click();
    EXPECT_EQ(Form->PopupPoint, QPoint(-1, -1));

    // New from the clipboard: one card per line.
    QGuiApplication::clipboard()->setText(u"一\n二"_s);
    Trigger("EditNewClip");
    EXPECT_EQ(Doc()->Frags->Count(), 5);
}

TEST_F(MainCommands, StepsThroughTheSelectionAndCopiesAnAnchor)
{
    const QString doc = WriteCards(u"s.MTD"_s, {{"TXT", 100, 100, u"a"_s}, {"TXT", 900, 900, u"b"_s}, {"TXT", 1500, 100, u"c"_s}});
    Start({doc});
    Form->RefreshViews();
    Select({0, 1, 2});
    EXPECT_TRUE(Available().count(u"EditNextSel"_s));
    Trigger("EditNextSel");
    EXPECT_EQ(Doc()->SelIndex, 0);
    Trigger("EditNextSel");
    Trigger("EditNextSel");
    EXPECT_EQ(Doc()->SelIndex, 2);
    EXPECT_EQ(Doc()->FocusFrag, Doc()->SelFrags->Items(2));
    Form->EditNextSelExecute(); // at the last: nothing
    EXPECT_EQ(Doc()->SelIndex, 2);
    Trigger("EditPrevSel");
    EXPECT_EQ(Doc()->SelIndex, 1);
    // A cursor left past the end of a smaller selection steps back inside it.
    Select({0, 1});
    Doc()->SelIndex = 7;
    Form->EditPrevSelExecute();
    EXPECT_EQ(Doc()->SelIndex, 1);

    Select({1});
    Trigger("ExCopyAnchor");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), DocFileKey(doc) + u"#1"_s);
    Form->OpenDocWindow(UntitledName);
    Doc()->NewFragment(true)->Selected = true;
    Doc()->UpdateGroups();
    Doc()->UpdateSelection(false);
    Trigger("ExCopyAnchor");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"#0"_s);
}

TEST_F(MainCommands, PropertiesRefuseReadOnlyDocuments)
{
    const QString doc = WriteCards(u"ro.MTD"_s, {{"TXT", 100, 100, u"元"_s}});
    Start({doc});
    Select({0});
    Doc()->ReadOnly = true;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = FrgPropDlg && FrgPropDlg->isVisible();
        if (shown) FrgPropDlg->reject();
    });
    Form->Action(u"EditProperty"_s)->OnExecute();
    Settle();
    EXPECT_FALSE(shown);
    EXPECT_EQ(Doc()->UndoCount, 0);
}

TEST_F(MainCommands, PropertiesAskedBeforeTheWindowStandsHaveTheirShortCuts)
{
    // The dialog is made after the first screen; a command that comes first makes it, as the
    // main window's own, with the shortcuts of the settings. On a slow machine the first screen's
    // timer may already have made it: the command then finds it with the same shortcuts.
    const QString doc = WriteCards(u"p.MTD"_s, {{"TXT", 100, 100, u"元"_s}});
    Start({doc}, u"\r\n[ShortCut2]\r\nFitWdActionItem=Alt+W"_s);
    Select({0});
    QString key;
    QObject* owner = nullptr;
    QTimer::singleShot(0, [&] {
        if (!FrgPropDlg || !FrgPropDlg->isVisible()) return;
        key = KeySequenceToText(FrgPropDlg->FitWdAction->shortcut());
        owner = FrgPropDlg->parent();
        FrgPropDlg->reject();
    });
    Form->Action(u"EditProperty"_s)->OnExecute();
    Settle();
    EXPECT_EQ(key, u"Alt+W"_s);
    EXPECT_EQ(owner, Form);
}

TEST_F(MainCommands, JumpHomeAndTheHistoryMenu)
{
    const QString home = WriteCards(u"home.MTD"_s, {{"TXT", 20, 40, u"家"_s}});
    const QString away = WriteCards(u"away.MTD"_s, {{"TXT", 20, 40, u"外"_s, u"0"_s, -1, u"home.MTD"_s}});
    Start({away}, u"HomeWindow="_s + home + u"\r\nHomWinMaximize=1\r\n"_s);

    // Jump follows the selected link and records where it came from.
    Select({0});
    Trigger("GoJump");
    EXPECT_EQ(Doc()->FileName, DocFileKey(home));
    EXPECT_EQ(EnvData->JumpIndex, 1);

    // Home from the home document stores nothing.
    Trigger("GoHome");
    EXPECT_EQ(EnvData->JumpList.size(), 1);
    EXPECT_TRUE(Form->ActiveChild()->parentWidget()->isMaximized());
    // Home from elsewhere stores the place at the cursor and moves on.
    Form->OpenDocWindow(away);
    Trigger("GoHome");
    EXPECT_EQ(EnvData->JumpList.value(1), DocFileKey(away));
    EXPECT_EQ(EnvData->JumpIndex, 2);
    EXPECT_EQ(Doc()->FileName, DocFileKey(home));

    // The history submenu shows the last 20 of 25 entries, a TAB as two blanks.
    EnvData->JumpList.clear();
    for (int i = 0; i < 25; ++i) EnvData->JumpList.append(u"%1#%2\tlabel"_s.arg(away).arg(i));
    EnvData->JumpIndex = 7;
    Form->Go1Click();
    const QStringList shown = Shown(u"GoListItem"_s);
    ASSERT_EQ(shown.size(), 20);
    EXPECT_EQ(shown[0], u"&1: "_s + away + u"#5  label"_s);
    EXPECT_EQ(shown[10], u"   "_s + away + u"#15  label"_s);
    EXPECT_TRUE(Form->Menu(u"GoListItem"_s)->actions()[2]->isChecked());
    EXPECT_TRUE(Form->MenuItem(u"GoListItem"_s)->isEnabled());
    Form->Menu(u"GoListItem"_s)->actions()[19]->trigger();
    EXPECT_EQ(EnvData->JumpIndex, 24);
    EXPECT_EQ(Doc()->FileName, DocFileKey(away));
}

TEST_F(MainCommands, GroupAndWindowSubmenusFollowTheDocuments)
{
    const QString doc = WriteCards(u"g.MTD"_s, {{"TXT", 20, 40, u"三の1"_s, u"3"_s}, {"PLT", 120, 40, u"七の札"_s, u"7"_s},
                                               {"TXT", 220, 40, u"七の1"_s, u"7"_s}, {"TXT", 320, 40, u"無"_s}});
    const QString other = WriteCards(u"o.MTD"_s, {{"TXT", 20, 40, u"他"_s}});
    const QString locked = WriteCards(u"l.MTD"_s, {{"TXT", 20, 40, u"禁"_s}});
    Start({other, locked, doc});
    Form->DocWindows()[1]->FragSet->ReadOnly = true;
    Form->RefreshViews();

    Form->EditSelGroupItemClick();
    EXPECT_EQ(Shown(u"EditSelGroupItem"_s), (QStringList{u"&1: グループ  3"_s, u"&2: 七の札"_s}));
    EXPECT_EQ(Shown(u"PopSelGroupItem"_s), Shown(u"EditSelGroupItem"_s));
    Form->Menu(u"PopSelGroupItem"_s)->actions()[1]->trigger();
    EXPECT_EQ(Doc()->SelFrags->Count(), 2);
    EXPECT_TRUE(ById(2)->Selected);

    // Moving to a group that holds a selected fragment is refused with its hint.
    Form->EditMoveToGroupItemClick();
    QAction* seven = Form->Menu(u"EditMoveToGroupItem"_s)->actions()[6];
    EXPECT_FALSE(seven->isEnabled());
    EXPECT_EQ(seven->statusTip(), u"選択中のグループへは移動できません"_s);
    QAction* two = Form->Menu(u"PopMoveToGroupItem"_s)->actions()[1];
    EXPECT_TRUE(two->isEnabled());
    EXPECT_EQ(two->text(), u"&2: グループ  2"_s);
    EXPECT_EQ(two->statusTip(), u"グループ  2へ選択中の断片を移動します"_s);
    two->trigger();
    EXPECT_EQ(ById(2)->Groups[0], 2);
    EXPECT_EQ(Doc()->UndoCount, 1);

    // The window list; the move-to-window list leaves out the active one and greys a read-only one.
    Form->Window1Click();
    const QStringList windows = Shown(u"Window1"_s).mid(5);
    EXPECT_EQ(windows, (QStringList{u"&1: "_s + DocFileKey(other), u"&2: "_s + DocFileKey(locked), u"&3: "_s + DocFileKey(doc)}));
    Form->Edit1Click();
    EXPECT_TRUE(Form->MenuItem(u"EditMoveToWinItem"_s)->isEnabled());
    Form->EditMoveToWinItemClick();
    EXPECT_EQ(Shown(u"PopMoveToWinItem"_s), (QStringList{u"&1: "_s + DocFileKey(other), u"&2: "_s + DocFileKey(locked)}));
    EXPECT_FALSE(Form->Menu(u"EditMoveToWinItem"_s)->actions()[1]->isEnabled());

    // Moving two fragments to the first window, which then comes forward with them.
    EnvData->ActivateDistWin = true;
    Form->Menu(u"EditMoveToWinItem"_s)->actions()[0]->trigger();
    EXPECT_EQ(Form->DocWindows()[2]->FragSet->Frags->Count(), 2);
    EXPECT_EQ(Doc()->FileName, DocFileKey(other));
    EXPECT_EQ(Doc()->Frags->Count(), 3);

    // Choosing a window from the list activates it.
    Form->SelWinItemClick(2);
    EXPECT_EQ(Doc()->FileName, DocFileKey(doc));
}

TEST_F(MainCommands, OpeningTheMoveToGroupSubmenuKeepsTheSelectionCursor)
{
    const QString doc = WriteCards(u"m.MTD"_s, {{"TXT", 20, 40, u"a"_s, u"3"_s}, {"TXT", 120, 40, u"b"_s}, {"TXT", 220, 40, u"c"_s}});
    Start({doc});
    for (int id : {0, 1, 2}) ById(id)->Selected = true;
    Doc()->UpdateSelection(false);
    Trigger("EditNextSel");
    Trigger("EditNextSel");
    ASSERT_EQ(Doc()->SelIndex, 1);
    const TFragment* focused = Doc()->FocusFrag;
    ASSERT_NE(focused, nullptr);

    // Reading which groups hold selected fragments changes neither the cursor nor the focus mark.
    Form->EditMoveToGroupItemClick();
    EXPECT_EQ(Doc()->SelIndex, 1);
    EXPECT_EQ(Doc()->FocusFrag, focused);
    EXPECT_TRUE(focused->Focused);
    EXPECT_FALSE(Form->Menu(u"EditMoveToGroupItem"_s)->actions()[2]->isEnabled()) << "group 3 holds a selected card";
    EXPECT_TRUE(Form->Menu(u"EditMoveToGroupItem"_s)->actions()[1]->isEnabled());

    // A read-only document offers no move.
    Doc()->ReadOnly = true;
    Form->EditMoveToGroupItemClick();
    for (const char* name : {"EditMoveToGroupItem", "PopMoveToGroupItem"})
        for (QAction* item : Form->Menu(QLatin1String(name))->actions()) EXPECT_FALSE(item->isEnabled()) << name;
}

TEST_F(MainCommands, BackgroundColourPopupListsAtMostTwentyColours)
{
    QString text = u"[General]\r\nMaxID=30\r\n\r\n[Fragment]\r\n"_s;
    for (int i = 0; i < 25; ++i)
        text += u">TXT\r\nID=%1\r\nTX=\"c\"\r\nXP=%2\r\nYP=40\r\nWD=2\r\nHI=1\r\nBG=%3\r\n<\r\n"_s.arg(i).arg(20 + 40 * i).arg(i % 2 ? 0x1FFFFFFF : 0x100 * i + 5);
    const QString doc = WriteFile(u"c.MTD"_s, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    Start({doc});
    Trigger("EditSelBgCol");
    const QList<QAction*> items = Form->BgColPopupMenu->actions();
    // 13 colours, the transparent cards not among them.
    EXPECT_EQ(Shown(u"BgColPopupMenu"_s).size(), 13);
    EXPECT_EQ(items[0]->text(), u"&1:"_s);
    EXPECT_EQ(items[9]->text(), u"&0:"_s);
    EXPECT_EQ(static_cast<TColor>(items[1]->data().toUInt()), 0x200 + 5);
    Form->BgColPopupMenu->close();
    items[1]->trigger();
    EXPECT_EQ(Doc()->SelFrags->Count(), 1);
    EXPECT_TRUE(ById(2)->Selected);

    // Twenty-five distinct colours: the first twenty met are offered.
    for (int i = 0; i < 25; ++i) Doc()->Frags->Items(i)->BG = 0x10000 + i;
    Trigger("EditSelBgCol");
    EXPECT_EQ(Shown(u"BgColPopupMenu"_s).size(), 20);
    EXPECT_EQ(static_cast<TColor>(Form->BgColPopupMenu->actions()[19]->data().toUInt()), 0x10000 + 19);
    Form->BgColPopupMenu->close();
}

TEST_F(MainCommands, ViewSwitchesRepaintAndShowTheirState)
{
    const QString divided = WriteCards(u"div.MTD"_s, {{"TXT", 20, 40, u"a"_s}}, u"ScrDivX=3\r\nScrDivY=2\r\n"_s);
    const QString plain = WriteCards(u"plain.MTD"_s, {{"TXT", 20, 40, u"b"_s, u"0"_s, -1, u"x.MTD"_s}});
    Start({divided, plain});
    const bool linkMark = EnvData->ViewInfo.LinkMark;
    // Every document renders its fragments again for the link marks, not only the active one.
    Form->SelWinItemClick(0);
    TMDIChild* linked = Form->DocWindows()[1];
    linked->FragSet->Refresh(false);
    const QImage before = linked->Buffer().copy();
    Trigger("ShowLinkMark");
    EXPECT_NE(EnvData->ViewInfo.LinkMark, linkMark);
    EXPECT_NE(Form->ActiveChild(), linked);
    EXPECT_NE(linked->Buffer(), before);

    Form->Show1Click();
    EXPECT_EQ(Form->Action(u"ShowLinkMark"_s)->isChecked(), EnvData->ViewInfo.LinkMark);
    EXPECT_TRUE(Form->Action(u"ShowDivLine"_s)->isEnabled());
    Form->SelWinItemClick(1);
    Form->Show1Click();
    // A view switch: offered on an undivided sheet too, where it shows the lines of the other documents.
    EXPECT_TRUE(Form->Action(u"ShowDivLine"_s)->isEnabled());
    const bool divLine = EnvData->ViewInfo.DivLine;
    Trigger("ShowDivLine");
    EXPECT_NE(EnvData->ViewInfo.DivLine, divLine);
    Trigger("ShowDivLine");
    Form->SelWinItemClick(0);

    struct Case {
        const char* Action;
        bool* Setting;
    };
    const Case cases[] = {{"ShowNamePlate", &EnvData->ViewInfo.NamePlate}, {"ShowGFrame", &EnvData->ViewInfo.GroupFrame},
                          {"ShowGLine", &EnvData->ViewInfo.GroupLine},     {"ShowFLine", &EnvData->ViewInfo.FragLine},
                          {"ShowDivLine", &EnvData->ViewInfo.DivLine},     {"ShowPosGrid", &EnvData->ViewInfo.PosGrid}};
    for (const Case& c : cases) {
        const bool before = *c.Setting;
        Trigger(c.Action);
        EXPECT_NE(*c.Setting, before) << c.Action;
        Form->Show1Click();
        EXPECT_EQ(Form->Action(QLatin1String(c.Action))->isChecked(), *c.Setting) << c.Action;
    }

    // Tool bars and the status bar.
    const bool bar2 = Form->ToolBar2->isVisible();
    Form->MenuItem(u"ShowTool2Item"_s)->trigger();
    EXPECT_NE(Form->ToolBar2->isVisible(), bar2);
    Form->ShowToolItemClick(7); // no such bar: nothing
    const bool status = Form->statusBar()->isVisible();
    Trigger("ShowStatusBar");
    EXPECT_NE(Form->statusBar()->isVisible(), status);
    Form->Show1Click();
    EXPECT_EQ(Form->Action(u"ShowStatusBar"_s)->isChecked(), !status);
    EXPECT_EQ(Form->MenuItem(u"ShowTool2Item"_s)->isChecked(), !bar2);
}

TEST_F(MainCommands, WindowCommandsArrangeTheDocumentWindows)
{
    Start({});
    Form->resize(900, 700);
    for (int i = 0; i < 3; ++i) Form->OpenDocWindow(UntitledName);
    QList<QMdiSubWindow*> subs;
    for (TMDIChild* w : Form->DocWindows()) subs.append(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    const QRect area = Form->MdiArea->viewport()->rect();

    Trigger("WindowTileH");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(subs[i]->geometry().width(), area.width());
        EXPECT_EQ(subs[i]->geometry().top(), area.height() * i / 3);
    }
    Trigger("WindowTileV");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(subs[i]->geometry().height(), area.height());
        EXPECT_EQ(subs[i]->geometry().left(), area.width() * i / 3);
    }
    Trigger("WindowCascade");
    EXPECT_LT(subs[0]->geometry().top(), subs[1]->geometry().top());

    subs[0]->showMinimized();
    subs[1]->showMinimized();
    Trigger("WindowArrange");
    EXPECT_EQ(subs[0]->geometry().bottom(), area.bottom());
    EXPECT_EQ(subs[1]->geometry().left(), subs[0]->geometry().right() + 1);

    Form->SelWinItemClick(2);
    Trigger("WindowActMax");
    EXPECT_TRUE(subs[2]->isMaximized());
}

TEST_F(MainCommands, OptionsApplyToEveryDocumentThatFollowsTheSettings)
{
    const QString own = WriteCards(u"own.MTD"_s, {{"TXT", 20, 40, u"a"_s}}, u"ColBackground=255\r\nFontFrg=\"Serif,12,0,0,128\"\r\n"_s);
    Start({own});
    Form->OpenDocWindow(UntitledName);
    TFragSet* ownDoc = Form->DocWindows()[0]->FragSet;
    TFragSet* plainDoc = Form->DocWindows()[1]->FragSet;
    const TFont ownFont = ownDoc->FontFrg;

    bool ok = false;
    TMindtesMainForm::SetOptionDialogRunner([&](QWidget*) {
        EnvData->Background = 0x00FF00;
        EnvData->Fonts[fnFragment].Name = u"Sans"_s;
        EnvData->Fonts[fnDialog].Name = u"DejaVu Sans"_s;
        return ok;
    });
    // Cancel: the documents stay, but the dialog font still becomes the application's.
    Trigger("OptionSetup");
    EXPECT_NE(plainDoc->FontFrg.Name, u"Sans"_s);
    EXPECT_EQ(QApplication::font().family(), u"DejaVu Sans"_s);

    ok = true;
    Trigger("OptionSetup");
    EXPECT_EQ(plainDoc->FontFrg.Name, u"Sans"_s);
    EXPECT_EQ(Form->DocWindows()[1]->Color(), TColor(0x00FF00));
    EXPECT_EQ(ownDoc->FontFrg.Name, ownFont.Name);
    EXPECT_EQ(Form->DocWindows()[0]->Color(), TColor(255));
}

TEST_F(MainCommands, HelpShowsTheProgramsOwnPages)
{
    Start({});
    Trigger("HelpContents");
    ASSERT_NE(CurrentHelpWindow(), nullptr);
    EXPECT_EQ(CurrentHelpWindow()->Page(), u"index.html"_s);
    CurrentHelpWindow()->close();

    // The program has no web site yet: its own help home page, nothing handed to the desktop.
    Trigger("HelpHomePage");
    EXPECT_TRUE(Opened.isEmpty());
    ASSERT_NE(CurrentHelpWindow(), nullptr);
    EXPECT_TRUE(CurrentHelpWindow()->isVisible());
    EXPECT_EQ(CurrentHelpWindow()->Page(), u"index.html"_s);

    // F1 in an open menu: the page of the command under the pointer.
    QMenu* edit = Form->Menu(u"Edit1"_s);
    edit->popup(QPoint(0, 0));
    edit->setActiveAction(Form->Action(u"EditGather"_s));
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &f1);
    EXPECT_EQ(CurrentHelpWindow()->Page(), u"edit.html"_s);
    EXPECT_FALSE(edit->isVisible());

    // F1 in the group list: its own page.
    Form->GroupListBox->setFocus();
    QCoreApplication::sendEvent(Form->GroupListBox, &f1);
    EXPECT_EQ(CurrentHelpWindow()->Page(), u"grouplist.html"_s);

    // A command that has F1 as its shortcut owns the key.
    CurrentHelpWindow()->ShowPage(u"index.html"_s);
    Form->Action(u"EditGather"_s)->setShortcut(QKeySequence(Qt::Key_F1));
    QCoreApplication::sendEvent(Form, &f1);
    EXPECT_EQ(CurrentHelpWindow()->Page(), u"index.html"_s);
}

TEST_F(MainCommands, AboutBoxShowsVersionAndNotice)
{
    Start({});
    QString version;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(AboutBox, nullptr);
        version = AboutBox->Version->text();
        EXPECT_EQ(AboutBox->Comments->text(), RightsNotice);
        EXPECT_TRUE(AboutBox->OKButton->isDefault());
        // Enter closes it through the default button.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(AboutBox->OKButton, &enter);
        if (AboutBox->isVisible()) AboutBox->OKButton->click();
    });
    // A modal dialog opening closes the help window.
    Trigger("HelpContents");
    ASSERT_TRUE(CurrentHelpWindow()->isVisible());
    Trigger("HelpAbout");
    EXPECT_FALSE(CurrentHelpWindow()->isVisible());
    EXPECT_EQ(version, u"Version "_s + GetVersionText(QCoreApplication::applicationFilePath(), false));
    EXPECT_TRUE(version.endsWith(u".0"_s));
    EXPECT_EQ(AboutBox->windowTitle(), u"バージョン情報"_s);
    EXPECT_EQ(AboutBox->size(), QSize(298, 195));
}

TEST_F(MainCommands, SecondaryWindowsShowOnlyAsTheSettingsSay)
{
    // As at program start: the main window, then the other forms, then the first showing.
    const QString ini = WriteFile(u"Mindtes.INI"_s, "[General]\r\n");
    Form = new TMindtesMainForm({u"-I"_s + ini});
    std::vector<std::unique_ptr<QWidget>> forms = CreateSecondaryForms(Form);
    Form->show();
    Settle();
    for (const auto& form : forms) {
        const QWidget* map = MapViewer.data();
        const QWidget* grid = FragGrid.data();
        if (form.get() != map && form.get() != grid) {
            EXPECT_FALSE(form->isVisible()) << qPrintable(form->objectName());
        }
    }
    // The real ones show as the settings say: the map by default, the fragment list not (it is
    // not even made).
    EXPECT_TRUE(MapViewer && MapViewer->isVisible());
    EXPECT_FALSE(FragGrid);
    forms.clear();
    delete Form;
    Form = nullptr;
}

TEST_F(MainCommands, EyedropperColourReachesTheBrushPanel)
{
    const QString doc = WriteCards(u"e.MTD"_s, {{"TXT", 20, 40, u"色"_s, u"0"_s, 0x0000FF}});
    Start({doc});
    Form->RefreshViews();
    Form->Action(u"ToolBrush"_s)->setChecked(true);
    // The paint cursor's tip lies 4 pixels right of and 28 below the pointer's hot spot.
    const TRect r = ById(0)->WinRect;
    Form->ActiveChild()->FormMouseDown(Qt::RightButton, 0, (r.Left + r.Right) / 2 - 4, (r.Top + r.Bottom) / 2 - 28);
    EXPECT_EQ(EnvData->BrushTool, 0x0000FF);
    EXPECT_TRUE(Form->BrushPanel->styleSheet().contains(u"#ff0000"_s)) << qPrintable(Form->BrushPanel->styleSheet());
}

} // namespace
