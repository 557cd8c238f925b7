/*
 * Builds the stretch dialog and drives its live preview on one document. Execute stores the
 * document and mode and runs FormShow, which takes an undo snapshot, records the document's
 * modified flag and moves the bar to its neutral position. Each bar, radio or check-box change
 * then calls StretchSelection or StretchGroup with the bar value / 100. Apply pushes a new
 * snapshot as the base, and done sends every exit through FormClose, which saves the choices and
 * keeps or undoes the result. mOwner tracks the document's window, so a window closed meanwhile
 * turns every step into a no-op.
 */
#include "Stretch.h"

#include "Envdata.h"
#include "Fragset.h"
#include "SheetWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

QPointer<TStretchDlg> StretchDlg;

namespace {

// Radio ids of rotation and line up, the two directions whose neutral bar position is 0 rather
// than 100.
constexpr int DirRotate = 4;
constexpr int DirLineUp = 5;
// Section under which EnvData keeps the dialog's position.
const QString SecStretch = QStringLiteral("Stretch");

} // namespace

TStretchDlg::TStretchDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TStretchDlg"));
    setWindowTitle(QStringLiteral("断片位置の伸縮"));
    auto* top = new QVBoxLayout(this);

    // The bar with its ends and the presets under it.
    auto* panel1 = new QWidget(this);
    auto* grid = new QGridLayout(panel1);
    grid->setContentsMargins(0, 0, 0, 0);
    TrackBar1 = new QSlider(Qt::Horizontal, panel1);
    // Factors from -2.0 to 2.0; group mode pushes negative values back to 0 in TrackBar1Change.
    TrackBar1->setRange(-200, 200);
    TrackBar1->setPageStep(25);
    TrackBar1->setTickInterval(100);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    grid->addWidget(new QLabel(QStringLiteral("-"), panel1), 0, 0);
    grid->addWidget(TrackBar1, 0, 1, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("+"), panel1), 0, 6);
    // Labels only; SetBtnXClick turns tag into tag * 100 - 200, so tag 0 is -200, tag 2 is 0 and
    // tag 4 is 200.
    const char16_t* presets[] = {u"2", u"1", u"0", u"1", u"2"};
    for (int tag = 0; tag < 5; ++tag) {
        SetBtn[tag] = new QPushButton(QString::fromUtf16(presets[tag]), panel1);
        SetBtn[tag]->setFixedWidth(32);
        SetBtn[tag]->setAutoDefault(false);
        grid->addWidget(SetBtn[tag], 1, 1 + tag, Qt::AlignHCenter);
        connect(SetBtn[tag], &QPushButton::clicked, this, [this, tag] { SetBtnXClick(tag); });
    }
    top->addWidget(panel1);
    // setValue from code emits valueChanged too, so moving the bar programmatically applies it
    // like a user drag.
    connect(TrackBar1, &QSlider::valueChanged, this, &TStretchDlg::TrackBar1Change);

    // Fragment mode: the direction.
    Panel2 = new QGroupBox(QStringLiteral("方向"), this);
    auto* dirGrid = new QGridLayout(Panel2);
    RadioGroup1 = new QButtonGroup(this);
    const char16_t* directions[] = {u"放射(&C)", u"斜め(&L)", u"左右(&H)", u"上下(&V)", u"回転(&R)", u"縦横(&X)"};
    for (int i = 0; i < 6; ++i) {
        auto* button = new QRadioButton(QString::fromUtf16(directions[i]), Panel2);
        // The button id is the direction code 0..5 that Direction reads back through checkedId.
        RadioGroup1->addButton(button, i);
        dirGrid->addWidget(button, i / 3, i % 3);
    }
    top->addWidget(Panel2);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TStretchDlg::RadioGroup1Click);

    // Group mode: whether fragments without a group move along.
    Panel3 = new QWidget(this);
    auto* panel3Layout = new QVBoxLayout(Panel3);
    Grp0CheckBox = new QCheckBox(QStringLiteral("無所属断片も連動して伸縮"), Panel3);
    panel3Layout->addWidget(Grp0CheckBox);
    top->addWidget(Panel3);
    // Toggling recomputes the groups with the unchanged bar value.
    connect(Grp0CheckBox, &QCheckBox::toggled, this, &TStretchDlg::TrackBar1Change);

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    CancelBtn = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    ApplyBtn = buttons->addButton(QStringLiteral("適用"), QDialogButtonBox::ApplyRole);
    OKBtn->setDefault(true);
    top->addWidget(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyBtn, &QPushButton::clicked, this, &TStretchDlg::ApplyBtnClick);
    // The dialog takes the size of its layout, so hiding Panel2 or Panel3 shrinks it.
    top->setSizeConstraint(QLayout::SetFixedSize);
}

int TStretchDlg::Execute(TFragSet* doc, int groupMode)
{
    Doc = doc;
    GroupMode = groupMode;
    // Doc and GroupMode are stored even when there is no document to show on.
    if (!doc) return QDialog::Rejected;
    FormShow();
    return exec();
}

TFragSet* TStretchDlg::LiveDoc() const
{
    // The QPointer reads null once the window is destroyed, and the document is treated as gone
    // with it.
    return mOwner ? Doc : nullptr;
}

int TStretchDlg::Direction() const
{
    const int id = RadioGroup1->checkedId();
    // No checked button (-1) counts as radial.
    return id < 0 ? 0 : id;
}

