// The further option tabs: range warning, export columns, programs per extension, plug-in folder,
// home window and the document file-type buttons.
#include "OptDlgEnv.h"

#include "Envdata.h"
#include "FileAssoc.h"
#include "OptDlg_widgets.h"
#include "spiunit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the row texts top to bottom, so a whole list can be compared with one QStringList; an
// empty list gives an empty one.
QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items.append(list->item(i)->text());
    return items;
}

// Clears the old selection first, so afterwards only the named rows are selected; each text must
// equal a whole row text, and only the first matching row is selected.
void SelectItems(QListWidget* list, const QStringList& texts)
{
    list->clearSelection();
    for (const QString& text : texts) list->findItems(text, Qt::MatchExactly).first()->setSelected(true);
}

} // namespace

TEST_F(OptDlgTest, LeavingAnOutOfRangeEditWarnsAndKeepsTheFocus)
{
    Dlg->DefWdEdit->setText(QStringLiteral("41"));
    // The second argument is the control taking the focus next; a data edit such as DefHiEdit
    // counts as leaving the field, so the range check runs and 41 raises one warning, whose text
    // keeps a blank inside the brackets.
    Dlg->NumberEditExit(Dlg->DefWdEdit, Dlg->DefHiEdit);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0].Kind, TBoxKind::Warning);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("入力した数値[41 ]は範囲を超えています"));
    EXPECT_EQ(Boxes[0].Caption, QStringLiteral("警告"));
    Dlg->DefWdEdit->setText(QStringLiteral("12"));
    Dlg->NumberEditExit(Dlg->DefWdEdit, Dlg->DefHiEdit);
    // Boxes only grows, so a size still of one shows that the in-range 12 passed without a second
    // warning.
    EXPECT_EQ(Boxes.size(), 1);
}

TEST_F(OptDlgTest, CancelEscAndTheCloseBoxGetPastAnOutOfRangeEdit)
{
    Dlg->DefWdEdit->setText(QStringLiteral("41"));
    // With Cancel as the next control the range check is skipped, so the user can leave without
    // first correcting 41.
    Dlg->NumberEditExit(Dlg->DefWdEdit, Dlg->CancelBtn);
    EXPECT_TRUE(Boxes.isEmpty());
    // Esc and the close box close the dialog; the edit losing the focus on the way is no exit.
    Dlg->reject();
    // A null next control, as when the closing dialog takes the focus away, is likewise no exit
    // and shows no box.
    Dlg->NumberEditExit(Dlg->DefWdEdit, nullptr);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_FALSE(Dlg->isVisible());
    EXPECT_EQ(EnvData->FrgWidth, 10);
}

TEST_F(OptDlgTest, TabbingOutOfAnOutOfRangeEditWarnsThroughTheFocusEvent)
{
    // The dialog must be the active window for setFocus to move the keyboard focus and send the
    // focus-out event; Settle lets those queued events run.
    QApplication::setActiveWindow(Dlg.get());
    Dlg->PageControl1->SetActivePageIndex(1);
    Dlg->DefWdEdit->setFocus(Qt::TabFocusReason);
    Settle();
    Dlg->DefWdEdit->setText(QStringLiteral("3"));
    Dlg->DefHiEdit->setFocus(Qt::TabFocusReason);
    Settle();
    // Tabbing from the width edit to the height edit is a real exit, so 3 gives one warning and
    // the focus is put back on the width edit.
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("入力した数値[3 ]は範囲を超えています"));
    EXPECT_EQ(QApplication::focusWidget(), Dlg->DefWdEdit);
    // Pressing Cancel from there closes without another warning.
    Dlg->CancelBtn->setFocus(Qt::MouseFocusReason);
    // Moving the focus to Cancel leaves the bad edit again; the count staying at one shows that
    // this departure is not checked.
    Settle();
    Dlg->CancelBtn->click();
    Settle();
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_FALSE(Dlg->isVisible());
}

