#pragma once

#include <QPlainTextEdit>
#include <QString>

class QTextBlock;

/**
 * The multi-line text box of the property dialog. Its text is exchanged with CR LF line breaks,
 * and a line break counts as two characters against MaxLength, as the stored text has them.
 *
 * The text given to SetText comes back from Text() exactly, edited or not, except where the user
 * changed it: characters the box would otherwise take for line breaks (a CR or LF alone, a
 * paragraph separator) are shown by stand-in symbols that give the character back, and a line
 * far longer than the box shows at once is held in pieces, so that showing, editing and laying
 * out a huge text costs no more than a short one. What the user types or pastes is taken as
 * typed: its line breaks of any kind become line breaks. The length limit binds only typing
 * and pasting, before anything is inserted; undo and redo are never cut.
 */
class TPropMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TPropMemo(QWidget* parent = nullptr);

    /** The text with CR LF line breaks: SetText's text with the user's changes. */
    QString Text() const;
    /** Replaces the text, whatever its length; CR LF become line breaks. Not undoable. */
    void SetText(const QString& text);
    /** Whether the text changed since the last SetText. */
    bool Edited() const;
    /** Replaces the selection (or inserts at the caret) as typing would, within MaxLength. */
    void SetSelText(const QString& text);
    /** Characters of the text counted as stored: a line break counts two. */
    int StoredLength() const;
    /** Longest text in stored characters; 0 = no limit. Typing and pasting beyond it is cut off. */
    int MaxLength() const { return mMaxLength; }
    void SetMaxLength(int length);
    /** Puts the caret at the end of the text. */
    void CaretToEnd();

    /** Lines longer than this are held in pieces of this many characters. */
    static constexpr int LongLine = 4096;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    /** Stored characters between two positions of the box (a piece boundary counts none). */
    int StoredLengthBetween(int from, int to) const;
    /** The text between two positions as stored (CR LF line breaks). */
    QString TextBetween(int from, int to) const;
    /** Stored characters that typing may still add in place of the selection; -1 without a limit. */
    int Room() const;
    /** Inserts typed or pasted text at the caret, line breaks of every kind made line breaks. */
    void InsertTyped(const QString& text);
    /** True when the block continues the line of the block before it (a piece boundary). */
    static bool ContinuesLine(const QTextBlock& block);

    int mMaxLength = 0;
    bool mPieces = false; // SetText held a long line in pieces
    QString mGiven;       // the text of the last SetText
};
