// The relation-line tool of the document window: the press that starts a new line or takes an
// end of the current line, the rubber line while dragging, and the connection rules at the
// release that decide the line's kind and make junctions where a line has nothing to end on.
#include "ChildWin.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "TCanvas.h"
#include "arwline.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace {

/**
 * What a release makes of a line: its kind and two ends (fragment IDs or group numbers by
 * kind). An end given as a point is a junction still to be made there (document coordinates).
 */
struct TLinePlan {
    int Kind = 0; // 0: nothing is made
    int FR = 0;
    int TO = 0;
    std::optional<TPoint> JunctionFR;
    std::optional<TPoint> JunctionTO;

    bool MakesJunction() const { return JunctionFR || JunctionTO; }
    /** A fragment line from a fragment to itself: refused, as the document refuses it. */
    bool Loops() const { return !MakesJunction() && Kind == lkFragFrag && FR == TO; }
};

using TJunctionAt = std::optional<TPoint>;

TLinePlan Plan(int kind, int from, int to, TJunctionAt fromJunction = {}, TJunctionAt toJunction = {})
{
    TLinePlan plan;
    plan.Kind = kind;
    plan.FR = from;
    plan.TO = to;
    plan.JunctionFR = fromJunction;
    plan.JunctionTO = toJunction;
    return plan;
}

/** Another line than except that joins the same two ends as (kind, a, b), either way round. */
TArrowLine* SameEnds(const TArrowList& lines, int kind, int a, int b, const TArrowLine* except)
{
    // A fragment-to-group line run backwards is a group-to-fragment line.
    const int reverse = kind == lkFragGroup ? lkGroupFrag : kind == lkGroupFrag ? lkFragGroup : kind;
    for (TArrowLine* line : lines) {
        if (!line || line == except) continue;
        if (line->Kind == kind && line->FR == a && line->TO == b) return line;
        if (line->Kind == reverse && line->FR == b && line->TO == a) return line;
    }
    return nullptr;
}

/** Adds (or re-styles) the line of the plan through the document's operation for its kind. */
void AddPlannedLine(TFragSet& doc, const TLinePlan& plan)
{
    switch (plan.Kind) {
    case lkGroupGroup: doc.AddGrpLine(plan.FR, plan.TO); break;
    case lkFragFrag: doc.AddFrgLine(plan.FR, plan.TO); break;
    case lkFragGroup:
    case lkGroupFrag: doc.AddFrgGrpLine(plan.Kind, plan.FR, plan.TO); break;
    default: break;
    }
}

/** Makes the junctions the plan asks for (their IDs become its ends) and counts them in. */
void MakeJunctions(TFragSet& doc, TLinePlan& plan)
{
    if (!plan.MakesJunction()) return;
    if (plan.JunctionFR) plan.FR = doc.NewJunction(plan.JunctionFR->x, plan.JunctionFR->y)->ID;
    if (plan.JunctionTO) plan.TO = doc.NewJunction(plan.JunctionTO->x, plan.JunctionTO->y)->ID;
    // A new junction is selected and a member of the groups around it.
    doc.UpdateSelection(false);
    doc.GrpInfs->Recount();
    EnvData->ViewsDirty = true;
}

constexpr int ptDotted = -1; // line width of a dotted line

/** Small squares that together cover the line from a to b drawn with a pen of that width. */
QRegion LineStrips(TPoint a, TPoint b, int width)
{
    constexpr int Step = 48; // pixels of line per square
    const int margin = width / 2 + 2;
    const int n = std::max(1, std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) / Step);
    QRegion region;
    for (int i = 0; i < n; ++i) {
        const QPoint p(a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n);
        const QPoint q(a.x + (b.x - a.x) * (i + 1) / n, a.y + (b.y - a.y) * (i + 1) / n);
        region += QRect(p, q).normalized().adjusted(-margin, -margin, margin + 1, margin + 1);
    }
    return region;
}

} // namespace

TPoint TMDIChild::DocPoint(TPoint client) const
{
    return TPoint(client.x + HorzScrollBar.Position(), client.y + VertScrollBar.Position());
}

