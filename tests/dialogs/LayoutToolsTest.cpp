/*
 * Tests the stretch dialog and the rubber layout window on a document holding three selected
 * cards, judging every step by the card positions that Places records. The stretch fixture hands
 * the dialog its document and group mode just before FormShow. Its tests then compare snapshots
 * taken across previews, Apply, Cancel, Undo and Redo. The rubber layout fixture adds a second,
 * empty document and drives the window's steps by calling its timer slot directly. It also picks
 * the window's document through the Active pointer, which the window reads on each lookup. Each
 * teardown frees the dialog before any document goes.
 */
#include "RubrLay.h"
#include "Stretch.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "PropDlgEnv.h"
#include "SheetWindow.h"
#include "arwline.h"
#include "inistore.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <functional>

namespace {

/** Where every fragment of a document is: its top-left corners in list order. */
QList<QPoint> Places(const TFragSet& doc)
{
    QList<QPoint> places;
    // Only Left and Top are kept, in the order of doc.Frags, so a size change alone counts as no
    // move, while a change of order does count.
    for (const TFragment* f : std::as_const(*doc.Frags)) places.append(QPoint(f->Rect.Left, f->Rect.Top));
    return places;
}

/** Three selected cards in a row on the shown document window. */
class StretchDlgTest : public PropDlgTest {
protected:
    void SetUp() override
    {
        PropDlgTest::SetUp();
        // The sheet is made 2000 square, well beyond the cards, which sit between 400 and 600
        // across and 400 and 500 down.
        Doc->ScrWidth = Doc->ScrHeight = 2000;
        A = Card(400, 400, QStringLiteral("a"));
        B = Card(500, 400, QStringLiteral("b"));
        C = Card(600, 500, QStringLiteral("c"));
        Select({A, B, C});
        // The stored mode and group flag are reset here, so each test opens from the same state;
        // several tests read them back after the dialog closes.
        EnvData->StretchMode = 0;
        EnvData->StretchGrp0 = false;
        Stretch = std::make_unique<TStretchDlg>();
    }
    void TearDown() override
    {
        Stretch.reset();
        PropDlgTest::TearDown();
    }
    void Show(int groupMode)
    {
        // Doc and GroupMode are set before FormShow, because the tests expect the showing to pick
        // up both (title, enabled buttons, starting snapshot).
        Stretch->Doc = Doc.get();
        Stretch->GroupMode = groupMode;
        Stretch->FormShow();
    }

    TFragment* A = nullptr;
    TFragment* B = nullptr;
    TFragment* C = nullptr;
    std::unique_ptr<TStretchDlg> Stretch;
};

TEST_F(StretchDlgTest, PreviewsStartFromTheSnapshotAndNeverAccumulate)
{
    const QList<QPoint> before = Places(*Doc);
    Show(0);
    // In mode 0 the bar opens at 100, which the next check shows to be factor 1, leaving every
    // card where it was.
    EXPECT_EQ(Stretch->TrackBar1->value(), 100);
    EXPECT_EQ(Places(*Doc), before); // factor 1 leaves the arrangement as it was
    Stretch->SetBtnXClick(4);
    const QList<QPoint> doubled = Places(*Doc);
    EXPECT_NE(doubled, before);
    // Clicking another button and then 4 again must give the same places as the first click, which
    // shows each preview is computed from the snapshot and not from the last preview.
    Stretch->SetBtnXClick(3);
    Stretch->SetBtnXClick(4);
    EXPECT_EQ(Places(*Doc), doubled);

    // Accepting keeps the last preview, marks the document, and records the whole stretch as one
    // undo step.
    Stretch->done(QDialog::Accepted);
    EXPECT_EQ(Places(*Doc), doubled);
    EXPECT_TRUE(Doc->Modified);
    Doc->Undo();
    EXPECT_EQ(Places(*Doc), before); // the stretch is one undo step
}

TEST_F(StretchDlgTest, CancelReturnsToTheLastApplyAndRedoBringsThePreviewBack)
{
    Show(0);
    Stretch->SetBtnXClick(4);
    // Apply keeps the preview, sets the bar back to 100 and makes the current places the new base,
    // so factor 1 now means "as applied".
    Stretch->ApplyBtnClick();
    const QList<QPoint> applied = Places(*Doc);
    EXPECT_TRUE(Doc->Modified);
    EXPECT_EQ(Stretch->TrackBar1->value(), 100);
    EXPECT_EQ(Places(*Doc), applied); // going back to neutral after Apply changes nothing

    Stretch->SetBtnXClick(0);
    const QList<QPoint> preview = Places(*Doc);
    EXPECT_NE(preview, applied);
    // Cancel goes back only as far as the last Apply. Because Redo then restores the cancelled
    // preview, the return was made through an undoable step.
    Stretch->done(QDialog::Rejected); // Cancel, Esc and the close box
    EXPECT_EQ(Places(*Doc), applied);
    Doc->Redo();
    EXPECT_EQ(Places(*Doc), preview);
}

TEST_F(StretchDlgTest, CancelLeavesTheModifiedFlagAsTheArrangementItRestores)
{
    struct Case {
        bool modifiedBefore;
        bool apply;
        bool modifiedAfter;
    };
    // Cancel without Apply restores the arrangement of the showing, and with it its flag; after
    // an Apply the document was changed and stays marked.
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    // All cases reuse one dialog and one document; each round shows the dialog again, so each one
    // starts from a fresh snapshot.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifiedBefore << c.apply);
        Doc->Modified = c.modifiedBefore;
        Show(0);
        Stretch->SetBtnXClick(4);
        if (c.apply) {
            Stretch->ApplyBtnClick();
            // After Apply a second preview is made, so Cancel has something to undo while the flag
            // must still stay set.
            Stretch->SetBtnXClick(0);
        }
        Stretch->done(QDialog::Rejected);
        EXPECT_EQ(Doc->Modified, c.modifiedAfter);
    }
}

