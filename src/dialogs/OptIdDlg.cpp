/*
 * Edits the settings of one document: its title and where the title shows, the sheet size with an
 * optional ratio lock, the division pattern with its parameters and line width, and the document's
 * own colours and fonts. SetDoc names the document. FormShow copies its values into the controls
 * and into the working arrays mColors and mFonts. OKBtnClick writes them back, clamps them through
 * ClampDocumentOptions and brings the owner window and the fragments up to date. Before OK the
 * document is only read. A colour of clNone in mColors means that the row follows the settings
 * colour. The flags mUpdating and mDivUpdating stop textChanged handlers from reacting to values
 * the dialog writes itself.
 */
#include "OptIdDlg.h"

#include "ColorChooser.h"
#include "DivPattern.h"
#include "DocStyle.h"
#include "Envdata.h"
#include "FontChooser.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "MessageBoxes.h"
#include "SheetWindow.h"
#include "UpDownButtons.h"
#include "Userfunc_draw.h"
#include "Userfunc_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// A QPointer becomes null by itself when the dialog it points to is destroyed, so callers can test
// it before use.
QPointer<TOptIndDlg> OptIndDlg;

namespace {

// The combo index is stored as the document's ScrDivMode and compared with the dm constants, so
// the order of these items has to match those values.
const QString DivModeItems =
    QStringLiteral("無し|縦横(分割数指定)|縦横(ピクセル指定)|三角形タイル(水平)|三角形タイル(垂直)|六角形タイル(水平)|六角形タイル(垂直)");
// The line widths offered. ShowLineWidth inserts any other width that a document holds.
const QString DivWidthItems = QStringLiteral("1|3|5|7|9");
const QString ColorItems = QStringLiteral("画面背景色|画面分割線|グループ枠|グループ関係線|断片関係線|関係線ラベル|タイトル");
const QString FontItems = QStringLiteral("断片|表札|標識|関係線ラベル|タイトル");
const QString TitlePosItems = QStringLiteral("非表示|左上隅|上中央|右上隅|左中央|中央|右中央|左下隅|下中央|右下隅");

// Row counts of the colour and font lists; the static_assert below ties them to the DocColors and
// DocFonts tables.
constexpr int ColorRows = 7;
constexpr int FontRows = 5;

// The rows of the two lists are the document's colours and fonts in file order.
static_assert(ColorRows == std::ssize(DocColors) && FontRows == std::ssize(DocFonts));

/** The document colour of a colour row. */
TColor& DocColor(TFragSet& doc, int row) { return doc.*DocColors[static_cast<size_t>(row)].Member; }

/** The setting a colour row shows while it follows the settings. */
TColor SettingColor(int row) { return EnvData->*DocColors[static_cast<size_t>(row)].Setting; }

/** The document font of a font row. */
TFont& DocFont(TFragSet& doc, int row) { return doc.*DocFonts[static_cast<size_t>(row)].Member; }

/** The settings font of a font row. */
const TFont& GlobalFont(int row) { return SettingFont(DocFonts[static_cast<size_t>(row)]); }

/** The integer in an edit, or def when it holds none. */
int EditInt(const QLineEdit* edit, int def)
{
    // The text is trimmed before parsing, so an edit holding only spaces counts as empty and
    // yields def.
    return IniStrToIntDef(edit->text().trimmed(), def);
}

/** Draws the rows of the colour list: a swatch of the row's colour, then its name. */
class TColorRowDelegate : public QStyledItemDelegate {
public:
    explicit TColorRowDelegate(TOptIndDlg* dlg) : QStyledItemDelegate(dlg), mDlg(dlg) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const QPalette& pal = option.palette;
        p->fillRect(r, pal.color(QPalette::Base));
        const int row = index.row();
        // ShownColor gives the settings colour for a row without a colour of its own, so each
        // swatch shows the colour in force.
        if (row >= 0 && row < ColorRows) p->fillRect(QRect(r.left(), r.top(), 30, r.height()), ToQColor(mDlg->ShownColor(row)));
        p->setPen(pal.color(QPalette::Text));
        p->drawText(QRect(r.left() + 34, r.top(), r.width() - 34, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    index.data().toString());
        // The current row keeps the window background; a focus frame marks it.
        if (option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected) {
            p->setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

private:
    TOptIndDlg* mDlg;
};

/** Draws the rows of the font list: the row's name, then the face name in that face. */
class TFontRowDelegate : public QStyledItemDelegate {
public:
    explicit TFontRowDelegate(TOptIndDlg* dlg) : QStyledItemDelegate(dlg), mDlg(dlg) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const QPalette& pal = option.palette;
        p->fillRect(r, pal.color(QPalette::Base));
        p->setPen(pal.color(QPalette::Text));
        const QFont listFont = option.font;
        p->setFont(listFont);
        p->drawText(QRect(r.left() + 2, r.top(), r.width() - 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    index.data().toString());
        const int row = index.row();
        if (row >= 0 && row < FontRows) {
            // The face name starts at eight widths of 口 in the list font, which lines the names up
            // in one column.
            const int nameLeft = r.left() + 2 + 8 * QFontMetrics(listFont).horizontalAdvance(QStringLiteral("口"));
            // The face in the list's own size, so every row keeps its height.
            QFont face = mDlg->WorkingFont(row).ToQFont();
            // A font set in pixels reports a point size of -1, which is why there is a fallback of
            // 9 points.
            face.setPointSizeF(listFont.pointSizeF() > 0 ? listFont.pointSizeF() : 9);
            p->setFont(face);
            p->drawText(QRect(nameLeft, r.top(), r.right() - nameLeft, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                        mDlg->WorkingFont(row).Name);
        }
        if (option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected) {
            p->setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

private:
    TOptIndDlg* mDlg;
};

QLineEdit* DigitEdit(QWidget* parent, int width)
{
    QLineEdit* edit = NewNumberEdit(parent);
    // A fixed width keeps the size and parameter edits from stretching with the grid.
    edit->setFixedWidth(width);
    return edit;
}

/** A framed list of rows drawn by a delegate, with its "..." and "デフォルト" buttons. */
struct TRowListBox {
    QGroupBox* Box;
    QListWidget* List;
    QPushButton* Choose;
    QPushButton* Default;
};

TRowListBox RowListBox(QWidget* parent, const QString& caption, const QString& items, QStyledItemDelegate* delegate)
{
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QHBoxLayout(box);
    auto* list = new QListWidget(box);
    list->addItems(items.split(QLatin1Char('|')));
    list->setItemDelegate(delegate);
    list->setUniformItemSizes(true);
    list->setCurrentRow(-1); // no row chosen at first
    // Rows of a fixed height, all of them shown without scrolling.
    const int rowHeight = QFontMetrics(list->font()).height() + 6;
    // Each row's height is the list font's height plus 6. For a 16-pixel font that gives 22
    // pixels, so the seven colour rows need 154 pixels plus the frame.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(0, rowHeight));
    // The list height is fixed at all rows plus both frame edges plus 2, so the view never has to
    // scroll.
    list->setFixedHeight(rowHeight * list->count() + 2 * list->frameWidth() + 2);
    auto* buttons = new QVBoxLayout;
    auto* choose = new QPushButton(QStringLiteral("..."), box);
    auto* byDefault = new QPushButton(QStringLiteral("デフォルト"), box);
    // "..." stays disabled until a row is current. The list's change handler enables it, and also
    // sets the default button, when FormShow clears the current row.
    choose->setEnabled(false);
    buttons->addWidget(choose);
    buttons->addWidget(byDefault);
    buttons->addStretch(1);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    return {box, list, choose, byDefault};
}

} // namespace

TOptIndDlg::TOptIndDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TOptIndDlg"));
    setWindowTitle(QStringLiteral("個別設定"));
    // The size up-downs accept only values between MinSheetSize and MaxSheetSize.
    ScrWdUpDown.Min = ScrHiUpDown.Min = MinSheetSize;
    ScrWdUpDown.Max = ScrHiUpDown.Max = MaxSheetSize;
    // 9999 is the limit for pixel sizes; DivModComboBoxChange narrows it to 100 while the count
    // mode is chosen.
    DivPrm1UpDown.Max = DivPrm2UpDown.Max = 9999;
    mSizeEdits = new TNumberEdits(this, QStringLiteral("]は範囲を超えています"));
    BuildControls();
    // Both choosers return an empty optional when cancelled, and the click handlers then change
    // nothing. They are std::function members, so they can be replaced.
    ChooseColor = [this](TColor current) { return ChooseColorWithCustomColors(this, current); };
    ChooseFont = [this](const TFont& current) { return ChooseFontDialog(this, current); };
}

TOptIndDlg::~TOptIndDlg() = default;

void TOptIndDlg::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    top->addLayout(columns);

    // Title and where it shows.
    auto* titleBox = new QGroupBox(QStringLiteral("タイトル(&T)"), this);
    auto* titleGrid = new QGridLayout(titleBox);
    TitleEdit = new QLineEdit(titleBox);
    TitPosComboBox = new QComboBox(titleBox);
    AddDelimitedItems(TitPosComboBox, TitlePosItems, QStringLiteral("|"));
    titleGrid->addWidget(TitleEdit, 0, 0, 1, 3);
    titleGrid->addWidget(new QLabel(QStringLiteral("表示位置"), titleBox), 1, 0);
    titleGrid->addWidget(TitPosComboBox, 1, 1);
    titleGrid->setColumnStretch(2, 1);
    left->addWidget(titleBox);

    // Sheet size with the ratio lock.
    auto* sizeBox = new QGroupBox(QStringLiteral("画面サイズ(&S)"), this);
    auto* sizeGrid = new QGridLayout(sizeBox);
    ScrWdEdit = DigitEdit(sizeBox, 70);
    ScrHiEdit = DigitEdit(sizeBox, 70);
    auto* wdLabel = new QLabel(QStringLiteral("幅"), sizeBox);
    auto* hiLabel = new QLabel(QStringLiteral("高さ"), sizeBox);
    wdLabel->setBuddy(ScrWdEdit);
    hiLabel->setBuddy(ScrHiEdit);
    sizeGrid->addWidget(wdLabel, 0, 0);
    sizeGrid->addWidget(ScrWdEdit, 0, 1);
    sizeGrid->addWidget(mSizeEdits->Add(ScrWdEdit, ScrWdUpDown, sizeBox), 0, 2);
    sizeGrid->addWidget(hiLabel, 1, 0);
    sizeGrid->addWidget(ScrHiEdit, 1, 1);
    sizeGrid->addWidget(mSizeEdits->Add(ScrHiEdit, ScrHiUpDown, sizeBox), 1, 2);
    FixRatioCheckBox = new QCheckBox(QStringLiteral("縦横比を固定"), sizeBox);
    RatioLabel = new QLabel(QStringLiteral("(1.0000)"), sizeBox);
    sizeGrid->addWidget(FixRatioCheckBox, 0, 3);
    sizeGrid->addWidget(RatioLabel, 1, 3);
    sizeGrid->setColumnStretch(4, 1);
    left->addWidget(sizeBox);
    // Each size edit drives the other edit's up-down: typing a width sets the height, and typing a
    // height sets the width (the latter only while the ratio is locked).
    connect(ScrWdEdit, &QLineEdit::textChanged, this, [this] { SizeEditChanged(ScrHiUpDown, true); });
    connect(ScrHiEdit, &QLineEdit::textChanged, this, [this] { SizeEditChanged(ScrWdUpDown, false); });

    // Division pattern.
    auto* divBox = new QGroupBox(QStringLiteral("画面分割線(&D)"), this);
    auto* divGrid = new QGridLayout(divBox);
    DivModComboBox = new QComboBox(divBox);
    divGrid->addWidget(new QLabel(QStringLiteral("タイプ"), divBox), 0, 0);
    divGrid->addWidget(DivModComboBox, 0, 1, 1, 4);
    DivPrm1Edit = DigitEdit(divBox, 60);
    DivPrm2Edit = DigitEdit(divBox, 60);
    // The up-down values are tied to these edits, so SetUpDownPos on an up-down writes the edit's
    // text.
    DivPrm1UpDown.Associate = DivPrm1Edit;
    DivPrm2UpDown.Associate = DivPrm2Edit;
    DivPrm1Label = new QLabel(divBox);
    DivPrm2Label = new QLabel(divBox);
    DivPrm1Label->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("横")) + 4);
    DivPrm2Label->setMinimumWidth(DivPrm1Label->minimumWidth());
    mDivPrm1Btns = new TUpDownButtons(DivPrm1UpDown, DivPrm1Edit, divBox);
    mDivPrm2Btns = new TUpDownButtons(DivPrm2UpDown, DivPrm2Edit, divBox);
    auto* params = new QHBoxLayout;
    params->addWidget(DivPrm1Label);
    params->addWidget(DivPrm1Edit);
    params->addWidget(mDivPrm1Btns);
    params->addSpacing(12);
    params->addWidget(DivPrm2Label);
    params->addWidget(DivPrm2Edit);
    params->addWidget(mDivPrm2Btns);
    params->addStretch(1);
    divGrid->addLayout(params, 1, 0, 1, 5);
    DivLwComboBox = new QComboBox(divBox);
    divGrid->addWidget(new QLabel(QStringLiteral("線幅"), divBox), 2, 0);
    divGrid->addWidget(DivLwComboBox, 2, 1);
    divGrid->setColumnStretch(4, 1);
    left->addWidget(divBox);
    left->addStretch(1);
    // activated fires only on user choices. setCurrentIndex calls in FormShow and DivEditChange
    // therefore do not arrive here, and those calls run DivModComboBoxChange themselves.
    connect(DivModComboBox, &QComboBox::activated, this, [this] { DivModComboBoxChange(false); });
    connect(DivPrm1Edit, &QLineEdit::textChanged, this, &TOptIndDlg::DivEditChange);
    connect(DivPrm2Edit, &QLineEdit::textChanged, this, &TOptIndDlg::DivEditChange);

