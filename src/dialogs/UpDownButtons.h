#pragma once

#include "Userfunc_ui.h"

#include <QList>
#include <QWidget>

class QDialog;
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

/** Makes edit an edit for a number: digits only, right-aligned; a maxLength of 0 leaves the length free. */
void SetNumberOnly(QLineEdit* edit, int maxLength = 0);
/** A new edit for a number (SetNumberOnly). */
QLineEdit* NewNumberEdit(QWidget* parent, int maxLength = 0);

/** Sets an edit's text colour: pure red (0x0000FF) when red, else the window-text colour. */
void SetEditTextRed(QLineEdit* edit, bool red);
/** Whether the edit's text has the red of SetEditTextRed. */
bool EditTextIsRed(const QLineEdit* edit);

/**
 * The range check of a dialog's numeric edits with up-down buttons. An edit's text turns red at
 * every change while UpDownValueOk fails; leaving a red edit for another control of the dialog
 * (Tab, the mouse, a shortcut) shows the warning "入力した数値[" + text + tail, caption "警告",
 * and gives the focus back. Moving to CancelButton, a closing dialog, and the focus that a
 * message box or another window takes never warn: the user can always leave.
 */
class TNumberEdits : public QObject {
    Q_OBJECT

public:
    /** tail: what follows the text in the warning ("]は範囲を超えています", with or without a blank before). */
    TNumberEdits(QDialog* dialog, const QString& tail);

    /** Checks edit against updown from now on; returns its up-down buttons, made in buttonsParent. */
    TUpDownButtons* Add(QLineEdit* edit, TUpDown& updown, QWidget* buttonsParent = nullptr);
    /** Colours every edit by its current text (after the ranges changed or texts were loaded). */
    void RecolorAll();
    /** The edit was left for newFocus: the warning, when it is due, and the focus back. */
    void EditLeft(QLineEdit* edit, QWidget* newFocus);
    /** The buttons of an edit that was added, else null. */
    TUpDownButtons* ButtonsOf(const QLineEdit* edit) const;

    QWidget* CancelButton = nullptr;
    /** Set while the dialog closes: leaving an edit on the way out is no exit. */
    bool Closing = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry {
        QLineEdit* Edit;
        TUpDown* UpDown;
        TUpDownButtons* Buttons;
    };
    void Recolor(const TEntry& entry);
    const TEntry* Find(const QObject* edit) const;

    QDialog* mDialog;
    QString mTail;
    QList<TEntry> mEntries;
};
