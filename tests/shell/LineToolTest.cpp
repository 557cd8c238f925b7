// The relation-line tool driven with the mouse on a document window of the main window.
#include "ToolShellFixture.h"

#include "Envdata.h"
#include "IdleUpdater.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "arwline.h"

#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

/**
 * Cards and groups for the connection rules: card A and card G outside every frame; group 3
 * with cards B and C; group 2 (cards D and E) nested in group 1 (D, E and F).
 */
class LineTool : public ToolShell {
protected:
    // Places the seven cards, then readies the document and chooses the line tool through its
    // action, so every test begins with the tool idle in line mode. The group lists give D and E
    // both groups 2 and 1 and F only group 1, matching the nesting in the class comment.
    void SetUp() override
    {
        ToolShell::SetUp();
        // Stops when the fixture's own setup already failed fatally, so cards are never added to a
        // document that was not opened.
        if (HasFatalFailure()) return;
        // Only the IDs are kept, not the fragment pointers: the tests undo, and undo brings back
        // new fragment objects that ById finds again.
        A = Card(520, 380)->ID;
        G = Card(300, 440)->ID;
        B = Card(420, 60, {3})->ID;
        C = Card(560, 170, {3})->ID;
        D = Card(60, 60, {2, 1})->ID;
        E = Card(190, 120, {2, 1})->ID;
        F = Card(60, 330, {1})->ID;
        Ready();
        Run("ToolGLine");
    }

    /** One end of a line in words: "#id" for a card, "J@x,y" for a junction (its top-left), "g<n>" for a group. */
    QString End(int kind, bool from, int value) const
    {
        // An end is a card when both ends are cards, or when the kind puts a card at this end.
        // lkFragGroup has its card at the from end and lkGroupFrag at the to end. For example,
        // kind lkGroupFrag with from true gives false, and the end is written "g3". Any other kind
        // writes both ends as groups.
        const bool frag = kind == lkFragFrag || (from ? kind == lkFragGroup : kind == lkGroupFrag);
        if (!frag) return u"g%1"_s.arg(value);
        const TFragment* f = ById(value);
        // An ID that no fragment has is written as "?id", so a dangling end shows in the failure
        // text instead of being dereferenced.
        if (!f) return u"?%1"_s.arg(value);
        // A junction is named by its top-left point rather than its ID, because the expected texts
        // are built from the press and release points and a new junction's ID is not known
        // beforehand.
        if (f->Kind == fkJunction) return u"J@%1,%2"_s.arg(f->Rect.Left).arg(f->Rect.Top);
        return u"#%1"_s.arg(value);
    }
    /** Every line as "kind from>to", and the number of junctions, sorted. */
    std::string Lines() const
    {
        // The kind is written as its integer, so the expected strings in the tests start with that
        // number.
        QStringList rows;
        for (const TArrowLine* l : std::as_const(*Doc->Lines))
            rows.append(u"%1 %2>%3"_s.arg(l->Kind).arg(End(l->Kind, true, l->FR)).arg(End(l->Kind, false, l->TO)));
        int junctions = 0;
        for (const TFragment* f : std::as_const(*Doc->Frags)) junctions += f->Kind == fkJunction;
        // Sorting makes the text independent of the order of the line list. The junction count is
        // appended after sorting so it always comes last, where every expected string puts it.
        rows.sort();
        rows.append(u"junctions %1"_s.arg(junctions));
        return Str(rows.join(u"; "_s));
    }
    // Converted to std::string so that gtest prints both texts readably when they differ.
    static std::string Str(const QString& text) { return text.toStdString(); }
    // Declaring Card(int) here hides the base class's Card overloads; the using line below brings
    // back ToolShell::Card(x, y, groups) that SetUp calls.
    static QString Card(int id) { return u"#%1"_s.arg(id); }
    static QString Junction(QPoint p) { return u"J@%1,%2"_s.arg(p.x()).arg(p.y()); }
    using ToolShell::Card;

    int A = 0, G = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
};