TEST_F(StretchDlgTest, RotationAndLineUpOpenAtZeroAndTheDirectionIsRemembered)
{
    // Stored mode 4 opens the bar at 0, and the radio button for 5 keeps it there. After Apply it
    // returns to 0 again, and closing stores the chosen mode.
    EnvData->StretchMode = 4;
    const QList<QPoint> before = Places(*Doc);
    Show(0);
    EXPECT_EQ(Stretch->TrackBar1->value(), 0);
    EXPECT_EQ(Places(*Doc), before);
    Stretch->RadioGroup1->button(5)->click();
    EXPECT_EQ(Stretch->TrackBar1->value(), 0);
    Stretch->SetBtnXClick(3);
    Stretch->ApplyBtnClick();
    EXPECT_EQ(Stretch->TrackBar1->value(), 0);
    Stretch->done(QDialog::Rejected);
    EXPECT_EQ(EnvData->StretchMode, 5);
}

TEST_F(StretchDlgTest, GroupModeNeverTakesANegativeFactor)
{
    EnvData->StretchGrp0 = true;
    // Group mode 1 takes its title from the mode, ticks the box from StretchGrp0 and disables the
    // first two buttons.
    Show(1);
    EXPECT_EQ(Stretch->windowTitle(), QStringLiteral("グループ位置の伸縮"));
    EXPECT_TRUE(Stretch->Grp0CheckBox->isChecked());
    EXPECT_FALSE(Stretch->SetBtn[0]->isEnabled());
    EXPECT_FALSE(Stretch->SetBtn[1]->isEnabled());
    // Asking for -150 leaves the bar at 0, so its minimum in this mode is zero.
    Stretch->TrackBar1->setValue(-150);
    EXPECT_EQ(Stretch->TrackBar1->value(), 0);
    Stretch->Grp0CheckBox->setChecked(false);
    Stretch->done(QDialog::Rejected);
    EXPECT_FALSE(EnvData->StretchGrp0);
}

TEST_F(StretchDlgTest, ADocumentWindowThatClosedIsLeftAlone)
{
    Show(0);
    Stretch->SetBtnXClick(4);
    // The document and its window are freed while the dialog still holds the raw Doc pointer; the
    // later click and Cancel must not reach it, and reaching SUCCEED means nothing crashed.
    Doc.reset();
    delete Window;
    Window = nullptr;
    Stretch->SetBtnXClick(0);
    Stretch->done(QDialog::Rejected); // no undo on a freed document
    SUCCEED();
}

