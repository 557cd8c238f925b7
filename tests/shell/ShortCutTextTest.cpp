/*
 * Checks that a shortcut converts the same way among three forms: the stored settings text, the
 * numeric TShortCut built from scShift, scCtrl and scAlt bits plus a key code, and Qt's
 * QKeySequence. The tests also pin down how lenient reading is and which inputs map to 0, the
 * value for no shortcut.
 */
#include "ShortCutText.h"

#include <gtest/gtest.h>

namespace {

// One shortcut in all three forms, so that a case ties each form to the other two.
struct TShortCutCase {
    const char* Text;
    TShortCut Value;
    QKeyCombination Keys;
};

// Stored text, numeric shortcut and Qt key of the same shortcut.
const TShortCutCase RoundTrips[] = {
    {"Ctrl+Z", 16474, QKeyCombination(Qt::ControlModifier, Qt::Key_Z)},
    {"Ctrl+X", scCtrl | 'X', QKeyCombination(Qt::ControlModifier, Qt::Key_X)},
    {"A", 'A', QKeyCombination(Qt::Key_A)},
    {"Shift+Ctrl+F1", scShift | scCtrl | 0x70, QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_F1)},
    {"Shift+Ctrl+Alt+A", scShift | scCtrl | scAlt | 'A',
     QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, Qt::Key_A)},
    {"F24", 0x87, QKeyCombination(Qt::Key_F24)},
    {"Alt+0", scAlt | '0', QKeyCombination(Qt::AltModifier, Qt::Key_0)},
    {"BkSp", 0x08, QKeyCombination(Qt::Key_Backspace)},
    {"Tab", 0x09, QKeyCombination(Qt::Key_Tab)},
    {"Enter", 0x0D, QKeyCombination(Qt::Key_Return)},
    {"Esc", 0x1B, QKeyCombination(Qt::Key_Escape)},
    {"Space", 0x20, QKeyCombination(Qt::Key_Space)},
    {"Ctrl+PgUp", scCtrl | 0x21, QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp)},
    {"PgDn", 0x22, QKeyCombination(Qt::Key_PageDown)},
    {"End", 0x23, QKeyCombination(Qt::Key_End)},
    {"Home", 0x24, QKeyCombination(Qt::Key_Home)},
    {"Alt+Left", scAlt | 0x25, QKeyCombination(Qt::AltModifier, Qt::Key_Left)},
    {"Alt+Up", scAlt | 0x26, QKeyCombination(Qt::AltModifier, Qt::Key_Up)},
    {"Right", 0x27, QKeyCombination(Qt::Key_Right)},
    {"Alt+Down", scAlt | 0x28, QKeyCombination(Qt::AltModifier, Qt::Key_Down)},
    {"Ins", 0x2D, QKeyCombination(Qt::Key_Insert)},
    {"Shift+Del", scShift | 0x2E, QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete)},
};

// Each case runs all six conversions, so a key name that is added in one direction but not in its
// reverse fails here.
TEST(ShortCutText, RoundTripsThroughEveryForm)
{
    for (const TShortCutCase& c : RoundTrips) {
        const QString text = QLatin1String(c.Text);
        const QKeySequence keys(c.Keys);
        // The Ctrl+Z entry gives its value as a bare number rather than through scCtrl, so it pins
        // the stored encoding itself and not only agreement between the functions.
        EXPECT_EQ(TextToShortCut(text), c.Value) << c.Text;
        EXPECT_EQ(ShortCutToText(c.Value), text) << c.Text;
        EXPECT_EQ(ShortCutToKeySequence(c.Value), keys) << c.Text;
        EXPECT_EQ(KeySequenceToShortCut(keys), c.Value) << c.Text;
        EXPECT_EQ(TextToKeySequence(text), keys) << c.Text;
        EXPECT_EQ(KeySequenceToText(keys), text) << c.Text;
    }
}

// The case of modifiers and key names does not matter on reading, and neither does the order of
// modifiers. Text that leaves no single known key after the last plus sign reads as 0.
TEST(ShortCutText, ReadingIsLenient)
{
    struct TCase {
        const char* Text;
        TShortCut Value;
    };
    const TCase cases[] = {
        {"ctrl+z", scCtrl | 'Z'},
        {"Alt+Ctrl+Shift+pgdn", scShift | scCtrl | scAlt | 0x22},
        {"CTRL+bksp", scCtrl | 0x08},
        {"", 0},
        {"Ctrl+", 0},            // modifiers only are no shortcut
        {"Shift+Ctrl+Alt+", 0},
        {"Ctrl+Nothing", 0},     // an unknown key name
        {"F25", 0},
        {"Ctrl+ZZ", 0},
    };
    for (const TCase& c : cases) EXPECT_EQ(TextToShortCut(QLatin1String(c.Text)), c.Value) << c.Text;
}

// 0 means no shortcut in every direction. An empty sequence, a Meta modifier and a key with no
// stored name all map to 0, and 0 maps to empty text and an empty sequence.
TEST(ShortCutText, WhatTheStoredFormCannotHoldIsNoShortCut)
{
    EXPECT_EQ(ShortCutToText(0), QString());
    EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
    EXPECT_EQ(ShortCutToText(scCtrl | 0xC0), QString()); // a key without a name
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), 0);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(QKeyCombination(Qt::MetaModifier, Qt::Key_A))), 0);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::Key_Print)), 0);
}

// Qt reports keypad Enter with KeypadModifier and Shift+Tab as Key_Backtab. Both must fold onto
// the plain keys that the stored form names.
TEST(ShortCutText, KeypadAndBacktabMapToTheirKeys)
{
    EXPECT_EQ(KeySequenceToText(QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter))), QStringLiteral("Enter"));
    EXPECT_EQ(KeySequenceToText(QKeySequence(QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab))), QStringLiteral("Shift+Tab"));
}

} // namespace
