#pragma once
// The results of a sweep and their three forms: the table on standard
// output, JSON and CSV. A JSON report reads back for --compare.

#include "measure/FrameStatistics.h"

#include <cstdint>
#include <optional>
#include <string>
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
    // Empty when measured; otherwise why not, like "too slow: one frame
    // took 4.2 s", "crashed: SIGSEGV" or "timed out".
    std::string status;
};

// The figures derived from one combination's samples.
struct CombinationFigures {
    FrameTimeSummary all; // every measured frame of every repeat
    double trianglesPerSecond = 0.0; // trianglesPerFrame * all.medianFps
    // Median FPS of each repeat, and their smallest and largest value.
    std::vector<double> repeatMedianFps;
    double repeatMinFps = 0.0;
    double repeatMaxFps = 0.0;
};

CombinationFigures figuresOf(const CombinationResult& result);

struct DriverDescription {
    std::string vendor;
    std::string renderer;
    std::string version;
    std::string shadingLanguage;
};

struct MachineDescription {
    int processors = 0;
    std::uint64_t memoryBytes = 0;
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
};

// The table: a heading block (driver, machine, window, vsync, frames) then a
// row per combination with median FPS, p50/p95/p99/max ms, triangles per
// second, the repeat spread and the errors.
std::string reportTableText(const BenchReport& report);

// Every figure, raw samples included, with the run's description.
std::string reportJsonText(const BenchReport& report);

// One row per combination with its figures; the run's description in the
// leading columns of every row, so a row stands on its own.
std::string reportCsvText(const BenchReport& report);

// Reads a report written by reportJsonText. On failure returns nothing and
// sets error to one line.
std::optional<BenchReport> readReportJson(const std::string& text, std::string& error);
