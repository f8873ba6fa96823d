/*
 * Compares two read-back frames byte by byte and tolerantly, and draws images of where they
 * differ. The exact functions walk raw bytes, and channelDifference turns any byte that only one
 * buffer has into 255. The tolerant comparison wraps each buffer in a PixelGrid and searches a
 * neighbourhood both ways for every pixel. It can take its share over covered pixels only.
 * blankNearSegments paints chosen regions with the background level beforehand, so both images
 * drop them from the comparison alike.
 */
#include "measure/ImageDifference.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A byte one image lacks counts as the largest difference, so a short
// buffer fails a comparison instead of being read past its end.
int channelDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::size_t index)
{
    if (index >= a.size() || index >= b.size())
        return 255;
    return std::abs(static_cast<int>(a[index]) - static_cast<int>(b[index]));
}

// One image's pixels as the tolerant comparison reads them.
struct PixelGrid {
    const std::vector<std::uint8_t>& bytes;
    int width;
    int height;
    std::size_t stride;
    std::size_t colourChannels;

    // Checks only that the buffer holds all stride bytes of the pixel. Callers keep x and y inside
    // width and height themselves.
    bool has(int x, int y) const { return offset(x, y) + stride <= bytes.size(); }
    std::size_t offset(int x, int y) const
    {
        // Row-major, y rows of width pixels, each stride bytes long.
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * stride;
    }
};

bool coloursMatch(const PixelGrid& from, int x, int y, const PixelGrid& to, int toX, int toY, int levels)
{
    const std::size_t first = from.offset(x, y);
    const std::size_t second = to.offset(toX, toY);
    // Reads only the colour channels, so alpha never decides a match. Both offsets must have
    // passed has() first.
    for (std::size_t channel = 0; channel < from.colourChannels; ++channel) {
        const int difference
            = std::abs(static_cast<int>(from.bytes[first + channel]) - static_cast<int>(to.bytes[second + channel]));
        if (difference > levels)
            return false;
    }
    return true;
}

// Whether pixel (x, y) of `from` has a pixel within the radius in `to` that
// matches it.
bool hasMatch(const PixelGrid& from, int x, int y, const PixelGrid& to, int radius, int levels)
{
    if (!from.has(x, y))
        return false;
    // The window is clipped to the image. With radius 1, pixel (0, 0) scans only x 0..1 and y
    // 0..1, four pixels.
    for (int toY = std::max(0, y - radius); toY <= std::min(to.height - 1, y + radius); ++toY) {
        for (int toX = std::max(0, x - radius); toX <= std::min(to.width - 1, x + radius); ++toX) {
            if (to.has(toX, toY) && coloursMatch(from, x, y, to, toX, toY, levels))
                return true;
        }
    }
    return false;
}

} // namespace

ImageDifference compareImages(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                              int height, int channels)
{
    ImageDifference difference;
    if (width <= 0 || height <= 0 || channels <= 0)
        return difference;
    // Walks width * height pixels whatever the buffer sizes. Missing bytes count as 255, so a
    // short buffer shows up as differing.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t stride = static_cast<std::size_t>(channels);
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        int largest = 0;
        // Unlike the tolerant comparison, this counts alpha too.
        for (std::size_t channel = 0; channel < stride; ++channel)
            largest = std::max(largest, channelDifference(a, b, pixel * stride + channel));
        if (largest > 0)
            ++difference.differingPixels;
        difference.maxChannelDifference = std::max(difference.maxChannelDifference, largest);
    }
    return difference;
}

std::vector<std::uint8_t> differenceImage(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                          int channels)
{
    // Sized to the longer buffer, so bytes that only one image has show as 255.
    std::vector<std::uint8_t> image(std::max(a.size(), b.size()));
    for (std::size_t index = 0; index < image.size(); ++index) {
        // Opaque, or the matching parts would be transparent and a viewer
        // would show its checkerboard instead of black.
        bool alpha = channels == 4 && index % 4 == 3;
        image[index] = static_cast<std::uint8_t>(alpha ? 255 : channelDifference(a, b, index));
    }
    return image;
}

