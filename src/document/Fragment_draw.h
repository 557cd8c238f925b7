#pragma once

#include "RegexMatch.h"
#include "TColor.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

class TCanvas;

// Helpers of fragment drawing that other code and the tests call directly.

/**
 * Draws the 16 x 16 icon of a link target's type with its top-left corner at (x, y), inverted
 * when pressed. Web links take the icon of ".html", OneNote links that of ".one", ".ico" and
 * ".cur" files their own picture, other targets the icon of their extension (or of the program
 * the settings' Associate section names for it) from the MIME database and the icon theme;
 * without an icon theme a plain page icon of our own is drawn. Icons are kept in
 * EnvData->PathIconCache (by path) and EnvData->ExtIconCache (by lower-case extension); a file
 * that gives no icon is kept there as a null icon so it is not read again at every paint.
 * Returns false when nothing could be drawn.
 */
bool DrawLinkIcon(const QString& link, TCanvas& canvas, int x, int y, bool pressed);

/** Forgets the icon look-ups that failed, so the next paint asks again (a full refresh calls it). */
void ClearLinkIconFailures();

/** One line of a fragment's text: Start and Length in UTF-16 code units (0-based). */
struct TTextLine {
    qsizetype Start = 0;
    qsizetype Length = 0;
    bool operator==(const TTextLine&) const = default;
};

/**
 * Breaks text into at most maxLines lines (at least one) no wider than limit, taking character
 * after character and measuring each prefix with width. When acceptCR is on, crString ends a
 * line (and is not part of it); a break string at the end of the text gives one more, empty
 * line. A character wider than limit stands alone on its line. A surrogate pair is never split.
 */
QList<TTextLine> BreakTextLines(const QString& text, int maxLines, int limit, const QString& crString,
                                bool acceptCR, const std::function<int(const QString&)>& width);

/**
 * The regular-expression hits of one fragment's text, with the text, query and case rule they
 * were found for. Matching can take up to the regex text budget, far too long for every paint,
 * so the hits are kept until one of the three changes.
 */
struct TSearchHitCache {
    bool Filled = false;
    QString Text;
    QString Query;
    bool Caseless = false;
    QList<TRegexMatch> Hits;
};

/**
 * The per-code-unit colours of a selected fragment's text with search hits: SelFrgFG on
 * SelFrgBG, and the characters of every match of EnvData->SearchText (words, or a regular
 * expression with SearchRegex; case by SearchCase) swapped. Regular-expression hits are taken
 * from cache, when given, while it holds them for this text and query, and kept there otherwise.
 */
void SearchHighlightColors(const QString& text, std::vector<TColor>& fg, std::vector<TColor>& bg,
                           TSearchHitCache* cache = nullptr);