// ---- Press ----

void TMDIChild::LineToolPress(Qt::MouseButton button, int, int x, int y)
{
    CanvasPopup = TCanvasPopup::GLine;
    // Drawing changes the document: a read-only one is only looked at.
    if (button != Qt::LeftButton || FragSet->ReadOnly) return;
    LineFromFrag = LineToFrag = nullptr;
    LineFromGroup = LineToGroup = 0;
    LineFromSheet = false;

    if (TArrowLine* line = FragSet->CurLine) {
        // An end of the current line: the other side stays, this end follows the pointer.
        const bool fragFrom = line->Kind == lkFragFrag || line->Kind == lkFragGroup;
        const bool fragTo = line->Kind == lkFragFrag || line->Kind == lkGroupFrag;
        if (line->HitFromEnd(x, y)) {
            if (fragTo)
                LineToFrag = FragSet->Frags->FindByID(line->TO);
            else if (IsGroupNo(line->TO))
                LineToGroup = line->TO;
            DragStart = line->WinTo;
        } else if (line->HitToEnd(x, y)) {
            if (fragFrom)
                LineFromFrag = FragSet->Frags->FindByID(line->FR);
            else if (IsGroupNo(line->FR))
                LineFromGroup = line->FR;
            DragStart = line->WinFrom;
        }
        // The middle of a line only made it current.
        if (!LineFromFrag && !LineToFrag && LineFromGroup <= 0 && LineToGroup <= 0) return;
        FragSet->SelectAll(false);
        FragSet->LineMode = 3;
        SetStatus(QStringLiteral("関係線の接続変更中..."));
        return;
    }

    DragStart = TPoint(x, y);
    FragSet->SelectAll(false);
    TFragment* frag = FragSet->HitTest(x, y);
    if (frag && !IsDockedPlate(*frag)) {
        LineFromFrag = frag;
        FragSet->LineMode = 2;
        SetStatus(QStringLiteral("断片から関係線を設定中..."));
    } else if (const int group = FragSet->GrpInfs->GroupAt(x, y); group > 0) {
        LineFromGroup = group;
        FragSet->LineMode = 2;
        SetStatus(QStringLiteral("グループから関係線を設定中..."));
    } else {
        // The junction at the start is made with the line at the release, so that one undo
        // takes both away and a mere click leaves nothing behind.
        LineFromSheet = true;
        FragSet->LineMode = 2;
        SetStatus(QStringLiteral("端点から関係線を設定中..."));
    }
}

// ---- Rubber line ----

int TMDIChild::RubberWidth() const
{
    return FragSet->LineMode == 3 && FragSet->CurLine ? FragSet->CurLine->LW : EnvData->CurGLineWidth;
}

void TMDIChild::KeepRubberBackground()
{
    mRubberBack = Buffer();
    mRubberScroll = TPoint(HorzScrollBar.Position(), VertScrollBar.Position());
}

