/*
 * Tests the find dialog TFindSetDlg against a fresh EnvData and settings file per test: how it
 * keeps the term history, and that a term runs exactly as typed. It also checks that a pattern is
 * judged in the trimmed form it will run in, that mode and switches are saved even on cancel, the
 * history menu commands, snippet insertion and the table ApplySearchMode applies. RunWith drives
 * one showing in the order the dialog is used: FormShow, edit, StartActionExecute, FormClose.
 */
#include "Envdata.h"
#include "FindDlg.h"
#include "FindTerm.h"
#include "MessageBoxes.h"
#include "TestSettings.h"
#include "inistore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class FindDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Settings.Create());
        Dlg = std::make_unique<TFindSetDlg>();
    }
    void TearDown() override
    {
        // The responder set in HistoryCommandsSortDeleteAndClear captures that test's locals by
        // reference, so it is cleared here before any later test shows a message box.
        SetBoxResponder({});
        Dlg.reset();
        Settings.Destroy();
    }
    /** Shows the dialog's state, types the term and presses OK; the dialog's result. */
    int RunWith(const QString& typed)
    {
        Dlg->FormShow();
        Dlg->FindComboBox->setEditText(typed);
        Dlg->StartActionExecute();
        Dlg->FormClose();
        // The tests read 1 as a run that went ahead and 2 as a cancelled one, as the empty-box
        // case shows.
        return Dlg->result();
    }
    bool TermIsRed() const
    {
        // An invalid term is marked by red text in the editor; this reads that colour back.
        return Dlg->FindComboBox->lineEdit()->palette().color(QPalette::Text) == QColor(Qt::red);
    }

    TestSettings Settings;
    std::unique_ptr<TFindSetDlg> Dlg;
};

TEST_F(FindDlg, TheHistoryKeepsEachTermOnceNewestFirstAsTypedNow)
{
    EnvData->FindHistory = {u"Apple"_s, u"pear"_s, u"plum"_s};

    EXPECT_EQ(RunWith(u"apple"_s), 1);
    // The typed "apple" equals the top entry "Apple" apart from case, so the history keeps its old
    // spelling while the box shows the typed one.
    EXPECT_EQ(EnvData->FindHistory, (QStringList{u"Apple"_s, u"pear"_s, u"plum"_s})) << "already at the top";
    EXPECT_EQ(Dlg->FindComboBox->currentText(), u"apple"_s);

    // Blanks and the trailing ideographic space are trimmed to "PLUM", which replaces "plum" at
    // the front in its new letters, so the list stays at three entries.
    EXPECT_EQ(RunWith(u"  PLUM\u3000"_s), 1);
    EXPECT_EQ(EnvData->FindHistory, (QStringList{u"PLUM"_s, u"Apple"_s, u"pear"_s}));
    EXPECT_EQ(Dlg->FindComboBox->currentText(), u"PLUM"_s);
    EXPECT_EQ(Dlg->FindComboBox->count(), 3);

    EXPECT_EQ(RunWith(u"kiwi"_s), 1);
    EXPECT_EQ(EnvData->FindHistory.first(), u"kiwi"_s);
    EXPECT_EQ(EnvData->FindHistory.size(), 4);

    // A blank term runs (it finds everything) but is never stored.
    EXPECT_EQ(RunWith(u" \u3000 "_s), 1);
    EXPECT_EQ(EnvData->FindHistory.size(), 4);
    EXPECT_FALSE(EnvData->FindHistory.contains(QString()));

    // An empty box cancels.
    EXPECT_EQ(RunWith(QString()), 2);
}

TEST_F(FindDlg, ATermRunsExactlyAsTypedWhateverTheHistoryHolds)
{
    // Terms that begin like a history entry, or equal one in other letters, are never completed
    // or replaced from it.
    const struct {
        const char16_t* typed;
    } cases[] = {{u"apple"}, {u"READ"}, {u"rea"}, {u"APPLE PIE"}};
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        EnvData->FindHistory = {u"Apple"_s, u"readm\\w"_s, u"apple pie"_s};
        Dlg->FormShow();
        Dlg->show();
        QLineEdit* edit = Dlg->FindComboBox->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, typed);
        EXPECT_EQ(Dlg->FindComboBox->currentText(), typed);
        // Return triggers the run; result 1 means it went ahead, and the box still holds the text
        // as typed.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(Dlg->result(), 1);
        EXPECT_EQ(Dlg->FindComboBox->currentText(), typed) << "the term the caller runs";
        Dlg->FormClose();
    }
}

