#pragma once

#include <QtGlobal>

/**
 * One icon picture made at build time (tools/iconbake) from the program's SVG file: premultiplied
 * ARGB32 pixels for one asked size, the picture itself the document's size scaled into it.
 */
struct TIconPixels {
    const char* FileName; // the resource path, ":/icons/btn05.svg"
    int AskedWidth;
    int AskedHeight;
    int Width;
    int Height;
    const quint32* Pixels; // Width * Height, row by row
};

// Generated into the build folder from the files in resources/icons.
extern const TIconPixels IconPixelsTable[];
extern const int IconPixelsTableSize;
