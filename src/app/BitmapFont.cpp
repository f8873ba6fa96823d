/*
 * Loads a 9 x 15 bitmap font through FreeType into a table of glyphs already laid out for
 * glBitmap, and draws text from that table. loadBitmapFont accepts only a non-scalable,
 * fixed-width face with one 9 x 15 strike and a Unicode map. It then converts each code of the
 * table that has a glyph, and refuses the font if any glyph is not 1-bit or does not advance 9
 * pixels. Codes without a glyph keep an empty bitmap with a 9-pixel advance. drawBitmapGlyphs
 * looks up each byte of the text in the table.
 */
#include "app/BitmapFont.h"

#include <GL/glew.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <memory>
#include <type_traits>

const char* const fixed9x15FontPath = "/usr/share/fonts/X11/misc/9x15.pcf.gz";

namespace {

constexpr int cellWidth = 9;
constexpr int cellHeight = 15;

struct LibraryDone {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDone {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDone>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDone>;

// glBitmap wants the bottom row first and no bits past the width; FreeType
// gives the top row first, padded to its pitch.
BitmapGlyph convert(const FT_GlyphSlot slot)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    BitmapGlyph glyph;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.xorig = static_cast<float>(-slot->bitmap_left);
    glyph.yorig = static_cast<float>(glyph.height - slot->bitmap_top);
    // advance.x is in 26.6 fixed point, so 576 becomes 9 pixels.
    glyph.advance = static_cast<float>(slot->advance.x / 64);

    // A width of 9 gives 2 bytes per row, with lastBits 1 and lastMask 0x80: only the leftmost bit
    // of the second byte survives.
    const std::size_t rowBytes = (bitmap.width + 7) / 8;
    const unsigned lastBits = bitmap.width % 8;
    const auto lastMask = static_cast<std::uint8_t>(lastBits == 0 ? 0xff : 0xff << (8 - lastBits));
    // A negative pitch means the buffer holds the bottom row first.
    const unsigned char* top = bitmap.pitch >= 0
                                   ? bitmap.buffer
                                   : bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.rows - 1) * -bitmap.pitch;
    glyph.rows.reserve(rowBytes * bitmap.rows);
    for (unsigned fromBottom = 0; fromBottom < bitmap.rows; ++fromBottom) {
        // top addresses the visual top row whatever the pitch's sign, so stepping pitch per row
        // walks downward; fromBottom 0 picks the bottom row, which glBitmap takes first.
        const unsigned char* row = top + static_cast<std::ptrdiff_t>(bitmap.rows - 1 - fromBottom) * bitmap.pitch;
        glyph.rows.insert(glyph.rows.end(), row, row + rowBytes);
        // A zero width adds no bytes, and back() would then mask a previous row's byte or an empty
        // vector.
        if (rowBytes != 0)
            glyph.rows.back() &= lastMask;
    }
    return glyph;
}

} // namespace

std::optional<BitmapFont> loadBitmapFont(const std::string& path, std::string& error)
{
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        error = "cannot start FreeType to read " + path;
        return std::nullopt;
    }
    const Library library(rawLibrary);

    FT_Face rawFace = nullptr;
    const FT_Error opened = FT_New_Face(library.get(), path.c_str(), 0, &rawFace);
    // A missing or unopenable file gets its own message; any other failure reports FreeType's
    // code.
    if (opened == FT_Err_Cannot_Open_Resource) {
        error = "cannot open the font file " + path;
        return std::nullopt;
    }
    if (opened != 0) {
        error = path + " is not a font file FreeType can read (FreeType error " + std::to_string(opened) + ")";
        return std::nullopt;
    }
    // Declared after library, so the face is released before FreeType itself on every return.
    const Face face(rawFace);

    const bool fixed9x15 = FT_IS_SCALABLE(face) == 0 && FT_IS_FIXED_WIDTH(face) != 0 && face->num_fixed_sizes == 1
                           && face->available_sizes[0].width == cellWidth
                           && face->available_sizes[0].height == cellHeight;
    if (!fixed9x15) {
        error = path + " is not a fixed-width 9 x 15 bitmap font";
        return std::nullopt;
    }
    // Index 0 is the only strike the check above allows.
    if (FT_Select_Size(face.get(), 0) != 0 || FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0) {
        error = path + " has no 9 x 15 strike with Unicode character codes";
        return std::nullopt;
    }

    BitmapFont font;
    for (FT_ULong code = 0; code < font.glyphs.size(); ++code) {
        BitmapGlyph& glyph = font.glyphs[code];
        // Set before the lookup, so a code without a glyph still moves the raster position one
        // cell.
        glyph.advance = static_cast<float>(cellWidth);
        const FT_UInt index = FT_Get_Char_Index(face.get(), code);
        if (index == 0)
            continue;
        // convert reads the buffer as 1 bit per pixel, so anything else is refused here.
        if (FT_Load_Glyph(face.get(), index, FT_LOAD_DEFAULT) != 0 || face->glyph->format != FT_GLYPH_FORMAT_BITMAP
            || face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
            error = path + ": character " + std::to_string(code) + " is not a 1-bit bitmap";
            return std::nullopt;
        }
        glyph = convert(face->glyph);
        // convert replaces the advance with the glyph's own, which must match the cell.
        if (glyph.advance != static_cast<float>(cellWidth)) {
            error = path + ": character " + std::to_string(code) + " does not advance 9 pixels";
            return std::nullopt;
        }
    }
    return font;
}

void drawBitmapGlyphs(const BitmapFont& font, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) {
        // The cast keeps bytes of 128 and above from indexing with a negative value.
        const BitmapGlyph& glyph = font.glyphs[static_cast<unsigned char>(*c)];
        // Per character, as glutBitmapCharacter does, so that the overlay
        // issues the same calls as it did with GLUT.
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        // Rows are packed to whole bytes with no further padding, so 2-byte rows need an alignment
        // of 1 rather than the default 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBitmap(glyph.width, glyph.height, glyph.xorig, glyph.yorig, glyph.advance, 0.0f,
                 glyph.rows.empty() ? nullptr : glyph.rows.data());
        // Restores the caller's pixel-store state after each character.
        glPopClientAttrib();
    }
}
