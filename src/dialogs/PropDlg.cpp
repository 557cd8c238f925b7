/*
 * Runs the fragment property dialog. The constructor builds one QAction per command, and the
 * buttons and kind radio buttons only mirror and trigger those actions. Prepare copies a request
 * into the dialog's fields and loads the controls, and done() always passes through FormClose,
 * which resets the request flags. A 100 ms idle timer reruns the enabling rules and the
 * kind-dependent layout while the dialog is visible. An event filter on every child routes dialog
 * keys, file drops and the memo's input method, and ExecutePropDlg keeps one shared instance.
 */
#include "PropDlg.h"

#include "ColorChooser.h"
#include "Envdata.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "Guard.h"
#include "PropMemo.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "UpDownButtons.h"
#include "inistore.h"
#include "Userfunc_link.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// The shared instance: ExecutePropDlg creates it on first use, and the destructor sets it back to
// null so the next call builds a new one.
TFrgPropDlg* FrgPropDlg = nullptr;

namespace {

// The enabled state of a button follows its action; a click runs the action.
void BindButton(QAbstractButton* button, QAction* action)
{
    // The tooltip is copied once, but the enabled state is copied now and again on every change of
    // the action. A click only triggers the action, so the handler runs through the action's
    // RunGuarded wrapper.
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}

// A number edit narrowed to 48 pixels to fit the small size panel.
QLineEdit* NumberEdit(QWidget* parent)
{
    QLineEdit* edit = NewNumberEdit(parent);
    edit->setMaximumWidth(48);
    return edit;
}

} // namespace

TFrgPropDlg::TFrgPropDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrgPropDlg"));
    setProperty("HelpContext", 32);
    setWindowTitle(QStringLiteral("プロパティ"));
    setSizeGripEnabled(true);
    setAcceptDrops(true);
    // The up-down ranges: 1..40 columns and 1..50 rows.
    WdUpDown.Min = 1;
    WdUpDown.Max = 40;
    HiUpDown.Min = 1;
    HiUpDown.Max = 50;
    // The actions must exist before BuildControls, because BindButton and the radio lambda read
    // each action's text, tooltip and enabled state.
    BuildActions();
    BuildControls();
    // The default picker; it can be replaced like any std::function, and an empty optional means
    // the user cancelled.
    ChooseColor = [this](TColor current) { return ChooseColorWithCustomColors(this, current); };

    // The enabling rules run while the dialog is idle; the fit bar follows Shift and Ctrl.
    auto* idle = new QTimer(this);
    // Enabling is polled rather than driven by signals, so rules that depend on the key state or
    // on the memo stay current within about 100 ms.
    idle->setInterval(100);
    connect(idle, &QTimer::timeout, this, [this] {
        if (isVisible()) UpdateActions();
    });
    idle->start();
    resize(376, 336);
}

// Only clears the global when it points to this instance, so a second dialog's destruction cannot
// null out the shared one.
TFrgPropDlg::~TFrgPropDlg()
{
    if (FrgPropDlg == this) FrgPropDlg = nullptr;
}

void TFrgPropDlg::BuildActions()
{
    // Each action runs its member handler through RunGuarded. WindowShortcut plus addAction makes
    // the "&" mnemonics work anywhere in this dialog's window.
    auto make = [this](const char* name, const QString& caption, const QString& hint, void (TFrgPropDlg::*handler)()) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
        addAction(action);
        return action;
    };
    OkAction = make("OkAction", QStringLiteral("&OK"), QStringLiteral("プロパティ確定(OK)"), &TFrgPropDlg::OkActionExecute);
    TypeFrgAction = make("TypeFrgAction", QStringLiteral("断片"), QStringLiteral("タイプ : 断片"), &TFrgPropDlg::TypeFrgActionExecute);
    TypePltAction = make("TypePltAction", QStringLiteral("表札"), QStringLiteral("タイプ : 表札"), &TFrgPropDlg::TypePltActionExecute);
    TypeSymAction = make("TypeSymAction", QStringLiteral("標識"), QStringLiteral("タイプ : 標識"), &TFrgPropDlg::TypeSymActionExecute);
    TypeImgAction = make("TypeImgAction", QStringLiteral("画像"), QStringLiteral("タイプ : 画像"), &TFrgPropDlg::TypeImgActionExecute);
    FitWdAction = make("FitWdAction", QStringLiteral("F&it"), QStringLiteral("桁数フィット"), &TFrgPropDlg::FitWdActionExecute);
    FitHiAction = make("FitHiAction", QStringLiteral("&Fit"), QStringLiteral("行数フィット"), &TFrgPropDlg::FitHiActionExecute);
    CharColAction = make("CharColAction", QStringLiteral("文字"), QStringLiteral("文字色の設定"), &TFrgPropDlg::CharColActionExecute);
    BackColAction = make("BackColAction", QStringLiteral("背景"), QStringLiteral("背景色の設定"), &TFrgPropDlg::BackColActionExecute);
    RefLinkAction = make("RefLinkAction", QStringLiteral("..."), QStringLiteral("リンク先の参照"), &TFrgPropDlg::RefLinkActionExecute);
    GetLnkInfAction = make("GetLnkInfAction", QStringLiteral("▼"), QStringLiteral("リンク先ファイルの情報を取得"),
                           &TFrgPropDlg::GetLnkInfActionExecute);
}

