#include "bench/ContactSheet.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using Pixel = std::pair<int, int>; // x, y from the top left

// Every character 4 pixels wide and blank, but for two: 'A', 3 x 2 on the
// baseline, and 'g', 1 x 3 with a row below the baseline and its origin one
// pixel left of its bitmap. Ascent 2, descent 1: lines 3 pixels apart.
BitmapFont tinyFont()
{
    BitmapFont font;
    for (BitmapGlyph& glyph : font.glyphs)
        glyph.advance = 4.0f;
    BitmapGlyph& a = font.glyphs['A'];
    a.width = 3;
    a.height = 2;
    a.rows = {0xA0, 0xE0}; // bottom "X.X", top "XXX"
    BitmapGlyph& g = font.glyphs['g'];
    g.width = 1;
    g.height = 3;
    g.xorig = -1.0f;
    g.yorig = 1.0f;
    g.rows = {0x80, 0x00, 0x80};
    return font;
}

RgbaImage solid(int width, int height, const RgbaColour& colour)
{
    RgbaImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), colour.begin(), colour.end());
    return image;
}

RgbaColour pixelAt(const RgbaImage& image, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + x) * 4u;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

std::set<Pixel> pixelsOf(const RgbaImage& image, const RgbaColour& colour)
{
    std::set<Pixel> found;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (pixelAt(image, x, y) == colour)
                found.insert({x, y});
    return found;
}

constexpr RgbaColour red{200, 0, 0, 255};
constexpr RgbaColour green{0, 200, 0, 255};
constexpr RgbaColour blue{0, 0, 200, 255};
constexpr RgbaColour black{0, 0, 0, 255};

} // namespace

