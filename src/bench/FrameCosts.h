#pragma once
// What a combination's measured frames cost besides their wall time: the
// process's and the drawing thread's CPU time, the GPU time per frame and
// per pass from timer queries, the draws, state changes and uploads handed
// to the driver, and with --trace each frame's passes on the CPU and GPU.

#include "gpu/GpuPassTimer.h"
#include "measure/TraceEvents.h"

#include <array>
#include <chrono>
#include <optional>
#include <vector>

struct CombinationResult;
class TestInterface;

// Process CPU time (every thread: the driver's too) and this thread's.
struct CpuClocks {
    double userMs = 0.0;
    double systemMs = 0.0;
    double threadMs = 0.0;
};

CpuClocks readCpuClocks();
CpuClocks operator-(const CpuClocks& a, const CpuClocks& b);

// Microseconds on the steady clock, as trace events count them.
double steadyMicroseconds(std::chrono::steady_clock::time_point t);

// For --trace: the CPU time of each pass of a frame, passed on to the GPU
// timer (when there is one) so that both see the same bounds.
class TracingProbe : public FrameProbe {
public:
    FrameProbe* inner = nullptr;
    std::vector<TracedSpan> passes; // of the frame drawn last

    void beginFrame() override;
    void beginPass(FramePass pass) override;
    void endPass(FramePass pass) override;
    void endFrame() override;

private:
    std::array<std::chrono::steady_clock::time_point, framePassCount> begun{};
};

// The costs of one combination's measured frames, from the first measured
// frame (begin) to its end (finish). The GPU timer is the test's: its
// queries outlive a combination.
class FrameCostMeter {
public:
    FrameCostMeter(TestInterface& scene, GpuPassTimer& gpuTimer, bool tracing);

    // Before the first measured frame: counters and clocks start, the
    // probes go into the scene.
    void begin();
    bool begun() const { return cpuStart.has_value(); }
    // After each frame drawn (started at frameStart, wallMs long): a
    // measured one is traced, up to tracedFramesPerCombination.
    void frameDrawn(std::chrono::steady_clock::time_point frameStart, double wallMs, bool measured);
    // After the last frame: the probes leave the scene.
    void end();
    // The figures per measured frame (times, in ms) into result, without
    // the CPU time spent on something else meanwhile (excluded).
    void record(CombinationResult& result, const std::vector<double>& times, const CpuClocks& excluded);

    // The traced frames, with their GPU times once recorded.
    CombinationTrace trace;

private:
    TestInterface& scene;
    GpuPassTimer& gpuTimer;
    const bool tracing;
    TracingProbe tracingProbe;
    std::optional<CpuClocks> cpuStart;
};
