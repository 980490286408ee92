// Rules of the tab bar and the window limit that need no window.
#include "shell/WindowLimit.h"
#include "shell/WindowTabRules.h"

#include <gtest/gtest.h>

namespace {

TEST(TabIcon, RecycledChosenOrPlain)
{
    // With the flag set, 60 with 100 gives 17; with 1, a value above 50 comes back unchanged while
    // 50 or less gives 14; without the flag, 14.
    EXPECT_EQ(shell::tabIconIndex(true, 100, 60), 17);
    EXPECT_EQ(shell::tabIconIndex(true, 1, 51), 51);
    EXPECT_EQ(shell::tabIconIndex(true, 1, 50), 14);
    EXPECT_EQ(shell::tabIconIndex(true, 1, 0), 14);
    EXPECT_EQ(shell::tabIconIndex(false, 100, 60), 14);
}

TEST(TabCloseArea, IsTheRightMostTenPixels)
{
    // The boundary lies at width minus ten: that x is outside, and every x above it up to the edge
    // is inside.
    EXPECT_TRUE(shell::inTabCloseArea(91, 100));  // 9 pixels left of the right edge
    EXPECT_FALSE(shell::inTabCloseArea(90, 100)); // 10 pixels left of it
    EXPECT_TRUE(shell::inTabCloseArea(100, 100));
}

TEST(WindowLimit, OnlyWholeNumbersOfZeroOrMore)
{
    EXPECT_EQ(shell::parseWindowLimit("6"), 6);
    EXPECT_EQ(shell::parseWindowLimit("1"), 1);
    EXPECT_EQ(shell::parseWindowLimit("0"), 0);
    // Negative, non-numeric, empty and out-of-range input all give nullopt, while zero is
    // accepted.
    EXPECT_EQ(shell::parseWindowLimit("-3"), std::nullopt);
    EXPECT_EQ(shell::parseWindowLimit("abc"), std::nullopt);
    EXPECT_EQ(shell::parseWindowLimit("99999999999999"), std::nullopt);
    EXPECT_EQ(shell::parseWindowLimit(""), std::nullopt);
}

TEST(WindowLimit, CaptionKeepsThePartBeforeTheColon)
{
    // Text from the colon on becomes ": " and the number; a caption without a colon gets one
    // added.
    EXPECT_EQ(shell::windowLimitCaption(QStringLiteral("几窗: 4"), 6), QStringLiteral("几窗: 6"));
    EXPECT_EQ(shell::windowLimitCaption(QStringLiteral("几窗"), 4), QStringLiteral("几窗: 4"));
}

} // namespace
