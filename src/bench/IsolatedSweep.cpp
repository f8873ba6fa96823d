/*
 * Runs the benchmark sweep through child processes and folds their reports into one. For each
 * repeat and each test, runIsolatedSweep sets up a RestartingChildren run. The run gets arguments
 * that repeat the options and file prefixes inside a temporary directory named by this process's
 * id. Its callbacks write the units to skip before each child, print a progress line with an
 * estimate when a combination begins, read each child's JSON report and trace events afterwards,
 * and record the status of a unit whose child failed. mergeChildReport accumulates results across
 * children and repeats, and resultFor and leftOut keep failed combinations from being drawn again.
 */
#include "bench/IsolatedSweep.h"

#include "bench/ChildProtocol.h"
#include "platform/ChildProcess.h"
#include "platform/StopRequest.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string clockText(double seconds)
{
    // Rounded to the nearest second and printed as minutes:seconds with no hours: 125.6 s gives
    // 126, shown as "2:06", and 3725 s gives "62:05".
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// The options a child needs to draw the same combinations in the same way.
std::vector<std::string> childArguments(const BenchOptions& options, int test, int width, int height)
{
    // A stream writes 2.5 as "2.5", where std::to_string would write "2.500000".
    std::ostringstream duration;
    duration << options.durationSeconds;
    std::ostringstream maxFrame;
    maxFrame << options.maxFrameSeconds;
    // Each child draws one repeat of one test; the parent loops over the repeats itself.
    std::vector<std::string> arguments{currentExecutablePath(),
                                       "--test",
                                       std::to_string(test),
                                       "--repeats",
                                       "1",
                                       "--size",
                                       std::to_string(width) + "x" + std::to_string(height),
                                       "--warmup",
                                       std::to_string(options.warmupFrames),
                                       "--frames",
                                       std::to_string(options.measuredFrames),
                                       "--max-frame-seconds",
                                       maxFrame.str()};
    // --duration is passed only when positive, so the child falls back to its frame count
    // otherwise.
    if (options.durationSeconds > 0) {
        arguments.push_back("--duration");
        arguments.push_back(duration.str());
    }
    // The child writes its events beside its results, not to this file.
    if (!options.traceFile.empty()) {
        arguments.push_back("--trace");
        arguments.push_back(options.traceFile);
    }
    // The combination selection goes last, after the fixed options.
    appendCombinationArguments(options, arguments);
    return arguments;
}

CombinationResult& resultFor(BenchReport& report, int test, const std::string& name)
{
    // Matches by test and name. On a miss it appends an empty result; the returned reference into
    // report.combinations holds until the next append.
    for (CombinationResult& result : report.combinations)
        if (result.test == test && result.name == name)
            return result;
    CombinationResult result;
    result.test = test;
    result.name = name;
    report.combinations.push_back(result);
    return report.combinations.back();
}

} // namespace

void mergeChildReport(const BenchReport& child, BenchReport& report)
{
    // Every child builds the programs again: the first child's figures stand.
    std::vector<int> testsKnown;
    // A test's build times are taken from a child only when the report has none for that test yet.
    for (const ProgramBuildTime& built : report.shaderBuilds)
        testsKnown.push_back(built.test);
    for (const ProgramBuildTime& built : child.shaderBuilds)
        if (std::find(testsKnown.begin(), testsKnown.end(), built.test) == testsKnown.end())
            report.shaderBuilds.push_back(built);
    // A combination already known has the child's frames merged in as one more repeat; a new one
    // is appended whole.
    for (const CombinationResult& done : child.combinations) {
        const auto known
            = std::find_if(report.combinations.begin(), report.combinations.end(),
                           [&](const CombinationResult& r) { return r.test == done.test && r.name == done.name; });
        if (known == report.combinations.end())
            report.combinations.push_back(done);
        else
            mergeRepeats(*known, done);
    }
}

