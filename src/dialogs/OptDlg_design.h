#pragma once

// What the design tab's files share: the item numbers that the preview's click rules choose.

#include "TFont.h"

// Colour items (rows of the colour list).
enum : int {
    ciFragFG = 0, ciFragBG = 1, ciSelFG = 2, ciSelBG = 3, ciPlateFG = 4, ciPlateBG = 5, ciBorder = 6,
    ciSelectRect = 7, ciSymbol = 8, ciBackground = 9, ciFragLine = 11, ciGroupFrame = 12, ciGroupLine = 13,
    ciLineLabel = 14, ciGroupListFG = 15, ciGroupListOFF = 16, ciMapView = 18
};
// Font items (rows of the font list).
enum : int { fiFragment = 0, fiPlate = 1, fiSymbol = 2, fiLineLabel = 3, fiGroupList = 5, fiStatusBar = 8, fiDialog = 9 };
// Size items (rows of the size list).
enum : int { siFrameWidth = 0, siRoundness = 1, siGroupListSpacing = 2, siFragListSpacing = 3, siFindExSpacing = 4, siMargin = 5 };

/** Face, size, style and character set of source; the font colour of target stays. */
void AssignFontFace(TFont& target, const TFont& source);
