/*
 * Estimates, from an image file's header alone, what decoding it as a texture would cost: its
 * sides, decoded RGBA bytes, image count, colour map entries and longest text line. Each format
 * has a reader that checks its signature or header through FileBytes and returns nothing when the
 * bytes do not fit. probeFile picks the reader by the file name's extension, using a table of the
 * extensions DevIL loads by. When no extension matches, it runs every reader and merges what the
 * matching ones report. The two probeImage overloads wrap a caller's reader or an in-memory buffer
 * in FileBytes and hand it to probeFile.
 */
#include "assets/TextureHeaderProbe.h"

#include "assets/FileBytes.h"
#include "assets/TiffDirectoryWalk.h"

#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Sizes multiply and add without wrapping: a header may declare anything.
std::uint64_t times(std::uint64_t a, std::uint64_t b)
{
    // Saturates: a product that does not fit 64 bits becomes UINT64_MAX instead of wrapping, and
    // plus does the same for sums, so an absurd header reads as the largest size.
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

std::uint64_t plus(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

std::uint64_t rgbaBytes(std::uint64_t width, std::uint64_t height, std::uint64_t depth = 1)
{
    // Four bytes per pixel over every pixel of every slice: 640 by 480 gives 640 · 480 · 1 · 4 =
    // 1,228,800.
    return times(times(times(width, height), depth), 4);
}

std::int64_t asSide(std::uint64_t side)
{
    // Clamps a side to the signed range of ImageHeader's sides; 32-bit sides never come near it.
    return static_cast<std::int64_t>(std::min<std::uint64_t>(side, INT64_MAX));
}

ImageHeader singleImage(std::uint64_t width, std::uint64_t height)
{
    // One image with both sides and its RGBA size; the remaining fields stay as ImageHeader
    // initialises them.
    ImageHeader header;
    header.width = asSide(width);
    header.height = asSide(height);
    header.decodedBytes = rgbaBytes(width, height);
    return header;
}

std::uint32_t le16(const std::uint8_t* p)
{
    // Little-endian: bytes 0x34, 0x12 give 0x1234; le32 joins two such halves, the first one low.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

std::uint32_t le32(const std::uint8_t* p)
{
    return le16(p) | le16(p + 2) << 16;
}

std::uint32_t be16(const std::uint8_t* p)
{
    // Big-endian: bytes 0x12, 0x34 give 0x1234; be32 joins two such halves, the first one high.
    return std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]);
}

std::uint32_t be32(const std::uint8_t* p)
{
    return be16(p) << 16 | be16(p + 2);
}

bool startsWith(const std::vector<std::uint8_t>& bytes, const char* prefix, std::size_t length)
{
    // A buffer shorter than the prefix is false rather than compared past its end.
    return bytes.size() >= length && std::memcmp(bytes.data(), prefix, length) == 0;
}

std::optional<ImageHeader> readPngAt(const FileBytes& file, std::uint64_t offset)
{
    // Needs 24 bytes: the signature, the first chunk's length and type, then width and height as
    // big-endian words at 16 and 20. The offset lets readIco find a PNG inside an icon.
    const auto bytes = file.exactly(offset, 24);
    if (!bytes || !startsWith(*bytes, "\x89PNG\r\n\x1a\n", 8) || std::memcmp(bytes->data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const std::uint32_t width = be32(bytes->data() + 16);
    const std::uint32_t height = be32(bytes->data() + 20);
    if (width == 0 || height == 0)
        return std::nullopt;
    return singleImage(width, height);
}

std::optional<ImageHeader> readPng(const FileBytes& file)
{
    return readPngAt(file, 0);
}

// JPEG, GIF, PSD, HDR and PIC through stb_image, once the format's own
// signature is there: stb_image tries every format, and the one asked for
// must be the one it reads.
std::optional<ImageHeader> readThroughStb(const FileBytes& file, bool (*signature)(const std::vector<std::uint8_t>&))
{
    // Only the leading bytes FileBytes holds go to stb_image, which reports sides without decoding
    // pixels; the component count is dropped, since the size always assumes four bytes per pixel.
    const std::vector<std::uint8_t>& start = file.start();
    if (!signature(start))
        return std::nullopt;
    int width = 0;
    int height = 0;
    int components = 0;
    if (stbi_info_from_memory(start.data(), static_cast<int>(start.size()), &width, &height, &components) == 0)
        return std::nullopt;
    // The sides come back as int, and only their magnitudes are kept.
    return singleImage(std::uint64_t(std::llabs(width)), std::uint64_t(std::llabs(height)));
}

bool jpegSignature(const std::vector<std::uint8_t>& bytes)
{
    return startsWith(bytes, "\xff\xd8", 2);
}

bool gifSignature(const std::vector<std::uint8_t>& bytes)
{
    return startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6);
}

bool psdSignature(const std::vector<std::uint8_t>& bytes)
{
    return startsWith(bytes, "8BPS", 4);
}

bool hdrSignature(const std::vector<std::uint8_t>& bytes)
{
    return startsWith(bytes, "#?RADIANCE\n", 11) || startsWith(bytes, "#?RGBE\n", 7);
}

bool picSignature(const std::vector<std::uint8_t>& bytes)
{
    return startsWith(bytes, "\x53\x80\xf6\x34", 4);
}

std::optional<ImageHeader> readJpeg(const FileBytes& file)
{
    return readThroughStb(file, jpegSignature);
}

std::optional<ImageHeader> readGif(const FileBytes& file)
{
    return readThroughStb(file, gifSignature);
}

std::optional<ImageHeader> readPsd(const FileBytes& file)
{
    return readThroughStb(file, psdSignature);
}

std::optional<ImageHeader> readHdr(const FileBytes& file)
{
    return readThroughStb(file, hdrSignature);
}

std::optional<ImageHeader> readPic(const FileBytes& file)
{
    return readThroughStb(file, picSignature);
}

// A TGA has no signature: its 18-byte header must hold a known image type
// and pixel size. The colour map's length is read whenever its type says a
// map is present, as DevIL reads it.
std::optional<ImageHeader> readTga(const FileBytes& file)
{
    // Layout: colour map type at byte 1, image type at 2, map length at 5, width and height at 12
    // and 14, and pixel depth at 16, all little-endian.
    const auto bytes = file.exactly(0, 18);
    if (!bytes)
        return std::nullopt;
    const std::uint8_t* b = bytes->data();
    const int colourMapType = b[1];
    const int imageType = b[2];
    const int pixelBits = b[16];
    const bool knownType
        = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 || imageType == 11;
    const bool knownBits = pixelBits == 8 || pixelBits == 15 || pixelBits == 16 || pixelBits == 24 || pixelBits == 32;
    const std::uint32_t width = le16(b + 12);
    const std::uint32_t height = le16(b + 14);
    // With no signature, every check must pass: a map type above 1, an unlisted type or depth, or
    // a zero side means this is not a TGA.
    if (colourMapType > 1 || !knownType || !knownBits || width == 0 || height == 0)
        return std::nullopt;
    ImageHeader header = singleImage(width, height);
    header.colourMapEntries = colourMapType == 1 ? le16(b + 5) : 0;
    return header;
}

// Any compression, RLE included: the sides are in the info header. An
// OS/2 core header holds 16-bit sides; every later one 32-bit signed sides
// and the colour count DevIL allocates a table for at 8 bits or fewer.
std::optional<ImageHeader> readBmp(const FileBytes& file)
{
    // Two views of the start: 26 bytes suffice for the file header plus an OS/2 core header, and
    // 54 for an info header of 40 bytes or more, so a file shorter than 54 can still be a core
    // BMP.
    const auto bytes = file.exactly(0, 14 + 40);
    const auto core = file.exactly(0, 14 + 12);
    if (!core || !startsWith(*core, "BM", 2))
        return std::nullopt;
    const std::uint32_t infoSize = le32(core->data() + 14);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::int64_t colours = 0;
    // The info header's first word is its own size and tells the layouts apart. Any other size, or
    // a large header in a file too short for it, is rejected.
    if (infoSize == 12) {
        width = le16(core->data() + 18);
        height = le16(core->data() + 20);
    } else if (infoSize >= 40 && bytes) {
        const std::uint8_t* info = bytes->data() + 14;
        // Sides are signed, so a negative one counts by its magnitude: -480 gives 480.
        width = std::uint64_t(std::llabs(static_cast<std::int32_t>(le32(info + 4))));
        height = std::uint64_t(std::llabs(static_cast<std::int32_t>(le32(info + 8))));
        // Bits per pixel sit at 14 within the info header; at 8 or fewer, the colour count at 32
        // is reported, even when it is 0.
        if (le16(info + 14) <= 8)
            colours = le32(info + 32);
    } else {
        return std::nullopt;
    }
    if (width == 0 || height == 0)
        return std::nullopt;
    ImageHeader header = singleImage(width, height);
    header.colourMapEntries = colours;
    return header;
}

// The longest line from offset to the file's end, a line end ("\n", or
// "\r\n") not counted.
std::int64_t longestLineFrom(const FileBytes& file, std::uint64_t offset)
{
    // Reads 64 KiB at a time, so a large text image is never held whole.
    constexpr std::size_t step = std::size_t(64) << 10;
    std::int64_t longest = 0;
    std::int64_t current = 0;
    bool carriageReturn = false;
    for (;;) {
        const std::vector<std::uint8_t> chunk = file.upTo(offset, step);
        for (const std::uint8_t c : chunk) {
            if (c == '\n') {
                // A line feed ends the line, and a carriage return just before it is not counted:
                // "ab\r\ncde" gives 2 for the first line and 3 for the last.
                longest = std::max(longest, current - (carriageReturn ? 1 : 0));
                current = 0;
            } else {
                ++current;
            }
            // Only the previous byte is remembered, so a lone CR inside a line counts as an
            // ordinary character.
            carriageReturn = c == '\r';
        }
        offset += chunk.size();
        // A chunk shorter than the step ends the walk.
        if (chunk.size() < step)
            break;
    }
    // The last line counts even without a line end.
    return std::max(longest, current);
}

// "P1" to "P6": the sides (and the largest value, except for bitmaps) as
// decimal numbers between whitespace and "#" comments. A plain file's
// pixel lines are measured too.
std::optional<ImageHeader> readPnm(const FileBytes& file)
{
    const std::vector<std::uint8_t>& start = file.start();
    // "P" and a digit from 1 to 6: kinds 1 to 3 are plain text and 4 to 6 binary, with 1 and 4
    // being bitmaps, which have no largest value.
    if (start.size() < 2 || start[0] != 'P' || start[1] < '1' || start[1] > '6')
        return std::nullopt;
    const int kind = start[1] - '0';
    std::size_t at = 2;
    // Skips whitespace and comments running to a line end, then reads digits up to the first
    // non-digit, which it leaves unread. No digits, or more than 10, yield nothing, so a value
    // stays below 10^10. "P3 2 1 255" gives 2, 1 and 255.
    const auto number = [&]() -> std::optional<std::uint64_t> {
        for (;;) {
            while (at < start.size() && std::isspace(start[at]))
                ++at;
            if (at < start.size() && start[at] == '#') {
                while (at < start.size() && start[at] != '\n' && start[at] != '\r')
                    ++at;
                continue;
            }
            break;
        }
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (at < start.size() && std::isdigit(start[at])) {
            if (++digits > 10)
                return std::nullopt;
            value = value * 10 + std::uint64_t(start[at++] - '0');
        }
        if (digits == 0)
            return std::nullopt;
        return value;
    };
    const auto width = number();
    const auto height = number();
    if (!width || !height || *width == 0 || *height == 0)
        return std::nullopt;
    if (kind != 1 && kind != 4) {
        const auto maximum = number();
        if (!maximum || *maximum == 0 || *maximum > 65535)
            return std::nullopt;
    }
    ImageHeader header = singleImage(*width, *height);
    // Plain kinds are measured from just after the last header number read, so the rest of that
    // header line counts as a line too.
    if (kind <= 3)
        header.longestTextLine = longestLineFrom(file, at);
    return header;
}

std::optional<ImageHeader> readTiff(const FileBytes& file)
{
    // Delegated to the TIFF directory walk, which gets the reader and the file's size.
    return readTiffDirectories(file.reader(), file.size());
}

// The 124-byte header after "DDS ": the sides, the compressed block's
// size, the depth of a volume texture, the mipmap count and the cube-map
// flag. Every level of every face and slice counts.
std::optional<ImageHeader> readDds(const FileBytes& file)
{
    // 128 bytes: the signature and the header. Height comes before width, at 12 and 16.
    const auto bytes = file.exactly(0, 128);
    if (!bytes || !startsWith(*bytes, "DDS ", 4))
        return std::nullopt;
    const std::uint8_t* b = bytes->data();
    const std::uint32_t flags = le32(b + 8);
    const std::uint64_t height = le32(b + 12);
    const std::uint64_t width = le32(b + 16);
    const std::uint32_t linearSize = le32(b + 20);
    const std::uint32_t declaredDepth = le32(b + 24);
    const std::uint32_t mipmaps = le32(b + 28);
    const std::uint32_t pixelFormatFlags = le32(b + 80);
    const std::uint32_t caps2 = le32(b + 112);
    if (width == 0 || height == 0)
        return std::nullopt;
    constexpr std::uint32_t depthFlag = 0x800000;
    constexpr std::uint32_t volumeCaps = 0x200000;
    constexpr std::uint32_t cubeMapCaps = 0x200;
    constexpr std::uint32_t fourCcFlag = 0x4;
    // Depth counts only when the depth flag or the volume capability is set, and a declared 0 then
    // counts as 1.
    const std::uint64_t depth
        = (flags & depthFlag) != 0 || (caps2 & volumeCaps) != 0 ? std::max<std::uint64_t>(declaredDepth, 1) : 1;
    const std::uint64_t faces = (caps2 & cubeMapCaps) != 0 ? 6 : 1;

    std::uint64_t faceBytes = 0;
    std::uint64_t levelWidth = width;
    std::uint64_t levelHeight = height;
    std::uint64_t levelDepth = depth;
    // Each level halves every side down to 1, and the loop stops at 1 by 1 by 1 whatever count the
    // header declares; a count of 0 still counts the base level. A 4 by 2 texture with 3 levels
    // gives 32 + 8 + 4 = 44 bytes per face.
    for (std::uint32_t level = 0; level < std::max<std::uint32_t>(mipmaps, 1); ++level) {
        faceBytes = plus(faceBytes, rgbaBytes(levelWidth, levelHeight, levelDepth));
        if (levelWidth == 1 && levelHeight == 1 && levelDepth == 1)
            break;
        levelWidth = std::max<std::uint64_t>(levelWidth / 2, 1);
        levelHeight = std::max<std::uint64_t>(levelHeight / 2, 1);
        levelDepth = std::max<std::uint64_t>(levelDepth / 2, 1);
    }
    ImageHeader header;
    header.width = asSide(width);
    header.height = asSide(height);
    header.images = std::int64_t(faces);
    // A cube map has six faces, each with the whole mip chain.
    header.decodedBytes = times(faceBytes, faces);
    // With a FourCC format, the header's compressed block size is added on top of the RGBA
    // estimate.
    if ((pixelFormatFlags & fourCcFlag) != 0)
        header.decodedBytes = plus(header.decodedBytes, linearSize);
    return header;
}

// Manufacturer byte 10, then the window's inclusive corners.
std::optional<ImageHeader> readPcx(const FileBytes& file)
{
    const auto bytes = file.exactly(0, 128);
    // Only the first byte marks a PCX, so the window corners must also be in order.
    if (!bytes || (*bytes)[0] != 0x0a)
        return std::nullopt;
    const std::uint8_t* b = bytes->data();
    const std::uint32_t xMin = le16(b + 4);
    const std::uint32_t yMin = le16(b + 6);
    const std::uint32_t xMax = le16(b + 8);
    const std::uint32_t yMax = le16(b + 10);
    if (xMax < xMin || yMax < yMin)
        return std::nullopt;
    // The corners are inclusive, so 0 to 639 gives a side of 640.
    return singleImage(xMax - xMin + 1, yMax - yMin + 1);
}

// Magic 474, then big-endian sides; a one-dimensional image may leave its
// height 0.
std::optional<ImageHeader> readSgi(const FileBytes& file)
{
    const auto bytes = file.exactly(0, 12);
    // Sides are big-endian at 6 and 8; a zero width rejects the file, while a zero height counts
    // as 1.
    if (!bytes || be16(bytes->data()) != 474)
        return std::nullopt;
    const std::uint32_t width = be16(bytes->data() + 6);
    const std::uint32_t height = std::max<std::uint32_t>(be16(bytes->data() + 8), 1);
    if (width == 0)
        return std::nullopt;
    return singleImage(width, height);
}

// The directory lists the icons; DevIL decodes each one at the size its own
// header gives: a PNG's, or the bitmap info header's (whose height counts
// the AND mask too, so half of it is the icon's).
std::optional<ImageHeader> readIco(const FileBytes& file)
{
    const auto start = file.exactly(0, 6);
    if (!start)
        return std::nullopt;
    const std::uint8_t* b = start->data();
    const std::uint32_t type = le16(b + 2);
    const std::uint32_t count = le16(b + 4);
    // The reserved word must be 0, the type 1 or 2, and the count at least one; otherwise this is
    // not an icon.
    if (le16(b) != 0 || (type != 1 && type != 2) || count == 0)
        return std::nullopt;
    ImageHeader header;
    header.images = count;
    // Beyond maxTextureImages the directory is never read: only the count comes back, with no
    // sides or size.
    if (count > maxTextureImages)
        return header;
    // Each directory entry is 16 bytes, with the image's offset at 12 within it.
    const auto directory = file.exactly(6, std::size_t(count) * 16);
    if (!directory)
        return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t offset = le32(directory->data() + i * 16 + 12);
        // An icon that is neither a PNG nor a bitmap with an info header of at least 40 bytes, or
        // that has a zero side, rejects the whole file.
        std::optional<ImageHeader> icon = readPngAt(file, offset);
        if (!icon) {
            const auto info = file.exactly(offset, 16);
            if (!info || le32(info->data()) < 40)
                return std::nullopt;
            const std::uint64_t width = std::uint64_t(std::llabs(static_cast<std::int32_t>(le32(info->data() + 4))));
            const std::uint64_t height
                = (std::uint64_t(std::llabs(static_cast<std::int32_t>(le32(info->data() + 8)))) + 1) / 2;
            if (width == 0 || height == 0)
                return std::nullopt;
            icon = singleImage(width, height);
        }
        // The first icon's sides stand for the file, while the sizes of all icons add up.
        if (i == 0) {
            header.width = icon->width;
            header.height = icon->height;
        }
        header.decodedBytes = plus(header.decodedBytes, icon->decodedBytes);
    }
    return header;
}

using HeaderReader = std::optional<ImageHeader> (*)(const FileBytes&);

struct Format {
    const char* name;
    HeaderReader read;
};

constexpr Format png{"PNG", readPng};
constexpr Format jpeg{"JPEG", readJpeg};
constexpr Format tga{"TGA", readTga};
constexpr Format bmp{"BMP", readBmp};
constexpr Format gif{"GIF", readGif};
constexpr Format psd{"PSD", readPsd};
constexpr Format hdr{"HDR", readHdr};
constexpr Format pic{"PIC", readPic};
constexpr Format pnm{"PNM", readPnm};
constexpr Format tiff{"TIFF", readTiff};
constexpr Format dds{"DDS", readDds};
constexpr Format pcx{"PCX", readPcx};
constexpr Format sgi{"SGI", readSgi};
constexpr Format ico{"ICO", readIco};
// CUR shares the ICO reader but is absent from everyFormat, so content probing reports any icon as
// ICO.
constexpr Format cur{"CUR", readIco};

constexpr const Format* everyFormat[]
    = {&png, &jpeg, &tga, &bmp, &gif, &psd, &hdr, &pic, &pnm, &tiff, &dds, &pcx, &sgi, &ico};

struct Extension {
    const char* extension;
    const Format* format; // null: a DevIL loader the probe does not cover
};

// The extensions DevIL 1.7.8 picks a loader by (tried one by one with a
// PNG under each name: these are the ones it did not load as a PNG).
constexpr Extension devilExtensions[] = {
    {"png", &png},    {"jpg", &jpeg},   {"jpe", &jpeg},    {"jpeg", &jpeg},      {"jif", &jpeg},     {"jfif", &jpeg},
    {"tga", &tga},    {"vda", &tga},    {"icb", &tga},     {"vst", &tga},        {"bmp", &bmp},      {"dib", &bmp},
    {"gif", &gif},    {"psd", &psd},    {"pdd", &psd},     {"hdr", &hdr},        {"pic", &pic},      {"pbm", &pnm},
    {"pgm", &pnm},    {"ppm", &pnm},    {"pnm", &pnm},     {"tif", &tiff},       {"tiff", &tiff},    {"dds", &dds},
    {"pcx", &pcx},    {"sgi", &sgi},    {"bw", &sgi},      {"rgb", &sgi},        {"rgba", &sgi},     {"ico", &ico},
    {"cur", &cur},    {"cut", nullptr}, {"iff", nullptr},  {"ilbm", nullptr},    {"lbm", nullptr},   {"pcd", nullptr},
    {"mdl", nullptr}, {"wal", nullptr}, {"lif", nullptr},  {"dcx", nullptr},     {"psp", nullptr},   {"pix", nullptr},
    {"pxr", nullptr}, {"xpm", nullptr}, {"icns", nullptr}, {"vtf", nullptr},     {"wbmp", nullptr},  {"sun", nullptr},
    {"ras", nullptr}, {"rs", nullptr},  {"im1", nullptr},  {"im8", nullptr},     {"im24", nullptr},  {"im32", nullptr},
    {"tpl", nullptr}, {"fit", nullptr}, {"fits", nullptr}, {"dcm", nullptr},     {"dicom", nullptr}, {"iwi", nullptr},
    {"blp", nullptr}, {"ftx", nullptr}, {"rot", nullptr},  {"texture", nullptr}, {"utx", nullptr},   {"mp3", nullptr},
    {"dpx", nullptr},
};

// DevIL's own rule: what follows the path's last dot, in any case.
std::string extensionOf(const std::string& fileName)
{
    // Everything after the last dot, lowercased: "Photo.TAR.PNG" gives "png". A name with no dot
    // gives an empty extension, and a dot only in a directory name gives a string with a slash;
    // neither matches an entry.
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return "";
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

namespace {

ImageProbe probeFile(const std::string& fileName, const FileBytes& file)
{
    const std::string extension = extensionOf(fileName);
    ImageProbe probe;
    // The first matching entry decides. A covered format is read only by its own reader, even if
    // the bytes are another format. An uncovered one yields no header, only the extension with its
    // dot.
    for (const Extension& known : devilExtensions) {
        if (extension != known.extension)
            continue;
        if (known.format == nullptr) {
            probe.unprobedExtension = "." + extension;
        } else {
            probe.format = known.format->name;
            probe.header = known.format->read(file);
        }
        return probe;
    }
    // DevIL goes by the content: of every format whose header the bytes
    // hold (a TGA, a PCX and an ICO have weak signatures or none, so one
    // file may pass for several), the largest decoded size counts, and the
    // longest colour map and text line.
    std::int64_t colourMapEntries = 0;
    std::int64_t longestTextLine = 0;
    std::int64_t images = 1;
    // Every reader runs, and the maxima take in the formats that lose the size comparison too.
    for (const Format* format : everyFormat) {
        const std::optional<ImageHeader> header = format->read(file);
        if (!header)
            continue;
        colourMapEntries = std::max(colourMapEntries, header->colourMapEntries);
        longestTextLine = std::max(longestTextLine, header->longestTextLine);
        images = std::max(images, header->images);
        // Only a strictly larger size replaces, so on a tie the format earlier in everyFormat
        // stays.
        if (!probe.header || header->decodedBytes > probe.header->decodedBytes) {
            probe.header = header;
            probe.format = format->name;
        }
    }
    // The chosen header carries the merged maxima; images start from 1, so the merged count is
    // never below one.
    if (probe.header) {
        probe.header->colourMapEntries = colourMapEntries;
        probe.header->longestTextLine = longestTextLine;
        probe.header->images = images;
    }
    return probe;
}

} // namespace

ImageProbe probeImage(const std::string& fileName, const ImageFileReader& read)
{
    // The caller's reader is passed with no size.
    return probeFile(fileName, FileBytes(read, std::nullopt));
}

ImageProbe probeImage(const std::string& fileName, const std::uint8_t* bytes, std::size_t size)
{
    // Copies at most what lies between offset and the end; a read at or past the end, or from a
    // null buffer, returns 0 bytes.
    const ImageFileReader read = [bytes, size](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        if (bytes == nullptr || offset >= size)
            return std::size_t(0);
        const std::size_t n = std::min<std::uint64_t>(count, size - offset);
        std::memcpy(out, bytes + offset, n);
        return n;
    };
    // A null buffer gets size 0, so it reads as an empty file.
    return probeFile(fileName, FileBytes(read, bytes == nullptr ? 0 : size));
}
