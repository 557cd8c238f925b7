/*
 * Tests the extended find window TFindExForm end to end. It searches the open documents (target
 * 0), one folder (1) or a folder with its subfolders (2), as a new run (0), an add run (1) or a
 * narrowing run (2). It also covers the folder history, time limit, progress bar, result grid,
 * copy commands and saved layout. The fixture hands the form a host of lambdas over its own Docs,
 * which serve as the open documents, and records each document the form opens, whether the
 * progress bar showed then, and each property edit; reported errors go to Errors.
 */
#include "CodePage.h"
#include "CutBuffer.h"
#include "Envdata.h"
#include "FindEx.h"
#include "FindExGrid.h"
#include "FindTerm.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Guard.h"
#include "TestSettings.h"
#include "fragbuf.h"
#include "inistore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Joins the lines with CR LF and ends the last one too, as in a document file.
QString Doc(const QStringList& lines) { return lines.join(u"\r\n"_s) + u"\r\n"_s; }

class FindExWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Settings.Create());
        ASSERT_TRUE(Dir.isValid());
        Root = Dir.path() + u"/docs"_s;
        // CutBuffer is the global paste buffer that CopyListActionExecute fills; the fixture makes
        // and frees it for each test.
        CutBuffer = new TFragBuf;
        SetErrorReporter([this](const QString& message) { Errors << message; });
        TFindExForm::THost host;
        host.OpenDocs = [this] {
            QList<TFragSet*> docs;
            for (auto& d : Docs) docs.append(d.get());
            return docs;
        };
        host.ActiveDoc = [this] { return Active; };
        host.OpenDoc = [this](const QString& name) -> TFragSet* {
            Opened << name;
            BarShownAtOpen << !Form->ProgressBar->isHidden();
            for (auto& d : Docs)
                if (d->FileName == name) return Active = d.get();
            return nullptr;
        };
        host.EditProperty = [this] { ++PropertyRuns; };
        // Set before the form is made and cleared in TearDown only after the form is freed, since
        // its callbacks reach the fixture's members.
        TFindExForm::SetHost(std::move(host));
        Form = std::make_unique<TFindExForm>();
        Form->EndPauseMs = 0;
    }
    void TearDown() override
    {
        Form.reset();
        TFindExForm::SetHost({});
        Docs.clear();
        SetErrorReporter({});
        delete CutBuffer;
        CutBuffer = nullptr;
        Settings.Destroy();
    }

    void Write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = Root + u'/' + relative;
        // Parent folders are made first so names such as sub/b.mtd can be written.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    /** The fixture folder: good files in two encodings, a damaged one, an unreadable one, a bad date. */
    void MakeFolder()
    {
        // a.MTD in UTF-8 with a byte-order mark holds a linked card with dates, a plate and a card
        // without the term, all in group 1.
        Write(u"a.MTD"_s, EncodeUtf8WithBom(Doc({u"[General]"_s, u"MaxID=2"_s, u"[Fragment]"_s,
            u">TXT"_s, u"ID=0"_s, u"TX=\"apple pie\""_s, u"GP=1"_s, u"LK=notes/x.txt"_s,
            u"CT=2024/01/02 10:00:00"_s, u"MT=2024/01/03 11:30:00"_s, u"<"_s,
            u">PLT"_s, u"ID=1"_s, u"TX=\"Apple plate\""_s, u"GP=1"_s, u"<"_s,
            u">TXT"_s, u"ID=2"_s, u"TX=\"pear\""_s, u"GP=1"_s, u"<"_s})));
        // sub/b.mtd has a lower-case extension, is in code page 932 and has a data title; its
        // junction also holds the term.
        Write(u"sub/b.mtd"_s, EncodeWith(Doc({u"[Fragment]"_s, u">TXT"_s, u"ID=0"_s, u"TX=\"りんご apple\""_s,
            u"<"_s, u">JNC"_s, u"ID=1"_s, u"TX=\"apple junction\""_s, u"<"_s, u"[Option]"_s,
            u"DataTitle=\"果物\""_s}), TextEncoding::CP932));
        // c.MTD has the term and a creation date that cannot be read.
        Write(u"c.MTD"_s, EncodeUtf8WithBom(Doc({u"[Fragment]"_s, u">TXT"_s, u"ID=4"_s, u"TX=\"apple crumble\""_s,
            u"CT=13/31/2024"_s, u"<"_s})));
        // Broken content that the run reads without counting it as unreadable.
        Write(u"damaged.MTD"_s, QByteArray("\xEF\xBB\xBF[Fragm\x00\xFF\xFE>TXT\r\nTX=ap\x80ple\r\n[", 30));
        // Not matched by the document mask, so never read.
        Write(u"readme.txt"_s, "[Fragment]\r\n>TXT\r\nTX=apple\r\n");
        const QString unreadable = Root + u"/unreadable.MTD"_s;
        if (geteuid() == 0) {
            // Root reads every file; its own memory at offset 0 it cannot.
            ASSERT_TRUE(QFile::link(u"/proc/self/mem"_s, unreadable));
        } else {
            Write(u"unreadable.MTD"_s, "[Fragment]\r\n>TXT\r\nTX=apple\r\n");
            // With no permissions at all, an ordinary user cannot open it.
            QFile::setPermissions(unreadable, QFileDevice::Permissions());
        }
    }
    void Run(int target, int run, const QString& term, int mode = 0)
    {
        Form->ObjModeComboBox->setCurrentIndex(target);
        Form->ExeModeComboBox->setCurrentIndex(run);
        Form->FindModeComboBox->setCurrentIndex(mode);
        Form->FindComboBox->setEditText(term);
        Form->StartActionUpdate();
        // A run that Start would refuse fails the test here instead of running anyway.
        ASSERT_TRUE(Form->StartAction->isEnabled());
        RunGuarded([this] { Form->StartActionExecute(); });
    }
    // Columns as the tests use them: 0 file, 1 group path, 2 kind, 3 text, 4 and 5 dates, 6 link,
    // 7 ID.
    QString Cell(int row, int column) const { return Form->ResultModel->CellText(row, column); }
    /** A document with the fragments (kind, text) given, all shown. */
    TFragSet* OpenDoc(const QString& fileName, std::initializer_list<std::pair<int, const char16_t*>> frags)
    {
        auto doc = std::make_unique<TFragSet>(nullptr);
        doc->FileName = fileName;
        for (const auto& [kind, text] : frags) {
            TFragment* f = doc->NewFragment(true);
            f->Kind = kind;
            f->TX = QString::fromUtf16(text);
        }
        Docs.push_back(std::move(doc));
        return Docs.back().get();
    }

    TestSettings Settings;
    QTemporaryDir Dir;
    QString Root;
    std::unique_ptr<TFindExForm> Form;
    std::vector<std::unique_ptr<TFragSet>> Docs;
    TFragSet* Active = nullptr;
    QStringList Opened;
    QList<bool> BarShownAtOpen; // whether the progress bar was shown when a document was opened
    QStringList Errors;
    int PropertyRuns = 0;
};