    // Colours and fonts: a list of rows, each following the settings or with a value of its own.
    auto colours = RowListBox(this, QStringLiteral("配色(&C)"), ColorItems, new TColorRowDelegate(this));
    ColComboBox = colours.List;
    ColButton = colours.Choose;
    DefColBtn = colours.Default;
    right->addWidget(colours.Box);
    connect(ColComboBox, &QListWidget::currentRowChanged, this, &TOptIndDlg::ColComboBoxChange);
    // A double-click on a row opens the chooser just as the "..." button does.
    connect(ColComboBox, &QListWidget::itemDoubleClicked, this, &TOptIndDlg::ColButtonClick);
    connect(ColButton, &QPushButton::clicked, this, &TOptIndDlg::ColButtonClick);
    connect(DefColBtn, &QPushButton::clicked, this, &TOptIndDlg::DefColBtnClick);

    auto fonts = RowListBox(this, QStringLiteral("フォント(&T)"), FontItems, new TFontRowDelegate(this));
    FontComboBox = fonts.List;
    FontButton = fonts.Choose;
    DefFontBtn = fonts.Default;
    right->addWidget(fonts.Box);
    connect(FontComboBox, &QListWidget::currentRowChanged, this, &TOptIndDlg::FontComboBoxChange);
    connect(FontComboBox, &QListWidget::itemDoubleClicked, this, &TOptIndDlg::FontButtonClick);
    connect(FontButton, &QPushButton::clicked, this, &TOptIndDlg::FontButtonClick);
    connect(DefFontBtn, &QPushButton::clicked, this, &TOptIndDlg::DefFontBtnClick);

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    CancelBtn = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    mSizeEdits->CancelButton = CancelBtn;
    OKBtn->setDefault(true);
    top->addWidget(buttons);
    // OKBtnClick writes to the document before accept closes the dialog. Cancel only rejects, and
    // the working values are dropped.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TOptIndDlg::SetDoc(TFragSet* doc)
{
    mDoc = doc;
    // With a null document the owner is null too, and FormShow and OKBtnClick then do nothing.
    mOwner = doc ? doc->Owner : nullptr;
}

void TOptIndDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring runs on every show, after the base class has shown the window.
    if (parentWidget()) CentreOnOwner(this, parentWidget());
}

void TOptIndDlg::ShowLineWidth(int width)
{
    // The list is rebuilt on each call, which drops any width inserted for an earlier document.
    DivLwComboBox->clear();
    AddDelimitedItems(DivLwComboBox, DivWidthItems, QStringLiteral("|"));
    // A width from the file that the list does not offer is shown among the others, so that OK keeps it.
    const QString text = QString::number(width);
    // An unlisted width is inserted in ascending order. For example, 4 passes 1 and 3 and lands at
    // index 2, giving 1, 3, 4, 5, 7, 9; a width of 11 is appended.
    if (DivLwComboBox->findText(text) < 0) {
        int at = 0;
        while (at < DivLwComboBox->count() && DivLwComboBox->itemText(at).toInt() < width) ++at;
        DivLwComboBox->insertItem(at, text);
    }
    DivLwComboBox->setCurrentIndex(DivLwComboBox->findText(text));
}

void TOptIndDlg::FormShow()
{
    if (!mDoc) return;
    TFragSet& doc = *mDoc;
    TitleEdit->setText(doc.DataTitle);
    // A stored position outside the list leaves no item chosen (-1). OK then writes -1, and
    // ClampDocumentOptions raises it to 0.
    TitPosComboBox->setCurrentIndex(doc.TitlePos >= 0 && doc.TitlePos < TitPosComboBox->count() ? doc.TitlePos : -1);

    // With mUpdating set, writing the width does not rescale the height through a ratio lock left
    // checked from an earlier show.
    mUpdating = true;
    SetUpDownPos(ScrWdUpDown, doc.ScrWidth);
    SetUpDownPos(ScrHiUpDown, doc.ScrHeight);
    UpdateRatio();
    mUpdating = false;
    // The lock is applied only after the ratio has been computed from the document's own size.
    FixRatioCheckBox->setChecked(EnvData->IndFixRatio);

    DivModComboBox->clear();
    AddDelimitedItems(DivModComboBox, DivModeItems, QStringLiteral("|"));
    // A mode outside 1 to 6 is shown as index 0, the first item.
    DivModComboBox->setCurrentIndex(doc.ScrDivMode >= 1 && doc.ScrDivMode <= 6 ? doc.ScrDivMode : 0);
    ShowLineWidth(doc.ScrDivLw);
    // true makes the parameters come from the document's ScrDivX and ScrDivY instead of from
    // proposed values.
    DivModComboBoxChange(true);

    // The document's colours are copied as they stand, clNone included, so rows that follow the
    // settings keep doing so.
    for (int row = 0; row < ColorRows; ++row) mColors[row] = DocColor(doc, row);
    // With no current row, the calls below disable "..." and the default button of each list.
    ColComboBox->setCurrentRow(-1);
    ColComboBoxChange();
    for (int row = 0; row < FontRows; ++row) mFonts[row] = DocFont(doc, row);
    FontComboBox->setCurrentRow(-1);
    FontComboBoxChange();
    ColComboBox->viewport()->update();
}

void TOptIndDlg::UpdateRatio()
{
    const int w = EditInt(ScrWdEdit, EnvData->DefScrWidth);
    const int h = EditInt(ScrHiEdit, EnvData->DefScrHeight);
    // If either side is below 1 the ratio is 0, and SizeEditChanged then couples nothing. For
    // example, 1600 by 1200 gives 1.3333.
    mRatio = (w >= 1 && h >= 1) ? double(w) / double(h) : 0.0;
    RatioLabel->setText(QString::asprintf("(%6.4f)", mRatio));
}

void TOptIndDlg::SizeEditChanged(TUpDown& other, bool isWidth)
{
    // The edit's own range colour comes from mSizeEdits.
    if (!FixRatioCheckBox->isChecked()) {
        // While unlocked, the ratio follows every edit, so locking keeps the proportion last
        // shown.
        UpdateRatio();
        return;
    }
    // SetUpDownPos writes the other edit, whose textChanged calls back here. mUpdating ends that
    // echo after one step.
    if (mUpdating || mRatio == 0.0) return;
    mUpdating = true;
    if (isWidth) {
        const int w = EditInt(ScrWdEdit, EnvData->DefScrWidth);
        // With a ratio of 1.5 (from 1200 by 800), typing a width of 900 sets the height to
        // floor(900 / 1.5) = 600.
        SetUpDownPos(other, static_cast<int32_t>(std::floor(w / mRatio)));
    } else {
        const int h = EditInt(ScrHiEdit, EnvData->DefScrHeight);
        SetUpDownPos(other, static_cast<int32_t>(std::floor(h * mRatio)));
    }
    mUpdating = false;
}

void TOptIndDlg::SetParamEnabled(QLineEdit* edit, QLabel* label, TUpDown& updown, TUpDownButtons* buttons,
                                 const QString& caption, bool enabled)
{
    label->setText(caption);
    edit->setEnabled(enabled);
    buttons->setEnabled(enabled);
    // A disabled parameter is reset to 0, so OK stores 0 for it.
    if (!enabled) SetUpDownPos(updown, 0);
}

void TOptIndDlg::DivModComboBoxChange(bool fromDocument)
{
    const int t = DivModComboBox->currentIndex();
    // Counts are limited to 100 and pixel sizes or sides to 9999.
    const int max = t == dmDVN ? 100 : 9999;
    DivPrm1UpDown.Max = DivPrm2UpDown.Max = max;

    int p1 = 0, p2 = 0;
    if (fromDocument && mDoc) {
        p1 = mDoc->ScrDivX;
        p2 = mDoc->ScrDivY;
    } else {
        // A count proposed for a pixel size (or the other way round) would draw nonsense.
        auto propose = [t](int pos) {
            // In count mode, a value above 99 becomes 2. In the other modes, a value below 101
            // becomes 400. For example, switching from 10 divisions to pixel spacing proposes 400,
            // and switching back from 400 proposes 2.
            if (t == dmDVN) return pos > 99 ? 2 : pos;
            return pos < 101 ? 400 : pos;
        };
        p1 = propose(DivPrm1UpDown.Position);
        p2 = propose(DivPrm2UpDown.Position);
    }

    // The edits are written one after the other; neither half-written pair may switch the type.
    const QScopedValueRollback guard(mDivUpdating, true);
    // The guard set just above is undone on every return, including the early one for no pattern.
    // Index -1 counts as no pattern here.
    if (t <= dmNone) {
        SetParamEnabled(DivPrm1Edit, DivPrm1Label, DivPrm1UpDown, mDivPrm1Btns, QString(), false);
        SetParamEnabled(DivPrm2Edit, DivPrm2Label, DivPrm2UpDown, mDivPrm2Btns, QString(), false);
        DivLwComboBox->setEnabled(false);
        return;
    }
    if (t == dmDVN || t == dmPXN) {
        SetParamEnabled(DivPrm1Edit, DivPrm1Label, DivPrm1UpDown, mDivPrm1Btns, QStringLiteral("横"), true);
        SetParamEnabled(DivPrm2Edit, DivPrm2Label, DivPrm2UpDown, mDivPrm2Btns, QStringLiteral("縦"), true);
        SetUpDownPos(DivPrm1UpDown, p1);
        SetUpDownPos(DivPrm2UpDown, p2);
    } else {
        // Tile patterns take one side length. The second parameter is disabled and set to 0.
        SetParamEnabled(DivPrm1Edit, DivPrm1Label, DivPrm1UpDown, mDivPrm1Btns, QStringLiteral("辺"), true);
        SetUpDownPos(DivPrm1UpDown, p1);
        SetParamEnabled(DivPrm2Edit, DivPrm2Label, DivPrm2UpDown, mDivPrm2Btns, QString(), false);
    }
    DivLwComboBox->setEnabled(true);
}

void TOptIndDlg::DivEditChange()
{
    // While the dialog writes the edits, or with no pattern chosen, nothing is checked.
    if (mDivUpdating || DivModComboBox->currentIndex() <= dmNone) return;
    // Only when both parameters read 0 (empty counts as 0) does the pattern switch to none. For a
    // tile pattern the second one is always 0, so clearing the side alone switches it.
    if (EditInt(DivPrm1Edit, 0) != 0 || EditInt(DivPrm2Edit, 0) != 0) return;
    DivModComboBox->setCurrentIndex(dmNone);
    DivModComboBoxChange(false);
}

TColor TOptIndDlg::ShownColor(int row) const
{
    // clNone marks a row that follows the settings. Its swatch shows the settings colour.
    return mColors[row] == clNone ? SettingColor(row) : mColors[row];
}

void TOptIndDlg::ColComboBoxChange()
{
    const int row = ColComboBox->currentRow();
    // The default button is enabled only for a row that has a colour of its own.
    DefColBtn->setEnabled(row >= 0 && mColors[row] != clNone);
    ColButton->setEnabled(row >= 0);
}

void TOptIndDlg::ColButtonClick()
{
    const int row = ColComboBox->currentRow();
    if (row < 0 || !ChooseColor) return;
    // The chooser starts from the row's own value, which is clNone for a row that follows the
    // settings.
    const std::optional<TColor> chosen = ChooseColor(mColors[row]);
    if (!chosen) return;
    mColors[row] = *chosen;
    ColComboBoxChange();
    ColComboBox->viewport()->update();
}

void TOptIndDlg::DefColBtnClick()
{
    const int row = ColComboBox->currentRow();
    if (row < 0) return;
    // clNone returns the row to following the settings colour.
    mColors[row] = clNone;
    DefColBtn->setEnabled(false);
    ColComboBox->viewport()->update();
}

void TOptIndDlg::FontComboBoxChange()
{
    const int row = FontComboBox->currentRow();
    // Fonts have no marker value: a row counts as default when SameFont finds it equal to the
    // settings font.
    DefFontBtn->setEnabled(row >= 0 && !SameFont(mFonts[row], GlobalFont(row)));
    FontButton->setEnabled(row >= 0);
    FontComboBox->viewport()->update();
}

void TOptIndDlg::FontButtonClick()
{
    const int row = FontComboBox->currentRow();
    if (row < 0 || !ChooseFont) return;
    const std::optional<TFont> chosen = ChooseFont(mFonts[row]);
    if (!chosen) return;
    mFonts[row] = *chosen;
    FontComboBoxChange();
}

void TOptIndDlg::DefFontBtnClick()
{
    const int row = FontComboBox->currentRow();
    if (row < 0) return;
    mFonts[row] = GlobalFont(row);
    DefFontBtn->setEnabled(false);
    FontComboBoxChange();
}

void TOptIndDlg::OKBtnClick()
{
    if (!mDoc) return;
    TFragSet& doc = *mDoc;
    doc.DataTitle = TrimControl(TitleEdit->text());
    doc.TitlePos = TitPosComboBox->currentIndex();
    // An empty or non-numeric size falls back to the default sheet size from the settings.
    doc.ScrWidth = EditInt(ScrWdEdit, EnvData->DefScrWidth);
    doc.ScrHeight = EditInt(ScrHiEdit, EnvData->DefScrHeight);
    EnvData->IndFixRatio = FixRatioCheckBox->isChecked();
    const int mode = DivModComboBox->currentIndex();
    // Any index outside 1 to 6, including -1, is stored as 0.
    doc.ScrDivMode = mode >= 1 && mode <= 6 ? mode : 0;
    doc.ScrDivX = EditInt(DivPrm1Edit, 0);
    doc.ScrDivY = EditInt(DivPrm2Edit, 0);
    // The chosen text is stored as the width; with nothing chosen the width is 1.
    doc.ScrDivLw = DivLwComboBox->currentIndex() >= 0 ? DivLwComboBox->currentText().toInt() : 1;
    // The clamp runs before the scroll ranges below use the sizes.
    ClampDocumentOptions(doc);
    if (doc.Owner) {
        // Each scroll range is the sheet size plus a 20-pixel margin.
        doc.Owner->VertScrollBar.SetRange(doc.ScrHeight + 20);
        doc.Owner->HorzScrollBar.SetRange(doc.ScrWidth + 20);
    }

    for (int row = 0; row < ColorRows; ++row) DocColor(doc, row) = mColors[row];
    // The group table receives the group frame colour as it was just written to the document.
    doc.GrpInfs->DocFrameColor = doc.ColGrpFrame;
    // The owner's colour is the in-force value of the first colour in the table, which is the
    // screen background row of the list.
    if (doc.Owner) doc.Owner->SetColor(DocColorInForce(doc, DocColors[0]));

    // Assigned in place: fragments and the group table borrow these fonts.
    for (int row = 0; row < FontRows; ++row) {
        // Assign changes the font objects in place, so pointers to them stay valid.
        DocFont(doc, row).Assign(mFonts[row]);
        // A row equal to the settings font is flagged as default.
        doc.FontIsDefault[row] = SameFont(mFonts[row], GlobalFont(row));
    }
    // Every fragment is pointed at the document's text, plate and symbol fonts again.
    for (TFragment* f : std::as_const(*doc.Frags)) {
        f->TextFont = &doc.FontFrg;
        f->PlateFont = &doc.FontNam;
        f->SymbolFont = &doc.FontSym;
    }
    doc.UpdateCaption();
}

// Keeps every document option in its range. OKBtnClick calls it after reading the controls.
void ClampDocumentOptions(TFragSet& doc)
{
    doc.ScrWidth = std::clamp(doc.ScrWidth, MinSheetSize, MaxSheetSize);
    doc.ScrHeight = std::clamp(doc.ScrHeight, MinSheetSize, MaxSheetSize);
    // Ten title positions, 0 to 9, match the ten items of TitlePosItems.
    doc.TitlePos = std::clamp(doc.TitlePos, 0, 9);
    doc.ScrDivX = std::max(doc.ScrDivX, 0);
    doc.ScrDivY = std::max(doc.ScrDivY, 0);
    // A line every 2 pixels at the most: counts up to half the sheet, spacings and sides from 2
    // (a triangle or hexagon row is about 0.87 of its side, so a side needs 3).
    switch (doc.ScrDivMode) {
    case dmDVN:
        // For example, a count of 5000 on a 2000-pixel-wide sheet becomes 1000.
        doc.ScrDivX = std::min(doc.ScrDivX, doc.ScrWidth / 2);
        doc.ScrDivY = std::min(doc.ScrDivY, doc.ScrHeight / 2);
        break;
    case dmPXN:
        // A spacing of 1 becomes 2; 0 stays 0 and means no lines on that axis.
        if (doc.ScrDivX > 0) doc.ScrDivX = std::max(doc.ScrDivX, 2);
        if (doc.ScrDivY > 0) doc.ScrDivY = std::max(doc.ScrDivY, 2);
        break;
    case dmTRH:
    case dmTRV:
    case dmHXH:
    case dmHXV:
        // A side of 2 becomes 3. The second parameter is always cleared, because tiles use one
        // value.
        if (doc.ScrDivX > 0) doc.ScrDivX = std::max(doc.ScrDivX, 3);
        doc.ScrDivY = 0;
        break;
    default: break;
    }
}
