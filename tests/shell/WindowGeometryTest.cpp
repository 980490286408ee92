/*
 * Checks the shell's sizing helpers against given work areas: initialWindowSize through a
 * parameterised suite of areas, clampToWorkArea cutting a size to the area, and
 * defaultHeightForWidth.
 */
#include "shell/WindowGeometry.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    int workWidth;
    int workHeight;
    int width;
    int height;
};

// Lets gtest name a failing parameter by its work area instead of printing raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.workWidth << "x" << c.workHeight;
}

class InitialWindowSize : public testing::TestWithParam<SizeCase> {};

TEST_P(InitialWindowSize, FollowsTheWorkArea)
{
    const SizeCase c = GetParam();
    const QSize size = shell::initialWindowSize(QRect(0, 0, c.workWidth, c.workHeight));
    EXPECT_EQ(size, QSize(c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, InitialWindowSize,
                         testing::Values(SizeCase{1920, 1040, 1800, 928}, // 1800 div 16 = 112
                                         SizeCase{1366, 728, 1246, 613},  // 1246 div 16 = 77, cut toward zero
                                         SizeCase{1400, 1000, 1280, 640},
                                         SizeCase{1920, 700, 1800, 700})); // the height is cut to the area

// A size larger than the area is cut in both dimensions, and a size that fits is returned
// unchanged; width 1800 gives the same 928 as the first parameter case.
TEST(FormCanResize, CutsToTheWorkAreaAndNeverRefuses)
{
    const QRect area(0, 0, 1366, 728);
    EXPECT_EQ(shell::clampToWorkArea(QSize(2000, 2000), area), QSize(1366, 728));
    EXPECT_EQ(shell::clampToWorkArea(QSize(800, 600), area), QSize(800, 600));
    EXPECT_EQ(shell::defaultHeightForWidth(1800), 928);
}

} // namespace
