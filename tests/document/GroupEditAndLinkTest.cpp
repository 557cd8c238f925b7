/*
 * Tests for moving the selected fragments of a document into another group, and for following a
 * fragment's link. The GroupEdit fixture builds a fresh TFragSet and a DocBuilder over it for each
 * test. A test adds cards or plates through the builder, calls UpdateGroups so the group table
 * knows the members, selects fragments through Select, and then calls MoveSelToGroup or OpenLink.
 * Shell opening and message boxes go to recording lambdas installed with SetShellOpener and
 * SetBoxResponder, and each test clears them again at its end.
 */
#include "DocBuilder.h"
#include "Grpinfs.h"
#include "RecordingDocHooks.h"
#include "MessageBoxes.h"
#include "ShellOpen.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets its own document and builder, so no group, undo or selection state carries over
// between tests.
class GroupEdit : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        doc = std::make_unique<TFragSet>(nullptr);
        build = std::make_unique<DocBuilder>(*doc);
    }
    void TearDown() override
    {
        // The builder was made from *doc, so it is released before the document it works on.
        build.reset();
        doc.reset();
        DocTest::TearDown();
    }
    // Select only sets flags and never clears them, so earlier selections stay.
    // UpdateSelection(false) then lets the document pick up the new flags before a selection
    // command runs.
    void Select(std::initializer_list<TFragment*> frags)
    {
        for (TFragment* f : frags) f->Selected = true;
        doc->UpdateSelection(false);
    }
    std::unique_ptr<TFragSet> doc;
    std::unique_ptr<DocBuilder> build;
};

} // namespace

TEST_F(GroupEdit, MovingIntoAGroupTakesOneUndoPointAndEmptiedGroupsHide)
{
    TFragment* a = build->Card(10, 10, {2});
    TFragment* b = build->Card(60, 10, {2});
    doc->UpdateGroups();
    Select({a, b});
    // Two fragments move in one call, so the count must rise by exactly one and not by one per
    // fragment.
    const int undoBefore = doc->UndoCount;
    doc->MoveSelToGroup(5, false);
    EXPECT_EQ(doc->UndoCount, undoBefore + 1);
    EXPECT_EQ(a->Groups, Groups({5}));
    EXPECT_EQ(b->Groups, Groups({5}));
    EXPECT_FALSE(doc->GrpInfs->Slots[2].VS); // group 2 was emptied by the move
    EXPECT_TRUE(doc->Modified);
    const int id = a->ID; // undo replaces the fragments
    doc->Undo();
    EXPECT_EQ(doc->Frags->FindByID(id)->Groups, Groups({2}));
}

// When the target group already has a plate, or when the target is group 0, a moved plate turns
// into an ordinary text card (fkText). Otherwise it stays a plate.
TEST_F(GroupEdit, PlatesBecomeCardsWhereTheTargetHasAPlateOrNoGroup)
{
    build->Plate(5, {}, QStringLiteral("five"));
    TFragment* plate3 = build->Plate(3, {}, QStringLiteral("three"));
    doc->UpdateGroups();
    Select({plate3});
    doc->MoveSelToGroup(5, false);
    EXPECT_EQ(plate3->Kind, fkText);

    TFragment* plate7 = build->Plate(7, {}, QStringLiteral("seven"));
    doc->UpdateGroups();
    // This keeps plate3 out of the move, so only plate7 goes to group 9.
    doc->SelectAll(false);
    Select({plate7});
    doc->MoveSelToGroup(9, false); // group 9 has no plate: the plate stays one
    EXPECT_EQ(plate7->Kind, fkPlate);
    // Group 0 means no group, and a plate there becomes a card.
    doc->MoveSelToGroup(0, false);
    EXPECT_EQ(plate7->Kind, fkText);
}

TEST_F(GroupEdit, GroupNumbersOutsideTheTableChangeNothing)
{
    TFragment* a = build->Card(10, 10, {2});
    doc->UpdateGroups();
    Select({a});
    // -1, 101 and 100000 fall outside the group table, so the move is ignored and no undo point is
    // recorded either. The count stays at the fresh document's 0.
    for (int g : {-1, 101, 100000}) doc->MoveSelToGroup(g, false);
    EXPECT_EQ(a->Groups, Groups({2}));
    EXPECT_EQ(doc->UndoCount, 0);
}

