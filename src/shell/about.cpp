/*
 * Builds the about dialog with fixed geometry: an icon, the product name, and version and comment
 * labels on a sunken panel, plus an OK button that accepts. The version and rights texts are set
 * by FormShow on every showing, and showEvent also centres the box on its parent and focuses OK.
 * The global AboutBox points at the one box, and the destructor clears it.
 */
#include "about.h"

#include "Envdata.h"
#include "Main.h"
#include "Userfunc_ui.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

TAboutBox* AboutBox = nullptr;

const QString RightsNotice = QStringLiteral("(C) 2024 Mindtessel2 開発チーム");

namespace {

/** A centred label of fixed size at a designed place. */
QLabel* NewLabel(QWidget* parent, const QRect& r)
{
    auto* label = new QLabel(parent);
    label->setGeometry(r);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setProperty("HelpContext", 1);
    // A fixed size keeps the designed label positions inside the box.
    setFixedSize(298, 195);

    auto* panel = new QFrame(this);
    panel->setGeometry(8, 8, 281, 129);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);

    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 16, 32, 32);
    Image1->setPixmap(ProgramIcon().pixmap(32, 32));

    ProductName = NewLabel(panel, QRect(64, 22, 161, 28));
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setText(QStringLiteral("Mindtessel2"));
    QFont title(QStringLiteral("ＭＳ Ｐゴシック"));
    title.setPixelSize(24);
    title.setBold(true);
    ProductName->setFont(title);

    Version = NewLabel(panel, QRect(21, 50, 240, 18));
    Version->setObjectName(QStringLiteral("Version"));
    Comments = NewLabel(panel, QRect(21, 88, 240, 18));
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setWordWrap(true);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(109, 154, 81, 30);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox()
{
    // The pointer is cleared only when it still names this box, so another instance's pointer is
    // left alone.
    if (AboutBox == this) AboutBox = nullptr;
}

void TAboutBox::FormShow()
{
    // The version is read from the running program's file each time the box is shown.
    Version->setText(QStringLiteral("Version ") + GetVersionText(QCoreApplication::applicationFilePath(), false));
    Comments->setText(RightsNotice);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // The texts are filled before the base class shows the box, so the first paint already has
    // them.
    FormShow();
    // Centred on the main window, the OK button focused.
    if (QWidget* owner = parentWidget()) CentreOnOwner(this, owner);
    OKButton->setFocus();
    QDialog::showEvent(event);
}