std::vector<std::uint8_t> differingPixelsImage(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                               int channels)
{
    const std::size_t size = std::max(a.size(), b.size());
    std::vector<std::uint8_t> image(size);
    const std::size_t step = static_cast<std::size_t>(channels);
    const std::size_t colours = channels == 4 ? 3 : step;
    // Only whole pixels are written, so a trailing partial pixel stays 0.
    for (std::size_t pixel = 0; pixel + step <= size; pixel += step) {
        bool differs = false;
        for (std::size_t channel = 0; channel < colours; ++channel)
            differs = differs || channelDifference(a, b, pixel + channel) > 0;
        for (std::size_t channel = 0; channel < step; ++channel)
            image[pixel + channel] = channels == 4 && channel == 3 ? 255 : (differs ? 255 : 0);
    }
    return image;
}

ToleranceResult compareImagesTolerant(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                                      int height, int channels, const ImageTolerance& tolerance)
{
    ToleranceResult result;
    if (width <= 0 || height <= 0 || channels <= 0)
        return result;
    const std::size_t stride = static_cast<std::size_t>(channels);
    const std::size_t colourChannels = channels == 4 ? 3 : stride;
    const PixelGrid first{a, width, height, stride, colourChannels};
    const PixelGrid second{b, width, height, stride, colourChannels};
    // Negative tolerances are treated as 0, an exact match at the same pixel.
    const int radius = std::max(0, tolerance.radius);
    const int levels = std::max(0, tolerance.levels);
    // A pixel missing from the buffer counts as covered. Otherwise it is covered when any colour
    // channel differs from the background level. Only called once backgroundLevel is known to be
    // set.
    const auto covers = [&](const PixelGrid& grid, int x, int y) {
        if (!grid.has(x, y))
            return true;
        for (std::size_t channel = 0; channel < colourChannels; ++channel)
            if (grid.bytes[grid.offset(x, y) + channel] != *tolerance.backgroundLevel)
                return true;
        return false;
    };
    std::size_t covered = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The short-circuit on backgroundLevel keeps covers from dereferencing an empty
            // optional.
            if (tolerance.backgroundLevel && (covers(first, x, y) || covers(second, x, y)))
                ++covered;
            // Checked both ways so that a line only one image has fails. One-way matching would
            // let the image with the line find its neighbours' background in the other.
            if (!hasMatch(first, x, y, second, radius, levels) || !hasMatch(second, x, y, first, radius, levels))
                ++result.failingPixels;
        }
    }
    // Two empty pictures cover nothing; their share is taken over the frame.
    result.consideredPixels = covered > 0 ? covered : static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Example: a 100 x 100 frame with 20 failing pixels gives 20 / 10000 = 0.002 and passes at
    // 0.0025. If only 2000 pixels are covered, 20 / 2000 = 0.01 fails.
    result.failingFraction = static_cast<double>(result.failingPixels) / static_cast<double>(result.consideredPixels);
    result.passes = result.failingFraction <= tolerance.maxFailingFraction;
    return result;
}

namespace {

double squaredDistanceToSegment(double x, double y, const PixelSegment& s)
{
    const double dx = s.x1 - s.x0;
    const double dy = s.y1 - s.y0;
    const double lengthSquared = dx * dx + dy * dy;
    // t is the projection of the point onto the segment as a fraction of its length. A segment of
    // zero length uses its start point. Example: segment (0,0)-(10,0) and point (12,3) give t =
    // 120 / 100 = 1.2, clamped to 1. The nearest point is (10,0), at squared distance 4 + 9 = 13.
    double t = lengthSquared > 0.0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / lengthSquared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double nearX = s.x0 + t * dx - x;
    const double nearY = s.y0 + t * dy - y;
    return nearX * nearX + nearY * nearY;
}

} // namespace

void blankNearSegments(std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                       const std::vector<PixelSegment>& segments, double distance, std::uint8_t level)
{
    const std::size_t stride = static_cast<std::size_t>(channels);
    // Squared distances are compared, so no square root is needed per pixel and segment.
    const double limit = distance * distance;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t offset
                = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * stride;
            // Offsets only grow, so once one pixel falls off the buffer every later one does too.
            if (offset + stride > pixels.size())
                return;
            for (const PixelSegment& segment : segments)
                if (squaredDistanceToSegment(x + 0.5, y + 0.5, segment) <= limit) {
                    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(offset), stride, level);
                    break;
                }
        }
}
