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
        if (Groups[0] != 0) std::copy_backward(Groups.begin(), Groups.end() - 1, Groups.end());
        Groups[0] = id;
        return true;
    }
    for (int& g : Groups) {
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
    if (copySelected && Selected != source.Selected) {
        Selected = source.Selected;
        Dirty = true;
    }
}

void TFragment::Erase()
{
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

// 1-based position of the first CR LF in text from position s on, relative to s; 0 when none.
// limit < 0 searches to the end.
qsizetype FindBreak(const QString& text, qsizetype s, qsizetype limit)
{
    const QString crlf = QStringLiteral("\r\n");
    const QStringView from = QStringView(text).mid(s - 1, limit < 0 ? -1 : limit);
    const qsizetype at = from.indexOf(crlf);
    return at < 0 ? 0 : at + 1;
}

} // namespace

int CountTextLines(TCanvas& canvas, const QString& text, int columns)
{
    const long long limitWidth = static_cast<long long>(columns) * FullWidthCharWidth(canvas);
    if (limitWidth <= 0) return EnvData->FrgHeight;
    const bool acceptCR = EnvData->Accept_CR;
    const qsizetype len = text.size();
    constexpr qsizetype lookAhead = 80; // after the first line, breaks are looked for this far only

    // Units of the code point that follows count units from the line start s (a surrogate pair
    // is one character and is never split between lines).
    auto nextChar = [&text, len](qsizetype start, qsizetype count) -> qsizetype {
        const qsizetype i = start - 1 + count;
        return i + 1 < len && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate() ? 2 : 1;
    };

    int lines = 1;
    qsizetype s = 1;                  // line start, 1-based
    qsizetype p = FindBreak(text, s, -1);
    qsizetype n = nextChar(s, 0);     // units taken from s
    qsizetype before = 0;             // units taken before the last character was added
    for (;;) {
        if (acceptCR && p > 0 && n == p) {
            s += p + 1;
            ++lines;
            p = FindBreak(text, s, lookAhead);
            n = nextChar(s, 0);
            before = 0;
            continue;
        }
        if (canvas.TextWidth(text.mid(s - 1, n)) > limitWidth) {
            // End before the last character; a single character that is too wide stands alone.
            s += before == 0 ? n : before;
            if (s > len) return lines;
            ++lines;
            p = FindBreak(text, s, lookAhead);
            n = nextChar(s, 0);
            before = 0;
            continue;
        }
        if (s - 1 + n < len) {
            before = n;
            n += nextChar(s, n);
            continue;
        }
        return lines;
    }
}
