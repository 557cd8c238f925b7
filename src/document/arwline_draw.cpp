#include "arwline.h"

#include "SheetWindow.h"

void TArrowLine::Erase(TSheetWindow* window)
{
    if (!Drawn) return;
    Drawn = false;
    // Without the line's own drawing at hand, the window repaints whatever the line covered.
    if (window) window->Invalidate();
}
