/*
 * A test fixture built on MainShell for the tool and popup tests of a document window. SetUp
 * installs colour and input dialogs that record what they are asked and answer from ColorAnswer
 * and QueryAnswer. It then starts the form with no documents, fixes the view settings and opens an
 * untitled window with a 700 x 500 client area over a 2000 x 1500 sheet. The helpers add cards and
 * lines through DocBuilder, search for free points, send mouse events to the viewport, and trigger
 * actions or popup items. TearDown clears the modified flag and removes the dialogs again.
 */
#include "ToolShellFixture.h"

#include "DocBuilder.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "arwline.h"
#include "grpframe.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

void ToolShell::SetUp()
{
    MainShell::SetUp();
    TMindtesMainForm::TCanvasDialogs dialogs;
    // Each call records the initial colour and returns ColorAnswer as it stands. Tests reset it to
    // make the dialog return nothing.
    dialogs.ChooseColor = [this](QWidget*, TColor initial) {
        ColorAsked.append(initial);
        return ColorAnswer;
    };
    dialogs.InputQuery = [this](const QString& caption, const QString&, QString& value) {
        QueryCaptions.append(caption);
        // Without a QueryAnswer the query returns false and leaves value untouched, as a cancelled
        // dialog would.
        if (!QueryAnswer) return false;
        value = *QueryAnswer;
        return true;
    };
    TMindtesMainForm::SetCanvasDialogs(dialogs);

    Start({});
    ASSERT_NE(Form, nullptr);
    EnvData->PlateOnGFrame = false;
    EnvData->ViewInfo.GroupFrame = true;
    EnvData->ViewInfo.GroupLine = true;
    EnvData->ViewInfo.FragLine = true;
    EnvData->ViewInfo.LinkMark = false;
    EnvData->FrameAllSelect = false;
    EnvData->ShowDstGrp = false;
    EnvData->ImageIsBack = false;
    EnvData->RestoreScrPos = false;
    W = Form->OpenDocWindow(UntitledName);
    ASSERT_NE(W, nullptr);
    // A client area of 700 x 500 pixels on a 2000 x 1500 sheet, scrolled to the top-left.
    auto* sub = qobject_cast<QMdiSubWindow*>(W->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showNormal();
    Form->resize(1000, 800);
    Settle();
    // The frame size is added to the wanted client size, because resize applies to the whole
    // subwindow.
    sub->resize(700 + sub->width() - W->ClientWidth(), 500 + sub->height() - W->ClientHeight());
    Settle();
    Doc = W->FragSet;
    Doc->ScrWidth = 2000;
    Doc->ScrHeight = 1500;
    // The scroll ranges are 20 more than the sheet in each direction. EdgeMovesScrollTheSheet
    // computes its expected positions from these values.
    W->HorzScrollBar.SetRange(2020);
    W->VertScrollBar.SetRange(1520);
    W->HorzScrollBar.SetPosition(0);
    W->VertScrollBar.SetPosition(0);
    VP = W->viewport();
}

void ToolShell::TearDown()
{
    // The document is not to be saved: the window closes without asking.
    if (Doc) Doc->Modified = false;
    MainShell::TearDown();
    // The dialogs are removed only after the base TearDown has closed the window.
    TMindtesMainForm::SetCanvasDialogs({});
}

TFragment* ToolShell::Card(int x, int y, std::initializer_list<int> groups)
{
    TFragment* f = DocBuilder(*Doc).Card(x, y, groups);
    f->TX = u"card %1"_s.arg(f->ID);
    return f;
}

TArrowLine* ToolShell::Line(int kind, int from, int to)
{
    return DocBuilder(*Doc).Line(kind, from, to);
}

void ToolShell::Ready()
{
    Doc->UpdateGroups();
    W->Repaint();
}

TFragment* ToolShell::ById(int id) const
{
    return Doc->Frags->FindByID(id);
}

QPoint ToolShell::Center(const TFragment* f)
{
    return QPoint((f->WinRect.Left + f->WinRect.Right) / 2, (f->WinRect.Top + f->WinRect.Bottom) / 2);
}

QPoint ToolShell::InsideFrame(int g) const
{
    // The search steps 3 pixels at a time, 12 pixels inside the frame's bounds. It skips points on
    // a card, a line or a frame edge and returns the first point that GroupAt places in group g.
    const TRect bounds = Doc->GrpInfs->Slots[static_cast<size_t>(g)].Frame->BoundsRect();
    for (int y = bounds.Top + 12; y < bounds.Bottom - 12; y += 3) {
        for (int x = bounds.Left + 12; x < bounds.Right - 12; x += 3) {
            if (Doc->HitTest(x, y) || Doc->Lines->LineAt(x, y) || Doc->GrpInfs->FrameEdgeAt(x, y)) continue;
            if (Doc->GrpInfs->GroupAt(x, y) == g) return QPoint(x, y);
        }
    }
    ADD_FAILURE() << "no free point inside the frame of group " << g;
    return QPoint();
}

QPoint ToolShell::OnEmptySheet() const
{
    // The search runs from near the bottom-right of the 700 x 500 client area in steps of 7. It
    // returns the first point that no card, line, group or frame edge covers.
    for (int y = 480; y > 20; y -= 7) {
        for (int x = 680; x > 20; x -= 7) {
            if (Doc->HitTest(x, y) || Doc->Lines->LineAt(x, y) || Doc->GrpInfs->GroupAt(x, y)) continue;
            if (Doc->GrpInfs->FrameEdgeAt(x, y)) continue;
            return QPoint(x, y);
        }
    }
    ADD_FAILURE() << "no empty point on the sheet";
    return QPoint();
}

void ToolShell::Press(QPoint p, Qt::MouseButton b)
{
    QTest::mousePress(VP, b, {}, p);
}

void ToolShell::Release(QPoint p, Qt::MouseButton b)
{
    QTest::mouseRelease(VP, b, {}, p);
}

void ToolShell::Move(QPoint p)
{
    QTest::mouseEvent(QTest::MouseMove, VP, Qt::NoButton, {}, p);
}

void ToolShell::DragLine(QPoint from, QPoint to)
{
    Press(from);
    // The move through the midpoint gives the drag an intermediate position between press and
    // release.
    Move((from + to) / 2);
    Move(to);
    Release(to);
}

void ToolShell::Run(const char* action)
{
    TAction* a = Form->Action(QLatin1String(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

void ToolShell::Choose(const char* item)
{
    QAction* action = Form->MenuItem(QLatin1String(item));
    ASSERT_NE(action, nullptr) << item;
    // The opening handler of the menu the item sits in decides what it offers.
    for (QMenu* menu : {Form->GLinePopupMenu, Form->GFrmPopupMenu, Form->BrushPopupMenu})
        emit menu->aboutToShow();
    // The item must be enabled after the opening handlers have run. A disabled item fails the test
    // instead of being triggered silently.
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
}
