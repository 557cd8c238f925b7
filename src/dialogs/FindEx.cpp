/*
 * Builds and runs the extended search window. The constructor makes the actions, then the
 * controls. Each action, button and grid signal reaches its handler through RunGuarded, and a 200
 * ms timer repeats StartActionUpdate while the window is visible. FormShow runs on each show the
 * program asks for: it reloads placement, fonts, search mode, case switch, target and folder
 * history from IniStore and empties the grid. FormClose runs on every close, Esc included, and
 * stores placement and column widths. StartActionUpdate holds the one rule for when Start and the
 * folder controls are enabled. ObjDirComboBox keeps the folder history, which is written to the
 * settings keys "ObjDir0".."ObjDir19".
 */
#include "FindEx.h"

#include "Envdata.h"
#include "FindExGrid.h"
#include "FindTerm.h"
#include "Guard.h"
#include "Userfunc_draw.h"
#include "inistore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

QPointer<TFindExForm> FindExForm;

namespace {

// One default width for each of the grid's eight columns, used when the settings have no
// "ColWidth<c>" entry.
constexpr int DefaultColWidths[8] = {100, 70, 50, 200, 100, 100, 120, 50};
// Fixed widths of status panels 0 and 1; panel 2 takes the rest of the bar.
constexpr int PanelWidths[2] = {100, 200};

} // namespace

// A function-local static, so one host serves every window made later. A default-constructed host
// has empty functions, which StartActionUpdate treats as "no open documents".
TFindExForm::THost& TFindExForm::Host()
{
    static THost host;
    return host;
}

// Replaces the whole host, every function at once.
void TFindExForm::SetHost(THost host) { Host() = std::move(host); }

TFindExForm::TFindExForm(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    KeepAboveOwner(this, parent);
    setObjectName(QStringLiteral("TFindExForm"));
    setWindowTitle(QStringLiteral("拡張検索"));
    setMinimumSize(460, 200);
    // Actions come first: BuildControls copies StartAction's text to the Start button and puts the
    // list actions into the grid's menu.
    BuildActions();
    BuildControls();
    // The default chooser opens the folder dialog at the folder now typed; a cancel gives an empty
    // string, which RefDirBtnClick ignores.
    ChooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("検索対象のフォルダ"), start);
    };

    // The enabling runs at idle time while the window is shown, and at once after each edit.
    auto* idle = new QTimer(this);
    idle->setInterval(200);
    connect(idle, &QTimer::timeout, this, [this] {
        if (isVisible()) RunGuarded([this] { StartActionUpdate(); });
    });
    idle->start();
}

TFindExForm::~TFindExForm() = default;

void TFindExForm::BuildActions()
{
    // Each action is owned by the form and calls its member handler through a pointer-to-member,
    // wrapped in RunGuarded like every other entry point here.
    auto make = [this](const char* name, const QString& caption, void (TFindExForm::*handler)()) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
        return action;
    };
    StartAction = make("StartAction", QStringLiteral("開始"), &TFindExForm::StartActionExecute);
    CopyListAction = make("CopyListAction", QStringLiteral("リストの断片をコピー(&C)"), &TFindExForm::CopyListActionExecute);
    ClrListAction = make("ClrListAction", QStringLiteral("リストをクリア(&L)"), &TFindExForm::ClrListActionExecute);
    CopyAnchorAction = make("CopyAnchorAction", QStringLiteral("ファイル名#ID番号をコピー(&I)"), &TFindExForm::CopyAnchorActionExecute);
    PropertyAction = make("PropertyAction", QStringLiteral("プロパティ(&R)..."), &TFindExForm::PropertyActionExecute);
    JumpAction = make("JumpAction", QStringLiteral("ジャンプ(&J)"), &TFindExForm::JumpActionExecute);

    // Esc hides the window, as its invisible cancel button does.
    auto* hide = new QAction(this);
    hide->setShortcut(QKeySequence(Qt::Key_Escape));
    // WindowShortcut: Esc works wherever the focus is inside this window. close() goes through
    // closeEvent, so FormClose still saves the placement.
    hide->setShortcutContext(Qt::WindowShortcut);
    connect(hide, &QAction::triggered, this, &QWidget::close);
    addAction(hide);
}

