/*
 * Drives a document window with synthetic mouse and key events, then checks what the document and
 * its host see afterwards. The fixture fixes the global settings and installs host callbacks that
 * report the current tool and record status text, popups, brush changes, group-list focus and
 * label queries into fixture fields. It then shows a 400 x 300 viewport. Tests build text cards
 * with Card and lay them out with Ready, then press, drag, release or type. Afterwards they read
 * back the selection, fragment rectangles, groups, colours, scroll positions and the undo count.
 * Fragments are found again by ID after each step because undo and redo replace the fragment
 * objects.
 */
#include "ChildWin.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "RecordingDocHooks.h"
#include "arwline.h"
#include "grpframe.h"
#include "inistore.h"
#include "TestSettings.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Three distinct colours: the brush starts as BrushColor, cards are created with CardColor, and
// OtherColor marks a card for the eyedropper to pick up. Each check can therefore tell which
// source a colour came from.
constexpr TColor BrushColor = 0x0000FF00;
constexpr TColor CardColor = 0x00FFFFFF;
constexpr TColor OtherColor = 0x00123456;

// One recorded host popup request, so tests can check which canvas menu opened and at which client
// point.
struct PopupCall {
    TCanvasPopup Menu;
    TPoint At;
};

/**
 * Settings on a temporary file, a 2000 x 1500 default sheet, the mouse settings pinned, a host
 * answering for the main window (tool, status bar, popups, brush panel, group list, input
 * query) and a shown document window of 400 x 300 client pixels without scroll bars.
 */
class CanvasMouseTest : public ::testing::Test {
protected:
    // Creation is asserted so a failed settings file stops the test before EnvData is written.
    // Each toggle that changes mouse behaviour is then set explicitly, so results do not depend on
    // a stored preference: snapping is off on a 16-pixel grid, right-drag panning is on, and the
    // brush holds BrushColor.
    void SetUp() override
    {
        ASSERT_TRUE(Settings.Create());
        EnvData->BusyCount = 0;
        EnvData->DefScrWidth = 2000;
        EnvData->DefScrHeight = 1500;
        EnvData->RestoreScrPos = false;
        EnvData->FrameAllSelect = false;
        EnvData->SnapGrid = false;
        EnvData->GridSize = 16;
        EnvData->ShowDstGrp = false;
        EnvData->ImageIsBack = false;
        EnvData->PlateOnGFrame = false;
        EnvData->MoveCurosr = 5;
        EnvData->RDragScroll = true;
        EnvData->ChgGrpModeCtrl = false;
        EnvData->MapViewSelRect = false;
        EnvData->LinkRelPath = false;
        EnvData->BrushTool = BrushColor;
        EnvData->ViewInfo.LinkMark = false;
        EnvData->ViewInfo.FragLine = true;
        EnvData->ViewInfo.GroupLine = true;
        EnvData->ViewInfo.GroupFrame = true;

        // The host lambdas capture this and write straight into the fixture's recording fields.
        // Only status panel 2 is kept, and the input query always accepts, handing back
        // LabelAnswer.
        TMDIChild::THost host;
        host.CurrentTool = [this] { return Tool; };
        host.SetStatusText = [this](int panel, const QString& text) {
            if (panel == 2) Status.append(text);
        };
        host.Popup = [this](TMDIChild*, TCanvasPopup menu, TPoint at) { Popups.push_back({menu, at}); };
        host.BrushChanged = [this] { ++BrushShown; };
        host.FocusGroupList = [this] { ++GroupListFocused; };
        host.InputQuery = [this](const QString& caption, const QString&, QString& value) {
            Queries.append(caption);
            value = LabelAnswer;
            return true;
        };
        TMDIChild::SetHost(host);

        // A fixed geometry with no frame and no scroll bars makes client pixels match the 400 x
        // 300 area that the point arithmetic in the tests assumes.
        HostWidget = std::make_unique<QWidget>();
        HostWidget->resize(800, 600);
        W = new TMDIChild(HostWidget.get());
        W->setFrameShape(QFrame::NoFrame);
        W->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        W->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        W->setGeometry(0, 0, 400, 300);
        HostWidget->show();
        // Queued show and resize events are handled before the document and viewport are taken, so
        // the window is laid out when the first test event arrives.
        Settle();
        Doc = W->FragSet;
        VP = W->viewport();
    }
    void TearDown() override
    {
        // W is a QPointer, so the delete does nothing if a test already destroyed the window. The
        // window goes before its host widget, and the host callbacks are cleared afterwards
        // because they capture this and would dangle past the fixture.
        delete W.data();
        HostWidget.reset();
        TMDIChild::SetHost({});
        Settings.Destroy();
    }

