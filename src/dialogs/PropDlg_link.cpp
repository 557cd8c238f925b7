// The link box's two buttons: the file chooser and the link-information menu.
#include "PropDlg.h"

#include "Envdata.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Guard.h"
#include "LinkInfo.h"
#include "PropMemo.h"
#include "inistore.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

// Each menu action stores its item number in its data, separators included, so PopupMenu1Popup can
// read every action back; the handlers run inside RunGuarded.
void TFrgPropDlg::BuildLinkMenu()
{
    for (const TLinkInfoMenuItem& entry : LinkInfoMenuItems()) {
        QAction* action = entry.Item == TLinkInfoItem::Separator ? PopupMenu1->addSeparator()
                                                                 : PopupMenu1->addAction(QString::fromUtf16(entry.Caption));
        action->setObjectName(QString::fromUtf16(entry.Name));
        action->setData(static_cast<int>(entry.Item));
        if (entry.Item == TLinkInfoItem::Separator) continue;
        connect(action, &QAction::triggered, this, [this, item = entry.Item] {
            RunGuarded([this, item] { LinkInfoItemClick(static_cast<int>(item)); });
        });
    }
    // Visibility is worked out again at every opening, so the items always match the link box's
    // current text.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
}

void TFrgPropDlg::PopupMenu1Popup()
{
    // Without a document an empty file name is passed, and the item list rests on the link text
    // alone.
    const QList<TLinkInfoItem> shown = LinkInfoShownItems(LinkNameEdit->text(), Doc ? Doc->FileName : QString());
    for (QAction* action : PopupMenu1->actions())
        action->setVisible(shown.contains(static_cast<TLinkInfoItem>(action->data().toInt())));
}

void TFrgPropDlg::LinkInfoItemClick(int item)
{
    // When LinkInfoText gives nothing the memo stays unchanged.
    const std::optional<QString> text =
        LinkInfoText(static_cast<TLinkInfoItem>(item), LinkNameEdit->text(), Doc ? Doc->FileName : QString());
    if (text) InsertMemoText(*text);
}

void TFrgPropDlg::GetLnkInfActionExecute()
{
    // The menu opens just inside the button's top-left corner.
    PopupMenu1->popup(LnkExBtn->mapToGlobal(QPoint(8, 8)));
}

void TFrgPropDlg::RefLinkActionExecute()
{
    const bool image = Kind == fkImage;
    const QString section = QStringLiteral("General");
    const QString key = QString::fromUtf16(image ? FrgPropDlgImageDirKey : FrgPropDlgLinkDirKey);
    QFileDialog chooser(this, image ? QStringLiteral("画像の指定") : QStringLiteral("リンク先の指定"),
                        IniStore->ReadString(section, key, QString()));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = QtNameFilters(image ? ImageChooserFilters() : LinkChooserFilters());
    chooser.setNameFilters(filters);
    // A reference, so the filter chosen below is remembered in the member of this chooser kind;
    // for images ImageFilterIndexFor may first pick an index from the link's text.
    int& index = image ? mImageFilterIndex : mLinkFilterIndex;
    if (image) index = ImageFilterIndexFor(LinkNameEdit->text(), index);
    // An index outside 1..filters.size() leaves the chooser's own first filter selected.
    if (index >= 1 && index <= filters.size()) chooser.selectNameFilter(filters[index - 1]);
    // Cancel, or no file picked, changes neither the link, the stored folder nor the remembered
    // index.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    // A filter not found gives indexOf -1, so index becomes 0 and the next opening falls back to
    // the default filter.
    index = static_cast<int>(filters.indexOf(chooser.selectedNameFilter())) + 1;
    LinkChosen(chooser.selectedFiles().first(), image);
}

void TFrgPropDlg::LinkChosen(const QString& file, bool image)
{
    LinkNameEdit->setText(LinkForEdit(file));
    // The folder goes under the same key that RefLinkActionExecute reads, so the next chooser
    // opens there.
    IniStore->WriteString(QStringLiteral("General"),
                          QString::fromUtf16(image ? FrgPropDlgImageDirKey : FrgPropDlgLinkDirKey),
                          ChosenFileFolder(file));
    // The box is only ever ticked here, never cleared.
    if (image && ImageChoiceIsTransparent(LinkNameEdit->text())) TrnsChkBox->setChecked(true);
}
