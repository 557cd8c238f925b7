/*
 * Checks that TRefreshFlag counts only assignments of true, including one reached through a
 * chained assignment, while lowering it or raising it for side views adds nothing.
 */
#include "RefreshFlag.h"

#include <gtest/gtest.h>

TEST(RefreshFlag, CountsRaisesButNotLoweringsOrSideViewRequests)
{
    TRefreshFlag flag;
    EXPECT_FALSE(flag);
    flag = true;
    flag = true;
    EXPECT_TRUE(flag);
    EXPECT_EQ(flag.Raises(), 2u);
    flag = false;
    EXPECT_FALSE(flag);
    flag.RaiseForSideViews();
    EXPECT_TRUE(flag);
    EXPECT_EQ(flag.Raises(), 2u);
    bool other = false;
    flag = other = true; // chained, as the timer clears both flags
    EXPECT_EQ(flag.Raises(), 3u);
}
