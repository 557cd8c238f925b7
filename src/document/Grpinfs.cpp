#include "Grpinfs.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "MessageBoxes.h"
#include "SheetWindow.h"
#include "grpframe.h"

TGrpInfs::TGrpInfs(TSheetWindow* owner, TFragList* frags)
    : OwnerCanvas(owner ? owner->Canvas : nullptr), PlateFont(&EnvData->Fonts[fnNamePlate]), Frags(frags),
      Owner(owner)
{
    DocFrameColor = EnvData->GroupFrame;
    for (TGrpInf& slot : Slots) {
        slot = TGrpInf();
        slot.Frame = new TGrpFrame(owner);
        slot.Frame->Pen.Color = EnvData->GroupFrame;
        slot.Frame->Pen.Width = EnvData->GFrameLineWidth;
    }
}

TGrpInfs::~TGrpInfs()
{
    // Frames with a window belong to it and go with it; without one the table made them alone.
    if (!Owner)
        for (TGrpInf& slot : Slots) delete slot.Frame;
}

void TGrpInfs::Recount()
{
    for (TGrpInf& slot : Slots) {
        slot.Count = 0;
        slot.Plate = nullptr;
        slot.Level = 0;
    }
    HasImage = false;
    if (Frags) {
        for (TFragment* frag : *Frags) {
            if (!frag) continue;
            if (frag->Kind == fkImage) HasImage = true;
            // Numbers outside the table (from a damaged file) are not counted anywhere.
            const int primary = frag->Groups[0];
            if (TGrpInf* slot = Slot(primary)) {
                ++slot->Count;
                if (frag->Kind == fkPlate) slot->Plate = frag;
            }
            for (size_t i = 1; i < frag->Groups.size() && frag->Groups[i] != -1; ++i) {
                if (TGrpInf* slot = Slot(frag->Groups[i])) {
                    ++slot->Count;
                    slot->Level = std::max(slot->Level, static_cast<int>(i));
                }
            }
        }
    }
    for (TGrpInf& slot : Slots) {
        slot.Empty = slot.Count == 0;
        if (!slot.Plate) continue;
        slot.Plate->Docked = EnvData->ViewInfo.GroupFrame && slot.VS && EnvData->PlateOnGFrame &&
                             (slot.Count > 1 || !EnvData->OnlyNpHideGfrm);
    }
}

int TGrpInfs::NewGroup()
{
    for (int g = 1; g <= MaxGroupNo; ++g)
        if (Slots[static_cast<size_t>(g)].Empty) return g;
    WarningBox(QStringLiteral("これ以上グループ化できません"), QStringLiteral("警告"));
    return -1;
}

TFragment* TGrpInfs::GetGroupName(int g, QString* name) const
{
    if (g == 0) {
        if (name) *name = QStringLiteral("無所属");
        return nullptr;
    }
    if (!IsGroupNo(g)) {
        if (name) name->clear();
        return nullptr;
    }
    const TGrpInf& slot = Slots[static_cast<size_t>(g)];
    TFragment* plate = slot.Empty ? nullptr : slot.Plate;
    if (name) *name = plate ? plate->TX : QStringLiteral("グループ %1").arg(g, 2);
    return plate;
}