// Thumbnails 4 wide, gaps of 2, a caption line of 3 under a gap of 1:
// a tile is the thumbnail's height + 4 tall, and starts every 6 pixels
// across and every tile height + 2 down.
TEST(ContactSheet, LaysTheTilesOutInRows)
{
    ContactSheetLayout layout;
    layout.thumbnailWidth = 4;
    layout.columns = 2;
    layout.gap = 2;
    layout.captionGap = 1;
    layout.captionLines = 1;
    struct Case {
        const char* name;
        std::vector<RgbaImage> screenshots; // one tile each
        int sheetWidth;
        int sheetHeight;
        std::vector<Pixel> origins;
    };
    const std::vector<Case> cases = {
        // 8 x 4 -> 4 x 2; tiles 6 tall.
        {"three tiles wrap to a second row",
         {solid(8, 4, red), solid(8, 4, green), solid(8, 4, blue)},
         2 + 2 * 6,
         2 + 2 * 8,
         {{2, 2}, {8, 2}, {2, 10}}},
        {"one tile, one column", {solid(8, 4, red)}, 2 + 6, 2 + 8, {{2, 2}}},
        // 2 x 4 -> 4 x 8; the 8 x 4 thumbnail is 2 tall at the top of a tile 12 tall.
        {"the tallest thumbnail sets the row height",
         {solid(8, 4, red), solid(2, 4, green)},
         2 + 2 * 6,
         2 + 14,
         {{2, 2}, {8, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ContactSheetTile> tiles;
        for (const RgbaImage& screenshot : c.screenshots)
            tiles.push_back({"", screenshot, ""});
        const RgbaImage sheet = composeContactSheet(tiles, tinyFont(), layout);
        ASSERT_EQ(c.sheetWidth, sheet.width);
        ASSERT_EQ(c.sheetHeight, sheet.height);
        ASSERT_EQ(static_cast<std::size_t>(sheet.width * sheet.height * 4), sheet.pixels.size());
        for (std::size_t i = 0; i < c.origins.size(); ++i) {
            const auto [x, y] = c.origins[i];
            const RgbaColour colour = pixelAt(c.screenshots[i], 0, 0);
            EXPECT_EQ(colour, pixelAt(sheet, x, y)) << "tile " << i;
            EXPECT_EQ(colour, pixelAt(sheet, x + 3, y + 1)) << "tile " << i;
            EXPECT_EQ(sheetBackground, pixelAt(sheet, x - 1, y)) << "tile " << i;
            EXPECT_EQ(sheetBackground, pixelAt(sheet, x + 4, y)) << "tile " << i;
        }
    }
}

TEST(ContactSheet, BoxFiltersToTheThumbnailWidth)
{
    struct Case {
        const char* name;
        RgbaImage source;
        int width;
        RgbaImage expected;
    };
    // Red channels 10, 20 / 30, 41 and 0, 0 / 255, 255 in two 2 x 2 blocks.
    const RgbaImage blocks{4, 2, {10, 0, 0, 255, 20, 0, 0, 255, 0,   0, 0, 255, 0,   0, 0, 255,
                                  30, 0, 0, 255, 41, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}};
    const std::vector<Case> cases = {
        // (10 + 20 + 30 + 41) / 4 = 25.25 and 510 / 4 = 127.5, rounded.
        {"each pixel the rounded mean of its block", blocks, 2, {2, 1, {25, 0, 0, 255, 128, 0, 0, 255}}},
        {"a narrower source repeats its pixels",
         {2, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
         4,
         {4, 2, {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}}},
        {"a thin strip keeps one row", solid(8, 1, green), 2, solid(2, 1, green)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbaImage scaled = boxFilteredToWidth(c.source, c.width);
        EXPECT_EQ(c.expected.width, scaled.width);
        EXPECT_EQ(c.expected.height, scaled.height);
        EXPECT_EQ(c.expected.pixels, scaled.pixels);
    }
}

// On an 8 x 4 black image, the line's top at row 0: the baseline lies
// under row 1.
TEST(ContactSheet, DrawsGlyphsWhereGlBitmapWould)
{
    struct Case {
        const char* name;
        int x;
        std::string text;
        std::set<Pixel> lit;
    };
    const std::vector<Case> cases = {
        {"a glyph on the baseline", 1, "A", {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {3, 1}}},
        // 'g' starts at 1 + 4, one pixel right for its origin, a row lower.
        {"a descender after an advance", 1, "Ag", {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {3, 1}, {6, 0}, {6, 2}}},
        {"cut at the image's edge", 6, "A", {{6, 0}, {7, 0}, {6, 1}}},
        {"a blank character only advances", 0, " A", {{4, 0}, {5, 0}, {6, 0}, {4, 1}, {6, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RgbaImage image = solid(8, 4, black);
        drawText(image, tinyFont(), c.x, 0, c.text, red);
        EXPECT_EQ(c.lit, pixelsOf(image, red));
    }
}

// Four pixels a character.
TEST(ContactSheet, WrapsAndCutsLongNames)
{
    struct Case {
        const char* name;
        std::string text;
        int width;
        int maxLines;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"fits on one line", "AA A", 16, 2, {"AA A"}},
        {"split at a space", "AA AA", 12, 2, {"AA", "AA"}},
        {"a long word broken", "AAAAA", 12, 2, {"AAA", "AA"}},
        {"the last line cut", "AA AA AA AA AA", 24, 2, {"AA AA", "AA..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lines, wrapText(tinyFont(), c.text, c.width, c.maxLines));
    }
}

// A tile 16 wide without a screenshot: a box three quarters as tall (12)
// with the status inside its padding, the name under it.
TEST(ContactSheet, ATileWithoutAScreenshotShowsItsStatus)
{
    ContactSheetLayout layout;
    layout.thumbnailWidth = 16;
    layout.gap = 2;
    layout.captionGap = 1;
    layout.captionLines = 1;
    layout.statusPadding = 1;
    const RgbaImage sheet = composeContactSheet({{"g", {}, "A"}}, tinyFont(), layout);
    ASSERT_EQ(2 + 16 + 2, sheet.width);
    ASSERT_EQ(2 + 12 + 1 + 3 + 2, sheet.height);
    // The status 'A' from (3, 3); the box from (2, 2) to (17, 13).
    const std::set<Pixel> status{{3, 3}, {4, 3}, {5, 3}, {3, 4}, {5, 4}};
    // The name's 'g' from the line at row 15, one pixel right of x = 2.
    const std::set<Pixel> name{{3, 15}, {3, 17}};
    std::set<Pixel> text = status;
    text.insert(name.begin(), name.end());
    EXPECT_EQ(text, pixelsOf(sheet, sheetText));
    EXPECT_EQ(16u * 12u - status.size(), pixelsOf(sheet, statusBackground).size());
    EXPECT_EQ(statusBackground, pixelAt(sheet, 2, 2));
    EXPECT_EQ(statusBackground, pixelAt(sheet, 17, 13));
    EXPECT_EQ(sheetBackground, pixelAt(sheet, 18, 13));
    EXPECT_EQ(sheetBackground, pixelAt(sheet, 2, 14));
}
