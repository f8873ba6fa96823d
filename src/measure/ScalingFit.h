#pragma once
// How a combination's frame time grows with the window: a straight line,
// milliseconds = a + b * pixels, fitted by ordinary least squares over runs
// at several window sizes. The fixed part a is per-frame work that does not
// depend on the window (submission and vertex work); b * pixels is fill
// (fragment work, blending, resolves).

#include <string>
#include <vector>

// One window size and the frame time measured at it.
struct ScalingPoint {
    double pixels = 0.0; // width * height
    double milliseconds = 0.0;
};

struct ScalingFit {
    bool fitted = false;
    std::string error; // one line, when not fitted
    double fixedMilliseconds = 0.0; // a
    double millisecondsPerMegapixel = 0.0; // b, per 1e6 pixels; negative as fitted
    // 1 - residual / total sum of squares; 1 when every time is the same.
    double rSquared = 0.0;
    // b * P / (a + b * P) at the largest P measured, within 0..1; 0 when b
    // is not positive (more pixels, no slower).
    double fillShare = 0.0;
    // "fill-bound" from a share of 2/3, "submission-bound" up to 1/3,
    // "mixed" between.
    std::string verdict;
};

// Refuses (fitted false, error set) with fewer than two distinct pixel
// counts, or a point that is not finite, has no pixels or a negative time.
ScalingFit fitFrameTimeToPixels(const std::vector<ScalingPoint>& points);
