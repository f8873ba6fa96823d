// The sweep's command: the report's description, the isolated sweep (and
// its smaller windows with --scaling), and every output the options ask for.

#include "bench/BenchCommands.h"

#include "bench/BenchCombinations.h"
#include "bench/ChildProtocol.h"
#include "bench/ContactSheet.h"
#include "bench/IsolatedSweep.h"
#include "bench/JUnitReport.h"
#include "bench/ReportPages.h"
#include "bench/RestartingChildren.h"
#include "bench/Screenshots.h"
#include "app/SceneHost.h"
#include "measure/BenchPlot.h"
#include "measure/FrameBudget.h"
#include "measure/TraceEvents.h"
#include "platform/Platform.h"
#include "platform/StopRequest.h"
#include "scenes/FrameComposition.h"

#include <GL/glew.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#ifndef VELMORA_VERSION
// The version recorded in the report when the build defines none.
#define VELMORA_VERSION "unknown"
#endif

namespace {

MachineDescription thisMachine()
{
    MachineDescription machine;
    machine.processors = logicalProcessorCount();
    // Physical memory as page count times page size, multiplied as 64-bit numbers so the product
    // fits where long has 32 bits; when sysconf gives -1 or 0 for either, memoryBytes keeps its
    // default.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        machine.memoryBytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    return machine;
}

// How many combinations one repeat of the sweep has on this driver.
int combinationCount(SceneHost& host, const BenchOptions& options)
{
    // sweepCombinations is given this driver's capabilities, and each combination counts only when
    // chosenCombination accepts it under the options.
    const SceneCapabilities capabilities = currentSceneCapabilities(host.driver());
    int count = 0;
    for (int test : options.tests)
        for (const BenchCombination& c : sweepCombinations(test, capabilities))
            count += chosenCombination(c, options) ? 1 : 0;
    return count;
}

// Each test's rows together, in the order they came.
void addUnsupportedRows(BenchReport& report, std::vector<CombinationResult> rows)
{
    for (CombinationResult& row : rows)
        report.combinations.push_back(std::move(row));
    // The unsupported rows go on the end, then a stable sort on test alone moves each into its
    // test's block while keeping the order within it. Example: A(test 1), B(test 2) plus
    // unsupported C(test 1) become A, C, B.
    std::stable_sort(report.combinations.begin(), report.combinations.end(),
                     [](const CombinationResult& a, const CombinationResult& b) { return a.test < b.test; });
}

// Each combination's median frame time at every size it was measured at.
void addScalingPoints(BenchReport& report, double pixels, const std::vector<std::pair<double, BenchReport>>& smaller)
{
    // Only measured rows get points; a smaller size adds one only when the same test and name were
    // measured there too, and the full size comes last, so points run from fewest pixels to most
    // as smaller is filled for divisors 4 then 2.
    for (CombinationResult& result : report.combinations) {
        if (!result.status.empty() || result.repeatFrameMilliseconds.empty())
            continue;
        for (const auto& [smallerPixels, at] : smaller)
            for (const CombinationResult& other : at.combinations)
                if (other.test == result.test && other.name == result.name && other.status.empty()
                    && !other.repeatFrameMilliseconds.empty())
                    result.scalingPoints.push_back({smallerPixels, figuresOf(other).all.p50});
        result.scalingPoints.push_back({pixels, figuresOf(result).all.p50});
    }
}

// FILE.png -> FILE-suffix.png
std::string besidePlot(const std::string& plotFile, const std::string& suffix)
{
    const std::size_t dot = plotFile.rfind('.');
    const std::size_t slash = plotFile.rfind('/');
    // A dot marks an extension only after the last slash. Examples: out/plot.png with gpu-passes
    // gives out/plot-gpu-passes.png; out.d/plot gives out.d/plot-gpu-passes.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? plotFile.substr(0, dot) + "-" + suffix + plotFile.substr(dot) : plotFile + "-" + suffix;
}

} // namespace

