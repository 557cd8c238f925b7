// The options dialog's controls: the frame and the tabs other than the design and shortcut tabs.
#include "OptDlg.h"

#include "Guard.h"
#include "OptDlg_widgets.h"
#include "UpDownButtons.h"
#include "Userfunc_ui.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Parenting the box to the tab sheet or group gives Qt the ownership, so none of these helpers'
// widgets is ever deleted by hand.
QCheckBox* Check(QWidget* parent, const QString& caption) { return new QCheckBox(caption, parent); }

// The captions are split on "|" and added in string order, so the first caption is row 0. Loading
// and storing go by these row indices, so reordering a string changes what each index means.
QComboBox* DropDown(QWidget* parent, const QString& items)
{
    auto* combo = new QComboBox(parent);
    AddDelimitedItems(combo, items, QStringLiteral("|"));
    return combo;
}

/** An edit that accepts digits only. */
void DigitsOnly(QLineEdit* edit, int maxLength)
{
    // Unlike NumericEdit, this gives the edit neither up-down buttons nor a range in mNumberEdits;
    // the fixed 60 px fits the three-digit entries used here.
    SetNumberOnly(edit, maxLength);
    edit->setFixedWidth(60);
}

/** A row of the label and its control, left-aligned. */
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets)
{
    // The trailing stretch takes the spare width, so the widgets keep their natural sizes at the
    // left. They are reparented when the row is added into a layout that sits on a widget.
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets) row->addWidget(w);
    row->addStretch();
    return row;
}

// The caption may carry an "&" mnemonic, such as "(&S)", which Qt shows as an underlined access
// key.
QGroupBox* Group(QWidget* parent, const QString& caption) { return new QGroupBox(caption, parent); }

} // namespace

// The edit starts without a parent and is adopted when the caller adds it to a layout on a tab.
// Min and Max are written into the TUpDown before the edit is handed to mNumberEdits. mNumberEdits
// must therefore exist before any Build…Tab runs.
QWidget* TOptionDlg::NumericEdit(QLineEdit*& edit, TUpDown& updown, int min, int max, int maxLength)
{
    // The caller puts the edit and the buttons into its layout: returns the buttons.
    edit = NewNumberEdit(nullptr, maxLength);
    // Two-digit edits get 36 px and all others 60 px; for example, ImgR1Edit (maxLength 2) is 36
    // px wide and ScrWdEdit (maxLength 0) is 60 px.
    edit->setFixedWidth(maxLength == 2 ? 36 : 60);
    updown.Min = min;
    updown.Max = max;
    return mNumberEdits->Add(edit, updown);
}

