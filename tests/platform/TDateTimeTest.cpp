#include "TDateTime.h"

#include <gtest/gtest.h>

TEST(TDateTime, CountsDaysSince18991230)
{
    TDateTime d = 0;
    ASSERT_TRUE(TryEncodeDate(1899, 12, 30, d));
    EXPECT_EQ(d, 0.0);
    ASSERT_TRUE(TryEncodeDate(2023, 1, 2, d));
    EXPECT_EQ(d, 44928.0);
    TDateTime t = 0;
    ASSERT_TRUE(TryEncodeTime(6, 0, 0, 0, t));
    EXPECT_DOUBLE_EQ(t, 0.25);
    EXPECT_EQ(FormatTimeStamp(d + t), QStringLiteral("2023/01/02 06:00:00"));
}

TEST(TDateTime, RejectsInvalidFields)
{
    TDateTime v = 0;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 30, v));
    EXPECT_FALSE(TryEncodeDate(2023, 13, 1, v));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
    EXPECT_FALSE(TryEncodeTime(10, 60, 0, 0, v));
}
