/*
 * Lays tiles out in a grid on one RGBA picture. Each tile is either a box-filtered thumbnail of
 * its screenshot or a red status box with wrapped text, and each has a wrapped caption under it.
 * composeContactSheet sizes the sheet from the tallest thumbnail and the font's line height, then
 * calls boxFilteredToWidth, paste, fill, wrapText and drawText for each tile. Pixels are four
 * bytes each, in rows from the top, and offsetOf finds them. fill clips on every side and paste
 * clips at the right and bottom, so drawing that runs off the sheet is dropped.
 */
#include "bench/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The row and column are widened to size_t before multiplying, so large images do not overflow
// int.
std::size_t offsetOf(const RgbaImage& image, int x, int y)
{
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4u;
}

void fill(RgbaImage& image, int x, int y, int width, int height, const RgbaColour& colour)
{
    // The rectangle is clamped to the image, so a rectangle that is empty or wholly outside writes
    // nothing.
    for (int row = std::max(0, y); row < std::min(image.height, y + height); ++row)
        for (int column = std::max(0, x); column < std::min(image.width, x + width); ++column)
            std::copy(colour.begin(), colour.end(),
                      image.pixels.begin() + static_cast<std::ptrdiff_t>(offsetOf(image, column, row)));
}

// The first rows of source (at most rows of them) at x, y of target.
void paste(RgbaImage& target, const RgbaImage& source, int x, int y, int rows)
{
    // Only the first rows rows are copied, so a thumbnail taller than the tile's picture area is
    // cut off at its bottom.
    for (int row = 0; row < std::min(rows, source.height); ++row)
        for (int column = 0; column < source.width; ++column) {
            if (x + column >= target.width || y + row >= target.height)
                continue;
            const auto from = source.pixels.begin() + static_cast<std::ptrdiff_t>(offsetOf(source, column, row));
            std::copy(from, from + 4,
                      target.pixels.begin() + static_cast<std::ptrdiff_t>(offsetOf(target, x + column, y + row)));
        }
}

float advanceOf(const BitmapFont& font, char c)
{
    // The glyphs are indexed through unsigned char, so bytes above 127 select glyphs 128 to 255
    // rather than a negative index.
    return font.glyphs[static_cast<unsigned char>(c)].advance;
}

int textWidth(const BitmapFont& font, const std::string& text)
{
    float width = 0.0f;
    for (char c : text)
        width += advanceOf(font, c);
    // The fractional advances are summed first and rounded once, so three glyphs of advance 6.4
    // give 19 rather than 18.
    return static_cast<int>(std::lround(width));
}

// The rows of the line above the baseline: the tallest glyph's.
int ascentOf(const BitmapFont& font)
{
    int ascent = 0;
    // Glyphs with no rows, such as a space, are ignored; a glyph of height 10 with yorig 2 reaches
    // 8 rows above the baseline.
    for (const BitmapGlyph& glyph : font.glyphs)
        if (glyph.height > 0)
            ascent = std::max(ascent, glyph.height - static_cast<int>(std::lround(glyph.yorig)));
    return ascent;
}

int heightOfThumbnail(const RgbaImage& image, int width)
{
    // Proportional height, rounded to nearest by adding half the divisor. A 1-row, 1000-wide
    // source scaled to 256 gives (256 + 500) / 1000 = 0, and the max below raises that to 1.
    const long long scaled = (static_cast<long long>(image.height) * width + image.width / 2) / image.width;
    return std::max(1, static_cast<int>(scaled));
}

bool hasPicture(const RgbaImage& image)
{
    return image.width > 0 && image.height > 0;
}

} // namespace

