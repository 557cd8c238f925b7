/*
 * Runs a step-by-step layout of the active document's fragments from a non-modal tool window. A 50
 * ms timer calls Timer1Timer, which through Doc and FollowActiveDoc follows the active document,
 * refreshes which buttons are enabled and, while "有効" is checked and the document is writable,
 * steps the layout with the two slider values. mDoc and mWindow hold the document in use; LeaveDoc
 * clears its running flag and marks it modified when needed. showEvent restores position and
 * sliders before the timer starts; closeEvent stops it, leaves the document and saves them.
 */
#include "RubrLay.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragset.h"
#include "SheetWindow.h"
#include "inistore.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <numbers>

// A QPointer becomes null when the dialog is destroyed.
QPointer<TRubLayDlg> RubLayDlg;

namespace {

const QString SecRubberLay = QStringLiteral("RubberLay");

/** A bar with its short and long ends in a framed box. */
QSlider* TrackBarBox(QWidget* parent, QVBoxLayout* into, const QString& caption, int min, int max, int tick)
{
    // Box, row and bar all hang off parent, so the caller keeps only the returned bar to read its
    // value.
    auto* box = new QGroupBox(caption, parent);
    auto* row = new QHBoxLayout(box);
    auto* bar = new QSlider(Qt::Horizontal, box);
    bar->setRange(min, max);
    bar->setTickInterval(tick);
    bar->setTickPosition(QSlider::TicksBelow);
    row->addWidget(new QLabel(QStringLiteral("短"), box));
    row->addWidget(bar, 1);
    row->addWidget(new QLabel(QStringLiteral("長"), box));
    into->addWidget(box);
    return bar;
}

} // namespace

TRubLayDlg::TRubLayDlg(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    KeepAboveOwner(this, parent);
    setObjectName(QStringLiteral("TRubLayDlg"));
    setWindowTitle(QStringLiteral("浮遊配置"));
    setModal(false);
    auto* top = new QVBoxLayout(this);
    // A tick of 49 splits 10..500 into ten steps; 98 does the same for 20..1000.
    LenTrackBar = TrackBarBox(this, top, QStringLiteral("関係線長"), 10, 500, 49);
    SpcTrackBar = TrackBarBox(this, top, QStringLiteral("断片間距離"), 20, 1000, 98);

    auto* bottom = new QHBoxLayout;
    struct TQuick {
        int Tag;
        int Image;
        const char16_t* Hint;
        const char* Name;
    };
    // Tag goes to QuickActionExecute, Image picks the icon file (29 gives btn29.svg) and Name
    // becomes the object name. The table needs at least as many entries as QuickActions holds.
    const TQuick quick[] = {{1, 29, u"上下反転", "InvVAction"},
                            {2, 30, u"左右反転", "InvHAcion"},
                            {-90, 31, u"左へ90度回転", "RotLAction"},
                            {90, 32, u"右へ90度回転", "RotRAction"}};
    for (size_t i = 0; i < QuickActions.size(); ++i) {
        auto* action = new QAction(QIcon(QStringLiteral(":/icons/btn%1.svg").arg(quick[i].Image)),
                                   QString::fromUtf16(quick[i].Hint), this);
        action->setObjectName(QLatin1String(quick[i].Name));
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        bottom->addWidget(button);
        action->setToolTip(QString::fromUtf16(quick[i].Hint));
        const int tag = quick[i].Tag;
        // The tag is captured by value, so each button keeps its own.
        connect(action, &QAction::triggered, this, [this, tag] { QuickActionExecute(tag); });
        QuickActions[i] = action;
    }
    bottom->addStretch(1);

    // "有効" and "待機": exactly one of the two is down.
    auto* group = new QActionGroup(this);
    RunAction = new QAction(QStringLiteral("有効"), group);
    ReadyAction = new QAction(QStringLiteral("待機"), group);
    RunAction->setObjectName(QStringLiteral("RunAction"));
    ReadyAction->setObjectName(QStringLiteral("ReadyAction"));
    for (QAction* action : {RunAction, ReadyAction}) {
        action->setCheckable(true);
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(48);
        bottom->addWidget(button);
    }
    // The window starts idle: no step runs until "有効" is checked.
    ReadyAction->setChecked(true);
    connect(RunAction, &QAction::triggered, this, &TRubLayDlg::RunActionExecute);
    connect(ReadyAction, &QAction::triggered, this, &TRubLayDlg::ReadyActionExecute);
    top->addLayout(bottom);

    Timer1 = new QTimer(this);
    // Each tick runs at most one layout step, about twenty a second.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TRubLayDlg::Timer1Timer);
    resize(260, 200);
}

TRubLayDlg::~TRubLayDlg()
{
    // Clears the document's running flag; it is marked modified only when something moved.
    LeaveDoc(false);
}

bool TRubLayDlg::Running() const
{
    return RunAction->isChecked();
}

void TRubLayDlg::LeaveDoc(bool closing)
{
    // The document is touched only while its window still exists.
    if (mWindow && mDoc) {
        mDoc->RubberRun = false;
        // Closing the window marks the document it worked on whether or not anything moved.
        if (closing || mMoved) {
            mDoc->Modified = true;
            EnvData->ViewsDirty = true;
        }
        mWindow->Invalidate();
    }
    mWindow = nullptr;
    mDoc = nullptr;
    mMoved = false;
}

