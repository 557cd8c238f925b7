#pragma once

#include "TColor.h"

class TArrowLine;
class TFragSet;

// Edits of relation lines and group frames that the canvas tools and the popup menus share.
// Each takes one undo snapshot before it changes anything and marks the document modified;
// none of them acts on a read-only document.

/**
 * Deletes the document's current relation line, then every junction that no line uses any
 * more. False (and nothing done) without a current line or on a read-only document.
 */
bool DeleteCurrentLine(TFragSet& doc);

/**
 * Gives the line a colour of its own; the current line is cleared (so the colour shows rather
 * than the highlight) and the relation lines are redrawn. False on a read-only document.
 */
bool RecolorLine(TFragSet& doc, TArrowLine& line, TColor color);

/**
 * The colour a frame keeps as its own for a chosen colour: none (clNone) when the choice is the
 * colour a frame without one shows (the document's frame colour, else the setting GroupFrame),
 * so the frame always shows the colour chosen.
 */
TColor OwnFrameColor(const TFragSet& doc, TColor color);

/**
 * Gives group g's frame the colour (stored as OwnFrameColor gives it); no frame stays
 * highlighted; the frames and the group list are repainted. False for a number outside 1..100
 * or on a read-only document.
 */
bool RecolorFrame(TFragSet& doc, int g, TColor color);
