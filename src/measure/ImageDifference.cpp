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

} // namespace

ImageDifference compareImages(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                              int height, int channels)
{
    ImageDifference difference;
    if (width <= 0 || height <= 0 || channels <= 0)
        return difference;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t stride = static_cast<std::size_t>(channels);
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        int largest = 0;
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
    std::vector<std::uint8_t> image(std::max(a.size(), b.size()));
    for (std::size_t index = 0; index < image.size(); ++index) {
        // Opaque, or the matching parts would be transparent and a viewer
        // would show its checkerboard instead of black.
        bool alpha = channels == 4 && index % 4 == 3;
        image[index] = static_cast<std::uint8_t>(alpha ? 255 : channelDifference(a, b, index));
    }
    return image;
}
