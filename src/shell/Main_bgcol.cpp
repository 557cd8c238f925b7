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

namespace {

constexpr int BgColItemCount = 20;
constexpr char BrushPickProperty[] = "BrushPick"; // the menu's mode: true takes the brush colour

/** A swatch of the colour, as wide as the item's caption column allows. */
QIcon Swatch(TColor color)
{
    QPixmap pixmap(48, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(ToQColor(color));
    painter.drawRect(0, 1, 47, 13);
    return QIcon(pixmap);
}

} // namespace

void TMindtesMainForm::EditSelBgColExecute(int tag)
{
    TFragSet* doc = ActiveDoc();
    if (!doc) return;
    if (BgColPopupMenu->isEmpty()) {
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