TEST_F(FindExWindow, AFolderRunListsTheHitsOfEveryReadableDocumentInOrder)
{
    MakeFolder();
    Form->FormShow();
    Form->ObjDirComboBox->setEditText(Root);
    Run(2, 0, u"apple"_s);

    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    // Four hits: the plate and the pie card in a.MTD, the crumble in c.MTD and the card in
    // sub/b.mtd; the junction there is not listed.
    ASSERT_EQ(Form->Results.Count(), 4);
    EXPECT_EQ(Form->StatusText(0), u"4個発見"_s);
    EXPECT_EQ(Form->StatusText(1), u"検索が完了しました"_s);
    // The run says what it had to leave out instead of ending at it.
    EXPECT_EQ(Form->StatusText(2), u"読めないファイル 1 件、不正な日時 1 件"_s);
    // After the run the progress bar is hidden and no override cursor is left.
    EXPECT_FALSE(Form->ProgressBar->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // a.MTD: the plate before the card; then c.MTD; then sub/b.mtd (titled, read as CP932).
    EXPECT_EQ(Cell(0, 2), u"表札"_s);
    EXPECT_EQ(Cell(0, 3), u"Apple plate"_s);
    EXPECT_EQ(Cell(1, 0), u"a"_s);
    EXPECT_EQ(Cell(1, 1), u"1"_s);
    EXPECT_EQ(Cell(1, 2), u"断片 →"_s);
    EXPECT_EQ(Cell(1, 4), u"24/01/02 10:00"_s);
    EXPECT_EQ(Cell(1, 5), u"24/01/03 11:30"_s);
    EXPECT_EQ(Cell(1, 6), u"notes/x.txt"_s);
    EXPECT_EQ(Cell(1, 7), u"0"_s);
    EXPECT_EQ(Cell(2, 0), u"c"_s);
    EXPECT_EQ(Cell(2, 4), QString()) << "the bad date is left out";
    EXPECT_EQ(Cell(3, 0), u"[果物]"_s);
    EXPECT_EQ(Cell(3, 3), u"りんご apple"_s);
    EXPECT_EQ(Form->Results.Items(3)->FileName, Root + u"/sub/b.mtd"_s) << "the mask *.MTD takes .mtd too";
    // Five files match the mask: a, sub/b, c, damaged and unreadable; readme.txt does not.
    EXPECT_EQ(Form->FolderFiles.size(), 5);

    // Only the folder itself.
    Run(1, 0, u"apple"_s);
    // Without subfolders only the three hits in a.MTD and c.MTD remain.
    EXPECT_EQ(Form->Results.Count(), 3);
}

TEST_F(FindExWindow, AddAndNarrowRunsWorkOnTheListedResults)
{
    MakeFolder();
    Form->FormShow();
    Form->ObjDirComboBox->setEditText(Root);
    Run(1, 0, u"pear"_s);
    ASSERT_EQ(Form->Results.Count(), 1);
    // The one pear hit plus the four apple hits across the subfolders gives five.
    Run(2, 1, u"apple"_s);
    EXPECT_EQ(Form->Results.Count(), 5);
    Run(2, 1, u"apple"_s);
    EXPECT_EQ(Form->Results.Count(), 5) << "a second add run lists nothing twice";

    // Narrowing with the pattern "pie|plate" in mode 4 keeps "apple pie" and "Apple plate" out of
    // the five.
    Run(2, 2, u"pie|plate"_s, 4);
    EXPECT_EQ(Form->Results.Count(), 2); // "apple pie", "Apple plate"
    EXPECT_EQ(Form->ResultModel->ShownCount(), 2);

    Run(2, 2, u"kiwi"_s);
    EXPECT_TRUE(Form->Results.IsEmpty());
    EXPECT_EQ(Form->StatusText(1), u"該当する断片は見つかりません"_s);
    EXPECT_EQ(Form->ResultModel->ShownCount(), 2) << "the grid keeps what it showed";
    EXPECT_EQ(Form->CurrentResult(), nullptr) << "but its rows name no result any more";
}

TEST_F(FindExWindow, FolderHistoryKeepsUnreadableFoldersAndDropsEmptyOnes)
{
    MakeFolder();
    const QString missing = Dir.path() + u"/gone"_s;
    const QString empty = Dir.path() + u"/empty"_s;
    ASSERT_TRUE(QDir().mkpath(empty));
    IniStore->WriteString(u"FindEx"_s, u"ObjDir0"_s, missing);
    IniStore->WriteString(u"FindEx"_s, u"ObjDir1"_s, empty);
    IniStore->WriteString(u"FindEx"_s, u"ObjDir2"_s, Root);
    Form->FormShow();
    ASSERT_EQ(Form->ObjDirComboBox->count(), 3);
    // The first stored folder becomes the current one, even though it does not exist.
    EXPECT_EQ(Form->ObjDirComboBox->currentText(), missing);

    Run(1, 0, u"apple"_s);
    // A missing folder is reported once, naming it, and it stays in the history.
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(missing));
    EXPECT_EQ(Form->ObjDirComboBox->count(), 3);
    EXPECT_EQ(IniStore->ReadString(u"FindEx"_s, u"ObjDir0"_s, QString()), missing);
    EXPECT_FALSE(Form->ProgressBar->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    Form->ObjDirComboBox->setEditText(empty);
    Run(1, 0, u"apple"_s);
    // An existing folder without data files is dropped from the box and from the settings, where
    // the later entries move up one place.
    EXPECT_EQ(Form->StatusText(1), u"データファイルがありません"_s);
    EXPECT_EQ(Form->ObjDirComboBox->count(), 2);
    EXPECT_TRUE(Form->ObjDirComboBox->currentText().isEmpty());
    EXPECT_EQ(IniStore->ReadString(u"FindEx"_s, u"ObjDir1"_s, QString()), Root);
    EXPECT_TRUE(IniStore->ReadString(u"FindEx"_s, u"ObjDir2"_s, QString()).isEmpty());

    Form->ObjDirComboBox->setEditText(Root);
    Run(1, 0, u"apple"_s);
    // A run in a folder moves that folder to the front of the history.
    EXPECT_EQ(Form->ObjDirComboBox->itemText(0), Root);
    EXPECT_EQ(Form->ObjDirComboBox->itemText(1), missing);
    EXPECT_EQ(IniStore->ReadString(u"FindEx"_s, u"ObjDir0"_s, QString()), Root);
}

TEST_F(FindExWindow, ARunPastItsTimeStillListsWhatThePatternIsQuickOnAndSaysWhatItLeftOut)
{
    // The pattern backtracks on the run of "a": a few thousand steps, more than a run past its
    // time still looks at, and far within the text's own budget on any machine.
    const QString slow = QString(20, u'a');
    OpenDoc(u"/x/one.MTD"_s, {{fkText, u"apple pie"}, {fkText, reinterpret_cast<const char16_t*>(slow.utf16())}});
    OpenDoc(u"/x/two.MTD"_s, {{fkText, u"cherry pie"}});
    Form->FormShow();
    const QString pattern = u"(a|aa){1,6}[bc]|pie"_s;
    // A negative limit puts every run past its time from the start.
    Form->RunTimeLimit = std::chrono::milliseconds(-1);
    for (const int run : {0, 2}) { // a new run, then narrowing what it listed
        SCOPED_TRACE(run);
        Run(0, run, pattern, 4);
        // Both texts with "pie" are listed even though the run is past its time.
        EXPECT_EQ(Form->Results.Count(), 2);
        EXPECT_EQ(Form->StatusText(1), u"検索が完了しました"_s);
    }
    EXPECT_FALSE(Form->StatusText(2).contains(u"照合"_s)) << "narrowing met no slow text";
    // A new run meets the slow text again and reports it as the one fragment it could not search.
    Run(0, 0, pattern, 4);
    EXPECT_EQ(Form->StatusText(2), u"照合が複雑すぎて検索できなかった断片 1 件"_s);

    // In its time the slow text is searched as well (and is no hit).
    Form->RunTimeLimit = std::chrono::minutes(10);
    Run(0, 0, pattern, 4);
    EXPECT_EQ(Form->Results.Count(), 2);
    EXPECT_FALSE(Form->StatusText(2).contains(u"照合"_s));
}

TEST_F(FindExWindow, NarrowingKeepsAHitItCouldNotTestToTheEnd)
{
    const QString slow = QString(20, u'a'); // as above: too many steps for a run past its time
    OpenDoc(u"/x/one.MTD"_s, {{fkText, u"apple pie"}, {fkText, reinterpret_cast<const char16_t*>(slow.utf16())},
                              {fkText, u"banana"}});
    Form->FormShow();
    // "a" lists all three texts: "apple pie", the run of a's and "banana".
    Run(0, 0, u"a"_s);
    ASSERT_EQ(Form->Results.Count(), 3);
    Form->RunTimeLimit = std::chrono::milliseconds(-1);
    // "banana" has no "a" followed by "b" or "c" and no "pie", so it is dropped.
    Run(0, 2, u"(a|aa){1,6}[bc]|pie"_s, 4);
    ASSERT_EQ(Form->Results.Count(), 2) << "the miss goes, the text not searched to the end stays";
    QStringList texts;
    for (const TQFrag* r : Form->Results.List()) texts << r->TX;
    EXPECT_TRUE(texts.contains(slow));
    EXPECT_TRUE(texts.contains(u"apple pie"_s));
    EXPECT_EQ(Form->StatusText(2), u"照合が複雑すぎて検索できなかった断片 1 件"_s);
}

TEST_F(FindExWindow, ARelativeFolderGivesNamesRelativeToIt)
{
    MakeFolder();
    Write(u"sub/d.MTD"_s, EncodeUtf8WithBom(Doc({u"[Fragment]"_s, u">TXT"_s, u"TX=apple"_s})));
    // Relative to the working folder, which goes back to what it was however the test ends.
    struct TWorkingFolder {
        // Keeps the working folder at construction and restores it in the destructor, also when an
        // ASSERT ends the test early.
        QString Home = QDir::currentPath();
        ~TWorkingFolder() { QDir::setCurrent(Home); }
    } home;
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    Form->FormShow();
    // Four spellings of the same folder, relative and absolute, must give the same names relative
    // to it.
    for (const QString& folder : {u"docs"_s, u"./docs/"_s, u"docs/../docs"_s, Root}) {
        SCOPED_TRACE(folder.toStdString());
        Form->ObjDirComboBox->setEditText(folder);
        Run(2, 0, u"apple"_s);
        QStringList names;
        for (int row = 0; row < Form->ResultModel->ShownCount(); ++row) names << Cell(row, 0);
        names.sort();
        // a.MTD has two hits, and sub/b.mtd shows as its data title in brackets.
        EXPECT_EQ(names, (QStringList{u"[果物]"_s, u"a"_s, u"a"_s, u"c"_s, u"sub/d"_s}));
    }
}

TEST_F(FindExWindow, TheProgressBarIsGoneBeforeTheFirstHitOpens)
{
    OpenDoc(u"/x/one.MTD"_s, {{fkText, u"apple"}});
    Form->FormShow();
    Run(0, 0, u"apple"_s);
    // One document was opened, at the end of the run, and the progress bar was already hidden
    // then.
    EXPECT_EQ(BarShownAtOpen, QList<bool>{false});
    EXPECT_TRUE(Form->ProgressBar->isHidden());
}

TEST_F(FindExWindow, OpenDocumentsAreSearchedAndAHitIsOpenedAndSelected)
{
    TFragSet* one = OpenDoc(u"/x/one.MTD"_s, {{fkText, u"red apple"}, {fkJunction, u"apple"}, {fkText, u"pear"}});
    TFragSet* two = OpenDoc(u"/x/two.MTD"_s, {{fkText, u"green apple"}});
    // A hidden fragment is not searched even though its text holds the term.
    one->Frags->Items(2)->Shown = false;
    one->Frags->Items(2)->TX = u"hidden apple"_s;
    Form->FormShow();
    Run(0, 0, u"apple"_s);
    // "red apple" and "green apple"; the junction and the hidden fragment are not listed.
    ASSERT_EQ(Form->Results.Count(), 2);
    Run(0, 1, u"apple"_s);
    EXPECT_EQ(Form->Results.Count(), 2) << "an add run lists nothing twice";

    // The end of the run opened the current row's document and selected its fragment.
    ASSERT_FALSE(Opened.isEmpty());
    EXPECT_EQ(Opened.last(), u"/x/one.MTD"_s);
    EXPECT_EQ(Active, one);
    EXPECT_EQ(one->SingleSelected(), one->Frags->Items(0));
    EXPECT_TRUE(one->Frags->Items(0)->SearchHit);
    // The status shows the opened hit as the document path with its fragment ID after '#'.
    EXPECT_EQ(Form->StatusText(2), u"/x/one.MTD#0"_s);
    EXPECT_TRUE(Form->ResultIsCurrent());

    Form->ResultGrid->setCurrentIndex(Form->ResultModel->index(1, 3));
    // Clicking row 1 opens two.MTD through the host and makes it active.
    Form->ResultGridClick();
    EXPECT_EQ(Active, two);
    EXPECT_TRUE(Form->ResultIsCurrent());
    two->Frags->Items(0)->TX = u"green apple, edited"_s;
    // The property command goes to the host's EditProperty, and the row's text is then refreshed
    // from the edited fragment.
    Form->PropertyActionExecute();
    EXPECT_EQ(PropertyRuns, 1);
    EXPECT_EQ(Cell(1, 3), u"green apple, edited"_s);

    Form->CopyAnchorActionExecute();
    // The anchor has the same path#ID form as the status.
    EXPECT_EQ(QApplication::clipboard()->text(), u"/x/two.MTD#0"_s);
}

TEST_F(FindExWindow, TermAndFolderRunExactlyAsTyped)
{
    OpenDoc(u"/x/one.MTD"_s, {{fkText, u"apple"}});
    EnvData->FindHistory = {u"Apple"_s, u"readm\\w"_s};
    IniStore->WriteString(u"FindEx"_s, u"ObjDir0"_s, u"/x/Data"_s);
    Form->FormShow();
    Form->show();
    Form->ObjModeComboBox->setCurrentIndex(1);
    Form->StartActionUpdate();
    QLineEdit* folder = Form->ObjDirComboBox->lineEdit();
    folder->clear();
    // Typing a prefix of the stored folder "/x/Data" is not completed.
    QTest::keyClicks(folder, u"/x/d"_s);
    EXPECT_EQ(Form->ObjDirComboBox->currentText(), u"/x/d"_s);
    folder->clear();
    // Nor is another spelling of it replaced by the stored one.
    QTest::keyClicks(folder, u"/X/DATA"_s);
    EXPECT_EQ(Form->ObjDirComboBox->currentText(), u"/X/DATA"_s);
    Form->ObjModeComboBox->setCurrentIndex(0);

    for (const QString& typed : {u"apple"_s, u"READ"_s}) {
        QLineEdit* term = Form->FindComboBox->lineEdit();
        term->clear();
        QTest::keyClicks(term, typed);
        EXPECT_EQ(Form->FindComboBox->currentText(), typed);
        QTest::keyClick(term, Qt::Key_Return);
        // Return starts the run with the term as typed, not with the history entry it resembles.
        EXPECT_EQ(EnvData->SearchText, typed) << "the term of the run";
        EXPECT_EQ(Form->FindComboBox->currentText(), typed);
    }
}

TEST_F(FindExWindow, CopyListFillsThePasteBufferAndTheClipboard)
{
    OpenDoc(u"/x/one.MTD"_s, {{fkPlate, u"apple plate"}, {fkSymbol, u"apple sign"}, {fkText, u"apple a"},
                              {fkText, u"apple b"}});
    Form->FormShow();
    Run(0, 0, u"apple"_s);
    ASSERT_EQ(Form->Results.Count(), 4);
    QApplication::clipboard()->setText(u"old"_s);
    Form->CopyListActionExecute();
    // The plate is left out, leaving the sign and the two cards.
    ASSERT_EQ(CutBuffer->Frags->Count(), 3);
    // Only the text cards reach the clipboard, one per line; the sign goes to the paste buffer
    // only.
    EXPECT_EQ(QApplication::clipboard()->text(), u"apple a\napple b\n"_s);
    for (const TFragment* f : std::as_const(*CutBuffer->Frags)) {
        EXPECT_NE(f->Kind, fkPlate);
        // Each copy has Rect.Left -1, is shown and has ID -1.
        EXPECT_EQ(f->Rect.Left, -1);
        EXPECT_TRUE(f->Shown);
        EXPECT_EQ(f->ID, -1);
    }
}

TEST_F(FindExWindow, CopiedLinksReadFromAFileAreMadeAbsolute)
{
    MakeFolder();
    Form->FormShow();
    Form->ObjDirComboBox->setEditText(Root);
    Run(1, 0, u"pie"_s);
    ASSERT_EQ(Form->Results.Count(), 1);
    Form->CopyListActionExecute();
    ASSERT_EQ(CutBuffer->Frags->Count(), 1);
    // The relative link notes/x.txt is expanded against the folder of a.MTD.
    EXPECT_EQ(CutBuffer->Frags->Items(0)->LK, Root + u"/notes/x.txt"_s);
}

TEST_F(FindExWindow, StartIsEnabledOnlyWhenTheRunCanWork)
{
    Form->FormShow();
    auto enabled = [this](int target, int run, const QString& term, const QString& folder, int mode = 0) {
        Form->ObjModeComboBox->setCurrentIndex(target);
        Form->ExeModeComboBox->setCurrentIndex(run);
        Form->FindModeComboBox->setCurrentIndex(mode);
        Form->FindComboBox->setEditText(term);
        Form->ObjDirComboBox->setEditText(folder);
        Form->StartActionUpdate();
        return Form->StartAction->isEnabled();
    };
    EXPECT_FALSE(enabled(1, 0, QString(), u"/tmp"_s));
    EXPECT_FALSE(enabled(1, 0, u"a"_s, QString()));
    EXPECT_TRUE(enabled(1, 0, u"a"_s, u"/tmp"_s));
    // In mode 4 "a(" does not compile; in mode 0 it is plain text.
    EXPECT_FALSE(enabled(1, 0, u"a("_s, u"/tmp"_s, 4));
    EXPECT_TRUE(enabled(1, 0, u"a("_s, u"/tmp"_s, 0));
    // Narrowing needs listed results, and the folder box is disabled for it.
    EXPECT_FALSE(enabled(1, 2, u"a"_s, u"/tmp"_s)) << "narrowing an empty list";
    EXPECT_FALSE(Form->ObjDirComboBox->isEnabled());
    EXPECT_FALSE(enabled(0, 0, u"a"_s, QString())) << "no document window open";
    OpenDoc(u"/x/one.MTD"_s, {{fkText, u"a"}});
    EXPECT_TRUE(enabled(0, 0, u"a"_s, QString()));
    EXPECT_TRUE(Form->TermMenu->RegExpItemAction->isVisible() == false);
    enabled(0, 0, u"a"_s, QString(), 4);
    // The regular-expression snippet menu is offered only in mode 4.
    EXPECT_TRUE(Form->TermMenu->RegExpItemAction->isVisible());
}

TEST_F(FindExWindow, ClosingTheWindowKeepsItsPlaceAndColumns)
{
    Form->FormShow();
    Form->ResultGrid->setColumnWidth(3, 321);
    Form->FormClose();
    // Closing stores each column width and the window width under FindEx.
    EXPECT_EQ(IniStore->ReadInteger(u"FindEx"_s, u"ColWidth3"_s, 0), 321);
    EXPECT_EQ(IniStore->ReadInteger(u"FindEx"_s, u"WinWidth"_s, 0), Form->width());
    Form->ResultGrid->setColumnWidth(3, 50);
    Form->FormShow();
    // FormShow restores the stored width over the one set after closing.
    EXPECT_EQ(Form->ResultGrid->columnWidth(3), 321);
}

} // namespace
