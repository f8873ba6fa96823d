// The parent's side of the sweep without a child process: how each child's
// report joins the run's.

#include "bench/IsolatedSweep.h"

#include <gtest/gtest.h>

namespace {

CombinationResult combination(int test, const std::string& name, std::vector<double> frames)
{
    CombinationResult result;
    result.test = test;
    result.name = name;
    result.repeatFrameMilliseconds.push_back(std::move(frames));
    return result;
}

TEST(IsolatedSweep, AChildsReportJoinsTheRunsOwn)
{
    BenchReport report;
    report.shaderBuilds = {{2, "Phong", 5.0, 1.0}};
    report.combinations = {combination(1, "DRAW_ARRAYS", {10.0, 12.0}), combination(2, "USE_VBOS / PHONG", {20.0})};

    BenchReport child;
    // Every child builds the programs again: the first child's figures stand.
    child.shaderBuilds = {{2, "Phong", 9.0, 3.0}, {3, "Gooch", 4.0, 2.0}};
    child.combinations = {combination(2, "USE_VBOS / PHONG", {22.0}), combination(1, "DRAW_ARRAYS", {11.0}),
                          combination(1, "DRAW_ELEMENTS", {13.0})};
    mergeChildReport(child, report);

    ASSERT_EQ(report.shaderBuilds.size(), 2u);
    EXPECT_EQ(report.shaderBuilds[0].compileMs, 5.0);
    EXPECT_EQ(report.shaderBuilds[1].program, "Gooch");
    // Known combinations keep their place and gain a repeat; a new one goes last.
    ASSERT_EQ(report.combinations.size(), 3u);
    EXPECT_EQ(report.combinations[0].name, "DRAW_ARRAYS");
    EXPECT_EQ(report.combinations[0].repeatFrameMilliseconds,
              (std::vector<std::vector<double>>{{10.0, 12.0}, {11.0}}));
    EXPECT_EQ(report.combinations[1].repeatFrameMilliseconds, (std::vector<std::vector<double>>{{20.0}, {22.0}}));
    EXPECT_EQ(report.combinations[2].name, "DRAW_ELEMENTS");
    EXPECT_EQ(report.combinations[2].repeatFrameMilliseconds, std::vector<std::vector<double>>{{13.0}});
}

} // namespace
