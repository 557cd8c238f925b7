#include "ColorChooser.h"

#include "Envdata.h"

#include <QColorDialog>
#include <QStringList>

std::optional<TColor> ChooseColorWithCustomColors(QWidget* parent, TColor current)
{
    // The settings keep the custom colours as "ColorA=RRGGBB" lines (BGR order in the value).
    QStringList custom;
    EnvData->ColorsToDialog(custom);
    for (int i = 0; i < custom.size() && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, ToQColor(static_cast<TColor>(custom[i].mid(7).toUInt(nullptr, 16))));
    const QColor chosen = QColorDialog::getColor(ToQColor(current), parent);
    // A cancelled dialog changes nothing, its custom colours included.
    if (!chosen.isValid()) return std::nullopt;
    for (int i = 0; i < custom.size() && i < QColorDialog::customCount(); ++i)
        custom[i] = custom[i].left(7) +
                    QString::number(FromQColor(QColorDialog::customColor(i)), 16).toUpper().rightJustified(6, u'0');
    EnvData->ColorsFromDialog(custom);
    return FromQColor(chosen);
}
