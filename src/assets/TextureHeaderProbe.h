#pragma once
// The scene texture's header, read before DevIL decodes the file. DevIL
// 1.7.8 trusts the sizes a header declares: a few hundred bytes claiming
// 65535 x 65535 pixels make it allocate gigabytes or crash. The probe reads
// the header through stb_image's info function; the rule that follows says
// whether the file may go on to DevIL. Neither needs OpenGL or DevIL: the
// driver's texture limit comes in as numbers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What a header declares.
struct ImageHeader {
    // Sides as written, without their sign: a bottom-up BMP stores a
    // negative height, which stb_image passes on unchanged.
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Entries of a TGA colour map, 0 for every other file. stb_image's
    // probe skips this field; DevIL allocates from it.
    std::int64_t colourMapEntries = 0;
};

// The most of a file's beginning probeImageHeader looks at. Every header it
// reads lies at the start of the file, a JPEG's frame header after the
// metadata segments (each at most 64 KiB), so this leaves ample room while
// bounding what a probe reads.
constexpr std::size_t imageHeaderProbeBytes = std::size_t(16) << 20;

// The header of the PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PIC or PNM image
// whose first bytes are given (bytes beyond imageHeaderProbeBytes are not
// looked at). Nothing when no such header is found, or when stb_image judges
// the sides too large to decode (for instance an RGB PNG of more than 2^28
// pixels).
std::optional<ImageHeader> probeImageHeader(const std::uint8_t* bytes, std::size_t size);

// The most colour-map entries a TGA may declare: DevIL 1.7.8 reads the
// count as a signed 16-bit number, and 32768 or more become a 4 GiB
// allocation.
constexpr std::int64_t maxTgaColourMapEntries = 32767;

// Why the probed file must not be decoded, worded to follow "refused: ";
// nothing when it may be. Refused: a header the probe could not read, more
// pixels than the driver's largest texture holds (an image within that
// many pixels but wider or taller than the limit is still scaled down to
// it), or a TGA colour map longer than maxTgaColourMapEntries.
std::optional<std::string> textureRefusalReason(const std::optional<ImageHeader>& header, int maxTextureWidth,
                                                int maxTextureHeight);

// The line that names the refused file and the reason, without the closing
// line end.
std::string textureRefusalMessage(const std::string& path, const std::string& reason);
