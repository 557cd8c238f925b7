/*
 * Builds, regroups, copies and erases single fragments, and measures how fragment text wraps. A
 * new fragment takes the settings' fonts and colours and is stamped with its creation time. Groups
 * holds up to six group IDs, innermost first and ended by -1, with 0 in slot 0 meaning no group;
 * the group methods keep that shape. The With functions take the width measure as a function, and
 * FirstOverflow finds where a line stops fitting without cutting a surrogate pair.
 */
#include "Fragment.h"

#include "Envdata.h"
#include "Metafile.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"

TFragment::TFragment(TSheetWindow* owner)
    : Canvas(owner ? owner->Canvas : nullptr), Owner(owner), CT(Now()), MT(CT),
      TextFont(&EnvData->Fonts[fnFragment]), PlateFont(&EnvData->Fonts[fnNamePlate]),
      SymbolFont(&EnvData->Fonts[fnSymbol]),
      FG(EnvData->DefFrgFG), BG(EnvData->DefFrgBG)
{
}

TFragment::~TFragment()
{
    Erase();
}

bool TFragment::AddGroup(int id, bool add, bool front)
{
    if (!add) {
        // Without add, id replaces the whole path.
        Groups = {id, -1, -1, -1, -1, -1};
        return true;
    }
    if (id >= 0) {
        for (int g : Groups) {
            if (g == -1) break;
            if (g == id) return false;
        }
    }
    if (front) {
        if (Groups[5] != -1) return false;
        // Slot 0 holding 0 (no group) is overwritten: (0,-1,...) becomes (id,-1,...), while
        // (4,-1,...) becomes (id,4,-1,...). A full path is refused.
        if (Groups[0] != 0) std::copy_backward(Groups.begin(), Groups.end() - 1, Groups.end());
        Groups[0] = id;
        return true;
    }
    for (int& g : Groups) {
        // Appending takes the first slot holding 0 or -1; slots after it are already -1, so the
        // end marker survives unless slot 5 is taken.
        if (g <= 0) {
            g = id;
            return true;
        }
    }
    return false;
}

int TFragment::GroupIndex(int id) const
{
    if (id < 0) return -1;
    for (int i = 0; i < static_cast<int>(Groups.size()); ++i) {
        if (Groups[i] == -1) return -1;
        if (Groups[i] == id) return i;
    }
    return -1;
}

int TFragment::OuterGroup() const
{
    // The outermost group is the last entry before the first -1, or slot 5 when the path is full.
    if (Groups[1] == -1) return Groups[0];
    for (size_t i = 2; i < Groups.size(); ++i)
        if (Groups[i] == -1) return Groups[i - 1];
    return Groups[5];
}

int TFragment::RemoveGroup(int id)
{
    if (id <= 0) return -1;
    const auto it = std::find(Groups.begin(), Groups.end(), id);
    if (it == Groups.end()) return -1;
    const int p = static_cast<int>(it - Groups.begin());
    // Later entries shift down one slot and slot 5 becomes -1; removing the only group leaves 0,
    // keeping the no-group form. The slot the group held is returned.
    std::copy(it + 1, Groups.end(), it);
    Groups[5] = -1;
    if (Groups[0] == -1) Groups[0] = 0;
    return p;
}

void TFragment::Assign(const TFragment& source, bool copyID, bool copySelected)
{
    TX = source.TX;
    Groups = source.Groups;
    Kind = source.Kind;
    Rect = source.Rect;
    WD = source.WD;
    HI = source.HI;
    FG = source.FG;
    BG = source.BG;
    LK = source.LK;
    Shown = source.Shown;
    CT = source.CT;
    MT = source.MT;
    if (copyID) ID = source.ID;
    // Dirty is raised only when the selection really changes.
    if (copySelected && Selected != source.Selected) {
        Selected = source.Selected;
        Dirty = true;
    }
}

void TFragment::Erase()
{
    // Erased prevents a second fill. WinRect is Rect moved into client coordinates by the scroll
    // positions.
    if (!Owner || Erased) return;
    WinRect = Rect.Offsetted(-Owner->HorzScrollBar.Position(), -Owner->VertScrollBar.Position());
    const TRect client = Owner->ClientRect();
    // Touching edges count as meeting the client area.
    const bool meets = client.Right >= WinRect.Left && client.Bottom >= WinRect.Top &&
                       WinRect.Right >= client.Left && WinRect.Bottom >= client.Top;
    if (!meets || !Canvas) return;
    Canvas->Brush.Color = Owner->Color();
    Canvas->Brush.Style = TBrushStyle::bsSolid;
    Canvas->FillRect(WinRect);
    Erased = true;
}

namespace {

// After the first line, a CR LF ends a line only when it begins this close to the line's start.
constexpr qsizetype LookAhead = 80;

// Position of the next CR LF at or after from, within limit characters (-1: to the end); -1 when none.
qsizetype NextBreak(const QString& text, qsizetype from, qsizetype limit)
{
    if (from >= text.size()) return -1;
    const qsizetype at = QStringView(text).mid(from, limit).indexOf(u"\r\n");
    return at < 0 ? -1 : from + at;
}

// Whether position i lies inside a surrogate pair (between its two halves).
bool SplitsPair(const QString& text, qsizetype i)
{
    return i > 0 && i < text.size() && text[i - 1].isHighSurrogate() && text[i].isLowSurrogate();
}

} // namespace

