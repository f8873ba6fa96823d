/*
 * Checks the comparison of two benchmark reports built in memory. Two BenchReports go through
 * compareReports to a Comparison, and comparisonText renders it. The tests check the warnings
 * about differing runs, the combinations in one run only, each row's medians, ratio, interval, p
 * value and verdict, the geometric mean, and the summary counts. slowdownCalled is checked to be
 * true only for a slowdown that gets a verdict. Combinations are matched by test number and name.
 */
#include "measure/BenchCompare.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// One frame per repeat, so that each value is that repeat's median.
CombinationResult combination(int test, const char* name, std::vector<double> repeatMs, const char* status = "")
{
    // Each combination is built from its per-repeat times, each a one-frame repeat, plus an
    // optional status such as "timed out".
    CombinationResult result;
    result.test = test;
    result.name = name;
    result.status = status;
    for (double ms : repeatMs)
        result.repeatFrameMilliseconds.push_back({ms});
    return result;
}

// Fixed driver and machine data (2 processors) that tests change field by field to trigger each
// warning. The size sets both width and height.
BenchReport report(int size, int repeats, std::vector<CombinationResult> combinations)
{
    BenchReport run;
    run.driver = {"Mesa", "llvmpipe", "4.5", "4.50", "egl surfaceless"};
    run.machine = {2, 1024};
    run.width = run.height = size;
    run.measuredFrames = 1;
    run.repeats = repeats;
    run.combinations = std::move(combinations);
    return run;
}

// With five repeats each, every value of tenish lies below every value of twelvish, which gives U
// = 0.
const std::vector<double> tenish{10.0, 10.1, 10.2, 10.3, 10.4};
const std::vector<double> twelvish{12.0, 12.1, 12.2, 12.3, 12.4};
const std::vector<double> fourPercentMore{10.5, 10.55, 10.6, 10.65, 10.7}; // all above tenish, median 3.9 % up

// The line of the text that names the combination.
std::string lineWith(const std::string& text, const std::string& name)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find("  " + name + "  ") != std::string::npos)
            return line;
    // A text that names the missing row, so the failure message shows which one was not found.
    return "(no line with " + name + ")";
}

} // namespace

// Old and new at 256 and 512 pixels square, 5 repeats each:
// - "slower": 10.0..10.4 against 12.0..12.4 ms, medians 10.2 and 12.2,
//   ratio 1.196; all apart, U = 0 and p = 2 / C(10, 5) = 2 / 252 = 0.0079.
// - "noise": 10 11 12 14 16 against 13 15 17 18 19: U = 3, p = 14 / 252 =
//   0.056 (see CompareStatisticsTest), so no change despite 17 / 12 = 1.417.
// - "timed out" in the new run; "faster": slower the other way, 10.2 / 12.2
//   = 0.836; "4 % more": p 0.0079 but 10.6 / 10.2 = 1.039 is within 5 %.
// Geometric mean of 1.196, 1.417, 0.836, 1.039: exp((0.17905 + 0.34831 -
// 0.17905 + 0.03847) / 4) = 1.102.
TEST(BenchCompare, TextWarnsListsAndCallsOnlyClearChanges)
{
    // The old run is at 256 pixels and the new at 512, which gives the window size warning. "only
    // old" and "only new" are each in one run only.
    const BenchReport before = report(256, 5,
                                      {combination(1, "slower", tenish), combination(1, "noise", {10, 11, 12, 14, 16}),
                                       combination(1, "only old", tenish), combination(2, "timed out", tenish),
                                       combination(2, "faster", twelvish), combination(3, "4 % more", tenish)});
    const BenchReport after = report(512, 5,
                                     {combination(1, "slower", twelvish), combination(1, "noise", {13, 15, 17, 18, 19}),
                                      combination(2, "timed out", {}, "timed out"), combination(2, "faster", tenish),
                                      combination(3, "4 % more", fourPercentMore), combination(3, "only new", tenish)});
    // Uses the default threshold of 5 %, as the summary line shows.
    const std::string text = comparisonText(compareReports(before, after));

    // The warnings and the one-run lists come before the column header, and the text starts with
    // them.
    EXPECT_EQ(0u, text.find("warning: window size differs: old 256x256, new 512x512\n"
                            "only in old: test 1: only old\n"
                            "only in new: test 3: only new\n"
                            "test  combination  old ms     new ms  new/old  95 % interval       p"))
        << text;
    // Five repeats in each run give no warning about too few repeats.
    EXPECT_EQ(std::string::npos, text.find("repeat")) << text; // 5 each: enough
    // start is the row's text from the test number to the ratio. verdict must end the line.
    struct Row {
        const char* name;
        const char* start; // test to p
        const char* verdict;
    };
    const Row rows[] = {
        {"slower", "   1  slower        10.20      12.20    1.196", "0.0079  slower"},
        {"noise", "   1  noise         12.00      17.00    1.417", " 0.056"},
        {"timed out", "   2  timed out     10.20  timed out", "timed out"},
        {"faster", "   2  faster        12.20      10.20    0.836", "0.0079  faster"},
        {"4 % more", "   3  4 % more      10.20      10.60    1.039", "0.0079"},
    };
    for (const Row& row : rows) {
        const std::string line = lineWith(text, row.name);
        EXPECT_EQ(0u, line.find(row.start)) << row.name << ": " << line;
        // rfind equal to the line length minus the verdict length means the verdict is at the end
        // of the line. For "noise" the line ends at the p value, with no verdict.
        EXPECT_EQ(line.size() - std::string(row.verdict).size(), line.rfind(row.verdict)) << row.name << ": " << line;
    }
    // The timed-out row has no ratio, so the mean covers 4 of the 5 shared rows and it is counted
    // as without a verdict. "4 % more" counts as unchanged.
    EXPECT_NE(
        std::string::npos,
        text.find("\ngeometric mean of new/old over 4 combinations: 1.102\n"
                  "5 combinations in both: 1 slower, 1 faster, 2 unchanged, 1 without a verdict (threshold 5 %)\n"))
        << text;
}

