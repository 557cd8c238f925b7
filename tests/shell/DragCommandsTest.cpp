// Commands that replace or delete fragments wait for the release of a mouse drag on the sheet:
// what the drag holds stays valid until the button is up.
#include "ToolShellFixture.h"

#include "CutBuffer.h"
#include "IdleUpdater.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "arwline.h"
#include "fragbuf.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

/** Two cards A and G with something to undo and to redo, A selected and the paste buffer filled. */
class DragCommands : public ToolShell {
protected:
    void SetUp() override
    {
        ToolShell::SetUp();
        if (HasFatalFailure()) return;
        A = Card(100, 100)->ID;
        G = Card(400, 300)->ID;
        Ready();
        for (const char* text : {"first", "second"}) {
            Doc->PushUndo();
            ById(G)->TX = QString::fromLatin1(text);
        }
        Doc->Undo(); // one step back: G reads "first" and one step can be redone
        Ready();
        ById(A)->Selected = true;
        Doc->UpdateSelection(false);
        Run("EditCopy");
        ById(A)->Selected = true;
        Doc->UpdateSelection(false);
        Form->IdleUpdater->RunNow();
    }

    /** What the commands change: the fragments, the undo ring, the paste buffer and the modified flag. */
    std::string State() const
    {
        QStringList parts;
        for (const TFragment* f : std::as_const(*Doc->Frags)) parts.append(u"#%1 %2"_s.arg(f->ID).arg(f->TX));
        parts.append(u"undo %1 redo %2 buffer %3 modified %4"_s.arg(Doc->UndoCount)
                         .arg(Doc->RedoCount)
                         .arg(CutBuffer ? CutBuffer->Frags->Count() : -1)
                         .arg(Doc->Modified));
        return parts.join(u"; "_s).toStdString();
    }

    int A = 0, G = 0;
};

TEST_F(DragCommands, UndoDuringALineDragLeavesTheStartingCardAlive)
{
    // The line tool keeps the card it starts from until the release; undo would free it.
    Run("ToolGLine");
    const QPoint from = Center(ById(A));
    const QPoint to = Center(ById(G));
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
        Move(from + QPoint(30, 40));
        const std::string before = State();
        commands[i]();
        EXPECT_EQ(State(), before);
        Release(from); // back at the start: no line
        EXPECT_EQ(State(), before);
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
        Release(from + QPoint(-30, -20));
        // The button is up: undo runs again.
        const std::string released = State();
        Form->IdleUpdater->RunNow();
        Run("EditUndo");
        EXPECT_NE(State(), released);
        Run("EditRedo");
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
    Release(from + QPoint(20, 20));
}

} // namespace
