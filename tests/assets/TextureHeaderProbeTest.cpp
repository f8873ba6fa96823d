#include "assets/TextureHeaderProbe.h"

#include "MalformedImages.h"
#include "PngEncoder.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using namespace malformed_images;

ImageProbe probe(const std::string& fileName, const std::string& bytes)
{
    return probeImage(fileName, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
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
        const char* file;
        std::string bytes;
        const char* format;
        std::int64_t width, height;
        std::uint64_t decodedBytes;
        std::int64_t colourMapEntries;
    } cases[] = {
        {"an ordinary PNG", "a.png", encodedPng(300, 200), "PNG", 300, 200, 240000, 0},
        {"a PNG header of 30000 x 30000 grey pixels", "a.png", pngDeclaring(30000, 30000, 0), "PNG", 30000, 30000,
         3600000000, 0},
        {"the 118-byte TGA", "a.tga", tgaClaiming65535Square(), "TGA", 65535, 65535, 17179344900, 0},
        {"a true-colour TGA", "a.tga", tga(0, 2, 0, 0, 3, 5, 32, 18 + 60), "TGA", 3, 5, 60, 0},
        {"the 34-byte colour-mapped TGA", "a.tga", tgaWithColourMapOf65535(), "TGA", 2, 2, 16, 65535},
        {"a colour-mapped TGA of 256 entries", "a.vda", tga(1, 1, 256, 24, 4, 4, 8, 18 + 768 + 16), "TGA", 4, 4, 64,
         256},
        {"a JPEG frame header", "a.jpg", jpegClaiming(65000, 64000), "JPEG", 65000, 64000, 16640000000, 0},
        {"a bottom-up BMP", "a.bmp", bmpDeclaring(2, 3), "BMP", 2, 3, 24, 0},
        {"a top-down BMP", "a.dib", bmpDeclaring(2, -3), "BMP", 2, 3, 24, 0},
        {"a BMP of height INT_MIN", "a.bmp", bmpDeclaring(2, INT_MIN), "BMP", 2, 2147483648LL, 17179869184, 0},
        {"a binary PGM", "a.pnm", "P5\n#c\n4 4\n255\n" + std::string(16, '\x80'), "PNM", 4, 4, 64, 0},
    };
    for (const auto& c : cases) {
        const ImageProbe result = probe(c.file, c.bytes);
        ASSERT_TRUE(result.header.has_value()) << c.name;
        EXPECT_EQ(c.format, result.format) << c.name;
        EXPECT_EQ("", result.unprobedExtension) << c.name;
        EXPECT_EQ(c.width, result.header->width) << c.name;
        EXPECT_EQ(c.height, result.header->height) << c.name;
        EXPECT_EQ(c.decodedBytes, result.header->decodedBytes) << c.name;
        EXPECT_EQ(c.colourMapEntries, result.header->colourMapEntries) << c.name;
    }
}

TEST(TextureHeaderProbe, FindsNothingWhereNoReadableHeaderIs)
{
    const std::string png = encodedPng(8, 8);
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"no bytes", "a.png", ""},
        {"text", "a.png", "this is no picture\n"},
        {"a PNG cut inside its header", "a.png", png.substr(0, 20)},
        // stb_image refuses RGB PNGs of more than 2^30 decoded bytes from
        // their header alone.
        {"a PNG header of 30000 x 30000 RGB pixels", "a.png", pngDeclaring(30000, 30000, 2)},
        {"a JPEG without its frame header", "a.jpg", jpegClaiming(16, 16).substr(0, 71)},
        {"a TGA of width 0", "a.tga", tga(0, 2, 0, 0, 0, 5, 24, 18)},
        {"bytes of no format under no extension", "texture", "this is no picture\n"},
    };
    for (const auto& c : cases) {
        const ImageProbe result = probe(c.file, c.bytes);
        EXPECT_FALSE(result.header.has_value()) << c.name;
        EXPECT_EQ("", result.unprobedExtension) << c.name;
    }
    EXPECT_FALSE(probeImage("a.png", nullptr, 0).header.has_value());
}