/** The rubber layout window on the fixture's document and a second one, active by choice. */
class RubLayDlgTest : public PropDlgTest {
protected:
    void SetUp() override
    {
        PropDlgTest::SetUp();
        Doc->ScrWidth = Doc->ScrHeight = 2000;
        A = Card(400, 400, QStringLiteral("a"));
        // B is placed close to A and linked to it, while C stands apart and has no line.
        B = Card(410, 405, QStringLiteral("b"));
        C = Card(900, 900, QStringLiteral("c"));
        Doc->AddFrgLine(A->ID, B->ID);
        Select({A, B, C});
        Window2 = new TSheetWindow(Host.get());
        Doc2 = std::make_unique<TFragSet>(Window2);
        Doc2->ScrWidth = Doc2->ScrHeight = 2000;
        Active = Doc.get();
        Rub = std::make_unique<TRubLayDlg>();
        // The window asks for its document through this lookup, so a test switches documents, or
        // removes them, by reassigning Active.
        Rub->ActiveDocLookup = [this] { return Active; };
    }
    void TearDown() override
    {
        Rub.reset();
        Doc2.reset();
        PropDlgTest::TearDown();
    }
    void Ticks(int n)
    {
        // Calling the timer slot directly makes each step happen exactly when the test asks, with
        // no event loop or real time.
        for (int i = 0; i < n; ++i) Rub->Timer1Timer();
    }

    TFragment* A = nullptr;
    TFragment* B = nullptr;
    TFragment* C = nullptr;
    TSheetWindow* Window2 = nullptr; // owned by Host
    std::unique_ptr<TFragSet> Doc2;
    TFragSet* Active = nullptr;
    std::unique_ptr<TRubLayDlg> Rub;
};

TEST_F(RubLayDlgTest, BarsOpenAtTheirLastPlacesAndAreStoredOnClose)
{
    Rub->show();
    // On first showing the bars stand at 100 and 200, and the window opens in the waiting state.
    EXPECT_EQ(Rub->LenTrackBar->value(), 100);
    EXPECT_EQ(Rub->SpcTrackBar->value(), 200);
    EXPECT_TRUE(Rub->ReadyAction->isChecked());
    Rub->LenTrackBar->setValue(250);
    Rub->close();
    // ReadInteger is given 0 as its default, so a key that was never written fails the check.
    EXPECT_EQ(IniStore->ReadInteger(QStringLiteral("RubberLay"), QStringLiteral("LenPos"), 0), 250);
    EXPECT_EQ(IniStore->ReadInteger(QStringLiteral("RubberLay"), QStringLiteral("SpcPos"), 0), 200);
    Rub->show();
    EXPECT_EQ(Rub->LenTrackBar->value(), 250);
    Rub->close();
}

TEST_F(RubLayDlgTest, RunningStepsTheSelectionAndOneUndoTakesTheRunBack)
{
    const QList<QPoint> before = Places(*Doc);
    Rub->show();
    Doc->Modified = false;
    // Running for five ticks must move the cards and set RubberRun; Ready must clear it and mark
    // the document.
    Rub->RunAction->trigger();
    Ticks(5);
    EXPECT_TRUE(Doc->RubberRun);
    EXPECT_NE(Places(*Doc), before);
    Rub->ReadyAction->trigger();
    EXPECT_FALSE(Doc->RubberRun);
    EXPECT_TRUE(Doc->Modified);
    const QList<QPoint> stopped = Places(*Doc);
    Ticks(3);
    EXPECT_EQ(Places(*Doc), stopped); // "待機" stops the steps at once
    Rub->close();
    // After the window closes, one Undo takes back the whole run, not one tick at a time.
    Doc->Undo();
    EXPECT_EQ(Places(*Doc), before);
}

TEST_F(RubLayDlgTest, ClosingAndWaitingMarkTheDocumentModifiedEvenWhenNothingMoved)
{
    const QList<QPoint> before = Places(*Doc);
    Rub->show();
    Doc->Modified = false;
    // Ticks in the waiting state neither move nor mark, but closing marks the document anyway.
    Ticks(3); // waiting: nothing moves, nothing is marked yet
    EXPECT_FALSE(Doc->Modified);
    Rub->close();
    EXPECT_EQ(Places(*Doc), before);
    EXPECT_TRUE(Doc->Modified);

    Rub->show();
    Doc->Modified = false;
    // Choosing Ready while already waiting also marks the document, though nothing moved.
    Rub->ReadyAction->trigger();
    EXPECT_EQ(Places(*Doc), before);
    EXPECT_TRUE(Doc->Modified);
    Rub->close();
}

