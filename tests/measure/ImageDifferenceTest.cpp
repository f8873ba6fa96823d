#include "measure/ImageDifference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// White wherever a colour channel differs by any amount, a level included;
// alpha alone is no difference.
TEST(ImageDifference, DifferingPixelsImageIsWhiteOnBlack)
{
    const Bytes a = {10, 20, 30, 255, 0, 0, 0, 255, 5, 5, 5, 255};
    const Bytes b = {10, 20, 31, 255, 0, 0, 0, 7, 200, 5, 5, 255};
    EXPECT_EQ((Bytes{255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}), differingPixelsImage(a, b, 4));
    // Three channels: four pixels, the first and third differ.
    EXPECT_EQ((Bytes{255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}), differingPixelsImage(a, b, 3));
}

namespace {

using Colour = std::vector<std::uint8_t>;

// A synthetic frame: width x height pixels of `channels` bytes, bottom row
// first, all of one colour until drawn on.
struct Picture {
    int width;
    int height;
    int channels;
    Bytes bytes;

    Picture(int width, int height, int channels, const Colour& colour)
        : width(width)
        , height(height)
        , channels(channels)
    {
        for (int pixel = 0; pixel < width * height; ++pixel)
            bytes.insert(bytes.end(), colour.begin(), colour.end());
    }

    Picture& set(int x, int y, const Colour& colour)
    {
        std::copy(colour.begin(), colour.end(), bytes.begin() + (y * width + x) * channels);
        return *this;
    }

    // Every pixel of the rectangle, corners included.
    Picture& fill(int left, int bottom, int right, int top, const Colour& colour)
    {
        for (int y = bottom; y <= top; ++y)
            for (int x = left; x <= right; ++x)
                set(x, y, colour);
        return *this;
    }
};

const Colour black = {0, 0, 0, 255};
const Colour grey = {60, 60, 60, 255};
const Colour white = {200, 200, 200, 255};

// 16 x 16, every pixel a different colour: red and green step by 12 from 20.
Picture gradient()
{
    Picture picture(16, 16, 4, black);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.set(x, y, {std::uint8_t(20 + 12 * x), std::uint8_t(20 + 12 * y), 90, 255});
    return picture;
}

// Every colour channel moved by `step`, up and down in a checkerboard.
Picture shifted(Picture picture, int step)
{
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int sign = (x + y) % 2 == 0 ? 1 : -1;
            for (int channel = 0; channel < std::min(picture.channels, 3); ++channel) {
                std::uint8_t& byte = picture.bytes[(y * picture.width + x) * picture.channels + channel];
                byte = std::uint8_t(byte + sign * step);
            }
        }
    }
    return picture;
}

// A black 16 x 16 frame, white from column `edge` on.
Picture edgeAt(int edge)
{
    return Picture(16, 16, 4, black).fill(edge, 0, 15, 15, white);
}

// Grey 64 x 64 with `count` single white pixels spread over it.
Picture specks(int count)
{
    Picture picture(64, 64, 4, grey);
    for (int k = 0; k < count; ++k)
        picture.set(2 + 5 * k, 1 + 6 * k, {255, 255, 255, 255});
    return picture;
}

struct TolerantCase {
    const char* name;
    Picture a;
    Picture b;
    ImageTolerance tolerance;
    std::size_t failingPixels;
    double failingFraction;
    bool passes;
};

ImageTolerance withRadius(int radius)
{
    ImageTolerance tolerance;
    tolerance.radius = radius;
    return tolerance;
}

ImageTolerance withLevels(int levels)
{
    ImageTolerance tolerance;
    tolerance.levels = levels;
    return tolerance;
}

} // namespace

TEST(TolerantImageComparison, PassesRoundingAndShiftedEdgesButNotChangedContent)
{
    const ImageTolerance defaults;
    Picture outline = Picture(16, 16, 4, black).fill(3, 3, 12, 12, white).fill(4, 4, 11, 11, black);
    Picture streak(16, 16, 4, grey);
    for (int i = 0; i < 16; ++i)
        streak.set(i, i, {255, 0, 0, 255});
    const Picture redSquare = Picture(16, 16, 4, black).fill(5, 5, 10, 10, {200, 50, 50, 255});
    const Picture greenSquare = Picture(16, 16, 4, black).fill(5, 5, 10, 10, {50, 200, 50, 255});
    const Picture flat(16, 16, 4, {100, 100, 100, 255});
    const Picture flatRgb(16, 16, 3, {10, 20, 30});

    // Failing counts: the pixels that lack a match one way or the other, of
    // 256 (16 x 16) or 4096 (64 x 64).
    const TolerantCase cases[] = {
        {"identical", gradient(), gradient(), defaults, 0, 0.0, true},
        {"a vertical edge one pixel over", edgeAt(8), edgeAt(9), defaults, 0, 0.0, true},
        {"the same edge, looked for in place only", edgeAt(8), edgeAt(9), withRadius(0), 16, 0.0625, false},
        {"every channel rounded by 2 either way", gradient(), shifted(gradient(), 2), defaults, 0, 0.0, true},
        {"every channel off by 3 either way", flat, shifted(flat, 3), defaults, 256, 1.0, false},
        {"off by 3, with 3 levels allowed", flat, shifted(flat, 3), withLevels(3), 0, 0.0, true},
        {"only alpha differs", flat, Picture(16, 16, 4, {100, 100, 100, 0}), defaults, 0, 0.0, true},
        {"three channels: the third is a colour", flatRgb, Picture(16, 16, 3, {10, 20, 35}), defaults, 256, 1.0, false},
        // The 10 x 10 square's outline: 4 * 10 - 4 pixels.
        {"a one-pixel outline missing", outline, Picture(16, 16, 4, black), defaults, 36, 0.140625, false},
        {"a diagonal streak", Picture(16, 16, 4, grey), streak, defaults, 16, 0.0625, false},
        // The 6 x 6 square.
        {"a filled square changes colour", redSquare, greenSquare, defaults, 36, 0.140625, false},
        // 10 / 4096 is within 0.25 %, 11 / 4096 is not.
        {"ten single pixels in 64 x 64", specks(0), specks(10), defaults, 10, 0.00244140625, true},
        {"eleven single pixels in 64 x 64", specks(0), specks(11), defaults, 11, 0.002685546875, false},
    };
    for (const TolerantCase& c : cases) {
        const ToleranceResult result
            = compareImagesTolerant(c.a.bytes, c.b.bytes, c.a.width, c.a.height, c.a.channels, c.tolerance);
        EXPECT_EQ(c.failingPixels, result.failingPixels) << c.name;
        EXPECT_DOUBLE_EQ(c.failingFraction, result.failingFraction) << c.name;
        EXPECT_EQ(c.passes, result.passes) << c.name;
        // Looked for both ways, so a line only one image has fails either
        // way round.
        const ToleranceResult swapped
            = compareImagesTolerant(c.b.bytes, c.a.bytes, c.a.width, c.a.height, c.a.channels, c.tolerance);
        EXPECT_EQ(c.failingPixels, swapped.failingPixels) << c.name << ", images swapped";
    }
}

