/*
 * Runs Qt's font dialog seeded from a TFont and writes the chosen family, point size and four
 * style flags onto a copy of that font, so every other field of current is kept; a cancelled
 * dialog yields nullopt.
 */
#include "FontChooser.h"

#include <QFontDialog>
#include <QFontInfo>

#include <algorithm>

std::optional<TFont> ChooseFontDialog(QWidget* parent, const TFont& current, bool fixedOnly)
{
    bool ok = false;
    QFontDialog::FontDialogOptions options;
    if (fixedOnly) options |= QFontDialog::MonospacedFonts;
    QFont initial = current.ToQFont();
    initial.setFamily(QFontInfo(initial).family());
    initial.setPointSize(std::max(1, current.Size()));
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("フォント"), options);
    if (!ok) return std::nullopt;
    TFont font = current;
    font.Name = (current.IsVertical() ? QStringLiteral("@") : QString()) + chosen.family();
    // Qt reports a point size of -1 for a font set in pixels, so any size that is not positive
    // keeps the current one.
    font.SetSize(chosen.pointSize() > 0 ? chosen.pointSize() : current.Size());
    font.Style.Bold = chosen.bold();
    font.Style.Italic = chosen.italic();
    font.Style.Underline = chosen.underline();
    font.Style.StrikeOut = chosen.strikeOut();
    return font;
}
