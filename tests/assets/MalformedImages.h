#pragma once
// Image files for the texture tests, written byte by byte: ordinary small
// headers and the malformed ones that made DevIL 1.7.8 allocate gigabytes
// or crash. Each names in its comment what its header claims.

#include <zlib.h>

#include <cstdint>
#include <string>

namespace malformed_images {

inline void littleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xffu);
}

inline void bigEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xffu);
}

// A TGA: the 18-byte header (no image id, origin 0, 0, top-left first),
// then filler bytes up to totalSize.
inline std::string tga(int colourMapType, int imageType, std::uint16_t colourMapEntries, int colourMapEntryBits,
                       std::uint16_t width, std::uint16_t height, int pixelBits, std::size_t totalSize)
{
    std::string out;
    out += '\0';
    out += static_cast<char>(colourMapType);
    out += static_cast<char>(imageType);
    littleEndian(out, 0, 2); // first colour-map entry
    littleEndian(out, colourMapEntries, 2);
    out += static_cast<char>(colourMapEntryBits);
    littleEndian(out, 0, 4); // x and y origin
    littleEndian(out, width, 2);
    littleEndian(out, height, 2);
    out += static_cast<char>(pixelBits);
    out += '\x20';
    out.resize(totalSize, '\x5a');
    return out;
}

// 118 bytes: an uncompressed 24-bit TGA claiming 65535 x 65535 pixels, with
// 100 of the 12.9 GB of pixels it promises.
inline std::string tgaClaiming65535Square()
{
    return tga(0, 2, 0, 0, 65535, 65535, 24, 118);
}

// 34 bytes: a 2 x 2 TGA of 8-bit indices whose header declares a 24-bit
// colour map of 65535 entries, none of which follow.
inline std::string tgaWithColourMapOf65535()
{
    return tga(1, 1, 65535, 24, 2, 2, 8, 34);
}

inline void pngChunk(std::string& out, const char* type, const std::string& data)
{
    bigEndian(out, static_cast<std::uint32_t>(data.size()), 4);
    const std::size_t typeStart = out.size();
    out.append(type, 4);
    out += data;
    const auto* covered = reinterpret_cast<const Bytef*>(out.data() + typeStart);
    bigEndian(out, static_cast<std::uint32_t>(crc32(0L, covered, static_cast<uInt>(out.size() - typeStart))), 4);
}

// A PNG declaring width x height 8-bit pixels of the colour type (0 grey,
// 2 RGB): signature, a valid IHDR, one IDAT holding a deflated row of zeros
// (far less than the header promises) and IEND.
inline std::string pngDeclaring(std::uint32_t width, std::uint32_t height, int colourType)
{
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    bigEndian(header, width, 4);
    bigEndian(header, height, 4);
    header += '\x08';
    header += static_cast<char>(colourType);
    header.append(3, '\0'); // deflate, adaptive filtering, no interlace
    pngChunk(out, "IHDR", header);
    const std::string row(64, '\0');
    uLongf packedSize = compressBound(static_cast<uLong>(row.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(row.data()),
             static_cast<uLong>(row.size()));
    packed.resize(packedSize);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", "");
    return out;
}

// A baseline JPEG whose frame header claims width x height with three
// components: SOI, one quantisation table, SOF0, a scan header with a few
// entropy-coded bytes, EOI.
inline std::string jpegClaiming(std::uint16_t width, std::uint16_t height)
{
    std::string out = "\xff\xd8";
    out += "\xff\xdb";
    bigEndian(out, 67, 2);
    out += '\0'; // 8-bit table 0
    out.append(64, '\x01');
    out += "\xff\xc0";
    bigEndian(out, 8 + 3 * 3, 2);
    out += '\x08';
    bigEndian(out, height, 2);
    bigEndian(out, width, 2);
    out += '\x03';
    for (char component = 1; component <= 3; ++component) {
        out += component;
        out += '\x11'; // no subsampling
        out += '\0';   // quantisation table 0
    }
    out += "\xff\xda";
    bigEndian(out, 6 + 2 * 3, 2);
    out += '\x03';
    for (char component = 1; component <= 3; ++component) {
        out += component;
        out += '\0';
    }
    out += std::string("\x00\x3f\x00", 3);
    out.append(32, '\x55');
    out += "\xff\xd9";
    return out;
}

// A 24-bit uncompressed BMP with a 40-byte info header declaring width x
// height (a negative height: rows stored top first), then 16 pixel bytes.
inline std::string bmpDeclaring(std::int32_t width, std::int32_t height)
{
    std::string out = "BM";
    littleEndian(out, 14 + 40 + 16, 4);
    littleEndian(out, 0, 4); // reserved
    littleEndian(out, 14 + 40, 4);
    littleEndian(out, 40, 4);
    littleEndian(out, static_cast<std::uint32_t>(width), 4);
    littleEndian(out, static_cast<std::uint32_t>(height), 4);
    littleEndian(out, 1, 2);  // planes
    littleEndian(out, 24, 2); // bits per pixel
    littleEndian(out, 0, 4);  // no compression
    littleEndian(out, 16, 4);
    littleEndian(out, 2835, 4); // 72 dpi, both ways
    littleEndian(out, 2835, 4);
    littleEndian(out, 0, 4);
    littleEndian(out, 0, 4);
    out.append(16, '\x77');
    return out;
}

} // namespace malformed_images