// The eleven actions, in the order BuildActions creates them.
QList<QAction*> TFrgPropDlg::ActionList1() const
{
    return {OkAction, TypeFrgAction, TypePltAction, TypeSymAction, TypeImgAction, FitWdAction,
            FitHiAction, CharColAction, BackColAction, RefLinkAction, GetLnkInfAction};
}

void TFrgPropDlg::BuildControls()
{
    auto* root = new QVBoxLayout(this);

    // Upper panel: group, text and kind.
    auto* upper = new QHBoxLayout;
    auto* textColumn = new QVBoxLayout;
    auto* groupRow = new QHBoxLayout;
    auto* groupLabel = new QLabel(QStringLiteral("グループ(&G)"), this);
    GroupComboBox = new QComboBox(this);
    GroupComboBox->setObjectName(QStringLiteral("GroupComboBox"));
    GroupComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    groupLabel->setBuddy(GroupComboBox);
    groupRow->addWidget(groupLabel);
    groupRow->addWidget(GroupComboBox, 1);
    textColumn->addLayout(groupRow);
    auto* memoLabel = new QLabel(QStringLiteral("内容(&E)"), this);
    Memo1 = new TPropMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoLabel->setBuddy(Memo1);
    textColumn->addWidget(memoLabel);
    textColumn->addWidget(Memo1, 1);
    upper->addLayout(textColumn, 1);

    TypeGroupBox = new QGroupBox(QStringLiteral("タイプ(&T)"), this);
    auto* typeLayout = new QVBoxLayout(TypeGroupBox);
    // Each kind radio button takes its caption from its action and is enabled only while the
    // action is, so the enabling rules also govern the radio buttons.
    auto radio = [this, typeLayout](QAction* action, const char* name) {
        auto* button = new QRadioButton(action->text(), TypeGroupBox);
        button->setObjectName(QLatin1String(name));
        BindButton(button, action);
        typeLayout->addWidget(button);
        return button;
    };
    NormalRadioBtn = radio(TypeFrgAction, "NormalRadioBtn");
    PlateRadioBtn = radio(TypePltAction, "PlateRadioBtn");
    SymbolRadioBtn = radio(TypeSymAction, "SymbolRadioBtn");
    ImageRadioBtn = radio(TypeImgAction, "ImageRadioBtn");
    typeLayout->addStretch(1);
    upper->addWidget(TypeGroupBox, 0, Qt::AlignTop);
    root->addLayout(upper, 1);

    // Lower panel: size, colours, link and the buttons.
    auto* lower = new QWidget(this);
    // The lower panel keeps a fixed height, so resizing the dialog only grows the group and memo
    // area.
    lower->setFixedHeight(171);
    auto* grid = new QGridLayout(lower);
    grid->setContentsMargins(0, 0, 0, 0);

    SizeGroupBox = new QGroupBox(QStringLiteral("サイズ(&S)"), lower);
    auto* sizeLayout = new QGridLayout(SizeGroupBox);
    FrgWdEdit = NumberEdit(SizeGroupBox);
    FrgWdEdit->setObjectName(QStringLiteral("FrgWdEdit"));
    FrgWdLabel = new QLabel(QStringLiteral("桁"), SizeGroupBox);
    WdUpDownBtns = new TUpDownButtons(WdUpDown, FrgWdEdit, SizeGroupBox);
    FitWdBtn = new QPushButton(QStringLiteral("F&it"), SizeGroupBox);
    BindButton(FitWdBtn, FitWdAction);
    SizePer_Label = new QLabel(QStringLiteral("／"), SizeGroupBox);
    FrgHiEdit = NumberEdit(SizeGroupBox);
    FrgHiEdit->setObjectName(QStringLiteral("FrgHiEdit"));
    FrgHiLabel = new QLabel(QStringLiteral("行"), SizeGroupBox);
    HiUpDownBtns = new TUpDownButtons(HiUpDown, FrgHiEdit, SizeGroupBox);
    FitHiBtn = new QPushButton(QStringLiteral("&Fit"), SizeGroupBox);
    BindButton(FitHiBtn, FitHiAction);
    // A 2x40 bar in column 4, spanning the three size rows; UpdateActions shows it only while one
    // of the polled keys is down and the Fit buttons are visible.
    FitShape = new QFrame(SizeGroupBox);
    FitShape->setFixedSize(2, 40);
    FitShape->setAutoFillBackground(true);
    QPalette bar = FitShape->palette();
    bar.setColor(QPalette::Window, ToQColor(clFuchsia));
    FitShape->setPalette(bar);
    FitShape->hide();
    sizeLayout->addWidget(FrgWdEdit, 0, 0);
    sizeLayout->addWidget(FrgWdLabel, 0, 1);
    sizeLayout->addWidget(WdUpDownBtns, 0, 2);
    sizeLayout->addWidget(FitWdBtn, 0, 3);
    sizeLayout->addWidget(SizePer_Label, 1, 0, Qt::AlignCenter);
    sizeLayout->addWidget(FrgHiEdit, 2, 0);
    sizeLayout->addWidget(FrgHiLabel, 2, 1);
    sizeLayout->addWidget(HiUpDownBtns, 2, 2);
    sizeLayout->addWidget(FitHiBtn, 2, 3);
    sizeLayout->addWidget(FitShape, 0, 4, 3, 1);
    grid->addWidget(SizeGroupBox, 0, 0, 2, 1);

    ColGroupBox = new QGroupBox(QStringLiteral("配色(&C)"), lower);
    auto* colLayout = new QVBoxLayout(ColGroupBox);
    CharColorBtn = new QPushButton(QStringLiteral("文字"), ColGroupBox);
    BindButton(CharColorBtn, CharColAction);
    BackColorBtn = new QPushButton(QStringLiteral("背景"), ColGroupBox);
    BindButton(BackColorBtn, BackColAction);
    TrnsChkBox = new QCheckBox(QStringLiteral("透過"), ColGroupBox);
    TrnsChkBox->setObjectName(QStringLiteral("TrnsChkBox"));
    colLayout->addWidget(CharColorBtn);
    colLayout->addWidget(BackColorBtn);
    colLayout->addWidget(TrnsChkBox);
    colLayout->addStretch(1);
    grid->addWidget(ColGroupBox, 0, 1);

    LinkGrpBox = new QGroupBox(QStringLiteral("リンク(&L)"), lower);
    auto* linkLayout = new QHBoxLayout(LinkGrpBox);
    LinkNameEdit = new QLineEdit(LinkGrpBox);
    LinkNameEdit->setObjectName(QStringLiteral("LinkNameEdit"));
    // Input method off so link paths are typed as plain characters; the memo shows the input
    // method on focus instead.
    LinkNameEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    LinkRefBtn = new QPushButton(QStringLiteral("..."), LinkGrpBox);
    BindButton(LinkRefBtn, RefLinkAction);
    LnkExBtn = new QPushButton(QStringLiteral("▼"), LinkGrpBox);
    BindButton(LnkExBtn, GetLnkInfAction);
    for (QPushButton* b : {LinkRefBtn, LnkExBtn}) b->setFixedWidth(28);
    linkLayout->addWidget(LinkNameEdit, 1);
    linkLayout->addWidget(LinkRefBtn);
    linkLayout->addWidget(LnkExBtn);
    grid->addWidget(LinkGrpBox, 1, 1, 1, 2);

    auto* buttons = new QVBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("&OK"), lower);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    BindButton(OkBtn, OkAction);
    CancelBtn = new QPushButton(QStringLiteral("キャンセル"), lower);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Cancel goes straight to reject(); done() still runs FormClose on this path.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2);
    root->addWidget(lower);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    BuildLinkMenu();

    // The change rules wait while the showing sets the controls.
    auto changeRule = [this](void (TFrgPropDlg::*handler)()) {
        return [this, handler] {
            if (!mLoading) RunGuarded([this, handler] { (this->*handler)(); });
        };
    };
    connect(GroupComboBox, &QComboBox::currentIndexChanged, this, changeRule(&TFrgPropDlg::GroupComboBoxChange));
    connect(Memo1, &QPlainTextEdit::textChanged, this, changeRule(&TFrgPropDlg::Memo1Change));
    connect(FrgWdEdit, &QLineEdit::textChanged, this, changeRule(&TFrgPropDlg::FrgWdEdit_Change));
    connect(FrgHiEdit, &QLineEdit::textChanged, this, changeRule(&TFrgPropDlg::FrgHiEditChange));
    // clicked fires only on user or click() activation, not on setChecked, so loading the state
    // does not mark the background as changed.
    connect(TrnsChkBox, &QCheckBox::clicked, this, [this] { RunGuarded([this] { TrnsChkBoxClick(); }); });
    // The link text decides whether OK and the file-info action are enabled, so the rules rerun at
    // once instead of waiting for the timer.
    connect(LinkNameEdit, &QLineEdit::textChanged, this, [this] { UpdateActions(); });

    // Dialog keys reach the dialog before the focused control; files may be dropped anywhere.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // The memo's viewport receives its own mouse and drag events, so it needs the filter too for
    // drops on the text area.
    Memo1->viewport()->installEventFilter(this);
}

