#pragma once
// The sweep with the driver kept at arm's length: each test's combinations
// of each repeat are drawn by a child process (this program again), so
// that a driver crash or hang in one combination is recorded for it
// ("crashed: SIGSEGV", "timed out") and the sweep goes on with the next
// combination in a new child.

#include "bench/BenchRunner.h"
#include "measure/BenchOptions.h"
#include "measure/BenchReport.h"

#include <iosfwd>

struct IsolatedSweepOutcome {
    // Combinations whose child crashed, hung or exited.
    int failures = 0;
};

// combinationCount: how many combinations one repeat has in all (for the
// progress line and the estimate).
IsolatedSweepOutcome runIsolatedSweep(const BenchOptions& options, int width, int height, int combinationCount,
                                      BenchReport& report, std::ostream& progress);

// The environment a child reads: where it writes, where it starts, which
// combinations it leaves out.
constexpr const char* sweepChildVariable = "VELMORA_BENCH_CHILD";
constexpr const char* sweepChildFromVariable = "VELMORA_BENCH_CHILD_FROM";
// Test seam, read by children only: "crash:TEXT" or "hang:TEXT".
constexpr const char* sweepFaultVariable = "VELMORA_BENCH_FAULT";

// The options that choose and set up the combinations (filter, skips, LOD,
// level, slices, model), for a child that must draw the same ones.
void appendCombinationArguments(const BenchOptions& options, std::vector<std::string>& arguments);

// The child's side: its instructions from the environment, or nothing when
// this process is not a sweep child.
std::optional<SweepChild> sweepChildFromEnvironment();

// Adds the results of a child's report to report: new combinations at the
// end, frame times of known ones as one more repeat.
void mergeChildReport(const BenchReport& child, BenchReport& report);
