#pragma once

#include "Envdata.h"

#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

/**
 * One setting of TEnvData: where it lives in the settings file, its default and the field that
 * holds it. Loading and saving both walk the one table, so a key read is a key written.
 */
struct TSettingKey {
    using BoolRef = bool& (*)(TEnvData&);
    using IntRef = std::int32_t& (*)(TEnvData&);
    using ShortRef = std::int16_t& (*)(TEnvData&);
    using ByteRef = std::uint8_t& (*)(TEnvData&);
    using StringRef = QString& (*)(TEnvData&);

    QString Section;
    QString Key;
    std::variant<BoolRef, IntRef, ShortRef, ByteRef, StringRef> Field;
    /** Default of numbers and bools (0 or 1). */
    std::int32_t Default = 0;
    /** Default of strings. */
    QString DefaultText;
    /** The key written by Save when its letter case differs from the key read; empty: Key. */
    QString SaveKey;
    /** When set, the default is the value of this colour field just read. */
    TColor TEnvData::* DefaultFrom = nullptr;
    /** Load rule applied right after reading the key. */
    void (*Rule)(TEnvData&) = nullptr;
};

/** Every key in load order, which is also the order Save writes them (after the fonts). */
const std::vector<TSettingKey>& EnvDataKeys();

/** Entries of FileHistory and FindHistory that are loaded and saved ("File0".., "Find0"..). */
inline constexpr int FileHistoryMax = 20;
inline constexpr int FindHistoryMax = 40;
