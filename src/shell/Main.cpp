#include "Main.h"

#include "Envdata.h"
#include "Guard.h"
#include "IdleUpdater.h"
#include "Userfunc_text.h"
#include "Usr_shell.h"
#include "inistore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>

TMindtesMainForm::TMindtesMainForm(const QStringList& args, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMindtesMainForm"));
    setWindowTitle(QStringLiteral("Mindtessel2"));
    resize(792, 551);
    CreateActions(); // with the main menu
    CreateToolBars();
    CreateDockAndStatusBar();
    CreatePopupMenus();

    IdleUpdater = new TIdleUpdater(this);
    IdleUpdater->Add([this] { ActionList1->UpdateAll(); });
    IdleUpdater->Add([this] { ActionList2->UpdateAll(); });

    Action(QStringLiteral("FileExit1"))->OnExecute = [this] { close(); };
    FormCreate(args);
}

TMindtesMainForm::~TMindtesMainForm() { FormDestroy(); }

void TMindtesMainForm::FormCreate(const QStringList& args)
{
    StartDropTarget(this);

    // Documents to open at the first showing: every argument up to the first empty one that is
    // not a switch; "-I" names the settings file (DefaultIniPath reads it).
    mStartupFiles.clear();
    for (const QString& arg : args) {
        if (arg.isEmpty()) break;
        const QString a = TrimControl(arg);
        if (a.startsWith(QLatin1Char('-'))) continue;
        if (!mStartupFiles.isEmpty()) mStartupFiles += QLatin1Char('\t');
        mStartupFiles += a;
    }
    IniStore = new TIniStore(DefaultIniPath(args));
    EnvData = new TEnvData(this);
    PopupPoint = QPoint(-1, -1);
}

void TMindtesMainForm::FormShow()
{
    const QSize screen = this->screen() ? this->screen()->availableSize() : QSize(800, 600);
    EnvData->LoadFormPos(QStringLiteral("General"), this, (screen.width() - width()) / 2,
                         (screen.height() - height()) / 2, 800, 600);

    const QFontMetrics metrics(statusBar()->font());
    const char16_t* samples[] = {u"00/00 ", u"断片数=1000  /選択中=1000 ", u"x:99999,y:99999 (100%,100%) "};
    for (int p = 0; p < 3; ++p) mStatusPanels[p]->setFixedWidth(metrics.horizontalAdvance(QString::fromUtf16(samples[p])) + 8);
    statusBar()->setVisible(IniStore->ReadBool(QStringLiteral("StatusBar"), QStringLiteral("Visible"), true));

    EnvData->LoadToolBar(QStringLiteral("Tool1"), ToolBar1);
    EnvData->LoadToolBar(QStringLiteral("Tool2"), ToolBar2);
    EnvData->LoadToolBar(QStringLiteral("Tool3"), ToolBar3);

    Action(QStringLiteral("ToolNrm"))->setChecked(true);
    ActionList1->LoadShortCuts(*IniStore, QStringLiteral("ShortCut"));

    EnvData->BusyCount = 0;
    IdleUpdater->Request();
}

void TMindtesMainForm::FormDestroy()
{
    StopDropTarget();
    delete EnvData;
    EnvData = nullptr;
    // The settings store is freed without writing; the file is written at shut-down only.
    delete IniStore;
    IniStore = nullptr;
}

bool TMindtesMainForm::event(QEvent* event)
{
    if (event->type() == DropNoticeEvent) {
        RunGuarded([this] { DropReceived(); });
        return true;
    }
    if (event->type() == QEvent::StatusTip) {
        // Hints go to panel 3 rather than over the whole status bar.
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMindtesMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (mShown) return;
    mShown = true;
    RunGuarded([this] { FormShow(); });
}

void TMindtesMainForm::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // The program ends with its main window, whatever tool windows are still open.
    if (event->isAccepted()) QCoreApplication::quit();
}

void TMindtesMainForm::ShowHint(const QString& hint) { SetStatusText(3, hint); }

void TMindtesMainForm::DropReceived()
{
    // The dropped items are opened or made into fragments with the document window.
    if (DropItems) DropItems->clear();
}

QStringList TMindtesMainForm::HandOverNames(const QString& commandLine)
{
    QStringList names;
    for (const QString& arg : SplitArgs(commandLine))
        if (!arg.startsWith(QLatin1Char('-'))) names.append(arg);
    return names;
}

void TMindtesMainForm::WMCopyData(const QString& commandLine)
{
    // The second instance cannot raise another program's window; the receiver does it.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    for (const QString& name : HandOverNames(commandLine)) OpenDocWindow(name);
}

QWidget* TMindtesMainForm::OpenDocWindow(const QString& fileName)
{
    Q_UNUSED(fileName);
    return nullptr;
}
