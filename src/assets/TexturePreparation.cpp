#include "assets/TexturePreparation.h"

#include "assets/TextureHeaderProbe.h"

#include <IL/ilu.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <new>

namespace {

// A new image holding a copy of source, bound; nothing when copying fails.
std::optional<ILuint> copyImage(ILuint source)
{
    ILuint copy = 0;
    ilGenImages(1, &copy);
    ilBindImage(copy);
    if (ilCopyImage(source) == IL_TRUE)
        return copy;
    ilDeleteImages(1, &copy);
    return std::nullopt;
}

struct PaletteBase {
    ILenum paletteType;
    ILenum baseFormat;
};

// The base format of each palette type, as ilGetPalBaseType gives it. The
// public IL_PALETTE_BASE_TYPE query of DevIL 1.7.8 answers IL_BGRA for an
// RGB24 palette, so the table is ours.
constexpr PaletteBase paletteBases[] = {
    {IL_PAL_RGB24, IL_RGB}, {IL_PAL_RGB32, IL_RGBA}, {IL_PAL_RGBA32, IL_RGBA},
    {IL_PAL_BGR24, IL_BGR}, {IL_PAL_BGR32, IL_BGRA}, {IL_PAL_BGRA32, IL_BGRA},
};

ILenum paletteBaseFormat()
{
    const ILenum type = ILenum(ilGetInteger(IL_PALETTE_TYPE));
    for (const PaletteBase& entry : paletteBases)
        if (entry.paletteType == type)
            return entry.baseFormat;
    return ILenum(ilGetInteger(IL_PALETTE_BASE_TYPE));
}

bool hasPalette()
{
    return ilGetPalette() != nullptr && ilGetInteger(IL_PALETTE_NUM_COLS) != 0
           && ilGetInteger(IL_PALETTE_TYPE) != IL_PAL_NONE;
}

// Scales the bound image, with nearest-neighbour sampling for index images
// (blending indices would invent colours), and puts the caller's ILU filter
// back whatever happens.
bool scaleImage(int width, int height, bool colourIndexSource)
{
    const ILint previousFilter = iluGetInteger(ILU_FILTER);
    iluImageParameter(ILU_FILTER, colourIndexSource ? ILU_NEAREST : ILU_BILINEAR);
    const bool scaled = iluScale(ILuint(width), ILuint(height), 1) == IL_TRUE;
    iluImageParameter(ILU_FILTER, ILenum(previousFilter));
    return scaled;
}

struct FormatLoader {
    const char* format;
    ILenum type;
};

// DevIL's loader of each format the probe reads (ImageProbe::format): the
// one DevIL picks for a file its extension names.
constexpr FormatLoader formatLoaders[] = {
    {"PNG", IL_PNG}, {"JPEG", IL_JPG}, {"TGA", IL_TGA}, {"BMP", IL_BMP}, {"GIF", IL_GIF},
    {"PSD", IL_PSD}, {"HDR", IL_HDR},  {"PIC", IL_PIC}, {"PNM", IL_PNM}, {"TIFF", IL_TIF},
    {"DDS", IL_DDS}, {"PCX", IL_PCX},  {"SGI", IL_SGI}, {"ICO", IL_ICO}, {"CUR", IL_ICO},
};

ILenum loaderOf(const std::string& format)
{
    for (const FormatLoader& loader : formatLoaders)
        if (format == loader.format)
            return loader.type;
    return IL_TYPE_UNKNOWN;
}

// The whole file, read once, so that DevIL decodes the very bytes the probe
// read. Nothing when it cannot be opened, or when it is longer than the
// 32-bit length DevIL takes or than the memory budget of a decoded texture:
// a file that long would take the memory before its header is looked at.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::uint64_t budget)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::uint64_t longest = std::min<std::uint64_t>(std::numeric_limits<ILuint>::max(), budget);
    // A regular file is read in one go at its length, and not at all when
    // that is too long. Only it has a length to go by: a directory's end
    // lies at 2^63 - 1, yet it reads as empty; a pipe has none.
    constexpr std::size_t step = std::size_t(64) << 10;
    std::size_t next = step;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        const std::uintmax_t length = std::filesystem::file_size(path, error);
        if (!error && length > longest)
            return std::nullopt;
        if (!error)
            next = static_cast<std::size_t>(length);
    }
    std::vector<std::uint8_t> bytes;
    try {
        for (;;) {
            const std::size_t at = bytes.size();
            bytes.resize(at + next);
            file.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(next));
            const auto got = static_cast<std::size_t>(file.gcount());
            bytes.resize(at + got);
            if (bytes.size() > longest)
                return std::nullopt;
            if (got < next || file.peek() == std::ifstream::traits_type::eof())
                break;
            next = step;
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return bytes;
}

