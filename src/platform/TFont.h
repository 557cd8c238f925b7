#pragma once

#include "TColor.h"

#include <QFont>
#include <QString>

/** The style bits of a font. */
struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

/**
 * A font as the settings and documents describe it: face name, size in points (or a pixel
 * height), character set, style and colour. A face name that begins with "@" asks for vertical
 * writing of the face without the "@". Plain value object; converted to QFont at the drawing edge.
 */
class TFont {
public:
    QString Name = QStringLiteral("ＭＳ Ｐゴシック");
    /** Size in points; kept in step with Height (Height = -Size * PixelsPerInch / 72). */
    int Size() const;
    void SetSize(int points);
    /** Negative: character height in pixels; positive: cell height. VCL's Height property. */
    int Height() const { return mHeight; }
    void SetHeight(int pixels) { mHeight = pixels; }
    int Charset = 128;
    TFontStyles Style;
    TColor Color = clWindowText;
    /** 0 default, 1 variable, 2 fixed. Not used for drawing. */
    int Pitch = 0;

    /** True when the face name begins with "@": the text is written in vertical columns. */
    bool IsVertical() const { return Name.startsWith(QLatin1Char('@')); }
    /** The face to ask the font system for (without a leading "@"). */
    QString FaceName() const { return IsVertical() ? Name.mid(1) : Name; }

    /** The QFont to draw with, its pixel size derived from Height. */
    QFont ToQFont() const;
    void Assign(const TFont& other) { *this = other; }

    /** Logical pixels per inch that Size and Height convert with (96 unless the screen says else). */
    static int PixelsPerInch();
    static void SetPixelsPerInch(int ppi);

private:
    int mHeight = -15; // 11 points at 96 pixels per inch
};

/**
 * Maps the Windows Japanese face names that settings and documents carry ("ＭＳ ゴシック" and
 * the rest) to the installed Japanese fonts, so their text never falls back to boxes. Run once
 * at start-up, before any text is measured.
 */
void RegisterFontSubstitutions();

/**
 * The family to hand Qt for a face name: the face itself when it is installed or has no
 * substitutes, else its first installed substitute. Settings and documents keep the face name.
 */
QString InstalledFamily(const QString& face);
