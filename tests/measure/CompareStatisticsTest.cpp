#include "measure/CompareStatistics.h"

#include <gtest/gtest.h>

#include <cmath>

// Expected U and p worked out by hand (or from a Mann-Whitney table), never
// by the code under test; the arithmetic is in each case's comment.
TEST(CompareStatistics, MannWhitneyUAndItsTwoSidedP)
{
    struct Case {
        const char* name;
        std::vector<double> first, second;
        double u, p;
        bool exact;
    };
    const std::vector<double> nine{9.6, 9.7, 9.8, 9.9, 10.0, 10.1, 10.2, 10.3, 10.4};
    std::vector<double> nineSlower; // 20 % more each
    for (double value : nine)
        nineSlower.push_back(value * 1.2);
    const Case cases[] = {
        // Each value twice: ranks 1.5, 3.5, .. 9.5 on both sides, R1 = 27.5,
        // U = 27.5 - 15 = 12.5 = 5 * 5 / 2, no distance at all: p = 1.
        {"identical samples", {10, 11, 12, 13, 14}, {10, 11, 12, 13, 14}, 12.5, 1.0, true},
        // All of the first below the second: R1 = 1 + .. + 9 = 45, U = 0;
        // only 2 of the C(18, 9) = 48620 splits are that far: 2 / 48620.
        {"complete separation, 9 and 9", nine, nineSlower, 0.0, 2.0 / 48620, true},
        {"the same the other way round", nineSlower, nine, 81.0, 2.0 / 48620, true},
        // Sorted: 10a 11a 12a 13b 14a 15b 16a 17b 18b 19b; R1 = 1+2+3+5+7 = 18,
        // U = 18 - 15 = 3. Splits of 5 and 5 with U <= 3: partitions of
        // 0..3 into at most 5 parts of at most 5, 1 + 1 + 2 + 3 = 7 of 252;
        // twice that for both tails: 14 / 252 = 0.0556.
        {"overlapping noise", {10, 11, 12, 14, 16}, {13, 15, 17, 18, 19}, 3.0, 14.0 / 252, true},
        // Sorted: 1a 2a 2.5b 3b 5a 6b; R1 = 1 + 2 + 5 = 8, U = 2; splits
        // of 3 and 3 by U 0..9: 1 1 2 3 3 3 3 2 1 1; U <= 2 or >= 7: 8 of 20.
        {"three and three", {1, 2, 5}, {2.5, 3, 6}, 2.0, 8.0 / 20, true},
        // Pooled 1 2 2 2 3 3: ranks 1, then 2..4 averaged to 3, then 5..6 to
        // 5.5. R1 = 1 + 3 + 3 = 7, U = 7 - 6 = 1, mean 4.5. Of the 20 splits
        // of {1, 3, 3, 3, 5.5, 5.5}, rank sum <= 7 (1 and two 3s: 3 ways) or
        // >= 14 (a 3 and both 5.5s: 3 ways): p = 6 / 20.
        {"ties at average ranks", {1, 2, 2}, {2, 3, 3}, 1.0, 6.0 / 20, true},
        // One value each: both splits are as far as this one.
        {"one repeat each", {10}, {12}, 0.0, 1.0, true},
        // 11 and 11 apart: U = 0, mean 60.5, variance 11 * 11 * 23 / 12 =
        // 231.917; z = (60.5 - 0.5) / 15.2288 = 3.9399, p = erfc(z / sqrt 2)
        // = 8.1515e-5.
        {"normal approximation, 11 and 11 apart",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22},
         0.0,
         8.1515e-5,
         false},
        // Six 1s, five 2s | five 2s, six 3s: ranks 3.5, 11.5, 19.5; R1 =
        // 6 * 3.5 + 5 * 11.5 = 78.5, U = 78.5 - 66 = 12.5. Ties: 6, 10, 6
        // equal values, sum of t^3 - t = 210 + 990 + 210 = 1410; variance
        // 121 / 12 * (23 - 1410 / 462) = 201.143; z = (48 - 0.5) / 14.1825
        // = 3.3492, p = erfc(z / sqrt 2) = 8.1045e-4.
        {"normal approximation with ties",
         {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2},
         {2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3},
         12.5,
         8.1045e-4,
         false},
    };
    for (const Case& c : cases) {
        const RankTest test = mannWhitneyU(c.first, c.second);
        EXPECT_DOUBLE_EQ(c.u, test.u) << c.name;
        EXPECT_NEAR(c.p, test.p, c.p * 1e-4) << c.name;
        EXPECT_EQ(c.exact, test.exact) << c.name;
    }
}

