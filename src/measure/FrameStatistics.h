#pragma once
// Frame-time statistics: percentiles by linear interpolation between the
// closest ranks (the definition of numpy's default and R's type 7), so a
// figure can be checked with any of those tools.

#include <cstddef>
#include <vector>

// The p-th percentile (0..100) of the samples; 0 for no samples. With one
// sample every percentile is that sample.
double percentile(std::vector<double> samples, double p);

struct FrameTimeSummary {
    std::size_t frames = 0;
    double p5 = 0.0;
    double p50 = 0.0;
    double p95 = 0.0;
    double p99 = 0.0;
    double p999 = 0.0; // the 99.9th percentile
    double max = 0.0;
    // 1000 / p50, 0 when p50 is 0.
    double medianFps = 0.0;
    // The 1 % and 0.1 % lows: the frame rate of the p99 and p99.9 frame
    // times, 1000 / p99 and 1000 / p999, 0 when that time is 0. They show the
    // stutter a median hides.
    double low1Fps = 0.0;
    double low01Fps = 0.0;
};

FrameTimeSummary summarizeFrameTimes(const std::vector<double>& milliseconds);
