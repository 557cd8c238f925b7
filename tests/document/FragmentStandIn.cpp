// Until the fragment object is in the document library, the group table tests link this
// minimal fragment: construction, membership look-up and erasing.
#include "Fragment.h"

#include "SheetWindow.h"

TFragment::TFragment(TSheetWindow* owner) : Canvas(owner ? owner->Canvas : nullptr), Owner(owner) {}

TFragment::~TFragment() = default;

int TFragment::GroupIndex(int id) const
{
    if (id < 0) return -1;
    for (int i = 0; i < static_cast<int>(Groups.size()); ++i) {
        if (Groups[static_cast<size_t>(i)] == -1) return -1;
        if (Groups[static_cast<size_t>(i)] == id) return i;
    }
    return -1;
}

void TFragment::Erase()
{
    Erased = true;
}