TEST(TextureHeaderProbe, TheExtensionChoosesTheFormatAsDevILDoes)
{
    const std::string png = encodedPng(8, 8);
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        const char* format;
        const char* unprobedExtension;
        std::optional<std::int64_t> width;
    } cases[] = {
        {"a PNG in capitals", "A.PNG", png, "PNG", "", 8},
        {"a PNG without an extension", "Textures/texture", png, "PNG", "", 8},
        {"a PNG under an extension DevIL does not know", "a.img", png, "PNG", "", 8},
        // DevIL's TGA loader would be given the PNG's bytes.
        {"a PNG named as a TGA", "a.tga", png, "TGA", "", std::nullopt},
        // DevIL's WAL loader reads 220 x 1480946691 from these bytes.
        {"a PNG named as a WAL", "a.wal", png, "", ".wal", std::nullopt},
        {"a PNG named as a CUT", "a.Cut", png, "", ".cut", std::nullopt},
        {"a TGA named as a TIFF", "a.tif", tga(0, 2, 0, 0, 3, 5, 32, 18 + 60), "", ".tif", std::nullopt},
    };
    for (const auto& c : cases) {
        const ImageProbe result = probe(c.file, c.bytes);
        EXPECT_EQ(c.format, result.format) << c.name;
        EXPECT_EQ(c.unprobedExtension, result.unprobedExtension) << c.name;
        ASSERT_EQ(c.width.has_value(), result.header.has_value()) << c.name;
        if (c.width) {
            EXPECT_EQ(*c.width, result.header->width) << c.name;
        }
    }
}

ImageProbe readAs(const char* format, std::int64_t width, std::int64_t height, std::uint64_t decodedBytes,
                  std::int64_t colourMapEntries = 0)
{
    ImageProbe result;
    result.format = format;
    result.header = ImageHeader{width, height, decodedBytes, colourMapEntries};
    return result;
}

TEST(TextureRefusal, ReasonsFollowingRefused)
{
    constexpr std::uint64_t gibibyte = std::uint64_t(1) << 30;
    ImageProbe wal;
    wal.unprobedExtension = ".wal";
    ImageProbe unreadPng;
    unreadPng.format = "PNG";
    const struct {
        const char* name;
        ImageProbe probe;
        std::uint64_t budget;
        std::optional<std::string> expected;
    } cases[] = {
        {"an extension DevIL reads with a loader the probe does not cover", wal, gibibyte,
         "DevIL reads .wal files with a loader whose header the probe does not read (it reads PNG, JPEG, TGA, BMP, "
         "GIF, PSD, HDR, PIC or PNM files)"},
        {"no header of the format the extension names", unreadPng, gibibyte,
         "its header could not be read as the PNG image its extension names, of a size that can be decoded"},
        {"no header in the content", ImageProbe{}, gibibyte,
         "its header could not be read as a PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PIC or PNM image of a size that can "
         "be decoded"},
        {"65535 x 65535", readAs("TGA", 65535, 65535, 17179344900), gibibyte,
         "its header says 65535 x 65535 pixels, 16384 MiB decoded, more than the 1024 MiB a decoded texture may take"},
        {"16384 x 16384: the budget itself", readAs("PNG", 16384, 16384, gibibyte), gibibyte, std::nullopt},
        {"16385 x 16384", readAs("PNG", 16385, 16384, 1073807360), gibibyte,
         "its header says 16385 x 16384 pixels, 1025 MiB decoded, more than the 1024 MiB a decoded texture may take"},
        // Whatever the driver's limit: the resize step scales it down.
        {"65536 x 4096", readAs("PNG", 65536, 4096, gibibyte), gibibyte, std::nullopt},
        {"1024 x 1024 under a budget of 3 MiB", readAs("PNG", 1024, 1024, 4194304), 3 << 20,
         "its header says 1024 x 1024 pixels, 4 MiB decoded, more than the 3 MiB a decoded texture may take"},
        {"2 x 2^31", readAs("BMP", 2, 2147483648LL, 17179869184), gibibyte,
         "its header says 2 x 2147483648 pixels, 16384 MiB decoded, more than the 1024 MiB a decoded texture may "
         "take"},
        {"a colour map of 32767 entries", readAs("TGA", 2, 2, 16, 32767), gibibyte, std::nullopt},
        {"a colour map of 32768 entries", readAs("TGA", 2, 2, 16, 32768), gibibyte,
         "its header declares a colour map of 32768 entries, more than the 32767 DevIL reads safely"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, textureRefusalReason(c.probe, c.budget)) << c.name;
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