TEST_F(FindDlg, TypingAtOnceReplacesTheLastTermRatherThanAddingToIt)
{
    EnvData->FindHistory = {u"smile"_s, u"pear"_s};
    Dlg->FormShow();
    Dlg->show();
    QLineEdit* edit = Dlg->FindComboBox->lineEdit();
    // FormShow puts the newest history term into the editor with all of it selected, so the first
    // key typed replaces it.
    EXPECT_EQ(edit->selectedText(), u"smile"_s) << "the last term offered, selected";
    QTest::keyClicks(edit, u"kiwi"_s);
    EXPECT_EQ(Dlg->FindComboBox->currentText(), u"kiwi"_s);
    Dlg->FormClose();
}

TEST_F(FindDlg, ThePatternIsCheckedAsItWillRun)
{
    // Mode 4 is the regular-expression mode (row {0, 0, 1} of the SearchModes table), in which an
    // unbalanced "(" does not compile.
    EnvData->FindMode = 4;
    Dlg->FormShow();
    Dlg->FindComboBox->setEditText(u"("_s);
    Dlg->StartActionUpdate();
    EXPECT_TRUE(TermIsRed());
    EXPECT_FALSE(Dlg->StartAction->isEnabled());

    // In mode 0 the same text is plain and valid, and switching modes leaves the text as it was.
    Dlg->FindModeComboBox->setCurrentIndex(0);
    Dlg->StartActionUpdate();
    EXPECT_FALSE(TermIsRed());
    EXPECT_TRUE(Dlg->StartAction->isEnabled());
    EXPECT_EQ(Dlg->FindComboBox->currentText(), u"("_s);

    // "a\ " compiles only with its blank; the run trims the blank away, so it must not start.
    Dlg->FindModeComboBox->setCurrentIndex(4);
    Dlg->FindComboBox->setEditText(u"a\\ "_s);
    Dlg->StartActionUpdate();
    EXPECT_TRUE(TermIsRed());
    EXPECT_FALSE(Dlg->StartAction->isEnabled());

    // Trimmed to "^a+$", which compiles, so the surrounding blanks do not block the run.
    Dlg->FindComboBox->setEditText(u" ^a+$ "_s);
    Dlg->StartActionUpdate();
    EXPECT_FALSE(TermIsRed());
    EXPECT_TRUE(Dlg->StartAction->isEnabled());
}

TEST_F(FindDlg, CancelStillStoresTheModeSwitchesAndFlags)
{
    EnvData->FindMode = 0;
    Dlg->FormShow();
    Dlg->FindModeComboBox->setCurrentIndex(3);
    Dlg->CaseChkBox->setChecked(true);
    Dlg->FlUpCheckBox->setChecked(true);
    Dlg->reject();
    Dlg->FormClose();
    // Mode 3 sets SearchAll and SearchNegate but not SearchRegex, row {1, 1, 0} of the table in
    // SearchModes.
    EXPECT_EQ(EnvData->FindMode, 3);
    EXPECT_TRUE(EnvData->SearchAll);
    EXPECT_TRUE(EnvData->SearchNegate);
    EXPECT_FALSE(EnvData->SearchRegex);
    EXPECT_TRUE(EnvData->SearchCase);
    EXPECT_TRUE(EnvData->SearchHitsTop);
    EXPECT_TRUE(IniStore->ReadBool(u"General"_s, u"FindCaseSw"_s, false));
    EXPECT_TRUE(IniStore->ReadBool(u"General"_s, u"FindFupSw"_s, false));

    // The next showing takes the switches from the settings file again.
    IniStore->WriteBool(u"General"_s, u"FindCaseSw"_s, false);
    // FormShow reads the switches from the settings file again but keeps the mode from EnvData.
    Dlg->FormShow();
    EXPECT_FALSE(Dlg->CaseChkBox->isChecked());
    EXPECT_FALSE(EnvData->SearchCase);
    EXPECT_EQ(Dlg->FindModeComboBox->currentIndex(), 3);
}

