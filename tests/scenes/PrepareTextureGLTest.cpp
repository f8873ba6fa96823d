/*
 * Checks prepareTexture end to end against a live GL context. The fixture writes an image into a
 * temporary directory and calls prepareTexture through captureStdout, passing the same limit for
 * width and height. It then reads the new texture back from GL to check its size, row order,
 * parameters and the bindings left behind. The cases cover PNGs that are scaled to power-of-two
 * sides within a limit, a palette PNG, files in the other formats built by the malformed_images
 * helpers, and files that fail to load. textureID is shared between fixture and tests:
 * prepareTexture fills it, and TearDown deletes whatever is still nonzero.
 */
#include "scenes/SceneTexture.h"
#include "assets/TexturePreparation.h"

#include "assets/AssetFixtures.h"
#include "assets/MalformedImages.h"
#include "PngEncoder.h"
#include "support/GLTestContext.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

using asset_fixtures::captureStdout;
using asset_fixtures::TemporaryDirectory;
using namespace malformed_images;

namespace {

using Rgba = std::array<std::uint8_t, 4>;
// Compared against RGBA readbacks, so alpha is part of every match.
constexpr Rgba red = {255, 0, 0, 255};
constexpr Rgba blue = {0, 0, 255, 255};

// An RGB PNG whose upper half is red and lower half blue.
std::string halvesPng(int width, int height)
{
    // Rows are filled from the file's top. Rows with y < height / 2 are red, so an odd height such
    // as 3 gives one red row and two blue rows.
    PngImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba& colour = y < height / 2 ? red : blue;
            // Only the first three bytes of each colour go in, because the image is RGB.
            image.pixels.insert(image.pixels.end(), colour.begin(), colour.begin() + 3);
        }
    // Turned into a string because directory.write takes its bytes as a string.
    const std::vector<std::uint8_t> bytes = encodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

class PrepareTexture : public ::testing::Test {
protected:
    // Once, as the program does: DevIL allocates its image table again on
    // every ilInit.
    static void SetUpTestSuite() { ilInit(); }

    // Tests skip when there is no context. Taking the pending error first means each GL_NO_ERROR
    // check sees only that test's own errors.
    void SetUp() override
    {
        VELMORA_REQUIRE_GL_CONTEXT();
        testing_gl::takeError();
    }

    // Deletes a texture left behind when an ASSERT ends a test early.
    void TearDown() override
    {
        if (textureID != 0)
            glDeleteTextures(1, &textureID);
    }

    // The directory goes in with a trailing slash and the file name separately. The expected
    // messages join them as root + "/" + file.
    std::string prepare(const std::string& fileName, int limit)
    {
        return captureStdout([&] { prepareTexture(directory.root.string() + "/", fileName, limit, limit, textureID); });
    }

    // Queries the currently bound 2D texture, so it relies on prepareTexture leaving its texture
    // bound.
    static GLint level0(GLenum parameter)
    {
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
        return value;
    }

