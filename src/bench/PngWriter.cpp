/*
 * Moves RGBA frames between memory and PNG files through DevIL, bottom row first on both sides.
 * Each call binds a DevIL image of its own and deletes it before returning, whether it worked or
 * not; a failure returns false with a reason that names DevIL's error code.
 */
#include "bench/PngWriter.h"

#include <IL/il.h>

#include <algorithm>

namespace {

void startDevIL()
{
    // A function-local static runs the lambda on the first call only, so ilInit and the overwrite
    // setting happen once per process however many frames pass through.
    static const bool initialised = [] {
        ilInit();
        ilEnable(IL_FILE_OVERWRITE);
        return true;
    }();
    (void)initialised;
}

} // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error)
{
    // Exactly four bytes per pixel: a 2x3 image needs 24; any other size, or a side of zero or
    // less, is refused before DevIL is touched.
    if (width <= 0 || height <= 0
        || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) {
        error = "no image to write to " + path;
        return false;
    }
    startDevIL();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // DevIL's default origin is the lower left, as glReadPixels delivers.
    bool written = ilTexImage(static_cast<ILuint>(width), static_cast<ILuint>(height), 1, 4, IL_RGBA, IL_UNSIGNED_BYTE,
                              const_cast<std::uint8_t*>(rgba.data()))
                   == IL_TRUE;
    if (written)
        written = ilSave(IL_PNG, path.c_str()) == IL_TRUE;
    if (!written)
        error = "DevIL could not write " + path + " (error " + std::to_string(ilGetError()) + ")";
    ilDeleteImages(1, &image);
    return written;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba, std::string& error)
{
    startDevIL();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // The conversion gives four 8-bit channels whatever the file holds, so the copy below can take
    // width * 4 bytes per row.
    const bool read = ilLoad(IL_PNG, path.c_str()) == IL_TRUE && ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE;
    if (read) {
        width = ilGetInteger(IL_IMAGE_WIDTH);
        height = ilGetInteger(IL_IMAGE_HEIGHT);
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
        // Rows then swap in pairs, row r with height - 1 - r for r below height / 2: with height
        // 5, rows 0 and 4 and rows 1 and 3 trade places and row 2 stays.
        rgba.assign(ilGetData(), ilGetData() + rowBytes * static_cast<std::size_t>(height));
        // DevIL keeps a PNG's rows in the file's order, top first.
        if (ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_UPPER_LEFT)
            for (int row = 0; row < height / 2; ++row)
                std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * row),
                                 rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * (row + 1)),
                                 rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * (height - 1 - row)));
    } else {
        error = "DevIL could not read " + path + " (error " + std::to_string(ilGetError()) + ")";
    }
    ilDeleteImages(1, &image);
    return read;
}
