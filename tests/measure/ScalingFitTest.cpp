#include "measure/ScalingFit.h"

#include <gtest/gtest.h>

#include <limits>

// Sizes in megapixels below: 1e6 pixels each. Least squares by hand with
// b = Sxy / Sxx and a = mean(y) - b * mean(x).
TEST(ScalingFit, FitsAStraightLineAndNamesWhatBinds)
{
    struct Case {
        const char* name;
        std::vector<ScalingPoint> points;
        double a;
        double b;
        double rSquared;
        double fillShare;
        const char* verdict;
    };
    const Case cases[] = {
        // 640x480, 1280x720 and 1920x1080 on 2 + 5 ms per megapixel:
        // 2 + 5 * 0.3072 = 3.536, 2 + 5 * 0.9216 = 6.608, 2 + 5 * 2.0736 =
        // 12.368; share 10.368 / 12.368 = 0.838292.
        {"exact line at three sizes",
         {{307200, 3.536}, {921600, 6.608}, {2073600, 12.368}},
         2.0,
         5.0,
         1.0,
         0.8382923673997412,
         "fill-bound"},
        // x 1 2 3 4, y 3 6 7 10: means 2.5 and 6.5, Sxx = 2.25 + 0.25 + 0.25
        // + 2.25 = 5, Sxy = 5.25 + 0.25 + 0.25 + 5.25 = 11, so b = 2.2 and
        // a = 6.5 - 2.2 * 2.5 = 1. Residuals -0.2 0.6 -0.6 0.2 give 0.8
        // against a total of 25: R² = 0.968. Share 8.8 / 9.8 = 0.897959.
        {"noisy line", {{1e6, 3}, {2e6, 6}, {3e6, 7}, {4e6, 10}}, 1.0, 2.2, 0.968, 0.8979591836734694, "fill-bound"},
        // x 1 2, y 10 11: b = 1, a = 9; share 2 / 11 = 0.181818.
        {"mostly fixed", {{1e6, 10}, {2e6, 11}}, 9.0, 1.0, 1.0, 0.18181818181818182, "submission-bound"},
        // x 1 3, y 4 6: b = 1, a = 3; share 3 / 6.
        {"half and half", {{1e6, 4}, {3e6, 6}}, 3.0, 1.0, 1.0, 0.5, "mixed"},
        // x 1 2, y 5 6: b = 1, a = 4; share 2 / 6, on the boundary.
        {"a third", {{1e6, 5}, {2e6, 6}}, 4.0, 1.0, 1.0, 1.0 / 3.0, "submission-bound"},
        // x 1 2, y 4 6: b = 2, a = 2; share 4 / 6, on the boundary.
        {"two thirds", {{2e6, 6}, {1e6, 4}}, 2.0, 2.0, 1.0, 2.0 / 3.0, "fill-bound"},
        // x 1 2, y 1 3: b = 2, a = -1; 4 / 3 is held at 1.
        {"negative fixed part", {{1e6, 1}, {2e6, 3}}, -1.0, 2.0, 1.0, 1.0, "fill-bound"},
        // x 1 2, y 10 9: b = -1 kept, a = 11; no fill share.
        {"faster when larger", {{1e6, 10}, {2e6, 9}}, 11.0, -1.0, 1.0, 0.0, "submission-bound"},
        // y the same everywhere: b = 0, nothing left to explain.
        {"same time at every size", {{1e6, 5}, {2e6, 5}, {4e6, 5}}, 5.0, 0.0, 1.0, 0.0, "submission-bound"},
        // x 1 1 3, y 2 4 7: means 5/3 and 13/3, Sxx = 4/9 + 4/9 + 16/9 =
        // 8/3, Sxy = (-2/3)(-7/3) + (-2/3)(-1/3) + (4/3)(8/3) = 16/3, so b =
        // 2 and a = 13/3 - 10/3 = 1. Residuals -1 1 0 against a total of 49/9 +
        // 1/9 + 64/9 = 114/9: R² = 1 - 18/114 = 0.842105. Share 6 / 7.
        {"a size measured twice",
         {{1e6, 2}, {1e6, 4}, {3e6, 7}},
         1.0,
         2.0,
         0.8421052631578947,
         0.8571428571428571,
         "fill-bound"},
    };
    for (const Case& c : cases) {
        ScalingFit fit = fitFrameTimeToPixels(c.points);
        ASSERT_TRUE(fit.fitted) << c.name << ": " << fit.error;
        EXPECT_EQ("", fit.error) << c.name;
        EXPECT_NEAR(c.a, fit.fixedMilliseconds, 1e-9) << c.name;
        EXPECT_NEAR(c.b, fit.millisecondsPerMegapixel, 1e-9) << c.name;
        EXPECT_NEAR(c.rSquared, fit.rSquared, 1e-9) << c.name;
        EXPECT_NEAR(c.fillShare, fit.fillShare, 1e-9) << c.name;
        EXPECT_EQ(c.verdict, fit.verdict) << c.name;
    }
}

TEST(ScalingFit, RefusesWhatCannotMakeALine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string tooFew = "a scaling fit needs frame times at two or more window sizes";
    const std::string badPoint = "a scaling point needs a positive pixel count and a frame time of 0 ms or more";
    struct Case {
        const char* name;
        std::vector<ScalingPoint> points;
        std::string error;
    };
    const Case cases[] = {
        {"no points", {}, tooFew},
        {"one size", {{307200, 4}}, tooFew},
        {"two runs at one size", {{307200, 4}, {307200, 5}}, tooFew},
        {"time not a number", {{1e6, 4}, {2e6, nan}}, badPoint},
        {"no pixels", {{0, 4}, {2e6, 5}}, badPoint},
        {"negative time", {{1e6, -4}, {2e6, 5}}, badPoint},
    };
    for (const Case& c : cases) {
        ScalingFit fit = fitFrameTimeToPixels(c.points);
        EXPECT_FALSE(fit.fitted) << c.name;
        EXPECT_EQ(c.error, fit.error) << c.name;
        EXPECT_EQ("", fit.verdict) << c.name;
    }
}
