/*
 * Checks that TRect treats its left and top edges as inside and its right and bottom edges as
 * outside. Converting to a QRect gives width 30 - 10 = 20 and height 40 - 20 = 20, and converting
 * back restores the rectangle. In a union an empty rectangle adds nothing, and edges that only
 * touch intersect in an empty TRect().
 */
#include "TRect.h"

#include <gtest/gtest.h>

TEST(TRect, RightAndBottomAreOutside)
{
    const TRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(29, 39));
    EXPECT_FALSE(r.Contains(30, 39));
    EXPECT_FALSE(r.Contains(29, 40));
    EXPECT_EQ(r.toQRect(), QRect(10, 20, 20, 20));
    EXPECT_EQ(TRect::fromQRect(r.toQRect()), r);
}

TEST(TRect, UnionAndIntersectionFollowWin32)
{
    const TRect a(0, 0, 10, 10), b(5, 5, 20, 20), empty(3, 3, 3, 9);
    EXPECT_EQ(TRect::Union(a, b), TRect(0, 0, 20, 20));
    EXPECT_EQ(TRect::Union(a, empty), a);
    EXPECT_EQ(TRect::Union(empty, empty), TRect());
    EXPECT_EQ(TRect::Intersect(a, b), TRect(5, 5, 10, 10));
    EXPECT_EQ(TRect::Intersect(a, TRect(10, 0, 20, 10)), TRect()); // touching edges share nothing
    EXPECT_TRUE(TRect(5, 5, 2, 9).IsEmpty());                      // reversed corners
}
