#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Shown {
    TBoxKind kind;
    QString text, caption;
};

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetBoxResponder([this](TBoxKind k, const QString& t, const QString& c) {
            shown.push_back({k, t, c});
            return answer;
        });
    }
    void TearDown() override { SetBoxResponder({}); }
    std::vector<Shown> shown;
    int answer = mrYes;
};

} // namespace

TEST_F(MessageBoxes, EmptyErrorAndWarningShowNothing)
{
    ErrorBox(QString(), QStringLiteral("エラー"));
    WarningBox(QString(), QStringLiteral("警告"));
    EXPECT_TRUE(shown.empty());
    PlainBox(QString(), QStringLiteral("確認"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, TBoxKind::Plain);
}

TEST_F(MessageBoxes, QuestionsReturnTheButton)
{
    answer = mrNo;
    EXPECT_FALSE(AskYesNo(QStringLiteral("保存しますか"), QStringLiteral("確認")));
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("保存しますか"), QStringLiteral("確認")), mrNo);
    answer = mrOk; // closing the box counts as Cancel
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("x"), QStringLiteral("確認")), mrCancel);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("確認"));
}

namespace {

/** What the box on screen shows: its title and its buttons' texts, sorted (the order is the desktop's). */
struct TShownBox {
    QString Title;
    QStringList Buttons;
    /** The box's text as its label shows it, and how the label reads it. */
    QString Text;
    Qt::TextFormat Format = Qt::AutoText;
};

/** Shows a real box through show, reads it and presses the button with the text press. */
TShownBox ShowAndPress(const std::function<void()>& show, const QString& press)
{
    TShownBox seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.Title = box->windowTitle();
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.Text = label->text();
            seen.Format = label->textFormat();
        }
        const QList<QAbstractButton*> buttons = box->buttons();
        for (QAbstractButton* b : buttons) seen.Buttons << b->text();
        seen.Buttons.sort();
        for (QAbstractButton* b : buttons)
            if (b->text() == press) b->click();
    });
    show();
    return seen;
}

} // namespace

TEST(MessageBoxesShown, ButtonsReadAsOnAJapaneseDesktop)
{
    SetBoxResponder({});
    int answer = 0;
    TShownBox seen = ShowAndPress([&] { answer = AskYesNoCancel(QStringLiteral("保存しますか"), QStringLiteral("確認")); },
                                  QStringLiteral("いいえ"));
    EXPECT_EQ(seen.Title, QStringLiteral("確認"));
    QStringList expected{QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル")};
    expected.sort();
    EXPECT_EQ(seen.Buttons, expected);
    EXPECT_EQ(answer, mrNo);

    bool yes = false;
    seen = ShowAndPress([&] { yes = AskYesNo(QStringLiteral("作成しますか"), QStringLiteral("確認")); }, QStringLiteral("はい"));
    expected = QStringList{QStringLiteral("はい"), QStringLiteral("いいえ")};
    expected.sort();
    EXPECT_EQ(seen.Buttons, expected);
    EXPECT_TRUE(yes);

    seen = ShowAndPress([] { ErrorBox(QStringLiteral("保存に失敗しました"), QStringLiteral("エラー")); }, QStringLiteral("OK"));
    EXPECT_EQ(seen.Title, QStringLiteral("エラー"));
    EXPECT_EQ(seen.Buttons, QStringList{QStringLiteral("OK")});
}

TEST(MessageBoxesShown, YAndNKeysAnswerTheQuestion)
{
    SetBoxResponder({});
    for (const auto& [key, expected] : {std::pair{Qt::Key_Y, mrYes}, std::pair{Qt::Key_N, mrNo}}) {
        QTimer::singleShot(0, [key = key] {
            if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, key);
        });
        EXPECT_EQ(AskYesNoCancel(QStringLiteral("保存しますか"), QStringLiteral("確認")), expected);
    }
}

TEST(MessageBoxesShown, TextsThatLookLikeMarkupAreShownAsWritten)
{
    SetBoxResponder({});
    // A file name that looks like HTML, in a failed save's two lines: read as rich text, the
    // name would lose its tags and the lines would run together.
    const QString text = WithReason(QStringLiteral("[<b>plan.mtd</b>] の保存に失敗しました"),
                                    QStringLiteral("書き込めません: /ro/<b>plan.mtd</b> (許可されていません)"));
    ASSERT_TRUE(Qt::mightBeRichText(text));
    const TShownBox seen = ShowAndPress([&] { ErrorBox(text, QStringLiteral("エラー")); }, QStringLiteral("OK"));
    EXPECT_EQ(seen.Format, Qt::PlainText);
    EXPECT_EQ(seen.Text, text);
    EXPECT_EQ(seen.Text.split(u'\n').size(), 2);
}
