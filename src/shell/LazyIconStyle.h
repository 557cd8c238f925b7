#pragma once

#include <QProxyStyle>

/**
 * The application's style with the standard icons (tool bar and menu bar extension arrows,
 * title bar buttons of document windows and docks) made when they are first shown or measured.
 * Qt reads these icons from picture files, and its first picture read loads and asks every image
 * plug-in, which costs start-up time and memory for arrows that are seldom seen. Everything else
 * is the default style's.
 */
class TLazyIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    TLazyIconStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    /** Makes this the application's style, once; widgets made before keep theirs. */
    static void Install();
};
