#include "measure/ScalingFit.h"

#include <algorithm>
#include <cmath>

ScalingFit fitFrameTimeToPixels(const std::vector<ScalingPoint>& points)
{
    ScalingFit fit;
    for (const ScalingPoint& point : points) {
        if (!std::isfinite(point.pixels) || !std::isfinite(point.milliseconds) || point.pixels <= 0.0
            || point.milliseconds < 0.0) {
            fit.error = "a scaling point needs a positive pixel count and a frame time of 0 ms or more";
            return fit;
        }
    }
    std::vector<double> sizes;
    for (const ScalingPoint& point : points)
        if (std::find(sizes.begin(), sizes.end(), point.pixels) == sizes.end())
            sizes.push_back(point.pixels);
    if (sizes.size() < 2) {
        fit.error = "a scaling fit needs frame times at two or more window sizes";
        return fit;
    }

    // In megapixels, so that b comes out per megapixel and the sums stay in
    // the range of the times.
    double n = static_cast<double>(points.size());
    double meanX = 0.0;
    double meanY = 0.0;
    for (const ScalingPoint& point : points) {
        meanX += point.pixels / 1e6 / n;
        meanY += point.milliseconds / n;
    }
    double sxx = 0.0;
    double sxy = 0.0;
    double syy = 0.0;
    for (const ScalingPoint& point : points) {
        double dx = point.pixels / 1e6 - meanX;
        double dy = point.milliseconds - meanY;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    double b = sxy / sxx;
    double a = meanY - b * meanX;
    double residual = 0.0;
    for (const ScalingPoint& point : points) {
        double miss = point.milliseconds - (a + b * point.pixels / 1e6);
        residual += miss * miss;
    }

    fit.fitted = true;
    fit.fixedMilliseconds = a;
    fit.millisecondsPerMegapixel = b;
    fit.rSquared = syy > 0.0 ? 1.0 - residual / syy : 1.0;
    double largest = *std::max_element(sizes.begin(), sizes.end()) / 1e6;
    // With b > 0 the line at the largest size lies above the mean time, so
    // the denominator is positive; a negative a would push the share past 1.
    fit.fillShare = b > 0.0 ? std::min(1.0, b * largest / (a + b * largest)) : 0.0;
    if (fit.fillShare >= 2.0 / 3.0)
        fit.verdict = "fill-bound";
    else if (fit.fillShare <= 1.0 / 3.0)
        fit.verdict = "submission-bound";
    else
        fit.verdict = "mixed";
    return fit;
}
