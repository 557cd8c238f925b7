/*
 * Converts between three forms of a keyboard shortcut: a packed value holding a key code in the
 * low byte plus scShift, scCtrl and scAlt bits, its stored text such as "Ctrl+F5", and Qt's
 * QKeySequence. KeyName and QtKeyOf map a key code to a name or a Qt key, and VkOf maps a Qt key
 * back. Letters and digits use their ASCII codes, function keys count up from VkF1, and other keys
 * come from NamedKeys. A key or modifier with no stored form yields 0 or an empty result, never a
 * partial value.
 */
#include "ShortCutText.h"

#include <QKeyCombination>
#include <array>

namespace {

// Each row links a stored key code, its text name and its Qt key, so every conversion reads the
// same table.
struct TNamedKey {
    std::uint8_t Vk;
    const char* Name;
    Qt::Key Key;
};

// Keys other than letters, digits and function keys, with their stored names.
constexpr std::array<TNamedKey, 15> NamedKeys{{
    {0x08, "BkSp", Qt::Key_Backspace},
    {0x09, "Tab", Qt::Key_Tab},
    {0x0D, "Enter", Qt::Key_Return},
    {0x1B, "Esc", Qt::Key_Escape},
    {0x20, "Space", Qt::Key_Space},
    {0x21, "PgUp", Qt::Key_PageUp},
    {0x22, "PgDn", Qt::Key_PageDown},
    {0x23, "End", Qt::Key_End},
    {0x24, "Home", Qt::Key_Home},
    {0x25, "Left", Qt::Key_Left},
    {0x26, "Up", Qt::Key_Up},
    {0x27, "Right", Qt::Key_Right},
    {0x28, "Down", Qt::Key_Down},
    {0x2D, "Ins", Qt::Key_Insert},
    {0x2E, "Del", Qt::Key_Delete},
}};

constexpr std::uint8_t VkF1 = 0x70;
// Function keys F1 to F24 occupy codes VkF1 to VkF1 + 23.
constexpr int FunctionKeys = 24;

bool IsLetterOrDigit(std::uint8_t vk) { return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'); }

QString KeyName(std::uint8_t vk)
{
    if (IsLetterOrDigit(vk)) return QString(QChar(char16_t(vk)));
    // For example, VkF1 + 4 gives "F5".
    if (vk >= VkF1 && vk < VkF1 + FunctionKeys) return QStringLiteral("F%1").arg(vk - VkF1 + 1);
    for (const TNamedKey& k : NamedKeys)
        if (k.Vk == vk) return QLatin1String(k.Name);
    return QString();
}

/** Removes prefix from the front of text when it is there (case ignored). */
bool TakePrefix(QString& text, QLatin1String prefix)
{
    if (!text.startsWith(prefix, Qt::CaseInsensitive)) return false;
    text.remove(0, prefix.size());
    return true;
}

Qt::Key QtKeyOf(std::uint8_t vk)
{
    if (IsLetterOrDigit(vk)) return Qt::Key(vk); // Qt's codes of letters and digits are their ASCII codes
    if (vk >= VkF1 && vk < VkF1 + FunctionKeys) return Qt::Key(Qt::Key_F1 + (vk - VkF1));
    for (const TNamedKey& k : NamedKeys)
        if (k.Vk == vk) return k.Key;
    return Qt::Key_unknown;
}

std::uint8_t VkOf(Qt::Key key)
{
    // Qt's codes for digits and letters equal their ASCII codes, which are also the stored codes.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return std::uint8_t(key);
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + FunctionKeys) return std::uint8_t(VkF1 + (key - Qt::Key_F1));
    if (key == Qt::Key_Enter) return 0x0D; // the keypad's Enter is the same key here
    // KeySequenceToShortCut adds the Shift bit for Backtab, so it is stored as Shift+Tab.
    if (key == Qt::Key_Backtab) return 0x09;
    for (const TNamedKey& k : NamedKeys)
        if (k.Key == key) return k.Vk;
    return 0;
}

} // namespace

QString ShortCutToText(TShortCut shortCut)
{
    // Modifiers are always written in the order Shift, Ctrl, Alt. A key with no name gives an
    // empty string even when modifiers are set.
    const QString name = KeyName(std::uint8_t(shortCut & 0xFF));
    if (name.isEmpty()) return QString();
    QString text;
    if (shortCut & scShift) text += QLatin1String("Shift+");
    if (shortCut & scCtrl) text += QLatin1String("Ctrl+");
    if (shortCut & scAlt) text += QLatin1String("Alt+");
    return text + name;
}

TShortCut TextToShortCut(const QString& text)
{
    QString rest = text;
    struct TPrefix {
        QLatin1String Text;
        TShortCut Bit;
    };
    static const TPrefix prefixes[] = {{QLatin1String("Shift+"), scShift}, {QLatin1String("Ctrl+"), scCtrl},
                                       {QLatin1String("Alt+"), scAlt}};
    TShortCut modifiers = 0;
    // Prefixes are stripped repeatedly in any order and any case, so "alt+ctrl+x" parses. A
    // repeated prefix just sets its bit again.
    for (bool found = true; found;) {
        found = false;
        for (const TPrefix& p : prefixes) {
            if (TakePrefix(rest, p.Text)) {
                modifiers |= p.Bit;
                found = true;
            }
        }
    }
    if (rest.isEmpty()) return 0;
    // The name is found by trying every code from 0x08 up and comparing case-insensitively. For
    // example, "pgdn" matches "PgDn".
    for (int vk = 0x08; vk <= 0xFF; ++vk) {
        const QString name = KeyName(std::uint8_t(vk));
        if (!name.isEmpty() && name.compare(rest, Qt::CaseInsensitive) == 0) return TShortCut(modifiers | vk);
    }
    return 0;
}

QKeySequence ShortCutToKeySequence(TShortCut shortCut)
{
    const Qt::Key key = QtKeyOf(std::uint8_t(shortCut & 0xFF));
    if (key == Qt::Key_unknown) return QKeySequence();
    Qt::KeyboardModifiers modifiers;
    if (shortCut & scShift) modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl) modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt) modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, key));
}

TShortCut KeySequenceToShortCut(const QKeySequence& sequence)
{
    if (sequence.isEmpty()) return 0;
    // Only the first key combination of the sequence is used.
    const QKeyCombination combination = sequence[0];
    // The keypad flag is dropped, so a keypad key maps like its main-keyboard twin. Any other
    // modifier outside Shift, Ctrl and Alt rejects the sequence.
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers() & ~Qt::KeypadModifier;
    // The stored form knows Shift, Ctrl and Alt only.
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return 0;
    const std::uint8_t vk = VkOf(combination.key());
    if (vk == 0) return 0;
    TShortCut shortCut = vk;
    if (modifiers & Qt::ShiftModifier || combination.key() == Qt::Key_Backtab) shortCut |= scShift;
    if (modifiers & Qt::ControlModifier) shortCut |= scCtrl;
    if (modifiers & Qt::AltModifier) shortCut |= scAlt;
    return shortCut;
}

QKeySequence TextToKeySequence(const QString& text) { return ShortCutToKeySequence(TextToShortCut(text)); }

QString KeySequenceToText(const QKeySequence& sequence) { return ShortCutToText(KeySequenceToShortCut(sequence)); }