    // Row `row` (0 = first in OpenGL, the bottom) of the bound texture.
    static std::vector<Rgba> textureRow(int row)
    {
        // Reads all of level 0 as RGBA bytes and picks out one row. Texel (x, row) starts at byte
        // (row * width + x) * 4; for width 4, row 1 and x 2 that is byte 24.
        const int width = level0(GL_TEXTURE_WIDTH);
        std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(level0(GL_TEXTURE_HEIGHT)) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::vector<Rgba> result(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                result[std::size_t(x)][std::size_t(c)]
                    = pixels[(std::size_t(row) * std::size_t(width) + std::size_t(x)) * 4 + std::size_t(c)];
        return result;
    }

    TemporaryDirectory directory;
    GLuint textureID = 0;
};

// Sides are rounded up to powers of two and then capped by the limit. 300 x 200 becomes 512 x 256,
// and 1024 shrinks to a limit of 512 or 256. 128 and 256 are already powers of two and stay as
// they are.
TEST_F(PrepareTexture, UploadsPowerOfTwoSidesWithinTheLimitFlippedAndBoundOnUnitZero)
{
    const struct {
        const char* name;
        int width, height, limit;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {"300 x 200 under 2048", 300, 200, 2048, 512, 256},
        // Larger than the driver's limit: scaled down to it, not refused.
        {"1024 x 128 under 512", 1024, 128, 512, 512, 128},
        {"1024 x 1024 under 512", 1024, 1024, 512, 512, 512},
        {"1024 x 1024 under 256", 1024, 1024, 256, 256, 256},
        {"256 x 256 under 2048", 256, 256, 2048, 256, 256},
    };
    for (const auto& c : cases) {
        directory.write("sub/picture.png", halvesPng(c.width, c.height));
        // Unit 1 is made active first, so finding unit 0 active afterwards shows that
        // prepareTexture switched to it.
        glActiveTexture(GL_TEXTURE1);
        // Cleared so the ASSERT below sees only this call's result.
        textureID = 0;
        const std::string out = prepare("sub/picture.png", c.limit);

        const std::string path = directory.root.string() + "/sub/picture.png";
        EXPECT_EQ("\nprepareTexture('" + path + "') initialized ok.\n\n", out) << c.name;
        ASSERT_NE(0u, textureID) << c.name;
        GLint active = 0, bound = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GL_TEXTURE0, active) << c.name;
        EXPECT_EQ(GLint(textureID), bound) << c.name;
        EXPECT_EQ(c.expectedWidth, level0(GL_TEXTURE_WIDTH)) << c.name;
        EXPECT_EQ(c.expectedHeight, level0(GL_TEXTURE_HEIGHT)) << c.name;
        // The file's bottom (blue) is OpenGL's first row.
        EXPECT_EQ(blue, textureRow(0).front()) << c.name;
        // The last row's last texel is the file's top, which is red.
        EXPECT_EQ(red, textureRow(c.expectedHeight - 1).back()) << c.name;
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << c.name;
        // Deleted within each iteration. textureID is zeroed after the loop so TearDown does not
        // delete it again.
        glDeleteTextures(1, &textureID);
    }
    textureID = 0;
}

TEST_F(PrepareTexture, SetsRepeatLinearAndSphereMapGeneration)
{
    // 64 is already a power of two, so no scaling is involved.
    directory.write("a.png", halvesPng(64, 64));
    prepare("a.png", 2048);
    ASSERT_NE(0u, textureID);
    const struct {
        GLenum parameter;
        GLint expected;
    } parameters[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                      {GL_TEXTURE_WRAP_T, GL_REPEAT},
                      {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                      {GL_TEXTURE_MIN_FILTER, GL_LINEAR}};
    for (const auto& p : parameters) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, p.parameter, &value);
        EXPECT_EQ(p.expected, value) << std::hex << p.parameter;
    }
    // Texture-coordinate generation is state of the active unit, which the first test shows
    // prepareTexture leaves at unit 0.
    for (GLenum coordinate : {GLenum(GL_S), GLenum(GL_T)}) {
        GLint mode = 0;
        glGetTexGeniv(coordinate, GL_TEXTURE_GEN_MODE, &mode);
        EXPECT_EQ(GL_SPHERE_MAP, mode);
    }
}

TEST_F(PrepareTexture, PaletteFileIsUploadedWithItsColours)
{
    PngImage image;
    image.width = 2;
    image.height = 2;
    image.kind = PngImage::Kind::palette;
    image.palette = {{255, 0, 0}, {0, 0, 255}};
    image.pixels = {0, 0, 1, 1}; // red row on top, blue row below
    const std::vector<std::uint8_t> bytes = encodePng(image);
    directory.write("palette.png", std::string(bytes.begin(), bytes.end()));

    prepare("palette.png", 2048);
    ASSERT_NE(0u, textureID);
    // OpenGL's first row is the file's bottom row, which is palette index 1 in the image data.
    EXPECT_EQ((std::vector<Rgba>{blue, blue}), textureRow(0));
    EXPECT_EQ((std::vector<Rgba>{red, red}), textureRow(1));
}