// The order of steps matters. The pages must exist before the Build…Tab calls, which use TabSheetN
// as parents. The actions must exist before BuildOther2Tab and BuildPluginTab, which read their
// captions and connect to them. CancelBtn can go to mNumberEdits only after it is made.
void TOptionDlg::BuildFrame()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(5, 5, 5, 0);
    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(PageControl1, 1);

    // Each page records its help context, from 13 for デザイン to 21 for 関連付け, in page order.
    auto page = [this](QWidget*& sheet, const char* name, const QString& caption, int help) {
        sheet = new QWidget;
        sheet->setObjectName(QLatin1String(name));
        sheet->setProperty("HelpContext", help);
        PageControl1->AddPage(sheet, caption);
    };
    page(TabSheet1, "TabSheet1", QStringLiteral("デザイン"), 13);
    page(TabSheet2, "TabSheet2", QStringLiteral("断片"), 14);
    page(TabSheet3, "TabSheet3", QStringLiteral("ショートカット"), 15);
    page(TabSheet4, "TabSheet4", QStringLiteral("ウィンドウ"), 16);
    page(TabSheet5, "TabSheet5", QStringLiteral("表示"), 17);
    page(TabSheet6, "TabSheet6", QStringLiteral("その他1"), 18);
    // TabSheet9 is added before TabSheet7, so page indices differ from the sheet numbers: その他2 is
    // index 6, プラグイン is 7 and 関連付け is 8.
    page(TabSheet9, "TabSheet9", QStringLiteral("その他2"), 19);
    page(TabSheet7, "TabSheet7", QStringLiteral("プラグイン"), 20);
    page(TabSheet8, "TabSheet8", QStringLiteral("関連付け"), 21);

    // The handler is a pointer to a member function; each trigger calls it on this dialog through
    // RunGuarded. The actions are children of the dialog, and buttons elsewhere reach them by
    // calling trigger.
    auto action = [this](const char* name, const QString& caption, void (TOptionDlg::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    // OkAction is shared: the OK button triggers it, so clicking the button and triggering the
    // action run the same OkActionExecute.
    OkAction = action("OkAction", QStringLiteral("OK"), &TOptionDlg::OkActionExecute);
    AddExpItemAction = action("AddExpItemAction", QStringLiteral("追加→"), &TOptionDlg::AddExpItemActionExecute);
    DelExpItemAction = action("DelExpItemAction", QStringLiteral("←解除"), &TOptionDlg::DelExpItemActionExecute);
    UpExpItemAction = action("UpExpItemAction", QStringLiteral("↑"), &TOptionDlg::UpExpItemActionExecute);
    DowExpItemAction = action("DowExpItemAction", QStringLiteral("↓"), &TOptionDlg::DowExpItemActionExecute);
    ConfigSpiAction = action("ConfigSpiAction", QStringLiteral("設定"), &TOptionDlg::ConfigSpiActionExecute);
    DisableColAction = action("DisableColAction", QStringLiteral("無効"), &TOptionDlg::DisableColActionExecute);

    BuildDesignTab();
    BuildFragmentTab();
    BuildShortCutTab();
    BuildWindowTab();
    BuildViewTab();
    BuildOther1Tab();
    BuildOther2Tab();
    BuildPluginTab();
    BuildAssociateTab();

    // Panel2: the search box, OK and Cancel.
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 4, 0, 6);
    // The caption goes into FindEdit's own EditLabel, which the row places just before the edit.
    FindEdit = new TLabeledEdit(QStringLiteral("検索"), this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setFixedWidth(160);
    FindEdit->installEventFilter(this); // Enter searches there instead of pressing OK
    bottom->addWidget(FindEdit->EditLabel);
    bottom->addWidget(FindEdit);
    bottom->addStretch();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    // Because OK is the default button, Enter pressed elsewhere presses OK; FindEdit's event
    // filter is there to keep Enter in the search box instead.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("キャンセル"), this);
    // The number edits learn which button is Cancel, so leaving a red edit for Cancel is not
    // blocked.
    mNumberEdits->CancelButton = CancelBtn;
    // Both buttons get the same minimum width, so their captions of different lengths do not make
    // them uneven.
    for (QPushButton* b : {OKBtn, CancelBtn}) b->setMinimumWidth(88);
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    root->addLayout(bottom);
    // OK runs OkActionExecute through the action and does not call accept itself. The settings are
    // written only along that path.
    connect(OKBtn, &QPushButton::clicked, OkAction, &QAction::trigger);
    // Cancel goes straight to reject, so nothing from the working copy is stored.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Each keystroke in the search box reruns the settings search.
    connect(FindEdit, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { FindEditChange(); }); });

    // TPageControl reports tab changes through this callback, not through a Qt signal.
    PageControl1->OnChange = [this] { RunGuarded([this] { PageControl1Change(); }); };
    // Ctrl+Tab and Ctrl+Shift+Tab step through the tabs, as in any tabbed dialog.
    const QList<QKeySequence> nextKeys = QKeySequence::keyBindings(QKeySequence::NextChild) << QKeySequence(Qt::CTRL | Qt::Key_PageDown);
    const QList<QKeySequence> previousKeys = QKeySequence::keyBindings(QKeySequence::PreviousChild)
                                             << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab) << QKeySequence(Qt::CTRL | Qt::Key_PageUp);
    // Two actions are made, one per direction. The init-capture copies each step into its lambda,
    // because the structured binding itself is not captured.
    for (const auto& [keys, step] : {std::pair{nextKeys, 1}, std::pair{previousKeys, -1}}) {
        auto* next = new QAction(this);
        next->setShortcuts(keys);
        connect(next, &QAction::triggered, this, [this, step = step] {
            const int count = PageControl1->PageCount();
            // Adding count keeps the left operand non-negative before the modulo: with 9 pages,
            // stepping back from index 0 gives (0 - 1 + 9) % 9 = 8, the last tab, and stepping on
            // from 8 gives 17 % 9 = 0.
            PageControl1->SetActivePageIndex((PageControl1->ActivePageIndex() + step + count) % count);
        });
        addAction(next);
    }
    PageControl1->SetActivePageIndex(5); // その他1 until the user picks another tab
    // The starting size equals the minimum, so the dialog can only grow. The size grip is turned
    // off.
    setMinimumSize(644, 511);
    resize(644, 511);
    setSizeGripEnabled(false);
}