TEST_F(OptDlgTest, ExportColumnsShowAndStoreByCode)
{
    struct Case {
        const char* Format;
        QStringList Chosen;
        const char* Stored;
    };
    // Each case gives a stored format, the chosen columns expected and the format expected after
    // OK: the unknown code XX is dropped and the second TX is not shown twice, so TX,GP,XX,TX
    // shows テキスト and グループ and stores TX,GP.
    const Case cases[] = {
        {"TX,GP,XX,TX", {QStringLiteral("テキスト"), QStringLiteral("グループ")}, "TX,GP"},
        {"", {}, ""},
        {"MT,BG", {QStringLiteral("更新日時"), QStringLiteral("背景色")}, "MT,BG"},
    };
    for (const Case& c : cases) {
        EnvData->CsvFormat = QLatin1String(c.Format);
        Reshow();
        EXPECT_EQ(Items(Dlg->ExpItemListBox2), c.Chosen) << c.Format;
        // Whatever the format, the two lists together hold all eight columns, so none is lost or
        // shown twice.
        EXPECT_EQ(Dlg->ExpItemListBox1->count() + Dlg->ExpItemListBox2->count(), 8);
        Dlg->OkActionExecute();
        EXPECT_EQ(EnvData->CsvFormat, QLatin1String(c.Stored));
    }
}

TEST_F(OptDlgTest, ExportColumnsMoveInListOrderAndStepUpAndDown)
{
    EnvData->CsvFormat.clear();
    Reshow();
    SelectItems(Dlg->ExpItemListBox1, {QStringLiteral("文字色"), QStringLiteral("グループ")});
    // The enabling rules run in OkActionUpdate, normally at idle time; with no idle loop here it
    // is called directly before any action's state is read.
    Dlg->OkActionUpdate();
    EXPECT_TRUE(Dlg->AddExpItemAction->isEnabled());
    // Chosen rows move in the order of the available list, not the order they were named: グループ
    // comes first there, and 8 − 2 leaves 6 behind.
    Dlg->AddExpItemActionExecute();
    EXPECT_EQ(Items(Dlg->ExpItemListBox2), QStringList({QStringLiteral("グループ"), QStringLiteral("文字色")}));
    EXPECT_EQ(Dlg->ExpItemListBox1->count(), 6);

    Dlg->ExpItemListBox2->clearSelection();
    Dlg->ExpItemListBox2->setCurrentRow(1);
    Dlg->OkActionUpdate();
    EXPECT_TRUE(Dlg->UpExpItemAction->isEnabled());
    EXPECT_FALSE(Dlg->DowExpItemAction->isEnabled());
    // Up swaps the current row with the one above and the current row follows the moved column to
    // 0; Down then takes it back to row 1.
    Dlg->UpExpItemActionExecute();
    EXPECT_EQ(Items(Dlg->ExpItemListBox2), QStringList({QStringLiteral("文字色"), QStringLiteral("グループ")}));
    EXPECT_EQ(Dlg->ExpItemListBox2->currentRow(), 0);
    Dlg->DowExpItemActionExecute();
    EXPECT_EQ(Dlg->ExpItemListBox2->currentRow(), 1);

    SelectItems(Dlg->ExpItemListBox2, {QStringLiteral("文字色")});
    // A removed column goes back to the end of the available list, and only グループ, stored as GP,
    // stays chosen.
    Dlg->DelExpItemActionExecute();
    EXPECT_EQ(Dlg->ExpItemListBox1->item(Dlg->ExpItemListBox1->count() - 1)->text(), QStringLiteral("文字色"));
    Dlg->OkActionExecute();
    EXPECT_EQ(EnvData->CsvFormat, QStringLiteral("GP"));
}

