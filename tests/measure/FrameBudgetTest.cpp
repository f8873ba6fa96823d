#include "measure/FrameBudget.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FrameBudget, CombinationsEndOnCountDurationOrASlowFrame)
{
    const struct {
        const char* name;
        FrameBudget budget;
        std::vector<double> frames; // drawn while record() asks for more
        std::size_t drawn; // how many of them it takes
        std::vector<double> measured;
        double first;
        double tooSlow; // 0: none
    } cases[] = {
        // The first frame (5 s, building lists) is exempt; then 3 measured.
        {"count", {2.0, 1, 3, 0.0}, {5.0, 0.1, 0.2, 0.3, 0.4}, 4, {0.1, 0.2, 0.3}, 5.0, 0.0},
        {"two warm-up frames", {2.0, 2, 1, 0.0}, {1.0, 0.5, 0.1, 0.9}, 3, {0.1}, 1.0, 0.0},
        {"too slow while warming up", {2.0, 2, 3, 0.0}, {0.5, 2.5, 0.1}, 2, {}, 0.5, 2.5},
        {"too slow while measuring", {2.0, 1, 3, 0.0}, {0.5, 0.1, 3.0, 0.1}, 3, {0.1}, 0.5, 3.0},
        {"at the limit is not over it", {2.0, 1, 2, 0.0}, {0.5, 2.0, 2.0}, 3, {2.0, 2.0}, 0.5, 0.0},
        // 0.1 + 0.1 = 0.2 < 0.25, then 0.3 >= 0.25: three measured.
        {"duration", {2.0, 1, 99, 0.25}, {0.1, 0.1, 0.1, 0.1, 0.1}, 4, {0.1, 0.1, 0.1}, 0.1, 0.0},
        {"duration, at least one frame", {2.0, 1, 99, 0.25}, {0.1, 1.0, 0.1}, 2, {1.0}, 0.1, 0.0},
        // No warm-up: the first frame is measured, and still exempt.
        {"no warm-up", {2.0, 0, 2, 0.0}, {3.0, 0.2, 0.2}, 2, {3.0, 0.2}, 3.0, 0.0},
    };
    for (const auto& c : cases) {
        CombinationClock clock(c.budget);
        std::size_t drawn = 0;
        for (double seconds : c.frames) {
            ++drawn;
            if (!clock.record(seconds))
                break;
        }
        EXPECT_EQ(c.drawn, drawn) << c.name;
        EXPECT_EQ(c.measured, clock.measuredSeconds()) << c.name;
        EXPECT_DOUBLE_EQ(c.first, clock.firstFrameSeconds()) << c.name;
        EXPECT_DOUBLE_EQ(c.tooSlow, clock.tooSlowFrame().value_or(0.0)) << c.name;
    }
}

TEST(FrameBudget, TextsAndTheBoundOfASweep)
{
    EXPECT_EQ("too slow: one frame took 4.20 s", tooSlowText(4.2));
    EXPECT_EQ("too slow: one frame took 2.04 s", tooSlowText(2.04));
    EXPECT_EQ("too slow: one frame took 31.0 s", tooSlowText(30.96));
    // 10 combinations x 3 repeats x (1 warm-up + 3 measured) x 2 s = 240 s.
    EXPECT_DOUBLE_EQ(240.0, sweepTimeBound(10, 3, {2.0, 1, 3, 0.0}, 2.0));
    // With a duration: warm-up 2 s + 0.5 s + one last frame of 2 s = 4.5 s.
    EXPECT_DOUBLE_EQ(135.0, sweepTimeBound(10, 3, {2.0, 1, 3, 0.5}, 0.0));
    // A first frame allowed 10 s adds 8 s to each: 30 x (8 + 8) = 480 s.
    EXPECT_DOUBLE_EQ(480.0, sweepTimeBound(10, 3, {2.0, 1, 3, 0.0}, 10.0));
}
