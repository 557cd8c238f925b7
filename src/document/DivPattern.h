#pragma once

#include "TRect.h"

class TCanvas;

#include <cstddef>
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

/** Where a lattice pattern repeats unchanged, so one drawn period can fill it. */
struct TDivTiling {
    TRect Inner;     // canvas coordinates: the pattern here is its period repeated
    TPoint Origin;   // canvas point at which a period starts
    int PeriodX = 0; // canvas pixels
    int PeriodY = 0;
};

/**
 * The periodic part of the triangles or hexagons of g at zoom 1, keeping margin pixels (the reach
 * of a thick pen) away from where the sheet's edges change the pattern. False for the line
 * patterns, other zooms, and lattices too small to hold a period inside that part.
 */
bool DivPatternTiling(const TDivGeometry& g, int margin, TDivTiling& out);

/**
 * Draws the pattern on the canvas, within g.View (and the canvas's clip), with the canvas's pen.
 * With tiles, the periodic part of a lattice is filled from one period drawn once into a tile,
 * and only the pieces near the sheet's edges are drawn one by one: the same pixels as drawing
 * every piece, at a cost that does not grow with the number of cells in view. Returns the
 * number of pieces drawn on the canvas one by one (those drawn into tiles not counted).
 */
size_t DrawDivPattern(TCanvas& canvas, const TDivGeometry& g, bool tiles);