// ---- Showing and closing ----

bool TFrgPropDlg::Prepare(const TPropDlgRequest& request)
{
    // Every request field is copied, so nothing from a previous request survives except GroupPath,
    // which is replaced only when GroupGiven is set.
    Doc = request.Doc;
    TargetFrag = request.TargetFrag;
    NewFrag = request.NewFrag;
    PosGiven = request.PosGiven;
    PosX = request.PosX;
    PosY = request.PosY;
    LinkGiven = request.LinkGiven;
    LinkText = request.LinkText;
    GroupGiven = request.GroupGiven;
    GroupNo = request.GroupNo;
    if (GroupGiven) GroupPath = request.GroupPath;
    MakePlate = request.MakePlate;
    if (FormShow()) return true;
    // When loading fails, the flags are reset as on a normal close and the dialog is never shown.
    FormClose();
    return false;
}

bool TFrgPropDlg::Execute(const TPropDlgRequest& request)
{
    // Modal; true only when the dialog closes through accept.
    if (!Prepare(request)) return false;
    return exec() == QDialog::Accepted;
}

void TFrgPropDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs the rules once right away so the first frame is correct before the first timer tick.
    UpdateActions();
    if (!Memo1->isReadOnly()) {
        Memo1->setFocus();
        // A read-only memo gets neither focus nor caret placement.
        Memo1->CaretToEnd();
    }
}

