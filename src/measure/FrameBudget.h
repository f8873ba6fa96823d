#pragma once
// The time a sweep gives one combination: a limit per frame, so that a
// combination the driver draws in seconds per frame is recorded as too slow
// instead of holding the sweep for hours, and either a count of measured
// frames or a duration. Plain bookkeeping, no clock of its own.

#include "measure/BenchOptions.h"

#include <optional>
#include <string>
#include <vector>

struct FrameBudget {
    // A frame after the first that takes longer ends the combination as
    // too slow. The first frame builds lists and buffers and is exempt.
    double maxFrameSeconds = 2.0;
    // Frames drawn before measuring; the first of them is the first frame.
    int warmupFrames = 1;
    // Measured frames, when durationSeconds is 0.
    int measuredFrames = 3;
    // > 0: measure until this much time has gone into measured frames,
    // at least one frame.
    double durationSeconds = 0.0;
};

// The budget the command line sets.
FrameBudget frameBudgetOf(const BenchOptions& options);

class CombinationClock {
public:
    explicit CombinationClock(const FrameBudget& budget);

    // Whether the next frame is measured (the warm-up is over).
    bool nextIsMeasured() const;
    // Records the frame just drawn; false when the combination is over
    // (enough frames, or too slow).
    bool record(double seconds);

    // The first frame drawn, in seconds (0 before it).
    double firstFrameSeconds() const { return first; }
    const std::vector<double>& measuredSeconds() const { return measured; }
    // The frame that broke the limit, if one did.
    std::optional<double> tooSlowFrame() const { return slow; }

private:
    FrameBudget budget;
    int drawn = 0;
    double first = 0.0;
    double measuredTotal = 0.0;
    std::vector<double> measured;
    std::optional<double> slow;
};

// "too slow: one frame took 4.20 s" (31.0 s from 10 s on)
std::string tooSlowText(double seconds);

// An upper bound of a sweep's time in seconds: every frame of every
// combination and repeat at the frame limit (or the duration), the first
// at firstFrameLimitSeconds, which a combination's first frame (lists and
// buffers built) may take before its child is judged slow or hung.
double sweepTimeBound(int combinations, int repeats, const FrameBudget& budget, double firstFrameLimitSeconds);

// "91 min 12 s": a time bound as the start lines give it, to the second.
std::string minutesAndSecondsText(double seconds);