void TFindExForm::BuildControls()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    // Editable boxes get the typed-text behaviour and a 20-item drop-down; the others stay plain
    // pick lists.
    auto combo = [panel](const char* name, bool editable) {
        auto* box = new QComboBox(panel);
        box->setObjectName(QLatin1String(name));
        if (editable) {
            MakeTypedTextBox(box);
            box->setMaxVisibleItems(20);
        }
        return box;
    };
    auto* label2 = new QLabel(QStringLiteral("検索語(&S)"), panel);
    FindComboBox = combo("FindComboBox", true);
    FindComboBox->lineEdit()->setMaxLength(80);
    FindComboBox->setMinimumWidth(179);
    label2->setBuddy(FindComboBox);
    FindModeComboBox = combo("FindModeComboBox", false);
    // Mode index 4 is the pattern mode: StartActionUpdate compiles the term only there and shows
    // the snippet menu's pattern item only there.
    FindModeComboBox->addItems(SearchModeItems());
    CaseChkBox = new QCheckBox(QStringLiteral("大小文字区別(&C)"), panel);
    CaseChkBox->setObjectName(QStringLiteral("CaseChkBox"));
    auto* label1 = new QLabel(QStringLiteral("対象(&O)"), panel);
    ObjModeComboBox = combo("ObjModeComboBox", false);
    ObjModeComboBox->addItems({QStringLiteral("開いているファイル"), QStringLiteral("フォルダ内のファイル"),
                               QStringLiteral("フォルダ下のファイル")});
    label1->setBuddy(ObjModeComboBox);
    ExeModeComboBox = combo("ExeModeComboBox", false);
    ExeModeComboBox->addItems({QStringLiteral("新規検索"), QStringLiteral("追加検索"), QStringLiteral("絞り込み")});
    auto* label3 = new QLabel(QStringLiteral("フォルダ(&D)"), panel);
    ObjDirComboBox = combo("ObjDirComboBox", true);
    label3->setBuddy(ObjDirComboBox);
    RefDirBtn = new QPushButton(QStringLiteral("..."), panel);
    RefDirBtn->setObjectName(QStringLiteral("RefDirBtn"));
    RefDirBtn->setFixedWidth(32);
    connect(RefDirBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { RefDirBtnClick(); }); });
    // The button mirrors StartAction: a click triggers the action, and every change of the action
    // copies its enabled state back to the button.
    StartBtn = new QPushButton(StartAction->text(), panel);
    StartBtn->setObjectName(QStringLiteral("StartBtn"));
    StartBtn->setDefault(true);
    StartBtn->setAutoDefault(true);
    connect(StartBtn, &QPushButton::clicked, StartAction, &QAction::trigger);
    connect(StartAction, &QAction::changed, StartBtn, [this] { StartBtn->setEnabled(StartAction->isEnabled()); });

    for (QLabel* l : {label1, label2, label3}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Row 0 holds term, mode and case switch; row 1 holds target, run kind and Start; row 2 holds
    // the folder box across columns 1–3 with the browse button in column 4.
    grid->addWidget(label2, 0, 0);
    grid->addWidget(FindComboBox, 0, 1);
    grid->addWidget(FindModeComboBox, 0, 2);
    grid->addWidget(CaseChkBox, 0, 3, 1, 2);
    grid->addWidget(label1, 1, 0);
    grid->addWidget(ObjModeComboBox, 1, 1);
    grid->addWidget(ExeModeComboBox, 1, 2);
    grid->addWidget(StartBtn, 1, 3, 1, 2);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(ObjDirComboBox, 2, 1, 1, 3);
    grid->addWidget(RefDirBtn, 2, 4);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    setTabOrder(FindComboBox, FindModeComboBox);
    setTabOrder(FindModeComboBox, CaseChkBox);
    setTabOrder(CaseChkBox, ObjModeComboBox);
    setTabOrder(ObjModeComboBox, ExeModeComboBox);
    setTabOrder(ExeModeComboBox, StartBtn);
    setTabOrder(StartBtn, ObjDirComboBox);
    setTabOrder(ObjDirComboBox, RefDirBtn);

    TermMenu = new TTermBoxMenu(FindComboBox, this);

    ResultGrid = new QTableView(this);
    ResultGrid->setObjectName(QStringLiteral("ResultGrid"));
    ResultModel = new TResultModel(ResultGrid);
    ResultGrid->setModel(ResultModel);
    ResultGrid->setItemDelegate(new TResultDelegate(ResultGrid));
    ResultGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ResultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultGrid->setWordWrap(false);
    ResultGrid->verticalHeader()->hide();
    ResultGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ResultGrid->horizontalHeader()->setHighlightSections(false);
    ResultGrid->horizontalHeader()->setStretchLastSection(false);
    ResultGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees Enter before the table does, and eventFilter consumes it so the grid never
    // moves its current row on Enter.
    ResultGrid->installEventFilter(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(CopyListAction);
    PopupMenu1->addAction(ClrListAction);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(JumpAction);
    PopupMenu1->addAction(CopyAnchorAction);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(PropertyAction);
    // Menu items are enabled when the menu opens: the list commands need listed results, and the
    // row commands need the current row's fragment to be the selected one in the active document.
    connect(ResultGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const bool listed = !Results.IsEmpty();
        CopyListAction->setEnabled(listed);
        ClrListAction->setEnabled(listed);
        const bool current = ResultIsCurrent();
        for (QAction* a : {CopyAnchorAction, PropertyAction, JumpAction}) a->setEnabled(current);
        PopupMenu1->exec(ResultGrid->viewport()->mapToGlobal(at));
    });
    // A click, or a move of the current row by the keyboard, opens the row's result.
    connect(ResultGrid, &QTableView::clicked, this, [this] { RunGuarded([this] { ResultGridClick(); }); });
    // A mouse press already changes the current row, and the clicked signal follows on release;
    // the button test keeps a click from opening the result twice. mFilling keeps row changes made
    // while the grid is filled from counting as clicks.
    connect(ResultGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!mFilling && QGuiApplication::mouseButtons() == Qt::NoButton) RunGuarded([this] { ResultGridClick(); });
    });
    connect(ResultGrid, &QTableView::doubleClicked, this, [this] { RunGuarded([this] { ResultGridDblClick(); }); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    // Three labels: panels 0 and 1 at fixed widths, panel 2 with stretch 1 so it takes the
    // remaining space.
    for (int p = 0; p < 3; ++p) {
        mPanels[static_cast<size_t>(p)] = new QLabel(StatusBar1);
        if (p < 2) mPanels[static_cast<size_t>(p)]->setFixedWidth(PanelWidths[p]);
        StatusBar1->addWidget(mPanels[static_cast<size_t>(p)], p == 2 ? 1 : 0);
    }
    ProgressBar = new QProgressBar(StatusBar1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The bar shows a percentage, 0 to 100, and starts hidden.
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    // A change of what to search clears the report of the last run.
    for (QComboBox* box : {FindModeComboBox, ObjModeComboBox, ExeModeComboBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { ClearStatusMsg(); StartActionUpdate(); });
    // Edits to the term or folder text also clear the report and recompute the enabling at once,
    // without waiting for the timer.
    for (QComboBox* box : {FindComboBox, ObjDirComboBox}) {
        connect(box, &QComboBox::editTextChanged, this, [this] { ClearStatusMsg(); StartActionUpdate(); });
        // Enter in a text box presses the default button, as in a dialog.
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] {
            // The enabling is recomputed before the test, so Enter cannot start a run that the
            // latest text no longer allows.
            StartActionUpdate();
            if (StartAction->isEnabled()) StartAction->trigger();
        });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    // Only the grid stretches when the window is resized; the control panel and status bar keep
    // their height.
    layout->addWidget(ResultGrid, 1);
    layout->addWidget(StatusBar1);
}

QString TFindExForm::StatusText(int panel) const
{
    // A panel index outside 0..2 reads as empty; SetStatusText ignores such an index.
    return panel >= 0 && panel < 3 ? mPanels[static_cast<size_t>(panel)]->text() : QString();
}

void TFindExForm::SetStatusText(int panel, const QString& text)
{
    if (panel >= 0 && panel < 3) mPanels[static_cast<size_t>(panel)]->setText(text);
}

void TFindExForm::ClearStatusMsg()
{
    for (QLabel* panel : mPanels) panel->clear();
}

void TFindExForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Skipping them keeps the settings from reloading and the grid from emptying at such times.
    if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
}

void TFindExForm::closeEvent(QCloseEvent* event)
{
    // FormClose runs before the base handler accepts the close, so the placement is saved while
    // the window is still laid out.
    RunGuarded([this] { FormClose(); });
    QWidget::closeEvent(event);
}

bool TFindExForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ResultGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            RunGuarded([this, key] { ResultGridKeyDown(key->key(), key->modifiers()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFindExForm::FormShow()
{
    // The default placement centres a 600×400 window. On a 1920×1080 available area it starts at
    // left 660, top 340; with no screen a 1024×768 area is assumed.
    const QSize screen = this->screen() ? this->screen()->availableSize() : QSize(1024, 768);
    EnvData->LoadFormPos(SecFindEx, this, (screen.width() - 600) / 2, (screen.height() - 400) / 2, 600, 400);

    const QFont statusFont = EnvData->Fonts[fnStatusBar].ToQFont();
    StatusBar1->setFont(statusFont);
    for (QLabel* panel : mPanels) panel->setFont(statusFont);
    ProgressBar->hide();

    LoadTermBoxFromHistory(FindComboBox);
    const int mode = IniStore->ReadInteger(SecFindEx, QStringLiteral("FindMode"), 0);
    // A stored mode outside 0..4 leaves no mode selected (-1), which keeps Start disabled until
    // one is chosen.
    FindModeComboBox->setCurrentIndex(mode >= 0 && mode < 5 ? mode : -1);
    ApplySearchMode(FindModeComboBox->currentIndex());
    CaseChkBox->setChecked(IniStore->ReadBool(SecFindEx, QStringLiteral("CaseSw"), false));
    // The delegate's highlighting reads SearchCase, so it must follow the restored switch at once.
    EnvData->SearchCase = CaseChkBox->isChecked();
    const int target = IniStore->ReadInteger(SecFindEx, QStringLiteral("ObjMode"), 0);
    ObjModeComboBox->setCurrentIndex(target >= 0 && target < 3 ? target : -1);
    // The run kind is not restored: each show starts on "new search".
    ExeModeComboBox->setCurrentIndex(0);

    ObjDirComboBox->clear();
    // The folder history is read until the first empty entry, at most 20. The folder text is set
    // to the newest entry, or to empty when there is none.
    for (int i = 0; i < 20; ++i) {
        const QString dir = IniStore->ReadString(SecFindEx, QStringLiteral("ObjDir%1").arg(i), QString());
        if (dir.isEmpty()) break;
        ObjDirComboBox->addItem(dir);
    }
    ObjDirComboBox->setEditText(ObjDirComboBox->count() > 0 ? ObjDirComboBox->itemText(0) : QString());

    // The grid starts empty; the results listed before stay for add and narrow runs and the list commands.
    QPalette palette = ResultGrid->palette();
    palette.setColor(QPalette::Base, ToQColor(EnvData->FindExListBG));
    palette.setColor(QPalette::Text, ToQColor(EnvData->FindExListFG));
    ResultGrid->setPalette(palette);
    const TFont& font = EnvData->Fonts[fnFindEx];
    ResultGrid->setFont(font.ToQFont());
    // The row height comes from the list font and the inter-line setting plus 12, given to
    // FontLineHeightPct.
    ResultGrid->verticalHeader()->setDefaultSectionSize(FontLineHeightPct(font, EnvData->FindExInterLine + 12));
    // After Reset the model still reports one blank row, because rowCount never returns less than
    // 1.
    ResultModel->Reset();
    for (int c = 0; c < 8; ++c)
        ResultGrid->setColumnWidth(c, IniStore->ReadInteger(SecFindEx, QStringLiteral("ColWidth%1").arg(c), DefaultColWidths[c]));
    ClearStatusMsg();
    FindComboBox->setFocus();
    // Runs last, once every box holds its restored value, so the first enabling matches the shown
    // settings.
    StartActionUpdate();
}

void TFindExForm::FormClose()
{
    EnvData->SaveFormPos(SecFindEx, this);
    // Only placement and the eight column widths are written here. The mode, case and target
    // entries are read in FormShow but are not written by FormClose.
    for (int c = 0; c < 8; ++c)
        IniStore->WriteInteger(SecFindEx, QStringLiteral("ColWidth%1").arg(c), ResultGrid->columnWidth(c));
}

void TFindExForm::StartActionUpdate()
{
    const int run = ExeModeComboBox->currentIndex();
    const int target = ObjModeComboBox->currentIndex();
    // The folder controls are live only for targets 1 and 2 outside a narrow run. A narrow run
    // works on the listed results and needs no folder.
    const bool folderOn = run != 2 && (target == 1 || target == 2);
    ObjDirComboBox->setEnabled(folderOn);
    RefDirBtn->setEnabled(folderOn);

    bool invalid = false;
    // A term is always needed, and a folder text is needed only when the folder controls are live.
    // For example, target 1 with run kind 0 and an empty folder box disables Start.
    bool enable = !FindComboBox->currentText().isEmpty() && !(folderOn && ObjDirComboBox->currentText().isEmpty());
    if (enable && FindModeComboBox->currentIndex() == 4) {
        // The pattern is checked as it will run: trimmed.
        invalid = !PatternRuns(FindComboBox->currentText());
        enable = !invalid;
    }
    // A narrow run with nothing listed, open-document searching with no host or no open document,
    // and any box with no selection each disable Start.
    if (run == 2 && Results.IsEmpty()) enable = false;
    if (target == 0 && (!Host().OpenDocs || Host().OpenDocs().isEmpty())) enable = false;
    if (target < 0 || run < 0 || FindModeComboBox->currentIndex() < 0) enable = false;
    SetTermBoxInvalid(FindComboBox, invalid);
    StartAction->setEnabled(enable);
    TermMenu->UpdateActions();
    // The snippet menu offers its pattern item only in pattern mode.
    TermMenu->RegExpItemAction->setVisible(FindModeComboBox->currentIndex() == 4);
}

void TFindExForm::RefDirBtnClick()
{
    const QString chosen = ChooseFolder ? ChooseFolder(ObjDirComboBox->currentText()) : QString();
    // A cancelled dialog returns empty and leaves the typed folder as it was.
    if (!chosen.isEmpty()) ObjDirComboBox->setEditText(chosen);
}

void TFindExForm::SaveFolderHistory()
{
    // All 20 keys are written, unused ones as empty strings. Stale entries are cleared, and
    // FormShow's reading stops at the first empty one.
    for (int i = 0; i < 20; ++i)
        IniStore->WriteString(SecFindEx, QStringLiteral("ObjDir%1").arg(i),
                              i < ObjDirComboBox->count() ? ObjDirComboBox->itemText(i) : QString());
}

void TFindExForm::PutFolderOnTop(const QString& folder)
{
    // Folders compare as the file system does: exactly.
    const int at = ObjDirComboBox->findText(folder, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // Three cases. At index 0 nothing moves; at a later index the entry is removed and put on top,
    // so [A, B, C] with C gives [C, A, B]; when absent it is inserted on top. The box is not
    // trimmed here; only the first 20 entries are ever saved.
    if (at != 0) {
        if (at > 0) ObjDirComboBox->removeItem(at);
        ObjDirComboBox->insertItem(0, folder);
    }
    ObjDirComboBox->setCurrentIndex(0);
    // The folder text is set after the index change so the box shows the folder exactly as given.
    ObjDirComboBox->setEditText(folder);
}