void TOptionDlg::BuildFragmentTab()
{
    QWidget* s = TabSheet2;
    auto* root = new QVBoxLayout(s);

    auto* sizes = new QHBoxLayout;
    // The two size groups share one layout and one range: width 4..40 columns (桁) and height 1..20
    // lines (行). Each edit is followed by its up-down buttons and its unit label.
    auto sizeGroup = [this, s](const QString& caption, QLineEdit*& wd, TUpDown& wdUd, QLineEdit*& hi, TUpDown& hiUd) {
        QGroupBox* g = Group(s, caption);
        auto* l = new QHBoxLayout(g);
        QWidget* wdBtns = NumericEdit(wd, wdUd, 4, 40);
        QWidget* hiBtns = NumericEdit(hi, hiUd, 1, 20);
        l->addWidget(wd);
        l->addWidget(wdBtns);
        l->addWidget(new QLabel(QStringLiteral("桁"), g));
        l->addSpacing(8);
        l->addWidget(hi);
        l->addWidget(hiBtns);
        l->addWidget(new QLabel(QStringLiteral("行"), g));
        l->addStretch();
        return g;
    };
    // The default fragment size and the default plate size use different up-down holders, so each
    // edit keeps its own range object.
    sizes->addWidget(sizeGroup(QStringLiteral("断片デフォルトサイズ(&S)"), DefWdEdit, WdUpDown, DefHiEdit, HiUpDown));
    sizes->addWidget(sizeGroup(QStringLiteral("表札デフォルトサイズ(&N)"), NamWdEdit, NpWdUpDown, NamHiEdit, NpHiUpDown));
    root->addLayout(sizes);

    auto* middle = new QHBoxLayout;
    QGroupBox* ratio = Group(s, QStringLiteral("画像デフォルト倍率(&I)"));
    {
        auto* l = new QHBoxLayout(ratio);
        // The image ratio is a fraction, numerator over denominator, each 1..20 in a two-digit
        // edit.
        QWidget* b1 = NumericEdit(ImgR1Edit, ImgR1UpDown, 1, 20, 2);
        QWidget* b2 = NumericEdit(ImgR2Edit, ImgR2UpDown, 1, 20, 2);
        l->addWidget(ImgR1Edit);
        l->addWidget(b1);
        l->addWidget(new QLabel(QStringLiteral("／"), ratio));
        l->addWidget(ImgR2Edit);
        l->addWidget(b2);
        l->addStretch();
    }
    middle->addWidget(ratio);
    auto* positions = new QGridLayout;
    // The nine creation positions are in row order of a 3×3 grid, from top-left to bottom-right;
    // the away position offers only the four corners.
    NewPosCombo = DropDown(s, QStringLiteral("左上隅|上中央|右上隅|左中央|中央|右中央|左下隅|下中央|右下隅"));
    AwayPosCombo = DropDown(s, QStringLiteral("左上隅|右上隅|左下隅|右下隅"));
    MovCsrCombo = DropDown(s, QStringLiteral("矢印|左手|右手"));
    int r = 0;
    // The captions are UTF-16 literals, converted with fromUtf16; the r++ moves each combo to the
    // next grid row after its label.
    for (auto [caption, combo] : {std::pair{u"新規作成位置", NewPosCombo}, std::pair{u"片づけ位置", AwayPosCombo},
                                  std::pair{u"移動時のカーソル", MovCsrCombo}}) {
        positions->addWidget(new QLabel(QString::fromUtf16(caption), s), r, 0);
        positions->addWidget(combo, r++, 1);
    }
    middle->addLayout(positions);
    middle->addStretch();
    root->addLayout(middle);

    auto* lower = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    NoGrpCheckBox = Check(s, QStringLiteral("新規作成時に無所属"));
    AutoExpCheckBox = Check(s, QStringLiteral("自動的に行数増"));
    WdWrapCheckBox = Check(s, QStringLiteral("テキスト入力の右端で折り返す"));
    ImeOnCheckBox = Check(s, QStringLiteral("テキスト入力時IMEオン"));
    LnkIconCheckBox = Check(s, QStringLiteral("リンクをアイコンで表示"));
    LnkRelCheckBox = Check(s, QStringLiteral("リンク先を相対パスで表す"));
    for (QWidget* w : std::initializer_list<QWidget*>{NoGrpCheckBox, AutoExpCheckBox, WdWrapCheckBox, ImeOnCheckBox,
                                                      LnkIconCheckBox, LnkRelCheckBox})
        left->addWidget(w);
    left->addStretch();
    lower->addLayout(left);

    QGroupBox* cr = Group(s, QStringLiteral("改行(&R)"));
    {
        auto* l = new QVBoxLayout(cr);
        AcceptCrCheckBox = Check(cr, QStringLiteral("ﾃｷｽﾄの改行を行う(&R)"));
        CrRetKeyCheckBox = Check(cr, QStringLiteral("改行はReturnキーで"));
        CtlRetOkCheckBox = Check(cr, QStringLiteral("Ctrl+ReturnキーでOK"));
        CrStrEdit = new TLabeledEdit(QStringLiteral("改行文字列"), cr);
        CrStrEdit->setFixedWidth(80);
        l->addWidget(AcceptCrCheckBox);
        l->addWidget(CrRetKeyCheckBox);
        l->addWidget(CtlRetOkCheckBox);
        l->addLayout(Row({CrStrEdit->EditLabel, CrStrEdit}));
        l->addStretch();
        // QCheckBox::clicked fires on user clicks, not on setChecked, so loading the box while
        // showing does not run AcceptCrCheckBoxClick.
        connect(AcceptCrCheckBox, &QCheckBox::clicked, this, [this] { AcceptCrCheckBoxClick(); });
    }
    lower->addWidget(cr);
    root->addLayout(lower);

    // The five algorithms are stored by row index, in this order.
    ScaleOptComboBox = DropDown(s, QStringLiteral("ニアレストネイバー|バイリニア|バイキュービック|ファント・リサンプリング|補完しない"));
    root->addLayout(Row({new QLabel(QStringLiteral("画像の縮小・拡大アルゴリズム"), s), ScaleOptComboBox}));
    root->addStretch();
}

