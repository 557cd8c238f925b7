#include "ColorDialog.h"

#include "Envdata.h"

#include <QColorDialog>
#include <QStringList>

std::optional<TColor> ExecColorDialog(QWidget* parent, TColor initial)
{
    // The settings keep the custom colours as "ColorA=BBGGRR" lines, as the dialog's list does.
    QStringList custom;
    EnvData->ColorsToDialog(custom);
    const int n = std::min<int>(static_cast<int>(custom.size()), QColorDialog::customCount());
    for (int i = 0; i < n; ++i)
        QColorDialog::setCustomColor(i, ToQColor(static_cast<TColor>(custom[i].mid(7).toUInt(nullptr, 16))));
    const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent);
    // A cancelled dialog changes nothing, its custom colours included.
    if (!chosen.isValid()) return std::nullopt;
    for (int i = 0; i < n; ++i)
        custom[i] = custom[i].left(7) +
                    QString::number(FromQColor(QColorDialog::customColor(i)), 16).toUpper().rightJustified(6, u'0');
    EnvData->ColorsFromDialog(custom);
    return FromQColor(chosen);
}