TEST_F(GroupEdit, NestingAPartOfAGroupPutsTheNewGroupInside)
{
    TFragment* a = build->Card(10, 10, {2});
    build->Card(60, 10, {2});
    doc->UpdateGroups();
    // Frames are laid out before the move. With the second argument true, the new group 4 nests
    // inside a's old group 2, so a's list reads {4, 2}, innermost first.
    doc->GrpInfs->UpdateFrames(false);
    Select({a});
    doc->MoveSelToGroup(4, true);
    EXPECT_EQ(a->Groups, Groups({4, 2}));
}

// A jump-list entry is the document file name, '#', the fragment ID, a tab, and the fragment text
// cut to ten characters plus "...". The twelve-character text "0123456789AB" becomes
// "0123456789...". The opener is called with the link as target and an empty program.
TEST_F(GroupEdit, OpenLinkRecordsTheJumpAndChoosesTheWay)
{
    RecordingDocHooks hooks;
    QStringList opened;
    SetShellOpener([&opened](const QString& target, const QString& program) {
        opened << target + u'|' + program;
        return true;
    });
    TFragment* web = build->Card(10, 10, {}, QStringLiteral("0123456789AB"));
    web->LK = QStringLiteral("https://example.com/a b");
    web->Shown = true;
    doc->FileName = QStringLiteral("/tmp/doc.MTD");
    EnvData->JumpList.clear();
    EnvData->JumpIndex = 0;
    doc->OpenLink(web);
    ASSERT_EQ(EnvData->JumpList.size(), 1);
    EXPECT_EQ(EnvData->JumpList[0], QStringLiteral("/tmp/doc.MTD#%1\t0123456789...").arg(web->ID));
    EXPECT_EQ(EnvData->JumpIndex, 1);
    // The target goes whole as one argument, never through a command line.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.com/a b|")});

    // After going back, following a link overwrites the entry at the cursor.
    EnvData->JumpList = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // With the list a, b, c and the cursor at 1, the new entry replaces "b" at index 1 rather than
    // being appended. The size stays 3 and the cursor moves to 2.
    EnvData->JumpIndex = 1;
    doc->OpenLink(web);
    EXPECT_EQ(EnvData->JumpList.size(), 3);
    EXPECT_EQ(EnvData->JumpIndex, 2);
    EXPECT_TRUE(EnvData->JumpList[1].startsWith(QStringLiteral("/tmp/doc.MTD#")));
    SetShellOpener({});
}

TEST_F(GroupEdit, AFollowedLinkThatLeadsNowhereIsReported)
{
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("there.txt"));
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missing = dir.filePath(QStringLiteral("gone.txt"));
    // With this association, the pdf link is handed to /opt/viewer. When that start fails, the
    // error text names the program.
    EnvData->AssocList = {QStringLiteral("pdf=/opt/viewer")};
    struct Case {
        QString link;
        bool taken;      // what the desktop or the program answers
        QString message; // the error box, empty for none
    };
    // A missing local file is reported even though the opener would accept it. A refused link
    // without an association gets the no-program message, and a refused link with one gets the
    // cannot-start message.
    const Case cases[] = {
        {present, true, QString()},
        {missing, true, QStringLiteral("リンク先のファイル[%1]が見つかりません").arg(missing)},
        {QStringLiteral("onenote:///notes.one"), false,
         QStringLiteral("リンク先[onenote:///notes.one]を開くプログラムがありません")},
        {QStringLiteral("https://example.com/a.pdf"), false,
         QStringLiteral("リンク先[https://example.com/a.pdf]を開くプログラム[/opt/viewer]を起動できません")},
    };
    bool taken = true;
    // The opener captures taken by reference, so each case only has to assign it before calling
    // OpenLink.
    SetShellOpener([&taken](const QString&, const QString&) { return taken; });
    std::vector<std::pair<TBoxKind, QString>> boxes;
    // Every box must carry the same error caption. Kind and text are recorded and the box answers
    // mrOk.
    SetBoxResponder([&boxes](TBoxKind kind, const QString& text, const QString& caption) {
        EXPECT_EQ(caption, QStringLiteral("エラー"));
        boxes.emplace_back(kind, text);
        return mrOk;
    });
    TFragment* card = build->Card(10, 10, {}, QStringLiteral("link"));
    card->Shown = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        boxes.clear();
        taken = c.taken;
        card->LK = c.link;
        doc->OpenLink(card);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].first, TBoxKind::Error);
            EXPECT_EQ(boxes[0].second, c.message);
        }
    }
    SetBoxResponder({});
    SetShellOpener({});
    EnvData->AssocList.clear();
}