void TOptionDlg::BuildWindowTab()
{
    QWidget* s = TabSheet4;
    auto* root = new QVBoxLayout(s);
    QGroupBox* home = Group(s, QStringLiteral("ホームウィンドウ(&H)"));
    {
        auto* l = new QGridLayout(home);
        HomeWinEdit = new QLineEdit(home);
        HomWinBtn = new QPushButton(QStringLiteral("..."), home);
        HomWinBtn->setFixedWidth(32);
        SetCurHomBtn = new QPushButton(QStringLiteral("現在のファイルを指定"), home);
        HomWinMaxCheckBox = Check(home, QStringLiteral("最大化して開く"));
        l->addWidget(HomeWinEdit, 0, 0, 1, 3);
        l->addWidget(HomWinBtn, 0, 3);
        l->addWidget(HomWinMaxCheckBox, 1, 0);
        l->addWidget(SetCurHomBtn, 1, 2, 1, 2, Qt::AlignRight);
        l->setColumnStretch(1, 1);
        // The file chooser runs through RunGuarded; "current file" reads CurDocName directly.
        connect(HomWinBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { HomWinBtnClick(); }); });
        connect(SetCurHomBtn, &QPushButton::clicked, this, [this] { SetCurHomBtnClick(); });
    }
    root->addWidget(home);

    QGroupBox* size = Group(s, QStringLiteral("画面デフォルトサイズ(&S)"));
    {
        auto* l = new QHBoxLayout(size);
        // Width and height each accept 100..30000.
        QWidget* wb = NumericEdit(ScrWdEdit, ScrWdUpDown, 100, 30000);
        QWidget* hb = NumericEdit(ScrHiEdit, ScrHiUpDown, 100, 30000);
        l->addWidget(new QLabel(QStringLiteral("幅"), size));
        l->addWidget(ScrWdEdit);
        l->addWidget(wb);
        l->addSpacing(12);
        l->addWidget(new QLabel(QStringLiteral("高さ"), size));
        l->addWidget(ScrHiEdit);
        l->addWidget(hb);
        l->addStretch();
    }
    root->addWidget(size);

    ChildMaxCheckBox = Check(s, QStringLiteral("１個目のウィンドウは最大化する(&Z)"));
    HideTitleCheckBox = Check(s, QStringLiteral("最大化時にタイトルバーとメニューを隠す(&H)"));
    RstScrPosCheckBox = Check(s, QStringLiteral("スクロールバーを前回の位置に復元する(&P)"));
    ActDstWinCheckBox = Check(s, QStringLiteral("断片の移動先ウィンドウをアクティブに(&M)"));
    OpenLastCheckBox = Check(s, QStringLiteral("起動時に前回アクティブだったファイルを開く(&L)"));
    for (QWidget* w : std::initializer_list<QWidget*>{ChildMaxCheckBox, HideTitleCheckBox, RstScrPosCheckBox,
                                                      ActDstWinCheckBox, OpenLastCheckBox})
        root->addWidget(w);
    root->addStretch();
}

