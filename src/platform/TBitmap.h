#pragma once

#include "TColor.h"

#include <QImage>

/**
 * A bitmap as the document and the decoders hand it around: a 24-bit BGR picture
 * (QImage::Format_BGR888, top row first) with the VCL transparency switch.
 */
class TBitmap {
public:
    QImage Image;
    /** When set, pixels of TransparentColor are not drawn. */
    bool Transparent = false;
    TColor TransparentColor = clNone;

    int Width() const { return Image.width(); }
    int Height() const { return Image.height(); }
    bool Empty() const { return Image.isNull(); }
    /** Gives a new white 24-bit picture of the size; false when it cannot be allocated. */
    bool SetSize(int width, int height);
    void Clear() { Image = QImage(); }
};
