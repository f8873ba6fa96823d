#pragma once
// The scene texture's header, read before DevIL decodes the file. DevIL
// 1.7.8 trusts the sizes a header declares: a few hundred bytes claiming
// 65535 x 65535 pixels make it allocate gigabytes or crash. The probe reads
// the header of the format DevIL will read the file as; the rule that
// follows says whether the file may go on to DevIL. Neither needs OpenGL or
// DevIL.
//
// DevIL picks its loader by the file's extension, and by the content only
// for an extension it does not know. The probe does the same, so bytes that
// pass as a small PNG cannot reach DevIL's WAL or CUT loader (which would
// read a huge size from the same bytes) under another name. The scene
// texture is read once: DevIL is then handed the bytes the probe read,
// with the loader of the format it read them as.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What a header declares.
struct ImageHeader {
    // The first image's sides, without their sign: a bottom-up BMP stores a
    // negative height.
    std::int64_t width = 0;
    std::int64_t height = 0;
    // The images DevIL decodes from the file: a TIFF's directories, an
    // ICO's icons, a cube map's faces; 1 for every other file.
    std::int64_t images = 1;
    // The bytes all of them take decoded as 8-bit RGBA, a DDS's depth
    // slices and mipmap levels included, plus the compressed block a DDS
    // header announces (DevIL allocates it at the declared size).
    std::uint64_t decodedBytes = 0;
    // Entries of a TGA colour map or of a BMP's colour table (8 bits or
    // fewer per pixel): DevIL allocates from both. 0 for every other file.
    std::int64_t colourMapEntries = 0;
    // The longest line of a plain (text) PNM's pixel values, line end not
    // counted; 0 for every other file.
    std::int64_t longestTextLine = 0;
};

// What the probe made of a file.
struct ImageProbe {
    // The header, when one was read.
    std::optional<ImageHeader> header;
    // The format the header was read as ("PNG", "TIFF", ...); without a
    // header, the one the extension names, or empty when the extension is
    // not DevIL's and no format's header was found in the content.
    std::string format;
    // The extension (".wal"), when DevIL reads files of that extension with
    // a loader whose header the probe does not read.
    std::string unprobedExtension;
};

// Reads up to count bytes of the probed file from offset into out; returns
// how many it read, fewer only where the file ends.
using ImageFileReader = std::function<std::size_t(std::uint64_t offset, std::uint8_t* out, std::size_t count)>;

// The most of a file's beginning the probe hands to stb_image (JPEG, GIF,
// PSD, HDR and PIC headers) and reads a PNM header from: a JPEG's frame
// header follows its metadata segments, each at most 64 KiB, so this leaves
// ample room while bounding what a probe reads.
constexpr std::size_t imageHeaderProbeBytes = std::size_t(16) << 20;

// The headers read: PNG, TGA, BMP (RLE-compressed too), PNM (binary and
// plain), DDS, PCX, SGI and ICO/CUR by the probe itself, TIFF (classic and
// BigTIFF, every directory) through libtiff (TiffDirectoryWalk.h), JPEG,
// GIF, PSD, HDR and PIC through stb_image's info function. fileName only
// gives the extension. The TIFF and ICO readers read the directories where
// they lie; a plain PNM is read to its end for its line lengths. A TIFF
// needs the file's length, which a reader does not give: it is found with
// reads of single bytes.
ImageProbe probeImage(const std::string& fileName, const ImageFileReader& read);

// The same over a whole file held in memory, the way the scene texture is
// probed (decodeSceneTexture).
ImageProbe probeImage(const std::string& fileName, const std::uint8_t* bytes, std::size_t size);

// The decoded size a texture may have at most: what a 16384 x 16384 RGBA
// image takes.
constexpr std::uint64_t maxDecodedTextureBytes = std::uint64_t(16384) * 16384 * 4;

// The decoded size allowed on a machine with availableBytes of memory free
// (nothing: not known): maxDecodedTextureBytes, or a quarter of what is
// free when that is less, in whole MiB. DevIL's image, its RGBA
// conversion, the working copy and the scaled copy are alive together: a
// 4096 x 4096 16-bit RGBA PNG (64 MiB decoded) peaks at 261 MiB.
std::uint64_t decodedTextureBudget(std::optional<std::uint64_t> availableBytes);

// The most colour-map entries a TGA or BMP may declare: DevIL 1.7.8 reads a
// TGA's count as a signed 16-bit number, and 32768 or more become a 4 GiB
// allocation; a BMP's 32-bit count is allocated as declared.
constexpr std::int64_t maxTgaColourMapEntries = 32767;

// The most images DevIL is given in one file: it chains a TIFF's
// directories in quadratic time (1000 of them take seconds).
constexpr std::int64_t maxTextureImages = 256;

// The longest line of pixel values a plain PNM may have. The format allows
// 70 characters; DevIL reads lines into a 180-byte buffer and corrupts its
// heap on longer ones.
constexpr std::int64_t maxPlainPnmLine = 70;

// Why the probed file must not be decoded, worded to follow "refused: ";
// nothing when it may be. Refused: a file whose extension DevIL reads with
// a loader the probe does not cover; a header the probe could not read; more
// than maxTextureImages images; a decoded size above decodedBudget (an
// image wider or taller than the driver's largest texture is still scaled
// down to it); a colour map longer than maxTgaColourMapEntries; a plain PNM
// line longer than maxPlainPnmLine.
std::optional<std::string> textureRefusalReason(const ImageProbe& probe, std::uint64_t decodedBudget);

// The line that names the refused file and the reason, without the closing
// line end.
std::string textureRefusalMessage(const std::string& path, const std::string& reason);