void TOptionDlg::BuildViewTab()
{
    QWidget* s = TabSheet5;
    auto* root = new QVBoxLayout(s);
    AlwaysShowCheckBox = Check(s, QStringLiteral("表札を常に表示する"));
    OnlyNpHideGfrmCheckBox = Check(s, QStringLiteral("表札だけの場合はグループ枠を表示しない"));
    NoNpHideGfrmCheckBox = Check(s, QStringLiteral("表札がない場合はグループ枠を表示しない"));
    PlateOnGfrmCheckBox = Check(s, QStringLiteral("表札をグループ枠上に表示する"));
    // Each alignment caption carries the variant in parentheses next to the main position.
    PlateAlignComboBox = DropDown(s, QStringLiteral("左上(右上)|上中央(右中央)|右上(右下)"));
    PlateShapeComboBox = DropDown(s, QStringLiteral("長方形|角丸形|端丸形"));
    for (QWidget* w : std::initializer_list<QWidget*>{AlwaysShowCheckBox, OnlyNpHideGfrmCheckBox, NoNpHideGfrmCheckBox,
                                                      PlateOnGfrmCheckBox})
        root->addWidget(w);
    auto* plate = Row({new QLabel(QStringLiteral("位置"), s), PlateAlignComboBox, new QLabel(QStringLiteral("形"), s),
                       PlateShapeComboBox});
    // The 20 px spacing is inserted before the first label, so this row of plate options starts
    // indented under the check boxes.
    plate->insertSpacing(0, 20);
    root->addLayout(plate);
    GlRightAngCheckBox = Check(s, QStringLiteral("辺同士を結ぶ関係線をなるべく垂直に"));
    ImgIsBakCheckBox = Check(s, QStringLiteral("画像断片は背後に表示する"));
    ShowDstGrpCheckBox = Check(s, QStringLiteral("断片移動先のグループが非表示だったら表示に"));
    MapVSelRctCheckBox = Check(s, QStringLiteral("全体図に選択枠を表示する"));
    FitMapVCheckBox = Check(s, QStringLiteral("全体図のウィンドウサイズを自動フィット"));
    for (QWidget* w : std::initializer_list<QWidget*>{GlRightAngCheckBox, ImgIsBakCheckBox, ShowDstGrpCheckBox,
                                                      MapVSelRctCheckBox, FitMapVCheckBox})
        root->addWidget(w);
    // The transparency edit takes up to three digits. It has no up-down buttons and no range in
    // mNumberEdits, so any limit on its value is applied outside this method.
    MapAlphaEdit = new TLabeledEdit(QStringLiteral("全体図の透明度"), s);
    DigitsOnly(MapAlphaEdit, 3);
    root->addLayout(Row({MapAlphaEdit->EditLabel, MapAlphaEdit}));
    root->addStretch();
}

