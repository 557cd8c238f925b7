#pragma once

#include <QPlainTextEdit>
#include <QString>

/**
 * The multi-line text box of the property dialog. Its text is exchanged with CR LF line breaks,
 * and a line break counts as two characters against MaxLength, as the stored text has them.
 * The text given to SetText comes back from Text() exactly until the user edits it (no-break
 * spaces and line separators included), and the length limit binds only what is typed or pasted.
 */
class TPropMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TPropMemo(QWidget* parent = nullptr);

    /**
     * The text with CR LF line breaks: the text SetText was given while it is unedited; after
     * an edit every other character as the box holds it (a paragraph separator is a line break).
     */
    QString Text() const;
    /** Replaces the text, whatever its length; CR LF (and lone CR or LF) become line breaks. */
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

private:
    void CutExcess(int position, int added);

    int mMaxLength = 0;
    bool mCutting = false;  // the limit is not applied (while cutting, or loading a text)
    QString mGiven;         // the text of the last SetText
};
