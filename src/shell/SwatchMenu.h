#pragma once

#include <QMenu>

/**
 * A popup menu whose items show a colour swatch: each item's data holds a TColor (0x00BBGGRR),
 * drawn 2 pixels inside the item, right of its caption (at least 30 pixels from its left edge).
 * Items are at least five item heights wide.
 */
class TSwatchMenu : public QMenu {
    Q_OBJECT
public:
    explicit TSwatchMenu(QWidget* parent = nullptr);

    /** The swatch rectangle of an item, in menu coordinates. */
    QRect SwatchRect(QAction* action) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
