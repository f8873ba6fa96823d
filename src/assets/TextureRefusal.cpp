// The rule that follows the probe: whether a probed file may go on to DevIL.

#include "assets/TextureHeaderProbe.h"

#include <algorithm>
#include <string>

namespace {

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

const char* const probedFormats = "PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PIC, PNM, TIFF, DDS, PCX, SGI, ICO or CUR";

} // namespace

std::uint64_t decodedTextureBudget(std::optional<std::uint64_t> availableBytes)
{
    constexpr std::uint64_t mebibyte = std::uint64_t(1) << 20;
    const std::uint64_t budget
        = availableBytes ? std::min(maxDecodedTextureBytes, *availableBytes / 4) : maxDecodedTextureBytes;
    return budget / mebibyte * mebibyte;
}

std::optional<std::string> textureRefusalReason(const ImageProbe& probe, std::uint64_t decodedBudget)
{
    if (!probe.unprobedExtension.empty())
        return "DevIL reads " + probe.unprobedExtension
               + " files with a loader whose header the probe does not read (it reads " + probedFormats + " files)";
    if (!probe.header) {
        if (!probe.format.empty())
            return "its header could not be read as the " + probe.format + " image its extension names";
        return std::string("its header could not be read as a ") + probedFormats + " image";
    }
    const ImageHeader& header = *probe.header;
    if (header.images > maxTextureImages)
        return "it holds " + std::to_string(header.images) + " images, more than the "
               + std::to_string(maxTextureImages) + " DevIL is given in one file";
    if (header.decodedBytes > decodedBudget)
        return "its header says " + sides(header.width, header.height) + " pixels"
               + (header.images > 1 ? " for the first of " + std::to_string(header.images) + " images" : "") + ", "
               + mebibytes(header.decodedBytes) + " MiB decoded, more than the " + mebibytes(decodedBudget)
               + " MiB a decoded texture may take";
    if (header.colourMapEntries > maxTgaColourMapEntries)
        return "its header declares a colour map of " + std::to_string(header.colourMapEntries)
               + " entries, more than the " + std::to_string(maxTgaColourMapEntries) + " DevIL reads safely";
    if (header.longestTextLine > maxPlainPnmLine)
        return "a line of its pixel values runs to " + std::to_string(header.longestTextLine)
               + " characters, more than the " + std::to_string(maxPlainPnmLine) + " a plain PNM line may have";
    return std::nullopt;
}

std::string textureRefusalMessage(const std::string& path, const std::string& reason)
{
    return "Texture '" + path + "' refused: " + reason + ".";
}