IsolatedSweepOutcome runIsolatedSweep(const BenchOptions& options, int width, int height, int combinationCount,
                                      BenchReport& report, std::ostream& progress)
{
    IsolatedSweepOutcome outcome;
    // Unique per parent process. One directory holds every child's files for the whole sweep and
    // is removed at the end, also after a stop.
    const std::string directory
        = std::filesystem::temp_directory_path().string() + "/velmora-sweep-" + std::to_string(getpid());
    std::filesystem::create_directories(directory);
    const auto start = Clock::now();
    // Example: 12 combinations and 3 repeats give 36, the denominator of the progress line.
    const int total = combinationCount * options.repeats;
    int started = 0;
    outcome.total = total;
    // The stop request is checked before each repeat and each test; a stop during a child's run is
    // left to runRestartingChildren.
    for (int repeat = 1; repeat <= options.repeats && stopSignal() == 0; ++repeat) {
        for (int test : options.tests) {
            if (stopSignal() != 0)
                break;
            // Crashed, hung or too slow before: not drawn again.
            std::vector<LeftOutUnit> leftOut;
            // A non-empty status is one set by failed in an earlier repeat, so every child of this
            // test skips those combinations.
            for (const CombinationResult& result : report.combinations)
                if (result.test == test && !result.status.empty())
                    leftOut.emplace_back(result.name, result.status);
            RestartingChildren run;
            run.arguments = childArguments(options, test, width, height);
            // The last repeat draws each combination's last measured frame.
            if (repeat == options.repeats && !options.screenshotsDirectory.empty())
                run.arguments.insert(run.arguments.end(), {"--screenshots", options.screenshotsDirectory});
            // For example ".../r2-t5"; runRestartingChildren derives each child's prefix from it.
            run.prefixStem = directory + "/r" + std::to_string(repeat) + "-t" + std::to_string(test);
            run.idleSeconds = childIdleSeconds(options);
            run.startSeconds = childStartSeconds(options);
            run.beforeChild = [&](const std::string& prefix) { writeLeftOutUnits(prefix, leftOut); };
            // One progress line per combination a child begins.
            run.begun = [&](std::size_t, std::size_t, const std::string& name) {
                ++started;
                const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                // Time per finished combination (the current one is only beginning) times those
                // left, the current one included. Example: the 10th of 36 begun after 90 s gives
                // 90 / 9 × 27 = 270 s, shown as "about 4:30 left".
                const double left = started > 1 ? elapsed / (started - 1) * (total - started + 1) : 0.0;
                const std::string text = "[" + std::to_string(started) + "/" + std::to_string(total) + "] test "
                                         + std::to_string(test) + " " + name + ", " + clockText(elapsed) + " elapsed"
                                         + (started > 1 ? ", about " + clockText(left) + " left" : "");
                showProgress(progress, text);
            };
            run.afterChild = [&](const std::string& prefix) {
                std::string error;
                // The JSON report is tried first; the progress file only decides whether an
                // unreadable report is a loss.
                if (const std::optional<BenchReport> done = readReportJson(readChildFile(prefix + ".json"), error)) {
                    mergeChildReport(*done, report);
                } else if (readChildProgress(readChildFile(prefix + ".progress")).anyDone) {
                    // It finished a combination, so it wrote figures, and
                    // they are lost (a full disk, a file size limit): a
                    // failure, not an empty success. A child ended in its
                    // first combination has none to lose.
                    ++outcome.failures;
                    std::cerr << "velmora-bench: the figures of test " << test << " (repeat " << repeat
                              << ") are lost: " << error << std::endl;
                }
                // Trace events are read whatever became of the report.
                for (std::string& line : readTraceEvents(prefix))
                    outcome.traceEvents.push_back(std::move(line));
            };
            run.failed = [&](const std::string& name, const std::string& status) {
                // A failure before any combination began has no name and is recorded as "(scene
                // start)". A named one also joins leftOut, so the run's next child skips it.
                resultFor(report, test, name.empty() ? "(scene start)" : name).status = status;
                if (!name.empty())
                    leftOut.emplace_back(name, status);
            };
            // Adds the children that failed, on top of the lost reports counted in afterChild.
            outcome.failures += runRestartingChildren(run);
        }
    }
    // Below total only if a stop ended the loops early.
    outcome.started = started;
    endProgress(progress);
    std::filesystem::remove_all(directory);
    return outcome;
}
