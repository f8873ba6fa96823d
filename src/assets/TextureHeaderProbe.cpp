#include "assets/TextureHeaderProbe.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Sizes multiply without wrapping: a header may declare anything.
std::uint64_t times(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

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

// Whole MiB, rounded up so that a size just above the budget never reads
// as equal to it.
std::string mebibytes(std::uint64_t bytes)
{
    constexpr std::uint64_t mebibyte = std::uint64_t(1) << 20;
    return std::to_string(bytes / mebibyte + (bytes % mebibyte != 0 ? 1 : 0));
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
    header.decodedBytes = times(times(std::uint64_t(header.width), std::uint64_t(header.height)), 4);
    header.colourMapEntries = tgaColourMapEntries(bytes, std::size_t(length));
    return header;
}

std::uint64_t decodedTextureBudget(std::optional<std::uint64_t> availableBytes)
{
    constexpr std::uint64_t mebibyte = std::uint64_t(1) << 20;
    const std::uint64_t budget
        = availableBytes ? std::min(maxDecodedTextureBytes, *availableBytes / 4) : maxDecodedTextureBytes;
    return budget / mebibyte * mebibyte;
}

std::optional<std::string> textureRefusalReason(const std::optional<ImageHeader>& header, std::uint64_t decodedBudget)
{
    if (!header)
        return std::string("its header could not be read as a PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PIC or PNM image "
                           "of a size that can be decoded");
    if (header->decodedBytes > decodedBudget)
        return "its header says " + sides(header->width, header->height) + " pixels, " + mebibytes(header->decodedBytes)
               + " MiB decoded, more than the " + mebibytes(decodedBudget) + " MiB a decoded texture may take";
    if (header->colourMapEntries > maxTgaColourMapEntries)
        return "its header declares a colour map of " + std::to_string(header->colourMapEntries)
               + " entries, more than the " + std::to_string(maxTgaColourMapEntries) + " DevIL reads safely";
    return std::nullopt;
}

std::string textureRefusalMessage(const std::string& path, const std::string& reason)
{
    return "Texture '" + path + "' refused: " + reason + ".";
}
