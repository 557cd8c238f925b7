// Commands that replace or delete fragments wait for the release of a mouse drag on the sheet:
// what the drag holds stays valid until the button is up.
#include "ToolShellFixture.h"

#include "ChildWin.h"
#include "CutBuffer.h"
#include "IdleUpdater.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "arwline.h"
#include "fragbuf.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

/** Two cards A and G with something to undo and to redo, A selected and the paste buffer filled. */
class DragCommands : public ToolShell {
protected:
    // Two cards are made, G's text is changed twice with an undo step pushed before each change,
    // and one undo is taken. A is then copied into the paste buffer and selected again, so each
    // test starts with one step to undo, one to redo, a filled buffer and A selected.
    void SetUp() override
    {
        ToolShell::SetUp();
        if (HasFatalFailure()) return;
        A = Card(100, 100)->ID;
        G = Card(400, 300)->ID;
        Ready();
        // PushUndo comes before each edit, so after the loop there are two undo steps and G reads
        // "second".
        for (const char* text : {"first", "second"}) {
            Doc->PushUndo();
            ById(G)->TX = QString::fromLatin1(text);
        }
        Doc->Undo(); // one step back: G reads "first" and one step can be redone
        Ready();
        ById(A)->Selected = true;
        Doc->UpdateSelection(false);
        Run("EditCopy");
        // A is selected again after the copy, so the selection the tests rely on does not depend
        // on what EditCopy does to it.
        ById(A)->Selected = true;
        Doc->UpdateSelection(false);
        // Runs the pending idle update at once, so no update is still queued when the test body
        // starts.
        Form->IdleUpdater->RunNow();
    }

    /** What the commands change: the fragments, the undo ring, the paste buffer and the modified flag. */
    std::string State() const
    {
        QStringList parts;
        // One "#id text" entry per fragment, in list order, so a freed, added or retexted fragment
        // changes the string.
        for (const TFragment* f : std::as_const(*Doc->Frags)) parts.append(u"#%1 %2"_s.arg(f->ID).arg(f->TX));
        parts.append(u"undo %1 redo %2 buffer %3 modified %4"_s.arg(Doc->UndoCount)
                         .arg(Doc->RedoCount)
                         .arg(CutBuffer ? CutBuffer->Frags->Count() : -1)
                         .arg(Doc->Modified));
        // Returned as std::string so that EXPECT_EQ prints both states in full when they differ.
        return parts.join(u"; "_s).toStdString();
    }

    // IDs of the two cards made in SetUp, looked up again with ById whenever a pointer is needed.
    int A = 0, G = 0;
};

TEST_F(DragCommands, UndoDuringALineDragLeavesTheStartingCardAlive)
{
    // The line tool keeps the card it starts from until the release; undo would free it.
    Run("ToolGLine");
    const QPoint from = Center(ById(A));
    const QPoint to = Center(ById(G));
    // The press lands on A with the line tool, so the drag starts from card A; the midway move
    // makes it a drag in progress when undo and redo are tried.
    Press(from);
    Move((from + to) / 2);
    Run("EditUndo");
    Run("EditRedo");
    Move(to);
    Release(to);
    ASSERT_EQ(Doc->Lines->Count(), 1);
    const TArrowLine* line = Doc->Lines->at(0);
    EXPECT_EQ(line->Kind, lkFragFrag);
    EXPECT_EQ(line->FR, A);
    EXPECT_EQ(line->TO, G);
    EXPECT_EQ(ById(G)->TX, u"first"_s) << "neither undo nor redo ran";

    // Once the button is up the commands run again.
    Form->IdleUpdater->RunNow();
    Run("EditUndo");
    EXPECT_EQ(Doc->Lines->Count(), 0);
}