TEST_F(OptDlgTest, AssociationLinesAreLowerCasedAndOnePerExtension)
{
    struct Case {
        const char* Ext;
        const char* Line;
    };
    // Each extension is lower-cased and one leading dot is cut: .TXT gives txt, ..md gives .md,
    // Png gives png. The fixture already holds a txt line, which the new one replaces, so three
    // lines result.
    const Case cases[] = {
        {".TXT", "txt=\"/usr/bin/other\""}, // replaces the line that was there
        {"..md", ".md=\"/usr/bin/other\""},
        {"Png", "png=\"/usr/bin/other\""},
    };
    for (const Case& c : cases) {
        Dlg->AsoExtEdit->setText(QLatin1String(c.Ext));
        Dlg->AsoAppEdit->setText(QStringLiteral("/usr/bin/other"));
        Dlg->AsoAddBtnClick();
        EXPECT_TRUE(Items(Dlg->AssociateListBox).contains(QLatin1String(c.Line))) << c.Ext;
    }
    EXPECT_EQ(Items(Dlg->AssociateListBox), QStringList({QStringLiteral("txt=\"/usr/bin/other\""), QStringLiteral(".md=\"/usr/bin/other\""),
                                                         QStringLiteral("png=\"/usr/bin/other\"")}));

    // Clicking a line fills the edits; Change rewrites it and Delete removes it.
    Dlg->AssociateListBox->setCurrentRow(2);
    // Loading the current row splits it at the equals sign into extension and program, without the
    // quotes.
    Dlg->AssociateListBoxClick();
    EXPECT_EQ(Dlg->AsoExtEdit->text(), QStringLiteral("png"));
    EXPECT_EQ(Dlg->AsoAppEdit->text(), QStringLiteral("/usr/bin/other"));
    Dlg->AsoAppEdit->setText(QStringLiteral("/opt/viewer"));
    Dlg->AsoChgBtnClick();
    EXPECT_EQ(Dlg->AssociateListBox->item(2)->text(), QStringLiteral("png=\"/opt/viewer\""));
    Dlg->AsoExtEdit->setText(QStringLiteral("txt"));
    // Row 2 now becomes a second txt line, so the txt line at row 0 is dropped and the rewritten
    // line ends up after .md.
    Dlg->AsoChgBtnClick(); // now a second txt line: the older one goes
    EXPECT_EQ(Items(Dlg->AssociateListBox), QStringList({QStringLiteral(".md=\"/usr/bin/other\""), QStringLiteral("txt=\"/opt/viewer\"")}));
    Dlg->AssociateListBox->setCurrentRow(0);
    Dlg->AsoDelBtnClick();
    EXPECT_EQ(Items(Dlg->AssociateListBox), QStringList({QStringLiteral("txt=\"/opt/viewer\"")}));
}

TEST_F(OptDlgTest, AnAssociationChosenWithTheKeysIsLoadedAndIsTheOneChanged)
{
    for (const char* ext : {"md", "png"}) {
        Dlg->AsoExtEdit->setText(QLatin1String(ext));
        Dlg->AsoAppEdit->setText(QStringLiteral("/usr/bin/other"));
        Dlg->AsoAddBtnClick();
    }
    Dlg->PageControl1->SetActivePageIndex(8);
    Settle();
    QListWidget* list = Dlg->AssociateListBox;
    // A real click and arrow keys change the current row through the list's own signals, without
    // AssociateListBoxClick being called, and the edits must still follow; row 0 is the fixture's
    // txt line.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(Dlg->AsoExtEdit->text(), QStringLiteral("txt"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 2);
    EXPECT_EQ(Dlg->AsoExtEdit->text(), QStringLiteral("png"));
    EXPECT_EQ(Dlg->AsoAppEdit->text(), QStringLiteral("/usr/bin/other"));

    Dlg->AsoAppEdit->setText(QStringLiteral("/opt/viewer"));
    Dlg->OkActionUpdate();
    ASSERT_TRUE(Dlg->AsoChgBtn->isEnabled());
    QTest::mouseClick(Dlg->AsoChgBtn, Qt::LeftButton);
    // Only the chosen row is rewritten; the fixture's txt line and the md line stay.
    EXPECT_EQ(Items(list), QStringList({QStringLiteral("txt=\"/usr/bin/editor\""), QStringLiteral("md=\"/usr/bin/other\""),
                                        QStringLiteral("png=\"/opt/viewer\"")}));

    // A row that only takes the focus, unchosen, leaves what was typed.
    list->clearSelection();
    list->setCurrentItem(nullptr);
    Dlg->AsoExtEdit->setText(QStringLiteral("pdf"));
    // NoUpdate makes row 0 current without selecting it; with no row chosen, the edits keep the
    // typed pdf.
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(Dlg->AsoExtEdit->text(), QStringLiteral("pdf"));
}