RgbaImage boxFilteredToWidth(const RgbaImage& image, int width)
{
    // An image without pixels, or a width that is not positive, gives an empty image.
    if (!hasPicture(image) || width <= 0)
        return {};
    RgbaImage result;
    result.width = width;
    result.height = heightOfThumbnail(image, width);
    result.pixels.resize(static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height) * 4u);
    // The source span [first, last) under each target pixel, never empty.
    const auto span = [](int at, int source, int target) {
        // Target pixel at covers source [at*source/target, (at+1)*source/target). Shrinking 4 to
        // 2, pixel 1 covers [2, 4); enlarging 2 to 4, pixel 1 gets [0, 0), which is widened to [0,
        // 1) so that source pixels repeat.
        const int first = static_cast<int>(static_cast<long long>(at) * source / target);
        const int last = static_cast<int>(static_cast<long long>(at + 1) * source / target);
        return std::make_pair(first, std::max(first + 1, last));
    };
    for (int y = 0; y < result.height; ++y) {
        const auto [top, bottom] = span(y, image.height, result.height);
        for (int x = 0; x < result.width; ++x) {
            const auto [left, right] = span(x, image.width, result.width);
            // Both spans hold at least one pixel, so count is never zero.
            const unsigned count = static_cast<unsigned>((bottom - top) * (right - left));
            for (std::size_t channel = 0; channel < 4; ++channel) {
                unsigned sum = 0;
                for (int row = top; row < bottom; ++row)
                    for (int column = left; column < right; ++column)
                        sum += image.pixels[offsetOf(image, column, row) + channel];
                // Adding count / 2 rounds to nearest: the values 10 and 13 averaged over 2 give
                // (23 + 1) / 2 = 12.
                result.pixels[offsetOf(result, x, y) + channel] = static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return result;
}

std::vector<std::string> wrapText(const BitmapFont& font, const std::string& text, int width, int maxLines)
{
    std::vector<std::string> lines;
    std::string line;
    const auto fits = [&](const std::string& candidate) { return textWidth(font, candidate) <= width; };
    std::size_t start = 0;
    // The loop runs up to and including text.size(), so the word after the last space is taken
    // too; a missing space makes find return npos, which min turns into text.size().
    while (start <= text.size()) {
        const std::size_t space = std::min(text.find(' ', start), text.size());
        std::string word = text.substr(start, space - start);
        start = space + 1;
        // Consecutive, leading or trailing spaces give empty words, which are skipped.
        if (word.empty())
            continue;
        if (fits(line.empty() ? word : line + " " + word)) {
            line = line.empty() ? word : line + " " + word;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        // A word wider than a line is broken where the line ends.
        while (!fits(word)) {
            // length starts at 1, so each pass moves at least one character, even one wider than
            // width; the loop always ends.
            std::size_t length = 1;
            while (length < word.size() && fits(word.substr(0, length + 1)))
                ++length;
            lines.push_back(word.substr(0, length));
            word.erase(0, length);
        }
        // What is left of a broken word opens the next line.
        line = word;
    }
    if (!line.empty())
        lines.push_back(line);
    // Wrapping happens first, but a maxLines of zero or less returns no lines at all.
    if (maxLines <= 0)
        return {};
    if (static_cast<int>(lines.size()) > maxLines) {
        lines.resize(static_cast<std::size_t>(maxLines));
        std::string& last = lines.back();
        // Characters and trailing spaces come off the last kept line until the line plus "..."
        // fits; if nothing fits, the line becomes just "...".
        while (!last.empty() && (!fits(last + "...") || last.back() == ' '))
            last.pop_back();
        last += "...";
    }
    return lines;
}

int lineHeight(const BitmapFont& font)
{
    // Descent is the largest rounded yorig among the glyphs that have rows.
    int descent = 0;
    for (const BitmapGlyph& glyph : font.glyphs)
        if (glyph.height > 0)
            descent = std::max(descent, static_cast<int>(std::lround(glyph.yorig)));
    return ascentOf(font) + descent;
}

void drawText(RgbaImage& image, const BitmapFont& font, int x, int top, const std::string& text,
              const RgbaColour& colour)
{
    // The image row just above the baseline, where glBitmap's row at the
    // raster position lands.
    const int baseRow = top + ascentOf(font) - 1;
    float pen = static_cast<float>(x);
    for (char c : text) {
        const BitmapGlyph& glyph = font.glyphs[static_cast<unsigned char>(c)];
        // The glyph's left column is the pen position less its xorig, rounded.
        const int left = static_cast<int>(std::lround(pen - glyph.xorig));
        // A glyph's bitmap rows run bottom-up, as glBitmap reads them, so row 0 lands on lowest
        // and each later row lands one image row higher.
        const int lowest = baseRow + static_cast<int>(std::lround(glyph.yorig));
        // Each bitmap row is padded to whole bytes, with the high bit first; a width of 10 takes 2
        // bytes.
        const std::size_t rowBytes = static_cast<std::size_t>(glyph.width + 7) / 8;
        for (int row = 0; row < glyph.height; ++row)
            for (int column = 0; column < glyph.width; ++column) {
                const std::size_t byte
                    = static_cast<std::size_t>(row) * rowBytes + static_cast<std::size_t>(column / 8);
                // Bits beyond the end of glyph.rows count as unset.
                const bool set = byte < glyph.rows.size() && (glyph.rows[byte] & (0x80u >> (column % 8))) != 0;
                if (set)
                    fill(image, left + column, lowest - row, 1, 1, colour);
            }
        pen += glyph.advance;
    }
}

RgbaImage composeContactSheet(const std::vector<ContactSheetTile>& tiles, const BitmapFont& font,
                              const ContactSheetLayout& layout)
{
    const int line = lineHeight(font);
    const int thumbnailWidth = layout.thumbnailWidth;
    int pictureHeight = 0;
    for (const ContactSheetTile& tile : tiles)
        if (hasPicture(tile.screenshot))
            pictureHeight = std::max(pictureHeight, heightOfThumbnail(tile.screenshot, thumbnailWidth));
    // With no screenshots at all, the picture area is three quarters of the width: 256 gives 192.
    if (pictureHeight == 0)
        pictureHeight = thumbnailWidth * 3 / 4;
    const int tileHeight = pictureHeight + layout.captionGap + layout.captionLines * line;
    const int count = static_cast<int>(tiles.size());
    // At least one column and at most one per tile. With no tiles the sheet is 8 + 1 * (256 + 8) =
    // 272 wide and only 8 high under the default layout.
    const int columns = std::max(1, std::min(layout.columns, count));
    // Rounds up: 7 tiles in 6 columns need 2 rows.
    const int rows = (count + columns - 1) / columns;

    RgbaImage sheet;
    sheet.width = layout.gap + columns * (thumbnailWidth + layout.gap);
    sheet.height = layout.gap + rows * (tileHeight + layout.gap);
    sheet.pixels.resize(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * 4u);
    fill(sheet, 0, 0, sheet.width, sheet.height, sheetBackground);
    for (int i = 0; i < count; ++i) {
        const ContactSheetTile& tile = tiles[static_cast<std::size_t>(i)];
        const int x = layout.gap + (i % columns) * (thumbnailWidth + layout.gap);
        const int y = layout.gap + (i / columns) * (tileHeight + layout.gap);
        if (hasPicture(tile.screenshot)) {
            paste(sheet, boxFilteredToWidth(tile.screenshot, thumbnailWidth), x, y, pictureHeight);
        } else {
            fill(sheet, x, y, thumbnailWidth, pictureHeight, statusBackground);
            const int pad = layout.statusPadding;
            // As many status lines as fit inside the padding, at least one; a 192-row box with
            // padding 6 and a 14-row line gives 180 / 14 = 12. Because line is at least 1 here, a
            // font without pixels does not divide by zero.
            const int statusLines = std::max(1, (pictureHeight - 2 * pad) / std::max(1, line));
            const std::vector<std::string> status = wrapText(font, tile.status.empty() ? "no screenshot" : tile.status,
                                                             thumbnailWidth - 2 * pad, statusLines);
            for (std::size_t k = 0; k < status.size(); ++k)
                drawText(sheet, font, x + pad, y + pad + static_cast<int>(k) * line, status[k], sheetText);
        }
        // The caption starts captionGap rows under the picture area and is cut to captionLines
        // lines.
        const std::vector<std::string> caption = wrapText(font, tile.name, thumbnailWidth, layout.captionLines);
        for (std::size_t k = 0; k < caption.size(); ++k)
            drawText(sheet, font, x, y + pictureHeight + layout.captionGap + static_cast<int>(k) * line, caption[k],
                     sheetText);
    }
    return sheet;
}
