#pragma once

#include <QMenu>

/**
 * A popup menu whose items show a colour swatch: each item's data holds a TColor (0x00BBGGRR),
 * drawn from 30 pixels right of the item's left edge, 2 pixels inside it; the caption stays on
 * the left. Items are at least five item heights wide.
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
