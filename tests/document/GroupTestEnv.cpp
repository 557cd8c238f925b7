/*
 * Sets up and tears down the fixture for the group-frame tests. SetUp makes a settings store in
 * the temporary directory and a settings object with the group-frame values pinned, then a group
 * table over the fixture's own fragment list. TearDown frees them in reverse order. Card and Plate
 * add shown fragments to that list, and PlaceFrame fills one table slot directly, so each of them
 * is only usable after SetUp.
 */
#include "GroupTestEnv.h"

#include "Envdata.h"
#include "grpframe.h"
#include "inistore.h"

void GroupTest::SetUp()
{
    IniStore = new TIniStore(Dir.filePath(QStringLiteral("test.ini")));
    EnvData = new TEnvData(nullptr);
    EnvData->ViewInfo.GroupFrame = true;
    EnvData->PlateOnGFrame = false;
    EnvData->OnlyNpHideGfrm = false;
    EnvData->NoNpHideGfrm = false;
    EnvData->GFrameLineWidth = 2;
    EnvData->GFrameMaxRnd = 0;
    EnvData->PlateMargin = 2;
    EnvData->PlateAlign = 0;
    EnvData->GroupFrame = 0x112233;
    EnvData->SelectRect = 0x0000FF;
    // The table gets the address of Frags, not a copy, so fragments added later by Card and Plate
    // are the ones it sees.
    Table = std::make_unique<TGrpInfs>(nullptr, &Frags);
}

void GroupTest::TearDown()
{
    // The table holds the fragment list's address, so it is destroyed before the fragments it may
    // refer to are freed.
    Table.reset();
    ClearFrags();
    delete EnvData;
    EnvData = nullptr;
    delete IniStore;
    IniStore = nullptr;
}

TFragment* GroupTest::Card(int x, int y, std::initializer_list<int> groups, int w, int h)
{
    auto* frag = new TFragment(nullptr);
    frag->Rect = TRect(x, y, x + w, y + h);
    frag->WinRect = frag->Rect;
    frag->SavedRect = frag->Rect;
    frag->Shown = true;
    // Six group entries: slot 0 defaults to 0 and the rest to -1. A groups list of more than six
    // cannot be stored.
    frag->Groups = {0, -1, -1, -1, -1, -1};
    size_t i = 0;
    for (int g : groups) frag->Groups[i++] = g;
    Frags.Add(frag);
    return frag;
}

TFragment* GroupTest::Plate(int g, std::initializer_list<int> outer, const QString& text, int x, int y)
{
    TFragment* frag = Card(x, y, {}, 60, 20);
    frag->Kind = fkPlate;
    frag->TX = text;
    // Card was called with no groups, so its default primary group is overwritten here, and the
    // outer groups go from index 1 on.
    frag->Groups[0] = g;
    size_t i = 1;
    for (int o : outer) frag->Groups[i++] = o;
    return frag;
}

void GroupTest::PlaceFrame(int g, const TRect& bounds, int area)
{
    TGrpInf& slot = Table->Slots[static_cast<size_t>(g)];
    slot.Empty = false;
    slot.Count = 1;
    slot.VS = true;
    slot.Area = area;
    slot.Frame->SetBoundsRect(bounds);
    // The frame rect is the bounds pulled in by one pixel at the right and bottom; for example,
    // bounds (10, 10, 110, 60) give (10, 10, 109, 59).
    slot.Frame->FrameRect = TRect(bounds.Left, bounds.Top, bounds.Right - 1, bounds.Bottom - 1);
}

void GroupTest::ClearFrags()
{
    qDeleteAll(Frags);
    Frags.clear();
}
