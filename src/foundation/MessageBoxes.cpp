/*
 * Every public box function goes through ShowBox, which hands the box either to the responder
 * installed by SetBoxResponder or to a modal QMessageBox. The real box shows the text as plain
 * text, with an icon and buttons chosen by kind and button texts replaced from ButtonTexts, and
 * its result is mapped to the mr codes. ErrorBox and WarningBox skip empty texts; AskYesNo and
 * AskYesNoCancel narrow the code to the answers their callers expect.
 */
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QWidget>

namespace {

/** The button texts of a Japanese desktop, with the keys that press Yes and No. */
struct TButtonText {
    QMessageBox::StandardButton Button;
    const char16_t* Text;
    Qt::Key Key;
};
// Cancel and OK carry Key_unknown, so only Yes and No get the Y and N shortcuts.
constexpr TButtonText ButtonTexts[] = {
    {QMessageBox::Yes, u"はい", Qt::Key_Y},
    {QMessageBox::No, u"いいえ", Qt::Key_N},
    {QMessageBox::Cancel, u"キャンセル", Qt::Key_unknown},
    {QMessageBox::Ok, u"OK", Qt::Key_unknown},
};

void SetButtonTexts(QMessageBox& box)
{
    for (const TButtonText& b : ButtonTexts) {
        QAbstractButton* button = box.button(b.Button);
        // box.button gives null for a button the box does not have, so each box relabels only its
        // own buttons.
        if (!button) continue;
        button->setText(QString::fromUtf16(b.Text));
        if (b.Key != Qt::Key_unknown) button->setShortcut(QKeySequence(b.Key));
    }
}

BoxResponder& Responder()
{
    // Empty until SetBoxResponder is called; an empty std::function tests false, so ShowBox then
    // shows a real box.
    static BoxResponder responder;
    return responder;
}

int ShowBox(TBoxKind kind, const QString& text, const QString& caption)
{
    // The responder's code is returned unchanged; only AskYesNoCancel narrows it.
    if (Responder()) return Responder()(kind, text, caption);

    // Parented to the active window so the box sits over it; with no active window it has no
    // parent.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    // Texts carry file names and system messages, shown as written: a name like "<b>plan.mtd"
    // must not turn the box into rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (kind) {
    case TBoxKind::Error: box.setIcon(QMessageBox::Critical); break;
    case TBoxKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case TBoxKind::Plain: box.setIcon(QMessageBox::NoIcon); break;
    case TBoxKind::YesNo:
    case TBoxKind::YesNoCancel: box.setIcon(QMessageBox::Question); break;
    }
    if (kind == TBoxKind::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else if (kind == TBoxKind::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    SetButtonTexts(box);
    switch (box.exec()) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Ok: return mrOk;
    // Any result other than Yes, No or Ok, such as Cancel or Escape in a Yes/No/Cancel box, counts
    // as mrCancel.
    default: return mrCancel;
    }
}

} // namespace

void SetBoxResponder(BoxResponder responder) { Responder() = std::move(responder); }

void ErrorBox(const QString& text, const QString& caption)
{
    if (!text.isEmpty()) ShowBox(TBoxKind::Error, text, caption);
}

QString WithReason(const QString& text, const QString& reason)
{
    // For example, "Cannot save" with the reason "disk full" becomes two lines: the text and then
    // the reason.
    return reason.isEmpty() ? text : text + u'\n' + reason;
}

void WarningBox(const QString& text, const QString& caption)
{
    if (!text.isEmpty()) ShowBox(TBoxKind::Warning, text, caption);
}

void PlainBox(const QString& text, const QString& caption) { ShowBox(TBoxKind::Plain, text, caption); }

bool AskYesNo(const QString& text, const QString& caption) { return ShowBox(TBoxKind::YesNo, text, caption) == mrYes; }

int AskYesNoCancel(const QString& text, const QString& caption)
{
    const int r = ShowBox(TBoxKind::YesNoCancel, text, caption);
    // Any other code from a responder, such as mrOk (1), is reported as mrCancel.
    return r == mrYes || r == mrNo ? r : mrCancel;
}