TEST_F(OptDlgTest, HomeWindowTakesOnlyDocuments)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("home.MTD"));
    // Opening for writing creates the empty file; the temporary QFile closes it at the end of the
    // statement.
    QFile(doc).open(QIODevice::WriteOnly);
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    QFile(other).open(QIODevice::WriteOnly);
    QString chosen = other;
    // ChooseFile replaces the file dialog: it checks the title and returns whatever path chosen
    // holds at the call, so one hook serves both clicks.
    Dlg->ChooseFile = [&chosen](const QString& title, const QString&) {
        EXPECT_EQ(title, QStringLiteral("ホームウィンドウ"));
        return chosen;
    };
    Dlg->HomWinBtnClick();
    ASSERT_EQ(Boxes.size(), 1);
    // A file that is not a document is refused with a message naming it in brackets, and the edit
    // stays empty.
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("[") + other + QStringLiteral("]はデータファイルではありません"));
    EXPECT_TRUE(Dlg->HomeWinEdit->text().isEmpty());
    chosen = doc;
    Dlg->HomWinBtnClick();
    EXPECT_EQ(Dlg->HomeWinEdit->text(), doc);
}

TEST_F(OptDlgTest, AChosenPlugInFolderActsAtOnceAndSurvivesCancel)
{
    QTemporaryDir dir;
    Dlg->ChooseFolder = [&dir](const QString& caption, const QString&) {
        EXPECT_EQ(caption, QStringLiteral("Susie プラグインのフォルダ"));
        return dir.path();
    };
    // A manager kept keeps the mark put in its folder name; a new one names its own folder.
    const QString kept = QStringLiteral("kept");
    ASSERT_NE(SpiManager, nullptr);
    // A manager built anew sets Folder to its own path, so overwriting it with a mark shows
    // whether the manager was replaced.
    SpiManager->Folder = kept;
    Dlg->SpiRefBtnClick();
    EXPECT_EQ(EnvData->SpiDir, dir.path());
    // Choosing the folder acts at once, before OK; the rebuilt manager's folder ends in a slash,
    // the setting and the edit do not.
    EXPECT_EQ(SpiManager->Folder, dir.path() + u'/');
    EXPECT_EQ(Dlg->SpiDirEdit->text(), dir.path());
    SpiManager->Folder = kept;
    // Cancel does not undo the folder already chosen.
    Dlg->reject();
    EXPECT_EQ(EnvData->SpiDir, dir.path());
    Reshow();
    // On OK the edit equals the stored folder, so the manager is not rebuilt and keeps the mark.
    Dlg->OkActionExecute();
    EXPECT_EQ(SpiManager->Folder, kept); // the edit equals the folder: no second rebuild
}

