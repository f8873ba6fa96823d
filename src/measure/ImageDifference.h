#pragma once
// Pixel comparison of two read-back frames of the same size.

#include <cstddef>
#include <cstdint>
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
