#pragma once

#include <QProxyStyle>

/**
 * The application's style: the default style with two changes that keep its looks.
 * - The standard icons (tool bar and menu bar extension arrows, title bar buttons of document
 *   windows and docks) are made when they are first shown or measured. Qt reads these icons from
 *   picture files, and its first picture read loads and asks every image plug-in, which costs
 *   start-up time and memory for arrows that are seldom seen.
 * - Tool bars are painted in strips across their long side. Qt's raster painter hands every fill
 *   of more than about a hundred spans to its worker threads and waits for them; the default
 *   style's translucent edge lines along a tool bar come to hundreds of one-pixel spans, so each
 *   line woke the threads for almost no work. Strips keep each fill small enough to be done at
 *   once, and the pixels are the same. (Scroll bars would gain too, but the default style draws
 *   parts of them outside a clip, so they are left whole.)
 */
class TAppStyle : public QProxyStyle {
    Q_OBJECT
public:
    TAppStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    /** Makes this the application's style, once; widgets made before keep theirs. */
    static void Install();
};
