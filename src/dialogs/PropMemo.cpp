#include "PropMemo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Block format: the block continues the line of the block before it (a piece of a long line).
constexpr int ContinuesLineProperty = QTextFormat::UserProperty + 1;
// Character format: the character a stand-in symbol shows (a code unit).
constexpr int HeldCharProperty = QTextFormat::UserProperty + 2;

const QString CrLf = QStringLiteral("\r\n");

/** Characters the box always takes for line breaks, wherever they stand. */
bool IsBoxBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

/** The symbol shown for a character the box would take for a line break. */
QChar StandIn(QChar held)
{
    if (held == u'\n') return QChar(0x240A); // ␊
    if (held == u'\r') return QChar(0x240D); // ␍
    if (held == QChar::ParagraphSeparator) return QChar(0x00B6); // ¶
    return QChar(QChar::ReplacementCharacter);
}

/** Where a piece of a long line may begin: not inside a surrogate pair or before a combining mark. */
bool StartsCharacter(const QString& text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isLowSurrogate() || c.isMark() || c == QChar(0x200D)) return false;
    return i == 0 || text[i - 1] != QChar(0x200D);
}

/** Lines of typed or pasted text: CR LF, CR, LF and the paragraph separators all end a line. */
QStringList TypedLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsBoxBreak(text[i])) continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

/** The longest start of typed text that adds at most room stored characters (all when room < 0). */
QString FitTyped(const QString& text, int room)
{
    if (room < 0) return text;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int used = 0;
    while (i < n) {
        const QChar c = text[i];
        const bool pair = (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ||
                          (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate());
        const int cost = pair || IsBoxBreak(c) ? 2 : 1; // a line break is stored as CR LF
        if (used + cost > room) break;
        used += cost;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

/** What QPlainTextEdit inserts as text for a key (printable text, not a shortcut). */
bool InsertsText(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty()) return false;
    const QChar::Category category = text[0].category();
    return text[0].isPrint() || category == QChar::Other_Format || category == QChar::Other_PrivateUse;
}

/** Keeps typed text from taking the format of a stand-in before the caret. */
void TypePlain(QPlainTextEdit* edit)
{
    QTextCursor cursor = edit->textCursor();
    if (cursor.hasSelection() || !cursor.charFormat().hasProperty(HeldCharProperty)) return;
    QTextCharFormat format = cursor.charFormat();
    format.clearProperty(HeldCharProperty);
    cursor.setCharFormat(format);
    edit->setTextCursor(cursor);
}

} // namespace

TPropMemo::TPropMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

bool TPropMemo::ContinuesLine(const QTextBlock& block)
{
    return block.blockFormat().boolProperty(ContinuesLineProperty);
}

QString TPropMemo::Text() const
{
    if (!Edited()) return mGiven;
    return TextBetween(0, document()->characterCount() - 1);
}

QString TPropMemo::TextBetween(int from, int to) const
{
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        const int separator = block.position() - 1; // the line break before the block
        if (separator >= from && separator < to && !ContinuesLine(block)) text += CrLf;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            if (start >= end) continue;
            QString part = fragment.text().mid(start - fragment.position(), end - start);
            const QTextCharFormat format = fragment.charFormat();
            if (format.hasProperty(HeldCharProperty)) {
                const QChar held(char16_t(format.intProperty(HeldCharProperty)));
                part.replace(StandIn(held), held);
            }
            text += part;
        }
    }
    return text;
}

void TPropMemo::SetText(const QString& text)
{
    setPlainText(QString());
    mGiven = text;
    mPieces = false;
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    // One edit: the box lays out only what it shows, once the whole text is in.
    cursor.beginEditBlock();
    const QTextCharFormat plain;
    const QTextBlockFormat lineStart;
    QTextBlockFormat piece;
    piece.setProperty(ContinuesLineProperty, true);
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    qsizetype lineLength = 0;
    auto flush = [&](qsizetype end) {
        if (end > runStart) cursor.insertText(text.mid(runStart, end - runStart), plain);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const bool lineBreak = c == u'\r' && i + 1 < n && text[i + 1] == u'\n';
        if (!lineBreak && lineLength >= LongLine && StartsCharacter(text, i)) {
            flush(i);
            cursor.insertBlock(piece, plain);
            runStart = i;
            lineLength = 0;
            mPieces = true;
        }
        if (lineBreak) {
            flush(i);
            cursor.insertBlock(lineStart, plain);
            runStart = ++i + 1;
            lineLength = 0;
        } else if (IsBoxBreak(c)) {
            flush(i);
            QTextCharFormat held;
            held.setProperty(HeldCharProperty, int(c.unicode()));
            cursor.insertText(QString(StandIn(c)), held);
            runStart = i + 1;
            ++lineLength;
        } else {
            ++lineLength;
        }
    }
    flush(n);
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    moveCursor(QTextCursor::Start);
}

