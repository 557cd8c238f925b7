#include "MessageBoxes.h"

#include <gtest/gtest.h>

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
