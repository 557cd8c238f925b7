/*
 * Paints a document into its window: fragments, division lines, grid dots, the title and the three
 * kinds of relation line. Refresh recomputes which fragments show and in what order, clears the
 * outlines of symbols and junctions, then Paint draws the sheet. Paint asks the window to draw the
 * group frames, except while the window's own buffer refresh is running, which gBufferRefresh
 * tracks. Each line pass drops lines whose fragment is gone and reattaches the rest to the current
 * handle points even when hidden. A line is drawn only when the view options and the visibility of
 * its ends allow.
 */
#include "Fragset.h"

#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragment_draw.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"
#include "arwline.h"
#include "grpframe.h"

#include <QHash>
#include <QPolygon>
#include <QtGlobal>

namespace {

// The document whose window is refreshing its back buffer: the buffer has just been erased and
// the window paints the group frames itself afterwards.
const TFragSet* gBufferRefresh = nullptr;

THandlePoints HandlesOf(const TRect& r)
{
    THandlePoints points;
    RectHandlePoints(r, points);
    return points;
}

// Copies the frame's stored handle points, so lines attach to the frame as last computed.
THandlePoints FrameHandles(const TGrpFrame& frame)
{
    THandlePoints points;
    for (size_t i = 0; i < points.size(); ++i) points[i] = frame.HandlePoints[i];
    return points;
}

bool HasArea(const TRect& r)
{
    // A rect with zero width or height has no members; a negative extent still counts as having
    // area.
    return r.Width() != 0 && r.Height() != 0;
}

// What the relation-line passes share: the window canvas in the label font, the scroll
// position and the colours.
struct TLinePass {
    TCanvas* Canvas;
    int HS;
    int VS;
    TColor LineColor;
    TColor LabelColor;
};

TLinePass BeginLinePass(TFragSet& doc, TColor lineColor)
{
    // Requires an owning window; every caller checks Owner first.
    TCanvas* canvas = doc.Owner->Canvas;
    canvas->Font.Assign(doc.FontLbl);
    return {canvas, doc.Owner->HorzScrollBar.Position(), doc.Owner->VertScrollBar.Position(), lineColor,
            OwnOrSetting(doc.ColLinLbl, EnvData->LineLabel)};
}

// Removes the lines whose fragment is gone; the current line is forgotten when it goes.
template <typename Pred>
void DropDanglingLines(TFragSet& doc, Pred dangling)
{
    doc.Lines->RemoveLines([&](TArrowLine* line) {
        if (!dangling(line)) return false;
        // CurLine is cleared so that it never points at a removed line.
        if (doc.CurLine == line) doc.CurLine = nullptr;
        return true;
    });
}

// Raises the busy counter for the life of a window paint, as the paint handler does.
class TBusy {
public:
    TBusy() { ++EnvData->BusyCount; }
    ~TBusy() { --EnvData->BusyCount; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
};

} // namespace

void TFragSet::AttachToWindow()
{
    if (!Owner) return;
    // The previous gBufferRefresh value is saved and restored, so a nested refresh of another
    // document does not clear this one's mark.
    Owner->SetSheetPainter([this] {
        TBusy busy;
        const TFragSet* outer = gBufferRefresh;
        gBufferRefresh = this;
        Refresh(false);
        gBufferRefresh = outer;
    });
}

void TFragSet::DetachFromWindow()
{
    // An empty painter unhooks this document from the window's buffer refresh.
    if (Owner) Owner->SetSheetPainter({});
}

void TFragSet::UpdatePaintOrder(bool reload)
{
    // Name plates above every other fragment, in group order.
    for (int g = 1; g <= MaxGroupNo; ++g)
        if (TFragment* plate = GrpInfs->GetGroupName(g)) plate->ZOrder = ++ZCounter;
    Frags->Sort(CompareFragByZOrder);

    const auto& table = GrpInfs->Slots;
    for (TFragment* frag : std::as_const(*Frags)) {
        if (!frag) continue;
        if (reload) frag->LoadImage();
        bool shown = false;
        // A fragment shows if any of its groups is visible; the list ends at the first -1.
        for (int g : frag->Groups) {
            if (g == -1) break;
            // The reader drops numbers outside the table; one that slipped through names no group.
            Q_ASSERT(IsGroupSlot(g));
            if (!IsGroupSlot(g)) continue;
            if (table[static_cast<size_t>(g)].VS) {
                shown = true;
                break;
            }
        }
        // Plates follow the NamePlate view option, and with AlwaysShowNp they show even when no
        // group of theirs is visible.
        if (frag->Kind == fkPlate) shown = EnvData->ViewInfo.NamePlate && (EnvData->AlwaysShowNp || shown);
        // Dirty is set only on a real change, so unchanged fragments are not redrawn.
        if (frag->Shown != shown) {
            frag->Shown = shown;
            frag->Dirty = true;
        }
    }

    // Hidden fragments are erased and leave the selection, so no hidden fragment stays selected or
    // dragged.
    for (TFragment* frag : std::as_const(*Frags)) {
        if (!frag || frag->Shown) continue;
        frag->Erase();
        if (frag->Selected) {
            frag->Selected = false;
            frag->Dirty = true;
        }
        SelFrags->removeAll(frag);
    }
}

void TFragSet::Refresh(bool reload)
{
    // A reload asks again for the icons of links that failed before; an ordinary repaint
    // keeps the cached failures so a dead link is not looked up at every paint.
    if (reload) ClearLinkIconFailures();
    // The order matters: visibility and paint order first, then outlines cleared over the old
    // state, then the sheet painted.
    UpdatePaintOrder(reload);
    EraseMarks();
    Paint();
}

void TFragSet::Paint()
{
    PaintSheet();
    // Frames lie over the sheet; inside the window's buffer refresh the window paints them next.
    if (Owner && gBufferRefresh != this) Owner->PaintGraphicControls();
    DocHooks().RefreshMap();
    DocHooks().RefreshFragList(false);
}

void TFragSet::PaintSheet()
{
    if (Owner) {
        // Inside the window's buffer refresh the lines are only marked undrawn; outside it they
        // are erased from the canvas in the label font.
        if (gBufferRefresh == this) {
            // The buffer was just erased: nothing of the old lines is left to paint over.
            for (TArrowLine* line : std::as_const(*Lines))
                if (line) line->Drawn = false;
        } else {
            Owner->Canvas->Font.Assign(FontLbl);
            Lines->EraseAll(0);
        }
        DrawDivLines(Owner->Canvas, ScrWidth, ScrHeight, 1.0);
        DrawGrid();
        DrawTitle(Owner->Canvas, 0, ScrWidth, ScrHeight);
    }

    // Selected fragments over unselected ones; with ImageIsBack images stay behind everything.
    const bool imagesBack = EnvData->ImageIsBack;
    // Unselected fragments are drawn first and selected ones over them. With ImageIsBack every
    // image, selected or not, goes in the first pass.
    for (TFragment* frag : std::as_const(*Frags))
        if (frag && (!frag->Selected || (imagesBack && frag->Kind == fkImage))) frag->Draw();
    for (TFragment* frag : std::as_const(*Frags))
        if (frag && frag->Selected && !(imagesBack && frag->Kind == fkImage)) frag->Draw();

    // Group lines come before fragment-to-group lines because DrawGrpLines updates the frames
    // whose handle points the latter use.
    DrawFrgLines();
    DrawGrpLines();
    DrawFrgGrpLines();
}

void TFragSet::DrawGrpLines()
{
    // Frames are updated even without a window.
    GrpInfs->UpdateFrames(CtrlDrag);
    if (!Owner) return;
    const TLinePass pass = BeginLinePass(*this, OwnOrSetting(ColGrpLine, EnvData->GroupLine));
    auto visible = [](const TGrpInf& slot) { return slot.VS || (slot.Plate && slot.Plate->Shown); };

    for (TArrowLine* line : std::as_const(*Lines)) {
        if (!line || line->Kind != lkGroupGroup) continue;
        const TGrpInf* from = IsGroupNo(line->FR) ? GrpInfs->Slot(line->FR) : nullptr;
        const TGrpInf* to = IsGroupNo(line->TO) ? GrpInfs->Slot(line->TO) : nullptr;
        if (!from || !to || !HasArea(from->MembersRect) || !HasArea(to->MembersRect)) continue;
        // Connect runs before the visibility test, so a hidden line still tracks its frames.
        if (!line->Connect(FrameHandles(*from->Frame), FrameHandles(*to->Frame), pass.HS, pass.VS, false, false)) continue;
        if (!EnvData->ViewInfo.GroupLine || !visible(*from) || !visible(*to)) continue;
        line->Draw(pass.Canvas, 0, pass.LineColor, pass.LabelColor, line == CurLine, false);
    }
    // Moved flags are consumed here; every group starts the next drag step unmoved.
    for (int g = 1; g <= MaxGroupNo; ++g) GrpInfs->Slots[static_cast<size_t>(g)].Moved = false;
}

void TFragSet::DrawFrgLines()
{
    if (!Owner) return;
    const QHash<int, TFragment*> byId = Frags->IdIndex();
    // Dangling lines are removed first, so every remaining fragment-to-fragment line finds both
    // ends in byId.
    DropDanglingLines(*this, [&](const TArrowLine* line) {
        return line->Kind == lkFragFrag && !(byId.contains(line->FR) && byId.contains(line->TO));
    });
    const TLinePass pass = BeginLinePass(*this, OwnOrSetting(ColFrgLine, EnvData->FragLine));
    for (TArrowLine* line : std::as_const(*Lines)) {
        if (!line || line->Kind != lkFragFrag) continue;
        const TFragment* from = byId.value(line->FR);
        const TFragment* to = byId.value(line->TO);
        if (IsDockedPlate(*from) || IsDockedPlate(*to)) continue;
        if (!line->Connect(HandlesOf(from->WinRect), HandlesOf(to->WinRect), pass.HS, pass.VS, from->Kind == fkJunction,
                           to->Kind == fkJunction))
            continue;
        // Drawn only when the FragLine view option is on and both fragments are shown; the
        // connection is updated either way.
        if (EnvData->ViewInfo.FragLine && from->Shown && to->Shown)
            line->Draw(pass.Canvas, 0, pass.LineColor, pass.LabelColor, line == CurLine, false);
    }
}

void TFragSet::DrawFrgGrpLines()
{
    if (!Owner) return;
    const QHash<int, TFragment*> byId = Frags->IdIndex();
    auto fragEnd = [](const TArrowLine* line) { return line->Kind == lkFragGroup ? line->FR : line->TO; };
    // Only the fragment end is checked here; the group end is checked against the group range
    // below.
    DropDanglingLines(*this, [&](const TArrowLine* line) {
        return (line->Kind == lkFragGroup || line->Kind == lkGroupFrag) && !byId.contains(fragEnd(line));
    });
    const TLinePass pass = BeginLinePass(*this, OwnOrSetting(ColFrgLine, EnvData->FragLine));
    for (TArrowLine* line : std::as_const(*Lines)) {
        if (!line || (line->Kind != lkFragGroup && line->Kind != lkGroupFrag)) continue;
        const bool fromFrag = line->Kind == lkFragGroup;
        const TFragment* frag = byId.value(fragEnd(line));
        const int group = fromFrag ? line->TO : line->FR;
        if (IsDockedPlate(*frag) || !frag->Shown || !IsGroupNo(group)) continue;
        const TGrpInf& slot = *GrpInfs->Slot(group);
        // A group with no members has no frame to attach to.
        if (!HasArea(slot.MembersRect)) continue;
        const THandlePoints fragPoints = HandlesOf(frag->WinRect);
        const THandlePoints groupPoints = FrameHandles(*slot.Frame);
        const bool junction = frag->Kind == fkJunction;
        const bool connected = fromFrag ? line->Connect(fragPoints, groupPoints, pass.HS, pass.VS, junction, false)
                                        : line->Connect(groupPoints, fragPoints, pass.HS, pass.VS, false, junction);
        if (connected && EnvData->ViewInfo.FragLine)
            line->Draw(pass.Canvas, 0, pass.LineColor, pass.LabelColor, line == CurLine, false);
    }
}

void TFragSet::DrawGrid()
{
    // SkipGrid is a one-shot flag set by a drag step whose fragments touch group frames; it skips
    // this one call.
    if (SkipGrid) {
        SkipGrid = false;
        return;
    }
    if (!Owner || !EnvData->ViewInfo.PosGrid) return;
    const int g = std::max(1, EnvData->GridSize);
    const int cw = Owner->ClientWidth(), ch = Owner->ClientHeight();
    if (cw <= 0 || ch <= 0) return;
    // All dots go to the back buffer in one call instead of pixel by pixel.
    const int x0 = g - Owner->HorzScrollBar.Position() % g;
    const int y0 = g - Owner->VertScrollBar.Position() % g;
    QPolygon dots;
    dots.reserve(((cw - x0) / g + 1) * ((ch - y0) / g + 1));
    for (int y = y0; y < ch; y += g)
        for (int x = x0; x < cw; x += g) dots.append(QPoint(x, y));
    if (dots.isEmpty()) return;
    TCanvas* canvas = Owner->Canvas;
    canvas->Pen.Color = EnvData->PosGrid;
    canvas->Pen.Width = 1;
    canvas->Pen.Style = TPenStyle::psSolid;
    canvas->Pen.Mode = TPenMode::pmCopy;
    canvas->Painter().drawPoints(dots);
    canvas->Touch(TRect(x0, y0, cw, ch));
}

void TFragSet::DrawTitle(TCanvas* canvas, double zoom, int width, int height)
{
    if (!canvas || TitlePos == 0 || DataTitle.isEmpty()) return;
    canvas->Font.Assign(FontTit);
    // A zoom of 0 means the window: the font keeps its size and the position follows the scroll
    // bars. Any other zoom scales the font height and leaves the position unscrolled.
    if (zoom != 0) canvas->Font.SetHeight(static_cast<int>(zoom * FontTit.Height()));
    const int tw = canvas->TextWidth(DataTitle);
    const int th = canvas->TextHeight(QStringLiteral(" "));
    const int m = th / 2;
    const bool vertical = canvas->Font.IsVertical();
    // Vertical writing swaps the text's width and height.
    const int ex = vertical ? th : tw;
    const int ey = vertical ? tw : th;

    // Rows of three from the top, as on a telephone keypad.
    const int pos = TitlePos >= 1 && TitlePos <= 9 ? TitlePos : 1;
    const int col = (pos - 1) % 3, row = (pos - 1) / 3;
    int x = col == 0 ? m : col == 1 ? (width - ex) / 2 : width - ex - m;
    int y = row == 0 ? m : row == 1 ? (height - ey) / 2 : height - ey - m;
    if (zoom == 0 && Owner) {
        x -= Owner->HorzScrollBar.Position();
        y -= Owner->VertScrollBar.Position();
    }

    // A printer with PrintMonochrome set prints the title in black.
    canvas->Font.Color = canvas->IsPrinter() && EnvData->PrintMonochrome ? clBlack : OwnOrSetting(ColTitle, EnvData->DataTitle);
    canvas->Brush.Style = TBrushStyle::bsClear;
    if (vertical)
        TextOutVert(*canvas, x + ex, y, DataTitle);
    else
        canvas->TextOut(x, y, DataTitle);
}

bool TFragSet::EraseMarks()
{
    if (!Owner) return false;
    TCanvas* canvas = Owner->Canvas;
    canvas->Brush.Style = TBrushStyle::bsSolid;
    canvas->Brush.Color = Owner->Color();
    bool any = false;
    for (const TFragment* frag : std::as_const(*Frags)) {
        // Draws over the outlines of shown, unselected symbols and junctions in the window colour;
        // symbols also get the ring one pixel inside.
        if (!frag || !frag->Shown || frag->Selected || (frag->Kind != fkSymbol && frag->Kind != fkJunction)) continue;
        canvas->FrameRect(frag->WinRect);
        if (frag->Kind == fkSymbol) canvas->FrameRect(frag->WinRect.Inflated(-1, -1));
        any = true;
    }
    // The result tells FragMouseUp whether anything was cleared and a repaint is needed.
    return any;
}
