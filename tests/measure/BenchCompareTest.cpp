#include "measure/BenchCompare.h"

#include <gtest/gtest.h>

TEST(BenchCompare, RangesAreDisjointOnlyWithAGapBetweenThem)
{
    struct Case {
        const char* name;
        double aMin, aMax, bMin, bMax;
        bool disjoint;
    };
    const Case cases[] = {
        {"a below b", 1, 2, 3, 4, true},
        {"a above b", 3, 4, 1, 2, true},
        {"overlap", 1, 3, 2, 4, false},
        {"overlap the other way", 2, 4, 1, 3, false},
        {"touching at the top of a", 1, 2, 2, 3, false},
        {"touching at the top of b", 2, 3, 1, 2, false},
        {"b inside a", 1, 4, 2, 3, false},
        {"equal points", 5, 5, 5, 5, false},
        {"distinct points", 5, 5, 6, 6, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.disjoint, rangesDisjoint(c.aMin, c.aMax, c.bMin, c.bMax)) << c.name;
}

namespace {

CombinationResult combination(int test, const char* name, std::vector<std::vector<double>> milliseconds)
{
    CombinationResult result;
    result.test = test;
    result.name = name;
    result.repeatFrameMilliseconds = std::move(milliseconds);
    return result;
}

// "A" sped up clearly, "C" barely moved, "B" is test 2 in one report and
// test 3 in the other, "D" is new.
BenchReport oldReport()
{
    BenchReport report;
    report.combinations = {
        combination(2, "A", {{10, 10}, {20, 20}}), // repeats 100 and 50 FPS; all: p50 15 ms
        combination(2, "B", {{1}}), combination(3, "C", {{10}, {12}}), // 100 and 83.33 FPS; p50 11 ms
    };
    return report;
}

BenchReport newReport()
{
    BenchReport report;
    report.combinations = {
        combination(3, "C", {{11}, {13}}), // 90.91 and 76.92 FPS; p50 12 ms
        combination(2, "A", {{5, 5}, {6, 6}}), // 200 and 166.67 FPS; p50 5.5 ms
        combination(3, "D", {{1}}),
        combination(3, "B", {{1}}),
    };
    return report;
}

} // namespace

TEST(BenchCompare, RowsOfCombinationsInBothInTheNewOrder)
{
    std::vector<ComparisonRow> rows = compareReports(oldReport(), newReport());
    ASSERT_EQ(2u, rows.size());

    EXPECT_EQ(3, rows[0].test);
    EXPECT_EQ("C", rows[0].name);
    EXPECT_NEAR(1000.0 / 11, rows[0].oldMedianFps, 1e-9);
    EXPECT_NEAR(1000.0 / 12, rows[0].newMedianFps, 1e-9);
    EXPECT_NEAR(11.0 / 12, rows[0].ratio, 1e-9);
    EXPECT_NEAR(1000.0 / 12, rows[0].oldMinFps, 1e-9);
    EXPECT_NEAR(100.0, rows[0].oldMaxFps, 1e-9);
    EXPECT_NEAR(1000.0 / 13, rows[0].newMinFps, 1e-9);
    EXPECT_NEAR(1000.0 / 11, rows[0].newMaxFps, 1e-9);
    EXPECT_FALSE(rows[0].significant);

    EXPECT_EQ(2, rows[1].test);
    EXPECT_EQ("A", rows[1].name);
    EXPECT_NEAR(15.0 / 5.5, rows[1].ratio, 1e-9);
    EXPECT_NEAR(50.0, rows[1].oldMinFps, 1e-9);
    EXPECT_NEAR(1000.0 / 6, rows[1].newMinFps, 1e-9);
    EXPECT_TRUE(rows[1].significant);
}

TEST(BenchCompare, TextMarksSignificantChangesAndCountsThem)
{
    EXPECT_EQ("test  combination  old FPS  old repeats  new FPS  new repeats  new/old\n"
              "   3  C               90.9   83.3\u2013100.0     83.3    76.9\u201390.9    0.917\n"
              "   2  A               66.7   50.0\u2013100.0    181.8  166.7\u2013200.0    2.727  faster\n"
              "1 of 2 combinations changed significantly\n",
              comparisonText(compareReports(oldReport(), newReport())));

    std::string reversed = comparisonText(compareReports(newReport(), oldReport()));
    EXPECT_NE(std::string::npos, reversed.find("0.367  slower\n")) << reversed; // 5.5 / 15
    EXPECT_NE(std::string::npos, reversed.find("1 of 2 combinations changed significantly\n")) << reversed;

    EXPECT_EQ("No combination is present in both reports.\n0 of 0 combinations changed significantly\n",
              comparisonText({}));
}
