#include "assets/TextureHeaderProbe.h"

#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Sizes multiply without wrapping: a header may declare anything.
std::uint64_t times(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

ImageHeader singleImage(std::uint64_t width, std::uint64_t height)
{
    ImageHeader header;
    header.width = static_cast<std::int64_t>(width);
    header.height = static_cast<std::int64_t>(height);
    header.decodedBytes = times(times(width, height), 4);
    return header;
}

std::uint32_t le16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

// The first bytes of the file, as many as the probe looks at.
struct FileStart {
    const std::uint8_t* bytes;
    std::size_t size;

    bool startsWith(const char* prefix, std::size_t length) const
    {
        return size >= length && std::memcmp(bytes, prefix, length) == 0;
    }
};

// PNG, JPEG, BMP, GIF, PSD, HDR, PIC and binary PNM through stb_image,
// once the format's own signature is there: stb_image tries every format,
// and the one asked for must be the one it reads.
std::optional<ImageHeader> readThroughStb(const FileStart& start, bool (*signature)(const FileStart&))
{
    if (!signature(start))
        return std::nullopt;
    int width = 0;
    int height = 0;
    int components = 0;
    if (stbi_info_from_memory(start.bytes, static_cast<int>(start.size), &width, &height, &components) == 0)
        return std::nullopt;
    return singleImage(std::uint64_t(std::llabs(width)), std::uint64_t(std::llabs(height)));
}

bool pngSignature(const FileStart& start)
{
    return start.startsWith("\x89PNG\r\n\x1a\n", 8);
}

bool jpegSignature(const FileStart& start)
{
    return start.startsWith("\xff\xd8", 2);
}

bool bmpSignature(const FileStart& start)
{
    return start.startsWith("BM", 2);
}

bool gifSignature(const FileStart& start)
{
    return start.startsWith("GIF87a", 6) || start.startsWith("GIF89a", 6);
}

bool psdSignature(const FileStart& start)
{
    return start.startsWith("8BPS", 4);
}

bool hdrSignature(const FileStart& start)
{
    return start.startsWith("#?RADIANCE\n", 11) || start.startsWith("#?RGBE\n", 7);
}

bool picSignature(const FileStart& start)
{
    return start.startsWith("\x53\x80\xf6\x34", 4);
}

bool binaryPnmSignature(const FileStart& start)
{
    return start.startsWith("P5", 2) || start.startsWith("P6", 2);
}

std::optional<ImageHeader> readPng(const FileStart& start)
{
    return readThroughStb(start, pngSignature);
}

std::optional<ImageHeader> readJpeg(const FileStart& start)
{
    return readThroughStb(start, jpegSignature);
}

std::optional<ImageHeader> readBmp(const FileStart& start)
{
    return readThroughStb(start, bmpSignature);
}

std::optional<ImageHeader> readGif(const FileStart& start)
{
    return readThroughStb(start, gifSignature);
}

std::optional<ImageHeader> readPsd(const FileStart& start)
{
    return readThroughStb(start, psdSignature);
}

std::optional<ImageHeader> readHdr(const FileStart& start)
{
    return readThroughStb(start, hdrSignature);
}

std::optional<ImageHeader> readPic(const FileStart& start)
{
    return readThroughStb(start, picSignature);
}

std::optional<ImageHeader> readPnm(const FileStart& start)
{
    return readThroughStb(start, binaryPnmSignature);
}

// A TGA has no signature: its 18-byte header must hold a known image type
// and pixel size. The colour map's length is read whenever its type says a
// map is present, as DevIL reads it.
std::optional<ImageHeader> readTga(const FileStart& start)
{
    if (start.size < 18)
        return std::nullopt;
    const std::uint8_t* b = start.bytes;
    const int colourMapType = b[1];
    const int imageType = b[2];
    const int pixelBits = b[16];
    const bool knownType
        = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 || imageType == 11;
    const bool knownBits = pixelBits == 8 || pixelBits == 15 || pixelBits == 16 || pixelBits == 24 || pixelBits == 32;
    const std::uint32_t width = le16(b + 12);
    const std::uint32_t height = le16(b + 14);
    if (colourMapType > 1 || !knownType || !knownBits || width == 0 || height == 0)
        return std::nullopt;
    ImageHeader header = singleImage(width, height);
    header.colourMapEntries = colourMapType == 1 ? le16(b + 5) : 0;
    return header;
}

using HeaderReader = std::optional<ImageHeader> (*)(const FileStart&);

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

constexpr const Format* everyFormat[] = {&png, &jpeg, &tga, &bmp, &gif, &psd, &hdr, &pic, &pnm};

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
    {"pgm", &pnm},    {"ppm", &pnm},    {"pnm", &pnm},     {"tif", nullptr},     {"tiff", nullptr},  {"dds", nullptr},
    {"pcx", nullptr}, {"sgi", nullptr}, {"bw", nullptr},   {"rgb", nullptr},     {"rgba", nullptr},  {"ico", nullptr},
    {"cur", nullptr}, {"cut", nullptr}, {"iff", nullptr},  {"ilbm", nullptr},    {"lbm", nullptr},   {"pcd", nullptr},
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
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return "";
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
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

const char* const probedFormats = "PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PIC or PNM";

} // namespace

ImageProbe probeImage(const std::string& fileName, const std::uint8_t* bytes, std::size_t size)
{
    const FileStart start{bytes, bytes == nullptr ? 0 : std::min(size, imageHeaderProbeBytes)};
    const std::string extension = extensionOf(fileName);
    ImageProbe probe;
    for (const Extension& known : devilExtensions) {
        if (extension != known.extension)
            continue;
        if (known.format == nullptr) {
            probe.unprobedExtension = "." + extension;
        } else {
            probe.format = known.format->name;
            probe.header = known.format->read(start);
        }
        return probe;
    }
    // DevIL goes by the content: of every format whose header the bytes
    // hold (a TGA has no signature, so a file may pass for a TGA and
    // another format), the largest decoded size counts, and the longest
    // colour map.
    std::int64_t colourMapEntries = 0;
    for (const Format* format : everyFormat) {
        const std::optional<ImageHeader> header = format->read(start);
        if (!header)
            continue;
        colourMapEntries = std::max(colourMapEntries, header->colourMapEntries);
        if (!probe.header || header->decodedBytes > probe.header->decodedBytes) {
            probe.header = header;
            probe.format = format->name;
        }
    }
    if (probe.header)
        probe.header->colourMapEntries = colourMapEntries;
    return probe;
}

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
            return "its header could not be read as the " + probe.format
                   + " image its extension names, of a size that can be decoded";
        return std::string("its header could not be read as a ") + probedFormats
               + " image of a size that can be decoded";
    }
    const ImageHeader& header = *probe.header;
    if (header.decodedBytes > decodedBudget)
        return "its header says " + sides(header.width, header.height) + " pixels, " + mebibytes(header.decodedBytes)
               + " MiB decoded, more than the " + mebibytes(decodedBudget) + " MiB a decoded texture may take";
    if (header.colourMapEntries > maxTgaColourMapEntries)
        return "its header declares a colour map of " + std::to_string(header.colourMapEntries)
               + " entries, more than the " + std::to_string(maxTgaColourMapEntries) + " DevIL reads safely";
    return std::nullopt;
}

std::string textureRefusalMessage(const std::string& path, const std::string& reason)
{
    return "Texture '" + path + "' refused: " + reason + ".";
}
