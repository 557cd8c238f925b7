// The background-colour menu: the background colours met in the active document, offered to
// select their fragments or, from the brush popup, to take one as the brush colour.
#include "Main.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Guard.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

constexpr int BgColItemCount = 20;
constexpr char BrushPickProperty[] = "BrushPick"; // the menu's mode: true takes the brush colour

/** The colour an item shows, carried by its icon (a plain pixmap of the colour). */
QIcon Swatch(TColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(ToQColor(color));
    return QIcon(pixmap);
}

/**
 * Draws the colour items as the design has them: the caption at the left, and right of it a
 * swatch as wide as the item allows; an item is five times as wide as it is high.
 */
class TSwatchMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item || item->icon.isNull()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem blank(*item);
        blank.text.clear();
        blank.icon = QIcon();
        QProxyStyle::drawControl(element, &blank, painter, widget);
        const bool selected = item->state & State_Selected;
        const QRect rect = item->rect;
        drawItemText(painter, rect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                     item->palette, item->state & State_Enabled, item->text,
                     selected ? QPalette::HighlightedText : QPalette::Text);
        QRect swatch = rect.adjusted(2, 2, -2, -2);
        swatch.setLeft(rect.left() + 30);
        painter->fillRect(swatch, item->icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8));
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem) result.setWidth(5 * result.height());
        return result;
    }
};

} // namespace

void TMindtesMainForm::EditSelBgColExecute(int tag)
{
    TFragSet* doc = ActiveDoc();
    if (!doc) return;
    if (BgColPopupMenu->isEmpty()) {
        auto* style = new TSwatchMenuStyle;
        style->setParent(BgColPopupMenu);
        BgColPopupMenu->setStyle(style);
        // The first ten items carry the accelerators 1 .. 9 and 0.
        for (int n = 0; n < BgColItemCount; ++n) {
            QAction* item = BgColPopupMenu->addAction(n < 10 ? QStringLiteral("&%1:").arg((n + 1) % 10) : QString());
            item->setObjectName(QStringLiteral("BgColItem%1").arg(n));
            item->setIconVisibleInMenu(true);
            connect(item, &QAction::triggered, this, [this, item] {
                RunGuarded([this, item] { SelBgColItemClick(static_cast<TColor>(item->data().toUInt())); });
            });
        }
    }

    // Each colour once, in the order the fragments are listed; a transparent one is never offered.
    QList<TColor> colors;
    for (const TFragment* frag : std::as_const(*doc->Frags)) {
        if (colors.size() == BgColItemCount) break;
        if (frag->BG != clNone && !colors.contains(frag->BG)) colors.append(frag->BG);
    }
    const QList<QAction*> items = BgColPopupMenu->actions();
    for (int n = 0; n < items.size(); ++n) {
        QAction* item = items[n];
        const bool used = n < colors.size();
        item->setData(used ? static_cast<uint>(colors[n]) : static_cast<uint>(clNone));
        item->setIcon(used ? Swatch(colors[n]) : QIcon());
        item->setVisible(used);
    }
    BgColPopupMenu->setProperty(BrushPickProperty, tag != 0);
    BgColPopupMenu->popup(QCursor::pos());
}

void TMindtesMainForm::SelBgColItemClick(TColor color)
{
    TFragSet* doc = ActiveDoc();
    if (!doc) return;
    if (BgColPopupMenu->property(BrushPickProperty).toBool()) {
        EnvData->BrushTool = color;
        ShowBrushColor();
    } else {
        doc->SelectByBackColor(color);
    }
}