void TMDIChild::EraseRubberLine()
{
    const bool kept = !mRubberBack.isNull() && mRubberBack.size() == Buffer().size() &&
                      mRubberScroll == TPoint(HorzScrollBar.Position(), VertScrollBar.Position());
    if (!kept) {
        // The copy no longer matches the window: painting over is the best that is left.
        DrawRubberLine(LastPoint, Color());
        return;
    }
    FlushCanvas();
    const QRegion strips = LineStrips(DragStart, LastPoint, std::max(1, std::abs(RubberWidth())));
    QPainter& painter = Canvas->Painter();
    for (const QRect& r : strips) {
        painter.drawImage(r, mRubberBack, r);
        Canvas->Touch(TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    }
    Canvas->TakeDirtyRect();
    viewport()->update(strips);
}

void TMDIChild::DrawRubberLine(TPoint to, TColor color)
{
    const int width = RubberWidth();
    FlushCanvas(); // what was drawn before shows as usual
    TCanvas& c = *Canvas;
    c.Pen.Color = color;
    c.Pen.Width = std::max(1, std::abs(width));
    c.Pen.Style = width == ptDotted ? TPenStyle::psDot : TPenStyle::psSolid;
    c.Pen.Mode = TPenMode::pmCopy;
    c.Brush.Style = TBrushStyle::bsClear;
    c.MoveTo(DragStart.x, DragStart.y);
    c.LineTo(to.x, to.y);
    c.Brush.Style = TBrushStyle::bsSolid;
    // The window shows the strips along the line rather than its whole bounding box, which
    // for a long diagonal line is the whole window at every step of the pointer.
    c.TakeDirtyRect();
    viewport()->update(LineStrips(DragStart, to, c.Pen.Width));
}

void TMDIChild::LineToolMove(int, int x, int y)
{
    // Nothing is drawn before the first move; the sheet under the line is kept then.
    if (Moved)
        EraseRubberLine();
    else
        KeepRubberBackground();
    const bool fromGroup = LineFromGroup > 0;
    const TColor own = fromGroup ? FragSet->ColGrpLine : FragSet->ColFrgLine;
    const TColor color = own != clNone ? own : fromGroup ? EnvData->GroupLine : EnvData->FragLine;
    DrawRubberLine(TPoint(x, y), color);
    // The frames the line crosses are repainted at the release.
    TGrpInfs& groups = *FragSet->GrpInfs;
    if (const int g = groups.GroupAt(x, y); g > 0) groups.Slots[static_cast<size_t>(g)].RepaintMark = true;
}

// ---- Release ----

void TMDIChild::LineToolRelease(Qt::MouseButton, int, int x, int y)
{
    const int mode = FragSet->LineMode;
    if (mode != 2 && mode != 3) return;
    if (Moved) EraseRubberLine();
    // Releasing where the drag started makes nothing.
    if (!(DragStart == TPoint(x, y))) {
        TFragment* frag = FragSet->HitTest(x, y);
        const int group = frag ? 0 : FragSet->GrpInfs->GroupAt(x, y);
        if (mode == 2)
            ConnectNewLine(frag, group, x, y);
        else
            ReconnectLine(frag, group, x, y);
    }
    // The drag is over before orphan junctions go: it holds none of them then.
    ClearLineDrag();
    FragSet->DeleteOrphanJunctions();
    FragSet->Refresh(false);
}

void TMDIChild::ClearLineDrag()
{
    if (FragSet && (FragSet->LineMode == 2 || FragSet->LineMode == 3)) FragSet->LineMode = 1;
    LineFromFrag = LineToFrag = nullptr;
    LineFromGroup = LineToGroup = 0;
    LineFromSheet = false;
    mRubberBack = QImage();
}

void TMDIChild::ConnectNewLine(TFragment* frag, int group, int x, int y)
{
    const TGrpInfs& groups = *FragSet->GrpInfs;
    const TPoint p = DocPoint(TPoint(x, y));
    const TPoint p0 = DocPoint(DragStart);
    TLinePlan plan;

    if (LineFromFrag || LineFromSheet) {
        // From a fragment, or from the junction that a start on empty canvas makes at p0.
        auto fromIn = [&](int g) {
            if (LineFromFrag) return LineFromFrag->GroupIndex(g) >= 0;
            std::array<int, 6> path;
            groups.GroupsAt(DragStart.x, DragStart.y, path);
            return std::find(path.begin(), path.end(), g) != path.end();
        };
        const int f = LineFromFrag ? LineFromFrag->ID : 0;
        const TJunctionAt start = LineFromSheet ? TJunctionAt(p0) : std::nullopt;
        if (frag)
            plan = Plan(lkFragFrag, f, frag->ID, start);
        else if (group > 0 && !fromIn(group))
            plan = Plan(lkFragGroup, f, group, start);
        else
            plan = Plan(lkFragFrag, f, 0, start, p);
    } else if (const int s = LineFromGroup; s > 0) {
        if (frag && frag->GroupIndex(s) < 0)
            plan = Plan(lkGroupFrag, s, frag->ID);
        else if (frag) // a group is not joined to its own member: the line starts at a junction
            plan = Plan(lkFragFrag, 0, frag->ID, p0);
        else if (group == 0)
            plan = Plan(lkGroupFrag, s, 0, {}, p);
        else if (group == s)
            plan = Plan(lkFragFrag, 0, 0, p0, p);
        else {
            // Nested groups are never joined group to group: the inner side ends on a junction.
            switch (groups.CompareFrames(s, group)) {
            case -1: plan = Plan(lkGroupFrag, s, 0, {}, p); break;
            case 1: plan = Plan(lkFragGroup, 0, group, p0); break;
            default: plan = Plan(lkGroupGroup, s, group); break;
            }
        }
    }
    if (plan.Kind == 0 || plan.Loops()) return;

    FragSet->PushUndo();
    MakeJunctions(*FragSet, plan);
    AddPlannedLine(*FragSet, plan);
}

void TMDIChild::ReconnectLine(TFragment* frag, int group, int x, int y)
{
    TArrowLine* line = FragSet->CurLine;
    if (!line) return;
    const TGrpInfs& groups = *FragSet->GrpInfs;
    const TPoint p = DocPoint(TPoint(x, y));
    const TPoint p0 = DocPoint(DragStart);
    TLinePlan plan;

    if (LineFromFrag) {
        // The to-end moves; the from-side is a fragment.
        const int f = LineFromFrag->ID;
        if (frag)
            plan = Plan(lkFragFrag, f, frag->ID);
        else if (group > 0 && LineFromFrag->GroupIndex(group) < 0)
            plan = Plan(lkFragGroup, f, group);
        else
            plan = Plan(lkFragFrag, f, 0, {}, p);
    } else if (const int s = LineFromGroup; s > 0) {
        // The to-end moves; the from-side is a group.
        if (frag)
            plan = Plan(lkGroupFrag, s, frag->ID);
        else if (group == 0 || groups.CompareFrames(s, group) == -1)
            plan = Plan(lkGroupFrag, s, 0, {}, p);
        else if (group == s) // not joined to itself: both ends on junctions, as for a new line
            plan = Plan(lkFragFrag, 0, 0, p0, p);
        else
            plan = Plan(lkGroupGroup, s, group);
    } else if (LineToFrag) {
        // The from-end moves; the to-side is a fragment.
        const int t = LineToFrag->ID;
        if (frag)
            plan = Plan(lkFragFrag, frag->ID, t);
        else if (group > 0 && LineToFrag->GroupIndex(group) < 0)
            plan = Plan(lkGroupFrag, group, t);
        else
            plan = Plan(lkFragFrag, 0, t, p);
    } else if (const int t = LineToGroup; t > 0) {
        // The from-end moves; the to-side is a group.
        if (frag)
            plan = Plan(lkFragGroup, frag->ID, t);
        else if (group == 0 || groups.CompareFrames(t, group) == -1)
            plan = Plan(lkFragGroup, 0, t, p);
        else if (group == t)
            plan = Plan(lkFragFrag, 0, 0, p, p0);
        else
            plan = Plan(lkGroupGroup, group, t);
    }
    if (plan.Kind == 0 || plan.Loops()) return;

    if (!plan.MakesJunction()) {
        if (SameEnds(*FragSet->Lines, plan.Kind, plan.FR, plan.TO, line)) {
            // The ends are already joined: that line takes the current style, as when it is
            // drawn again, and the moved line gives way to it.
            FragSet->PushUndo();
            FragSet->CurLine = nullptr;
            FragSet->Lines->RemoveLines([line](const TArrowLine* l) { return l == line; });
            AddPlannedLine(*FragSet, plan);
            return;
        }
    }
    FragSet->PushUndo();
    MakeJunctions(*FragSet, plan);
    // The line keeps its style, colour and label; only its kind and ends change.
    line->Erase(this);
    line->Kind = plan.Kind;
    line->FR = plan.FR;
    line->TO = plan.TO;
    FragSet->Modified = true;
}
