#pragma once

// The large document of the sheet benchmarks: 10,000 cards of 60 x 30 pixels in 50 groups
// (blocks of 10 columns by 20 rows) on a 12000 x 8000 sheet, and 5,000 relation lines of all
// four kinds and six types between neighbours: cards side by side, a card and its own group,
// groups side by side.
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "SheetWindow.h"
#include "arwline.h"

#include <functional>

inline constexpr int LargeDocCards = 10000;
inline constexpr int LargeDocLines = 5000;

inline int LargeDocGroupOf(int card)
{
    return 1 + (card % 100) / 10 + (card / 100) / 20 * 10;
}

/**
 * The sheet and the cards alone, card i with the text text(i), in no group: sets the sheet size
 * and its window's scroll ranges (when it has a window).
 */
inline void PlaceLargeDocCards(TFragSet& doc, const std::function<QString(int)>& text)
{
    doc.ScrWidth = 12000;
    doc.ScrHeight = 8000;
    if (doc.Owner) {
        doc.Owner->HorzScrollBar.SetRange(doc.ScrWidth + 20);
        doc.Owner->VertScrollBar.SetRange(doc.ScrHeight + 20);
    }
    for (int i = 0; i < LargeDocCards; ++i) {
        TFragment* frag = doc.NewFragment(true);
        const int x = (i % 100) * 118 + 10, y = (i / 100) * 79 + 10;
        frag->Rect = TRect(x, y, x + 60, y + 30);
        frag->TX = text(i);
    }
}

/** Fills an empty document and sets its window's scroll ranges (when it has a window). */
inline void FillLargeDocument(TFragSet& doc)
{
    PlaceLargeDocCards(doc, [](int i) { return QStringLiteral("断片 %1").arg(i); });
    for (int i = 0; i < LargeDocCards; ++i) doc.Frags->at(i)->Groups[0] = LargeDocGroupOf(i);
    for (int i = 0; i < LargeDocLines; ++i) {
        auto* line = new TArrowLine;
        line->Kind = 1 + i % 4;
        line->LT = 1 + i % 6;
        const int a = (i * 7) % LargeDocCards;
        const int g = LargeDocGroupOf(a);
        line->FR = line->Kind == lkGroupGroup || line->Kind == lkGroupFrag ? g : a;
        line->TO = line->Kind == lkFragFrag   ? (a % 100 == 99 ? a - 1 : a + 1)
                   : line->Kind == lkGroupFrag ? a
                   : line->Kind == lkFragGroup ? g
                                               : (g % 10 == 0 ? g - 1 : g + 1);
        if (i % 3 == 0) line->TX = QStringLiteral("ラベル");
        doc.Lines->append(line);
    }
}
