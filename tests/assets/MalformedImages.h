#pragma once
// Image files for the texture tests, written byte by byte: ordinary small
// files and headers, and the malformed ones that made DevIL 1.7.8 allocate
// gigabytes or crash. Each names in its comment what its header claims.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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
        out += '\0'; // quantisation table 0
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
    littleEndian(out, 1, 2); // planes
    littleEndian(out, 24, 2); // bits per pixel
    littleEndian(out, 0, 4); // no compression
    littleEndian(out, 16, 4);
    littleEndian(out, 2835, 4); // 72 dpi, both ways
    littleEndian(out, 2835, 4);
    littleEndian(out, 0, 4);
    littleEndian(out, 0, 4);
    out.append(16, '\x77');
    return out;
}

// width x height RGB bytes, top row first: the upper half red, the lower
// half blue.
inline std::string rgbHalves(int width, int height)
{
    std::string rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb += y < height / 2 ? std::string("\xff\x00\x00", 3) : std::string("\x00\x00\xff", 3);
    return rgb;
}

// One directory of a TIFF: its sides and its RGB bytes, top row first
// (fewer than the sides need in a malformed file).
struct TiffPage {
    std::uint32_t width;
    std::uint32_t height;
    std::string rgb;
};

// A classic TIFF of uncompressed 8-bit RGB pages, each a directory of nine
// entries followed by its BitsPerSample values and its single strip.
inline std::string tiff(const std::vector<TiffPage>& pages, bool bigEndianOrder = false)
{
    const auto put = [bigEndianOrder](std::string& out, std::uint32_t value, int bytes) {
        bigEndianOrder ? bigEndian(out, value, bytes) : littleEndian(out, value, bytes);
    };
    constexpr std::uint32_t shortType = 3;
    constexpr std::uint32_t longType = 4;
    const auto entry
        = [&](std::string& out, std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
              put(out, tag, 2);
              put(out, type, 2);
              put(out, count, 4);
              if (type == shortType && count == 1) {
                  put(out, value, 2); // left-justified in the value field
                  put(out, 0, 2);
              } else {
                  put(out, value, 4);
              }
          };
    std::string out = bigEndianOrder ? "MM" : "II";
    put(out, 42, 2);
    put(out, 8, 4);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TiffPage& page = pages[i];
        const auto bitsAt = static_cast<std::uint32_t>(out.size() + 2 + 9 * 12 + 4);
        const std::uint32_t dataAt = bitsAt + 6;
        const auto dataSize = static_cast<std::uint32_t>(page.rgb.size());
        put(out, 9, 2);
        entry(out, 256, longType, 1, page.width);
        entry(out, 257, longType, 1, page.height);
        entry(out, 258, shortType, 3, bitsAt);
        entry(out, 259, shortType, 1, 1); // no compression
        entry(out, 262, shortType, 1, 2); // RGB
        entry(out, 273, longType, 1, dataAt);
        entry(out, 277, shortType, 1, 3);
        entry(out, 278, longType, 1, page.height);
        entry(out, 279, longType, 1, dataSize);
        put(out, i + 1 < pages.size() ? dataAt + dataSize : 0, 4);
        for (int sample = 0; sample < 3; ++sample)
            put(out, 8, 2);
        out += page.rgb;
    }
    return out;
}

// A little-endian BigTIFF of one uncompressed 8-bit RGB page: 8-byte
// offsets and counts, 20-byte directory entries with their values inline.
inline std::string bigTiff(std::uint32_t width, std::uint32_t height, const std::string& rgb)
{
    const auto entry
        = [](std::string& out, std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint64_t value) {
              littleEndian(out, tag, 2);
              littleEndian(out, type, 2);
              littleEndian(out, count, 4);
              littleEndian(out, 0, 4);
              littleEndian(out, static_cast<std::uint32_t>(value), 4);
              littleEndian(out, static_cast<std::uint32_t>(value >> 32), 4);
          };
    constexpr std::uint32_t dataAt = 16 + 8 + 9 * 20 + 8;
    std::string out = "II";
    littleEndian(out, 43, 2);
    littleEndian(out, 8, 2);
    littleEndian(out, 0, 2);
    littleEndian(out, 16, 4);
    littleEndian(out, 0, 4);
    littleEndian(out, 9, 4);
    littleEndian(out, 0, 4);
    entry(out, 256, 4, 1, width);
    entry(out, 257, 4, 1, height);
    entry(out, 258, 3, 3, 0x0008'0008'0008ULL); // three 8s
    entry(out, 259, 3, 1, 1);
    entry(out, 262, 3, 1, 2);
    entry(out, 273, 16, 1, dataAt);
    entry(out, 277, 3, 1, 3);
    entry(out, 278, 4, 1, height);
    entry(out, 279, 16, 1, rgb.size());
    littleEndian(out, 0, 4);
    littleEndian(out, 0, 4);
    return out + rgb;
}

