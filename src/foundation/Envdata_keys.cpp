/*
 * Builds the one table that ties each setting to its place in the settings file. Each entry names
 * a section and a key, an accessor that returns a reference to a TEnvData field, and a numeric or
 * text default. An entry can also carry a load rule, a field that supplies its default, or a
 * different key to save under. BuildKeys first lists the plain entries through the K, F and S
 * macros, then finds some of them by section and key to attach these extras, and last appends the
 * sixteen custom colours. EnvDataKeys builds the table on its first call and hands out that same
 * vector after that.
 */
#include "Envdata_keys.h"

#include <algorithm>
#include <utility>

namespace {

// System colours have the high bit set rather than being 0x00BBGGRR values; these two are the
// defaults of the list colours below.
constexpr TColor SysWindowText = static_cast<TColor>(0xFF000008u);
constexpr TColor SysWindow = static_cast<TColor>(0xFF000005u);

/** Turns a field accessor lambda into the plain function pointer the table stores. */
template <class Accessor> auto Ref(Accessor a) { return +a; }

// The auto parameter lets one function take accessors to fields of every type the K and F macros
// reach (bool, int16, uint8, int32, TColor); Field takes each of them. The default is always an
// int32.
TSettingKey Num(const QString& section, const QString& key, auto ref, std::int32_t def)
{
    TSettingKey k;
    k.Section = section;
    k.Key = key;
    k.Field = ref;
    k.Default = def;
    return k;
}

// The text counterpart of Num: the default goes to DefaultText and Default is left alone.
TSettingKey Text(const QString& section, const QString& key, TSettingKey::StringRef ref, const QString& def)
{
    TSettingKey k;
    k.Section = section;
    k.Key = key;
    k.Field = ref;
    k.DefaultText = def;
    return k;
}

template <std::size_t... I>
void AddCustomColors(std::vector<TSettingKey>& keys, std::index_sequence<I...>)
{
    static const char16_t* const names[] = {u"ColorA", u"ColorB", u"ColorC", u"ColorD", u"ColorE", u"ColorF",
                                            u"ColorG", u"ColorH", u"ColorI", u"ColorJ", u"ColorK", u"ColorL",
                                            u"ColorM", u"ColorN", u"ColorO", u"ColorP"};
    static const TColor defaults[] = {0xA0A0FF, 0x80C0FF, 0xA0FFFF, 0xA0FFA0, 0xFFFFC0, 0xFFC0C0,
                                      0xFFC0FF, 0xD0D0D0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                      0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    (keys.push_back(Num(QStringLiteral("CustomColors"), QString::fromUtf16(names[I]),
                        Ref([](TEnvData& e) -> std::int32_t& { return e.CustomColors[I]; }), defaults[I])),
     ...);
}

// K: a key whose field bears its name; F: a key held in a field of another name.
#define K(section, key, def) \
    Num(QStringLiteral(section), QStringLiteral(#key), Ref([](TEnvData& e) -> auto& { return e.key; }), def)
// F is for fields whose names cannot be spelled as the key, for example key "GroupFrame" of
// ViewInfo held in ViewInfo.GroupFrame.
#define F(section, key, field, def) \
    Num(QStringLiteral(section), QStringLiteral(key), Ref([](TEnvData& e) -> auto& { return e.field; }), def)
// String accessors already capture nothing, so they convert to StringRef without Ref.
#define S(section, key, def) \
    Text(QStringLiteral(section), QStringLiteral(#key), [](TEnvData& e) -> QString& { return e.key; }, def)

// Different sections may use the same key: ListInterLine appears under GroupList, FragList and
// FindEx, each bound to its own field.
std::vector<TSettingKey> BuildKeys()
{
    std::vector<TSettingKey> keys = {
        S("General", HomeWindow, QString()),
        K("General", HomWinMaximize, 0),
        S("General", LastFile, QString()),
        K("General", OpenLastFile, 0),
        K("General", ChildWinMaximize, 0),
        K("General", HideTitleMenu, 0),
        K("General", RestoreScrPos, 1),
        K("General", ActivateDistWin, 0),
        K("General", MapViewSelRect, 0),
        K("General", FitMapView, 0),
        K("General", MapAlpha, 255),
        K("General", CopyCLine, 0),
        K("General", ClipPosSort, 1),
        K("General", DropImgFile, 1),
        K("General", NewDropPos, 1),
        K("General", ShowDstGrp, 0),
        K("General", FrameAllSelect, 0),
        K("General", ChgGrpModeCtrl, 0),
        K("General", RDragScroll, 0),
        K("General", SelJumpFrg, 0),
        K("General", ImageIsBack, 0),
        K("General", AlwaysShowNp, 0),
        K("General", NoNpHideGfrm, 0),
        K("General", OnlyNpHideGfrm, 0),
        K("General", PlateOnGFrame, 0),
        K("General", PlateAlign, 0),
        K("General", PlateShape, 0),
        K("GroupList", Align, 3),
        K("General", GFrameLineWidth, 1),
        K("General", GFrameMaxRnd, 60),
        K("General", DefScrWidth, 2000),
        K("General", DefScrHeight, 1500),
        K("General", CurGLineType, 1),
        K("General", CurGLineWidth, 1),
        K("General", CurGArrowType, 1),
        K("General", CurGArrowSize, 12),
        K("General", CurFLineType, 1),
        K("General", CurFLineWidth, 1),
        K("General", CurFArrowType, 1),
        K("General", CurFArrowSize, 12),
        K("General", CurTxOpposite, 0),
        K("General", GLineRightAngle, 1),
        K("General", PrintMonochrome, 0),
        K("General", PrintTime, 0),
        K("General", FixPrnLWidth, 1),
        K("General", PrintBackGr, 0),
        K("General", PrintScrSize, 0),
        K("General", FindMode, 0),
        K("General", ImgFilterIdx, 1),
        K("General", JpegQuality, 100),
        K("General", WheelScrQty, 16),
        K("General", WheelShiftHorz, 1),
        K("General", GridSize, 16),
        K("General", SnapGrid, 0),
        K("General", TrimMovTop, 1),
        K("General", TrimScrSize, 1),
        K("General", TrimFixSize, 0),
        K("General", TrimSaveAs, 0),
        K("General", TrimMargin, 50),
        K("General", TrimFixWd, 800),
        K("General", TrimFixHi, 600),
        K("General", NewBlankDblClick, 0),
        S("General", SpiDir, QString()),
        K("General", UseSpiFirst, 0),
        K("General", StretchMode, 0),
        K("General", StretchGrp0, 0),
        S("General", CsvFormat, QStringLiteral("GP,TP,TX,LK,CT,MT")),
        K("General", ExportUTF8, 0),
        K("General", IndFixRatio, 0),

        F("ViewInfo", "GroupFrame", ViewInfo.GroupFrame, 1),
        F("ViewInfo", "GroupLine", ViewInfo.GroupLine, 1),
        F("ViewInfo", "FragLine", ViewInfo.FragLine, 1),
        F("ViewInfo", "NamePlate", ViewInfo.NamePlate, 1),
        F("ViewInfo", "LinkMark", ViewInfo.LinkMark, 1),
        F("ViewInfo", "DivLine", ViewInfo.DivLine, 1),
        F("ViewInfo", "PosGrid", ViewInfo.PosGrid, 0),

        F("GroupList", "ListInterLine", GroupListInterLine, 0),
        K("GroupList", HideBlkGrpItem, 0),
        F("FragList", "ListInterLine", FragListInterLine, 0),
        K("FragList", SortDirec, 1),
        F("FindEx", "ListInterLine", FindExInterLine, 0),

        K("Fragment", FrgWidth, 12),
        K("Fragment", FrgHeight, 3),
        K("Fragment", NamWidth, 10),
        K("Fragment", NamHeight, 1),
        K("Fragment", ImgRatio1, 1),
        K("Fragment", ImgRatio2, 1),
        K("Fragment", NewPosition, 1),
        K("Fragment", NewNoGroup, 1),
        K("Fragment", AutoExpand, 0),
        K("Fragment", InputWordWrap, 1),
        K("Fragment", IME_On, 0),
        K("Fragment", Accept_CR, 0),
        K("Fragment", CR_ReturnKey, 0),
        K("Fragment", OK_CtrlReturn, 0),
        S("Fragment", CR_String, QStringLiteral("＼")),
        K("Fragment", LinkIsIcon, 1),
        K("Fragment", LinkRelPath, 0),
        K("Fragment", MoveCurosr, HNDGRB_R),
        K("Fragment", SpreadAlign, 1),
        K("Fragment", SpreadShuffle, 0),
        K("Fragment", AwayPosition, 0),
        K("Fragment", ArrangePt, 1),
        K("Fragment", Margin, 3),
        K("Fragment", InterLine, 2),
        K("Fragment", PlateMargin, 3),
        K("Fragment", WicScaleOpt, 1),

        K("Color", DefFrgFG, 0x000000),
        K("Color", DefFrgBG, 0xFFFFFF),
        K("Color", SelFrgFG, 0xFFFFFF),
        K("Color", SelFrgBG, 0x800000),
        K("Color", NamFrgFG, 0x000000),
        K("Color", NamFrgBG, 0xC0C0C0),
        K("Color", FrgBorder, 0x000000),
        K("Color", SymbolFG, 0xFFFFFF),
        K("Color", LineLabel, 0x000000),
        K("Color", DataTitle, 0x000000),
        K("Color", Background, 0x808000),
        K("Color", SelectRect, 0x0000FF),
        K("Color", GroupListFG, SysWindowText),
        K("Color", GroupListBG, SysWindow),
        K("Color", GroupListOFF, SysWindowText),
        K("Color", FindExListFG, SysWindowText),
        K("Color", FindExListBG, SysWindow),
        K("Color", AreaFrame, 0x0000FF),
        K("Color", MapView, clNone),
        K("Color", GroupFrame, 0x00FFFF),
        K("Color", GroupLine, 0xFFFF00),
        K("Color", FragLine, 0xFFFF00),
        K("Color", DivLine, 0x808080),
        K("Color", BrushTool, 0xFFFFFF),
        K("Color", PosGrid, 0x800000),
        K("Color", OptFind, 0x00FFFF),
    };

    // Finds an entry by a linear search on section and key together; asking for a pair the list
    // lacks is treated as unreachable.
    auto at = [&keys](const char16_t* section, const char16_t* key) -> TSettingKey& {
        for (TSettingKey& k : keys)
            if (k.Section == QStringView(section) && k.Key == QStringView(key)) return k;
        Q_UNREACHABLE();
    };
    // Keeps the grid above 3 pixels: a loaded 2 becomes 4, while 16 stays 16.
    at(u"General", u"GridSize").Rule = [](TEnvData& e) {
        if (e.GridSize <= 3) e.GridSize = 4;
    };
    // Clears the search flags tied to the search mode whenever FindMode loads; those flags are
    // never saved.
    at(u"General", u"FindMode").Rule = [](TEnvData& e) {
        e.SearchAll = e.SearchNegate = e.SearchRegex = e.SearchCase = e.SearchHitsTop = false;
    };
    // Holds the opacity within VisibleMapAlphaMin..255 so that the overview map cannot vanish.
    at(u"General", u"MapAlpha").Rule = [](TEnvData& e) { e.MapAlpha = VisibleMapAlpha(e.MapAlpha); };
    // A new sheet is held to the sizes a document file may give.
    at(u"General", u"DefScrWidth").Rule = [](TEnvData& e) { e.DefScrWidth = std::clamp(e.DefScrWidth, 0, MaxSheetCoord); };
    // A value outside 0..MaxSheetCoord snaps to the nearer end: 2'000'000 becomes 1'000'000, and
    // -5 becomes 0.
    at(u"General", u"DefScrHeight").Rule = [](TEnvData& e) { e.DefScrHeight = std::clamp(e.DefScrHeight, 0, MaxSheetCoord); };
    // A factor of 0 would cancel any sort order, so it turns into 1. Other values, such as -1, are
    // kept.
    at(u"FragList", u"SortDirec").Rule = [](TEnvData& e) {
        if (e.SortDirec == 0) e.SortDirec = 1;
    };
    // An empty string read from the file is replaced by the default, so CR_String is never empty
    // after loading.
    at(u"Fragment", u"CR_String").Rule = [](TEnvData& e) {
        if (e.CR_String.isEmpty()) e.CR_String = QStringLiteral("＼");
    };
    // BrushTool's default comes from the DefFrgBG field instead of its own number.
    at(u"Color", u"BrushTool").DefaultFrom = &TEnvData::DefFrgBG;
    // The field keeps the name GroupListOFF, but the entry is written under the key GroupListOff.
    at(u"Color", u"GroupListOFF").SaveKey = QStringLiteral("GroupListOff");

    // The custom colours come after the lookups above, so those lookups never scan them.
    AddCustomColors(keys, std::make_index_sequence<16>());
    return keys;
}

#undef K
#undef F
#undef S

} // namespace

const std::vector<TSettingKey>& EnvDataKeys()
{
    // The function-local static is built once, on the first call, and C++ guarantees that start-up
    // even across threads. Every caller then gets the same table for the rest of the run.
    static const std::vector<TSettingKey> keys = BuildKeys();
    return keys;
}
