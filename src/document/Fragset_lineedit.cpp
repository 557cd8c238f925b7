#include "Fragset.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "arwline.h"

namespace {

/**
 * Fills the line joining a and b: found is reused (erased first, keeping its colour and label),
 * otherwise a new line is appended. groupStyle picks the current group-line style over the
 * fragment-line style.
 */
TArrowLine* PlaceLine(TFragSet& doc, TArrowLine* found, int kind, int a, int b, bool groupStyle)
{
    TArrowLine* line = found;
    if (line) line->Erase(doc.Owner);
    else line = new TArrowLine;
    const TEnvData& env = *EnvData;
    line->Kind = kind;
    line->FR = a;
    line->TO = b;
    line->LT = groupStyle ? env.CurGLineType : env.CurFLineType;
    line->LW = groupStyle ? env.CurGLineWidth : env.CurFLineWidth;
    line->AT = groupStyle ? env.CurGArrowType : env.CurFArrowType;
    line->AS = groupStyle ? env.CurGArrowSize : env.CurFArrowSize;
    line->OP = env.CurTxOpposite;
    if (!found) doc.Lines->append(line);
    doc.Modified = true;
    return line;
}

// Midpoint of the line's two sheet-coordinate ends, the divisions truncating toward zero.
TPoint Midpoint(const TArrowLine& line)
{
    const TPoint& p0 = line.DocFrom;
    const TPoint& p1 = line.DocTo;
    return TPoint(p0.x + (p1.x - p0.x) / 2, p0.y + (p1.y - p0.y) / 2);
}

} // namespace

TArrowLine* TFragSet::AddGrpLine(int a, int b)
{
    if (a == b || !IsGroupNo(a) || !IsGroupNo(b)) return nullptr;
    return PlaceLine(*this, Lines->Find(lkGroupGroup, a, b), lkGroupGroup, a, b, true);
}

TArrowLine* TFragSet::AddFrgLine(int a, int b)
{
    if (a == b || Frags->IndexOfID(a) < 0 || Frags->IndexOfID(b) < 0) return nullptr;
    return PlaceLine(*this, Lines->Find(lkFragFrag, a, b), lkFragFrag, a, b, false);
}

TArrowLine* TFragSet::AddFrgGrpLine(int kind, int a, int b)
{
    if (kind != lkFragGroup && kind != lkGroupFrag) return nullptr;
    const int id = kind == lkFragGroup ? a : b;
    const int g = kind == lkFragGroup ? b : a;
    if (!IsGroupNo(g) || Frags->IndexOfID(id) < 0) return nullptr;
    // The same two ends in the other direction are a line of the other kind.
    const int other = kind == lkFragGroup ? lkGroupFrag : lkFragGroup;
    TArrowLine* found = nullptr;
    for (TArrowLine* line : std::as_const(*Lines)) {
        if (!line) continue;
        if ((line->Kind == kind && line->FR == a && line->TO == b)
            || (line->Kind == other && line->FR == b && line->TO == a)) {
            found = line;
            break;
        }
    }
    return PlaceLine(*this, found, kind, a, b, false);
}

int TFragSet::CountLines(const TFragment* frag) const
{
    if (!frag) return 0;
    // An end names the first fragment with its ID; the ID test spares most look-ups.
    auto names = [&](int id) { return id == frag->ID && Frags->FindByID(id) == frag; };
    int n = 0;
    for (const TArrowLine* line : std::as_const(*Lines)) {
        if (!line) continue;
        switch (line->Kind) {
        case lkFragFrag:
            if (names(line->FR) || names(line->TO)) ++n;
            break;
        case lkFragGroup:
            if (names(line->FR)) ++n;
            break;
        case lkGroupFrag:
            if (names(line->TO)) ++n;
            break;
        default: break;
        }
    }
    return n;
}

TFragment* TFragSet::NewJunction(int x, int y)
{
    TFragment* j = NewFragment(true);
    j->Kind = fkJunction;
    j->WD = 8;
    j->HI = 8;
    j->Rect = TRect(x, y, x + 8, y + 8);
    j->Selected = true;
    j->Dirty = true;
    const int hpos = HorzBar ? HorzBar->Position() : 0;
    const int vpos = VertBar ? VertBar->Position() : 0;
    // A list of its own: the junction is already in Frags, where GroupsAt looks for a model order.
    TGroupList groups;
    GrpInfs->GroupsAt(x - hpos, y - vpos, groups);
    j->Groups = groups;
    GrpInfs->Slots[static_cast<size_t>(j->Groups[0])].VS = true;
    return j;
}

bool TFragSet::SplitLine()
{
    TArrowLine* old = CurLine;
    if (!old) return false;
    const TPoint mid = Midpoint(*old);
    const int jid = NewJunction(mid.x - 4, mid.y - 4)->ID;

    TArrowLine* first = nullptr;
    TArrowLine* second = nullptr;
    switch (old->Kind) {
    case lkGroupGroup:
        first = AddFrgGrpLine(lkGroupFrag, old->FR, jid);
        second = AddFrgGrpLine(lkFragGroup, jid, old->TO);
        break;
    case lkFragFrag:
        first = AddFrgLine(old->FR, jid);
        second = AddFrgLine(jid, old->TO);
        break;
    case lkFragGroup:
        first = AddFrgLine(old->FR, jid);
        second = AddFrgGrpLine(lkFragGroup, jid, old->TO);
        break;
    case lkGroupFrag:
        first = AddFrgGrpLine(lkGroupFrag, old->FR, jid);
        second = AddFrgLine(jid, old->TO);
        break;
    default: break;
    }

    if (first && second) {
        // The heads stay at the old line's ends: each half keeps the head at its old end.
        switch (old->LT) {
        case 1:
        case 5:
            first->LT = second->LT = old->LT;
            break;
        case 2:
        case 6:
            first->LT = 1;
            second->LT = old->LT;
            break;
        case 3:
            first->LT = second->LT = 2;
            first->Reverse();
            break;
        case 4:
            first->LT = second->LT = 6;
            first->Reverse();
            break;
        default: break; // the current style stays
        }
        for (TArrowLine* half : {first, second}) {
            half->LW = old->LW;
            half->LC = old->LC;
            half->AT = old->AT;
            half->AS = old->AS;
        }
        second->TX = old->TX;
        second->OP = old->OP;
    }

    old->Erase(Owner);
    Lines->removeOne(old);
    delete old;
    CurLine = nullptr;

    UpdateSelection(false);
    UpdateGroups();
    Modified = true;
    return true;
}