void TOptionDlg::BuildOther1Tab()
{
    QWidget* s = TabSheet6;
    auto* root = new QHBoxLayout(s);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // Equal stretch factors split the tab into two columns of the same width.
    root->addLayout(left, 1);
    root->addLayout(right, 1);

    AlignCheckBox = Check(s, QStringLiteral("揃えて並べる(&I)"));
    ShuffleCheckBox = Check(s, QStringLiteral("シャッフル(&S)"));
    left->addLayout(Row({new QLabel(QStringLiteral("断片の展開"), s), AlignCheckBox, ShuffleCheckBox}));
    // The offset used when fragments are gathered is 1..50, in a two-digit edit.
    QWidget* arngBtns = NumericEdit(ArngPtEdit, ArngPtUpDown, 1, 50, 2);
    left->addLayout(Row({new QLabel(QStringLiteral("断片集合時のずらし幅"), s), ArngPtEdit, arngBtns}));

    QGroupBox* grid = Group(s, QStringLiteral("配置グリッド(&G)"));
    {
        auto* l = new QHBoxLayout(grid);
        // The grid size is 4..99 in a two-digit edit; snapping is a separate check box in the same
        // group.
        QWidget* b = NumericEdit(GridSzEdit, GridSzUpDown, 4, 99, 2);
        SnapCheckBox = Check(grid, QStringLiteral("スナップ"));
        l->addWidget(new QLabel(QStringLiteral("サイズ"), grid));
        l->addWidget(GridSzEdit);
        l->addWidget(b);
        l->addSpacing(12);
        l->addWidget(SnapCheckBox);
        l->addStretch();
    }
    left->addWidget(grid);

    CopyCLineCheckBox = Check(s, QStringLiteral("切り取り・コピーで関係線も含める"));
    PosSortCheckBox = Check(s, QStringLiteral("コピーおよびエクスポート時に断片位置でソート"));
    NewDropPosCheckBox = Check(s, QStringLiteral("ドロップ位置に断片作成"));
    DropImgCheckBox = Check(s, QStringLiteral("画像ファイルドロップ時に画像断片作成"));
    NewBlkDblClickCheckBox = Check(s, QStringLiteral("グループリストの空グループをダブルクリックで新規断片"));
    FrmAllSelCheckBox = Check(s, QStringLiteral("枠選択の際に交差した断片はすべて含める"));
    ChgGrpModeCtrlCheckBox = Check(s, QStringLiteral("グループ化時のCtrlキーの役割を入れ替える"));
    RDragScrollCheckBox = Check(s, QStringLiteral("右ドラッグで画面をスクロールする"));
    SelJumpFrgCheckBox = Check(s, QStringLiteral("ジャンプ先の断片を選択状態にする"));
    for (QWidget* w : std::initializer_list<QWidget*>{CopyCLineCheckBox, PosSortCheckBox, NewDropPosCheckBox, DropImgCheckBox,
                                                      NewBlkDblClickCheckBox, FrmAllSelCheckBox, ChgGrpModeCtrlCheckBox,
                                                      RDragScrollCheckBox, SelJumpFrgCheckBox})
        left->addWidget(w);
    left->addStretch();

    QGroupBox* wheel = Group(s, QStringLiteral("マウスホイール操作"));
    {
        auto* l = new QVBoxLayout(wheel);
        ScrQtyEdit = new TLabeledEdit(QStringLiteral("スクロール量"), wheel);
        // The scroll amount takes up to three digits, with a fixed "px" unit label after it.
        DigitsOnly(ScrQtyEdit, 3);
        ShiftHorzCheckBox = Check(wheel, QStringLiteral("Shift + ホイールで横スクロール"));
        l->addLayout(Row({ScrQtyEdit->EditLabel, ScrQtyEdit, new QLabel(QStringLiteral("px"), wheel)}));
        l->addWidget(ShiftHorzCheckBox);
    }
    right->addWidget(wheel);

    QGroupBox* print = Group(s, QStringLiteral("印刷"));
    {
        auto* l = new QVBoxLayout(print);
        PrintMonoCheckBox = Check(print, QStringLiteral("モノクロ(1色)で印刷"));
        PrintBgCheckBox = Check(print, QStringLiteral("画面背景色を印刷"));
        PrintTimeCheckBox = Check(print, QStringLiteral("印刷日時を印字"));
        PrintScrSizeCheckBox = Check(print, QStringLiteral("個別設定の画面サイズに基づいて印刷"));
        MinPrnLWCombo = DropDown(print, QStringLiteral("可変 (最小 1)|固定 1|固定 2|固定 3|固定 4|固定 5"));
        for (QWidget* w : std::initializer_list<QWidget*>{PrintMonoCheckBox, PrintBgCheckBox, PrintTimeCheckBox, PrintScrSizeCheckBox})
            l->addWidget(w);
        l->addLayout(Row({new QLabel(QStringLiteral("最小印刷線幅"), print), MinPrnLWCombo}));
        // This reacts to user clicks only, like the other clicked connections here.
        connect(PrintMonoCheckBox, &QCheckBox::clicked, this, [this] { PrintMonoCheckBoxClick(); });
    }
    right->addWidget(print);

    JpgQTrackBar = new QSlider(Qt::Horizontal, s);
    // The JPEG quality is 10..100, with one per arrow step and ten per page step or tick.
    JpgQTrackBar->setRange(10, 100);
    JpgQTrackBar->setTickInterval(10);
    JpgQTrackBar->setTickPosition(QSlider::TicksBelow);
    JpgQTrackBar->setSingleStep(1);
    JpgQTrackBar->setPageStep(10);
    // The label starts empty; valueChanged fires on every change of value, setValue included, so
    // JpgQTrackBarChange also runs when the loading moves the slider.
    JpgQLabel = new QLabel(s);
    JpgQLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(JpgQLabel);
    right->addWidget(JpgQTrackBar);
    right->addStretch();
    connect(JpgQTrackBar, &QSlider::valueChanged, this, [this] { JpgQTrackBarChange(); });
}

