#pragma once

#include "Userfunc_ui.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

/**
 * The two small arrow buttons of an up-down control beside its edit: each click (and Up or Down
 * in the edit) steps the edit's number by one within the range of the TUpDown, through
 * SetUpDownPos. The edit may be empty or hold no number; a step then starts from the
 * up-down's position. The TUpDown belongs to the caller and must outlive the buttons.
 */
class TUpDownButtons : public QWidget {
    Q_OBJECT

public:
    TUpDownButtons(TUpDown& updown, QLineEdit* edit, QWidget* parent = nullptr);

    /** One step up (delta 1) or down (delta -1). */
    void Step(int delta);

    QToolButton* UpBtn = nullptr;
    QToolButton* DownBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TUpDown& mUpDown;
    QLineEdit* mEdit;
};
