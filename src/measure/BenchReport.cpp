/*
 * Derives one combination's figures from its raw samples, and tallies how a sweep's combinations
 * ended for the closing line and the exit status. figuresOf pools the frame times of every repeat
 * into one summary while keeping each repeat's own median FPS for the spread; the CPU, draw-thread
 * and GPU shares stay absent without a positive wall time. tallySweep sorts each combination by
 * its status prefix, and sweepExitStatus and sweepSummaryText both read that one tally, so the
 * line and the status agree.
 */
#include "measure/BenchReport.h"

#include <algorithm>

CombinationFigures figuresOf(const CombinationResult& result)
{
    CombinationFigures figures;
    std::vector<double> every;
    for (const std::vector<double>& repeat : result.repeatFrameMilliseconds) {
        every.insert(every.end(), repeat.begin(), repeat.end());
        // A median of 0 records 0 FPS instead of dividing by it; a median of 16 ms gives 62.5 FPS.
        double median = percentile(repeat, 50);
        figures.repeatMedianFps.push_back(median > 0.0 ? 1000.0 / median : 0.0);
    }
    figures.all = summarizeFrameTimes(every);
    // Uses the median FPS of all pooled frames: 12000 triangles at 60 FPS gives 720000 per second.
    figures.trianglesPerSecond = result.trianglesPerFrame * figures.all.medianFps;
    if (!figures.repeatMedianFps.empty()) {
        // Only with at least one repeat; otherwise the spread stays at 0 to 0.
        auto [least, most] = std::minmax_element(figures.repeatMedianFps.begin(), figures.repeatMedianFps.end());
        figures.repeatMinFps = *least;
        figures.repeatMaxFps = *most;
    }
    figures.cpuMsPerFrame = result.cpuUserMsPerFrame + result.cpuSystemMsPerFrame;
    if (result.wallMsPerFrame > 0.0)
        figures.cpuShare = figures.cpuMsPerFrame / result.wallMsPerFrame;
    // A draw-thread time of 0 counts as not taken and leaves the share absent.
    if (result.wallMsPerFrame > 0.0 && result.drawThreadMsPerFrame > 0.0)
        figures.drawThreadShare = result.drawThreadMsPerFrame / result.wallMsPerFrame;
    figures.gpuMsPerFrame = result.gpuMsPerFrame;
    if (result.gpuMsPerFrame && result.wallMsPerFrame > 0.0)
        figures.gpuShare = *result.gpuMsPerFrame / result.wallMsPerFrame;
    // Set whenever points exist, so a fit the function refuses still shows as present.
    if (!result.scalingPoints.empty())
        figures.scaling = fitFrameTimeToPixels(result.scalingPoints);
    return figures;
}

namespace {

struct SweepTally {
    int measured = 0;
    int tooSlow = 0;
    int notSupported = 0;
    int notDrawn = 0;
    int hung = 0;
    int crashed = 0;
    int withErrors = 0;
};

// Prefixes are tried in order; an empty status is measured, and any status none of them match
// counts as crashed. OpenGL errors are counted separately, so one combination can add to a status
// count and to withErrors.
SweepTally tallySweep(const BenchReport& report)
{
    SweepTally tally;
    for (const CombinationResult& c : report.combinations) {
        const std::string& status = c.status;
        if (status.empty())
            ++tally.measured;
        else if (status.rfind("too slow", 0) == 0)
            ++tally.tooSlow;
        else if (status.rfind("not supported", 0) == 0)
            ++tally.notSupported;
        else if (status.rfind("not drawn", 0) == 0)
            ++tally.notDrawn; // left out after its settings failed or were too slow: counted there
        else if (status.rfind("timed out", 0) == 0)
            ++tally.hung;
        else
            ++tally.crashed; // crashed: SIGSEGV, exited with status 3, ...
        if (c.glErrors > 0 || c.debugMessages > 0)
            ++tally.withErrors;
    }
    return tally;
}

} // namespace

int sweepExitStatus(const BenchReport& report)
{
    const SweepTally tally = tallySweep(report);
    // Too slow, not supported and not drawn leave the status at 0.
    return tally.hung + tally.crashed + tally.withErrors > 0 ? 1 : 0;
}

std::string sweepSummaryText(const BenchReport& report)
{
    const SweepTally tally = tallySweep(report);
    std::vector<std::string> parts;
    // A count of 0 adds nothing, so only outcomes that happened are named.
    const auto add = [&](std::vector<std::string>& into, int count, const std::string& what) {
        if (count > 0)
            into.push_back(std::to_string(count) + " " + what);
    };
    add(parts, tally.measured, "measured");
    add(parts, tally.tooSlow, "too slow (reported, not a failure)");
    add(parts, tally.notSupported, "not supported on this host");
    add(parts, tally.notDrawn, "not drawn (their settings too slow or hung under an earlier method)");
    add(parts, tally.hung, "hung");
    add(parts, tally.crashed, "crashed or ended");
    std::vector<std::string> failures;
    add(failures, tally.hung, "hung");
    add(failures, tally.crashed, "crashed or ended");
    add(failures, tally.withErrors, "with OpenGL errors");
    const auto joined = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& part : list)
            text += (text.empty() ? "" : ", ") + part;
        return text;
    };
    std::string text = "Summary: " + std::to_string(report.combinations.size()) + " combinations";
    if (!parts.empty())
        text += ": " + joined(parts);
    // Kept out of parts because these combinations are already counted under their status.
    if (tally.withErrors > 0)
        text += "; " + std::to_string(tally.withErrors) + " with OpenGL errors";
    // With 9 measured, 2 too slow and 1 crashed, the line ends "; exit status 1: 1 crashed or
    // ended".
    text += failures.empty() ? "; exit status 0" : "; exit status 1: " + joined(failures);
    return text;
}
