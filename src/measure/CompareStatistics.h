#pragma once
// The statistics behind --compare, apart from any report: the Mann-Whitney
// rank test, a bootstrap interval for the ratio of two medians, and the rule
// that calls a change. Nothing here needs OpenGL.

#include <cstddef>
#include <cstdint>
#include <vector>

// Below this many repeats on either side the comparison gives no verdict:
// one or two values say nothing about the spread.
constexpr int minimumRepeatsForVerdict = 5;

// Samples up to this size on both sides get the exact distribution of U;
// larger ones the normal approximation.
constexpr std::size_t exactRankTestLimit = 10;

struct RankTest {
    // U of the first sample: its rank sum less n1 (n1 + 1) / 2, ties at
    // their average rank.
    double u = 0.0;
    // Two-sided: the chance of a U at least as far from n1 n2 / 2.
    double p = 1.0;
    bool exact = true;
};

// Exact (over every split of the pooled ranks, ties included) when both
// samples have at most exactRankTestLimit values; otherwise the normal
// approximation with tie correction and a continuity correction of 1/2.
// An empty sample gives p = 1.
RankTest mannWhitneyU(const std::vector<double>& first, const std::vector<double>& second);

struct RatioInterval {
    double ratio = 0.0; // median(after) / median(before)
    double low = 0.0; // the 2.5th and 97.5th percentiles of the
    double high = 0.0; // resampled ratios
};

constexpr int bootstrapResamples = 2000;
constexpr std::uint64_t bootstrapSeed = 20240611;

// Percentile bootstrap: each side's values drawn with replacement, the ratio
// of the two medians each time. A fixed seed, so that a comparison prints the
// same interval every time. Both sides must be non-empty with positive
// medians; otherwise all three figures are 0.
RatioInterval bootstrapMedianRatio(const std::vector<double>& before, const std::vector<double>& after,
                                   int resamples = bootstrapResamples, std::uint64_t seed = bootstrapSeed);

enum class ChangeVerdict { Unchanged, Faster, Slower };

// For a ratio of frame times (new over old, above 1 slower): a change only
// when p < 0.05, the interval leaves out 1, and the ratio is more than
// thresholdPercent away from 1. Any one alone is too easily met by noise.
ChangeVerdict judgeChange(const RatioInterval& interval, double p, double thresholdPercent);
