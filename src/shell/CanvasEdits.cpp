#include "CanvasEdits.h"

#include "DocHooks.h"
#include "Envdata.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "arwline.h"
#include "grpframe.h"

bool DeleteCurrentLine(TFragSet& doc)
{
    TArrowLine* doomed = doc.CurLine;
    if (!doomed || doc.ReadOnly) return false;
    doc.PushUndo();
    doc.CurLine = nullptr;
    doc.Lines->RemoveLines([doomed](const TArrowLine* line) { return line == doomed; });
    // A junction that only served this line has no purpose left.
    doc.DeleteOrphanJunctions();
    doc.Modified = true;
    if (doc.Owner) doc.Owner->Invalidate();
    EnvData->ViewsDirty = true;
    return true;
}

bool RecolorLine(TFragSet& doc, TArrowLine& line, TColor color)
{
    if (doc.ReadOnly) return false;
    doc.PushUndo();
    line.LC = color;
    doc.CurLine = nullptr;
    doc.Lines->EraseAll(0);
    doc.DrawGrpLines();
    doc.DrawFrgLines();
    doc.DrawFrgGrpLines();
    doc.Modified = true;
    return true;
}

TColor OwnFrameColor(const TFragSet& doc, TColor color)
{
    // Only the colour such a frame would show anyway may be left unstored: with a document
    // colour, the setting's colour has to be kept, or the frame would not show it.
    return color == doc.GrpInfs->DefaultFrameColor() ? clNone : color;
}

bool RecolorFrame(TFragSet& doc, int g, TColor color)
{
    TGrpInfs& groups = *doc.GrpInfs;
    if (!IsGroupNo(g) || doc.ReadOnly) return false;
    doc.PushUndo();
    if (IsGroupNo(groups.HighlightGroup)) groups.Slots[static_cast<size_t>(groups.HighlightGroup)].RepaintMark = true;
    groups.HighlightGroup = 0;
    TGrpInf& slot = groups.Slots[static_cast<size_t>(g)];
    slot.Frame->Pen.Color = color;
    slot.FC = OwnFrameColor(doc, color);
    slot.RepaintMark = true;
    // The pens follow the stored colours: what shows is what the file will bring back.
    groups.UpdateFrames(false);
    groups.RepaintChanged(false);
    DocHooks().RefreshGroupList();
    doc.Modified = true;
    return true;
}
