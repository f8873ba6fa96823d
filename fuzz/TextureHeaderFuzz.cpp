// The texture header probe and the rule that refuses a file before DevIL
// decodes it, at a few decoded-size budgets.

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
    const std::optional<ImageHeader> header = probeImageHeader(size == 0 ? nullptr : bytes.data(), size);
    if (header) {
        require(header->width >= 0 && header->height >= 0, "sides are not negative");
        require(header->colourMapEntries >= 0 && header->colourMapEntries <= 65535,
                "a colour map has at most 65535 entries");
    }
    static const std::uint64_t budgets[] = {maxDecodedTextureBytes, std::uint64_t(16) << 20, 0};
    for (const std::uint64_t budget : budgets) {
        const std::optional<std::string> reason = textureRefusalReason(header, budget);
        if (!reason) {
            require(header.has_value(), "an unread header is refused");
            require(header->decodedBytes <= budget, "an accepted image fits the budget");
            require(header->colourMapEntries <= maxTgaColourMapEntries, "an accepted colour map is short enough");
        } else {
            require(!textureRefusalMessage("Textures/fuzz", *reason).empty(), "a refusal has its message");
        }
    }
    return 0;
}
