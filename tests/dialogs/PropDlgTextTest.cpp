// The property dialog's text box keeps a fragment's text as stored: OK without an edit writes it
// back unchanged, and the length limit binds only typing and pasting.
#include "PropDlgEnv.h"

#include "Envdata.h"
#include "PropMemo.h"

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
    // The paragraph separator is a line break of the box; line breaks are stored as CR_String (empty).
    EXPECT_EQ(card->TX, QStringLiteral(">a\u00A0b\u2028cd\te𠮷fg"));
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
