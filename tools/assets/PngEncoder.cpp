/*
 * Builds PNG file bytes from a PngImage and writes byte buffers to files. encodePng checks the
 * image's sizes, puts a filter byte of 0 before each row, deflates the rows with zlib at its
 * fastest level, and then emits the signature and the IHDR chunk, a PLTE chunk for palette images,
 * the IDAT chunk and the IEND chunk, each framed by appendChunk. The two writeFileBytes overloads
 * truncate the file and report failure through the stream state.
 */
#include "PngEncoder.h"

#include <zlib.h>

#include <fstream>

namespace {

// Most significant byte first, as PNG stores lengths and dimensions: 512 gives 00 00 02 00.
void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

// The frame is length, four type bytes, data, CRC; the length counts only the data, so IEND gets
// length 0.
void appendChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data)
{
    appendBigEndian(out, std::uint32_t(data.size()));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk type and data, not the length.
    const uLong crc = crc32(0L, out.data() + typeStart, uInt(out.size() - typeStart));
    appendBigEndian(out, std::uint32_t(crc));
}

int bytesPerPixel(PngImage::Kind kind)
{
    // A palette image stores one index byte per pixel.
    return kind == PngImage::Kind::rgba ? 4 : kind == PngImage::Kind::rgb ? 3 : 1;
}

std::uint8_t colourType(PngImage::Kind kind)
{
    // PNG colour types: 6 is truecolour with alpha, 2 is truecolour, 3 is indexed.
    return kind == PngImage::Kind::rgba ? 6 : kind == PngImage::Kind::rgb ? 2 : 3;
}

} // namespace

std::vector<std::uint8_t> encodePng(const PngImage& image)
{
    const int bpp = bytesPerPixel(image.kind);
    const std::size_t rowBytes = std::size_t(image.width) * std::size_t(bpp);
    // The pixel count must match exactly: a 512 x 512 RGB image needs 786 432 bytes.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != rowBytes * std::size_t(image.height))
        return {};
    // A one-byte index can address at most 256 palette entries.
    if (image.kind == PngImage::Kind::palette && (image.palette.empty() || image.palette.size() > 256))
        return {};

    // Every row gets filter type 0 (none); zlib does the compression.
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * std::size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const auto row = image.pixels.begin() + std::ptrdiff_t(rowBytes * std::size_t(y));
        raw.insert(raw.end(), row, row + std::ptrdiff_t(rowBytes));
    }
    // compressBound is zlib's worst-case output size, so the buffer is large enough;
    // compressedSize is then cut to the real length.
    uLongf compressedSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> compressed(compressedSize);
    if (compress2(compressed.data(), &compressedSize, raw.data(), uLong(raw.size()), Z_BEST_SPEED) != Z_OK)
        return {};
    compressed.resize(compressedSize);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    appendBigEndian(header, std::uint32_t(image.width));
    appendBigEndian(header, std::uint32_t(image.height));
    // Bit depth 8, then compression method, filter method and interlace, all 0.
    header.insert(header.end(), {8, colourType(image.kind), 0, 0, 0});
    appendChunk(out, "IHDR", header);
    // The palette has to come before IDAT.
    if (image.kind == PngImage::Kind::palette) {
        std::vector<std::uint8_t> palette;
        for (const auto& entry : image.palette)
            palette.insert(palette.end(), entry.begin(), entry.end());
        appendChunk(out, "PLTE", palette);
    }
    appendChunk(out, "IDAT", compressed);
    appendChunk(out, "IEND", {});
    return out;
}

bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream state covers both a failed open and a failed write.
    return bool(file);
}

bool writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(file);
}