TEST_F(FindDlg, HistoryCommandsSortDeleteAndClear)
{
    EnvData->FindHistory = {u"b"_s, u"C"_s};
    Dlg->FormShow();
    TTermBoxMenu* menu = Dlg->TermMenu;
    menu->UpdateActions();
    // "b", "C" is already in order when case is ignored, so sorting is offered only after "a" is
    // appended.
    EXPECT_FALSE(menu->SortFindHistAction->isEnabled());
    EnvData->FindHistory.append(u"a"_s);
    Dlg->FormShow();
    menu->UpdateActions();
    EXPECT_TRUE(menu->SortFindHistAction->isEnabled());
    menu->SortFindHistActionExecute();
    // Case-insensitive order; ordinal order would have put "C" before "a" and "b".
    EXPECT_EQ(EnvData->FindHistory, (QStringList{u"a"_s, u"b"_s, u"C"_s}));
    EXPECT_TRUE(Dlg->FindComboBox->currentText().isEmpty());

    // The entry was stored trimmed: with an ideographic space after it, delete finds none.
    Dlg->FindComboBox->setEditText(u"b\u3000"_s);
    menu->UpdateActions();
    EXPECT_TRUE(menu->DelFromHistAction->isEnabled());
    menu->DelFromHistActionExecute();
    EXPECT_EQ(EnvData->FindHistory.size(), 3);
    EXPECT_TRUE(Dlg->FindComboBox->currentText().isEmpty());
    // " B ", trimmed and matched without regard to case, removes "b" from both the history and the
    // box's list.
    Dlg->FindComboBox->setEditText(u" B "_s);
    menu->DelFromHistActionExecute();
    EXPECT_EQ(EnvData->FindHistory, (QStringList{u"a"_s, u"C"_s}));
    EXPECT_EQ(Dlg->FindComboBox->count(), 2);

    QStringList asked;
    int answer = 7; // No
    SetBoxResponder([&](TBoxKind, const QString& text, const QString&) {
        asked << text;
        return answer;
    });
    // Answering No leaves the history as it was; Yes empties it and the box, and the question text
    // asked is checked at the end.
    menu->ClrFindHistActionExecute();
    EXPECT_EQ(EnvData->FindHistory.size(), 2);
    answer = 6; // Yes
    menu->ClrFindHistActionExecute();
    EXPECT_TRUE(EnvData->FindHistory.isEmpty());
    EXPECT_EQ(Dlg->FindComboBox->count(), 0);
    EXPECT_EQ(asked.value(0), u"検索履歴をすべて削除してもいいですか？"_s);
}

TEST_F(FindDlg, ASnippetGoesInAtTheCaretAndLeavesTheClipboardAlone)
{
    QApplication::clipboard()->setText(u"what the user copied"_s);
    Dlg->FormShow();
    Dlg->FindComboBox->setEditText(u"ab"_s);
    Dlg->FindComboBox->lineEdit()->setCursorPosition(1);
    const QList<QAction*> items = Dlg->TermMenu->RegExpItem->actions();
    QAction* digits = nullptr;
    for (QAction* a : items)
        if (a->objectName() == u"PopReg014Item"_s) digits = a;
    ASSERT_NE(digits, nullptr);
    digits->trigger();
    // The digits snippet goes in at caret position 1 of "ab", giving "a\db", without passing
    // through the clipboard.
    EXPECT_EQ(Dlg->FindComboBox->currentText(), u"a\\db"_s);
    EXPECT_EQ(QApplication::clipboard()->text(), u"what the user copied"_s);
    EXPECT_EQ(SnippetToken(u"{n,m}  n 回以上 m 回以下"_s), u"{n,m}"_s);
    EXPECT_EQ(SnippetCaptions().size() - SnippetCaptions().count(QString()), 23);
}

TEST(SearchModes, TheTableSetsTheThreeFlagsAndIgnoresOtherModes)
{
    TestSettings settings;
    ASSERT_TRUE(settings.Create());
    const bool expected[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}};
    for (int mode = 0; mode < 5; ++mode) {
        ApplySearchMode(mode);
        EXPECT_EQ(EnvData->SearchAll, expected[mode][0]) << mode;
        EXPECT_EQ(EnvData->SearchNegate, expected[mode][1]) << mode;
        EXPECT_EQ(EnvData->SearchRegex, expected[mode][2]) << mode;
    }
    // Mode 7 is outside the table, so the flags keep the values mode 4 left and SearchRegex is
    // still true.
    ApplySearchMode(7);
    EXPECT_TRUE(EnvData->SearchRegex);
    EXPECT_EQ(SearchModeItems().value(4), u"正規表現"_s);
    settings.Destroy();
}

} // namespace