TEST_F(LineTool, NewLinesFollowTheConnectionRules)
{
    // Points are taken after each reset: undo brings back new fragment objects.
    using Where = std::function<QPoint()>;
    // Each Where computes its point at the moment it is called, through ById or the fixture's
    // helpers, so after an undo it finds the fragment object then current. id is bound to the
    // member A, G and so on, which outlive the cases.
    auto at = [this](const int& id) { return Where([this, &id] { return Center(ById(id)); }); };
    auto in = [this](int g) { return Where([this, g] { return InsideFrame(g); }); };
    auto empty = [this] { return Where([this] { return OnEmptySheet(); }); };
    struct Case {
        const char* what;
        Where from;
        Where to;
        // The lines expected, given the press and release points.
        std::function<QString(QPoint p0, QPoint p)> want;
    };
    // The text of a document with no lines and no junctions; every case must start from it.
    const QString none = u"junctions 0"_s;
    const Case cases[] = {
        {"card to empty sheet: a junction at the release", at(A), empty(),
         [&](QPoint, QPoint p) { return u"2 %1>%2; junctions 1"_s.arg(Card(A), Junction(p)); }},
        {"card to a card", at(A), at(G), [&](QPoint, QPoint) { return u"2 %1>%2; "_s.arg(Card(A), Card(G)) + none; }},
        {"card into a foreign frame", at(A), in(3),
         [&](QPoint, QPoint) { return u"3 %1>g3; "_s.arg(Card(A)) + none; }},
        {"card into its own frame: a junction", at(B), in(3),
         [&](QPoint, QPoint p) { return u"2 %1>%2; junctions 1"_s.arg(Card(B), Junction(p)); }},
        {"card into its outer frame: a junction", at(D), in(1),
         [&](QPoint, QPoint p) { return u"2 %1>%2; junctions 1"_s.arg(Card(D), Junction(p)); }},
        {"group to a card outside it", in(3), at(A), [&](QPoint, QPoint) { return u"4 g3>%1; "_s.arg(Card(A)) + none; }},
        {"group to its own card: a junction at the start", in(3), at(C),
         [&](QPoint p0, QPoint) { return u"2 %1>%2; junctions 1"_s.arg(Junction(p0), Card(C)); }},
        {"group to empty sheet", in(3), empty(),
         [&](QPoint, QPoint p) { return u"4 g3>%1; junctions 1"_s.arg(Junction(p)); }},
        {"group within its own frame: two junctions", in(3), in(3),
         [&](QPoint p0, QPoint p) { return u"2 %1>%2; junctions 2"_s.arg(Junction(p0), Junction(p)); }},
        {"inner group to its outer group: a junction at the end", in(2), in(1),
         [&](QPoint, QPoint p) { return u"4 g2>%1; junctions 1"_s.arg(Junction(p)); }},
        {"outer group to its inner group: a junction at the start", in(1), in(2),
         [&](QPoint p0, QPoint) { return u"3 %1>g2; junctions 1"_s.arg(Junction(p0)); }},
        {"group to a group apart", in(3), in(2), [&](QPoint, QPoint) { return u"1 g3>g2; "_s + none; }},
        {"empty sheet to a card", empty(), at(G),
         [&](QPoint p0, QPoint) { return u"2 %1>%2; junctions 1"_s.arg(Junction(p0), Card(G)); }},
        {"empty sheet to a frame", empty(), in(3),
         [&](QPoint p0, QPoint) { return u"3 %1>g3; junctions 1"_s.arg(Junction(p0)); }},
        {"empty sheet to empty sheet", empty(), [this] { return OnEmptySheet() - QPoint(60, 0); },
         [&](QPoint p0, QPoint p) { return u"2 %1>%2; junctions 2"_s.arg(Junction(p0), Junction(p)); }},
    };
    // Each case starts from an empty drawing and a known undo count, and clears Modified so the
    // drag can be seen setting it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Lines();
        ASSERT_EQ(before, Str(none));
        const int undo = Doc->UndoCount;
        Doc->Modified = false;
        const QPoint p0 = c.from();
        // Two points of one frame: the release a little away from the press.
        const QPoint p = c.to() == p0 ? p0 + QPoint(0, 8) : c.to();
        DragLine(p0, p);
        EXPECT_EQ(Lines(), Str(c.want(p0, p)));
        // LineMode 1 is the idle tool, mode 2 is drawing from a start, and mode 3 is moving an
        // end, as the later tests check.
        EXPECT_EQ(Doc->LineMode, 1) << "the tool is idle again";
        EXPECT_TRUE(Doc->Modified);
        EXPECT_EQ(Doc->UndoCount, undo + 1) << "one undo step";
        // A single undo must remove the line together with every junction the drag made, leaving
        // the text equal to before.
        Doc->Undo();
        EXPECT_EQ(Lines(), before) << "undone in one step, junctions and all";
        // Ready again, as in SetUp, before the next case takes its points.
        Ready();
    }
}

