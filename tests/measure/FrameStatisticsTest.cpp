#include "measure/FrameStatistics.h"

#include <gtest/gtest.h>

// Expected values by hand with rank = p / 100 * (n - 1) between the sorted
// samples (numpy.percentile's default gives the same).
TEST(FrameStatistics, PercentileInterpolatesBetweenClosestRanks)
{
    struct Case {
        std::vector<double> samples;
        double p;
        double expected;
    };
    const Case cases[] = {
        {{}, 50, 0.0},
        {{7}, 0, 7.0},
        {{7}, 50, 7.0},
        {{7}, 99, 7.0},
        {{1, 2}, 50, 1.5},
        {{1, 2}, 5, 1.05},
        {{1, 2}, 95, 1.95},
        {{1, 2, 3, 4}, 95, 3.85},
        {{1, 2, 3, 4}, 50, 2.5},
        {{1, 2, 3, 4}, 5, 1.15},
        {{1, 2, 3, 4}, 99, 3.97},
        {{4, 1, 3, 2}, 95, 3.85}, // unsorted input
        {{3, 1, 2}, 0, 1.0},
        {{3, 1, 2}, 100, 3.0},
        {{5, 5, 5, 9}, 50, 5.0}, // ties
        {{5, 5, 5, 9}, 75, 6.0},
        {{10, 20, 30, 40, 50}, 90, 46.0},
    };
    for (const Case& c : cases) {
        std::string samples;
        for (double sample : c.samples)
            samples += std::to_string(sample) + " ";
        EXPECT_NEAR(c.expected, percentile(c.samples, c.p), 1e-9) << "p" << c.p << " of " << samples;
    }
}

TEST(FrameStatistics, SummaryOfFrameTimes)
{
    // Sorted 10 20 30 40: p5 at rank 0.15, p95 at 2.85, p99 at 2.97.
    FrameTimeSummary summary = summarizeFrameTimes({10, 20, 40, 30});
    EXPECT_EQ(4u, summary.frames);
    EXPECT_NEAR(11.5, summary.p5, 1e-9);
    EXPECT_NEAR(25.0, summary.p50, 1e-9);
    EXPECT_NEAR(38.5, summary.p95, 1e-9);
    EXPECT_NEAR(39.7, summary.p99, 1e-9);
    EXPECT_NEAR(40.0, summary.max, 1e-9);
    EXPECT_NEAR(40.0, summary.medianFps, 1e-9); // 1000 / 25

    FrameTimeSummary none = summarizeFrameTimes({});
    EXPECT_EQ(0u, none.frames);
    EXPECT_EQ(0.0, none.p50);
    EXPECT_EQ(0.0, none.max);
    EXPECT_EQ(0.0, none.medianFps);
}

TEST(FrameStatistics, LowsAreTheFrameRatesOfTheSlowestPercentiles)
{
    // 990 frames of 10 ms, 9 of 20 ms and 2 of 40 ms: 1001 sorted samples,
    // so p99 sits at rank 0.99 * 1000 = 990 and p99.9 at rank 999.
    std::vector<double> stutter(990, 10.0);
    stutter.insert(stutter.end(), 9, 20.0);
    stutter.insert(stutter.end(), 2, 40.0);
    struct Case {
        const char* name;
        std::vector<double> milliseconds;
        double p999;
        double low1Fps;
        double low01Fps;
    };
    const Case cases[] = {
        {"no frames", {}, 0.0, 0.0, 0.0},
        {"one frame of 20 ms", {20}, 20.0, 50.0, 50.0}, // 1000 / 20
        // Sorted 10 20 30 40: p99 at rank 2.97 is 39.7 ms, 1000 / 39.7 =
        // 25.188917 FPS; p99.9 at rank 2.997 is 39.97 ms, 1000 / 39.97 =
        // 25.018764 FPS.
        {"four frames", {10, 40, 20, 30}, 39.97, 25.188916876574307, 25.018764073054793},
        // p99 is a 20 ms frame (50 FPS), p99.9 a 40 ms one (25 FPS).
        {"rare stutter", stutter, 40.0, 50.0, 25.0},
        {"frames of no time", {0, 0}, 0.0, 0.0, 0.0}, // no division by zero
    };
    for (const Case& c : cases) {
        FrameTimeSummary summary = summarizeFrameTimes(c.milliseconds);
        EXPECT_NEAR(c.p999, summary.p999, 1e-9) << c.name;
        EXPECT_NEAR(c.low1Fps, summary.low1Fps, 1e-9) << c.name;
        EXPECT_NEAR(c.low01Fps, summary.low01Fps, 1e-9) << c.name;
    }
}