TEST_F(DragCommands, EveryCommandThatReplacesFragmentsWaitsForTheRelease)
{
    // This array and names below are parallel: the loop takes names[i] for commands[i], so both
    // must keep the same order and length.
    const std::function<void()> commands[] = {
        [this] { Run("EditUndo"); },   [this] { Run("EditRedo"); },  [this] { Run("EditDelete"); },
        [this] { Run("EditCut"); },    [this] { Run("EditPaste"); }, [this] { Run("EditTrim"); },
        [this] { QTest::keyClick(VP, Qt::Key_Delete); },
    };
    const char* names[] = {"undo", "redo", "delete", "cut", "paste", "trim", "Delete key"};
    Run("ToolGLine");
    for (size_t i = 0; i < std::size(commands); ++i) {
        SCOPED_TRACE(names[i]);
        const QPoint from = Center(ById(A));
        Press(from);
        // The button stays down for the whole of the command and both State() checks.
        Move(from + QPoint(30, 40));
        const std::string before = State();
        commands[i]();
        EXPECT_EQ(State(), before);
        Release(from); // back at the start: no line
        EXPECT_EQ(State(), before);
        // A is selected again so that delete, cut and trim in the next round have a selection to
        // act on.
        ById(A)->Selected = true;
        Doc->UpdateSelection(false);
    }
}

TEST_F(DragCommands, EveryKindOfDragHoldsOffUndo)
{
    struct Case {
        const char* what;
        const char* tool;
        std::function<QPoint()> from;
    };
    // Each case chooses a tool and a press point; the point is a lambda because the card centres
    // are read only once the tool is active.
    const Case cases[] = {
        {"line tool from a card", "ToolGLine", [this] { return Center(ById(A)); }},
        {"line tool from the sheet", "ToolGLine", [this] { return OnEmptySheet(); }},
        {"fragment drag", "ToolNrm", [this] { return Center(ById(A)); }},
        {"rubber band", "ToolNrm", [this] { return OnEmptySheet(); }},
        {"group tool", "ToolGruop", [this] { return OnEmptySheet(); }},
        {"brush", "ToolBrush", [this] { return Center(ById(G)) - QPoint(4, 28); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.tool);
        const QPoint from = c.from();
        Press(from);
        Move(from + QPoint(-30, -20));
        const std::string before = State();
        Run("EditUndo");
        Run("EditRedo");
        EXPECT_EQ(State(), before);
        // The release is sent at the point of the last move.
        Release(from + QPoint(-30, -20));
        // The button is up: undo runs again.
        const std::string released = State();
        Form->IdleUpdater->RunNow();
        Run("EditUndo");
        EXPECT_NE(State(), released);
        // Redo takes back the undo just checked, so the next case again starts with one step to
        // undo and one to redo.
        Run("EditRedo");
    }
}

// The order of these values must match the kinds table in AwayCaseName, which is indexed by the
// enum's integer value.
enum class TDragKind { LineFromCard, LineFromSheet, Fragments, Band, GroupTool, Brush, Panning };
enum class TAway { OtherProgram, OtherDocument };
enum class TFreeing { Undo, DeleteThePressedCard };

using TAwayCase = std::tuple<TDragKind, TAway, TFreeing>;

/**
 * The button stays down while the user goes to another window and comes back (Alt+Tab, another
 * document window); a command then frees fragments the drag may hold, and the release comes
 * last. Nothing may outlive the fragments it points to.
 */
class LeavingMidDrag : public DragCommands, public ::testing::WithParamInterface<TAwayCase> {
protected:
    // Takes the activation away from Form and gives it back: either to a plain top-level widget,
    // or to Second's subwindow in the MDI area. The OtherDocument branch needs Second to be set
    // first.
    void GoAwayAndBack(TAway away)
    {
        if (away == TAway::OtherProgram) {
            QWidget elsewhere;
            elsewhere.resize(100, 100);
            elsewhere.show();
            QApplication::setActiveWindow(&elsewhere);
            elsewhere.activateWindow();
            Settle();
            QApplication::setActiveWindow(Form);
            Form->activateWindow();
        } else {
            // Second's parent widget is taken as its QMdiSubWindow; qobject_cast yields null if it
            // is not one.
            Form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(Second->parentWidget()));
            Settle();
            Form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(W->parentWidget()));
        }
        Settle();
    }

    TMDIChild* Second = nullptr;
};

