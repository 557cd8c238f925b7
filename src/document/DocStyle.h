#pragma once

#include "DocFormat.h"
#include "Envdata.h"
#include "Fragset.h"

#include <QStringView>
#include <array>

/**
 * The document's own colours and fonts, in file order: the member, its key in [Option] and the
 * setting that applies while the document has none of its own (a colour of clNone, a font marked
 * in FontIsDefault). The reader, the writer, the undo snapshot, the options dialog and the
 * re-application of the settings all walk these tables.
 */
struct TDocColorEntry {
    TColor TFragSet::*Member;
    QStringView Key;
    TColor TEnvData::*Setting;
};

struct TDocFontEntry {
    TFont TFragSet::*Member;
    QStringView Key;
    TFontIndex Setting;
};

inline constexpr std::array<TDocColorEntry, 7> DocColors{{
    {&TFragSet::ColBackground, DocFormat::ColorKeys[0], &TEnvData::Background},
    {&TFragSet::ColDivLine, DocFormat::ColorKeys[1], &TEnvData::DivLine},
    {&TFragSet::ColGrpFrame, DocFormat::ColorKeys[2], &TEnvData::GroupFrame},
    {&TFragSet::ColGrpLine, DocFormat::ColorKeys[3], &TEnvData::GroupLine},
    {&TFragSet::ColFrgLine, DocFormat::ColorKeys[4], &TEnvData::FragLine},
    {&TFragSet::ColLinLbl, DocFormat::ColorKeys[5], &TEnvData::LineLabel},
    {&TFragSet::ColTitle, DocFormat::ColorKeys[6], &TEnvData::DataTitle},
}};

inline constexpr std::array<TDocFontEntry, 5> DocFonts{{
    {&TFragSet::FontFrg, DocFormat::FontKeys[0], fnFragment},
    {&TFragSet::FontNam, DocFormat::FontKeys[1], fnNamePlate},
    {&TFragSet::FontSym, DocFormat::FontKeys[2], fnSymbol},
    {&TFragSet::FontLbl, DocFormat::FontKeys[3], fnLineLabel},
    {&TFragSet::FontTit, DocFormat::FontKeys[4], fnDataTitle},
}};

static_assert(DocFonts.size() == std::tuple_size_v<decltype(TFragSet::FontIsDefault)>);

/** The colour in force for an entry: the document's own, else the setting's. */
inline TColor DocColorInForce(const TFragSet& doc, const TDocColorEntry& entry)
{
    const TColor own = doc.*entry.Member;
    return own == clNone ? EnvData->*entry.Setting : own;
}

/** The settings font an entry follows while the document has none of its own. */
inline const TFont& SettingFont(const TDocFontEntry& entry) { return EnvData->Fonts[entry.Setting]; }