void TOptionDlg::BuildOther2Tab()
{
    QWidget* s = TabSheet9;
    auto* root = new QVBoxLayout(s);
    auto* top = new QHBoxLayout;
    QGroupBox* trim = Group(s, QStringLiteral("トリミング(&T)"));
    {
        auto* l = new QGridLayout(trim);
        TrmMovCheckBox = Check(trim, QStringLiteral("画面左上端に移動する"));
        TrmSizCheckBox = Check(trim, QStringLiteral("画面サイズを変更する"));
        TrmFixCheckBox = Check(trim, QStringLiteral("変更サイズ固定"));
        TrmSavCheckBox = Check(trim, QStringLiteral("処理後に名前を付けて保存"));
        // The trim margin is 0..1000; the trimmed width and height are 100..30000, like the
        // default screen size.
        QWidget* mb = NumericEdit(TrmMgnEdit, TrmMgnUpDown, 0, 1000);
        QWidget* wb = NumericEdit(TrmWdEdit, TrmWdUpDown, 100, 30000);
        QWidget* hb = NumericEdit(TrmHiEdit, TrmHiUpDown, 100, 30000);
        l->addWidget(TrmMovCheckBox, 0, 0, 1, 2);
        l->addLayout(Row({new QLabel(QStringLiteral("余白"), trim), TrmMgnEdit, mb}), 0, 2);
        l->addWidget(TrmSizCheckBox, 1, 0, 1, 2);
        l->addWidget(TrmFixCheckBox, 2, 0, 1, 2);
        l->addLayout(Row({new QLabel(QStringLiteral("幅"), trim), TrmWdEdit, wb, new QLabel(QStringLiteral("高さ"), trim),
                          TrmHiEdit, hb}),
                     2, 2);
        l->addWidget(TrmSavCheckBox, 3, 0, 1, 2);
    }
    top->addWidget(trim);
    root->addLayout(top);

    ExportUtf8CheckBox = Check(s, QStringLiteral("Unicode(UTF-8)でエクスポート"));
    root->addWidget(ExportUtf8CheckBox);

    QGroupBox* exp = Group(s, QStringLiteral("エクスポート項目"));
    {
        auto* l = new QHBoxLayout(exp);
        ExpItemListBox1 = new QListWidget(exp);
        ExpItemListBox2 = new QListWidget(exp);
        // Extended selection lets several columns be moved at once.
        for (QListWidget* list : {ExpItemListBox1, ExpItemListBox2}) {
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            list->setFixedHeight(118); // the eight columns without a scroll bar
        }
        auto* mid = new QVBoxLayout;
        mid->addStretch();
        // Each button mirrors its action: a click triggers it, and QAction::changed copies its
        // enabled state. Until the action first changes, the button stays enabled.
        for (QAction* a : {AddExpItemAction, DelExpItemAction}) {
            auto* b = new QPushButton(a->text(), exp);
            connect(b, &QPushButton::clicked, a, &QAction::trigger);
            connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
            mid->addWidget(b);
        }
        mid->addStretch();
        auto* updown = new QVBoxLayout;
        updown->addStretch();
        // The arrow buttons sit to the right of the second list, in a column of their own.
        for (QAction* a : {UpExpItemAction, DowExpItemAction}) {
            auto* b = new QPushButton(a->text(), exp);
            b->setFixedWidth(32);
            connect(b, &QPushButton::clicked, a, &QAction::trigger);
            connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
            updown->addWidget(b);
        }
        updown->addStretch();
        l->addWidget(ExpItemListBox1);
        l->addLayout(mid);
        l->addWidget(ExpItemListBox2);
        l->addLayout(updown);
    }
    root->addWidget(exp);

    RegMtdGroupBox = Group(s, QStringLiteral("データファイル(.MTD)の関連づけ"));
    {
        auto* l = new QHBoxLayout(RegMtdGroupBox);
        RegExtBtn = new QPushButton(QStringLiteral("設定"), RegMtdGroupBox);
        DelExtBtn = new QPushButton(QStringLiteral("解除"), RegMtdGroupBox);
        AdminLabel = new QLabel(RegMtdGroupBox);
        // The style sheet colours the label's text red.
        AdminLabel->setStyleSheet(QStringLiteral("color: #ff0000"));
        l->addWidget(RegExtBtn);
        l->addWidget(DelExtBtn);
        l->addSpacing(12);
        l->addWidget(AdminLabel);
        l->addStretch();
        connect(RegExtBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { RegExtBtnClick(); }); });
        connect(DelExtBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { DelExtBtnClick(); }); });
    }
    root->addWidget(RegMtdGroupBox);
    root->addStretch();
}

