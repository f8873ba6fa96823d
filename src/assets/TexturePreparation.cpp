#include "assets/TexturePreparation.h"

#include "assets/TextureHeaderProbe.h"

#include <IL/ilu.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <limits>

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
    // A file that cannot be opened is left to DevIL, whose load then fails
    // with the usual message: there is no header to refuse. The file is
    // closed again before DevIL opens it.
    std::optional<std::string> reason;
    if (std::ifstream file(path, std::ios::binary); file) {
        const ImageFileReader read = [&file](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
            if (offset > std::uint64_t(std::numeric_limits<std::streamoff>::max()))
                return std::size_t(0);
            file.clear();
            file.seekg(static_cast<std::streamoff>(offset));
            file.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
            return static_cast<std::size_t>(file.gcount());
        };
        reason = textureRefusalReason(probeImage(path, read), decodedBudget);
    }
    if (reason) {
        std::cout << textureRefusalMessage(path, *reason) << std::endl;
        std::cout << textureFailureMessage("ilLoadImage", path) << std::endl;
        return std::nullopt;
    }
    return decodeTextureFile(path, maxTextureWidth, maxTextureHeight);
}

std::optional<DecodedTexture> decodeTextureFile(const std::string& path, int maxTextureWidth, int maxTextureHeight)
{
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);

    std::optional<ILuint> compliant;
    if (ilLoadImage(path.c_str()) != IL_TRUE) {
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
