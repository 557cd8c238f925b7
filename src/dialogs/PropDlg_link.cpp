// The link box's two buttons: the file chooser and the link-information menu.
#include "PropDlg.h"

#include "Envdata.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Userfunc_link.h"
#include "inistore.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

void TFrgPropDlg::RefLinkActionExecute()
{
    const bool image = Kind == fkImage;
    const QString key = image ? QStringLiteral("FrgPropDlgImageDir") : QStringLiteral("FrgPropDlgLinkDir");
    const QString dir = IniStore->ReadString(QStringLiteral("General"), key, QString());
    const QString filter = image ? QStringLiteral("画像 (*.bmp *.jpg *.jpe *.jpeg *.png *.gif *.wmf *.emf *.ico *.mp3)")
                                 : QStringLiteral("データファイル(*.MTD) (*.MTD);;テキスト (*.txt);;HTML文書 (*.htm*);;その他 (*.*) (*)");
    const QString file = QFileDialog::getOpenFileName(this, image ? QStringLiteral("画像の指定") : QStringLiteral("リンク先の指定"),
                                                      dir, filter);
    if (file.isEmpty()) return;
    LinkNameEdit->setText(LinkForEdit(file));
    IniStore->WriteString(QStringLiteral("General"), key, QFileInfo(file).absolutePath());
}

void TFrgPropDlg::GetLnkInfActionExecute()
{
    if (PopupMenu1->isEmpty()) return;
    PopupMenu1->popup(LnkExBtn->mapToGlobal(QPoint(8, 8)));
}
