#pragma once
// The scene texture's header, read before DevIL decodes the file. DevIL
// 1.7.8 trusts the sizes a header declares: a few hundred bytes claiming
// 65535 x 65535 pixels make it allocate gigabytes or crash. The probe reads
// the header through stb_image's info function; the rule that follows says
// whether the file may go on to DevIL. Neither needs OpenGL or DevIL.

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
    // The bytes the image takes decoded as 8-bit RGBA.
    std::uint64_t decodedBytes = 0;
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

// The decoded size a texture may have at most: what a 16384 x 16384 RGBA
// image takes.
constexpr std::uint64_t maxDecodedTextureBytes = std::uint64_t(16384) * 16384 * 4;

// The decoded size allowed on a machine with availableBytes of memory free
// (nothing: not known): maxDecodedTextureBytes, or a quarter of what is
// free when that is less, in whole MiB. DevIL's image, its RGBA
// conversion, the working copy and the scaled copy are alive together: a
// 4096 x 4096 16-bit RGBA PNG (64 MiB decoded) peaks at 261 MiB.
std::uint64_t decodedTextureBudget(std::optional<std::uint64_t> availableBytes);

// Why the probed file must not be decoded, worded to follow "refused: ";
// nothing when it may be. Refused: a header the probe could not read, a
// decoded size above decodedBudget (an image wider or taller than the
// driver's largest texture is still scaled down to it), or a TGA colour map
// longer than maxTgaColourMapEntries.
std::optional<std::string> textureRefusalReason(const std::optional<ImageHeader>& header, std::uint64_t decodedBudget);

// The line that names the refused file and the reason, without the closing
// line end.
std::string textureRefusalMessage(const std::string& path, const std::string& reason);