void TStretchDlg::SetDirection(int direction)
{
    // A stored direction out of 0..5 falls back to radial.
    if (QAbstractButton* button = RadioGroup1->button(direction < 0 || direction > 5 ? 0 : direction))
        button->setChecked(true);
}

int TStretchDlg::NeutralPosition() const
{
    // Group mode is always 100, whatever radio button is left checked.
    if (GroupMode == 0 && (Direction() == DirRotate || Direction() == DirLineUp)) return 0;
    return 100;
}

void TStretchDlg::FormShow()
{
    if (!Doc) return;
    mOwner = Doc->Owner;
    mShowing = true;
    // The base of every preview; Cancel's Undo returns here.
    Doc->PushUndo();
    mBaseModified = Doc->Modified;
    // The saved position is loaded under SecStretch, with a point 140 pixels right of and below
    // the owner's place passed along.
    const QPoint main = OwnerPlace(parentWidget());
    EnvData->LoadFormPos(SecStretch, this, main.x() + 140, main.y() + 140, 0, 0);
    if (GroupMode == 1) {
        setWindowTitle(QStringLiteral("グループ位置の伸縮"));
        Panel2->hide();
        Panel3->show();
        {
            // Blocked so that loading the stored choice does not stretch the groups before the bar
            // is placed.
            const QSignalBlocker block(Grp0CheckBox);
            Grp0CheckBox->setChecked(EnvData->StretchGrp0);
        }
        // The -200 and -100 presets are off in group mode, where negative factors are pushed back
        // to 0.
        SetBtn[0]->setEnabled(false);
        SetBtn[1]->setEnabled(false);
        // Setting the bar applies it, as a change by the user does.
        if (TrackBar1->value() == 100) TrackBar1Change();
        else TrackBar1->setValue(100);
    } else {
        setWindowTitle(QStringLiteral("断片位置の伸縮"));
        Panel3->hide();
        Panel2->show();
        SetDirection(EnvData->StretchMode);
        SetBtn[0]->setEnabled(true);
        SetBtn[1]->setEnabled(true);
        // Puts the bar at the neutral place of the restored direction, which applies it once.
        RadioGroup1Click();
    }
    TrackBar1->setFocus();
}

void TStretchDlg::TrackBar1Change()
{
    TFragSet* doc = LiveDoc();
    // Outside FormShow to FormClose, for example while the constructor sets up the bar, nothing
    // reaches the document.
    if (!mShowing || !doc) return;
    // Bar 150 gives 1.5, bar -50 gives -0.5.
    const double f = TrackBar1->value() / 100.0;
    if (GroupMode == 1) {
        if (f < 0) {
            // Bar -50 becomes 0, and re-entering this handler applies factor 0; returning here
            // keeps -0.5 from being applied.
            TrackBar1->setValue(0); // applies 0 through the change handler
            return;
        }
        doc->StretchGroup(f, Grp0CheckBox->isChecked());
    } else {
        doc->StretchSelection(f, Direction());
    }
    EnvData->ViewsDirty = true;
}

void TStretchDlg::RadioGroup1Click()
{
    const int neutral = NeutralPosition();
    // setValue emits nothing when the value is unchanged, so the neutral preview is applied
    // directly: switching radial to diagonal keeps 100 and still reapplies.
    if (TrackBar1->value() == neutral) TrackBar1Change();
    else TrackBar1->setValue(neutral);
}

void TStretchDlg::SetBtnXClick(int tag)
{
    // Tag 3 gives 100, tag 1 gives -100.
    const int position = tag * 100 - 200;
    if (TrackBar1->value() == position) TrackBar1Change();
    else TrackBar1->setValue(position);
}

void TStretchDlg::ApplyBtnClick()
{
    TFragSet* doc = LiveDoc();
    if (!doc) return;
    // The new snapshot is the state a later Cancel returns to.
    doc->PushUndo();
    doc->Modified = true;
    // The base now differs from the loaded state, so a later Cancel still leaves the document
    // modified.
    mBaseModified = true;
    // The new base is the current arrangement: moving the bar home must not change it again.
    const QSignalBlocker block(TrackBar1);
    TrackBar1->setValue(NeutralPosition());
}

void TStretchDlg::FormClose(bool accepted)
{
    // Runs once per showing; later calls return here.
    if (!mShowing) return;
    mShowing = false;
    EnvData->SaveFormPos(SecStretch, this);
    if (GroupMode == 1) EnvData->StretchGrp0 = Grp0CheckBox->isChecked();
    else EnvData->StretchMode = Direction();
    // The choices are saved even when the document has gone.
    TFragSet* doc = LiveDoc();
    if (!doc) return;
    if (accepted) {
        doc->Modified = true;
    } else {
        // Back to the base, and so to its flag: a Cancel that leaves the document as it was
        // leaves it unmarked (the undo itself would mark it).
        doc->Undo();
        doc->Modified = mBaseModified;
    }
    // Repaints the document window after the undo or the kept result.
    if (doc->Owner) doc->Owner->Invalidate();
    EnvData->ViewsDirty = true;
}

void TStretchDlg::done(int result)
{
    // Every way out passes here: OK, Cancel, Esc and the close box.
    FormClose(result == QDialog::Accepted);
    QDialog::done(result);
}
