/*
 * Turns a list of frame times into percentiles and frame rates. percentile works on its own copy,
 * so the caller's vector stays unsorted. summarizeFrameTimes takes each figure from it and
 * converts times to rates.
 */
#include "measure/FrameStatistics.h"

#include <algorithm>
#include <cmath>

double percentile(std::vector<double> samples, double p)
{
    // A NaN would break the ordering std::sort relies on.
    samples.erase(std::remove_if(samples.begin(), samples.end(), [](double value) { return std::isnan(value); }),
                  samples.end());
    // Both an empty list and one holding only NaNs give 0.
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    // A NaN p reads as the 0th percentile, and out-of-range p is clamped. So 100 always gives the
    // largest sample.
    double fraction = std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 100.0) / 100.0;
    // Example: samples {10, 20, 30, 40} at p = 95 give rank 0.95 * 3 = 2.85, so below 2, above 3
    // and weight 0.85. The result is 30 + 0.85 * 10 = 38.5.
    double rank = fraction * static_cast<double>(samples.size() - 1);
    std::size_t below = static_cast<std::size_t>(std::floor(rank));
    // At p = 100 the rank is the last index, and this min keeps above from running past it.
    std::size_t above = std::min(below + 1, samples.size() - 1);
    double weight = rank - static_cast<double>(below);
    if (weight == 0.0)
        return samples[below]; // exact rank: no 0 * infinity from the next sample
    return samples[below] + weight * (samples[above] - samples[below]);
}

namespace {

// Milliseconds per frame to frames per second: 16 ms gives 62.5. A time of 0 or less gives 0
// instead of dividing by it.
double framesPerSecond(double milliseconds)
{
    return milliseconds > 0.0 ? 1000.0 / milliseconds : 0.0;
}

} // namespace

FrameTimeSummary summarizeFrameTimes(const std::vector<double>& milliseconds)
{
    FrameTimeSummary summary;
    summary.frames = milliseconds.size();
    if (milliseconds.empty())
        return summary;
    summary.p5 = percentile(milliseconds, 5);
    summary.p50 = percentile(milliseconds, 50);
    summary.p95 = percentile(milliseconds, 95);
    summary.p99 = percentile(milliseconds, 99);
    summary.p999 = percentile(milliseconds, 99.9);
    summary.max = percentile(milliseconds, 100);
    summary.medianFps = framesPerSecond(summary.p50);
    summary.low1Fps = framesPerSecond(summary.p99);
    summary.low01Fps = framesPerSecond(summary.p999);
    return summary;
}
