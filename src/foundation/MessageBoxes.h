#pragma once

#include <QString>
#include <functional>

/** The kinds of box the program shows; the first button of each is the default. */
enum class TBoxKind { Error, Warning, Plain, YesNo, YesNoCancel };

/** Button codes of the question boxes. */
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrCancel = 2;
inline constexpr int mrOk = 1;

/** An error box (OK, error icon); an empty text shows nothing. */
void ErrorBox(const QString& text, const QString& caption);
/**
 * The text of a box that reports a failure, with what is known of where and why on a line of
 * its own below; the text alone when nothing is known.
 */
QString WithReason(const QString& text, const QString& reason);
/** A warning box (OK, warning icon); an empty text shows nothing. */
void WarningBox(const QString& text, const QString& caption);
/** A box with OK and no icon; shown also for an empty text. */
void PlainBox(const QString& text, const QString& caption);
/** Yes/No question; true only when Yes was pressed. */
bool AskYesNo(const QString& text, const QString& caption);
/** Yes/No/Cancel question: mrYes, mrNo or mrCancel (also for closing the box). */
int AskYesNoCancel(const QString& text, const QString& caption);

/**
 * Replaces the modal boxes, for tests and scripted runs: the responder gets kind, text and
 * caption of each box that would be shown and returns the button code. An empty function
 * restores the real boxes.
 */
using BoxResponder = std::function<int(TBoxKind kind, const QString& text, const QString& caption)>;
void SetBoxResponder(BoxResponder responder);
