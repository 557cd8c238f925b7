#include "TDateTime.h"

#include <gtest/gtest.h>

#include <limits>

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

// Stamps are written digit by digit; the calendar's own formatting is the reference, over the
// whole range of dates, before the epoch (whose fraction counts forwards) and at the rounding edge.
TEST(TDateTime, StampTextMatchesTheCalendar)
{
    const TDateTime values[] = {
        0.0, 44928.25, -1.25, -693593.0 /* 0001/01/01 */, -693594.5 /* before year 1 */,
        2958465.999 /* 9999/12/31 */, 2958466.0 /* year 10000 */, 45000.99999999 /* rounds up to the day's end */,
        36585.0 /* 2000/02/29 */, -10000.123456, 12.000005787,
    };
    for (TDateTime value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(FormatTimeStamp(value), ToQDateTime(value).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    }
}

// Values no calendar holds (nothing written by the program, but a damaged number can carry them)
// give an empty date at midnight, never an undefined conversion.
TEST(TDateTime, ValuesWithoutACalendarDayAreDefined)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const TDateTime values[] = {
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(), inf, -inf,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(), 1e300, -1e300,
        9.3e18 /* just beyond qint64 */, -9.3e18, 1e15, -1e15,
    };
    for (TDateTime value : values) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(ToQDateTime(value).date().isValid());
        EXPECT_EQ(FormatTimeStamp(value), QStringLiteral(" 00:00:00"));
        EXPECT_EQ(FormatShortStamp(value), QStringLiteral(" 00:00"));
    }
    // The largest day counts below the cut still convert exactly into the calendar's range check.
    EXPECT_FALSE(ToQDateTime(9.99e14).date().isValid());
    EXPECT_TRUE(ToQDateTime(1e9).date().isValid());
    EXPECT_EQ(ToQDateTime(-0.5).time(), QTime(12, 0));
}
