/*
 * Tracks the frames of one combination against a FrameBudget and bounds how long a whole sweep can
 * take. A CombinationClock gets each frame's time through record, in drawing order. It exempts the
 * first frame from the limit, keeps warm-up frames out of the measured list and says when to stop.
 * sweepTimeBound and minutesAndSecondsText turn the same budget into a worst-case time as text.
 */
#include "measure/FrameBudget.h"

#include <algorithm>

#include <cstdio>

CombinationClock::CombinationClock(const FrameBudget& budget)
    : budget(budget)
{
}

bool CombinationClock::nextIsMeasured() const
{
    // With warmupFrames 0 the very first frame is already measured.
    return drawn >= budget.warmupFrames;
}

bool CombinationClock::record(double seconds)
{
    const bool wasMeasured = nextIsMeasured();
    // Only the first frame skips the limit. A later slow frame still counts as drawn but never
    // reaches the measured list or its total.
    if (drawn == 0)
        first = seconds;
    else if (seconds > budget.maxFrameSeconds) {
        slow = seconds;
        ++drawn;
        return false;
    }
    ++drawn;
    if (!wasMeasured)
        return true;
    measured.push_back(seconds);
    measuredTotal += seconds;
    if (budget.durationSeconds > 0.0)
        return measuredTotal < budget.durationSeconds;
    return static_cast<int>(measured.size()) < budget.measuredFrames;
}

std::string tooSlowText(double seconds)
{
    // Two decimals below 10 s, so that a frame just over a limit of 2 s
    // does not read as 2.0.
    char text[64];
    std::snprintf(text, sizeof text,
                  seconds < 10.0 ? "too slow: one frame took %.2f s" : "too slow: one frame took %.1f s", seconds);
    return text;
}

double sweepTimeBound(int combinations, int repeats, const FrameBudget& budget, double firstFrameLimitSeconds)
{
    // A combination measured by duration stops only once the total reaches it, so its last frame
    // may run up to one frame limit past it. With the defaults, 10 combinations, 2 repeats and a
    // first-frame limit of 30 s, each combination takes 2 + 3 * 2 + 28 = 36 s, 720 s in all.
    const double measuring = budget.durationSeconds > 0.0 ? budget.durationSeconds + budget.maxFrameSeconds
                                                          : budget.measuredFrames * budget.maxFrameSeconds;
    const double perCombination = budget.warmupFrames * budget.maxFrameSeconds + measuring
                                  + std::max(0.0, firstFrameLimitSeconds - budget.maxFrameSeconds);
    return static_cast<double>(combinations) * repeats * perCombination;
}

FrameBudget frameBudgetOf(const BenchOptions& options)
{
    FrameBudget budget;
    budget.maxFrameSeconds = options.maxFrameSeconds;
    budget.warmupFrames = options.warmupFrames;
    budget.measuredFrames = options.measuredFrames;
    budget.durationSeconds = options.durationSeconds;
    return budget;
}

std::string minutesAndSecondsText(double seconds)
{
    // Rounds to the nearest second before splitting: 5471.6 s becomes 5472, that is 91 min 12 s.
    const long whole = static_cast<long>(seconds + 0.5);
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}