TEST_F(LineTool, ClickOnEmptySheetLeavesNothing)
{
    const QPoint p = OnEmptySheet();
    Press(p);
    // While the button is down after a press on empty sheet, the tool is drawing and field 2 of
    // the status bar names the kind of start.
    EXPECT_EQ(Doc->LineMode, 2);
    EXPECT_EQ(Form->StatusText(2), u"端点から関係線を設定中..."_s);
    Release(p);
    EXPECT_EQ(Lines(), Str(u"junctions 0"_s));
    EXPECT_EQ(Doc->LineMode, 1);
    // Press and release at one point create no junction and no undo step, and the document stays
    // unmodified.
    EXPECT_EQ(Doc->UndoCount, 0) << "nothing to undo";
    EXPECT_FALSE(Doc->Modified);
    EXPECT_TRUE(Form->StatusText(2).isEmpty());

    // A drag that comes back to its start makes nothing either.
    Press(Center(ById(A)));
    // The drag moves away and returns to the card's centre before release; a release back on its
    // start adds nothing.
    Move(Center(ById(A)) + QPoint(50, 0));
    Release(Center(ById(A)));
    EXPECT_EQ(Lines(), Str(u"junctions 0"_s));
    // And a card released on itself joins nothing.
    DragLine(Center(ById(A)), Center(ById(A)) + QPoint(5, 3));
    EXPECT_EQ(Lines(), Str(u"junctions 0"_s));
}

TEST_F(LineTool, NewJunctionJoinsTheGroupsAroundItAndTheSelection)
{
    // Frame 3's member count before the drag, to see the junction counted in straight away.
    const int members = Doc->GrpInfs->Slots[3].Count;
    DragLine(Center(ById(B)), InsideFrame(3));
    const TFragment* junction = nullptr;
    // The last junction found is kept. The document had none before, so there is exactly one to
    // find.
    for (const TFragment* f : std::as_const(*Doc->Frags))
        if (f->Kind == fkJunction) junction = f;
    ASSERT_NE(junction, nullptr);
    // A junction dropped inside frame 3 takes that group as its first group.
    EXPECT_EQ(junction->Groups[0], 3);
    EXPECT_EQ(Doc->GrpInfs->Slots[3].Count, members + 1) << "counted in at once";
    // Checks the selection list itself, not only the fragment's own flag.
    ASSERT_EQ(Doc->SelFrags->Count(), 1) << "the selection list knows it is selected";
    EXPECT_EQ(Doc->SelFrags->at(0), junction);
}

TEST_F(LineTool, PressesTellWhatTheLineStartsFrom)
{
    struct Case {
        std::function<QPoint()> where;
        QString status;
    };
    const Case cases[] = {
        {[this] { return Center(ById(A)); }, u"断片から関係線を設定中..."_s},
        {[this] { return InsideFrame(3); }, u"グループから関係線を設定中..."_s},
        {[this] { return OnEmptySheet(); }, u"端点から関係線を設定中..."_s},
    };
    for (const Case& c : cases) {
        // Each case is traced by its expected status text.
        SCOPED_TRACE(c.status.toStdString());
        const QPoint p = c.where();
        Press(p);
        EXPECT_EQ(Form->StatusText(2), c.status);
        Release(p);
    }
}

