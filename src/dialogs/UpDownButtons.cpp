#include "UpDownButtons.h"

#include "Userfunc_text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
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
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        connect(button, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        layout->addWidget(button);
        return button;
    };
    UpBtn = makeButton(Qt::UpArrow, 1);
    DownBtn = makeButton(Qt::DownArrow, -1);
    if (edit) edit->installEventFilter(this);
}

void TUpDownButtons::Step(int delta)
{
    if (!isEnabled()) return;
    std::int32_t value = mUpDown.Position;
    if (mEdit) TryParseIniInteger(mEdit->text(), value);
    SetUpDownPos(mUpDown, value + delta);
}

bool TUpDownButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mEdit && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