TEST(CompareStatistics, BootstrapIntervalOfTheMedianRatio)
{
    // Constant sides: every resample gives 12 / 10.
    const RatioInterval constant = bootstrapMedianRatio({10, 10, 10, 10, 10}, {12, 12, 12, 12, 12});
    EXPECT_DOUBLE_EQ(1.2, constant.ratio);
    EXPECT_DOUBLE_EQ(1.2, constant.low);
    EXPECT_DOUBLE_EQ(1.2, constant.high);

    // A resampled median of 9.6..10.4 stays in it, as of 11.52..12.48: every
    // ratio lies in [11.52 / 10.4, 12.48 / 9.6] = [1.1077, 1.3].
    const std::vector<double> nine{9.6, 9.7, 9.8, 9.9, 10.0, 10.1, 10.2, 10.3, 10.4};
    std::vector<double> slower;
    for (double value : nine)
        slower.push_back(value * 1.2);
    const RatioInterval clear = bootstrapMedianRatio(nine, slower);
    EXPECT_NEAR(1.2, clear.ratio, 1e-12);
    EXPECT_GE(clear.low, 11.52 / 10.4);
    EXPECT_LT(clear.low, 1.2);
    EXPECT_GT(clear.high, 1.2);
    EXPECT_LE(clear.high, 12.48 / 9.6);

    // The same seed, the same interval.
    const RatioInterval again = bootstrapMedianRatio(nine, slower);
    EXPECT_EQ(clear.low, again.low);
    EXPECT_EQ(clear.high, again.high);

    // The one 30 of five is the resampled median when drawn 3 or more times:
    // 10 * .2^3 * .8^2 + 5 * .2^4 * .8 + .2^5 = 5.79 % of the resamples, more
    // than the 2.5 % above the upper end, so the interval reaches 30 / 10;
    // the median itself and the lower end stay at 10 / 10.
    const RatioInterval tail = bootstrapMedianRatio({10, 10, 10, 10, 10}, {10, 10, 10, 10, 30});
    EXPECT_DOUBLE_EQ(1.0, tail.ratio);
    EXPECT_DOUBLE_EQ(1.0, tail.low);
    EXPECT_DOUBLE_EQ(3.0, tail.high);

    const RatioInterval none = bootstrapMedianRatio({}, {12});
    EXPECT_EQ(0.0, none.ratio);
}

TEST(CompareStatistics, AChangeNeedsSignificanceAnIntervalWithoutOneAndSize)
{
    struct Case {
        const char* name;
        double ratio, low, high, p, threshold;
        ChangeVerdict verdict;
    };
    const Case cases[] = {
        {"all three met, slower", 1.2, 1.1, 1.3, 0.001, 5, ChangeVerdict::Slower},
        {"all three met, faster", 0.8, 0.7, 0.9, 0.001, 5, ChangeVerdict::Faster},
        {"p at 0.05 is not below it", 1.2, 1.1, 1.3, 0.05, 5, ChangeVerdict::Unchanged},
        {"interval reaches 1", 1.2, 1.0, 1.3, 0.001, 5, ChangeVerdict::Unchanged},
        {"interval reaches 1 from below", 0.8, 0.7, 1.0, 0.001, 5, ChangeVerdict::Unchanged},
        {"4 % is below a 5 % threshold", 1.04, 1.02, 1.06, 0.001, 5, ChangeVerdict::Unchanged},
        {"4 % is above a 3 % threshold", 1.04, 1.02, 1.06, 0.001, 3, ChangeVerdict::Slower},
        {"4 % faster is below a 5 % threshold", 0.96, 0.94, 0.98, 0.001, 5, ChangeVerdict::Unchanged},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.verdict, judgeChange({c.ratio, c.low, c.high}, c.p, c.threshold)) << c.name;
}
