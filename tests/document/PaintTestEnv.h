#pragma once

#include "DocBuilder.h"

#include <QRgb>
#include <QWidget>
#include <memory>

class TSheetWindow;

/**
 * A document on a shown 400 x 300 document window with a white background, and the drawing
 * settings pinned: every view switch on but the grid, known colours, no right-angle straightening.
 */
class PaintTest : public DocTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static void Settle();
    /** Buffer pixel as 0xRRGGBB. */
    QRgb Px(int x, int y) const;
    /** Pixels of the area (right/bottom exclusive) that have the colour. */
    int Count(const TRect& area, QRgb rgb) const;
    /** Fills the whole buffer with the window colour. */
    void ClearBuffer();

    static constexpr QRgb White = 0xFFFFFF;
    static constexpr QRgb Red = 0xFF0000;  // TColor clRed
    static constexpr QRgb Blue = 0x0000FF; // TColor clBlue

    std::unique_ptr<QWidget> host;
    TSheetWindow* window = nullptr; // owned by host
    std::unique_ptr<TFragSet> doc;  // goes before the window
};
