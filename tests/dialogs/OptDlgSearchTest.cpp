// The settings search: markers over matching captions, marked tabs, the first marked tab in front.
#include "OptDlgEnv.h"

#include "Envdata.h"
#include "MarkList.h"
#include "OptDlg_widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

namespace {

/** The controls the current markers frame, in the order found. */
QList<QWidget*> Marked(const TOptionDlg& dlg)
{
    QList<QWidget*> targets;
    for (int i = 0; i < dlg.MarkList()->Count(); ++i) targets.append(dlg.MarkList()->Mark(i)->Target);
    return targets;
}

/** Pages as marked: 1 where the search hit. Order: デザイン 断片 ショートカット ウィンドウ 表示 その他1 その他2 プラグイン 関連付け. */
QList<int> Tabs(std::initializer_list<int> marked)
{
    QList<int> tabs(9, 0);
    for (int i : marked) tabs[i] = 1;
    return tabs;
}

} // namespace

TEST_F(OptDlgTest, SearchMarksCaptionsAcrossTabsIgnoringCase)
{
    Dlg->FindEdit->setText(QStringLiteral("shift"));
    const QList<QWidget*> marked = Marked(*Dlg);
    ASSERT_EQ(marked.size(), 2);
    EXPECT_EQ(marked[0], Dlg->ShiftCheckBox);
    EXPECT_EQ(marked[1], Dlg->ShiftHorzCheckBox);
    EXPECT_EQ(Dlg->TabMarks(), Tabs({2, 5}));
    EXPECT_EQ(Dlg->PageControl1->ActivePageIndex(), 2); // ショートカット comes first
    ASSERT_TRUE(Dlg->MarkList()->Mark(0)->isVisible());
    EXPECT_EQ(Dlg->MarkList()->Mark(0)->parentWidget(), Dlg->ShiftCheckBox->parentWidget());
    EXPECT_EQ(Dlg->MarkList()->Mark(0)->geometry(), Dlg->ShiftCheckBox->geometry().adjusted(-2, -2, 2, 2));
    EXPECT_EQ(Dlg->MarkList()->Mark(0)->PenColor, EnvData->OptFind);
}

TEST_F(OptDlgTest, SearchTextOnlyInATabCaptionMarksTheTabAlone)
{
    Dlg->FindEdit->setText(QStringLiteral("関連付け"));
    EXPECT_EQ(Dlg->MarkList()->Count(), 0);
    EXPECT_EQ(Dlg->TabMarks(), Tabs({8}));
    EXPECT_EQ(Dlg->PageControl1->ActivePageIndex(), 8);
}

TEST_F(OptDlgTest, SearchFramesAGroupBoxAndItsMatchingChild)
{
    Dlg->FindEdit->setText(QStringLiteral("改行"));
    const QList<QWidget*> marked = Marked(*Dlg);
    // The group box "改行(&R)" as a whole, then inside it "ﾃｷｽﾄの改行を行う(&R)", "改行はReturnキーで" and the labelled edit "改行文字列".
    ASSERT_EQ(marked.size(), 4);
    EXPECT_TRUE(qobject_cast<QGroupBox*>(marked[0]));
    EXPECT_EQ(marked[1], Dlg->AcceptCrCheckBox);
    EXPECT_EQ(marked[2], Dlg->CrRetKeyCheckBox);
    EXPECT_EQ(marked[3], Dlg->CrStrEdit); // the edit box, not its label
}

TEST_F(OptDlgTest, SearchPassesCombosListsAndUnlabelledEdits)
{
    Dlg->FindEdit->setText(QStringLiteral("左上隅")); // only an item of a combo box
    EXPECT_EQ(Dlg->MarkList()->Count(), 0);
    EXPECT_EQ(Dlg->TabMarks(), Tabs({}));
}

TEST_F(OptDlgTest, EmptyingTheSearchRemovesMarksAndKeepsTheTab)
{
    Dlg->FindEdit->setText(QStringLiteral("JPEG"));
    Dlg->FindEdit->setText(QStringLiteral("JPE"));
    EXPECT_EQ(Dlg->PageControl1->ActivePageIndex(), 5);
    Dlg->PageControl1->SetActivePageIndex(6);
    Dlg->FindEdit->setText(QString());
    EXPECT_EQ(Dlg->MarkList()->Count(), 0);
    EXPECT_EQ(Dlg->TabMarks(), Tabs({}));
    EXPECT_EQ(Dlg->PageControl1->ActivePageIndex(), 6);
    EXPECT_TRUE(Dlg->findChildren<TMarkShape*>().isEmpty()); // freed, not just hidden
}

TEST_F(OptDlgTest, MarkerColourIsTheStoredOneNotTheOneBeingEdited)
{
    Dlg->SetItemColor(24, clBlue);
    Dlg->FindEdit->setText(QStringLiteral("スナップ"));
    ASSERT_EQ(Dlg->MarkList()->Count(), 1);
    EXPECT_EQ(Dlg->MarkList()->Mark(0)->PenColor, clYellow);
    Dlg->OkActionExecute();
    Reshow(); // the showing empties the search
    EXPECT_EQ(Dlg->MarkList()->Count(), 0);
    Dlg->FindEdit->setText(QStringLiteral("スナップ"));
    EXPECT_EQ(Dlg->MarkList()->Mark(0)->PenColor, clBlue);
}

TEST_F(OptDlgTest, SearchBlanksArePartOfTheText)
{
    Dlg->FindEdit->setText(QStringLiteral("Shift "));
    ASSERT_EQ(Dlg->MarkList()->Count(), 1);
    EXPECT_EQ(Marked(*Dlg)[0], Dlg->ShiftHorzCheckBox);
}

TEST_F(OptDlgTest, EnterInTheSearchBoxSearchesAndKeepsTheDialogOpen)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        Dlg->FindEdit->setText(QStringLiteral("shift"));
        Dlg->PageControl1->SetActivePageIndex(0);
        Dlg->FindEdit->setFocus();
        QTest::keyClick(Dlg->FindEdit, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        Settle();
        EXPECT_TRUE(Dlg->isVisible()) << key;
        EXPECT_EQ(Dlg->result(), QDialog::Rejected) << key; // not closed with OK
        EXPECT_EQ(Dlg->PageControl1->ActivePageIndex(), 2) << key; // the search ran again
        EXPECT_EQ(Dlg->MarkList()->Count(), 2) << key;
    }
    EnvData->FrgWidth = 10;
    Dlg->DefWdEdit->setText(QStringLiteral("12")); // nothing reached the settings
    Dlg->reject();
    EXPECT_EQ(EnvData->FrgWidth, 10);
}

TEST(MarkList, ListAndContainerDestroyedInEitherOrderFreeEachMarkerOnce)
{
    for (bool containerFirst : {false, true}) {
        auto container = std::make_unique<QWidget>();
        auto* box = new QCheckBox(QStringLiteral("Alpha"), container.get());
        box->setGeometry(10, 10, 80, 20);
        auto list = std::make_unique<TMarkList>();
        ASSERT_EQ(list->MarkControls(container.get(), QStringLiteral("alp")), 1);
        list->ShowMarks();
        QPointer<TMarkShape> mark = list->Mark(0);
        if (containerFirst) {
            container.reset();
            EXPECT_TRUE(mark.isNull());
            list.reset(); // must not free it a second time
        } else {
            list.reset();
            EXPECT_TRUE(mark.isNull());
            EXPECT_TRUE(container->findChildren<TMarkShape*>().isEmpty());
        }
    }
}
