#include "Main.h"


#include "BusyScope.h"
#include "ChildWin.h"
#include "CutBuffer.h"
#include "Envdata.h"
#include "FrgGrid.h"
#include "Fragset.h"
#include "Guard.h"
#include "IdleUpdater.h"
#include "AppStyle.h"
#include "MainHooks.h"
#include "Main_titlemenu.h"
#include "MapView.h"
#include "MessageBoxes.h"
#include "PrinterProbe.h"
#include "PropDlg.h"
#include "Userfunc_text.h"
#include "Usr_shell.h"
#include "Usr_wic.h"
#include "fragbuf.h"
#include "inistore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputMethod>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

const QString& ImageExtList()
{
    // Built at the first use: listing the decoders reads the MIME database.
    static const QString list = QStringLiteral(".bmp.jpg.jpeg.jpe.png.gif.tif.wdp.hdp") + GetWicExtensions();
    return list;
}
QPointer<TMapViewer> MapViewer;
QPointer<TFragGrid> FragGrid;

namespace {

constexpr int RefreshIntervalMs = 250;

} // namespace

TMindtesMainForm::TMindtesMainForm(const QStringList& args, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMindtesMainForm"));
    setWindowTitle(QStringLiteral("Mindtessel2"));
    resize(792, 551);
    TAppStyle::Install(); // before the menu bar, the tool bars and the docks ask for their icons
    CreateActions(); // with the main menu
    CreateToolBars();
    CreateDockAndStatusBar();
    CreatePopupMenus();

    IdleUpdater = new TIdleUpdater(this);
    IdleUpdater->Add([this] { ActionList1->UpdateAll(); });
    IdleUpdater->Add([this] { ActionList2->UpdateAll(); });
    TitleMenu = new TTitleMenuHider(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(RefreshIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { RunGuarded([this] { Timer1Timer(); }); });
    // The current document window stays current while a tool window has the focus.
    connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub) mLastChild = sub;
    });

    Action(QStringLiteral("FileExit1"))->OnExecute = [this] { close(); };
    ConnectFileCommands();
    ConnectEditCommands();
    ConnectMenuCommands();
    ConnectOptionCommands();
    ConnectEnabling();
    ConnectLayoutTools();
    CreateToolCommands();
    ConnectSideViews();
    ConnectFindCommands();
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
    CutBuffer = new TFragBuf;

    // A form of the program became active: the views follow the document shown there.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::focusWindowChanged, this, [this] {
            if (EnvData && EnvData->BusyCount <= 0 && Timer1->isActive()) RunGuarded([this] { RefreshViews(true); });
        });
        connect(app, &QGuiApplication::commitDataRequest, this, &TMindtesMainForm::QueryEndSession);
        app->installEventFilter(this);
    }
    mHooks = std::make_unique<TMainDocHooks>(this);
    InstallCanvasHost();
    PopupPoint = QPoint(-1, -1);
}

void TMindtesMainForm::StartAfterFirstScreen()
{
    if (mClosed) return;
    // The printer question runs on a thread of its own (the print server may be slow), and the
    // printer support it loads is not needed for the first screen either.
    mPrinterProbe = new TPrinterProbe([](bool hasPrinter) { EnvData->HasPrinter = hasPrinter; }, this);
    mPrinterProbe->Start();
    EnsurePropertyDialog();
}

void TMindtesMainForm::EnsurePropertyDialog()
{
    // It lives as long as the main window; the about box is made when it is first asked for.
    if (!FrgPropDlg) FrgPropDlg = new TFrgPropDlg(this);
    if (mPropKeysReadFor == FrgPropDlg) return;
    mPropKeysReadFor = FrgPropDlg;
    LoadActionShortCuts(*IniStore, QStringLiteral("ShortCut2"), FrgPropDlg->ActionList1());
}

void TMindtesMainForm::PlaceAtFirstShowing()
{
    if (QInputMethod* im = QGuiApplication::inputMethod(); im && im->isVisible()) im->hide();

    const QSize screen = this->screen() ? this->screen()->availableSize() : QSize(800, 600);
    EnvData->LoadFormPos(QStringLiteral("General"), this, (screen.width() - width()) / 2,
                         (screen.height() - height()) / 2, 800, 600);

    SizeStatusBar();
    statusBar()->setVisible(IniStore->ReadBool(QStringLiteral("StatusBar"), QStringLiteral("Visible"), true));

    EnvData->LoadToolBar(QStringLiteral("Tool1"), ToolBar1);
    EnvData->LoadToolBar(QStringLiteral("Tool2"), ToolBar2);
    EnvData->LoadToolBar(QStringLiteral("Tool3"), ToolBar3);
}

