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
        std::int64_t width, height;
        std::uint64_t decodedBytes;
        std::int64_t colourMapEntries;
    } cases[] = {
        {"an ordinary PNG", encodedPng(300, 200), 300, 200, 240000, 0},
        {"a PNG header of 30000 x 30000 grey pixels", pngDeclaring(30000, 30000, 0), 30000, 30000, 3600000000, 0},
        {"the 118-byte TGA", tgaClaiming65535Square(), 65535, 65535, 17179344900, 0},
        {"a true-colour TGA", tga(0, 2, 0, 0, 3, 5, 32, 18 + 60), 3, 5, 60, 0},
        {"the 34-byte colour-mapped TGA", tgaWithColourMapOf65535(), 2, 2, 16, 65535},
        {"a colour-mapped TGA of 256 entries", tga(1, 1, 256, 24, 4, 4, 8, 18 + 768 + 16), 4, 4, 64, 256},
        {"a JPEG frame header", jpegClaiming(65000, 64000), 65000, 64000, 16640000000, 0},
        {"a bottom-up BMP", bmpDeclaring(2, 3), 2, 3, 24, 0},
        {"a top-down BMP", bmpDeclaring(2, -3), 2, 3, 24, 0},
        {"a BMP of height INT_MIN", bmpDeclaring(2, INT_MIN), 2, 2147483648LL, 17179869184, 0},
    };
    for (const auto& c : cases) {
        const std::optional<ImageHeader> header = probe(c.bytes);
        ASSERT_TRUE(header.has_value()) << c.name;
        EXPECT_EQ(c.width, header->width) << c.name;
        EXPECT_EQ(c.height, header->height) << c.name;
        EXPECT_EQ(c.decodedBytes, header->decodedBytes) << c.name;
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
    constexpr std::uint64_t gibibyte = std::uint64_t(1) << 30;
    const std::string unreadable = "its header could not be read as a PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PIC or PNM "
                                   "image of a size that can be decoded";
    const struct {
        const char* name;
        std::optional<ImageHeader> header;
        std::uint64_t budget;
        std::optional<std::string> expected;
    } cases[] = {
        {"no header", std::nullopt, gibibyte, unreadable},
        {"65535 x 65535", ImageHeader{65535, 65535, 17179344900, 0}, gibibyte,
         "its header says 65535 x 65535 pixels, 16384 MiB decoded, more than the 1024 MiB a decoded texture may take"},
        {"16384 x 16384: the budget itself", ImageHeader{16384, 16384, gibibyte, 0}, gibibyte, std::nullopt},
        {"16385 x 16384", ImageHeader{16385, 16384, 1073807360, 0}, gibibyte,
         "its header says 16385 x 16384 pixels, 1025 MiB decoded, more than the 1024 MiB a decoded texture may take"},
        // Whatever the driver's limit: the resize step scales it down.
        {"65536 x 4096", ImageHeader{65536, 4096, gibibyte, 0}, gibibyte, std::nullopt},
        {"1024 x 1024 under a budget of 3 MiB", ImageHeader{1024, 1024, 4194304, 0}, 3 << 20,
         "its header says 1024 x 1024 pixels, 4 MiB decoded, more than the 3 MiB a decoded texture may take"},
        {"2 x 2^31", ImageHeader{2, 2147483648LL, 17179869184, 0}, gibibyte,
         "its header says 2 x 2147483648 pixels, 16384 MiB decoded, more than the 1024 MiB a decoded texture may "
         "take"},
        {"a colour map of 32767 entries", ImageHeader{2, 2, 16, 32767}, gibibyte, std::nullopt},
        {"a colour map of 32768 entries", ImageHeader{2, 2, 16, 32768}, gibibyte,
         "its header declares a colour map of 32768 entries, more than the 32767 DevIL reads safely"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, textureRefusalReason(c.header, c.budget)) << c.name;
}

TEST(TextureRefusal, TheBudgetIsAQuarterOfTheFreeMemoryAtMostOneGibibyte)
{
    constexpr std::uint64_t mebibyte = std::uint64_t(1) << 20;
    const struct {
        const char* name;
        std::optional<std::uint64_t> available;
        std::uint64_t expected;
    } cases[] = {
        {"free memory not known", std::nullopt, 1073741824},
        {"24 GiB free", std::uint64_t(24) << 30, 1073741824},
        {"4 GiB free", std::uint64_t(4) << 30, 1073741824},
        {"2 GiB free", std::uint64_t(2) << 30, 536870912},
        {"1000 MiB and 3 bytes free", 1000 * mebibyte + 3, 262144000},
        {"10 MiB free: whole MiB only", 10 * mebibyte, 2097152},
        {"nothing free", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, decodedTextureBudget(c.available)) << c.name;
}

TEST(TextureRefusal, MessageNamesThePathAndEndsWithTheReason)
{
    EXPECT_EQ("Texture 'Textures/x.tga' refused: its header says 1 x 2 pixels.",
              textureRefusalMessage("Textures/x.tga", "its header says 1 x 2 pixels"));
}

} // namespace