void TFrgPropDlg::done(int result)
{
    // accept, reject and Escape all end here, so FormClose runs before the dialog is hidden.
    FormClose();
    QDialog::done(result);
}

void TFrgPropDlg::FormClose()
{
    // Resetting the flags and the fragment pointers keeps them from leaking into the next request
    // or leaving stale pointers behind.
    MakePlate = false;
    GroupGiven = false;
    PosGiven = false;
    TargetFrag = nullptr;
    mEditFrag = nullptr;
    // The window position is saved only when both the settings and their store exist.
    if (EnvData && IniStore) EnvData->SaveFormPos(QStringLiteral("FrgPropDlg"), this);
    if (Memo1->hasFocus()) QGuiApplication::inputMethod()->hide();
}

// ---- Group, transparency, colours ----

int TFrgPropDlg::ChosenGroup() const
{
    // Maps the combo index to a group number: index 0 gives group 1, index 4 gives group 5, and
    // index MaxGroupNo gives 0. No selection gives -1.
    const int item = GroupComboBox->currentIndex();
    if (item < 0) return -1;
    return item == MaxGroupNo ? 0 : item + 1;
}

// A plate is allowed when the group has no plate yet, or when an existing fragment is edited and
// it is that group's plate. A new fragment in a group that already has a plate gets false.
bool TFrgPropDlg::PlateAllowed(int g) const
{
    if (!Doc || !IsGroupNo(g)) return false;
    const TFragment* plate = Doc->GrpInfs->GetGroupName(g);
    return !plate || (!NewFrag && plate == mEditFrag);
}

