#include "assets/TiffDirectoryWalk.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

// The probed bytes as libtiff's client file: reads at a position of our
// own, seeks anywhere (a read past the end then finds nothing), no mapping.
struct ClientFile {
    const ImageFileReader& read;
    std::uint64_t size;
    std::uint64_t position = 0;
};

ClientFile& clientFile(thandle_t handle)
{
    return *static_cast<ClientFile*>(handle);
}

tmsize_t readBytes(thandle_t handle, void* buffer, tmsize_t count)
{
    ClientFile& file = clientFile(handle);
    auto* out = static_cast<std::uint8_t*>(buffer);
    const auto wanted = static_cast<std::size_t>(std::max<tmsize_t>(count, 0));
    if (file.position > UINT64_MAX - wanted)
        return 0;
    std::size_t got = 0;
    while (got < wanted) {
        const std::size_t n = file.read(file.position + got, out + got, wanted - got);
        if (n == 0)
            break;
        got += n;
    }
    file.position += got;
    return static_cast<tmsize_t>(got);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t)
{
    return 0;
}

// libtiff passes a step back as its two's complement: the sums wrap as
// intended.
toff_t seek(thandle_t handle, toff_t offset, int whence)
{
    ClientFile& file = clientFile(handle);
    if (whence == SEEK_SET)
        file.position = offset;
    else if (whence == SEEK_CUR)
        file.position += offset;
    else if (whence == SEEK_END)
        file.position = file.size + offset;
    return file.position;
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t fileSize(thandle_t handle)
{
    return clientFile(handle).size;
}

// DevIL's client file is not mapped either: libtiff then reads the same way.
int mapNothing(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapNothing(thandle_t, void*, toff_t) { }

// libtiff's messages about a file the probe reads are not the program's to
// print; returning 1 keeps them from libtiff's global handlers too.
int silence(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The sides the current directory declares, when both are there and not 0.
std::optional<std::pair<std::uint32_t, std::uint32_t>> declaredSides(TIFF* tiff)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 0 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 0
        || width == 0 || height == 0)
        return std::nullopt;
    return std::make_pair(width, height);
}

// Saturating: 2^32 - 1 square does not fit 64 bits as RGBA bytes.
std::uint64_t rgbaBytes(std::uint32_t width, std::uint32_t height)
{
    std::uint64_t bytes = 0;
    return __builtin_mul_overflow(std::uint64_t(width) * height, std::uint64_t(4), &bytes) ? UINT64_MAX : bytes;
}

std::uint64_t plus(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

} // namespace

std::optional<ImageHeader> readTiffDirectories(const ImageFileReader& read, std::uint64_t size)
{
    ClientFile file{read, size};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return std::nullopt;
    TIFFOpenOptionsSetErrorHandlerExtR(options, silence, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, silence, nullptr);
    // "h": the header alone, so that a first directory libtiff refuses
    // leaves the file open and its sides can still be asked for.
    const std::unique_ptr<TIFF, CloseTiff> tiff(TIFFClientOpenExt("texture", "rh", &file, readBytes, writeNothing, seek,
                                                                  closeNothing, fileSize, mapNothing, unmapNothing,
                                                                  options));
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return std::nullopt;

    ImageHeader header;
    header.images = 0;
    while (header.images <= maxTextureImages) {
        const bool directoryRead = TIFFReadDirectory(tiff.get()) != 0;
        const auto sides = declaredSides(tiff.get());
        if (sides) {
            if (header.images == 0) {
                header.width = sides->first;
                header.height = sides->second;
            }
            ++header.images;
            header.decodedBytes = plus(header.decodedBytes, rgbaBytes(sides->first, sides->second));
        }
        if (!directoryRead) {
            if (sides)
                break;
            const std::uint64_t offset = TIFFCurrentDirOffset(tiff.get());
            const std::uint64_t countSize = TIFFIsBigTIFF(tiff.get()) ? 8 : 2;
            const bool pastTheEnd = offset > size || size - offset < countSize;
            if (header.images > 0 && pastTheEnd)
                break;
            return std::nullopt;
        }
        if (!sides)
            return std::nullopt;
        if (TIFFLastDirectory(tiff.get()) != 0)
            break;
        // Sides of 0 mark the directory just counted: a read that fails
        // before replacing it (a loop, a directory that cannot be fetched)
        // then shows no sides instead of this directory's again.
        TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, 0u);
        TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, 0u);
    }
    return header;
}
