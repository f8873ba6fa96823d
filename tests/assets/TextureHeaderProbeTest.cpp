#include "assets/TextureHeaderProbe.h"

#include "MalformedImages.h"
#include "PngEncoder.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using namespace malformed_images;

std::optional<ImageHeader> probe(const std::string& bytes)
{
    return probeImageHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string encodedPng(int width, int height)
{
    PngImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(std::size_t(width) * std::size_t(height) * 3, 128);
    const std::vector<std::uint8_t> bytes = encodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

TEST(TextureHeaderProbe, ReadsTheSidesTheHeaderDeclares)
{
    const struct {
        const char* name;
        std::string bytes;
        std::int64_t width, height, colourMapEntries;
    } cases[] = {
        {"an ordinary PNG", encodedPng(300, 200), 300, 200, 0},
        {"a PNG header of 30000 x 30000 grey pixels", pngDeclaring(30000, 30000, 0), 30000, 30000, 0},
        {"the 118-byte TGA", tgaClaiming65535Square(), 65535, 65535, 0},
        {"a true-colour TGA", tga(0, 2, 0, 0, 3, 5, 32, 18 + 60), 3, 5, 0},
        {"the 34-byte colour-mapped TGA", tgaWithColourMapOf65535(), 2, 2, 65535},
        {"a colour-mapped TGA of 256 entries", tga(1, 1, 256, 24, 4, 4, 8, 18 + 768 + 16), 4, 4, 256},
        {"a JPEG frame header", jpegClaiming(65000, 64000), 65000, 64000, 0},
        {"a bottom-up BMP", bmpDeclaring(2, 3), 2, 3, 0},
        {"a top-down BMP", bmpDeclaring(2, -3), 2, 3, 0},
        {"a BMP of height INT_MIN", bmpDeclaring(2, INT_MIN), 2, 2147483648LL, 0},
    };
    for (const auto& c : cases) {
        const std::optional<ImageHeader> header = probe(c.bytes);
        ASSERT_TRUE(header.has_value()) << c.name;
        EXPECT_EQ(c.width, header->width) << c.name;
        EXPECT_EQ(c.height, header->height) << c.name;
        EXPECT_EQ(c.colourMapEntries, header->colourMapEntries) << c.name;
    }
}

TEST(TextureHeaderProbe, FindsNothingWhereNoReadableHeaderIs)
{
    const std::string png = encodedPng(8, 8);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no bytes", ""},
        {"text", "this is no picture\n"},
        {"a PNG cut inside its header", png.substr(0, 20)},
        // stb_image refuses RGB PNGs of more than 2^30 decoded bytes from
        // their header alone.
        {"a PNG header of 30000 x 30000 RGB pixels", pngDeclaring(30000, 30000, 2)},
        {"a JPEG without its frame header", jpegClaiming(16, 16).substr(0, 71)},
        {"a TGA of width 0", tga(0, 2, 0, 0, 0, 5, 24, 18)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(probe(c.bytes).has_value()) << c.name;
    EXPECT_FALSE(probeImageHeader(nullptr, 0).has_value());
}

TEST(TextureRefusal, ReasonsFollowingRefused)
{
    const std::string unreadable = "its header could not be read as a PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PIC or PNM "
                                   "image of a size that can be decoded";
    const struct {
        const char* name;
        std::optional<ImageHeader> header;
        int maxWidth, maxHeight;
        std::optional<std::string> expected;
    } cases[] = {
        {"no header", std::nullopt, 16384, 16384, unreadable},
        {"65535 x 65535 under 16384",
         ImageHeader{65535, 65535, 0},
         16384,
         16384,
         "its header says 65535 x 65535 pixels, more than the driver's largest texture of 16384 x 16384 holds"},
        {"one pixel more than 16384 x 16384",
         ImageHeader{16385, 16384, 0},
         16384,
         16384,
         "its header says 16385 x 16384 pixels, more than the driver's largest texture of 16384 x 16384 holds"},
        {"the largest texture itself", ImageHeader{16384, 16384, 0}, 16384, 16384, std::nullopt},
        // As many pixels as the limit allows, so it is scaled down, not refused.
        {"wider than the limit, no more pixels", ImageHeader{65536, 4096, 0}, 16384, 16384, std::nullopt},
        {"2 x 2^31 under 16384",
         ImageHeader{2, 2147483648LL, 0},
         16384,
         16384,
         "its header says 2 x 2147483648 pixels, more than the driver's largest texture of 16384 x 16384 holds"},
        {"each side has its own limit",
         ImageHeader{300, 300, 0},
         512,
         128,
         "its header says 300 x 300 pixels, more than the driver's largest texture of 512 x 128 holds"},
        {"a colour map of 32767 entries", ImageHeader{2, 2, 32767}, 16384, 16384, std::nullopt},
        {"a colour map of 32768 entries",
         ImageHeader{2, 2, 32768},
         16384,
         16384,
         "its header declares a colour map of 32768 entries, more than the 32767 DevIL reads safely"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, textureRefusalReason(c.header, c.maxWidth, c.maxHeight)) << c.name;
}

TEST(TextureRefusal, MessageNamesThePathAndEndsWithTheReason)
{
    EXPECT_EQ("Texture 'Textures/x.tga' refused: its header says 1 x 2 pixels.",
              textureRefusalMessage("Textures/x.tga", "its header says 1 x 2 pixels"));
}

} // namespace
