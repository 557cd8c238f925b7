/*
 * Arrow buttons for an up-down, helpers that make an edit numeric and colour it, and the range
 * check of a dialog's numeric edits. The buttons and the Up and Down keys all call Step, which
 * starts from the edit's number, or the up-down's Position when there is none, and hands value +
 * delta to SetUpDownPos. TNumberEdits keeps one entry per added edit: every text change recolours
 * it, and a focus-out caused by the user is judged on the next event-loop turn, once the new focus
 * widget is known, so EditLeft can let Cancel and other windows through.
 */
#include "UpDownButtons.h"

#include "Guard.h"
#include "MessageBoxes.h"
#include "TColor.h"
#include "Userfunc_text.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TUpDownButtons::TUpDownButtons(TUpDown& updown, QLineEdit* edit, QWidget* parent)
    : QWidget(parent), mUpDown(updown), mEdit(edit)
{
    mUpDown.Associate = edit;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto makeButton = [this, layout](Qt::ArrowType arrow, int delta) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        // Holding a button repeats its clicks, one step each.
        button->setAutoRepeat(true);
        // Clicking an arrow leaves the focus in the edit, so no focus-out reaches TNumberEdits.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        connect(button, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        layout->addWidget(button);
        return button;
    };
    UpBtn = makeButton(Qt::UpArrow, 1);
    DownBtn = makeButton(Qt::DownArrow, -1);
    // Catches Up and Down in the edit for stepping.
    if (edit) edit->installEventFilter(this);
}

void TUpDownButtons::Step(int delta)
{
    if (!isEnabled()) return;
    std::int32_t value = mUpDown.Position;
    // For text "7" and delta 1, SetUpDownPos receives 8.
    if (mEdit) TryParseIniInteger(mEdit->text(), value);
    SetUpDownPos(mUpDown, value + delta);
}

bool TUpDownButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mEdit && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consumed so the edit does not also handle the key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SetNumberOnly(QLineEdit* edit, int maxLength)
{
    // Digits only, empty text included; a minus sign can never be typed. The validator is a child
    // of the edit.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setAlignment(Qt::AlignRight);
}

QLineEdit* NewNumberEdit(QWidget* parent, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    SetNumberOnly(edit, maxLength);
    return edit;
}

void SetEditTextRed(QLineEdit* edit, bool red)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, ToQColor(red ? clRed : clWindowText));
    edit->setPalette(palette);
}

// An exact comparison: any text colour other than clRed reads as not red.
bool EditTextIsRed(const QLineEdit* edit) { return edit->palette().color(QPalette::Text) == ToQColor(clRed); }

TNumberEdits::TNumberEdits(QDialog* dialog, const QString& tail) : QObject(dialog), mDialog(dialog), mTail(tail) {}

TUpDownButtons* TNumberEdits::Add(QLineEdit* edit, TUpDown& updown, QWidget* buttonsParent)
{
    auto* buttons = new TUpDownButtons(updown, edit, buttonsParent);
    mEntries.append({edit, &updown, buttons});
    // The entry is looked up by edit at each change.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        if (const TEntry* entry = Find(edit)) Recolor(*entry);
    });
    // A second filter on the edit, beside the key filter of its buttons; this one watches focus
    // only.
    edit->installEventFilter(this);
    return buttons;
}

void TNumberEdits::Recolor(const TEntry& entry) { SetEditTextRed(entry.Edit, !UpDownValueOk(*entry.UpDown)); }

void TNumberEdits::RecolorAll()
{
    for (const TEntry& entry : std::as_const(mEntries)) Recolor(entry);
}

const TNumberEdits::TEntry* TNumberEdits::Find(const QObject* edit) const
{
    for (const TEntry& entry : mEntries)
        if (entry.Edit == edit) return &entry;
    return nullptr;
}

TUpDownButtons* TNumberEdits::ButtonsOf(const QLineEdit* edit) const
{
    const TEntry* entry = Find(edit);
    return entry ? entry->Buttons : nullptr;
}

void TNumberEdits::EditLeft(QLineEdit* edit, QWidget* newFocus)
{
    if (!EditTextIsRed(edit)) return;
    // The way out of the dialog stays open: Cancel, Esc and the close box never meet the warning.
    if (Closing || !mDialog->isVisible() || !newFocus || newFocus == CancelButton || newFocus->window() != mDialog)
        return;
    WarningBox(QStringLiteral("入力した数値[") + edit->text() + mTail, QStringLiteral("警告"));
    // Checked again because the dialog may have closed while the modal warning was open.
    if (!Closing && mDialog->isVisible()) edit->setFocus(Qt::OtherFocusReason);
}

bool TNumberEdits::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && Find(watched)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only the user moving on counts; the focus that a message box or another window takes does not.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
            reason == Qt::ShortcutFocusReason) {
            // Judged once the new focus is known: the Cancel button must get through.
            QTimer::singleShot(0, this, [this, edit = QPointer<QLineEdit>(static_cast<QLineEdit*>(watched))] {
                if (edit) RunGuarded([&] { EditLeft(edit, QApplication::focusWidget()); });
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
