#pragma once
// The sweep with the driver kept at arm's length: each test's combinations
// of each repeat are drawn by a child process (this program again), so
// that a driver crash or hang in one combination is recorded for it
// ("crashed: SIGSEGV", "timed out") and the sweep goes on with the next
// combination in a new child.

#include "bench/BenchRunner.h"
#include "bench/RestartingChildren.h"
#include "measure/BenchOptions.h"
#include "measure/BenchReport.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

struct IsolatedSweepOutcome {
    // Combinations whose child crashed, hung or exited.
    int failures = 0;
    // How many of the total (combinations times repeats) were begun: all,
    // unless a stop was requested.
    int started = 0;
    int total = 0;
    // With --trace: every child's trace events, one JSON object a line.
    std::vector<std::string> traceEvents;
};

// combinationCount: how many combinations one repeat has in all (for the
// progress line and the estimate).
IsolatedSweepOutcome runIsolatedSweep(const BenchOptions& options, int width, int height, int combinationCount,
                                      BenchReport& report, std::ostream& progress);

// Adds the results of a child's report to report: new combinations at the
// end, frame times of known ones as one more repeat.
void mergeChildReport(const BenchReport& child, BenchReport& report);
