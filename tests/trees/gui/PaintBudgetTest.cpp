// A long run of steps paints by the clock: before a step that would end past the interval, however few
// or many steps came before it.
#include "trees/gui/PaintBudget.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PaintBudget, ARoundComesBeforeTheStepThatWouldEndPastTheInterval)
{
    constexpr qint64 ms = 1'000'000;
    const struct {
        const char* what;
        std::vector<qint64> steps; // each step's length
        std::vector<bool> due;     // after each step
    } cases[] = {
        {"quick steps: only near the interval", {10 * ms, 10 * ms, 10 * ms, 5 * ms, 4 * ms}, {false, false, true, false, false}},
        {"a step longer than what is left: a round right after it", {30 * ms, 1 * ms}, {true, false}},
        {"a slow step after quick ones", {1 * ms, 20 * ms, 1 * ms}, {false, true, false}},
        {"hundreds of tiny steps: no round before the interval", std::vector<qint64>(300, ms / 10),
         std::vector<bool>(300, false)},
    };
    for (const auto& c : cases) {
        trees::PaintBudget budget(40 * ms);
        qint64 at = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            at += c.steps[i];
            const bool due = budget.dueAfterStep(at);
            EXPECT_EQ(due, c.due[i]) << c.what << ", step " << i;
            if (due) {
                budget.painted();
                at = 0;
            }
        }
    }
}
