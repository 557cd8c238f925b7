// The property dialog's text box keeps a fragment's text as stored: OK without an edit writes it
// back unchanged, an edit changes only what the user typed, pasted or deleted, and the length
// limit binds only typing and pasting.
#include "PropDlgEnv.h"

#include "Envdata.h"
#include "PropMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// No-break space, line and paragraph separators, a tab, a surrogate pair and a raw CR LF.
const QString Special = QStringLiteral("a\u00A0b\u2028c\u2029d\te𠮷f\r\ng");

TEST_F(PropDlgTest, OkWithoutEditingKeepsTheTextExactly)
{
    const QString texts[] = {Special, Special + QString(2500, u'x'), QString(2000, u'y') + QStringLiteral("z"),
                             QStringLiteral("前＼後\r\n")};
    for (const QString& breakText : {QString(), QStringLiteral("＼")}) {
        EnvData->CR_String = breakText;
        for (const QString& text : texts) {
            TFragment* card = Card(20, 20, text);
            ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
            EXPECT_FALSE(Dlg->Memo1->Edited());
            Dlg->OkActionExecute();
            EXPECT_EQ(card->TX, text) << text.left(40).toStdString();
        }
    }
}

TEST_F(PropDlgTest, EditedTextKeepsItsSpecialCharacters)
{
    EnvData->CR_String = QString();
    TFragment* card = Card(20, 20, Special);
    ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
    QTextCursor cursor = Dlg->Memo1->textCursor();
    cursor.movePosition(QTextCursor::Start);
    Dlg->Memo1->setTextCursor(cursor);
    Dlg->Memo1->SetSelText(QStringLiteral(">"));
    EXPECT_TRUE(Dlg->Memo1->Edited());
    Dlg->OkActionExecute();
    // The paragraph separator the user did not touch stays; line breaks are stored as CR_String (empty).
    EXPECT_EQ(card->TX, QStringLiteral(">a\u00A0b\u2028c\u2029d\te𠮷fg"));
}

void PutCaret(TPropMemo* memo, int position)
{
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(position);
    memo->setTextCursor(cursor);
}

void Key(TPropMemo* memo, int key, const QString& text = QString())
{
    memo->setFocus(); // the dialog's keys go by its focused control
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(memo, &press);
}

TEST_F(PropDlgTest, EditKeepsLoneBreakCharactersTheUserDidNotTouch)
{
    // Characters the box would take for line breaks, where the card holds them as they are; a
    // CR LF pair is a line break of the box (stored as CR_String once the text is edited).
    const struct {
        QString held;
        QString stored; // "|" for CR_String
    } cases[] = {
        {QStringLiteral("\n"), QStringLiteral("\n")},
        {QStringLiteral("\r"), QStringLiteral("\r")},
        {QStringLiteral("\u2029"), QStringLiteral("\u2029")},
        {QStringLiteral("\n\r"), QStringLiteral("\n\r")},
        {QStringLiteral("\r\r\n"), QStringLiteral("\r|")},
        {QString(QChar(0xFDD0)) + QChar(0xFDD1), QString(QChar(0xFDD0)) + QChar(0xFDD1)},
    };
    EnvData->Accept_CR = true;
    EnvData->CR_ReturnKey = true; // Enter breaks the line
    for (const QString& breakText : {QStringLiteral("＼"), QString()}) {
        EnvData->CR_String = breakText;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.held.toUtf8().toHex().toStdString() + " with " + breakText.toStdString());
            TFragment* card = Card(20, 20, QStringLiteral("a") + c.held + QStringLiteral("b＼c"));
            ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
            PutCaret(Dlg->Memo1, 0);
            Key(Dlg->Memo1, Qt::Key_Greater, QStringLiteral(">"));
            Dlg->Memo1->CaretToEnd();
            Key(Dlg->Memo1, Qt::Key_Return);
            Key(Dlg->Memo1, Qt::Key_D, QStringLiteral("d"));
            ASSERT_TRUE(Dlg->Memo1->Edited());
            Dlg->OkActionExecute();
            // Only the typed ">", line break and "d" are new; the line break typed is CR_String.
            const QString stored = QString(c.stored).replace(u'|', breakText);
            EXPECT_EQ(card->TX, QStringLiteral(">a") + stored + QStringLiteral("b＼c") + breakText + QStringLiteral("d"));
        }
    }
}

TEST_F(PropDlgTest, TypedAndPastedBreaksOfEveryKindBecomeCrString)
{
    TFragment* card = Card(20, 20, QStringLiteral("a\nb"));
    ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
    Dlg->Memo1->CaretToEnd();
    QApplication::clipboard()->setText(QStringLiteral("1\n2\r3\r\n4\u20295"));
    Dlg->Memo1->paste();
    Dlg->OkActionExecute();
    EXPECT_EQ(card->TX, QStringLiteral("a\nb1＼2＼3＼4＼5"));
}