TEST_F(PrepareTexture, FilesOfTheOtherFormatsDevILReadsAreUploaded)
{
    // The 64 x 48 cases are expected at 64 x 64, because 48 rounds up to 64. The 32 x 32 icons and
    // the 8 x 4 and 4 x 2 plain files already have power-of-two sides.
    const std::string rgb = rgbHalves(64, 48);
    // 768 bytes hold 256 three-byte entries. Only the first two entries are set.
    std::string pcxPalette(768, '\0');
    pcxPalette.replace(0, 6, std::string("\xff\x00\x00\x00\x00\xff", 6)); // red, blue
    // The first 64 * 24 indices are 0 and the rest are 1, so each half of the 48 rows uses one
    // palette entry.
    const std::string pcxIndices = std::string(64 * 24, '\0') + std::string(64 * 24, '\1');
    const std::string bmpPalette("\x00\x00\xff\x00\xff\x00\x00\x00", 8); // red, blue as BGRX
    const Rgba white = {255, 255, 255, 255};
    const Rgba black = {0, 0, 0, 255};
    // Four text rows of eight samples: two red rows, then two blue rows.
    std::string plainPpm = "P3\n8 4\n255\n";
    for (int y = 0; y < 4; ++y)
        plainPpm += y < 2 ? "255 0 0 255 0 0 255 0 0 255 0 0 255 0 0 255 0 0 255 0 0 255 0 0\n"
                          : "0 0 255 0 0 255 0 0 255 0 0 255 0 0 255 0 0 255 0 0 255 0 0 255\n";
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        int expectedWidth, expectedHeight;
        Rgba upper, lower; // the picture's two halves
    } cases[] = {
        {"a little-endian TIFF", "a.tif", tiff({{64, 48, rgb}}), 64, 64, red, blue},
        {"a big-endian TIFF", "a.tiff", tiff({{64, 48, rgb}}, true), 64, 64, red, blue},
        {"a BigTIFF", "big.tif", bigTiff(64, 48, rgb), 64, 64, red, blue},
        {"an uncompressed DDS", "a.dds", dds({64, 48}, bgraFromRgb(rgb)), 64, 64, red, blue},
        {"a PCX", "a.pcx", pcx(0, 0, 63, 47, pcxIndices, pcxPalette), 64, 64, red, blue},
        {"an SGI image", "a.sgi", sgi(64, 48, 3, sgiPlanes(64, 48, rgb)), 64, 64, red, blue},
        {"an ICO", "a.ico", ico(1, {iconBitmap(32, 32, rgbHalves(32, 32))}), 32, 32, red, blue},
        {"a CUR", "a.cur", ico(2, {iconBitmap(32, 32, rgbHalves(32, 32))}), 32, 32, red, blue},
        {"an RLE8 BMP", "rle8.bmp", rleBmp(64, 48, 8, bmpPalette, rleHalves(64, 48, 8)), 64, 64, red, blue},
        {"an RLE4 BMP", "rle4.bmp", rleBmp(64, 48, 4, bmpPalette, rleHalves(64, 48, 4)), 64, 64, red, blue},
        {"a plain PPM", "a.ppm", plainPpm, 8, 4, red, blue},
        {"a plain PGM", "a.pgm", "P2\n# halves\n4 2\n255\n255 255 255 255\n0 0 0 0\n", 4, 2, white, black},
        {"a plain PBM", "a.pbm", "P1\n4 2\n0 0 0 0\n1 1 1 1\n", 4, 2, white, black},
    };
    // Each file goes through the same path as the PNGs, with the limit high enough to cause no
    // scaling.
    for (const auto& c : cases) {
        directory.write(c.file, c.bytes);
        const std::string out = prepare(c.file, 2048);

        const std::string path = directory.root.string() + "/" + c.file;
        EXPECT_EQ("\nprepareTexture('" + path + "') initialized ok.\n\n", out) << c.name;
        ASSERT_NE(0u, textureID) << c.name;
        EXPECT_EQ(c.expectedWidth, level0(GL_TEXTURE_WIDTH)) << c.name;
        EXPECT_EQ(c.expectedHeight, level0(GL_TEXTURE_HEIGHT)) << c.name;
        // Each half fills one edge row; which one depends on the origin
        // DevIL gives the format (see makeTextureCompliant).
        const std::vector<Rgba> first = textureRow(0);
        const std::vector<Rgba> last = textureRow(c.expectedHeight - 1);
        // Comparing sets accepts either row order but needs both colours, one at each edge row.
        EXPECT_EQ((std::set<Rgba>{c.upper, c.lower}), (std::set<Rgba>{first.front(), last.back()})) << c.name;
        // All texels of a row must match its first texel, so each edge row is a single colour.
        EXPECT_EQ(std::set<Rgba>{first.front()}, std::set<Rgba>(first.begin(), first.end())) << c.name;
        EXPECT_EQ(std::set<Rgba>{last.front()}, std::set<Rgba>(last.begin(), last.end())) << c.name;
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << c.name;
        // Reset so the next ASSERT_NE and TearDown see only the next upload.
        glDeleteTextures(1, &textureID);
        textureID = 0;
    }
}