TEST_F(LineTool, DrawingAnExistingLineAgainRestylesIt)
{
    // Line creates the A to G line directly. Its label and colour are set so that it can be seen
    // which properties survive the redraw.
    TArrowLine* old = Line(lkFragFrag, A, G);
    old->TX = u"label"_s;
    old->LC = 0x00123456;
    Ready();
    EnvData->CurFLineType = 6;
    EnvData->CurFLineWidth = 5;
    // Drawn again in the reverse direction, from G to A, with the current style now 6 and width 5.
    DragLine(Center(ById(G)), Center(ById(A)));
    ASSERT_EQ(Doc->Lines->Count(), 1) << "no second line";
    const TArrowLine* line = Doc->Lines->Items(0);
    EXPECT_EQ(line->FR, G) << "it takes the new direction";
    EXPECT_EQ(line->TO, A);
    EXPECT_EQ(line->LT, 6) << "and the current style";
    EXPECT_EQ(line->LW, 5);
    EXPECT_EQ(line->TX, u"label"_s) << "its label and colour stay";
    EXPECT_EQ(line->LC, 0x00123456);
    Doc->Undo();
    EXPECT_EQ(Doc->Lines->Items(0)->FR, A);
    // Undo brings back both the old direction and the style the line had before, 1.
    EXPECT_EQ(Doc->Lines->Items(0)->LT, 1);
}

TEST_F(LineTool, JunctionsSitAtDocumentPointsOfAScrolledSheet)
{
    // After scrolling 100 across and 40 down, a window point (x, y) is the document point (x +
    // 100, y + 40). The junctions must be stored at the document points, as the expected text
    // below adds that offset.
    W->HorzScrollBar.SetPosition(100);
    W->VertScrollBar.SetPosition(40);
    Ready();
    const QPoint p = OnEmptySheet();
    const QPoint p0 = OnEmptySheet() - QPoint(80, 30);
    DragLine(p0, p);
    EXPECT_EQ(Lines(), Str(u"2 %1>%2; junctions 2"_s.arg(Junction(p0 + QPoint(100, 40)), Junction(p + QPoint(100, 40)))));
}

