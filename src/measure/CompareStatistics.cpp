#include "measure/CompareStatistics.h"

#include "measure/FrameStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>

namespace {

// Twice the average rank of every pooled value, first sample first: twice,
// so that half ranks of ties stay whole numbers for the exact count.
std::vector<long long> doubledRanks(const std::vector<double>& first, const std::vector<double>& second)
{
    std::vector<std::pair<double, std::size_t>> pooled;
    for (double value : first)
        pooled.emplace_back(value, pooled.size());
    for (double value : second)
        pooled.emplace_back(value, pooled.size());
    std::sort(pooled.begin(), pooled.end());
    std::vector<long long> ranks(pooled.size());
    for (std::size_t start = 0; start < pooled.size();) {
        std::size_t end = start;
        while (end < pooled.size() && pooled[end].first == pooled[start].first)
            ++end;
        // Positions start + 1 .. end share their mean, (start + 1 + end) / 2.
        for (std::size_t i = start; i < end; ++i)
            ranks[pooled[i].second] = static_cast<long long>(start + 1 + end);
        start = end;
    }
    return ranks;
}

} // namespace

RankTest mannWhitneyU(const std::vector<double>& first, const std::vector<double>& second)
{
    RankTest result;
    const std::size_t n1 = first.size();
    const std::size_t n2 = second.size();
    if (n1 == 0 || n2 == 0)
        return result;
    const std::size_t n = n1 + n2;
    const std::vector<long long> ranks = doubledRanks(first, second);
    long long doubledRankSum = 0;
    for (std::size_t i = 0; i < n1; ++i)
        doubledRankSum += ranks[i];
    result.u = static_cast<double>(doubledRankSum) / 2.0 - static_cast<double>(n1 * (n1 + 1)) / 2.0;
    // Twice the rank sum's distance from its mean n1 (n + 1) / 2.
    const long long centre = static_cast<long long>(n1 * (n + 1));
    const long long observed = std::llabs(doubledRankSum - centre);

    result.exact = n1 <= exactRankTestLimit && n2 <= exactRankTestLimit;
    if (result.exact) {
        // ways[k][s]: subsets of k of the ranks seen so far whose doubled
        // sum is s. Every split of the pooled values is equally likely when
        // nothing changed.
        const long long total = static_cast<long long>(n * (n + 1));
        std::vector<std::vector<double>> ways(n1 + 1, std::vector<double>(static_cast<std::size_t>(total) + 1, 0.0));
        ways[0][0] = 1.0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = std::min(i + 1, n1); k >= 1; --k)
                for (long long s = total - ranks[i]; s >= 0; --s)
                    ways[k][static_cast<std::size_t>(s + ranks[i])] += ways[k - 1][static_cast<std::size_t>(s)];
        double extreme = 0.0;
        double all = 0.0;
        for (long long s = 0; s <= total; ++s) {
            all += ways[n1][static_cast<std::size_t>(s)];
            if (std::llabs(s - centre) >= observed)
                extreme += ways[n1][static_cast<std::size_t>(s)];
        }
        result.p = std::min(1.0, extreme / all);
        return result;
    }

    // Ties shrink the variance of U: sum of t^3 - t over groups of t equal values.
    std::vector<long long> sorted = ranks;
    std::sort(sorted.begin(), sorted.end());
    double tieTerm = 0.0;
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start;
        while (end < n && sorted[end] == sorted[start])
            ++end;
        const double t = static_cast<double>(end - start);
        tieTerm += t * t * t - t;
        start = end;
    }
    const double size1 = static_cast<double>(n1);
    const double size2 = static_cast<double>(n2);
    const double all = static_cast<double>(n);
    const double variance = size1 * size2 / 12.0 * ((all + 1.0) - tieTerm / (all * (all - 1.0)));
    if (variance <= 0.0)
        return result; // every value equal
    const double distance = std::max(0.0, static_cast<double>(observed) / 2.0 - 0.5);
    result.p = std::min(1.0, std::erfc(distance / std::sqrt(variance) / std::sqrt(2.0)));
    return result;
}

RatioInterval bootstrapMedianRatio(const std::vector<double>& before, const std::vector<double>& after, int resamples,
                                   std::uint64_t seed)
{
    RatioInterval interval;
    const double beforeMedian = percentile(before, 50);
    const double afterMedian = percentile(after, 50);
    if (before.empty() || after.empty() || beforeMedian <= 0.0 || afterMedian <= 0.0)
        return interval;
    interval.ratio = afterMedian / beforeMedian;
    // mt19937_64's sequence is fixed by the standard; the distributions are
    // not, so the index is taken by hand (the modulo bias is negligible).
    std::mt19937_64 generator(seed);
    auto resample = [&generator](const std::vector<double>& values) {
        std::vector<double> drawn(values.size());
        for (double& value : drawn)
            value = values[static_cast<std::size_t>(generator() % values.size())];
        return percentile(std::move(drawn), 50);
    };
    std::vector<double> ratios;
    ratios.reserve(static_cast<std::size_t>(std::max(resamples, 0)));
    for (int i = 0; i < resamples; ++i) {
        const double b = resample(before);
        const double a = resample(after);
        if (b > 0.0)
            ratios.push_back(a / b);
    }
    interval.low = percentile(ratios, 2.5);
    interval.high = percentile(ratios, 97.5);
    return interval;
}

ChangeVerdict judgeChange(const RatioInterval& interval, double p, double thresholdPercent)
{
    const bool significant = p < 0.05;
    const bool excludesOne = interval.low > 1.0 || interval.high < 1.0;
    const bool large = std::fabs(interval.ratio - 1.0) > thresholdPercent / 100.0;
    if (!significant || !excludesOne || !large)
        return ChangeVerdict::Unchanged;
    return interval.ratio > 1.0 ? ChangeVerdict::Slower : ChangeVerdict::Faster;
}