// Loads into a new DevIL image with load, converts it and makes it
// compliant. A failed load is reported as ilLoadImage's, whichever DevIL
// call read the file.
std::optional<DecodedTexture> decodeLoaded(const std::function<bool()>& load, const std::string& path,
                                           int maxTextureWidth, int maxTextureHeight)
{
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);

    std::optional<ILuint> compliant;
    if (!load()) {
        std::cout << textureFailureMessage("ilLoadImage", path) << std::endl;
    } else if (ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) != IL_TRUE) {
        std::cout << textureFailureMessage("ilConvertImage", path) << std::endl;
    } else {
        compliant = makeTextureCompliant(image, maxTextureWidth, maxTextureHeight);
    }

    std::optional<DecodedTexture> texture;
    if (compliant) {
        ilBindImage(*compliant);
        texture.emplace();
        texture->width = ilGetInteger(IL_IMAGE_WIDTH);
        texture->height = ilGetInteger(IL_IMAGE_HEIGHT);
        const ILubyte* data = ilGetData();
        texture->rgba.assign(data, data + std::size_t(texture->width) * std::size_t(texture->height) * 4);
        if (*compliant != image)
            ilDeleteImages(1, &*compliant);
    }
    ilDeleteImages(1, &image);
    return texture;
}

} // namespace

std::optional<std::uint64_t> availableMemoryBytes()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    std::uint64_t kibibytes = 0;
    std::string unit;
    while (meminfo >> name >> kibibytes) {
        std::getline(meminfo, unit);
        if (name == "MemAvailable:")
            return kibibytes * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::nullopt;
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

bool startImageLibrary(std::ostream& out)
{
    if (ilGetInteger(IL_VERSION_NUM) < 178) {
        out << "Wrong DevIL version, now aborting ilInit()." << std::endl;
        return false;
    }
    ilInit();
    return true;
}

int nextPowerOfTwo(int n)
{
    int power = 1;
    while (power < n && power < (1 << 30))
        power <<= 1;
    return power;
}

TextureSizePlan planTextureSize(int width, int height, int maxTextureWidth, int maxTextureHeight)
{
    const int powerWidth = nextPowerOfTwo(width);
    const int powerHeight = nextPowerOfTwo(height);
    const bool resize
        = powerWidth != width || powerHeight != height || width > maxTextureWidth || height > maxTextureHeight;
    if (!resize)
        return {false, width, height};
    return {true, std::min(powerWidth, maxTextureWidth), std::min(powerHeight, maxTextureHeight)};
}

std::string texturePath(const std::string& texturesDirectory, const std::string& textureFileName)
{
    return texturesDirectory + textureFileName;
}

std::string textureFailureMessage(const std::string& call, const std::string& path)
{
    return "Error occurred with " + call + "('" + path + "') in prepareTexture().\nNow aborting loading texture '"
           + path + "'.";
}

std::string textureSuccessMessage(const std::string& path)
{
    return "\nprepareTexture('" + path + "') initialized ok.\n";
}

std::optional<ILuint> makeTextureCompliant(ILuint image, int maxTextureWidth, int maxTextureHeight)
{
    ilBindImage(image);
    const bool colourIndexSource = ilGetInteger(IL_IMAGE_FORMAT) == IL_COLOUR_INDEX;
    const TextureSizePlan plan = planTextureSize(ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT),
                                                 maxTextureWidth, maxTextureHeight);

    std::optional<ILuint> workingCopy;
    if (hasPalette()) {
        const ILenum baseFormat = paletteBaseFormat();
        workingCopy = copyImage(image);
        // Converting to the palette's own format expands the indices and
        // drops the palette.
        if (!workingCopy || ilConvertImage(baseFormat, IL_UNSIGNED_BYTE) != IL_TRUE) {
            if (workingCopy)
                ilDeleteImages(1, &*workingCopy);
            return std::nullopt;
        }
    }

    if (plan.resize) {
        if (!workingCopy) {
            workingCopy = copyImage(image);
            if (!workingCopy)
                return std::nullopt;
        }
        if (!scaleImage(plan.width, plan.height, colourIndexSource)) {
            ilDeleteImages(1, &*workingCopy);
            return std::nullopt;
        }
    }

    const ILuint result = workingCopy.value_or(image);
    ilBindImage(result);
    iluFlipImage();
    return result;
}

std::optional<DecodedTexture> decodeSceneTexture(const std::string& path, int maxTextureWidth, int maxTextureHeight)
{
    return decodeSceneTexture(path, maxTextureWidth, maxTextureHeight, decodedTextureBudget(availableMemoryBytes()));
}

std::optional<DecodedTexture> decodeSceneTexture(const std::string& path, int maxTextureWidth, int maxTextureHeight,
                                                 std::uint64_t decodedBudget)
{
    // A file that cannot be read is DevIL's usual load failure: there is no
    // header to refuse.
    const std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(path, decodedBudget);
    if (!bytes) {
        std::cout << textureFailureMessage("ilLoadImage", path) << std::endl;
        return std::nullopt;
    }
    const ImageProbe probe = probeImage(path, bytes->data(), bytes->size());
    if (const std::optional<std::string> reason = textureRefusalReason(probe, decodedBudget)) {
        std::cout << textureRefusalMessage(path, *reason) << std::endl;
        std::cout << textureFailureMessage("ilLoadImage", path) << std::endl;
        return std::nullopt;
    }
    // DevIL is told the format the probe read, rather than choosing again.
    const auto load
        = [&] { return ilLoadL(loaderOf(probe.format), bytes->data(), static_cast<ILuint>(bytes->size())) == IL_TRUE; };
    return decodeLoaded(load, path, maxTextureWidth, maxTextureHeight);
}

std::optional<DecodedTexture> decodeTextureFile(const std::string& path, int maxTextureWidth, int maxTextureHeight)
{
    return decodeLoaded([&] { return ilLoadImage(path.c_str()) == IL_TRUE; }, path, maxTextureWidth, maxTextureHeight);
}
