#include "Guard.h"

#include "Errors.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class GuardTest : public ::testing::Test {
protected:
    GuardTest()
    {
        SetErrorReporter([this](const QString& message) { Shown << message; });
    }
    ~GuardTest() override { SetErrorReporter(nullptr); }

    QStringList Shown;
};

TEST_F(GuardTest, HandlerThatEndsNormallyShowsNothing)
{
    int runs = 0;
    EXPECT_TRUE(RunGuarded([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Shown.isEmpty());
}

TEST_F(GuardTest, AbortIsSwallowedSilently)
{
    EXPECT_FALSE(RunGuarded([] { Abort(); }));
    EXPECT_TRUE(Shown.isEmpty());
}

TEST_F(GuardTest, ErrorsAreShownWithTheirMessage)
{
    EXPECT_FALSE(RunGuarded([] { throw EMindtesError(QStringLiteral("ファイルが見つかりません")); }));
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("disk full"); }));
    EXPECT_FALSE(RunGuarded([] { throw 42; }));
    ASSERT_EQ(Shown.size(), 3);
    EXPECT_EQ(Shown[0], QStringLiteral("ファイルが見つかりません"));
    EXPECT_EQ(Shown[1], QStringLiteral("disk full"));
    EXPECT_FALSE(Shown[2].isEmpty());
}

} // namespace
