#pragma once
// The 9 x 15 bitmap font of the overlay without a window system: the X
// "fixed" 9x15 font that GLUT's GLUT_BITMAP_9_BY_15 was made from, read with
// FreeType from the system's font file, and drawn with the same glBitmap
// calls, raster positions and advances as GLUT's bitmap font.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One character as glBitmap takes it.
struct BitmapGlyph {
    int width = 0;
    int height = 0;
    // The bitmap's origin, as glBitmap's xorig and yorig: its lower-left
    // corner lands at the raster position minus (xorig, yorig).
    float xorig = 0.0f;
    float yorig = 0.0f;
    // How far the raster position moves after the glyph.
    float advance = 0.0f;
    // Bottom row first, each row (width + 7) / 8 bytes, the leftmost pixel
    // in the most significant bit (GL_UNPACK_LSB_FIRST false, alignment 1).
    std::vector<std::uint8_t> rows;
};

// Characters 0 to 255, as Latin-1 code points; a character the font lacks
// has an empty bitmap and the font's advance.
struct BitmapFont {
    std::array<BitmapGlyph, 256> glyphs;
};

// Where Debian's xfonts-base installs the font.
extern const char* const fixed9x15FontPath;

// Reads the font at path; nothing, with the reason in error, when the file
// is missing or is not a 9 x 15 bitmap font.
std::optional<BitmapFont> loadBitmapFont(const std::string& path, std::string& error);

// Draws text at the current raster position as glutBitmapCharacter draws
// each character: the unpack state set for the bitmap and restored, one
// glBitmap per character. Needs a current context.
void drawBitmapGlyphs(const BitmapFont& font, const char* text);