void TMindtesMainForm::FormShow()
{
    // Rows of the group list until it is filled from a document: row g - 1 is group g, row 100 no group.
    GroupListBox->clear();
    for (int g = 1; g <= 100; ++g) GroupListBox->addItem(QStringLiteral("___: グループ%1").arg(g, 2));
    GroupListBox->addItem(QStringLiteral("___: 無所属"));
    GroupListBox->setCurrentRow(0);
    RestoreGroupList();

    // The recent-file items; File1Click gives them captions when the File menu opens.
    if (QMenu* history = Menu(QStringLiteral("FileHistoryItem")); history && history->isEmpty()) {
        for (int tag = 0; tag < 20; ++tag) {
            QAction* item = history->addAction(QString());
            item->setObjectName(QStringLiteral("FileHistory%1").arg(tag));
            item->setVisible(false);
            connect(item, &QAction::triggered, this, [this, tag] { RunGuarded([this, tag] { FileHstItemClick(tag); }); });
        }
    }
    ConnectMenuFilling();

    Action(QStringLiteral("ToolNrm"))->setChecked(true);
    ShowBrushColor();
    LoadShortCutSections();

    OpenStartupDocuments();

    if (MapViewer && IniStore->ReadBool(QStringLiteral("MapViewer"), QStringLiteral("Visible"), true)) MapViewer->show();
    // The fragment list window is made only when it is part of the first screen.
    if (IniStore->ReadBool(QStringLiteral("FragList"), QStringLiteral("Visible"), false)) EnsureFragGrid(*this)->show();

    activateWindow();
    EnvData->BusyCount = 0;
    Timer1->start();
    // The first screen shows the group list's rows, the commands' states and the status counts
    // of the documents just opened (not busy any more, the list takes its rows now).
    UpdateGroupList();
    IdleUpdater->RunNow();
    SettleFirstScreen();
    // Once the window stands: one refresh interval after the first screen.
    QTimer::singleShot(RefreshIntervalMs, this, [this] { RunGuarded([this] { StartAfterFirstScreen(); }); });
}

void TMindtesMainForm::SettleFirstScreen()
{
    // The group list and the document window took their places above. Laid out now, the list
    // measures its rows (as wide as the list) at its final size, and the scroll bars it then
    // needs are there at the first painting rather than asking for another.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    GroupListBox->doItemsLayout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // What the showing set going still marks widgets for painting once more (the tool windows
    // taking the activation and giving it back, widgets shown while the window is on the
    // screen): the window is painted once those have run. A window already on the screen was
    // painted before and is left alone.
    QWindow* window = windowHandle();
    if (!window || window->isExposed()) return;
    setUpdatesEnabled(false);
    QTimer::singleShot(0, this, [this] {
        setUpdatesEnabled(true);
        // All of it is still marked since the showing; only the request to paint is missing.
        repaint();
    });
}

void TMindtesMainForm::OpenStartupDocuments()
{
    if (!mStartupFiles.isEmpty()) {
        // Each name on its own: a failure reports itself and the others still open.
        for (const QString& name : mStartupFiles.split(QLatin1Char('\t')))
            RunGuarded([&] { OpenDocWindow(name); });
    } else if (EnvData->OpenLastFile && !EnvData->LastFile.isEmpty()) {
        RunGuarded([this] { OpenDocWindow(EnvData->LastFile); });
    } else if (!EnvData->HomeWindow.isEmpty()) {
        RunGuarded([this] {
            TMDIChild* home = OpenDocWindow(EnvData->HomeWindow);
            if (home && EnvData->HomWinMaximize) home->parentWidget()->showMaximized();
        });
    }
}

void TMindtesMainForm::FormDestroy()
{
    Timer1->stop();
    if (EnvData) EnvData->BusyCount = 1;
    // The fragment list window (made at its first need) goes before the documents, as the other
    // tool windows do, handing a group list docked in it back while this window is whole.
    if (FragGrid && FragGrid->parentWidget() == this) delete FragGrid.data();
    // The document windows go first: their documents still need the settings object.
    // Each window before its frame, as when it closes, so that nothing meets a half-destroyed frame.
    for (QMdiSubWindow* sub : MdiArea->subWindowList()) {
        delete sub->widget();
        delete sub;
    }
    TMDIChild::SetHost({});
    mHooks.reset();
    StopDropTarget();
    delete CutBuffer;
    CutBuffer = nullptr;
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

void TMindtesMainForm::setVisible(bool visible)
{
    // Placed before Qt lays the window out and shows its parts, so that its first layout (the
    // tool bars' buttons, the status bar) is its final one.
    if (visible && !mPlaced) {
        mPlaced = true;
        RunGuarded([this] { PlaceAtFirstShowing(); });
    }
    QMainWindow::setVisible(visible);
}

void TMindtesMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (mShown) return;
    mShown = true;
    // The rest waits until this window is on the screen: a window manager takes the tool windows
    // as this window's own only when they come after it (else it may put this window over them),
    // and messages about the start-up documents show over it.
    QTimer::singleShot(0, this, [this] {
        RunGuarded([this] { FormShow(); });
        emit FirstShowingEnded();
    });
}

void TMindtesMainForm::closeEvent(QCloseEvent* event)
{
    if (!mClosed && EnvData) {
        // Every document window is asked first; a Cancel keeps every window and the program
        // running, and nothing is written.
        if (!QueryCloseDocuments()) {
            event->ignore();
            return;
        }
        // The active document is the one to open next time, when the settings ask for that;
        // Save all and quit noted it before its windows closed.
        const TFragSet* active = ActiveDoc();
        const QString lastFile = mExitLastFileSet ? mExitLastFile : active ? active->FileName : QString();
        mClosed = true;
        RunGuarded([this, &lastFile] { FormClose(lastFile); });
    }
    QMainWindow::closeEvent(event);
    // The program ends with its main window, whatever tool windows are still open.
    if (event->isAccepted()) QCoreApplication::quit();
}

void TMindtesMainForm::QueryEndSession(QSessionManager& manager)
{
    if (TMDIChild::CommitSessionData(manager, DocWindows())) close();
}

void TMindtesMainForm::ShowHint(const QString& hint)
{
    // Hints wait while the relation-line tool shows its state there; without a document none show.
    const TFragSet* doc = ActiveDoc();
    if (doc && doc->LineMode <= 0) SetStatusText(3, hint);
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
    // Back in the state it had before it was minimised: maximised stays maximised.
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    for (const QString& name : HandOverNames(commandLine)) RunGuarded([&] { OpenDocWindow(name); });
}
