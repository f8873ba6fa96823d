#pragma once
// A test's screenshots side by side on one picture, each named in the
// overlay's bitmap font. Plain pixels in and out, no context needed.

#include "app/BitmapFont.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Top row first (unlike glReadPixels), as a sheet is laid out and read.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes
};

using RgbaColour = std::array<std::uint8_t, 4>;

// Light text on a dark sheet, whatever the scenes' backgrounds.
constexpr RgbaColour sheetBackground{40, 40, 40, 255};
constexpr RgbaColour sheetText{235, 235, 235, 255};
// Where a combination has no picture.
constexpr RgbaColour statusBackground{110, 30, 30, 255};

struct ContactSheetTile {
    std::string name;
    // Empty (0 x 0) when the combination has none: the tile shows status.
    RgbaImage screenshot;
    std::string status;
};

struct ContactSheetLayout {
    int thumbnailWidth = 256;
    int columns = 6;
    int gap = 8; // around and between the tiles
    int captionGap = 4; // between a tile's picture and its name
    int captionLines = 2;
    int statusPadding = 6; // around the text of a status box
};

// width wide, the height in proportion (at least 1): each pixel the mean of
// the source pixels under it; narrower sources repeat pixels instead.
RgbaImage boxFilteredToWidth(const RgbaImage& image, int width);

// text's lines, split at spaces (a word wider than width where it must),
// each at most width pixels; beyond maxLines the last line ends in "...".
std::vector<std::string> wrapText(const BitmapFont& font, const std::string& text, int width, int maxLines);

// Draws text's glyphs as glBitmap would, the line's top at row top; pixels
// outside the image are dropped.
void drawText(RgbaImage& image, const BitmapFont& font, int x, int top, const std::string& text,
              const RgbaColour& colour);

// The font's line: the tallest ascent plus the deepest descent.
int lineHeight(const BitmapFont& font);

// Tiles in rows of layout.columns on sheetBackground, each a thumbnail
// layout.thumbnailWidth wide at the top of its tile, or a status box as tall
// as the tallest thumbnail (three quarters of the width when there is none),
// with its name under it.
RgbaImage composeContactSheet(const std::vector<ContactSheetTile>& tiles, const BitmapFont& font,
                              const ContactSheetLayout& layout = {});
