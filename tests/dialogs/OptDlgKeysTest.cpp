// The shortcut tab: rows of both action lists, the duplicate check across them, and changes that
// act on the live actions at once.
#include "OptDlgEnv.h"

#include "OptDlg_widgets.h"
#include "PropDlg.h"
#include "ShortCutText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

namespace {

/** Chooses the key controls: modifiers and a key name (empty: none). */
void ChooseKey(TOptionDlg& dlg, bool shift, bool ctrl, bool alt, const QString& key)
{
    dlg.ShiftCheckBox->setChecked(shift);
    dlg.CtrlCheckBox->setChecked(ctrl);
    dlg.AltCheckBox->setChecked(alt);
    dlg.KeyComboBox->setCurrentIndex(key.isEmpty() ? -1 : dlg.KeyComboBox->findText(key));
}

QString ShortCutOf(const QAction* action) { return KeySequenceToText(action->shortcut()); }

} // namespace

TEST_F(OptDlgTest, ShortCutRowsListBothActionListsByCategory)
{
    ASSERT_EQ(Dlg->ShortCutList->count(), 4 + 11);
    EXPECT_EQ(Dlg->ShortCutList->item(0)->text(), QStringLiteral("新規作成(&N)\tCtrl+N\t3"));
    EXPECT_EQ(Dlg->ShortCutList->item(3)->text(), QStringLiteral("コピー(&C)\t\t3"));
    EXPECT_EQ(Dlg->ShortCutList->item(4)->text(), QStringLiteral("プロパティ確定(OK)\t\t-1"));
    EXPECT_EQ(Dlg->ShortCutList->item(9)->text(), QStringLiteral("桁数フィット\tAlt+W\t-1"));
    const bool flags[] = {false, false, true, false, true, false};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(Dlg->ShortCutList->item(r)->data(NewCategoryRole).toBool(), flags[r]) << r;
    ASSERT_EQ(Dlg->ParentCombo->count(), 3);
    EXPECT_EQ(Dlg->ParentCombo->itemText(2), QStringLiteral("<プロパティ・ダイアログ>"));
    EXPECT_EQ(Dlg->ShortCutList->currentRow(), 0);
}