void TFrgPropDlg::GroupComboBoxChange()
{
    if (!Doc) return;
    const int g = ChosenGroup();
    if (NewFrag) {
        // A new fragment's path is reset to the chosen group with five -1 levels only when the top
        // level really changes; choosing the same group keeps deeper levels.
        if (g != GroupPath[0]) GroupPath = {g, -1, -1, -1, -1, -1};
    } else if (MultiMode) {
        ChgGroup = true;
        // In multi mode a group change is recorded and the combo loses its "unchanged" colouring.
        SetEditColor(GroupComboBox, clWindow);
    }
    UpdateActions();
}

void TFrgPropDlg::TrnsChkBoxClick()
{
    if (!MultiMode) return;
    ChgBackColor = true;
    // After a real click, the check box loses its third state, so the mixed state cannot come
    // back.
    TrnsChkBox->setTristate(false);
}

void TFrgPropDlg::CharColActionExecute()
{
    // The picker starts from the current text colour; cancelling or having no picker changes
    // nothing, and the background stays as it is.
    const std::optional<TColor> chosen = ChooseColor ? ChooseColor(mMemoFG) : std::nullopt;
    if (!chosen) return;
    SetMemoColors(*chosen, mMemoBG);
    if (MultiMode) {
        // In multi mode the asterisk and the flag mark that the text colour will be written to
        // every selected fragment.
        CharColorBtn->setText(QStringLiteral("*文字"));
        ChgTextColor = true;
    }
}

void TFrgPropDlg::BackColActionExecute()
{
    const std::optional<TColor> chosen = ChooseColor ? ChooseColor(mMemoBG) : std::nullopt;
    if (!chosen) return;
    SetMemoColors(mMemoFG, *chosen);
    if (MultiMode) {
        BackColorBtn->setText(QStringLiteral("*背景"));
        ChgBackColor = true;
    }
}

// ---- Enabling rules ----

void TFrgPropDlg::UpdateActions()
{
    // single: exactly one existing fragment is being edited.
    const bool single = !NewFrag && !MultiMode && mEditFrag;
    const bool fitKind = Kind == fkText || Kind == fkPlate;
    const QString link = LinkNameEdit->text();
    // No selection counts as group 0 here, which PlateAllowed then rejects unless IsGroupNo
    // accepts 0.
    const int g = std::max(0, ChosenGroup());

    bool ok = true;
    // OK needs a link for an image, some text for a symbol, and, outside multi mode, an allowed
    // plate; with no document it is always off.
    if (Kind == fkImage) ok = !link.isEmpty();
    else if (Kind == fkSymbol) ok = !Memo1->document()->isEmpty();
    // A plate is written only where it is the group's one plate; a later change of the group
    // could otherwise make a second plate, or a plate outside any group.
    else if (Kind == fkPlate && !MultiMode) ok = PlateAllowed(g);
    OkAction->setEnabled(ok && Doc);

    // A new fragment that must be a plate can only be a plate; for an existing fragment, changing
    // to plain text needs single editing.
    TypeFrgAction->setEnabled(NewFrag ? !MakePlate : single);
    if (NewFrag) TypePltAction->setEnabled(MakePlate || PlateAllowed(g));
    else TypePltAction->setEnabled(single && PlateAllowed(g));
    TypeSymAction->setEnabled(NewFrag ? !MakePlate : !MultiMode);
    TypeImgAction->setEnabled(NewFrag ? !MakePlate : !MultiMode);
    FitWdAction->setEnabled(!MultiMode && fitKind);
    FitHiAction->setEnabled(!MultiMode && fitKind);
    CharColAction->setEnabled(Kind != fkImage);
    BackColAction->setEnabled(Kind != fkImage);
    RefLinkAction->setEnabled(!MultiMode);
    LinkNameEdit->setEnabled(!MultiMode);
    // The file-info lookup needs a non-empty link that does not start with '#'.
    GetLnkInfAction->setEnabled(!MultiMode && !link.isEmpty() && !link.startsWith(u'#'));

    // Polled on every timer tick; the bar is hidden for images because their Fit button is hidden.
    const bool fitBar = IsKeyDown(0x10) || IsKeyDown(0x11);
    FitShape->setVisible(fitBar && FitWdBtn->isVisible());
    LayoutByKind();
}

