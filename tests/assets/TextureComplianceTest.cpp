/*
 * Checks the steps that make a texture fit for the graphics driver. The pure helpers come first:
 * rounding a side up to a power of two, planning the target size within separate width and height
 * limits, and building the path and message strings. The DevILImage fixture then builds images in
 * memory and passes them to makeTextureCompliant, which returns either the same image name or a
 * new one that the fixture tracks for deletion. DevIL works on one bound image at a time, so each
 * check binds the image it reads before calling pixel or ilGetInteger.
 */
#include "assets/TexturePreparation.h"

#include <IL/ilu.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// 0 maps to 1, and once past 2^30, the largest power of two an int holds, the result stays at 2^30
// instead of growing.
TEST(TextureSize, NextPowerOfTwo)
{
    const std::array<std::pair<int, int>, 8> cases = {{
        {0, 1},
        {1, 1},
        {2, 2},
        {3, 4},
        {200, 256},
        {512, 512},
        {1025, 2048},
        {(1 << 30) + 1, 1 << 30},
    }};
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(expected, nextPowerOfTwo(n)) << n;
}

// Each side is rounded up to a power of two, then capped by its own limit; resize is true when
// either planned side differs from the source. For 300 x 200 under 2048 the plan is 512 x 256, so
// resize.
TEST(TextureSize, SidesGrowToPowersOfTwoWithinTheDriverLimit)
{
    const struct {
        const char* name;
        int width, height, maxWidth, maxHeight;
        TextureSizePlan expected;
    } cases[] = {
        {"both sides grow", 300, 200, 2048, 2048, {true, 512, 256}},
        {"the limit wins over the next power", 1024, 1024, 512, 512, {true, 512, 512}},
        {"powers of two within the limit stay", 256, 256, 2048, 2048, {false, 256, 256}},
        {"one side alone can ask for a resize", 256, 100, 2048, 2048, {true, 256, 128}},
        {"a limit that is no power of two is used as it is", 600, 64, 500, 2048, {true, 500, 64}},
        {"each side has its own limit", 4096, 4096, 2048, 1024, {true, 2048, 1024}},
        {"a single pixel", 1, 1, 256, 256, {false, 1, 1}},
    };
    for (const auto& c : cases) {
        const TextureSizePlan plan = planTextureSize(c.width, c.height, c.maxWidth, c.maxHeight);
        EXPECT_EQ(c.expected.resize, plan.resize) << c.name;
        EXPECT_EQ(c.expected.width, plan.width) << c.name;
        EXPECT_EQ(c.expected.height, plan.height) << c.name;
    }
}

TEST(TextureMessages, PathQuotedTwiceOnFailureAndFramedByEmptyLinesOnSuccess)
{
    // texturePath joins directory and name unchanged; the failure message names the call and
    // quotes the path twice, and the success message starts with a line end.
    EXPECT_EQ("Textures/sub/a.png", texturePath("Textures/", "sub/a.png"));
    EXPECT_EQ("Error occurred with ilLoadImage('T/x.png') in prepareTexture().\n"
              "Now aborting loading texture 'T/x.png'.",
              textureFailureMessage("ilLoadImage", "T/x.png"));
    EXPECT_EQ("\nprepareTexture('T/x.png') initialized ok.\n", textureSuccessMessage("T/x.png"));
}

constexpr std::array<std::uint8_t, 4> red = {255, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> blue = {0, 0, 255, 255};

// DevIL images made in memory; DevIL is initialised once, as the scenes'
// common initialisation does.
class DevILImage : public ::testing::Test {
protected:
    // Runs once before the suite's first test, not before each test.
    static void SetUpTestSuite() { ilInit(); }

    // Deleting every tracked name after each test keeps one test's images out of the next.
    void TearDown() override
    {
        for (ILuint name : images)
            ilDeleteImages(1, &name);
    }

    // Records a name for TearDown and returns it, so a creating call can be wrapped in track().
    ILuint track(ILuint name)
    {
        images.push_back(name);
        return name;
    }

    // An RGBA image whose rows in memory come first red (upper half), then blue.
    ILuint halves(int width, int height)
    {
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Rows before height / 2 are red; with an odd height, blue gets the extra row.
                const auto& colour = y < height / 2 ? red : blue;
                pixels.insert(pixels.end(), colour.begin(), colour.end());
            }
        ILuint name = 0;
        ilGenImages(1, &name);
        ilBindImage(name);
        ilTexImage(ILuint(width), ILuint(height), 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data());
        return track(name);
    }

    // Reads from the currently bound image, row by row with IL_IMAGE_BPP bytes per pixel; a 3-byte
    // pixel gets alpha 255 so that it compares equal to the RGBA constants.
    static std::array<std::uint8_t, 4> pixel(int x, int y)
    {
        const std::uint8_t* data = ilGetData();
        const int bpp = ilGetInteger(IL_IMAGE_BPP);
        const std::uint8_t* p
            = data + (std::size_t(y) * std::size_t(ilGetInteger(IL_IMAGE_WIDTH)) + std::size_t(x)) * std::size_t(bpp);
        return {p[0], p[1], p[2], bpp == 4 ? p[3] : std::uint8_t(255)};
    }

    std::vector<ILuint> images;
};

