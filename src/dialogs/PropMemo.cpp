#include "PropMemo.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Line breaks of the editor ("\n", or the paragraph and line separators it may hold).
QString ToEditorBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

TPropMemo::TPropMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { CutExcess(position, added); });
}

QString TPropMemo::Text() const
{
    if (!Edited()) return mGiven;
    // The raw text keeps no-break spaces and line separators, which the plain-text form turns
    // into blanks and line breaks; blocks are separated by paragraph separators.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

void TPropMemo::SetText(const QString& text)
{
    mCutting = true;
    setPlainText(ToEditorBreaks(text));
    mCutting = false;
    mGiven = text;
    document()->setModified(false);
}

bool TPropMemo::Edited() const
{
    return document()->isModified();
}

void TPropMemo::SetSelText(const QString& text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(ToEditorBreaks(text));
    setTextCursor(cursor);
}

int TPropMemo::StoredLength() const
{
    // Every block after the first begins with one line break.
    const QTextDocument* doc = document();
    return doc->characterCount() - 1 + (doc->blockCount() - 1);
}

void TPropMemo::SetMaxLength(int length)
{
    mMaxLength = std::max(0, length);
}

void TPropMemo::CaretToEnd()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

// Removes from the end of what was just added as much as goes beyond the limit, keeping a line
// break whole (it is one editor character counted as two).
void TPropMemo::CutExcess(int position, int added)
{
    if (mCutting || mMaxLength <= 0 || added <= 0) return;
    int excess = StoredLength() - mMaxLength;
    if (excess <= 0) return;
    mCutting = true;
    QTextCursor cursor(document());
    int end = position + added;
    const int start = position;
    // Step back over the added characters until enough stored characters are gone; a surrogate
    // pair goes whole.
    int from = end;
    while (from > start && excess > 0) {
        --from;
        const QChar c = document()->characterAt(from);
        excess -= (c == QChar::ParagraphSeparator || c == u'\n') ? 2 : 1;
        if (c.isLowSurrogate() && from > start && document()->characterAt(from - 1).isHighSurrogate()) {
            --from;
            --excess;
        }
    }
    cursor.setPosition(from);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    mCutting = false;
}