    // Runs the event loop three times to let queued show, resize and paint events through.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    /** A text card at document point (x, y) in the groups given, innermost first. */
    TFragment* Card(int x, int y, std::initializer_list<int> groups = {})
    {
        // Each card is 40 x 20 document pixels, so on an unscrolled sheet its centre lies 20 right
        // of and 10 below (x, y).
        TFragment* f = Doc->NewFragment(true);
        f->Kind = fkText;
        f->Rect = TRect(x, y, x + 40, y + 20);
        f->BG = CardColor;
        size_t i = 0;
        for (int g : groups) f->Groups[i++] = g;
        return f;
    }
    /** Groups counted, the sheet painted: fragments laid out and shown, frames placed. */
    void Ready()
    {
        // Group counts are updated before the repaint so group frames exist when the sheet is
        // painted; tests read frame bounds only after this.
        Doc->UpdateGroups();
        W->Repaint();
    }
    /** The fragment with this ID now (undo replaces the fragment objects). */
    TFragment* ById(int id) const
    {
        // Linear search over the live fragment list. It returns nullptr once the ID is gone, which
        // the delete tests rely on.
        for (TFragment* f : std::as_const(*Doc->Frags))
            if (f->ID == id) return f;
        return nullptr;
    }
    /** A fragment-to-fragment line between two IDs. */
    const TArrowLine* FragLine(int from, int to)
    {
        // Once appended, the line belongs to the document's line list; its window endpoints are
        // filled in only by a later Ready.
        auto* line = new TArrowLine;
        line->Kind = lkFragFrag;
        line->FR = from;
        line->TO = to;
        Doc->Lines->append(line);
        return line;
    }
    /** The middle of a line as last connected, client coordinates. */
    static QPoint Middle(const TArrowLine* line)
    {
        // Integer mean of WinFrom and WinTo, valid only after a repaint has connected the line.
        return QPoint((line->WinFrom.x + line->WinTo.x) / 2, (line->WinFrom.y + line->WinTo.y) / 2);
    }
    static QPoint Center(const TFragment* f)
    {
        // WinRect is in client coordinates, so this is where a mouse event must land to hit the
        // fragment; for a card at (50, 50) on an unscrolled sheet it is (70, 60).
        return QPoint((f->WinRect.Left + f->WinRect.Right) / 2, (f->WinRect.Top + f->WinRect.Bottom) / 2);
    }
    QList<int> SelectedIds() const
    {
        // Sorted so comparisons with expected lists do not depend on the order of selection.
        QList<int> ids;
        for (const TFragment* f : std::as_const(*Doc->SelFrags)) ids.append(f->ID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mousePress(VP, b, m, p);
    }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseRelease(VP, b, m, p);
    }
    void Click(QPoint p, Qt::KeyboardModifiers m = {})
    {
        Press(p, Qt::LeftButton, m);
        Release(p, Qt::LeftButton, m);
    }
    /** A move with the buttons pressed by Press still held. */
    void Drag(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseEvent(QTest::MouseMove, VP, Qt::NoButton, m, p); }
    /** A move without buttons, straight to the viewport. */
    void Hover(QPoint p)
    {
        // Buttons and modifiers are explicitly empty, and sendEvent delivers the event at once, so
        // hover handling has run before the next line.
        QMouseEvent e(QEvent::MouseMove, p, VP->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(VP, &e);
    }
    /** Press, moves by each offset from the press point, release; m held throughout. */
    void DragBy(QPoint from, std::initializer_list<QPoint> steps, Qt::KeyboardModifiers m = {})
    {
        Press(from, Qt::LeftButton, m);
        QPoint at = from;
        // Each offset is measured from the press point, not from the previous step. The release
        // happens at the last position reached, or at the press point when steps is empty.
        for (const QPoint& s : steps) Drag(at = from + s, m);
        Release(at, Qt::LeftButton, m);
    }
    /** Undo, then redo, checking the state each way. */
    void UndoRedo(const std::function<void()>& before, const std::function<void()>& after)
    {
        // Undo comes first, so before checks the state prior to the action and after checks it
        // once redone; the document is left in the redone state.
        Doc->Undo();
        before();
        Doc->Redo();
        after();
    }

    TestSettings Settings;
    RecordingDocHooks Hooks;
    std::unique_ptr<QWidget> HostWidget;
    // A QPointer so that TearDown can tell whether a test already destroyed the window.
    QPointer<TMDIChild> W;
    TFragSet* Doc = nullptr;
    QWidget* VP = nullptr;
    // Returned by the host's CurrentTool, so setting it between events switches the tool for the
    // next press.
    TCanvasTool Tool = TCanvasTool::Normal;
    // Every text written to status panel 2, in order.
    QStringList Status;
    std::vector<PopupCall> Popups;
    int BrushShown = 0;
    int GroupListFocused = 0;
    QStringList Queries;
    // What the host's input query returns as the typed value.
    QString LabelAnswer;
};

TEST_F(CanvasMouseTest, ClicksSelectByModifiers)
{
    // Cards a and b share group 2 and c has none. IDs are kept rather than pointers and re-found
    // through ById.
    const int a = Card(50, 50, {2})->ID;
    const int b = Card(150, 50, {2})->ID;
    const int c = Card(250, 50)->ID;
    Ready();

    // A plain click selects only a; Ctrl widens the selection to every member of a's group; Shift
    // toggles a single card.
    Click(Center(ById(a)));
    EXPECT_EQ(SelectedIds(), QList<int>{a});
    Click(Center(ById(a)), Qt::ControlModifier);
    EXPECT_EQ(SelectedIds(), (QList<int>{a, b})) << "Ctrl takes the group";
    Click(Center(ById(c)), Qt::ShiftModifier);
    EXPECT_EQ(SelectedIds(), (QList<int>{a, b, c})) << "Shift adds";
    Click(Center(ById(b)), Qt::ShiftModifier);
    EXPECT_EQ(SelectedIds(), (QList<int>{a, c})) << "and takes away";
    Click(QPoint(300, 250));
    EXPECT_TRUE(SelectedIds().isEmpty()) << "a click on the empty sheet deselects";
    EXPECT_EQ(Doc->UndoCount, 0) << "clicks change nothing";
    EXPECT_FALSE(Doc->Modified);
    EXPECT_FALSE(W->Banding);
}

TEST_F(CanvasMouseTest, PressRaisesTheFragmentToTheTop)
{
    TFragment* a = Card(50, 50);
    Ready();
    // ZCounter is read after Ready, so the press alone must raise it by one and give that value to
    // the card.
    const int before = Doc->ZCounter;
    Click(Center(a));
    EXPECT_EQ(a->ZOrder, before + 1);
    EXPECT_EQ(Doc->ZCounter, before + 1);
}

TEST_F(CanvasMouseTest, BandSelectsInsideOrTouching)
{
    struct Case {
        bool frameAll;
        QList<int> want; // indexes of the cards
    };
    // With FrameAllSelect off, only the card wholly inside the band is taken. With it on, the card
    // crossing the band's right edge at x 200 (it spans 185 to 225) is taken too. The third card,
    // at (300, 200), is outside in both cases.
    const Case cases[] = {{false, {0}}, {true, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameAll);
        EnvData->FrameAllSelect = c.frameAll;
        // The document is emptied for each case so IDs and selection from the previous case do not
        // carry over.
        Doc->Frags->FreeAll();
        Doc->SelFrags->clear();
        const int inside = Card(100, 100)->ID;
        const int touched = Card(185, 100)->ID;
        Card(300, 200);
        Ready();
        // The buffer before any band, used to check inversion pixel by pixel.
        const QImage before = W->Buffer();
        Press(QPoint(90, 90));
        Drag(QPoint(150, 130));
        Drag(QPoint(200, 150));
        // The band is drawn inverted on the back buffer, the earlier band erased.
        EXPECT_EQ(W->BandRect, TRect(90, 90, 200, 150));
        // (90, 140) and (90, 135) lie on the band's left edge at x 90. Only the low 24 bits are
        // compared, so the check is on colour alone.
        EXPECT_EQ(W->Buffer().pixel(90, 140) & 0xFFFFFF, ~before.pixel(90, 140) & 0xFFFFFF);
        EXPECT_EQ(W->Buffer().pixel(90, 135) & 0xFFFFFF, ~before.pixel(90, 135) & 0xFFFFFF);
        // (95, 129) is inside the second band and off its outline, but it sits next to the first
        // band's lower edge, so an unerased first band would leave it inverted.
        EXPECT_EQ(W->Buffer().pixel(95, 129), before.pixel(95, 129)) << "the first band is gone";
        Release(QPoint(200, 150));
        EXPECT_FALSE(W->Banding);
        EXPECT_EQ(W->Buffer().pixel(90, 140), before.pixel(90, 140)) << "the band is erased";
        QList<int> want;
        for (int i : c.want) want.append(i == 0 ? inside : touched);
        EXPECT_EQ(SelectedIds(), want);
    }
}

TEST_F(CanvasMouseTest, DraggingMovesClampsAndSnaps)
{
    struct Case {
        TPoint start;
        std::vector<QPoint> steps;
        bool snap;
        TPoint want;
    };
    // Offsets are from the press point, so the last step decides where the card ends: in the first
    // case 100 + 23 and 100 + 7. Snapping rounds each coordinate to the nearest multiple of
    // GridSize 16. A step that would take the left side below 0 is refused whole, y included, and
    // the card keeps its last accepted place.
    const Case cases[] = {
        {{100, 100}, {{10, 0}, {23, 7}}, false, {123, 107}},
        {{100, 100}, {{23, 24}}, true, {128, 128}},   // 123 snaps up, 124 too
        {{100, 100}, {{-13, -9}}, true, {80, 96}},    // 87 snaps down to 80, 91 up to 96
        {{10, 10}, {{-50, 0}}, false, {10, 10}},      // would leave the sheet: refused
        {{10, 10}, {{-5, 0}, {-10, 0}, {-15, 5}}, false, {0, 10}}, // up to the edge, then refused
        {{0, 10}, {{-5, 0}, {-10, 0}, {-15, 0}}, false, {0, 10}},   // every step refused: still one undo point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.x);
        EnvData->SnapGrid = c.snap;
        Doc->Frags->FreeAll();
        Doc->SelFrags->clear();
        const int id = Card(c.start.x, c.start.y)->ID;
        Ready();
        // Read after Ready. The drag must add exactly one undo step however many moves it had,
        // even when none was accepted.
        const int undoBefore = Doc->UndoCount;
        const QPoint from = Center(ById(id));
        Press(from);
        for (const QPoint& s : c.steps) Drag(from + s);
        Release(from + c.steps.back());
        const TFragment* f = ById(id);
        EXPECT_EQ(TPoint(f->Rect.Left, f->Rect.Top), c.want);
        EXPECT_EQ(f->WinRect.Left, f->Rect.Left) << "window rect follows";
        // Modified is expected only when the card really moved; the last case, where every step is
        // refused, leaves it false.
        const bool moved = !(c.want == c.start);
        EXPECT_EQ(Doc->UndoCount, undoBefore + 1) << "the first step takes the snapshot";
        EXPECT_EQ(Doc->Modified, moved);
        UndoRedo([&] { EXPECT_EQ(ById(id)->Rect.Left, c.start.x); },
                 [&] { EXPECT_EQ(ById(id)->Rect.Left, c.want.x); });
        // Cleared so the next case starts from an unmodified document.
        Doc->Modified = false;
    }
}

TEST_F(CanvasMouseTest, CtrlDropIntoAFrameRegroups)
{
    // Group 3 gets two cards so that it keeps a member after one is dragged out. Group 5's two
    // cards give its frame room to drop into.
    const int a = Card(60, 230, {3})->ID;
    Card(60, 270, {3});
    Card(220, 40, {5});
    Card(320, 150, {5});
    Ready();
    // Bounds of group 5's frame as placed by Ready; the drop target is computed from them.
    const TRect frame = Doc->GrpInfs->Slots[5].Frame->BoundsRect();
    ASSERT_FALSE(frame.IsEmpty());

    const QPoint from = Center(ById(a));
    Press(from);
    EXPECT_EQ(Doc->DragCursor, 5);
    // Keys go to the window itself, not to the viewport. Each press or release of Ctrl during the
    // drag flips CtrlDrag and the drag cursor.
    QTest::keyPress(W, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(Doc->CtrlDrag) << "frames are computed without the dragged fragments";
    EXPECT_EQ(Doc->DragCursor, 7) << "the grab hand becomes the copy hand";
    QTest::keyRelease(W, Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(Doc->CtrlDrag);
    EXPECT_EQ(Doc->DragCursor, 5);
    QTest::keyPress(W, Qt::Key_Control, Qt::ControlModifier);
    // The card's top-left corner lands 60, 50 inside the frame.
    const QPoint grip(from.x() - ById(a)->WinRect.Left, from.y() - ById(a)->WinRect.Top);
    // grip is the pointer's offset inside the card, so adding it to the target corner puts the
    // card's top-left corner there.
    const QPoint to = QPoint(frame.Left + 60, frame.Top + 50) + grip;
    // An intermediate move before the final one, so the drop is reached through an ordinary drag
    // step.
    Drag(QPoint(from.x() + 20, from.y() - 20), Qt::ControlModifier);
    Drag(to, Qt::ControlModifier);
    Release(to, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(ById(a)->Groups[0], 5) << "into the frame";
    EXPECT_EQ(ById(a)->Groups[1], -1) << "out of group 3, which stayed behind";
    EXPECT_FALSE(Doc->CtrlDrag);
    EXPECT_TRUE(Hooks.Calls.contains(u"RefreshGroupList"_s));
    UndoRedo([&] { EXPECT_EQ(ById(a)->Groups[0], 3); }, [&] { EXPECT_EQ(ById(a)->Groups[0], 5); });
}

TEST_F(CanvasMouseTest, DragWithoutCtrlKeepsTheGroups)
{
    const int a = Card(60, 230, {3})->ID;
    Card(220, 40, {5});
    Card(320, 150, {5});
    Ready();
    const TRect frame = Doc->GrpInfs->Slots[5].Frame->BoundsRect();
    const QPoint from = Center(ById(a));
    // The single offset carries the pointer to 60, 50 inside group 5's frame; without Ctrl the
    // drop changes only the position.
    DragBy(from, {QPoint(frame.Left + 60 - from.x(), frame.Top + 50 - from.y())});
    EXPECT_EQ(ById(a)->Groups[0], 3);
}

TEST_F(CanvasMouseTest, RightDragPansWithoutPopup)
{
    Card(50, 50);
    Ready();
    // Scrolled into the sheet first so the pan has room in both directions.
    W->HorzScrollBar.SetPosition(500);
    W->VertScrollBar.SetPosition(400);

    Press(QPoint(200, 150), Qt::RightButton);
    // Moves report no button, yet the right press still makes them pan.
    QTest::mouseEvent(QTest::MouseMove, VP, Qt::NoButton, {}, QPoint(150, 120));
    EXPECT_TRUE(W->Panning);
    QTest::mouseEvent(QTest::MouseMove, VP, Qt::NoButton, {}, QPoint(100, 100));
    // The pointer went from (200, 150) to (100, 100), so the positions move the opposite way: 500
    // + 100 = 600 and 400 + 50 = 450.
    EXPECT_EQ(W->HorzScrollBar.Position(), 600) << "the sheet follows the pointer";
    EXPECT_EQ(W->VertScrollBar.Position(), 450);
    Release(QPoint(100, 100), Qt::RightButton);
    EXPECT_FALSE(W->Panning);
    EXPECT_TRUE(Popups.empty()) << "a pan opens no menu";

    // A right click without a move opens the canvas menu where it was released.
    Press(QPoint(300, 200), Qt::RightButton);
    Release(QPoint(300, 200), Qt::RightButton);
    ASSERT_EQ(Popups.size(), 1u);
    EXPECT_EQ(Popups[0].Menu, TCanvasPopup::Edit);
    EXPECT_EQ(Popups[0].At, TPoint(300, 200));

    // Alt with the left button pans too.
    Press(QPoint(200, 150), Qt::LeftButton, Qt::AltModifier);
    EXPECT_TRUE(W->Panning);
    Drag(QPoint(220, 170), Qt::AltModifier);
    Release(QPoint(220, 170), Qt::LeftButton, Qt::AltModifier);
    // The Alt pan moved the pointer by +20, +20, so the positions go back to 600 - 20 = 580 and
    // 450 - 20 = 430.
    EXPECT_EQ(W->HorzScrollBar.Position(), 580);
    EXPECT_EQ(W->VertScrollBar.Position(), 430);
    EXPECT_FALSE(W->Panning);
    EXPECT_EQ(Doc->UndoCount, 0);
}

TEST_F(CanvasMouseTest, RightClickChoosesTheCanvasMenu)
{
    const int a = Card(100, 60, {4})->ID;
    const int c = Card(100, 230)->ID;
    Card(300, 60, {4});
    FragLine(a, c);
    Ready();
    // The frame's outer rectangle; the fourth case clicks the middle of its left edge.
    const TRect edge = Doc->GrpInfs->Slots[4].Frame->FrameRect;
    const QPoint onLine = Middle(Doc->Lines->Items(0));
    struct Case {
        TCanvasTool tool;
        QPoint at;
        TCanvasPopup want;
    };
    // The cases share one document and run in order, so the GLine case leaves state that the next
    // case depends on. Under the group tool, even empty sheet gives the frame menu.
    const Case cases[] = {
        {TCanvasTool::Normal, QPoint(350, 280), TCanvasPopup::Edit},
        {TCanvasTool::Normal, onLine, TCanvasPopup::GLine},
        {TCanvasTool::Normal, QPoint(350, 280), TCanvasPopup::Edit}, // the line is no longer current
        {TCanvasTool::Normal, QPoint(edge.Left, (edge.Top + edge.Bottom) / 2), TCanvasPopup::GFrm},
        {TCanvasTool::Group, QPoint(350, 280), TCanvasPopup::GFrm},
    };
    for (const Case& k : cases) {
        // The host reports Tool when asked, so setting it before the press selects the tool for
        // this case.
        Tool = k.tool;
        Popups.clear();
        Press(k.at, Qt::RightButton);
        Release(k.at, Qt::RightButton);
        ASSERT_EQ(Popups.size(), 1u) << k.at.x() << "," << k.at.y();
        EXPECT_EQ(Popups[0].Menu, k.want) << k.at.x() << "," << k.at.y();
    }
}

TEST_F(CanvasMouseTest, RightDragWithoutTheSettingDoesNotPan)
{
    // With right-drag panning off, the same gesture is only a right click: the sheet does not
    // scroll and the canvas menu opens at the release.
    EnvData->RDragScroll = false;
    Ready();
    Press(QPoint(200, 150), Qt::RightButton);
    QTest::mouseEvent(QTest::MouseMove, VP, Qt::NoButton, {}, QPoint(100, 100));
    Release(QPoint(100, 100), Qt::RightButton);
    EXPECT_EQ(W->HorzScrollBar.Position(), 0);
    EXPECT_EQ(Popups.size(), 1u);
}

TEST_F(CanvasMouseTest, GroupToolGroupsTheBand)
{
    Tool = TCanvasTool::Group;
    const int a = Card(100, 100)->ID;
    const int b = Card(200, 100)->ID;
    const int c = Card(100, 220)->ID;
    Ready();

    // The press alone puts the group tool's prompt into status panel 2.
    Press(QPoint(90, 90));
    EXPECT_EQ(Status.value(Status.size() - 1), u"グループ化の対象を選択中..."_s);
    Drag(QPoint(300, 160));
    Release(QPoint(300, 160));
    // The band from (90, 90) to (300, 160) covers a (100 to 140, 100 to 120) and b (200 to 240),
    // but not c at y 220. Both covered cards get one new group number first in their Groups.
    const int g = ById(a)->Groups[0];
    EXPECT_TRUE(IsGroupNo(g));
    EXPECT_EQ(ById(b)->Groups[0], g);
    EXPECT_EQ(ById(c)->Groups[0], 0);
    EXPECT_TRUE(SelectedIds().isEmpty()) << "grouping deselects";
    EXPECT_TRUE(Doc->Modified);
    EXPECT_TRUE(Status.last().isEmpty()) << "the release clears the status panel";
    EXPECT_EQ(W->WinCursor, 9) << "the group tool's cursor";
    UndoRedo([&] { EXPECT_EQ(ById(a)->Groups[0], 0); }, [&] { EXPECT_EQ(ById(a)->Groups[0], g); });

    // With Ctrl a new group is made that the fragments join besides their own.
    Ready();
    // This band reaches (210, 280) and so covers c as well. With Ctrl each card keeps its own
    // groups and also joins the new one, which becomes c's first group because c had none.
    DragBy(QPoint(90, 90), {QPoint(120, 190)}, Qt::ControlModifier);
    const int outer = ById(c)->Groups[0];
    EXPECT_TRUE(IsGroupNo(outer));
    EXPECT_NE(outer, g);
    EXPECT_NE(ById(a)->GroupIndex(g), -1);
    EXPECT_NE(ById(a)->GroupIndex(outer), -1);
    UndoRedo([&] { EXPECT_EQ(ById(c)->Groups[0], 0); }, [&] { EXPECT_EQ(ById(c)->Groups[0], outer); });
}

TEST_F(CanvasMouseTest, ReadOnlyDocumentIsNotChangedByTools)
{
    const int a = Card(100, 100)->ID;
    const int b = Card(200, 100)->ID;
    Ready();
    // Set after Ready so the cards exist. From here the group tool, the brush and Delete each run
    // but change nothing, and they leave no undo step.
    Doc->ReadOnly = true;

    Tool = TCanvasTool::Group;
    DragBy(QPoint(90, 90), {QPoint(200, 60)});
    EXPECT_EQ(ById(a)->Groups[0], 0);

    Tool = TCanvasTool::Brush;
    // The brush tests click 4 pixels left of and 28 above a card's centre and expect that card to
    // respond; here the click must not recolour it.
    const QPoint tip = Center(ById(b)) - QPoint(4, 28);
    Click(tip);
    EXPECT_EQ(ById(b)->BG, CardColor);

    Tool = TCanvasTool::Normal;
    Click(Center(ById(a)));
    QTest::keyClick(W, Qt::Key_Delete);
    EXPECT_NE(ById(a), nullptr);

    EXPECT_EQ(Doc->UndoCount, 0);
    EXPECT_FALSE(Doc->Modified);
}

TEST_F(CanvasMouseTest, BrushPaintsAndTheEyedropperPicks)
{
    Tool = TCanvasTool::Brush;
    const int a = Card(100, 100)->ID;
    const int b = Card(200, 100)->ID;
    const int c = Card(300, 100)->ID;
    // c gets a colour of its own so the eyedropper has something to read besides the brush and
    // card colours.
    ById(c)->BG = OtherColor;
    Ready();
    auto tip = [&](int id) { return Center(ById(id)) - QPoint(4, 28); };

    // Painting a leaves the unselected neighbour b untouched and shows the brush cursor.
    Click(tip(a));
    EXPECT_EQ(ById(a)->BG, BrushColor);
    EXPECT_EQ(ById(b)->BG, CardColor);
    EXPECT_GT(ById(a)->MT, 0.0);
    EXPECT_TRUE(Doc->Modified);
    EXPECT_EQ(W->WinCursor, 11);
    UndoRedo([&] { EXPECT_EQ(ById(a)->BG, CardColor); }, [&] { EXPECT_EQ(ById(a)->BG, BrushColor); });

    // On a selected fragment the whole selection is painted.
    Ready();
    Tool = TCanvasTool::Normal;
    // b and c are selected with the normal tool; the brush click on b then paints both and clears
    // the selection.
    Click(Center(ById(b)));
    Click(Center(ById(c)), Qt::ShiftModifier);
    Tool = TCanvasTool::Brush;
    Click(tip(b));
    EXPECT_EQ(ById(b)->BG, BrushColor);
    EXPECT_EQ(ById(c)->BG, BrushColor);
    EXPECT_TRUE(SelectedIds().isEmpty());
    UndoRedo([&] { EXPECT_EQ(ById(c)->BG, OtherColor); }, [&] { EXPECT_EQ(ById(c)->BG, BrushColor); });
    // The undo returns c to OtherColor, so the eyedropper below reads that colour rather than the
    // brush's own.
    Doc->Undo();
    Ready();

    // The right button takes the colour and opens no menu.
    const int undo = Doc->UndoCount;
    // A right press on a card sets the brush colour from it, tells the host once and shows the
    // eyedropper cursor. Neither the press nor the release adds an undo step or opens a menu.
    Press(tip(c), Qt::RightButton);
    EXPECT_EQ(EnvData->BrushTool, OtherColor);
    EXPECT_EQ(BrushShown, 1);
    EXPECT_EQ(W->WinCursor, 12);
    Release(tip(c), Qt::RightButton);
    EXPECT_EQ(W->WinCursor, 11) << "the release ends the eyedropper";
    EXPECT_TRUE(Popups.empty());
    EXPECT_EQ(Doc->UndoCount, undo);

    // Elsewhere the right button opens the brush menu.
    Press(QPoint(350, 250), Qt::RightButton);
    Release(QPoint(350, 250), Qt::RightButton);
    ASSERT_EQ(Popups.size(), 1u);
    EXPECT_EQ(Popups[0].Menu, TCanvasPopup::Brush);
}

TEST_F(CanvasMouseTest, BrushRecoloursAGroupFrame)
{
    Card(100, 100, {4});
    Card(250, 200, {4});
    Ready();
    Tool = TCanvasTool::Brush;
    // The two cards spread group 4's frame so that a point inside it can miss both cards and the
    // edge.
    const TRect frame = Doc->GrpInfs->Slots[4].Frame->BoundsRect();
    // Inside the frame, away from its cards and its edge.
    const QPoint inside(frame.Left + 100 - 4, frame.Top + 70 - 28);
    // A click inside the frame stores the brush colour as the group's own colour and gives it to
    // the frame pen. Undo brings back clNone, the state of a group without a colour of its own.
    Click(inside);
    EXPECT_EQ(Doc->GrpInfs->Slots[4].FC, BrushColor);
    EXPECT_EQ(Doc->GrpInfs->Slots[4].Frame->Pen.Color, BrushColor);
    EXPECT_TRUE(Doc->Modified);
    UndoRedo([&] { EXPECT_EQ(Doc->GrpInfs->Slots[4].FC, clNone); },
             [&] { EXPECT_EQ(Doc->GrpInfs->Slots[4].FC, BrushColor); });

    // The eyedropper reads the frame colour back.
    EnvData->BrushTool = 0;
    // The brush was cleared first, so only reading the frame can set it back to BrushColor.
    Press(inside, Qt::RightButton);
    Release(inside, Qt::RightButton);
    EXPECT_EQ(EnvData->BrushTool, BrushColor);
}

TEST_F(CanvasMouseTest, BrushFrameShowsTheColourChosenWhateverIsStored)
{
    constexpr TColor Green = 0x0000A000;
    constexpr TColor Yellow = 0x0000FFFF;
    struct Case {
        TColor docColour, setting, brush, stored;
    };
    // A frame without a colour of its own follows the document's colour, else the setting's.
    const Case cases[] = {
        {Green, Yellow, Yellow, Yellow},   // the setting's colour is not what such a frame shows
        {Green, Yellow, Green, clNone},    // the document's is
        {clNone, Yellow, Yellow, clNone},  // without a document colour the setting's is
        {clNone, Yellow, Green, Green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.docColour << " " << c.brush);
        Doc->Frags->FreeAll();
        Doc->SelFrags->clear();
        Card(100, 100, {4});
        Card(250, 200, {4});
        // Each case sets the document and settings colours, then gives the frame a colour of its
        // own, so the click must either replace that colour or clear it.
        Doc->ColGrpFrame = c.docColour;
        EnvData->GroupFrame = c.setting;
        Doc->GrpInfs->Slots[4].FC = 0x00123456;
        Ready();
        Tool = TCanvasTool::Brush;
        EnvData->BrushTool = c.brush;
        const TRect frame = Doc->GrpInfs->Slots[4].Frame->BoundsRect();
        Click(QPoint(frame.Left + 100 - 4, frame.Top + 70 - 28));
        // When the brush equals the colour the frame would show without a colour of its own,
        // clNone is stored; otherwise the brush colour is. In both cases the pen and FrameColor
        // show the brush.
        EXPECT_EQ(Doc->GrpInfs->Slots[4].FC, c.stored);
        EXPECT_EQ(Doc->GrpInfs->Slots[4].Frame->Pen.Color, c.brush);
        EXPECT_EQ(Doc->GrpInfs->FrameColor(4), c.brush);
    }
}

TEST_F(CanvasMouseTest, ArrowAndPageKeysScroll)
{
    struct Case {
        Qt::Key key;
        int dx, dy;
    };
    const Case cases[] = {
        {Qt::Key_Left, -16, 0}, {Qt::Key_Right, 16, 0},   {Qt::Key_Up, 0, -16},
        {Qt::Key_Down, 0, 16},  {Qt::Key_PageUp, 0, -64}, {Qt::Key_PageDown, 0, 64},
    };
    // Each case resets both positions to 500, so every key is checked alone: an arrow moves one
    // 16-pixel increment and a page key moves 64 vertically.
    Ready();
    for (const Case& c : cases) {
        W->HorzScrollBar.SetPosition(500);
        W->VertScrollBar.SetPosition(500);
        QTest::keyClick(W, c.key);
        EXPECT_EQ(W->HorzScrollBar.Position(), 500 + c.dx) << c.key;
        EXPECT_EQ(W->VertScrollBar.Position(), 500 + c.dy) << c.key;
    }
    W->HorzScrollBar.SetPosition(0);
    QTest::keyClick(W, Qt::Key_Left);
    EXPECT_EQ(W->HorzScrollBar.Position(), 0) << "clamped at the start";
    EXPECT_EQ(Doc->UndoCount, 0);
}

TEST_F(CanvasMouseTest, EscapeFocusesAVisibleGroupList)
{
    Ready();
    QTest::keyClick(W, Qt::Key_Escape);
    EXPECT_EQ(GroupListFocused, 0);
    // The recording hooks report whether the group list is shown. Escape asks the host for focus
    // only once they say it is.
    Hooks.GroupListShown = true;
    QTest::keyClick(W, Qt::Key_Escape);
    EXPECT_EQ(GroupListFocused, 1);
}

TEST_F(CanvasMouseTest, DeleteRemovesTheSelectionOrTheCurrentLine)
{
    const int a = Card(100, 100)->ID;
    const int b = Card(200, 100)->ID;
    const int c = Card(100, 250)->ID;
    FragLine(a, c);
    Ready();

    Click(Center(ById(a)));
    Click(Center(ById(b)), Qt::ShiftModifier);
    // Deleting a and b also takes the line from a to c, though c stays; one undo restores both the
    // card and the line.
    QTest::keyClick(W, Qt::Key_Delete);
    EXPECT_EQ(ById(a), nullptr);
    EXPECT_EQ(ById(b), nullptr);
    EXPECT_NE(ById(c), nullptr);
    EXPECT_TRUE(Doc->Lines->isEmpty()) << "the line to a deleted fragment goes with it";
    EXPECT_TRUE(Doc->Modified);
    UndoRedo(
        [&] {
            EXPECT_NE(ById(a), nullptr);
            EXPECT_EQ(Doc->Lines->Count(), 1);
        },
        [&] {
            EXPECT_EQ(ById(a), nullptr);
            EXPECT_EQ(Doc->Lines->Count(), 0);
        });

    // A click on a line makes it current; Delete then removes only the line.
    Doc->Undo();
    // Repainted after the undo so the line has window endpoints again before Middle is taken.
    Ready();
    const TArrowLine* l = Doc->Lines->Items(0);
    Click(Middle(l));
    ASSERT_EQ(Doc->CurLine, l);
    QTest::keyClick(W, Qt::Key_Delete);
    EXPECT_EQ(Doc->Lines->Count(), 0);
    EXPECT_EQ(Doc->CurLine, nullptr);
    EXPECT_NE(ById(a), nullptr);
    UndoRedo([&] { EXPECT_EQ(Doc->Lines->Count(), 1); }, [&] { EXPECT_EQ(Doc->Lines->Count(), 0); });
}

TEST_F(CanvasMouseTest, UndoRingHoldsTheLastHundredDrags)
{
    const int id = Card(100, 100)->ID;
    Ready();
    for (int i = 0; i < 105; ++i) {
        const QPoint from = Center(ById(id));
        DragBy(from, {QPoint(2, 1)});
    }
    // 105 drags of +2, +1 take the card from (100, 100) to (310, 205).
    EXPECT_EQ(ById(id)->Rect.Left, 310);
    EXPECT_EQ(Doc->UndoCount, 100);
    // Only 100 steps are kept: undoing all of them leaves Left at 310 - 2 x 100 = 110 and Top at
    // 105, and any further undo is ignored.
    for (int i = 0; i < 100; ++i) Doc->Undo();
    EXPECT_EQ(ById(id)->Rect.Left, 110) << "the five oldest steps fell out of the ring";
    EXPECT_EQ(ById(id)->Rect.Top, 105);
    Doc->Undo();
    EXPECT_EQ(ById(id)->Rect.Left, 110) << "nothing more to undo";
    // Redoing all 100 returns to 310, and a redo past the end changes nothing.
    for (int i = 0; i < 100; ++i) Doc->Redo();
    EXPECT_EQ(ById(id)->Rect.Left, 310);
    Doc->Redo();
    EXPECT_EQ(ById(id)->Rect.Left, 310);

    // A new drag after undoing drops the redo steps.
    Doc->Undo();
    // After one undo the card is at 308; the -8 drag takes it to 300, and the redo step that would
    // give 310 is gone.
    Ready();
    DragBy(Center(ById(id)), {QPoint(-8, 0)});
    EXPECT_EQ(ById(id)->Rect.Left, 300);
    Doc->Redo();
    EXPECT_EQ(ById(id)->Rect.Left, 300);
}

TEST_F(CanvasMouseTest, ScrollDuringADragCarriesTheSelection)
{
    const int id = Card(100, 100)->ID;
    Ready();
    const QPoint p = Center(ById(id));
    Press(p);
    // Scrolls 32 right while the button is down. The dragged card moves 32 in document space to
    // stay under the unchanged client point, and press, scroll and release together make one undo
    // step.
    W->ScrollByAt(32, 0, TPoint(p.x(), p.y()));
    EXPECT_EQ(W->HorzScrollBar.Position(), 32);
    EXPECT_EQ(ById(id)->Rect.Left, 132) << "the fragment stays under the pointer";
    Release(p);
    EXPECT_EQ(ById(id)->Rect.Left, 132);
    EXPECT_EQ(Doc->UndoCount, 1);
}

TEST_F(CanvasMouseTest, AutoScrollNeverPushesFragmentsOffTheSheet)
{
    // The card spans 1880 to 1920 on the 2000-pixel sheet; scrolled to 1550 it sits at client x
    // 330 to 370, inside the 400-pixel view.
    const int id = Card(1880, 200)->ID;
    Ready();
    W->HorzScrollBar.SetPosition(1550);
    Ready();
    const QPoint p = Center(ById(id));
    ASSERT_LT(p.x(), 400);
    const int width = ById(id)->Rect.Width();
    const int startLeft = ById(id)->Rect.Left;
    Press(p);
    // 410 is past the right edge, so each AutoScrollAt tick scrolls and carries the card along
    // until its right side would pass 2000.
    const QPoint beyond(410, p.y());
    Drag(beyond);
    for (int i = 0; i < 10; ++i) {
        W->AutoScrollAt(TPoint(beyond.x(), beyond.y()));
        EXPECT_LE(ById(id)->Rect.Right, 2000) << "tick " << i;
    }
    EXPECT_EQ(W->HorzScrollBar.Position(), W->HorzScrollBar.MaxPosition());
    Release(beyond);
    const TFragment* f = ById(id);
    EXPECT_GT(f->Rect.Left, startLeft) << "it moved with the sheet while there was room";
    EXPECT_LE(f->Rect.Right, 2000);
    EXPECT_EQ(f->Rect.Width(), width);
}

TEST_F(CanvasMouseTest, BandNearTheEdgeScrollsTheSheet)
{
    Ready();
    Press(QPoint(200, 150));
    // Only moves that go further towards the right edge scroll. After 380 and 390 the sheet has
    // moved one 16-pixel increment, and the move back to 385 adds none.
    Drag(QPoint(380, 150));
    Drag(QPoint(390, 150));
    EXPECT_EQ(W->HorzScrollBar.Position(), 16) << "moving on towards the right edge";
    Drag(QPoint(385, 150));
    EXPECT_EQ(W->HorzScrollBar.Position(), 16) << "moving back stops it";
    Release(QPoint(385, 150));
}

TEST_F(CanvasMouseTest, DoubleClickOnEmptySheetAsksForANewFragment)
{
    struct Case {
        bool readOnly;
        int dialogs;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.readOnly);
        Doc->ReadOnly = c.readOnly;
        Hooks.PropRequests.clear();
        Ready();
        const QPoint p(150, 120);
        // The system cursor is put on the same point, so a position taken from the cursor agrees
        // with the event's.
        QCursor::setPos(VP->mapToGlobal(p));
        Click(p);
        // A click, the double-click event, then a release. In a read-only document no property
        // request is made.
        QTest::mouseDClick(VP, Qt::LeftButton, {}, p);
        Release(p);
        ASSERT_EQ(static_cast<int>(Hooks.PropRequests.size()), c.dialogs);
        if (c.dialogs) {
            const TPropDlgRequest& r = Hooks.PropRequests[0];
            EXPECT_TRUE(r.NewFrag);
            EXPECT_TRUE(r.PosGiven);
            EXPECT_EQ(r.PosX, 151);
            EXPECT_EQ(r.PosY, 121);
            EXPECT_EQ(r.GroupNo, 0);
        }
        EXPECT_FALSE(W->Banding) << "the press of the double-click starts no band";
        EXPECT_FALSE(W->SkipNextPress);
    }
}

TEST_F(CanvasMouseTest, OnlyTheLeftButtonDoubleClicks)
{
    TFragment* card = Card(250, 50);
    Ready();
    // The card is selected so that the middle and right double-clicks are tried on a selection as
    // well as on empty sheet.
    card->Selected = true;
    Doc->UpdateSelection(false);
    for (const Qt::MouseButton button : {Qt::MiddleButton, Qt::RightButton}) {
        for (const QPoint p : {QPoint(150, 120), Center(card)}) {
            SCOPED_TRACE(testing::Message() << button << " at " << p.x() << "," << p.y());
            QCursor::setPos(VP->mapToGlobal(p));
            Press(p, button);
            Release(p, button);
            QTest::mouseDClick(VP, button, {}, p);
            Release(p, button);
            EXPECT_TRUE(Hooks.PropRequests.empty());
            EXPECT_FALSE(W->SkipNextPress) << "the next left press is not taken for a double-click's";
        }
    }
}

TEST_F(CanvasMouseTest, DoubleClickOnALineEditsItsLabel)
{
    const int a = Card(100, 100)->ID;
    const int c = Card(100, 250)->ID;
    const TArrowLine* line = FragLine(a, c);
    Ready();
    const QPoint mid = Middle(line);
    // The host's input query returns this text. The double-click on the line's middle must ask
    // exactly once, with the caption checked below, and store the answer as the line's TX.
    LabelAnswer = u"理由"_s;
    QCursor::setPos(VP->mapToGlobal(mid));
    Click(mid);
    QTest::mouseDClick(VP, Qt::LeftButton, {}, mid);
    Release(mid);
    EXPECT_EQ(Queries, QStringList{u"関係線ラベル"_s});
    EXPECT_EQ(Doc->Lines->Items(0)->TX, u"理由"_s);
    EXPECT_TRUE(Doc->Modified);
    UndoRedo([&] { EXPECT_TRUE(Doc->Lines->Items(0)->TX.isEmpty()); },
             [&] { EXPECT_EQ(Doc->Lines->Items(0)->TX, u"理由"_s); });
}

TEST_F(CanvasMouseTest, MovesReadOutThePositionAndArmHints)
{
    TFragment* a = Card(1100, 700);
    // A card with a link, so hovering it arms a hint whose tooltip is the link.
    a->LK = u"/home/user/note.txt"_s;
    Ready();
    W->HorzScrollBar.SetPosition(800);
    W->VertScrollBar.SetPosition(600);
    Ready();
    // With the sheet scrolled to (800, 600), client (200, 150) is document (1000, 750), which is
    // 50% of the 2000 x 1500 sheet on each axis.
    Hover(QPoint(200, 150));
    EXPECT_EQ(Status.last(), u"x:1000, y:750 (50%, 50%)"_s);
    EXPECT_EQ(W->HintFrag, nullptr);
    Hover(Center(a));
    EXPECT_EQ(W->HintFrag, a);
    EXPECT_EQ(VP->toolTip(), a->LK);
    // A point off every card clears both the hint and the tooltip.
    Hover(QPoint(10, 10));
    EXPECT_EQ(W->HintFrag, nullptr);
    EXPECT_TRUE(VP->toolTip().isEmpty());
}

} // namespace