void TFrgPropDlg::LayoutByKind()
{
    // Images use the size panel as a scale with "／" between two numbers; symbols get no size at
    // all.
    const bool image = Kind == fkImage;
    const bool sized = Kind == fkText || Kind == fkPlate || image;
    GroupComboBox->setEnabled(!MakePlate);
    SizeGroupBox->setEnabled(sized);
    SizeGroupBox->setTitle(image ? QStringLiteral("倍率(&S)") : QStringLiteral("サイズ(&S)"));
    FrgWdLabel->setVisible(!image);
    FrgHiLabel->setVisible(!image);
    SizePer_Label->setVisible(image);
    WdUpDownBtns->setEnabled(sized);
    HiUpDownBtns->setEnabled(sized);
    FitWdBtn->setVisible(!image);
    FitHiBtn->setVisible(!image);
    CharColorBtn->setVisible(!image);
    BackColorBtn->setVisible(!image);
    // The background button works only for text and plates, even when its action is enabled.
    BackColorBtn->setEnabled(BackColAction->isEnabled() && (Kind == fkText || Kind == fkPlate));
    TrnsChkBox->setVisible(image);
}

// ---- Dialog keys ----

bool TFrgPropDlg::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key presses on the memo's viewport, or on objects that are not widgets inside this
        // dialog, are left to normal handling.
        if (watched == Memo1->viewport() || !isAncestorOf(qobject_cast<QWidget*>(watched))) break;
        if (DialogKey(focusWidget(), key->key(), key->modifiers())) return true;
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Any child accepts a drag that carries URLs, so a file can be dropped on any part of the
        // dialog.
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->mimeData()->hasUrls()) {
            dropEvent(drop);
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // The input method opens on memo focus only for an editable memo and only when the IME_On
        // setting is set.
        if (watched == Memo1 && !Memo1->isReadOnly() && EnvData && EnvData->IME_On)
            QGuiApplication::inputMethod()->show(); // Memo1Enter
        break;
    case QEvent::FocusOut:
        if (watched == Memo1) QGuiApplication::inputMethod()->hide(); // Memo1Exit
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key was consumed. Return in the memo: with Accept_CR and CR_ReturnKey,
// plain Return inserts a line break and Ctrl+Return triggers OK only if OK_CtrlReturn is set. With
// Accept_CR alone, Ctrl+Return inserts a line break and Return triggers OK. Without Accept_CR,
// Return triggers OK.
bool TFrgPropDlg::DialogKey(QWidget* focused, int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    auto* kindButton = qobject_cast<QRadioButton*>(focused);
    // Only radio buttons in the kind group count; another radio button gets no kind-key handling.
    if (kindButton && kindButton->parentWidget() != TypeGroupBox) kindButton = nullptr;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        focusNextPrevChild(key == Qt::Key_Tab && !modifiers.testFlag(Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focused == Memo1) {
            if (EnvData->Accept_CR && EnvData->CR_ReturnKey) {
                if (EnvData->OK_CtrlReturn && ctrl) {
                    OkAction->trigger();
                } else {
                    Memo1->SetSelText(QStringLiteral("\r\n"));
                }
                return true;
            }
            if (EnvData->Accept_CR && ctrl) {
                Memo1->SetSelText(QStringLiteral("\r\n")); // what the memo does with Ctrl+Enter
                return true;
            }
            OkAction->trigger();
            return true;
        }
        // Return on a focused button other than OK clicks that button; anywhere else it triggers
        // OK.
        if (auto* button = qobject_cast<QPushButton*>(focused); button && button != OkBtn) {
            button->click();
            return true;
        }
        OkAction->trigger();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!kindButton) return false;
        KindKey(kindButton, key == Qt::Key_Down);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left and Right are swallowed on the kind buttons so they cannot move or change the kind.
        return kindButton != nullptr;
    case Qt::Key_O:
        if (!modifiers.testFlag(Qt::AltModifier)) return false;
        // click() goes through the button's binding to OkAction and does nothing while the button
        // is disabled.
        OkBtn->click();
        return true;
    default: return false;
    }
}

