#pragma once
// The results of a sweep and their three forms: the table on standard
// output, JSON and CSV. A JSON report reads back for --compare. Each
// figure of a combination is one row of ReportFigures.h.

#include "measure/FrameStatistics.h"
#include "measure/ScalingFit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CombinationResult {
    int test = 1;
    // Unique within a test, e.g. "VBOs / Phong / geometry none / LOD off"
    // or "Vertex Arrays / Phong / fog".
    std::string name;
    // The settings the name is made of.
    std::string cachingMethod;
    std::string lightingModel;
    std::string geometryShader;
    bool lod = false;
    std::string effect; // empty, or the one effect switched on
    // Triangles of the scene's objects in one frame.
    double trianglesPerFrame = 0.0;
    // Measured frame times in milliseconds, one list per repeat.
    std::vector<std::vector<double>> repeatFrameMilliseconds;
    // glGetError results (including the ones the scene reports itself) and
    // KHR_debug messages above notification severity.
    int glErrors = 0;
    int debugMessages = 0;
    std::string firstError; // the first error or message text, if any

    // Everything below is absent from older reports and reads as its default.

    // Empty when measured normally; otherwise why not, e.g. "too slow: one
    // frame took 4.20 s", "crashed: SIGSEGV", "timed out" or "exited with
    // status 3". Such a combination may have no frame times.
    std::string status;
    // Process CPU time per measured frame, and the mean wall time of the
    // same frames: their ratio says whether the CPU waited.
    double cpuUserMsPerFrame = 0.0;
    double cpuSystemMsPerFrame = 0.0;
    double wallMsPerFrame = 0.0;
    // CPU time of the thread that draws (its own clock): what submitting the
    // frame costs, without the driver's worker threads.
    double drawThreadMsPerFrame = 0.0;
    // GPU time per frame from timer queries, and per pass in drawing order
    // ("environment", "scene", "outline", "motion blur", "overlay"; a pass
    // not drawn is absent). Without a figure, gpuTimeUnavailable says why,
    // e.g. "no timer queries".
    std::optional<double> gpuMsPerFrame;
    std::vector<std::pair<std::string, double>> gpuPassMs;
    std::string gpuTimeUnavailable;
    // Work handed to the driver per measured frame.
    double drawCallsPerFrame = 0.0;
    double stateChangesPerFrame = 0.0;
    double bytesUploadedPerFrame = 0.0;
    // The combination's first frame: display list compilation and buffer
    // upload land there.
    double firstFrameMs = 0.0;
    // Frame times at several window sizes, for the fit in figuresOf.
    std::vector<ScalingPoint> scalingPoints;
};

// The figures derived from one combination's samples.
struct CombinationFigures {
    FrameTimeSummary all; // every measured frame of every repeat
    double trianglesPerSecond = 0.0; // trianglesPerFrame * all.medianFps
    // Median FPS of each repeat, and their smallest and largest value.
    std::vector<double> repeatMedianFps;
    double repeatMinFps = 0.0;
    double repeatMaxFps = 0.0;
    // User plus system CPU time per frame, and its share of the wall time:
    // past 1 when driver threads work in parallel (llvmpipe). No share
    // without a wall time.
    double cpuMsPerFrame = 0.0;
    std::optional<double> cpuShare;
    // The drawing thread's CPU time's share of the wall time: near 1, the
    // frame is bound by its submission.
    std::optional<double> drawThreadShare;
    // GPU time per frame and its share of the wall time, when both are known.
    std::optional<double> gpuMsPerFrame;
    std::optional<double> gpuShare;
    // Only for a combination with scaling points (fitted or refused).
    std::optional<ScalingFit> scaling;
};

CombinationFigures figuresOf(const CombinationResult& result);

struct DriverDescription {
    std::string vendor;
    std::string renderer;
    std::string version;
    std::string shadingLanguage;
    // How the driver was reached: "x11", "xvfb", "egl surfaceless" or
    // "egl device N (its extensions)"; empty in reports from before.
    std::string platform;
};

struct MachineDescription {
    int processors = 0;
    std::uint64_t memoryBytes = 0;
};

// How long the driver took to build one shader program of a test.
struct ProgramBuildTime {
    int test = 1;
    std::string program;
    double compileMs = 0.0;
    double linkMs = 0.0;
};

struct BenchReport {
    std::string programVersion;
    DriverDescription driver;
    MachineDescription machine;
    int width = 0;
    int height = 0;
    bool vsyncOff = true;
    int warmupFrames = 0;
    int measuredFrames = 0;
    int repeats = 0;
    std::vector<CombinationResult> combinations;
    std::vector<ProgramBuildTime> shaderBuilds; // in build order
    // Why the run holds only part of what was asked ("interrupted by
    // SIGTERM at 4 of 330 combinations"); empty for a whole run.
    std::string partial;
};

// The table: a heading block (driver, machine, window, vsync, frames, shader
// builds) then a row per combination with median FPS, p50/p95/p99/max ms,
// triangles per second, the repeat spread and the errors, or its status in
// their place. When some combination has them, a second block says where
// the time goes (lows, CPU, GPU, draw calls, first frame) and a third gives
// the fit of frame time to window pixels.
std::string reportTableText(const BenchReport& report);

// Every figure, raw samples included, with the run's description.
std::string reportJsonText(const BenchReport& report);

// The closing line of a sweep: how its combinations ended and why the exit
// status is what it is. "Summary: 12 combinations: 9 measured, 2 too slow
// (reported, not a failure), 1 crashed; exit status 1: 1 crashed". A
// combination with OpenGL errors fails the run too.
std::string sweepSummaryText(const BenchReport& report);
// The exit status that line gives: 1 when a combination crashed, hung or
// had OpenGL errors, otherwise 0.
int sweepExitStatus(const BenchReport& report);

// One row per combination with its figures; the run's description in the
// leading columns of every row, so a row stands on its own.
std::string reportCsvText(const BenchReport& report);

// Adds a child process's report of a combination (one repeat, or none
// after a status) to what the parent knows of it: frame times as more
// repeats, per-frame figures as their mean weighted by repeats, errors
// summed, the first error and status told first kept; the settings and a
// repeat's own figures come with the first repeat of frame times.
void mergeRepeats(CombinationResult& into, const CombinationResult& done);

// Reads a report written by reportJsonText. On failure returns nothing and
// sets error to one line.
std::optional<BenchReport> readReportJson(const std::string& text, std::string& error);
