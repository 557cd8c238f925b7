#pragma once

#include <QKeySequence>
#include <QString>
#include <cstdint>

// Shortcuts as the settings file stores them: the prefixes "Shift+", "Ctrl+" and "Alt+" (written
// in this order) before a key name such as "Z", "F1", "BkSp" or "PgDn"; the empty text is no
// shortcut. The numeric form packs a virtual-key code into the low byte with the modifier bits
// below; 0 is no shortcut.

using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

/** The text of a shortcut ("Shift+Ctrl+F1"); "" for 0 or a key without a name. */
QString ShortCutToText(TShortCut shortCut);
/** The shortcut of a text: prefixes in any order and letter case, key names ignoring case; 0 when unknown. */
TShortCut TextToShortCut(const QString& text);

/** The key sequence of a shortcut; empty for 0 or a key Qt has no code for. */
QKeySequence ShortCutToKeySequence(TShortCut shortCut);
/** The shortcut of the first key of a sequence; 0 when its key has no name in the stored form. */
TShortCut KeySequenceToShortCut(const QKeySequence& sequence);

/** Stored text straight to a key sequence and back. */
QKeySequence TextToKeySequence(const QString& text);
QString KeySequenceToText(const QKeySequence& sequence);