TEST(BenchCompare, WarnsAboutEachDifferenceAndTooFewRepeats)
{
    // One repeat against three, in the same 64-pixel window, so the size gives no warning.
    BenchReport before = report(64, 1, {combination(1, "one repeat", {10})});
    BenchReport after = report(64, 3, {combination(1, "one repeat", {12, 12, 12})});
    // Each changed field gives one warning line, in this order, before the repeat warnings.
    after.driver = {"Mesa", "softpipe", "4.6", "4.50", "xvfb"};
    after.vsyncOff = false;
    after.warmupFrames = 2;
    after.measuredFrames = 20;
    after.machine.processors = 4;
    const std::string text = comparisonText(compareReports(before, after));
    EXPECT_EQ(0u, text.find("warning: renderer differs: old Mesa llvmpipe, new Mesa softpipe\n"
                            "warning: driver version differs: old 4.5, new 4.6\n"
                            "warning: platform differs: old egl surfaceless, new xvfb\n"
                            "warning: vsync differs: old off, new on\n"
                            "warning: warm-up frames differs: old 0, new 2\n"
                            "warning: measured frames differs: old 1, new 20\n"
                            "warning: processors differs: old 2, new 4\n"
                            "warning: the old run has 1 repeat, fewer than 5: no verdict on its combinations\n"
                            "warning: the new run has 3 repeats, fewer than 5: no verdict on its combinations\n"
                            "test"))
        << text;
    // 10 against 12, 12, 12: the 12s share rank 3, so of the 4 equally
    // likely places of the old value only rank 1 is as far out: p = 1 / 4.
    EXPECT_NE(std::string::npos, lineWith(text, "one repeat").find("1.200    1.200\u20131.200  0.25  too few repeats"))
        << text;

    // Empty reports print one line instead of the table, and the summary still follows with all
    // counts at 0.
    EXPECT_EQ("No combination is present in both reports.\n"
              "0 combinations in both: 0 slower, 0 faster, 0 unchanged, 0 without a verdict (threshold 5 %)\n",
              comparisonText(compareReports(report(64, 5, {}), report(64, 5, {}))));
}

// The exit status 1 of --compare: only a slowdown that is called.
TEST(BenchCompare, OnlyACalledSlowdownCounts)
{
    // threshold is the percentage a ratio must exceed. slower is what slowdownCalled should
    // return.
    struct Case {
        const char* name;
        std::vector<double> before, after;
        const char* afterStatus;
        double threshold;
        bool slower;
    };
    // Lowering the threshold to 3 % makes the 3.9 % rise a called slowdown. Fewer than five
    // repeats, a timeout or any non-empty status such as "crashed: SIGSEGV" gives no verdict, so
    // no slowdown is called even at 20 %.
    const Case cases[] = {
        {"clear slowdown", tenish, twelvish, "", 5, true},
        {"clear speed-up", twelvish, tenish, "", 5, false},
        {"noise, p 0.056", {10, 11, 12, 14, 16}, {13, 15, 17, 18, 19}, "", 5, false},
        {"4 % under a 5 % threshold", tenish, fourPercentMore, "", 5, false},
        {"4 % over a 3 % threshold", tenish, fourPercentMore, "", 3, true},
        {"one repeat each, 20 % slower", {10}, {12}, "", 5, false},
        {"four repeats each, 20 % slower", {10, 10.1, 10.2, 10.3}, {12, 12.1, 12.2, 12.3}, "", 5, false},
        {"timed out", tenish, {}, "timed out", 5, false},
        {"crashed with frames", tenish, twelvish, "crashed: SIGSEGV", 5, false},
    };
    for (const Case& c : cases) {
        const Comparison comparison
            = compareReports(report(64, 5, {combination(1, "x", c.before)}),
                             report(64, 5, {combination(1, "x", c.after, c.afterStatus)}), c.threshold);
        EXPECT_EQ(c.slower, slowdownCalled(comparison)) << c.name << "\n" << comparisonText(comparison);
    }
}

// A name in both runs under different tests is two combinations; a repeated
// name counts once.
TEST(BenchCompare, MatchesByTestAndName)
{
    // B appears under test 2 in the old run and test 3 in the new, so it is two different
    // combinations. A appears twice in each run.
    const Comparison comparison = compareReports(
        report(64, 5, {combination(2, "B", tenish), combination(1, "A", tenish), combination(1, "A", twelvish)}),
        report(64, 5, {combination(1, "A", tenish), combination(3, "B", tenish), combination(1, "A", tenish)}));
    ASSERT_EQ(1u, comparison.rows.size());
    EXPECT_EQ("A", comparison.rows[0].name);
    // A ratio of 1.0 means the first old A (tenish) was matched with the first new A (tenish). The
    // twelvish A was ignored.
    EXPECT_DOUBLE_EQ(1.0, comparison.rows[0].interval.ratio); // the first "A" of the old run
    EXPECT_EQ(std::vector<std::string>{"test 2: B"}, comparison.onlyInOld);
    EXPECT_EQ(std::vector<std::string>{"test 3: B"}, comparison.onlyInNew);
}