TEST_F(OptDlgTest, FileTypeButtonsReportInTheDialogsOwnWords)
{
    QTemporaryDir dir;
    // The hook adjusts the registration target before use: both homes point into the temporary
    // folder, extra data folders and desktop names are emptied and database updates are turned
    // off.
    Dlg->AdjustAssocTarget = [&dir](TFileAssocTarget& target) {
        target.DataHome = dir.filePath(QStringLiteral("share"));
        target.ConfigHome = dir.filePath(QStringLiteral("config"));
        target.DataDirs.clear();
        target.Desktops.clear();
        target.UpdateDatabases = false;
    };
    // Registering writes the desktop entry under the data home's applications folder and reports
    // success in a plain box captioned 確認; removing it below deletes the entry again.
    Dlg->RegExtBtnClick();
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0].Kind, TBoxKind::Plain);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("関連付けを行いました"));
    EXPECT_EQ(Boxes[0].Caption, QStringLiteral("確認"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("share/applications/mindtessel2.desktop"))));

    Dlg->DelExtBtnClick();
    ASSERT_EQ(Boxes.size(), 2);
    EXPECT_EQ(Boxes[1].Text, QStringLiteral("関連付けを解除しました"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("share/applications/mindtessel2.desktop"))));

    // A file where a folder must go: the registration fails and says so.
    QFile(dir.filePath(QStringLiteral("blocked"))).open(QIODevice::WriteOnly);
    // With a plain file as the data home no folders can be made beneath it, so registration fails
    // with an error box that begins with the failure line.
    Dlg->AdjustAssocTarget = [&dir](TFileAssocTarget& target) {
        target.DataHome = dir.filePath(QStringLiteral("blocked"));
        target.ConfigHome = dir.filePath(QStringLiteral("config"));
        target.DataDirs.clear();
        target.Desktops.clear();
        target.UpdateDatabases = false;
    };
    Dlg->RegExtBtnClick();
    ASSERT_EQ(Boxes.size(), 3);
    EXPECT_EQ(Boxes[2].Kind, TBoxKind::Error);
    EXPECT_TRUE(Boxes[2].Text.startsWith(QStringLiteral("設定に失敗しました")));
    EXPECT_EQ(Boxes[2].Caption, QStringLiteral("エラー"));
}

// Copies that an interrupted registration left beside several files are told of once, in the
// one box of the result, whether the registration then succeeds or fails.
TEST_F(OptDlgTest, WhatAnInterruptedRegistrationLeftIsToldOnceInTheResult)
{
    const struct {
        const char* what;
        bool fails;
        TBoxKind kind;
        const char* first; // the box's first line
    } cases[] = {
        {"the registration succeeds", false, TBoxKind::Plain, "関連付けを行いました"},
        {"the registration fails", true, TBoxKind::Error, "設定に失敗しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes is emptied per case so that exactly one box is counted for each registration.
        Boxes.clear();
        QTemporaryDir dir;
        TFileAssocTarget target;
        target.DataHome = dir.filePath(QStringLiteral("share"));
        target.ConfigHome = dir.filePath(QStringLiteral("config"));
        // The hook copies both homes from target, which lives for the whole iteration, so the
        // registration sees the files prepared below.
        Dlg->AdjustAssocTarget = [&target](TFileAssocTarget& adjusted) {
            adjusted.DataHome = target.DataHome;
            adjusted.ConfigHome = target.ConfigHome;
            adjusted.DataDirs.clear();
            adjusted.Desktops.clear();
            adjusted.UpdateDatabases = false;
        };
        // Killed after writing the entry and the package: what each held before is kept beside it.
        QDir().mkpath(target.DataHome + QStringLiteral("/applications"));
        QDir().mkpath(target.DataHome + QStringLiteral("/mime/packages"));
        // The first two owned files get new contents and a copy under KeptCopyName holding the
        // earlier ones, the state left by a run killed after those two writes.
        for (const QString& file : FileAssocOwnFiles(target.DataHome).mid(0, 2)) {
            QFile written(file), kept(KeptCopyName(file));
            ASSERT_TRUE(written.open(QIODevice::WriteOnly) && kept.open(QIODevice::WriteOnly));
            written.write("written by the killed registration");
            kept.write("held before");
        }
        // A folder where the mime icon goes makes the fourth file fail.
        if (c.fails) QDir().mkpath(FileAssocOwnFiles(target.DataHome)[3]);
        Dlg->RegExtBtnClick();
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_EQ(Boxes[0].Kind, c.kind);
        // The one box opens with the result line and closes with the line about the cleared
        // copies, and 控え appears only once, so the copies are not reported twice.
        const QStringList lines = Boxes[0].Text.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.first(), QString::fromUtf8(c.first));
        EXPECT_EQ(lines.last(), QStringLiteral("前回中断された関連付けの控えを片付けました"));
        EXPECT_EQ(Boxes[0].Text.count(QStringLiteral("控え")), 1) << Boxes[0].Text.toStdString();
        // Both ways the kept copies are gone; after a failure each file holds its earlier contents
        // again, after a success the new registration, so the comparison must equal fails.
        for (const QString& file : FileAssocOwnFiles(target.DataHome).mid(0, 2)) {
            EXPECT_FALSE(QFileInfo::exists(KeptCopyName(file)));
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            // Taken back, a file holds what it held before the interrupted registration.
            EXPECT_EQ(written.readAll() == "held before", c.fails) << file.toStdString();
        }
    }
}

