#include "assets/TextureHeaderProbe.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Byte 1 of a TGA header is its colour-map type, 1 when a map is present;
// none of the other formats stb_image probes has a 1 there (their
// signatures fill it), so the field is read only for TGA files.
std::int64_t tgaColourMapEntries(const std::uint8_t* bytes, std::size_t size)
{
    constexpr std::size_t tgaHeaderSize = 18;
    if (size < tgaHeaderSize || bytes[1] != 1)
        return 0;
    return std::int64_t(bytes[5]) | std::int64_t(bytes[6]) << 8;
}

std::string sides(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

std::optional<ImageHeader> probeImageHeader(const std::uint8_t* bytes, std::size_t size)
{
    const int length = static_cast<int>(std::min(size, imageHeaderProbeBytes));
    int width = 0;
    int height = 0;
    int components = 0;
    if (bytes == nullptr || stbi_info_from_memory(bytes, length, &width, &height, &components) == 0)
        return std::nullopt;
    ImageHeader header;
    header.width = std::llabs(width);
    header.height = std::llabs(height);
    header.colourMapEntries = tgaColourMapEntries(bytes, std::size_t(length));
    return header;
}

std::optional<std::string> textureRefusalReason(const std::optional<ImageHeader>& header, int maxTextureWidth,
                                                int maxTextureHeight)
{
    if (!header)
        return std::string("its header could not be read as a PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PIC or PNM image "
                           "of a size that can be decoded");
    if (header->width * header->height > std::int64_t(maxTextureWidth) * std::int64_t(maxTextureHeight))
        return "its header says " + sides(header->width, header->height)
               + " pixels, more than the driver's largest texture of " + sides(maxTextureWidth, maxTextureHeight)
               + " holds";
    if (header->colourMapEntries > maxTgaColourMapEntries)
        return "its header declares a colour map of " + std::to_string(header->colourMapEntries)
               + " entries, more than the " + std::to_string(maxTgaColourMapEntries) + " DevIL reads safely";
    return std::nullopt;
}

std::string textureRefusalMessage(const std::string& path, const std::string& reason)
{
    return "Texture '" + path + "' refused: " + reason + ".";
}
