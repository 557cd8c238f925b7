#pragma once

#include "TRect.h"

#include <vector>

/** One straight piece of a division pattern, canvas coordinates. */
struct TDivSegment {
    TPoint A;
    TPoint B;
    friend bool operator==(const TDivSegment&, const TDivSegment&) = default;
};

/** Division pattern codes (ScrDivMode). */
enum TDivMode : int { dmNone = 0, dmDVN = 1, dmPXN = 2, dmTRH = 3, dmTRV = 4, dmHXH = 5, dmHXV = 6 };

/** Where and how a division pattern is drawn. */
struct TDivGeometry {
    int Mode = dmNone;  // ScrDivMode
    int DivX = 0;       // ScrDivX: columns (DVN), spacing (PXN) or side (triangles, hexagons)
    int DivY = 0;       // ScrDivY: rows (DVN) or spacing (PXN)
    int Width = 0;      // sheet size, document units
    int Height = 0;
    double Zoom = 1.0;  // canvas pixels per document unit
    bool Window = false; // the document window: its own line formulas, shifted by Scroll
    TPoint Scroll;      // subtracted from every point (the window's scroll position)
    TRect View;         // painted area, canvas coordinates: only the pieces meeting it are produced
};

/**
 * The pieces of the pattern that meet the view, each edge once. Nothing for a pattern whose
 * cells would be smaller than one canvas pixel, so a huge count or a tiny tile never floods
 * the canvas with lines. Arithmetic is 64-bit: sizes read from a file cannot overflow.
 */
void DivPatternSegments(const TDivGeometry& g, std::vector<TDivSegment>& out);