TEST_F(OptDlgTest, TheKeyControlsShowTheChosenRowHoweverItIsChosen)
{
    // The first showing chooses row 0: its keys are shown.
    EXPECT_TRUE(Dlg->CtrlCheckBox->isChecked());
    EXPECT_EQ(Dlg->KeyComboBox->currentText(), QStringLiteral("N"));
    // A category jumps to its first row.
    Dlg->ParentCombo->setCurrentIndex(1);
    Dlg->ParentComboClick();
    EXPECT_EQ(Dlg->ShortCutList->currentRow(), 2);
    EXPECT_TRUE(Dlg->CtrlCheckBox->isChecked());
    EXPECT_FALSE(Dlg->ShiftCheckBox->isChecked());
    EXPECT_EQ(Dlg->KeyComboBox->currentText(), QStringLiteral("Z"));
    // The keys of the list: down to コピー, which has none.
    Dlg->PageControl1->SetActivePageIndex(2);
    Settle();
    QTest::keyClick(Dlg->ShortCutList, Qt::Key_Down);
    ASSERT_EQ(Dlg->ShortCutList->currentRow(), 3);
    EXPECT_FALSE(Dlg->CtrlCheckBox->isChecked());
    EXPECT_EQ(Dlg->KeyComboBox->currentIndex(), -1);
    EXPECT_EQ(Dlg->ParentCombo->currentIndex(), 1);
    // Change then acts on the row whose keys are shown: コピー gets Ctrl+Q, 元に戻す keeps Ctrl+Z.
    ChooseKey(*Dlg, false, true, false, QStringLiteral("Q"));
    Dlg->SKChgBtnClick();
    EXPECT_EQ(ShortCutOf(MainAction("EditCopy")), QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(ShortCutOf(MainAction("EditUndo")), QStringLiteral("Ctrl+Z"));
    Dlg->ParentCombo->setCurrentIndex(2);
    Dlg->ParentComboClick();
    EXPECT_EQ(Dlg->ShortCutList->currentRow(), 4);
}

TEST_F(OptDlgTest, ChangingAShortCutActsOnTheLiveActionAtOnce)
{
    Dlg->ShortCutList->setCurrentRow(3); // コピー, no shortcut yet
    ChooseKey(*Dlg, true, true, true, QStringLiteral("A"));
    Dlg->SKChgBtnClick();
    EXPECT_EQ(Dlg->ShortCutList->item(3)->text(), QStringLiteral("コピー(&C)\tShift+Ctrl+Alt+A\t3"));
    EXPECT_EQ(ShortCutOf(MainAction("EditCopy")), QStringLiteral("Shift+Ctrl+Alt+A"));
    Dlg->reject(); // Cancel does not take it back
    EXPECT_EQ(ShortCutOf(MainAction("EditCopy")), QStringLiteral("Shift+Ctrl+Alt+A"));
}

TEST_F(OptDlgTest, DuplicateShortCutsAreRefusedAcrossBothLists)
{
    struct Case {
        int Row;
        bool Alt, Ctrl;
        const char* Key;
        bool Refused;
    };
    const Case cases[] = {
        {3, false, true, "N", true},   // FileNew has it
        {3, true, false, "W", true},   // the property dialog's FitWdAction has it
        {9, false, true, "S", true},   // and the other way round
        {0, false, true, "N", false},  // its own shortcut again
        {1, false, true, "F5", false},
    };
    for (const Case& c : cases) {
        Boxes.clear();
        Dlg->ShortCutList->setCurrentRow(c.Row);
        QAction* action = Dlg->RowAction(c.Row);
        const QString before = ShortCutOf(action);
        ChooseKey(*Dlg, false, c.Ctrl, c.Alt, QLatin1String(c.Key));
        Dlg->SKChgBtnClick();
        if (c.Refused) {
            ASSERT_EQ(Boxes.size(), 1) << c.Key;
            EXPECT_EQ(Boxes[0].Text, QStringLiteral("ショートカットキーが重複しています"));
            EXPECT_EQ(Boxes[0].Caption, QStringLiteral("警告"));
            EXPECT_EQ(ShortCutOf(action), before);
        } else {
            EXPECT_TRUE(Boxes.isEmpty()) << c.Key;
        }
    }
    EXPECT_EQ(ShortCutOf(MainAction("FileSave")), QStringLiteral("Ctrl+F5"));
}

TEST_F(OptDlgTest, ChangeWithoutAKeyTakesTheShortCutAway)
{
    Dlg->ShortCutList->setCurrentRow(1); // FileSave, Ctrl+S; EditCopy has no shortcut
    ChooseKey(*Dlg, false, true, false, QString());
    Dlg->SKChgBtnClick();
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_TRUE(MainAction("FileSave")->shortcut().isEmpty());
    EXPECT_EQ(Dlg->ShortCutList->item(1)->text(), QStringLiteral("上書き保存(&S)\t\t3"));
    EXPECT_FALSE(Dlg->CtrlCheckBox->isChecked());
}

TEST_F(OptDlgTest, ClearOnAPropertyDialogRowLeavesTheMainActions)
{
    Dlg->ShortCutList->setCurrentRow(9);
    Dlg->ShortCutListClick();
    EXPECT_TRUE(Dlg->AltCheckBox->isChecked());
    EXPECT_EQ(Dlg->KeyComboBox->currentText(), QStringLiteral("W"));
    Dlg->ClrBtnClick();
    EXPECT_TRUE(FrgPropDlg->FitWdAction->shortcut().isEmpty());
    EXPECT_EQ(Dlg->ShortCutList->item(9)->text(), QStringLiteral("桁数フィット\t\t-1"));
    EXPECT_FALSE(Dlg->AltCheckBox->isChecked());
    EXPECT_EQ(Dlg->KeyComboBox->currentIndex(), -1);
    for (const char* name : {"FileNew", "FileSave", "EditUndo"}) EXPECT_FALSE(MainAction(name)->shortcut().isEmpty()) << name;
}

TEST_F(OptDlgTest, KeyListHoldsTheSixtyThreeKeyNames)
{
    EXPECT_EQ(Dlg->KeyComboBox->count(), 63);
    EXPECT_EQ(Dlg->KeyComboBox->itemText(0), QStringLiteral("A"));
    EXPECT_NE(Dlg->KeyComboBox->findText(QStringLiteral("BkSp")), -1);
    EXPECT_NE(Dlg->KeyComboBox->findText(QStringLiteral("PgDn")), -1);
}
