/*
 * Shared helpers for the codec tests: two synthetic pictures, filled as three bytes per pixel, a
 * byte-exact and a mean comparison of such pictures, whole-file read and write, and a fixture
 * giving each test its own temporary folder.
 */
#pragma once
// Pictures, files and comparisons shared by the imaging codec's tests.

#include "TBitmap.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

/** 16 flat colours in blocks with a one-pixel grid: few colours, sharp edges. */
inline TBitmap BlockPicture(int width, int height)
{
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        uchar* row = bitmap.Image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Blocks are 5 wide and 4 high, each row of blocks shifted by 3; e.g. x=12, y=9 gives
            // (2 + 2*3) % 16 = 8.
            const int block = (x / 5 + y / 4 * 3) % 16;
            const bool grid = x % 7 == 0 || y % 6 == 0;
            row[x * 3] = grid ? 0 : uchar(block * 16);
            row[x * 3 + 1] = grid ? 0 : uchar(255 - block * 13);
            row[x * 3 + 2] = grid ? 0 : uchar(block * 7 + 40);
        }
    }
    return bitmap;
}

/** A smooth colour ramp with far more than 256 colours. */
inline TBitmap RampPicture(int width, int height)
{
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        uchar* row = bitmap.Image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Needs width and height of at least 2; the last column gives 255.
            row[x * 3] = uchar(x * 255 / (width - 1));
            row[x * 3 + 1] = uchar(y * 255 / (height - 1));
            row[x * 3 + 2] = uchar((x + y) * 127 / (width + height));
        }
    }
    return bitmap;
}

inline bool SamePixels(const QImage& a, const QImage& b)
{
    // Only the first width*3 bytes of each row are compared, so any row padding is ignored.
    if (a.size() != b.size() || a.format() != b.format()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 3) != 0) return false;
    return true;
}

inline double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < a.width() * 3; ++i) sum += std::abs(a.constScanLine(y)[i] - b.constScanLine(y)[i]);
    return sum / (double(a.width()) * a.height() * 3);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed assertion here ends only this helper; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/** A temporary folder for the files of one test. */
class WicFiles : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const QString& name) const { return Dir.filePath(name); }
};