void TOptionDlg::BuildPluginTab()
{
    QWidget* s = TabSheet7;
    auto* root = new QVBoxLayout(s);
    QGroupBox* spi = Group(s, QStringLiteral("Susieプラグイン(&S)"));
    {
        auto* l = new QVBoxLayout(spi);
        SpiDirEdit = new TLabeledEdit(QStringLiteral("ディレクトリ"), spi);
        SpiRefBtn = new QPushButton(QStringLiteral("..."), spi);
        SpiRefBtn->setFixedWidth(32);
        auto* dir = new QHBoxLayout;
        dir->addWidget(SpiDirEdit->EditLabel);
        dir->addWidget(SpiDirEdit, 1);
        dir->addWidget(SpiRefBtn);
        l->addLayout(dir);
        SpiListBox = new QListWidget(spi);
        // The style hint makes Qt fall back to some fixed-pitch font when no "Monospace" family
        // exists, so the plug-in list's columns stay aligned.
        QFont fixed(QStringLiteral("Monospace"));
        fixed.setStyleHint(QFont::TypeWriter);
        SpiListBox->setFont(fixed);
        l->addWidget(SpiListBox, 1);
        ConfSpiBtn = new QPushButton(ConfigSpiAction->text(), spi);
        connect(ConfSpiBtn, &QPushButton::clicked, ConfigSpiAction, &QAction::trigger);
        // ConfigSpiAction has no button of its own, so ConfSpiBtn takes the action's caption and
        // follows its enabled state.
        connect(ConfigSpiAction, &QAction::changed, ConfSpiBtn, [this] { ConfSpiBtn->setEnabled(ConfigSpiAction->isEnabled()); });
        l->addLayout(Row({ConfSpiBtn}));
        connect(SpiRefBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { SpiRefBtnClick(); }); });
    }
    root->addWidget(spi, 1);
    UseSpiFirstCheckBox = Check(s, QStringLiteral("プラグインを優先的に使用する"));
    root->addWidget(UseSpiFirstCheckBox);
}

void TOptionDlg::BuildAssociateTab()
{
    QWidget* s = TabSheet8;
    auto* root = new QVBoxLayout(s);
    // Each line of the list is one association, which AsoExtEdit and AsoAppEdit edit.
    AssociateListBox = new QListWidget(s);
    root->addWidget(AssociateListBox, 1);
    auto* edit = new QHBoxLayout;
    AsoExtEdit = new QLineEdit(s);
    AsoExtEdit->setFixedWidth(70);
    AsoAppEdit = new QLineEdit(s);
    AsoRefBtn = new QPushButton(QStringLiteral("..."), s);
    AsoRefBtn->setFixedWidth(32);
    edit->addWidget(new QLabel(QStringLiteral("拡張子"), s));
    edit->addWidget(AsoExtEdit);
    edit->addWidget(new QLabel(QStringLiteral("→"), s));
    edit->addWidget(AsoAppEdit, 1);
    edit->addWidget(AsoRefBtn);
    root->addLayout(edit);
    AsoAddBtn = new QPushButton(QStringLiteral("追加"), s);
    AsoChgBtn = new QPushButton(QStringLiteral("変更"), s);
    AsoDelBtn = new QPushButton(QStringLiteral("削除"), s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {AsoAddBtn, AsoChgBtn, AsoDelBtn}) buttons->addWidget(b);
    root->addLayout(buttons);
    // The edits follow the chosen line however it is chosen (mouse, keys, a change of the list).
    connect(AssociateListBox, &QListWidget::itemClicked, this, [this] { AssociateListBoxClick(); });
    connect(AssociateListBox, &QListWidget::currentItemChanged, this, [this] { AssociateListBoxClick(); });
    connect(AssociateListBox, &QListWidget::itemSelectionChanged, this, [this] { AssociateListBoxClick(); });
    // A change of row or of either edit refreshes the enabling rules at once, instead of waiting
    // for the idle pass.
    connect(AssociateListBox, &QListWidget::currentRowChanged, this, [this] { OkActionUpdate(); });
    connect(AsoExtEdit, &QLineEdit::textChanged, this, [this] { OkActionUpdate(); });
    connect(AsoAppEdit, &QLineEdit::textChanged, this, [this] { OkActionUpdate(); });
    // Add, Change and Delete call their handlers directly; only the file chooser runs through
    // RunGuarded.
    connect(AsoAddBtn, &QPushButton::clicked, this, [this] { AsoAddBtnClick(); });
    connect(AsoChgBtn, &QPushButton::clicked, this, [this] { AsoChgBtnClick(); });
    connect(AsoDelBtn, &QPushButton::clicked, this, [this] { AsoDelBtnClick(); });
    connect(AsoRefBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { AsoRefBtnClick(); }); });
}
