#pragma once
// The sweep with the driver kept at arm's length: each test's combinations
// of each repeat are drawn by a child process (this program again), so
// that a driver crash or hang in one combination is recorded for it
// ("crashed: SIGSEGV", "timed out") and the sweep goes on with the next
// combination in a new child.

#include "bench/BenchRunner.h"
#include "measure/BenchOptions.h"
#include "measure/BenchReport.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

// Work split into units (combinations, key sequences) done by a run of
// child processes, each this program again. A child writes to its progress
// file "count N", then "begin K<TAB>NAME" and "done K" around each unit K
// (from 0) and a "." now and then while it draws. One that dies, or whose
// progress file stops growing for idleSeconds, is recorded for the unit it
// was on, and a new child goes on with the next unit.
struct RestartingChildren {
    std::vector<std::string> arguments;
    // Child N's files are STEM-cN.*; the child finds its prefix and first
    // unit in the environment (sweepChildVariable, sweepChildFromVariable).
    std::string prefixStem;
    std::vector<std::pair<std::string, std::string>> environment;
    double idleSeconds = 0.0;
    // Before its first line: building the scene may take longer.
    double startSeconds = 0.0;
    // Writes the files a child reads, before it starts.
    std::function<void(const std::string& prefix)> beforeChild;
    // Each unit a child begins: its position (from 0), the unit count, its name.
    std::function<void(std::size_t position, std::size_t count, const std::string& name)> begun;
    // Reads what a child wrote, after it ended however it ended.
    std::function<void(const std::string& prefix)> afterChild;
    // A unit whose child crashed, hung, exited or was stopped while still
    // drawing a slow frame: its name and how ("crashed: SIGSEGV", "timed
    // out", "too slow: no frame in 10 s, still drawing"); name is empty
    // when the child ended outside any unit (in its own set-up), and the
    // run stops there.
    std::function<void(const std::string& name, const std::string& status)> failed;
};

// The whole of a file a child wrote; empty when there is none (yet).
std::string readChildFile(const std::string& path);

// A hang is a child that finishes no frame for this long: well above the
// frame limit, for the first frame of a combination (exempt from the limit)
// builds lists and buffers. --hang-seconds sets it.
double childIdleSeconds(const BenchOptions& options);

// The status of a unit whose child passed the idle limit while it still
// used the processor: "too slow: no frame in 10 s, still drawing".
std::string tooSlowStillDrawingText(double idleSeconds);

// Runs children until one finishes the last unit; returns how many failed
// (crashed, exited or hung; one stopped while still drawing is slow, not
// failed).
int runRestartingChildren(const RestartingChildren& run);

// What a child does is said by this variable: "sweep" (or unset),
// "combinations" or "keys" (validation).
constexpr const char* childPartVariable = "VELMORA_BENCH_CHILD_PART";
// Where a validation child keeps the frames later methods are compared with,
// shared by the children of one test.
constexpr const char* childFramesVariable = "VELMORA_BENCH_CHILD_FRAMES";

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

// The environment a child reads: where it writes, where it starts, which
// combinations it leaves out.
constexpr const char* sweepChildVariable = "VELMORA_BENCH_CHILD";
constexpr const char* sweepChildFromVariable = "VELMORA_BENCH_CHILD_FROM";
// Test seam, read by children only: "crash:TEXT" or "hang:TEXT".
constexpr const char* sweepFaultVariable = "VELMORA_BENCH_FAULT";

// The options that choose and set up the combinations (filter, skips, LOD,
// level, slices, model) and where they are drawn (platform, device), for a
// child that must draw the same ones in the same way.
void appendCombinationArguments(const BenchOptions& options, std::vector<std::string>& arguments);

// The child's side: its instructions from the environment, or nothing when
// this process is not a child of a sweep or a validation.
std::optional<SweepChild> sweepChildFromEnvironment();

// Adds the results of a child's report to report: new combinations at the
// end, frame times of known ones as one more repeat.
void mergeChildReport(const BenchReport& child, BenchReport& report);