// What a DDS header declares. With fourCc set the data is a compressed
// block of linearSize bytes; without, 32-bit BGRA pixels.
struct DdsFields {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t depth = 0; // a volume texture when set
    std::uint32_t mipmaps = 0; // a mipmap count when set
    bool cubeMap = false; // all six faces
    const char* fourCc = nullptr;
    std::uint32_t linearSize = 0;
};

// "DDS ", the 124-byte header, then data.
inline std::string dds(const DdsFields& fields, const std::string& data)
{
    std::string out = "DDS ";
    littleEndian(out, 124, 4);
    std::uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000; // caps, height, width, pixel format
    flags |= fields.fourCc != nullptr ? 0x80000 : 0x8; // linear size or pitch
    flags |= fields.mipmaps != 0 ? 0x20000 : 0;
    flags |= fields.depth != 0 ? 0x800000 : 0;
    littleEndian(out, flags, 4);
    littleEndian(out, fields.height, 4);
    littleEndian(out, fields.width, 4);
    littleEndian(out, fields.fourCc != nullptr ? fields.linearSize : fields.width * 4, 4);
    littleEndian(out, fields.depth, 4);
    littleEndian(out, fields.mipmaps, 4);
    out.append(11 * 4, '\0');
    littleEndian(out, 32, 4); // the pixel format's size
    if (fields.fourCc != nullptr) {
        littleEndian(out, 0x4, 4);
        out.append(fields.fourCc, 4);
        out.append(5 * 4, '\0');
    } else {
        littleEndian(out, 0x41, 4); // RGB with alpha
        littleEndian(out, 0, 4);
        littleEndian(out, 32, 4);
        littleEndian(out, 0x00ff0000, 4);
        littleEndian(out, 0x0000ff00, 4);
        littleEndian(out, 0x000000ff, 4);
        littleEndian(out, 0xff000000, 4);
    }
    const bool complex = fields.mipmaps != 0 || fields.cubeMap || fields.depth != 0;
    littleEndian(out, 0x1000 | (complex ? 0x8 : 0) | (fields.mipmaps != 0 ? 0x400000 : 0), 4);
    littleEndian(out, (fields.cubeMap ? 0xfe00 : 0) | (fields.depth != 0 ? 0x200000 : 0), 4);
    out.append(3 * 4, '\0');
    return out + data;
}

// Opaque BGRA bytes from RGB ones, as an uncompressed DDS stores them.
inline std::string bgraFromRgb(const std::string& rgb)
{
    std::string bgra;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        bgra += rgb[i + 2];
        bgra += rgb[i + 1];
        bgra += rgb[i];
        bgra += '\xff';
    }
    return bgra;
}

// A version-5 PCX of one 8-bit plane whose window runs from (xMin, yMin)
// to (xMax, yMax) inclusive, then the rows of indices given (none in a
// malformed file), each run-length encoded a byte at a time, then the
// 256-colour palette when one is given.
inline std::string pcx(std::uint16_t xMin, std::uint16_t yMin, std::uint16_t xMax, std::uint16_t yMax,
                       const std::string& indices, const std::string& palette)
{
    const std::uint32_t width = xMax >= xMin ? std::uint32_t(xMax - xMin + 1) : 1;
    const std::uint32_t bytesPerLine = std::min<std::uint32_t>((width + 1) & ~1u, 65534);
    std::string out;
    out += '\x0a';
    out += '\x05';
    out += '\x01'; // run-length encoded
    out += '\x08';
    littleEndian(out, xMin, 2);
    littleEndian(out, yMin, 2);
    littleEndian(out, xMax, 2);
    littleEndian(out, yMax, 2);
    littleEndian(out, 72, 2);
    littleEndian(out, 72, 2);
    out.append(48, '\0'); // the 16-colour palette, unused
    out += '\0';
    out += '\x01'; // planes
    littleEndian(out, bytesPerLine, 2);
    littleEndian(out, 1, 2); // colour palette
    out.append(58, '\0');
    for (std::size_t row = 0; (row + 1) * width <= indices.size(); ++row)
        for (std::uint32_t x = 0; x < bytesPerLine; ++x) {
            const auto index = static_cast<std::uint8_t>(x < width ? indices[row * width + x] : 0);
            if (index >= 0xc0)
                out += '\xc1';
            out += static_cast<char>(index);
        }
    if (!palette.empty())
        out += '\x0c' + palette;
    return out;
}

// An uncompressed SGI image of 8-bit channels: the 512-byte header, then
// planes (each channel's rows, bottom row first).
inline std::string sgi(std::uint16_t width, std::uint16_t height, std::uint16_t channels, const std::string& planes)
{
    std::string out;
    bigEndian(out, 474, 2);
    out += '\0'; // verbatim
    out += '\x01'; // a byte per channel
    bigEndian(out, 3, 2);
    bigEndian(out, width, 2);
    bigEndian(out, height, 2);
    bigEndian(out, channels, 2);
    bigEndian(out, 0, 4);
    bigEndian(out, 255, 4);
    out.append(4 + 80, '\0');
    bigEndian(out, 0, 4); // normal colour map
    out.append(404, '\0');
    return out + planes;
}