TEST(TolerantImageComparison, AShortImageFailsWhereItHasNoPixels)
{
    const Picture full(16, 16, 4, grey);
    const Bytes lowerHalf(full.bytes.begin(), full.bytes.begin() + 16 * 8 * 4);
    // Rows 8 to 15 are missing: 128 pixels.
    const ToleranceResult result = compareImagesTolerant(full.bytes, lowerHalf, 16, 16, 4, ImageTolerance());
    EXPECT_EQ(128u, result.failingPixels);
    EXPECT_FALSE(result.passes);

    EXPECT_FALSE(compareImagesTolerant(Bytes(), Bytes(), 0, 0, 4, ImageTolerance()).passes);
}

// The blanked pixels, drawn as rows from the top ('#' kept, '.' blanked),
// worked out by hand from the pixel centres' distances to the segments.
TEST(BlankNearSegments, BlanksThePixelsWhoseCentreIsNearASegment)
{
    struct Case {
        const char* name;
        std::vector<PixelSegment> segments;
        double distance;
        std::vector<std::string> rowsFromTop;
    } cases[] = {
        // Centres at y 1.5 and 2.5 are 0.5 from the line y = 2.
        {"across the middle", {{0, 2, 6, 2}}, 0.6, {"######", "......", "......", "######"}},
        // Only the centres past the end, within 0.6 of (3, 2), go.
        {"ends at its end", {{0, 2, 3, 2}}, 0.6, {"######", "...###", "...###", "######"}},
        // The diagonal (0,0)-(4,4) passes through the centres (k+.5, k+.5);
        // their neighbours are 0.71 away.
        {"a diagonal", {{0, 0, 4, 4}}, 0.5, {"###.##", "##.###", "#.####", ".#####"}},
        {"two segments", {{0.5, 0.5, 0.5, 0.5}, {5.5, 3.5, 5.5, 3.5}}, 0.1, {"#####.", "######", "######", ".#####"}},
        {"none", {}, 5.0, {"######", "######", "######", "######"}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pixels(6 * 4 * 2, 200);
        blankNearSegments(pixels, 6, 4, 2, c.segments, c.distance);
        std::vector<std::string> rows;
        for (int y = 3; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < 6; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * 6 + x) * 2;
                EXPECT_EQ(pixels[at], pixels[at + 1]) << c.name;
                row += pixels[at] == 0 ? '.' : '#';
            }
            rows.push_back(row);
        }
        EXPECT_EQ(c.rowsFromTop, rows) << c.name;
    }
}

// With a background, the failing share is taken over the pixels either
// picture covers: a 10 x 10 white frame with a 2 x 2 black square, one
// corner of which the other picture lacks, fails on 1 pixel of the 4
// covered (25 %), where over the frame it is 1 %; two blank frames are
// taken over the whole frame.
TEST(TolerantImageComparison, TheShareIsOfTheCoveredPixelsWhenTheBackgroundIsKnown)
{
    Bytes square(10 * 10 * 3, 255);
    for (int y : {4, 5})
        for (int x : {4, 5})
            std::fill_n(square.begin() + (y * 10 + x) * 3, 3, std::uint8_t{0});
    Bytes lacking = square;
    std::fill_n(lacking.begin() + (5 * 10 + 5) * 3, 3, std::uint8_t{255});
    ImageTolerance exact;
    exact.radius = 0;
    exact.levels = 0;
    exact.maxFailingFraction = 0.1;
    const ToleranceResult overFrame = compareImagesTolerant(square, lacking, 10, 10, 3, exact);
    EXPECT_EQ(1u, overFrame.failingPixels);
    EXPECT_EQ(100u, overFrame.consideredPixels);
    EXPECT_TRUE(overFrame.passes);
    exact.backgroundLevel = 255;
    const ToleranceResult overSquare = compareImagesTolerant(square, lacking, 10, 10, 3, exact);
    EXPECT_EQ(4u, overSquare.consideredPixels);
    EXPECT_DOUBLE_EQ(0.25, overSquare.failingFraction);
    EXPECT_FALSE(overSquare.passes);
    const Bytes blank(10 * 10 * 3, 255);
    const ToleranceResult blanks = compareImagesTolerant(blank, blank, 10, 10, 3, exact);
    EXPECT_EQ(100u, blanks.consideredPixels);
    EXPECT_TRUE(blanks.passes);
}