TEST_F(DevILImage, ResizesPerPlanAndFlipsEveryImage)
{
    const struct {
        const char* name;
        int width, height, limit;
        int expectedWidth, expectedHeight;
        bool sameImage;
    } cases[] = {
        {"300 x 200 under 2048", 300, 200, 2048, 512, 256, false},
        {"1024 x 1024 under 512", 1024, 1024, 512, 512, 512, false},
        {"256 x 256 under 2048", 256, 256, 2048, 256, 256, true},
    };
    for (const auto& c : cases) {
        const ILuint image = halves(c.width, c.height);
        const std::optional<ILuint> result = makeTextureCompliant(image, c.limit, c.limit);
        ASSERT_TRUE(result.has_value()) << c.name;
        // Only a new image is tracked; the source already is, and tracking it twice would delete
        // it twice.
        if (*result != image)
            track(*result);
        // An image already within its plan comes back under its own name; a resized one comes back
        // as a new name.
        EXPECT_EQ(c.sameImage, *result == image) << c.name;

        ilBindImage(*result);
        EXPECT_EQ(c.expectedWidth, ilGetInteger(IL_IMAGE_WIDTH)) << c.name;
        EXPECT_EQ(c.expectedHeight, ilGetInteger(IL_IMAGE_HEIGHT)) << c.name;
        // The blue rows, last in memory before, now come first.
        EXPECT_EQ(blue, pixel(0, 0)) << c.name;
        // The far corner must hold the red that was first in memory, so both ends of the flip are
        // checked.
        EXPECT_EQ(red, pixel(c.expectedWidth - 1, c.expectedHeight - 1)) << c.name;
    }
}

TEST_F(DevILImage, TheCallersScalingFilterIsRestored)
{
    // Three different filters show that whichever filter the caller set is put back, not one fixed
    // value.
    for (const ILenum filter : {ILenum(ILU_SCALE_MITCHELL), ILenum(ILU_NEAREST), ILenum(ILU_SCALE_BOX)}) {
        iluImageParameter(ILU_FILTER, filter);
        const std::optional<ILuint> result = makeTextureCompliant(halves(300, 200), 2048, 2048);
        ASSERT_TRUE(result.has_value());
        // 300 x 200 always needs a resize, so the result is a new image that must be tracked.
        track(*result);
        EXPECT_EQ(ILint(filter), iluGetInteger(ILU_FILTER));
    }
}

// An index image whose 3 x 2 sides are not powers of two, so a new RGB image of 4 x 2 must come
// back.
TEST_F(DevILImage, PaletteImagesAreExpandedAndScaledWithoutMixingColours)
{
    // A 3 x 2 index image over a four-colour palette.
    const std::uint8_t indices[] = {0, 1, 2, 3, 3, 0};
    const std::uint8_t palette[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    ILuint image = 0;
    ilGenImages(1, &image);
    track(image);
    ilBindImage(image);
    // DevIL's calls take non-const pointers, hence the casts; ilRegisterPal attaches the palette
    // to the bound image.
    ilTexImage(3, 2, 1, 1, IL_COLOUR_INDEX, IL_UNSIGNED_BYTE, const_cast<std::uint8_t*>(indices));
    ilRegisterPal(const_cast<std::uint8_t*>(palette), sizeof palette, IL_PAL_RGB24);
    // Lanczos would blend neighbouring colours; setting it as the caller's filter shows that the
    // scaling keeps to palette colours anyway and that Lanczos is back afterwards.
    iluImageParameter(ILU_FILTER, ILU_SCALE_LANCZOS3);

    const std::optional<ILuint> result = makeTextureCompliant(image, 2048, 2048);
    ASSERT_TRUE(result.has_value());
    // The source must not come back as is, since its sides need a resize.
    ASSERT_NE(image, *result);
    track(*result);
    EXPECT_EQ(ILint(ILU_SCALE_LANCZOS3), iluGetInteger(ILU_FILTER));

    ilBindImage(*result);
    EXPECT_EQ(IL_RGB, ilGetInteger(IL_IMAGE_FORMAT));
    // The palette is expanded away, so pixel reads three-byte RGB and supplies alpha 255.
    EXPECT_EQ(IL_PAL_NONE, ilGetInteger(IL_PALETTE_TYPE));
    EXPECT_EQ(4, ilGetInteger(IL_IMAGE_WIDTH));
    EXPECT_EQ(2, ilGetInteger(IL_IMAGE_HEIGHT));
    // Nearest-neighbour scaling keeps palette colours only; the flip puts the
    // second index row (white, white, red) first.
    const std::array<std::uint8_t, 4> white = {255, 255, 255, 255};
    EXPECT_EQ(white, pixel(0, 0));
    EXPECT_EQ(red, pixel(3, 0));
    EXPECT_EQ(red, pixel(0, 1));
    EXPECT_EQ(blue, pixel(3, 1));
    // Any blended value would show up as a channel other than 0 or 255.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (std::uint8_t channel : pixel(x, y))
                EXPECT_TRUE(channel == 0 || channel == 255) << x << "," << y;

    // The incoming image is left as it was.
    ilBindImage(image);
    // Still an index image: expansion and scaling changed only the returned image.
    EXPECT_EQ(IL_COLOUR_INDEX, ilGetInteger(IL_IMAGE_FORMAT));
}

} // namespace