TEST_F(RubLayDlgTest, EveryMoveMarksTheDocumentModifiedWhileTheWindowStaysOpen)
{
    struct Case {
        const char* Name;
        std::function<void()> Act;
        bool Moves;
    };
    const Case cases[] = {
        {"waiting", [&] { Ticks(3); }, false},
        {"run", [&] { Rub->RunAction->trigger(); Ticks(3); }, true},
        {"flip vertically", [&] { Rub->QuickActions[0]->trigger(); }, true},
        {"flip horizontally", [&] { Rub->QuickActions[1]->trigger(); }, true},
        {"turn left", [&] { Rub->QuickActions[2]->trigger(); }, true},
        {"turn right", [&] { Rub->QuickActions[3]->trigger(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Rub->show();
        Doc->Modified = false;
        const QList<QPoint> before = Places(*Doc);
        c.Act();
        // ASSERT stops the round when an action moves unexpectedly, since the flag check after it
        // would then be meaningless.
        ASSERT_EQ(Places(*Doc) != before, c.Moves);
        // Marked before anything could close the document: the window is still open.
        EXPECT_TRUE(Rub->isVisible());
        EXPECT_EQ(Doc->Modified, c.Moves);
        // Ready and close end each round, so the next case starts from the waiting state; the flag
        // is reset at the start of every round.
        Rub->ReadyAction->trigger();
        Rub->close();
    }
}

TEST_F(RubLayDlgTest, AQuickActionOnOneCardMarksNothing)
{
    Select({A});
    Rub->show();
    Doc->Modified = false;
    // With only one card selected, a quick action of 90 leaves the flag unset.
    Rub->QuickActionExecute(90);
    EXPECT_FALSE(Doc->Modified);
    Rub->close();
}

TEST_F(RubLayDlgTest, SwitchingDocumentsMidRunClearsTheSingleCardDragOnTheOneLeft)
{
    Rub->show();
    Rub->RunAction->trigger();
    Ticks(2);
    ASSERT_TRUE(Doc->RubberRun);
    // Changing Active between ticks stops the run on the old document and marks it. The run
    // carries over to the new one, whose empty selection disables the quick actions.
    Active = Doc2.get();
    Ticks(1);
    EXPECT_FALSE(Doc->RubberRun);
    EXPECT_TRUE(Doc->Modified);
    EXPECT_TRUE(Doc2->RubberRun);
    EXPECT_FALSE(Rub->QuickActions[0]->isEnabled()); // nothing selected there
    Rub->close();
    EXPECT_FALSE(Doc2->RubberRun);
}

TEST_F(RubLayDlgTest, AReadOnlyDocumentIsNeverChanged)
{
    Doc->ReadOnly = true;
    Doc->Modified = false;
    const QList<QPoint> before = Places(*Doc);
    Rub->show();
    EXPECT_FALSE(Rub->RunAction->isEnabled());
    EXPECT_FALSE(Rub->QuickActions[0]->isEnabled());
    // The run is forced on after the window has seen the read-only state, so the ticks and the
    // quick action must each check it again.
    Rub->RunAction->setChecked(true); // even when the run was started before it turned read-only
    Ticks(3);
    Rub->QuickActionExecute(90);
    EXPECT_EQ(Places(*Doc), before);
    EXPECT_FALSE(Doc->RubberRun);
    EXPECT_FALSE(Doc->Modified);
    Rub->close();
    EXPECT_EQ(Places(*Doc), before);
}

TEST_F(RubLayDlgTest, TheRunStopsWhenItsWindowCloses)
{
    Rub->show();
    Rub->RunAction->trigger();
    Ticks(1);
    // With no document left, the next tick returns the window to Ready and disables Run, and a
    // later document does not start running.
    Active = nullptr;
    Doc.reset();
    delete Window;
    Window = nullptr;
    Ticks(1);
    EXPECT_TRUE(Rub->ReadyAction->isChecked());
    EXPECT_FALSE(Rub->RunAction->isEnabled()); // no document window left
    Active = Doc2.get();
    Ticks(2);
    EXPECT_FALSE(Doc2->RubberRun);
    Rub->close();
}

} // namespace