TEST_F(PropDlgTest, DeletingAndUndoingAHeldCharacterAndTypingBesideIt)
{
    TFragment* card = Card(20, 20, QStringLiteral("a\nb"));
    ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
    TPropMemo* memo = Dlg->Memo1;
    // Typing right after the held LF types plain text, even the stand-in symbol itself.
    PutCaret(memo, 2);
    Key(memo, 0, QString(QChar(0x240A)));
    Key(memo, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(memo->Text(), QStringLiteral("a\n\u240Axb"));
    // Deleting the held LF removes it; undo gives it back as it was.
    PutCaret(memo, 2);
    Key(memo, Qt::Key_Backspace);
    EXPECT_EQ(memo->Text(), QStringLiteral("a\u240Axb"));
    memo->undo();
    EXPECT_EQ(memo->Text(), QStringLiteral("a\n\u240Axb"));
    // A copy gives the characters as they are.
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    memo->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\n\u240Ax"));
}

TEST_F(PropDlgTest, HugeLineIsHeldInPiecesAndComesBackWhole)
{
    // A card of one line of 200,000 characters: no piece the box lays out is longer than
    // LongLine, so showing it lays out a few thousand characters, not the whole line.
    constexpr int Length = 200000;
    QString text;
    text.reserve(Length + 100);
    for (int i = 0; text.size() < Length; ++i) text += QStringLiteral("断片%1 ").arg(i);
    text.truncate(Length);
    text += QStringLiteral("＼z");
    TFragment* card = Card(20, 20, text);
    ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
    TPropMemo* memo = Dlg->Memo1;
    EXPECT_GT(memo->document()->blockCount(), Length / TPropMemo::LongLine);
    for (QTextBlock b = memo->document()->firstBlock(); b.isValid(); b = b.next())
        ASSERT_LE(b.length(), TPropMemo::LongLine + 1);
    EXPECT_EQ(memo->StoredLength(), Length + 3);
    EXPECT_EQ(memo->Text(), CrStringToCrLf(text, EnvData->CR_String));

    // Backspace and Delete at a piece boundary take the characters before and after it.
    PutCaret(memo, memo->document()->firstBlock().next().position());
    Key(memo, Qt::Key_Backspace);
    Key(memo, Qt::Key_Delete);
    const int at = TPropMemo::LongLine;
    EXPECT_EQ(memo->Text(), CrStringToCrLf(text.left(at - 1) + text.mid(at + 1), EnvData->CR_String));

    // Enter inside a piece is a line break; the pieces after it still continue that line.
    EnvData->Accept_CR = true;
    EnvData->CR_ReturnKey = true;
    ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
    memo->SetMaxLength(0);
    PutCaret(memo, 10);
    Key(memo, Qt::Key_Return);
    Dlg->OkActionExecute();
    EXPECT_EQ(card->TX, text.left(10) + QStringLiteral("＼") + text.mid(10));
}

TEST_F(PropDlgTest, UndoInAnOverlongTextIsNotCutByTheLimit)
{
    const QString longText = QString(2600, u'x') + QStringLiteral("end");
    TFragment* card = Card(20, 20, longText);
    ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
    TPropMemo* memo = Dlg->Memo1;
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
    memo->setTextCursor(cursor);
    Key(memo, Qt::Key_Delete);
    EXPECT_EQ(memo->Text(), QString(2600, u'x'));
    memo->undo();
    EXPECT_EQ(memo->Text(), longText);
    Dlg->OkActionExecute();
    EXPECT_EQ(card->TX, longText);
}

TEST_F(PropDlgTest, LengthLimitBindsOnlyTypingAndPasting)
{
    const QString longText = QString(2600, u'x');
    TFragment* card = Card(20, 20, longText);
    ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
    EXPECT_EQ(Dlg->Memo1->StoredLength(), 2600);
    EXPECT_EQ(Dlg->Memo1->Text(), longText);

    // Typing into an over-long text adds nothing; deleting still works.
    Dlg->Memo1->CaretToEnd();
    Dlg->Memo1->SetSelText(QStringLiteral("more"));
    EXPECT_EQ(Dlg->Memo1->StoredLength(), 2600);
    QTextCursor cursor = Dlg->Memo1->textCursor();
    cursor.deletePreviousChar();
    Dlg->Memo1->setTextCursor(cursor);
    EXPECT_EQ(Dlg->Memo1->StoredLength(), 2599);

    // A pasted surrogate pair that does not fit whole goes whole.
    Dlg->Memo1->SetText(QString(1999, u'a'));
    Dlg->Memo1->CaretToEnd();
    Dlg->Memo1->SetSelText(QStringLiteral("𠮷𠮷"));
    EXPECT_EQ(Dlg->Memo1->Text(), QString(1999, u'a'));
    Dlg->Memo1->SetText(QString(1996, u'a'));
    Dlg->Memo1->CaretToEnd();
    Dlg->Memo1->SetSelText(QStringLiteral("𠮷𠮷𠮷"));
    EXPECT_EQ(Dlg->Memo1->Text(), QString(1996, u'a') + QStringLiteral("𠮷𠮷"));
}

} // namespace