TEST_F(LineTool, RubberLineShowsTheWidthAndColourOfTheStart)
{
    EnvData->FragLine = 0x000000FF;  // red
    EnvData->GroupLine = 0x00FF0000; // blue
    // The group-line width is 5 and the fragment-line width is 1. The rubber line is still
    // expected 5 wide from every start.
    EnvData->CurGLineWidth = 5;
    EnvData->CurFLineWidth = 1;
    struct Case {
        const char* what;
        std::function<QPoint()> from;
        TColor color;
    };
    const Case cases[] = {
        {"from a card: the fragment-line colour", [this] { return Center(ById(A)); }, 0x000000FF},
        {"from a frame: the group-line colour", [this] { return InsideFrame(3); }, 0x00FF0000},
        {"from the sheet: the fragment-line colour", [this] { return OnEmptySheet(); }, 0x000000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint from = c.from();
        // The line runs 120 pixels to the left when the start lies right of x 300, and to the
        // right otherwise, so that its midpoint stays on the sheet. Card A, placed at x 520, gets
        // a line to its left.
        const QPoint to = from + QPoint(from.x() > 300 ? -120 : 120, 0);
        const QPoint mid = (from + to) / 2;
        Press(from);
        Move(to);
        const QRgb want = ToQColor(c.color).rgb();
        // Only the RGB bits are compared; the alpha byte is masked off.
        EXPECT_EQ(W->Buffer().pixel(mid.x(), mid.y()) & 0xFFFFFF, want & 0xFFFFFF);
        // The default group-line width, whatever the kind: five pixels across.
        EXPECT_EQ(W->Buffer().pixel(mid.x(), mid.y() + 2) & 0xFFFFFF, want & 0xFFFFFF);
        // Two rows below the middle is still on the line and five rows below is off it, which
        // bounds the line at five pixels across.
        EXPECT_NE(W->Buffer().pixel(mid.x(), mid.y() + 5) & 0xFFFFFF, want & 0xFFFFFF);
        // The next move takes the line away from where it was.
        Move(from + QPoint(0, 60));
        // After the next move, the old midpoint no longer shows the line colour: the previous
        // rubber line was erased.
        EXPECT_NE(W->Buffer().pixel(mid.x(), mid.y()) & 0xFFFFFF, want & 0xFFFFFF);
        Release(from);
    }
}

TEST_F(LineTool, RubberLineLeavesTheSheetAsItWas)
{
    EnvData->FragLine = 0x000000FF;
    const QPoint from = Center(ById(G));
    const QPoint onCard = from - QPoint(12, 0); // the card's own face, text aside
    const QPoint onSheet = from - QPoint(60, 0);
    // The card face and sheet pixels are sampled before any rubber line is drawn.
    const QRgb card = W->Buffer().pixel(onCard);
    const QRgb sheet = W->Buffer().pixel(onSheet);
    Press(from);
    Move(from - QPoint(150, 0));
    // This guards that the line really crossed the sampled pixel; otherwise the equality checks
    // below would prove nothing.
    ASSERT_NE(W->Buffer().pixel(onCard), card) << "the line crosses the card";
    Move(from + QPoint(0, -150));
    EXPECT_EQ(W->Buffer().pixel(onCard), card) << "the card shows again, unscathed";
    EXPECT_EQ(W->Buffer().pixel(onSheet), sheet);
    Release(from);
}

TEST_F(LineTool, MovingAnEndReconnectsTheLine)
{
    // A card to a junction, with a style, colour and label of its own.
    const TFragment* j = Doc->NewJunction(200, 440);
    const int jid = j->ID;
    TArrowLine* line = Line(lkFragFrag, A, jid);
    line->LT = 6;
    line->LC = 0x00123456;
    line->TX = u"label"_s;
    Ready();
    // The line is read again at each call, and the end point from its stored window coordinates,
    // so each drag uses the line as it is after the last change or undo.
    auto current = [this] { return Doc->Lines->Items(0); };
    auto toEnd = [&] { return QPoint(current()->WinTo.x, current()->WinTo.y); };
    // Counting the groups forgets the current line: it is chosen again after.
    auto makeCurrent = [&] {
        // An end drag starts from the current line's end, so the line is made current again and
        // the window repainted before each drag.
        Ready();
        Doc->CurLine = current();
        W->Repaint();
    };

    // A press on the middle only makes it the current line.
    const QPoint middle((line->WinFrom.x + line->WinTo.x) / 2, (line->WinFrom.y + line->WinTo.y) / 2);
    // A press and release on the middle of the line only selects it: no undo step is recorded.
    Press(middle);
    Release(middle);
    ASSERT_EQ(Doc->CurLine, line);
    EXPECT_EQ(Doc->UndoCount, 0);

    // Onto empty sheet: a new junction there; the old one, now unused, goes.
    const std::string before = Lines();
    const QPoint p = OnEmptySheet();
    Press(toEnd());
    // A press on an end of the current line enters mode 3.
    EXPECT_EQ(Doc->LineMode, 3);
    EXPECT_EQ(Form->StatusText(2), u"関係線の接続変更中..."_s);
    Move(p);
    Release(p);
    EXPECT_EQ(Lines(), Str(u"2 %1>%2; junctions 1"_s.arg(Card(A), Junction(p))));
    // The old junction, no longer on any line, is removed from the document.
    EXPECT_EQ(ById(jid), nullptr);
    EXPECT_EQ(current()->LT, 6) << "style, colour and label stay";
    EXPECT_EQ(current()->LC, 0x00123456);
    EXPECT_EQ(current()->TX, u"label"_s);
    // The new junction, the moved end and the removed junction together make one undo step.
    EXPECT_EQ(Doc->UndoCount, 1);
    Doc->Undo();
    EXPECT_EQ(Lines(), before) << "one undo brings back the old junction";
    makeCurrent();

    // Onto a card; then back onto the same card: the same connection, one line.
    DragLine(toEnd(), Center(ById(G)));
    // No junctions remain: the junction restored by undo is dropped once the line's end moves to
    // card G.
    EXPECT_EQ(Lines(), Str(u"2 %1>%2; junctions 0"_s.arg(Card(A), Card(G))));
    makeCurrent();
    DragLine(toEnd(), Center(ById(G)));
    EXPECT_EQ(Lines(), Str(u"2 %1>%2; junctions 0"_s.arg(Card(A), Card(G))));

    // Onto the card at its other end: refused, nothing changes.
    const int undo = Doc->UndoCount;
    makeCurrent();
    // G's end is dropped on A, the line's fixed other end. The drop is refused and no undo step is
    // added.
    DragLine(toEnd(), Center(ById(A)));
    EXPECT_EQ(Lines(), Str(u"2 %1>%2; junctions 0"_s.arg(Card(A), Card(G))));
    EXPECT_EQ(Doc->UndoCount, undo);

    // Into a frame the fixed card is not in: a fragment-to-group line.
    makeCurrent();
    // Card A is not in frame 3, so the line becomes a card-to-group line; its label stays.
    DragLine(toEnd(), InsideFrame(3));
    EXPECT_EQ(Lines(), Str(u"3 %1>g3; junctions 0"_s.arg(Card(A))));
    EXPECT_EQ(current()->TX, u"label"_s);
}

TEST_F(LineTool, MovingAnEndOntoAnExistingConnectionLeavesOneLine)
{
    Line(lkFragFrag, A, G)->TX = u"kept"_s;
    TArrowLine* moving = Line(lkFragFrag, A, F);
    Ready();
    Doc->CurLine = moving; // counting the groups would forget it again
    W->Repaint();
    EnvData->CurFLineType = 3;
    // The to-end is card F's end, since the line was made from A to F.
    DragLine(QPoint(moving->WinTo.x, moving->WinTo.y), Center(ById(G)));
    // The moved line would duplicate A to G, so it is dropped and the existing line is kept. The
    // current line is then cleared, because the line it pointed to no longer exists.
    ASSERT_EQ(Doc->Lines->Count(), 1) << "never two lines with the same ends";
    EXPECT_EQ(Doc->Lines->Items(0)->TX, u"kept"_s) << "the existing line stays";
    EXPECT_EQ(Doc->Lines->Items(0)->LT, 3) << "re-styled as when it is drawn again";
    EXPECT_EQ(Doc->CurLine, nullptr);
    Doc->Undo();
    EXPECT_EQ(Doc->Lines->Count(), 2);
}

TEST_F(LineTool, MovingAGroupLineEndIntoItsOwnFrameEndsOnJunctions)
{
    struct Case {
        const char* what;
        int kind;   // the line: group 3 and card A
        bool toEnd; // the end dragged is the card's
    };
    const Case cases[] = {
        {"group to card, the to-end moved", lkGroupFrag, true},
        {"card to group, the from-end moved", lkFragGroup, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The line list is emptied because the previous case's undo left its line in place.
        Doc->Lines->FreeAll();
        TArrowLine* line = c.kind == lkGroupFrag ? Line(lkGroupFrag, 3, A) : Line(lkFragGroup, A, 3);
        Ready();
        Doc->CurLine = line;
        W->Repaint();
        // For lkGroupFrag the group is at the from end, so toEnd picks WinTo as the card's end;
        // for lkFragGroup the card's end is WinFrom.
        const TPoint groupEnd = c.toEnd ? line->WinFrom : line->WinTo;
        const TPoint cardEnd = c.toEnd ? line->WinTo : line->WinFrom;
        const QPoint p = InsideFrame(3);
        DragLine(QPoint(cardEnd.x, cardEnd.y), p);
        const QPoint p0(groupEnd.x, groupEnd.y);
        // Both ends become junctions: the group end stays at its old window point p0, and the
        // dropped end lands at p. The junction order follows the line's direction.
        const QString want = c.toEnd ? u"2 %1>%2; junctions 2"_s.arg(Junction(p0), Junction(p))
                                     : u"2 %1>%2; junctions 2"_s.arg(Junction(p), Junction(p0));
        EXPECT_EQ(Lines(), Str(want)) << "never a line from a group to itself";
        Doc->Undo();
        // A single undo restores the original group line and removes both junctions.
        EXPECT_EQ(Lines(), Str(u"%1; junctions 0"_s.arg(c.kind == lkGroupFrag ? u"4 g3>"_s + Card(A) : u"3 "_s + Card(A) + u">g3"_s)));
        Ready();
    }
}

TEST_F(LineTool, ReadOnlyDocumentDrawsNothing)
{
    Doc->ReadOnly = true;
    // The idle updater is run at once so that the action states reflect ReadOnly without waiting
    // for the event loop.
    Form->IdleUpdater->RunNow();
    EXPECT_FALSE(Form->Action(u"ToolGLine"_s)->isEnabled());
    EXPECT_TRUE(Form->Action(u"ToolNrm"_s)->isEnabled());
    // The tool chosen before still does nothing here.
    DragLine(Center(ById(A)), OnEmptySheet());
    DragLine(InsideFrame(3), Center(ById(A)));
    EXPECT_EQ(Lines(), Str(u"junctions 0"_s));
    EXPECT_EQ(Doc->UndoCount, 0);
    EXPECT_FALSE(Doc->Modified);
}

} // namespace