bool TPropMemo::Edited() const
{
    return document()->isModified();
}

void TPropMemo::SetSelText(const QString& text)
{
    InsertTyped(FitTyped(text, Room()));
}

void TPropMemo::InsertTyped(const QString& text)
{
    if (text.isEmpty()) return;
    QTextCursor cursor = textCursor();
    QTextCharFormat charFormat = cursor.charFormat();
    charFormat.clearProperty(HeldCharProperty);
    QTextBlockFormat blockFormat = cursor.blockFormat();
    blockFormat.clearProperty(ContinuesLineProperty);
    const QStringList lines = TypedLines(text);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) cursor.insertBlock(blockFormat, charFormat);
        if (!lines[i].isEmpty()) cursor.insertText(lines[i], charFormat);
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
}

int TPropMemo::StoredLength() const
{
    const QTextDocument* doc = document();
    // Every block after the first begins with one line break, unless it is a piece of a line.
    if (!mPieces) return doc->characterCount() - 1 + (doc->blockCount() - 1);
    return StoredLengthBetween(0, doc->characterCount() - 1);
}

int TPropMemo::StoredLengthBetween(int from, int to) const
{
    int length = to - from;
    for (QTextBlock block = document()->findBlock(from).next(); block.isValid() && block.position() - 1 < to; block = block.next())
        if (block.position() - 1 >= from) length += ContinuesLine(block) ? -1 : 1;
    return length;
}

int TPropMemo::Room() const
{
    if (mMaxLength <= 0) return -1;
    const QTextCursor cursor = textCursor();
    const int replaced = StoredLengthBetween(cursor.selectionStart(), cursor.selectionEnd());
    return std::max(0, mMaxLength - (StoredLength() - replaced));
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

void TPropMemo::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    QTextCursor cursor = textCursor();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        SetSelText(CrLf);
        event->accept();
        return;
    }
    // A piece boundary is no character: Backspace and Delete reach across it.
    const bool bare = event->modifiers() == Qt::NoModifier;
    if (bare && !cursor.hasSelection() && key == Qt::Key_Backspace && cursor.atBlockStart() && ContinuesLine(cursor.block())) {
        cursor.beginEditBlock();
        cursor.deletePreviousChar();
        cursor.deletePreviousChar();
        cursor.endEditBlock();
        setTextCursor(cursor);
        event->accept();
        return;
    }
    if (bare && !cursor.hasSelection() && key == Qt::Key_Delete && cursor.atBlockEnd() && ContinuesLine(cursor.block().next())) {
        cursor.beginEditBlock();
        cursor.deleteChar();
        cursor.deleteChar();
        cursor.endEditBlock();
        setTextCursor(cursor);
        event->accept();
        return;
    }
    if (InsertsText(event)) {
        // The limit binds before anything goes in, so a text over it costs no insertion.
        const QString fit = FitTyped(event->text(), Room());
        if (fit.size() < event->text().size()) {
            InsertTyped(fit);
            event->accept();
            return;
        }
        TypePlain(this);
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TPropMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (!isReadOnly() && !commit.isEmpty()) {
        const QString fit = FitTyped(commit, Room());
        if (fit.size() < commit.size()) {
            QInputMethodEvent trimmed(event->preeditString(), event->attributes());
            trimmed.setCommitString(fit, event->replacementStart(), event->replacementLength());
            QPlainTextEdit::inputMethodEvent(&trimmed);
            event->accept();
            return;
        }
        TypePlain(this);
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TPropMemo::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText()) SetSelText(source->text());
}

QMimeData* TPropMemo::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    QString text = TextBetween(cursor.selectionStart(), cursor.selectionEnd());
    text.replace(CrLf, QStringLiteral("\n")); // line breaks as other programs take them
    auto* mime = new QMimeData;
    mime->setText(text);
    return mime;
}