// Up and Down among the kind buttons: the first enabled one of the three after (or before) the
// focused one, cyclically, else the focused one itself; the focus stays.
void TFrgPropDlg::KindKey(QRadioButton* focused, bool down)
{
    const std::array<QRadioButton*, 4> order{NormalRadioBtn, PlateRadioBtn, SymbolRadioBtn, ImageRadioBtn};
    const std::array<QAction*, 4> actions{TypeFrgAction, TypePltAction, TypeSymAction, TypeImgAction};
    const auto at = std::find(order.begin(), order.end(), focused);
    if (at == order.end()) return;
    const int i = static_cast<int>(at - order.begin());
    for (int step = 1; step <= 3; ++step) {
        // The double modulo keeps the index in 0..3 going up: from Normal (0), up gives (-1 % 4 +
        // 4) % 4 = 3, which is Image. From Plate (1), down tries 2, 3, 0 in that order.
        const int j = ((down ? i + step : i - step) % 4 + 4) % 4;
        if (actions[static_cast<size_t>(j)]->isEnabled()) {
            actions[static_cast<size_t>(j)]->trigger();
            return;
        }
    }
    // If no other kind is enabled, the focused kind's own action runs again when it is enabled.
    if (actions[static_cast<size_t>(i)]->isEnabled()) actions[static_cast<size_t>(i)]->trigger();
}

// ---- Dropped files ----

void TFrgPropDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFrgPropDlg::dropEvent(QDropEvent* event)
{
    DropMime(event->mimeData());
    // The drop is accepted even when it carried no local file, in which case nothing changes.
    event->acceptProposedAction();
}

void TFrgPropDlg::DropMime(const QMimeData* mime)
{
    QStringList paths;
    // Only local file URLs become paths; any other URL is ignored.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    DropFiles(paths);
}

void TFrgPropDlg::DropFiles(const QStringList& paths)
{
    // The whole path: a path cut short could name another file.
    if (paths.isEmpty()) return;
    // Only the first dropped path is used; an empty list leaves the link unchanged.
    LinkNameEdit->setText(LinkForEdit(paths.first()));
}

QString TFrgPropDlg::LinkForEdit(const QString& link) const
{
    // The link is made relative to the document's file only when LinkRelPath is set and a document
    // is open.
    if (EnvData->LinkRelPath && Doc) return RelativeLinkPath(link, Doc->FileName);
    return link;
}

void TFrgPropDlg::InsertMemoText(const QString& text)
{
    // Replaces the memo's selection, or inserts at the caret when nothing is selected.
    Memo1->SetSelText(text);
}

// ---- Shared ----

bool ExecutePropDlg(const TPropDlgRequest& request)
{
    // The first call parents the instance to the window active at that moment; later calls reuse
    // it with that same parent.
    if (!FrgPropDlg) FrgPropDlg = new TFrgPropDlg(QApplication::activeWindow());
    return FrgPropDlg->Execute(request);
}

QString CrLfToCrString(const QString& text, const QString& crString)
{
    // Each CRLF pair becomes crString, while a lone CR or LF stays as it is: "a\r\nb" with "|"
    // gives "a|b".
    QString out = text;
    return out.replace(QStringLiteral("\r\n"), crString);
}

QString CrStringToCrLf(const QString& text, const QString& crString)
{
    // An empty marker returns the text unchanged. Otherwise "a|b" with "|" gives "a\r\nb", so a
    // marker that was already in the text also becomes a line break on the way back.
    if (crString.isEmpty()) return text;
    QString out = text;
    return out.replace(crString, QStringLiteral("\r\n"), Qt::CaseSensitive);
}
