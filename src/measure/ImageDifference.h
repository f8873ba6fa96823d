#pragma once
// Pixel comparison of two read-back frames of the same size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct ImageDifference {
    int maxChannelDifference = 0;
    std::size_t differingPixels = 0;
};

// Both images hold width * height pixels of `channels` bytes each.
ImageDifference compareImages(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                              int height, int channels);

// Per channel |a - b|, alpha (the 4th channel) set to 255, so the
// difference image shows where and how much.
std::vector<std::uint8_t> differenceImage(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                          int channels);

// White where some colour channel differs at all, black elsewhere: where
// a difference of one level is, too faint to see in differenceImage.
std::vector<std::uint8_t> differingPixelsImage(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                               int channels);

// How far two frames may differ and still count as the same picture: rounding
// of a few levels and edges that land one pixel over, but not missing lines,
// streaks or changed colours.
struct ImageTolerance {
    // Largest difference allowed on each colour channel.
    int levels = 2;
    // A pixel matches when some pixel of the other image no more than this
    // many pixels away in x and in y (Chebyshev distance) is within levels.
    int radius = 1;
    // The share of failing pixels the images may have and still pass.
    double maxFailingFraction = 0.0025;
    // When set, the share is taken over the pixels the pictures cover (a
    // colour channel of either differs from this level), not the whole
    // frame: a shape's missing outline is a large share of the shape and a
    // small one of a mostly empty window.
    std::optional<std::uint8_t> backgroundLevel;
};

struct ToleranceResult {
    std::size_t failingPixels = 0;
    // The pixels the share is taken over: all, or those covered.
    std::size_t consideredPixels = 0;
    // failingPixels of consideredPixels.
    double failingFraction = 0.0;
    bool passes = false;
};

// A pixel fails when it has no match in the other image, looked for both
// ways: from a into b and from b into a, so that a line only one image has
// fails either way round. With four channels the fourth (alpha) is ignored.
// A pixel one image lacks (a short buffer) has no match. Images without
// pixels (a side not above 0) do not pass.
ToleranceResult compareImagesTolerant(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                                      int height, int channels, const ImageTolerance& tolerance);

// A line segment in window coordinates (pixels, y up as OpenGL reads them).
struct PixelSegment {
    double x0, y0, x1, y1;
};

// Sets every pixel whose centre lies within `distance` of one of the
// segments to `level` on all channels (the background's): the parts of two pictures that are allowed
// to differ (a face's diagonal drawn by one path and not the other) are left
// out of their comparison alike. Rows run bottom-up, as glReadPixels gives
// them.
void blankNearSegments(std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                       const std::vector<PixelSegment>& segments, double distance, std::uint8_t level = 0);
