#include "measure/ImageDifference.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// 2 x 2 RGBA, every pixel (10, 20, 30, 255).
Bytes flatImage()
{
    return {10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255};
}

} // namespace

TEST(ImageDifference, CountsPixelsAndTheLargestChannelDifference)
{
    Bytes a = flatImage();
    Bytes b = flatImage();
    EXPECT_EQ(0, compareImages(a, b, 2, 2, 4).maxChannelDifference);
    EXPECT_EQ(0u, compareImages(a, b, 2, 2, 4).differingPixels);

    b[1 * 4 + 1] = 27; // pixel 1, green: 7 more
    b[3 * 4 + 0] = 210; // pixel 3, red: 200 more
    b[3 * 4 + 2] = 25; // pixel 3, blue: 5 less
    ImageDifference difference = compareImages(a, b, 2, 2, 4);
    EXPECT_EQ(200, difference.maxChannelDifference);
    EXPECT_EQ(2u, difference.differingPixels);
    // Symmetric: the order of the images does not matter.
    EXPECT_EQ(200, compareImages(b, a, 2, 2, 4).maxChannelDifference);

    // The same bytes read as 3-channel pixels: 16 bytes hold 5 whole pixels
    // (bytes 0..14); the changed bytes 5, 12 and 14 fall in pixels 1 and 4.
    ImageDifference rgb = compareImages(a, b, 5, 1, 3);
    EXPECT_EQ(200, rgb.maxChannelDifference);
    EXPECT_EQ(2u, rgb.differingPixels);
}

TEST(ImageDifference, AShortImageDiffersWhereItHasNoBytes)
{
    Bytes a = flatImage();
    Bytes b(a.begin(), a.begin() + 8); // two pixels of four
    ImageDifference difference = compareImages(a, b, 2, 2, 4);
    EXPECT_EQ(255, difference.maxChannelDifference);
    EXPECT_EQ(2u, difference.differingPixels);
}

TEST(ImageDifference, DifferenceImageIsTheChannelDistanceWithOpaqueAlpha)
{
    Bytes a = {10, 20, 30, 255, 0, 0, 0, 0};
    Bytes b = {13, 20, 25, 0, 255, 1, 0, 7};
    EXPECT_EQ((Bytes{3, 0, 5, 255, 255, 1, 0, 255}), differenceImage(a, b, 4));
    // Three channels: every byte is a colour.
    EXPECT_EQ((Bytes{3, 0, 5, 255, 255, 1, 0, 7}), differenceImage(a, b, 3));
}