qsizetype FirstOverflow(const TTextWidthFn& width, const QString& text, qsizetype start, qsizetype room,
                        long long limit, qsizetype guess)
{
    if (room <= 0) return 0;
    auto over = [&](qsizetype n) { return width(text.mid(start, n)) > limit; };
    auto up = [&](qsizetype n) { return SplitsPair(text, start + n) ? n + 1 : n; };
    auto down = [&](qsizetype n) { return SplitsPair(text, start + n) ? n - 1 : n; };
    // The guess is clamped to 1..room and moved off a surrogate split. The search steps outward
    // from it by 1, 2, 4... to bracket the overflow, then bisects.
    guess = up(std::clamp<qsizetype>(guess, 1, room));
    qsizetype lo = 0;  // fits (0: nothing taken)
    qsizetype hi = 0;  // overflows
    if (over(guess)) {
        hi = guess;
        for (qsizetype step = 1;; step *= 2) {
            const qsizetype n = down(hi - step);
            // If nothing down to one character fits, lo stays 0 and the bisection still returns at
            // least 1.
            if (n < 1) break;
            if (!over(n)) {
                lo = n;
                break;
            }
            hi = n;
        }
    } else {
        lo = guess;
        for (qsizetype step = 1;; step *= 2) {
            if (lo >= room) return 0;
            const qsizetype n = up(std::min(room, lo + step));
            if (over(n)) {
                hi = n;
                break;
            }
            lo = n;
        }
    }
    for (;;) {
        qsizetype mid = lo + (hi - lo) / 2;
        if (SplitsPair(text, start + mid)) ++mid;
        // The search stops when no length lies strictly between lo (fits) and hi (overflows); hi
        // is then the shortest length that overflows.
        if (mid <= lo || mid >= hi) return hi;
        if (over(mid)) hi = mid;
        else lo = mid;
    }
}

int CountTextLinesWith(const TTextWidthFn& width, const QString& text, int columnWidth, int columns, bool acceptCR,
                       int defaultHeight)
{
    const long long limit = static_cast<long long>(columnWidth) * columns;
    if (limit <= 0) return defaultHeight;
    const qsizetype len = text.size();
    int lines = 1;
    qsizetype start = 0;
    qsizetype cr = NextBreak(text, 0, -1);
    qsizetype guess = 1;
    for (;;) {
        // The first CR LF is searched across the whole text. Later ones count only within
        // LookAhead characters of the line start; beyond that, the line wraps by width.
        const bool crEnds = acceptCR && cr >= 0;
        const qsizetype room = crEnds ? cr - start : len - start;
        const qsizetype over = FirstOverflow(width, text, start, room, limit, guess);
        if (over > 0) {
            // The line ends before the character that did not fit; one too wide alone stays.
            const qsizetype last = SplitsPair(text, start + over - 1) ? 2 : 1;
            // If 5 characters overflow, 4 are taken and the next guess is 5; a single character
            // that is too wide stays on its line.
            const qsizetype taken = over > last ? over - last : over;
            start += taken;
            if (start >= len) return lines;
            guess = taken + 1;
        } else if (crEnds) {
            start = cr + 2;
        } else {
            return lines;
        }
        ++lines;
        cr = NextBreak(text, start, LookAhead);
    }
}

int CountTextLines(TCanvas& canvas, const QString& text, int columns)
{
    return CountTextLinesWith([&canvas](const QString& t) { return canvas.TextWidth(t); }, text,
                              FullWidthCharWidth(canvas), columns, EnvData->Accept_CR, EnvData->FrgHeight);
}

int FitTextWidthWith(const TTextWidthFn& width, const QString& text, int columnWidth, int curWidth, bool acceptCR)
{
    if (curWidth < 1) return 0;
    // The widest line; a line of one character fits whatever its width.
    long long widest = 0;
    qsizetype start = 0;
    qsizetype cr = acceptCR ? NextBreak(text, 0, -1) : -1;
    for (;;) {
        const qsizetype end = cr >= 0 ? cr : text.size();
        const bool oneCharacter = end - start == 1 || (end - start == 2 && SplitsPair(text, start + 1));
        if (end > start && !oneCharacter) widest = std::max<long long>(widest, width(text.mid(start, end - start)));
        if (cr < 0) break;
        start = cr + 2;
        cr = NextBreak(text, start, LookAhead);
    }
    if (widest <= 0) return 1;
    if (columnWidth <= 0) return 0;
    // Columns needed, rounded up: a widest line of 250 with columnWidth 12 needs 21. That is
    // returned only when it is within curWidth, else 0.
    const long long need = (widest + columnWidth - 1) / columnWidth;
    return need <= curWidth ? static_cast<int>(std::max<long long>(1, need)) : 0;
}