void TRubLayDlg::MarkMoved(TFragSet& doc)
{
    // Modified at once: closing the document or the program while this window stays open must
    // ask before the new layout is lost.
    doc.Modified = true;
    mMoved = true;
    EnvData->ViewsDirty = true;
}

void TRubLayDlg::FollowActiveDoc()
{
    if (mDoc && !mWindow) {
        // The window of the run closed: the run stops there, never on another document.
        mDoc = nullptr;
        mMoved = false;
        ReadyAction->setChecked(true);
    }
    // Without a lookup installed nothing is followed. The same document keeps its moved state; a
    // different one first releases the old.
    TFragSet* active = ActiveDocLookup ? ActiveDocLookup() : nullptr;
    if (active == mDoc) return;
    LeaveDoc(false);
    // A document without an owner window is never taken up.
    if (!active || !active->Owner) return;
    mDoc = active;
    mWindow = active->Owner;
}

TFragSet* TRubLayDlg::Doc()
{
    FollowActiveDoc();
    // Null whenever the window of the followed document is gone.
    return mWindow ? mDoc : nullptr;
}

void TRubLayDlg::Timer1Timer()
{
    TFragSet* doc = Doc();
    // Runs even without a document, so the buttons turn disabled.
    UpdateActions();
    if (!doc) return;
    // A document can turn read-only while the window is open; it is never changed then.
    if (!Running() || doc->ReadOnly) {
        doc->RubberRun = false;
        return;
    }
    // Only a step that reports a move marks the document modified.
    if (doc->RubberLayoutStep(LenTrackBar->value(), SpcTrackBar->value())) MarkMoved(*doc);
    doc->RubberRun = true;
}

void TRubLayDlg::RunActionExecute()
{
    TFragSet* doc = Doc();
    // Taken when "有効" is pressed, before any step of the run moves a fragment.
    if (doc && !doc->ReadOnly) doc->PushUndo();
}

void TRubLayDlg::ReadyActionExecute()
{
    TFragSet* doc = Doc();
    if (!doc) return;
    doc->RubberRun = false;
    // Pressing "待機" marks the document modified even when no step ran, and repaints its window.
    doc->Modified = true;
    if (doc->Owner) doc->Owner->Invalidate();
}

void TRubLayDlg::QuickActionExecute(int tag)
{
    TFragSet* doc = Doc();
    // With fewer than two selected a quick action moves nothing.
    if (!doc || doc->ReadOnly || doc->SelFrags->Count() < 2) return;
    switch (tag) {
    // Tags 1 and 2 choose modes 0 and 1; 90 and -90 choose mode 2 with plus or minus π/2 radians.
    case 1: doc->RubberQuickAction(0, 0); break;
    case 2: doc->RubberQuickAction(1, 0); break;
    case 90: doc->RubberQuickAction(2, std::numbers::pi / 2); break;
    case -90: doc->RubberQuickAction(2, -std::numbers::pi / 2); break;
    // An unknown tag returns before the document is marked.
    default: return;
    }
    MarkMoved(*doc);
}

void TRubLayDlg::UpdateActions()
{
    TFragSet* doc = Doc();
    const bool writable = doc && !doc->ReadOnly;
    RunAction->setEnabled(writable);
    // The same two-selected rule as QuickActionExecute, so a button is disabled whenever it would
    // move nothing.
    const bool several = writable && doc->SelFrags->Count() > 1;
    for (QAction* action : QuickActions) action->setEnabled(several);
}

void TRubLayDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (Timer1->isActive()) return; // shown again from minimised: nothing to start
    const QPoint main = OwnerPlace(parentWidget());
    // On the first showing the position defaults to 200 pixels right of and below the owner's
    // place, and the sliders to 100 and 200.
    EnvData->LoadFormPos(SecRubberLay, this, main.x() + 200, main.y() + 200, 0, 0);
    LenTrackBar->setValue(IniStore->ReadInteger(SecRubberLay, QStringLiteral("LenPos"), 100));
    SpcTrackBar->setValue(IniStore->ReadInteger(SecRubberLay, QStringLiteral("SpcPos"), 200));
    // The snapshot is taken before the timer starts stepping.
    if (TFragSet* doc = Doc(); doc && !doc->ReadOnly) doc->PushUndo();
    UpdateActions();
    Timer1->start();
}

void TRubLayDlg::closeEvent(QCloseEvent* event)
{
    // Stopped first, so no tick steps the document after it is left.
    Timer1->stop();
    // Brings mDoc up to the active document, so LeaveDoc marks the one currently in use.
    Doc();
    LeaveDoc(true);
    // The next showing waits until "有効" is pressed again (which takes its own snapshot).
    ReadyAction->setChecked(true);
    EnvData->SaveFormPos(SecRubberLay, this);
    IniStore->WriteInteger(SecRubberLay, QStringLiteral("LenPos"), LenTrackBar->value());
    IniStore->WriteInteger(SecRubberLay, QStringLiteral("SpcPos"), SpcTrackBar->value());
    QDialog::closeEvent(event);
}

void TRubLayDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // close() instead of QDialog's reject, which hides without a close event, so closeEvent
        // saves the position and slider values.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
