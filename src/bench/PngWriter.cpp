#include "bench/PngWriter.h"

#include <IL/il.h>

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error)
{
    if (width <= 0 || height <= 0
        || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) {
        error = "no image to write to " + path;
        return false;
    }
    static const bool initialised = [] {
        ilInit();
        ilEnable(IL_FILE_OVERWRITE);
        return true;
    }();
    (void)initialised;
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
