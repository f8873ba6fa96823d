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