TEST_F(OptDlgTest, FileTypeRegistrationTheDesktopWouldNotFollowIsNoSuccess)
{
    // The session's desktop keeps its own choice, which outranks the user's mimeapps.list.
    QTemporaryDir dir;
    // A desktop-specific list naming other.desktop as default for the document type, plus that
    // installed entry, gives the desktop testde a choice of its own.
    const QString config = dir.filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    QDir().mkpath(dir.filePath(QStringLiteral("share/applications")));
    QFile other(dir.filePath(QStringLiteral("share/applications/other.desktop")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/sh %f\n");
    other.close();
    QFile list(config + QStringLiteral("/testde-mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\napplication/x-mindtessel2=other.desktop;\n");
    list.close();
    Dlg->AdjustAssocTarget = [&dir, &config](TFileAssocTarget& target) {
        target.DataHome = dir.filePath(QStringLiteral("share"));
        target.ConfigHome = config;
        target.DataDirs.clear();
        target.Desktops = {QStringLiteral("testde")};
        target.UpdateDatabases = false;
    };
    // Because that list keeps the other program as default, registration is reported as an error
    // that names the list file.
    Dlg->RegExtBtnClick();
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0].Kind, TBoxKind::Error);
    EXPECT_TRUE(Boxes[0].Text.startsWith(QStringLiteral("設定に失敗しました"))) << Boxes[0].Text.toStdString();
    EXPECT_TRUE(Boxes[0].Text.contains(QStringLiteral("testde-mimeapps.list")));
}

TEST_F(OptDlgTest, PlugInListShowsEachPlugInAndConfiguresOnlyThoseThatCan)
{
    // MT_SPI_TEST_DIR holds the test plug-ins; choosing it rebuilds the manager at once.
    Dlg->ChooseFolder = [](const QString&, const QString&) { return QStringLiteral(MT_SPI_TEST_DIR); };
    Dlg->SpiRefBtnClick();
    const QStringList rows = Items(Dlg->SpiListBox);
    // One row per loaded plug-in: the file name padded to 17 characters (13 + 4 blanks for
    // a_decoder.spi, 16 + 1 for b_altdecoder.SPI), then the description, which b lacks.
    ASSERT_EQ(rows.size(), SpiManager->Plugins.size());
    const int a = rows.indexOf(QStringLiteral("a_decoder.spi    TSTIMG picture"));
    const int b = rows.indexOf(QStringLiteral("b_altdecoder.SPI "));
    ASSERT_GE(a, 0) << rows.join(u'|').toStdString();
    ASSERT_GE(b, 0) << rows.join(u'|').toStdString();

    Dlg->OkActionUpdate();
    // Configure needs a current row whose plug-in offers its own settings dialog; the checks step
    // through no row, one without a dialog and one with.
    EXPECT_FALSE(Dlg->ConfigSpiAction->isEnabled()); // no row chosen
    Dlg->SpiListBox->setCurrentRow(b);
    Dlg->OkActionUpdate();
    EXPECT_FALSE(Dlg->ConfigSpiAction->isEnabled()); // a plug-in without a settings dialog
    Dlg->SpiListBox->setCurrentRow(a);
    Dlg->OkActionUpdate();
    EXPECT_TRUE(Dlg->ConfigSpiAction->isEnabled());
    Dlg->ConfigSpiAction->trigger(); // the plug-in's own dialog; the result is not used
}
