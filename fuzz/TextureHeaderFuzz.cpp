// The texture header probe and the rule that refuses a file before DevIL
// decodes it: the bytes under a name of each kind of extension (one the
// probe reads, one DevIL reads without the probe, none), at a few budgets.

#include "FuzzSupport.h"
#include "assets/TextureHeaderProbe.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so that a read past its end is
    // caught by AddressSanitizer.
    const std::vector<std::uint8_t> bytes(data, data + size);
    static const char* const names[]
        = {"fuzz",     "fuzz.png", "fuzz.jpg", "fuzz.tga", "fuzz.bmp", "fuzz.pgm", "fuzz.tif",
           "fuzz.dds", "fuzz.pcx", "fuzz.sgi", "fuzz.ico", "fuzz.cur", "fuzz.gif", "fuzz.wal"};
    static const std::uint64_t budgets[] = {maxDecodedTextureBytes, std::uint64_t(16) << 20, 0};
    for (const char* name : names) {
        const ImageProbe probe = probeImage(name, size == 0 ? nullptr : bytes.data(), size);
        if (probe.header) {
            require(probe.header->width >= 0 && probe.header->height >= 0, "sides are not negative");
            require(probe.header->images >= 0, "an image count is not negative");
            require(probe.header->colourMapEntries >= 0 && probe.header->colourMapEntries <= 0xffffffffLL,
                    "a colour map has at most 2^32 - 1 entries");
            require(probe.header->longestTextLine >= 0 && std::uint64_t(probe.header->longestTextLine) <= size,
                    "a text line lies within the file");
            require(!probe.format.empty(), "a header has its format");
        }
        for (const std::uint64_t budget : budgets) {
            const std::optional<std::string> reason = textureRefusalReason(probe, budget);
            if (!reason) {
                require(probe.header.has_value(), "an unread header is refused");
                require(probe.unprobedExtension.empty(), "a file for a loader the probe does not cover is refused");
                require(probe.header->decodedBytes <= budget, "an accepted image fits the budget");
                require(probe.header->images <= maxTextureImages, "an accepted file has few enough images");
                require(probe.header->colourMapEntries <= maxTgaColourMapEntries,
                        "an accepted colour map is short enough");
                require(probe.header->longestTextLine <= maxPlainPnmLine, "an accepted text line is short enough");
            } else {
                require(!textureRefusalMessage("Textures/fuzz", *reason).empty(), "a refusal has its message");
            }
        }
    }
    return 0;
}
