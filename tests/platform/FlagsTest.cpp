#include "LazyFlag.h"
#include "RefreshFlag.h"

#include <gtest/gtest.h>

TEST(LazyFlag, ProbeRunsOnceAtTheFirstReadingAndAnAssignmentWins)
{
    int probes = 0;
    TLazyFlag flag;
    flag.SetProbe([&] {
        ++probes;
        return true;
    });
    EXPECT_TRUE(flag.Pending());
    EXPECT_EQ(probes, 0);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(probes, 1);
    EXPECT_FALSE(flag.Pending());

    flag.SetProbe([&] {
        ++probes;
        return true;
    });
    flag = false; // set before anyone asked: the probe never runs
    EXPECT_FALSE(flag);
    EXPECT_EQ(probes, 1);
    EXPECT_FALSE(TLazyFlag());
    EXPECT_TRUE(TLazyFlag(true));
}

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
