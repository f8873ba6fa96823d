#pragma once
// A sweep's measured frames as Chrome trace events (the JSON that
// ui.perfetto.dev and chrome://tracing read): one CPU track with a slice per
// combination around its frames, a slice per frame and per pass inside it;
// a GPU track with the frames' and passes' GPU times; frame time as a
// counter. Plain data, no OpenGL.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A span on the steady clock, in microseconds.
struct TracedSpan {
    std::string name;
    double startUs = 0.0;
    double durationUs = 0.0;
};

struct TracedFrame {
    double startUs = 0.0;
    double wallMs = 0.0;
    std::vector<TracedSpan> cpuPasses; // as the CPU issued them
    // GPU time of the frame and of each pass in drawing order; the GPU
    // gives durations only, so the trace lays them end to end from the
    // frame's CPU start.
    std::optional<double> gpuMs;
    std::vector<std::pair<std::string, double>> gpuPassMs;
};

struct CombinationTrace {
    int test = 0;
    std::string name;
    int repeat = 1;
    std::vector<TracedFrame> frames;
};

// Frames kept per combination and repeat: enough to see a pattern, small
// enough for a long --duration run.
constexpr std::size_t tracedFramesPerCombination = 120;

// The track (tid) of each kind of slice; one process (pid) for the sweep.
constexpr int traceProcess = 1;
constexpr int traceCpuTrack = 1;
constexpr int traceGpuTrack = 2;

// One JSON object per line, each a complete trace event.
std::vector<std::string> combinationTraceEvents(const CombinationTrace& trace);

// The document: the events with times counted from the earliest, and the
// names of the process and its tracks. A line that is not one JSON object
// (a child killed while writing it) is left out.
std::string traceDocumentText(const std::vector<std::string>& eventLines);