// The planes of sgi() from RGB bytes, top row first.
inline std::string sgiPlanes(int width, int height, const std::string& rgb)
{
    std::string planes;
    for (int channel = 0; channel < 3; ++channel)
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x)
                planes += rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 + std::size_t(channel)];
    return planes;
}

// The bitmap of an icon: the info header (its height counts the AND mask
// too), then 32-bit BGRA rows bottom first and the AND mask's rows, when
// RGB bytes are given (top row first).
inline std::string iconBitmap(std::int32_t width, std::int32_t height, const std::string& rgb)
{
    std::string out;
    littleEndian(out, 40, 4);
    littleEndian(out, static_cast<std::uint32_t>(width), 4);
    littleEndian(out, static_cast<std::uint32_t>(height) * 2, 4);
    littleEndian(out, 1, 2);
    littleEndian(out, 32, 2);
    out.append(6 * 4, '\0');
    if (rgb.empty())
        return out;
    for (std::int32_t y = height - 1; y >= 0; --y)
        out += bgraFromRgb(rgb.substr(std::size_t(y) * std::size_t(width) * 3, std::size_t(width) * 3));
    out.append(std::size_t((width + 31) / 32 * 4) * std::size_t(height), '\0');
    return out;
}

// An ICO (type 1) or CUR (type 2) file: the directory, then the images
// (bitmaps or PNGs) in order. Each entry states sides of 16 x 16; DevIL goes
// by the image's own header.
inline std::string ico(int type, const std::vector<std::string>& images)
{
    std::string out;
    littleEndian(out, 0, 2);
    littleEndian(out, static_cast<std::uint32_t>(type), 2);
    littleEndian(out, static_cast<std::uint32_t>(images.size()), 2);
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const std::string& image : images) {
        out += "\x10\x10";
        out += '\0'; // colours
        out += '\0';
        littleEndian(out, 1, 2);
        littleEndian(out, 32, 2);
        littleEndian(out, static_cast<std::uint32_t>(image.size()), 4);
        littleEndian(out, offset, 4);
        offset += static_cast<std::uint32_t>(image.size());
    }
    for (const std::string& image : images)
        out += image;
    return out;
}

// A run-length-encoded BMP: 8 bits a pixel with RLE8 (compression 1) or 4
// with RLE4 (2), the palette's BGRX entries, then the encoded rows.
inline std::string rleBmp(std::int32_t width, std::int32_t height, int bits, const std::string& palette,
                          const std::string& encoded)
{
    const auto dataAt = static_cast<std::uint32_t>(14 + 40 + palette.size());
    std::string out = "BM";
    littleEndian(out, dataAt + static_cast<std::uint32_t>(encoded.size()), 4);
    littleEndian(out, 0, 4);
    littleEndian(out, dataAt, 4);
    littleEndian(out, 40, 4);
    littleEndian(out, static_cast<std::uint32_t>(width), 4);
    littleEndian(out, static_cast<std::uint32_t>(height), 4);
    littleEndian(out, 1, 2);
    littleEndian(out, static_cast<std::uint32_t>(bits), 2);
    littleEndian(out, bits == 8 ? 1 : 2, 4);
    littleEndian(out, static_cast<std::uint32_t>(encoded.size()), 4);
    littleEndian(out, 2835, 4);
    littleEndian(out, 2835, 4);
    littleEndian(out, static_cast<std::uint32_t>(palette.size() / 4), 4);
    littleEndian(out, 0, 4);
    return out + palette + encoded;
}

// The RLE rows of a picture of two halves, its upper half of index 0 and
// its lower of index 1 (bottom row first): one run per row, each row ended,
// the bitmap ended. A 4-bit run repeats the index in both nibbles.
inline std::string rleHalves(int width, int height, int bits)
{
    std::string out;
    for (int y = height - 1; y >= 0; --y) {
        const int index = y < height / 2 ? 0 : 1;
        out += static_cast<char>(width);
        out += static_cast<char>(bits == 8 ? index : index * 0x11);
        out += std::string("\0\0", 2);
    }
    return out + std::string("\0\1", 2);
}

// A 4 x 4 BMP of 8-bit indices whose info header declares a colour table
// of the given length, none of which follows.
inline std::string bmpDeclaringColours(std::uint32_t colours)
{
    std::string out = "BM";
    littleEndian(out, 14 + 40 + 16, 4);
    littleEndian(out, 0, 4);
    littleEndian(out, 14 + 40, 4);
    littleEndian(out, 40, 4);
    littleEndian(out, 4, 4);
    littleEndian(out, 4, 4);
    littleEndian(out, 1, 2);
    littleEndian(out, 8, 2);
    littleEndian(out, 0, 4);
    littleEndian(out, 16, 4);
    littleEndian(out, 2835, 4);
    littleEndian(out, 2835, 4);
    littleEndian(out, colours, 4);
    littleEndian(out, 0, 4);
    out.append(16, '\x01');
    return out;
}

} // namespace malformed_images