int sweepCommand(SceneHost& host, const BenchOptions& options, int width, int height)
{
    BenchReport report;
    report.programVersion = VELMORA_VERSION;
    // The driver's strings are read from the GL context current in this process.
    report.driver = {glText(GL_VENDOR), glText(GL_RENDERER), glText(GL_VERSION), glText(GL_SHADING_LANGUAGE_VERSION),
                     host.platform()};
    report.machine = thisMachine();
    report.width = width;
    report.height = height;
    report.vsyncOff = true;
    report.warmupFrames = options.warmupFrames;
    report.measuredFrames = options.measuredFrames;
    report.repeats = options.repeats;

    // A child draws and reports to its parent through files; the parent
    // prints the report.
    if (const std::optional<BenchChild> child = benchChildFromEnvironment()) {
        SceneOutput sceneOutput;
        // The child returns 0 whatever it drew; the parent judges it from its files and how the
        // process ended.
        runSweep(host, options, width, height, report, std::cerr, sceneOutput, &*child);
        return 0;
    }
    const int combinations = combinationCount(host, options);
    // With nothing chosen the command ends with status 2 before any child starts.
    if (combinations == 0) {
        std::cerr << "velmora-bench: --filter and --skip leave none of the combinations to measure\n";
        return 2;
    }
    const std::vector<CombinationResult> unsupported = unsupportedOnThisHost(host, options);
    if (!unsupported.empty())
        std::cerr << unsupported.size() << " combinations " << unsupported.front().status << std::endl;
    // The bound takes each combination's first frame at the idle limit and each other frame at the
    // frame limit, the most the sweep can take.
    const double bound
        = sweepTimeBound(combinations, options.repeats, frameBudgetOf(options), childIdleSeconds(options));
    std::cerr << "Sweeping " << combinations << " combinations " << options.repeats
              << " times, each test and repeat in a child process; at most " << minutesAndSecondsText(bound)
              << " with every first frame at the " << childIdleSeconds(options) << " s limit and every other at "
              << options.maxFrameSeconds << " s, far less as a rule" << std::endl;
    // Taken before any child runs: the contact sheets and the page accept only screenshots written
    // after it.
    const auto sweepStart = std::filesystem::file_time_type::clock::now();
    IsolatedSweepOutcome isolated = runIsolatedSweep(options, width, height, combinations, report, std::cerr);
    // A stop request keeps the figures so far and marks the report partial, with how many
    // combinations had started of how many.
    if (const int signal = stopSignal()) {
        report.partial = std::string("interrupted by ") + stopSignalName(signal) + " at "
                         + std::to_string(isolated.started) + " of " + std::to_string(isolated.total)
                         + " combinations";
        std::cerr << "velmora-bench: " << report.partial << "; the figures so far follow" << std::endl;
    }
    if (options.scaling && stopSignal() == 0) {
        // The same combinations in windows of a quarter and half the width
        // and height: 1/16 and 1/4 of the pixels; the screenshots are the
        // full window's.
        BenchOptions scaled = options;
        scaled.screenshotsDirectory.clear();
        scaled.traceFile.clear(); // the trace is the full window's
        std::vector<std::pair<double, BenchReport>> smaller;
        for (int divisor : {4, 2}) {
            // Example: 1920x1080 gives 480x270, then 960x540; max(1, ...) keeps a tiny window's
            // size above zero.
            const int w = std::max(1, width / divisor);
            const int h = std::max(1, height / divisor);
            std::cerr << "Scaling: the sweep again at " << w << "x" << h << std::endl;
            BenchReport at;
            // Failures at the smaller sizes count toward the exit status too.
            isolated.failures += runIsolatedSweep(scaled, w, h, combinations, at, std::cerr).failures;
            smaller.emplace_back(static_cast<double>(w) * h, std::move(at));
        }
        // A stop during the smaller sweeps adds no points from their partial reports.
        if (stopSignal() == 0)
            addScalingPoints(report, static_cast<double>(width) * height, smaller);
    }
    addUnsupportedRows(report, unsupported);
    std::cout << reportTableText(report) << std::flush;

    // Nonzero when a combination crashed, hung or had OpenGL errors, or any child failed; each
    // failed output below also sets it.
    int status = sweepExitStatus(report) != 0 || isolated.failures > 0 ? 1 : 0;
    if (!options.screenshotsDirectory.empty()
        && !writeContactSheets(report, options.tests, options.screenshotsDirectory, sweepStart, std::cerr))
        status = 1;
    if (!options.jsonFile.empty() && !writeWholeFile(options.jsonFile, reportJsonText(report))) {
        std::cerr << "velmora-bench: cannot write " << options.jsonFile << "\n";
        status = 1;
    }
    if (!options.csvFile.empty() && !writeWholeFile(options.csvFile, reportCsvText(report))) {
        std::cerr << "velmora-bench: cannot write " << options.csvFile << "\n";
        status = 1;
    }
    if (!options.traceFile.empty()
        && !writeWholeFile(options.traceFile, traceDocumentText(isolated.traceEvents))) {
        std::cerr << "velmora-bench: cannot write " << options.traceFile << "\n";
        status = 1;
    }
    if (!options.junitFile.empty() && !writeWholeFile(options.junitFile, junitXmlText({sweepJUnitSuite(report)}))) {
        std::cerr << "velmora-bench: cannot write " << options.junitFile << "\n";
        status = 1;
    }
    if (!options.plotFile.empty()) {
        std::string error;
        if (!drawPlot(report, options.plotFile, error)) {
            std::cerr << "velmora-bench: no plot: " << error << "\n";
            status = 1;
        }
        // Beside it, the GPU time per pass, and with --scaling the fits.
        const std::string passes = besidePlot(options.plotFile, "gpu-passes");
        // A missing plot of the GPU passes is reported but leaves the status as it is, unlike the
        // main and scaling plots.
        if (!writeGpuPassPlot(report, passes, error))
            std::cerr << "velmora-bench: no plot of the GPU passes: " << error << "\n";
        if (options.scaling && !writeScalingPlot(report, besidePlot(options.plotFile, "scaling"), error)) {
            std::cerr << "velmora-bench: no plot of the scaling: " << error << "\n";
            status = 1;
        }
    }
    // Last, so that its exit status counts every output above.
    if (!options.htmlDirectory.empty()
        && !writeSweepPage(options, report, stopSignal() != 0 ? 128 + stopSignal() : status, sweepStart, std::cerr))
        status = 1;
    // When stopped, the summary is left out; the partial message was printed already.
    if (stopSignal() == 0)
        std::cerr << sweepSummaryText(report) << (status != 0 && sweepExitStatus(report) == 0
                                                       ? " (and an output above could not be written)"
                                                       : "")
                  << std::endl;
    // A stop gives 128 plus the signal's number, the shell's way of showing a process ended by a
    // signal: SIGINT, 2, gives 130.
    return stopSignal() != 0 ? 128 + stopSignal() : status;
}
