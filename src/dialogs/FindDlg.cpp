/*
 * A modal find dialog with a search term box, a mode list and two switches, kept as one shared
 * instance that ExecuteFindDlg creates on first use and then reuses. Execute runs FormShow, then
 * the modal loop, then FormClose: FormShow loads the position, the switches and the mode from the
 * settings and EnvData, and FormClose writes them back. The start action ends the dialog and
 * commits the term. An edit, a mode change or a 200 ms idle tick re-checks the term and enables or
 * disables the action.
 */
#include "FindDlg.h"

#include "Envdata.h"
#include "FindTerm.h"
#include "Guard.h"
#include "inistore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// The one shared dialog. It is created by ExecuteFindDlg and cleared again by the destructor.
TFindSetDlg* FindSetDlg = nullptr;

namespace {

const QString SecGeneral = QStringLiteral("General");
const QString SecFindDlg = QStringLiteral("FindDlg");

} // namespace

TFindSetDlg::TFindSetDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFindSetDlg"));
    setWindowTitle(QStringLiteral("検索"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(QStringLiteral("検索語(&S)"), this);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FindComboBox = new QComboBox(this);
    FindComboBox->setObjectName(QStringLiteral("FindComboBox"));
    MakeTypedTextBox(FindComboBox);
    FindComboBox->setMaxVisibleItems(20);
    FindComboBox->lineEdit()->setMaxLength(80);
    FindComboBox->setMinimumWidth(270);
    Label1->setBuddy(FindComboBox);
    FindModeComboBox = new QComboBox(this);
    FindModeComboBox->setObjectName(QStringLiteral("FindModeComboBox"));
    FindModeComboBox->addItems(SearchModeItems());
    FindModeComboBox->setMinimumWidth(176);
    CaseChkBox = new QCheckBox(QStringLiteral("大小文字区別(&C)"), this);
    CaseChkBox->setObjectName(QStringLiteral("CaseChkBox"));
    FlUpCheckBox = new QCheckBox(QStringLiteral("断片リストで先頭に集める(&T)"), this);
    FlUpCheckBox->setObjectName(QStringLiteral("FlUpCheckBox"));

    StartAction = new QAction(QStringLiteral("開始"), this);
    StartAction->setObjectName(QStringLiteral("StartAction"));
    // The button only triggers this action, so every start path goes through StartActionExecute
    // under RunGuarded.
    connect(StartAction, &QAction::triggered, this, [this] { RunGuarded([this] { StartActionExecute(); }); });
    OKBtn = new QPushButton(StartAction->text(), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    connect(OKBtn, &QPushButton::clicked, StartAction, &QAction::trigger);
    // Keeps the button's enabled state equal to the action's, so disabling the action also
    // disables the button.
    connect(StartAction, &QAction::changed, OKBtn, [this] { OKBtn->setEnabled(StartAction->isEnabled()); });

    TermMenu = new TTermBoxMenu(FindComboBox, this);
    // The snippet submenu is always offered in this dialog.
    TermMenu->RegExpItemAction->setVisible(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(FindComboBox, 0, 1, 1, 2);
    grid->addWidget(FindModeComboBox, 1, 1);
    grid->addWidget(CaseChkBox, 1, 2);
    grid->addWidget(FlUpCheckBox, 2, 1);
    grid->addWidget(OKBtn, 2, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    setTabOrder(FindComboBox, FindModeComboBox);
    setTabOrder(FindModeComboBox, CaseChkBox);
    setTabOrder(CaseChkBox, FlUpCheckBox);
    setTabOrder(FlUpCheckBox, OKBtn);

    // The enabling follows every edit at once and otherwise the idle time of the shown dialog.
    connect(FindComboBox, &QComboBox::editTextChanged, this, [this] { StartActionUpdate(); });
    connect(FindModeComboBox, &QComboBox::currentIndexChanged, this, [this] { StartActionUpdate(); });
    auto* idle = new QTimer(this);
    idle->setInterval(200);
    // The timer keeps running while the dialog is hidden; the check inside skips the work then.
    connect(idle, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            StartActionUpdate();
            TermMenu->UpdateActions();
        }
    });
    idle->start();
    // A dialog border: the size is the layout's, never read from the settings.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TFindSetDlg::~TFindSetDlg()
{
    // Clearing the pointer makes the next ExecuteFindDlg build a new dialog instead of using a
    // deleted one.
    if (FindSetDlg == this) FindSetDlg = nullptr;
}

int TFindSetDlg::Execute()
{
    FormShow();
    const int result = exec();
    RunGuarded([this] { FormClose(); });
    // Only done(1) counts as started. A closed window (exec gives 0) and done(2) both give 2.
    return result == 1 ? 1 : 2;
}

void TFindSetDlg::FormShow()
{
    const QPoint main = OwnerPlace(EnvData->Owner);
    EnvData->LoadFormPos(SecFindDlg, this, main.x() + 120, main.y() + 120, 0, 0);
    CaseChkBox->setChecked(IniStore->ReadBool(SecGeneral, QStringLiteral("FindCaseSw"), false));
    FlUpCheckBox->setChecked(IniStore->ReadBool(SecGeneral, QStringLiteral("FindFupSw"), false));
    // The switches are copied into EnvData at once, so they hold even before the dialog closes.
    EnvData->SearchCase = CaseChkBox->isChecked();
    EnvData->SearchHitsTop = FlUpCheckBox->isChecked();
    const int mode = EnvData->FindMode;
    // A stored mode outside the list, such as 9 with fewer items or -1, leaves no item selected.
    // ApplySearchMode then receives -1.
    FindModeComboBox->setCurrentIndex(mode >= 0 && mode < FindModeComboBox->count() ? mode : -1);
    ApplySearchMode(FindModeComboBox->currentIndex());
    LoadTermBoxFromHistory(FindComboBox);
    FindComboBox->lineEdit()->selectAll();
    FindComboBox->setFocus();
    StartActionUpdate();
}

void TFindSetDlg::FormClose()
{
    // FormClose runs on every close, a cancelled one too, so the switches and the mode are saved
    // either way.
    EnvData->SaveFormPos(SecFindDlg, this);
    IniStore->WriteBool(SecGeneral, QStringLiteral("FindCaseSw"), CaseChkBox->isChecked());
    IniStore->WriteBool(SecGeneral, QStringLiteral("FindFupSw"), FlUpCheckBox->isChecked());
    EnvData->SearchCase = CaseChkBox->isChecked();
    EnvData->SearchHitsTop = FlUpCheckBox->isChecked();
    EnvData->FindMode = FindModeComboBox->currentIndex();
    ApplySearchMode(FindModeComboBox->currentIndex());
}

void TFindSetDlg::StartActionExecute()
{
    // An empty term ends the dialog as not started, and nothing goes into the history.
    if (FindComboBox->currentText().isEmpty()) {
        done(2);
        return;
    }
    // The term is committed before done so that it is already in the history when Execute returns.
    CommitTermBox(FindComboBox);
    done(1);
}

void TFindSetDlg::StartActionUpdate()
{
    // The pattern is checked as it will run: trimmed.
    const bool invalid = FindModeComboBox->currentIndex() == 4 && !PatternRuns(FindComboBox->currentText());
    SetTermBoxInvalid(FindComboBox, invalid);
    StartAction->setEnabled(!invalid);
}

int ExecuteFindDlg(QWidget* parent)
{
    // Only the parent of the first call is used; later calls reuse the existing dialog and its
    // parent.
    if (!FindSetDlg) FindSetDlg = new TFindSetDlg(parent);
    return FindSetDlg->Execute();
}