TEST_P(LeavingMidDrag, EndsTheDragAndTheReleaseFindsNothingToFinish)
{
    const auto [kind, away, freeing] = GetParam();
    // Second is opened before the drag, and the activation comes back to W at once, so the drag
    // starts in the first document while a second one is open.
    if (away == TAway::OtherDocument) {
        Second = Form->OpenDocWindow(UntitledName);
        ASSERT_NE(Second, nullptr);
        GoAwayAndBack(away);
    }
    const char* tool = kind == TDragKind::LineFromCard || kind == TDragKind::LineFromSheet ? "ToolGLine"
                       : kind == TDragKind::GroupTool                                   ? "ToolGruop"
                       : kind == TDragKind::Brush                                       ? "ToolBrush"
                                                                                        : "ToolNrm";
    Run(tool);
    ASSERT_EQ(Form->ActiveChild(), W);
    const QPoint from = kind == TDragKind::LineFromCard || kind == TDragKind::Fragments ? Center(ById(A))
                        : kind == TDragKind::Brush ? Center(ById(G)) - QPoint(4, 28)
                                                   : OnEmptySheet();
    // Panning is the normal tool pressed with Alt held; the same modifiers are passed to every
    // later move and to the release.
    const Qt::KeyboardModifiers keys = kind == TDragKind::Panning ? Qt::AltModifier : Qt::NoModifier;
    const QPoint to = Center(ById(G));
    QTest::mousePress(VP, Qt::LeftButton, keys, from);
    QTest::mouseEvent(QTest::MouseMove, VP, Qt::NoButton, keys, (from + to) / 2);

    GoAwayAndBack(away);
    ASSERT_EQ(Form->ActiveChild(), W);
    // After the round trip the document must no longer wait for a release, so the freeing command
    // below is no longer held off.
    EXPECT_FALSE(Doc->WaitsForRelease()) << "the drag ended when the window lost the activation";
    EXPECT_EQ(W->LineFromFrag, nullptr);

    const std::string before = State();
    if (freeing == TFreeing::Undo) {
        Run("EditUndo");
    } else {
        // Selecting A targets the card that was pressed in the LineFromCard and Fragments cases.
        ById(A)->Selected = true;
        Doc->UpdateSelection(false);
        Form->IdleUpdater->RunNow();
        Run("EditDelete");
    }
    EXPECT_NE(State(), before) << "the command ran";
    // The move and release arrive only after fragments were freed; the checks below require that
    // none of them finishes a line, drag, band or pan.
    QTest::mouseEvent(QTest::MouseMove, VP, Qt::NoButton, keys, to);
    QTest::mouseRelease(VP, Qt::LeftButton, keys, to);

    EXPECT_EQ(Doc->Lines->Count(), 0) << "no line from a drag that ended";
    EXPECT_FALSE(Doc->Dragging);
    EXPECT_FALSE(W->Banding);
    EXPECT_FALSE(W->Panning);
    // Up to 1 is accepted: the line-end test sees 3 while an end is held and 1 once the activation
    // is lost.
    EXPECT_LE(Doc->LineMode, 1);
    EXPECT_EQ(W->LineFromFrag, nullptr);
    EXPECT_EQ(W->LineToFrag, nullptr);
}

std::string AwayCaseName(const ::testing::TestParamInfo<TAwayCase>& info)
{
    static const char* const kinds[] = {"LineFromCard", "LineFromSheet", "Fragments", "Band",
                                        "GroupTool",    "Brush",         "Panning"};
    const auto [kind, away, freeing] = info.param;
    // Builds a readable case name, e.g. Band with OtherDocument and DeleteThePressedCard gives
    // "Band_OtherDocument_Delete".
    return std::string(kinds[static_cast<int>(kind)]) + (away == TAway::OtherProgram ? "_OtherProgram" : "_OtherDocument") +
           (freeing == TFreeing::Undo ? "_Undo" : "_Delete");
}

