/*
 * Checks the font that systemFont loads: five glyphs against pictures in this file, the advance of
 * every printable ASCII character, the empty glyphs of control codes, and the one-line errors
 * loadBitmapFont gives for files it refuses. Glyph pictures are written top row first.
 * bottomUpRows packs them into the same byte layout the loaded glyph's rows hold, so the two
 * compare with one equality.
 */
#include "app/BitmapFont.h"
#include "support/SystemFont.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using testing_gl::systemFont;

// A glyph as drawn, top row first; '#' is a set pixel. Packed here into
// glBitmap's layout: bottom row first, two bytes a row, leftmost pixel in
// the high bit.
std::vector<std::uint8_t> bottomUpRows(const std::vector<const char*>& picture)
{
    std::vector<std::uint8_t> rows;
    // Reverse iteration puts the picture's last line first, as the bottom row. Example:
    // ".#######." sets pixels 1 to 7, giving the bytes 0x7F and 0x00, and "########." gives 0xFF
    // and 0x00. A ninth set pixel would go into the high bit of the second byte.
    for (auto line = picture.rbegin(); line != picture.rend(); ++line) {
        std::uint8_t bytes[2] = {0, 0};
        for (int x = 0; (*line)[x] != '\0'; ++x)
            if ((*line)[x] == '#')
                bytes[x / 8] = static_cast<std::uint8_t>(bytes[x / 8] | 0x80 >> (x % 8));
        // Every row takes two bytes however narrow the picture is, so a line may have at most 16
        // columns and a 15-row picture packs into 30 bytes.
        rows.insert(rows.end(), bytes, bytes + 2);
    }
    return rows;
}

struct GlyphCase {
    const char* name;
    unsigned char character;
    // Decoded by hand from the PCF file's bitmap table (gunzip, table
    // offsets from the header): every glyph is the full 9 x 15 cell, 12
    // rows above the baseline and 3 below. Top row first, five rows a line.
    std::vector<const char*> picture;
};

void PrintTo(const GlyphCase& c, std::ostream* os)
{
    *os << c.name;
}

class SystemGlyph : public testing::TestWithParam<GlyphCase> { };

TEST_P(SystemGlyph, MatchesTheFontFile)
{
    const GlyphCase& c = GetParam();
    const BitmapGlyph& glyph = systemFont().glyphs[c.character];
    EXPECT_EQ(9, glyph.width);
    EXPECT_EQ(15, glyph.height);
    EXPECT_EQ(0.0f, glyph.xorig);
    // yorig 3 puts three of the fifteen rows below the raster position, which is the baseline.
    EXPECT_EQ(3.0f, glyph.yorig);
    EXPECT_EQ(9.0f, glyph.advance);
    EXPECT_EQ(bottomUpRows(c.picture), glyph.rows);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(BitmapFont, SystemGlyph, testing::Values(
    GlyphCase{"Hyphen", '-', {
        ".........", ".........", ".........", ".........", ".........",
        ".........", ".........", ".#######.", ".........", ".........",
        ".........", ".........", ".........", ".........", "........."}},
    GlyphCase{"Bar", '|', {
        ".........", "....#....", "....#....", "....#....", "....#....",
        "....#....", "....#....", "....#....", "....#....", "....#....",
        "....#....", "....#....", "....#....", ".........", "........."}},
    GlyphCase{"Underscore", '_', {
        ".........", ".........", ".........", ".........", ".........",
        ".........", ".........", ".........", ".........", ".........",
        ".........", ".........", "########.", ".........", "........."}},
    GlyphCase{"CapitalL", 'L', {
        ".........", ".........", ".#.......", ".#.......", ".#.......",
        ".#.......", ".#.......", ".#.......", ".#.......", ".#.......",
        ".#.......", ".#######.", ".........", ".........", "........."}},
    GlyphCase{"Space", ' ', {
        ".........", ".........", ".........", ".........", ".........",
        ".........", ".........", ".........", ".........", ".........",
        ".........", ".........", ".........", ".........", "........."}}),
    [](const testing::TestParamInfo<GlyphCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(BitmapFont, EveryPrintableAsciiGlyphAdvancesNine)
{
    // The loop stops after '~' (126). An unsigned char reaches 127 without wrapping, so the
    // condition ends the loop.
    for (unsigned char c = ' '; c <= '~'; ++c)
        EXPECT_EQ(9.0f, systemFont().glyphs[c].advance) << "character " << c;
}

TEST(BitmapFont, ACharacterTheFontLacksIsEmptyAndAdvancesNine)
{
    // The ISO 10646 file has no glyphs for the C0 and C1 control codes.
    for (unsigned char c : {'\x01', '\x1f', '\x7f', '\x80', '\x9f'}) {
        // A missing glyph still advances nine pixels, so the text around it stays on the
        // nine-pixel grid.
        const BitmapGlyph& glyph = systemFont().glyphs[c];
        EXPECT_EQ(0, glyph.width) << int(c);
        EXPECT_EQ(0, glyph.height) << int(c);
        EXPECT_TRUE(glyph.rows.empty()) << int(c);
        EXPECT_EQ(9.0f, glyph.advance) << int(c);
    }
}

struct RefusalCase {
    const char* name;
    std::string path;
    const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class Refusal : public testing::TestWithParam<RefusalCase> { };

// Each refusal must yield no font and one line of error text that contains both the path and the
// reason substring.
TEST_P(Refusal, NamesThePathAndTheReason)
{
    const RefusalCase& c = GetParam();
    std::string error;
    EXPECT_FALSE(loadBitmapFont(c.path, error).has_value());
    EXPECT_NE(std::string::npos, error.find(c.path)) << error;
    EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    EXPECT_EQ(std::string::npos, error.find('\n')) << error;
}

std::string textFile()
{
    const std::string path = testing::TempDir() + "velmora-not-a-font.txt";
    // The temporary ofstream is flushed and closed at the end of the statement, so the file exists
    // by the time the path is returned.
    std::ofstream(path) << "Current framerate: 60 fps\n";
    return path;
}

INSTANTIATE_TEST_SUITE_P(BitmapFont, Refusal,
                         testing::Values(RefusalCase{"MissingFile", "/nonexistent/9x15.pcf.gz", "cannot open"},
                                         RefusalCase{"TextFile", textFile(), "is not a font file"},
                                         RefusalCase{"OtherSize", "/usr/share/fonts/X11/misc/6x13.pcf.gz",
                                                     "is not a fixed-width 9 x 15 bitmap font"}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