// An empty refusal means only the two failure lines are expected. Otherwise a "refused" line comes
// first.
TEST_F(PrepareTexture, FilesThatCannotBeLoadedAreReportedAndCreateNoTexture)
{
    const std::string png = halvesPng(64, 64);
    const std::string unreadable = "its header could not be read as the PNG image its extension names";
    const struct {
        const char* name;
        const char* file;
        const char* content; // null: no file
        std::size_t length;
        int limit;
        std::string refusal; // the reason before the failure message, if any
    } cases[] = {
        // Nothing to probe: DevIL's load fails as it always did.
        {"missing", "missing.png", nullptr, 0, 2048, ""},
        {"empty", "empty.png", "", 0, 2048, unreadable},
        {"not an image", "text.png", "this is no picture\n", 19, 2048, unreadable},
        // The header is whole, so DevIL gets the file and fails on the data.
        {"truncated", "truncated.png", png.data(), png.size() / 2, 2048, ""},
        // DevIL's WAL loader would read a huge size from a PNG's bytes.
        {"a PNG named as a WAL", "picture.wal", png.data(), png.size(), 2048,
         "DevIL reads .wal files with a loader whose header the probe does not read (it reads PNG, JPEG, TGA, BMP, "
         "GIF, PSD, HDR, PIC, PNM, TIFF, DDS, PCX, SGI, ICO or CUR files)"},
    };
    for (const auto& c : cases) {
        // A null content writes no file, which gives the missing-file case.
        if (c.content != nullptr)
            directory.write(c.file, std::string(c.content, c.length));
        // The binding is recorded first, so a failed load must leave it exactly as it found it.
        GLint boundBefore = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundBefore);
        const std::string out = prepare(c.file, c.limit);

        const std::string path = directory.root.string() + "/" + c.file;
        // The refusal line is built only when there is a reason, and it keeps the reason's full
        // stop.
        const std::string refusalLine = c.refusal.empty() ? "" : "Texture '" + path + "' refused: " + c.refusal + ".\n";
        EXPECT_EQ(refusalLine + "Error occurred with ilLoadImage('" + path
                      + "') in prepareTexture().\nNow aborting loading texture '" + path + "'.\n",
                  out)
            << c.name;
        // The fixture starts with textureID at 0, so this shows that a failure created no texture.
        EXPECT_EQ(0u, textureID) << c.name;
        GLint boundAfter = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundAfter);
        EXPECT_EQ(boundBefore, boundAfter) << c.name;
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << c.name;
    }
}

} // namespace