// Combine gives 7 × 2 × 2 = 28 cases, one for each drag kind, way of leaving and freeing command.
INSTANTIATE_TEST_SUITE_P(EveryDrag, LeavingMidDrag,
                         ::testing::Combine(::testing::Values(TDragKind::LineFromCard, TDragKind::LineFromSheet,
                                                              TDragKind::Fragments, TDragKind::Band,
                                                              TDragKind::GroupTool, TDragKind::Brush,
                                                              TDragKind::Panning),
                                            ::testing::Values(TAway::OtherProgram, TAway::OtherDocument),
                                            ::testing::Values(TFreeing::Undo, TFreeing::DeleteThePressedCard)),
                         AwayCaseName);

TEST_F(DragCommands, TheLineEndBeingMovedEndsWithTheWindowsActivation)
{
    // The line tool moves the end of the current line: the drag holds the card at its other end.
    Line(lkFragFrag, A, G);
    Ready();
    // Making the new line current lets the line tool press on its end; the press at WinTo must
    // start moving that end (LineMode 3) and hold a card in LineFromFrag.
    Doc->CurLine = Doc->Lines->at(0);
    W->Repaint();
    Run("ToolGLine");
    const QPoint end(Doc->CurLine->WinTo.x, Doc->CurLine->WinTo.y);
    Press(end);
    ASSERT_EQ(Doc->LineMode, 3);
    ASSERT_NE(W->LineFromFrag, nullptr);
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    elsewhere.activateWindow();
    Settle();
    // Losing the activation alone, with the button still down, already drops the mode to 1 and
    // clears the held card.
    EXPECT_EQ(Doc->LineMode, 1);
    EXPECT_EQ(W->LineFromFrag, nullptr);
    QApplication::setActiveWindow(Form);
    Form->activateWindow();
    Settle();
    const QPoint p = OnEmptySheet();
    Move(p);
    // The release over the empty sheet comes after the drag ended, so it must not move the line's
    // end off G.
    Release(p);
    ASSERT_EQ(Doc->Lines->Count(), 1);
    EXPECT_EQ(Doc->Lines->at(0)->TO, G) << "the line keeps its ends";
}

TEST_F(DragCommands, UndoAndDeleteForgetTheCardWhoseHintIsArmed)
{
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"undo", [this] { Run("EditUndo"); }},
        {"delete", [this] {
             ById(G)->Selected = true;
             Doc->UpdateSelection(false);
             Form->IdleUpdater->RunNow();
             Run("EditDelete");
         }},
    };
    for (const auto& [what, command] : commands) {
        SCOPED_TRACE(what);
        Run("ToolNrm");
        // Moving over the empty sheet first makes the move onto G a fresh entry, which must arm
        // the hint for G.
        Move(OnEmptySheet());
        Move(Center(ById(G)));
        ASSERT_EQ(W->HintFrag, ById(G));
        command();
        EXPECT_EQ(W->HintFrag, nullptr);
    }
}

TEST_F(DragCommands, ARightClickDuringADragOpensNoPopup)
{
    Run("ToolNrm");
    const QPoint from = Center(ById(A));
    Press(from);
    Move(from + QPoint(20, 20));
    // A popup's menu loop would run the next timer: it tells whether one opened, and closes it.
    bool opened = false;
    // The zero-interval timer fires inside a popup's menu loop if one opens; if none does, it
    // fires during processEvents below, finds no popup and leaves opened false.
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    closer.start(0);
    Press(from + QPoint(20, 20), Qt::RightButton);
    Release(from + QPoint(20, 20), Qt::RightButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    // The left button is released last so the drag ends before the fixture tears down.
    Release(from + QPoint(20, 20));
}

} // namespace
