// The rubber layout window and the per-document options dialog seen from the main window: what
// they may do on a read-only document, and that the rubber layout's moves are never lost when
// the document or the program closes while its window stands open.
#include "Main.h"

#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "IdleUpdater.h"
#include "MainShellFixture.h"
#include "OptIdDlg.h"
#include "RubrLay.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

class LayoutWindows : public MainShell {
protected:
    void TearDown() override
    {
        if (RubLayDlg) RubLayDlg->close();
        MainShell::TearDown();
    }

    /** Starts on a document of four cards, all selected; with readOnly its file may not be written. */
    void StartOnCards(bool readOnly)
    {
        const QString path = WriteDoc(u"cards.MTD"_s, QString(), 4);
        if (readOnly) QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        Start({path});
        ASSERT_NE(Doc(), nullptr);
        ASSERT_EQ(Doc()->ReadOnly, readOnly);
        for (TFragment* f : std::as_const(*Doc()->Frags)) f->Selected = true;
        Doc()->UpdateSelection(false);
    }
    TFragSet* Doc() const { return Form->ActiveDoc(); }
    bool Enabled(const char* action) const
    {
        Form->IdleUpdater->RunNow();
        return Form->Action(QLatin1String(action))->isEnabled();
    }
    QList<QPoint> Places() const
    {
        QList<QPoint> places;
        for (const TFragment* f : std::as_const(*Doc()->Frags)) places.append(QPoint(f->Rect.Left, f->Rect.Top));
        return places;
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) RubLayDlg->Timer1Timer();
    }
};

TEST_F(LayoutWindows, RubberLayoutMovesAreAskedAboutBeforeTheDocumentOrTheProgramCloses)
{
    struct Case {
        const char* Name;
        std::function<void()> Move;
        bool Exit; // end the program instead of closing the document
    };
    const Case cases[] = {
        {"run, close", [&] { RubLayDlg->RunAction->trigger(); Ticks(3); }, false},
        {"flip, close", [&] { RubLayDlg->QuickActions[1]->trigger(); }, false},
        {"turn, close", [&] { RubLayDlg->QuickActions[3]->trigger(); }, false},
        {"run, exit", [&] { RubLayDlg->RunAction->trigger(); Ticks(3); }, true},
        {"turn, exit", [&] { RubLayDlg->QuickActions[2]->trigger(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StartOnCards(false);
        Trigger("RubberLay");
        ASSERT_TRUE(RubLayDlg && RubLayDlg->isVisible());
        const QList<QPoint> before = Places();
        c.Move();
        ASSERT_NE(Places(), before);
        Boxes.clear();
        // Cancel keeps the document, its new layout and the program.
        Answers = {mrCancel};
        if (c.Exit) Form->close();
        else Trigger("FileClose");
        Settle();
        EXPECT_EQ(Questions().size(), 1);
        ASSERT_EQ(Form->DocWindows().size(), 1);
        EXPECT_NE(Places(), before);
        EXPECT_TRUE(Form->isVisible());
        RubLayDlg->close();
        delete Form;
        Form = nullptr;
    }
}

TEST_F(LayoutWindows, OnAReadOnlyDocumentBothWindowsOpenAndTheRubberLayoutChangesNothing)
{
    StartOnCards(true);
    EXPECT_TRUE(Enabled("RubberLay"));
    EXPECT_TRUE(Enabled("OptionIndividual"));

    Trigger("RubberLay");
    ASSERT_TRUE(RubLayDlg && RubLayDlg->isVisible());
    RubLayDlg->UpdateActions();
    EXPECT_FALSE(RubLayDlg->RunAction->isEnabled());
    for (QAction* quick : RubLayDlg->QuickActions) EXPECT_FALSE(quick->isEnabled()) << qPrintable(quick->objectName());
    EXPECT_TRUE(RubLayDlg->ReadyAction->isEnabled());
    const QList<QPoint> before = Places();
    Ticks(3);
    RubLayDlg->close();
    EXPECT_EQ(Places(), before);
}

TEST_F(LayoutWindows, TheOptionsOfAReadOnlyDocumentAreEditedLikeAnyOthers)
{
    StartOnCards(true);
    Doc()->Modified = false;
    bool shown = false;
    // The dialog is modal: it is answered from the event loop it runs.
    QTimer::singleShot(0, Form, [&] {
        auto* dlg = qobject_cast<TOptIndDlg*>(QApplication::activeModalWidget());
        if (!dlg) return;
        shown = dlg->Doc() == Doc();
        dlg->TitleEdit->setText(u"題"_s);
        dlg->OKBtn->click();
    });
    Trigger("OptionIndividual");
    Settle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Doc()->DataTitle, u"題"_s);
    EXPECT_TRUE(Doc()->Modified);
    // Still read-only: Save stays off and the changes are kept by saving under another name.
    EXPECT_TRUE(Doc()->ReadOnly);
    EXPECT_FALSE(Enabled("FileSave"));
    EXPECT_TRUE(Enabled("FileSaveAs"));
}

} // namespace
