/*
 * Gives the bitmap a white 24-bit BGR picture of the size; a zero side empties it and succeeds,
 * while a negative side fails.
 */
#include "TBitmap.h"

bool TBitmap::SetSize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        Image = QImage();
        return width == 0 || height == 0;
    }
    Image = QImage(width, height, QImage::Format_BGR888);
    if (Image.isNull()) return false;
    Image.fill(Qt::white);
    return true;
}
