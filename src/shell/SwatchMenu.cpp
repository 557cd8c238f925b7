/*
 * Paints a colour swatch over each menu item that carries a colour in its data, after QMenu has
 * drawn the item normally. SwatchRect places the swatch within the item, right of the caption, and
 * paintEvent fills and outlines it there.
 */
#include "SwatchMenu.h"

#include "TColor.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

TSwatchMenu::TSwatchMenu(QWidget* parent) : QMenu(parent)
{
    // Wide enough for a swatch beside the short captions ("&1:").
    setMinimumWidth(6 * (fontMetrics().height() + 6));
}

QRect TSwatchMenu::SwatchRect(QAction* action) const
{
    QRect r = actionGeometry(action).adjusted(2, 2, -2, -2);
    // Clear of the caption, which the style draws after its icon column.
    const int caption = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 12 +
                        fontMetrics().horizontalAdvance(QStringLiteral("0:"));
    // The left edge moves at least 30 pixels, and further when the icon column and caption need
    // more room.
    r.setLeft(r.left() + std::max(30, caption));
    return r;
}

void TSwatchMenu::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    QPainter painter(this);
    for (QAction* action : actions()) {
        // Hidden items, separators and items without data get no swatch.
        if (!action->isVisible() || action->isSeparator() || !action->data().isValid()) continue;
        const QRect r = SwatchRect(action);
        // An item too narrow for the inset and caption offset gives an empty rectangle, so nothing
        // is painted.
        if (!r.isValid()) continue;
        painter.fillRect(r, ToQColor(static_cast<TColor>(action->data().toInt())));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}
