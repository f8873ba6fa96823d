/*
 * Checks the header probe that reads an image file's declared sides without decoding it, and the
 * refusal rules built on what it finds. probeImage takes a file name and either a byte buffer or a
 * reader callback; it picks the format from the extension when that extension's loader is one it
 * reads, and otherwise from the content. It returns an ImageProbe holding the format name, any
 * extension it cannot cover, and an optional ImageHeader. textureRefusalReason weighs that header
 * against a byte budget from decodedTextureBudget and returns a reason or nothing, and
 * textureRefusalMessage wraps the reason with the path.
 */
#include "assets/TextureHeaderProbe.h"

#include "MalformedImages.h"
#include "PngEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace {

using namespace malformed_images;

// Hands a string's bytes to the buffer form of probeImage.
ImageProbe probe(const std::string& fileName, const std::string& bytes)
{
    return probeImage(fileName, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Encodes a real PNG of 3-byte grey pixels, every channel 128, so its header is followed by actual
// image data.
std::string encodedPng(int width, int height)
{
    PngImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(std::size_t(width) * std::size_t(height) * 3, 128);
    const std::vector<std::uint8_t> bytes = encodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

// Red and blue as the BGRX entries of a BMP palette.
const std::string bmpPalette("\x00\x00\xff\x00\xff\x00\x00\x00", 8);

// A 4 x 4 TGA of 24-bit pixels whose 10-byte image id makes its first byte
// 10, a PCX's signature, and whose origin (65000, 65000) is where a PCX
// keeps its window's far corner.
std::string tgaLookingLikeAPcx()
{
    std::string bytes = tga(0, 2, 0, 0, 4, 4, 24, 18 + 10 + 48 + 100);
    bytes[0] = 10;
    bytes[8] = bytes[10] = '\xe8';
    bytes[9] = bytes[11] = '\xfd';
    return bytes;
}

// decodedBytes counts four bytes per pixel whatever the stored depth, summed over every image,
// mipmap and slice: 300 x 200 gives 240000 and 65535 x 65535 gives 17179344900. Width and height
// always come from the first image.
TEST(TextureHeaderProbe, ReadsTheSidesTheHeaderDeclares)
{
    const std::string rgb64x48 = rgbHalves(64, 48);
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        const char* format;
        // images counts pages, icons and cube faces (6 for a cube map), but the 8 slices of a
        // volume still make one image.
        std::int64_t width, height, images;
        // A BMP height of INT_MIN counts as 2147483648 rows, so 2 x 2147483648 x 4 = 17179869184.
        // The DXT1 case adds its announced 4294967280 bytes to 4 x 4 x 4 = 64. A PCX window from
        // 100 to 107 is 8 wide. An SGI of height 0 counts one row. 1000 claimed mip levels of 2 x
        // 2 stop at 1 x 1: 5 pixels, 20 bytes.
        std::uint64_t decodedBytes;
        // colourMapEntries is the count the header declares, such as 2 for an 8-byte BGRX BMP
        // palette. longestTextLine measures only the pixel-value lines of a plain PNM, without
        // line ends; in the one-line PGM it runs from the blank after 255 to the end, 101 blanks
        // plus 7 characters, 108.
        std::int64_t colourMapEntries, longestTextLine;
    } cases[] = {
        {"an ordinary PNG", "a.png", encodedPng(300, 200), "PNG", 300, 200, 1, 240000, 0, 0},
        {"a PNG header of 30000 x 30000 RGB pixels", "a.png", pngDeclaring(30000, 30000, 2), "PNG", 30000, 30000, 1,
         3600000000, 0, 0},
        {"the 118-byte TGA", "a.tga", tgaClaiming65535Square(), "TGA", 65535, 65535, 1, 17179344900, 0, 0},
        {"a true-colour TGA", "a.tga", tga(0, 2, 0, 0, 3, 5, 32, 18 + 60), "TGA", 3, 5, 1, 60, 0, 0},
        {"the 34-byte colour-mapped TGA", "a.tga", tgaWithColourMapOf65535(), "TGA", 2, 2, 1, 16, 65535, 0},
        {"a colour-mapped TGA of 256 entries", "a.vda", tga(1, 1, 256, 24, 4, 4, 8, 18 + 768 + 16), "TGA", 4, 4, 1, 64,
         256, 0},
        {"a JPEG frame header", "a.jpg", jpegClaiming(65000, 64000), "JPEG", 65000, 64000, 1, 16640000000, 0, 0},
        {"a bottom-up BMP", "a.bmp", bmpDeclaring(2, 3), "BMP", 2, 3, 1, 24, 0, 0},
        {"a top-down BMP", "a.bmp", bmpDeclaring(2, -3), "BMP", 2, 3, 1, 24, 0, 0},
        {"a BMP of height INT_MIN", "a.bmp", bmpDeclaring(2, INT_MIN), "BMP", 2, 2147483648LL, 1, 17179869184, 0, 0},
        {"an RLE8 BMP", "a.bmp", rleBmp(6, 4, 8, bmpPalette, rleHalves(6, 4, 8)), "BMP", 6, 4, 1, 96, 2, 0},
        {"an RLE4 BMP header of 60000 x 60000", "a.dib", rleBmp(60000, 60000, 4, bmpPalette, ""), "BMP", 60000, 60000,
         1, 14400000000, 2, 0},
        {"a BMP declaring 2^32 - 16 colours", "a.bmp", bmpDeclaringColours(0xfffffff0), "BMP", 4, 4, 1, 64, 4294967280,
         0},
        {"a little-endian TIFF", "a.tif", tiff({{64, 48, rgb64x48}}), "TIFF", 64, 48, 1, 12288, 0, 0},
        {"a big-endian TIFF", "a.TIFF", tiff({{64, 48, rgb64x48}}, true), "TIFF", 64, 48, 1, 12288, 0, 0},
        {"a TIFF whose second page claims 30000 x 30000", "a.tif", tiff({{8, 8, rgbHalves(8, 8)}, {30000, 30000, ""}}),
         "TIFF", 8, 8, 2, 3600000256, 0, 0},
        {"a BigTIFF", "a.tif", bigTiff(64, 48, rgb64x48), "TIFF", 64, 48, 1, 12288, 0, 0},
        // The decoded size no longer fits 64 bits and stays at the largest.
        {"a BigTIFF of 2^32 - 1 square", "a.tif", bigTiff(0xffffffff, 0xffffffff, ""), "TIFF", 4294967295, 4294967295,
         1, 18446744073709551615ULL, 0, 0},
        {"an uncompressed DDS", "a.dds", dds({64, 48}, bgraFromRgb(rgb64x48)), "DDS", 64, 48, 1, 12288, 0, 0},
        // 8 x 4, 4 x 2, 2 x 1 and 1 x 1: 43 pixels.
        {"a DDS with its mipmaps", "a.dds", dds({8, 4, 0, 4}, ""), "DDS", 8, 4, 1, 172, 0, 0},
        {"a DDS claiming 1000 mipmap levels of 2 x 2", "a.dds", dds({2, 2, 0, 1000}, ""), "DDS", 2, 2, 1, 20, 0, 0},
        {"a cube-map DDS", "a.dds", dds({16, 16, 0, 0, true}, ""), "DDS", 16, 16, 6, 6144, 0, 0},
        {"a volume DDS of 8 slices", "a.dds", dds({4, 4, 8}, ""), "DDS", 4, 4, 1, 512, 0, 0},
        {"a DXT1 DDS announcing a block of 2^32 - 16 bytes", "a.dds", dds({4, 4, 0, 0, false, "DXT1", 0xfffffff0}, ""),
         "DDS", 4, 4, 1, 4294967344, 0, 0},
        {"a PCX", "a.pcx", pcx(0, 0, 63, 47, std::string(64 * 48, '\0'), std::string(768, '\0')), "PCX", 64, 48, 1,
         12288, 0, 0},
        {"a PCX whose window is off the origin", "a.pcx", pcx(100, 200, 107, 203, "", ""), "PCX", 8, 4, 1, 128, 0, 0},
        {"an SGI image", "a.rgb", sgi(64, 48, 3, sgiPlanes(64, 48, rgb64x48)), "SGI", 64, 48, 1, 12288, 0, 0},
        {"a one-dimensional SGI of height 0", "a.sgi", sgi(16, 0, 3, ""), "SGI", 16, 1, 1, 64, 0, 0},
        {"an ICO of two bitmaps", "a.ico",
         ico(1, {iconBitmap(16, 16, rgbHalves(16, 16)), iconBitmap(32, 32, rgbHalves(32, 32))}), "ICO", 16, 16, 2, 5120,
         0, 0},
        {"an ICO holding a PNG of 60000 x 60000", "a.ico", ico(1, {pngDeclaring(60000, 60000, 6)}), "ICO", 60000, 60000,
         1, 14400000000, 0, 0},
        {"a CUR", "a.cur", ico(2, {iconBitmap(16, 16, rgbHalves(16, 16))}), "CUR", 16, 16, 1, 1024, 0, 0},
        {"a plain PPM", "a.ppm", "P3\n# two by two\n2 2\n255\n255 0 0  0 0 255\n0 0 255  255 0 0\n", "PNM", 2, 2, 1, 16,
         0, 16},
        {"a plain PBM with CRLF line ends", "a.pbm", "P1\r\n3 2\r\n0 1 0\r\n1 0 1\r\n", "PNM", 3, 2, 1, 24, 0, 5},
        {"a plain PGM on one long line", "a.pgm", "P2 2 2 255 " + std::string(100, ' ') + "1 2 3 4", "PNM", 2, 2, 1, 16,
         0, 108},
        {"a binary PBM", "a.pbm", std::string("P4\n3 2\n\x40\xa0", 9), "PNM", 3, 2, 1, 24, 0, 0},
        {"a binary PGM", "a.pnm", "P5\n#c\n4 4\n255\n" + std::string(16, '\x80'), "PNM", 4, 4, 1, 64, 0, 0},
    };
    for (const auto& c : cases) {
        const ImageProbe result = probe(c.file, c.bytes);
        // ASSERT ends the whole test at the first case without a header, so the later cases are
        // not run.
        ASSERT_TRUE(result.header.has_value()) << c.name;
        EXPECT_EQ(c.format, result.format) << c.name;
        // An empty unprobedExtension means the extension's loader is one the probe reads.
        EXPECT_EQ("", result.unprobedExtension) << c.name;
        EXPECT_EQ(c.width, result.header->width) << c.name;
        EXPECT_EQ(c.height, result.header->height) << c.name;
        EXPECT_EQ(c.images, result.header->images) << c.name;
        EXPECT_EQ(c.decodedBytes, result.header->decodedBytes) << c.name;
        EXPECT_EQ(c.colourMapEntries, result.header->colourMapEntries) << c.name;
        EXPECT_EQ(c.longestTextLine, result.header->longestTextLine) << c.name;
    }
}

// Each file here is empty, cut short, zero-sized, looping or of no format the probe reads, and
// must give no header without naming an unprobed extension.
TEST(TextureHeaderProbe, FindsNothingWhereNoReadableHeaderIs)
{
    const std::string png = encodedPng(8, 8);
    const std::string page = tiff({{8, 8, rgbHalves(8, 8)}});
    // The directory starts at 8: its count, nine 12-byte entries, then the
    // next directory's offset at 118.
    std::string loop = page;
    loop[118] = 8;
    std::string noLength = page;
    // The first entry starts at 10, after the 8 bytes before the directory and its 2-byte count,
    // so 10 + 12 is the second entry's tag.
    noLength[10 + 12] = '\x00';
    noLength[10 + 12 + 1] = '\x10'; // ImageLength becomes tag 4096
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"no bytes", "a.png", ""},
        {"text", "a.png", "this is no picture\n"},
        {"a PNG cut inside its header", "a.png", png.substr(0, 20)},
        {"a JPEG without its frame header", "a.jpg", jpegClaiming(16, 16).substr(0, 71)},
        {"a TGA of width 0", "a.tga", tga(0, 2, 0, 0, 0, 5, 24, 18)},
        {"a BMP of width 0", "a.bmp", bmpDeclaring(0, 3)},
        {"a TIFF whose directory is its own next", "a.tif", loop},
        {"a TIFF directory without ImageLength", "a.tif", noLength},
        {"a TIFF cut inside its directory", "a.tif", page.substr(0, 50)},
        {"a DDS of width 0", "a.dds", dds({0, 4}, "")},
        {"a PCX whose window ends before it starts", "a.pcx", pcx(5, 5, 0, 0, "", "")},
        {"an SGI of width 0", "a.sgi", sgi(0, 4, 3, "")},
        {"an ICO whose icon lies past the end", "a.ico", ico(1, {iconBitmap(16, 16, "")}).substr(0, 22)},
        {"a PGM without its height", "a.pgm", "P2\n4\n"},
        {"a PGM of an 11-digit width", "a.pgm", "P2\n12345678901 1\n255\n"},
        {"a PAM", "a.pnm", "P7\nWIDTH 1\nHEIGHT 1\n"},
        {"bytes of no format under no extension", "texture", "this is no picture\n"},
    };
    for (const auto& c : cases) {
        const ImageProbe result = probe(c.file, c.bytes);
        EXPECT_FALSE(result.header.has_value()) << c.name;
        EXPECT_EQ("", result.unprobedExtension) << c.name;
    }
    // A null buffer of size 0 likewise yields no header.
    EXPECT_FALSE(probeImage("a.png", nullptr, 0).header.has_value());
}

// A known extension fixes the format even against the content; an extension whose loader the probe
// does not cover is returned in lower case with no format; an unknown extension, or none, leaves
// the choice to the content.
TEST(TextureHeaderProbe, TheExtensionChoosesTheFormatAsDevILDoes)
{
    const std::string png = encodedPng(8, 8);
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        const char* format;
        const char* unprobedExtension;
        std::optional<std::int64_t> width;
    } cases[] = {
        {"a PNG in capitals", "A.PNG", png, "PNG", "", 8},
        {"a PNG without an extension", "Textures/texture", png, "PNG", "", 8},
        {"a PNG under an extension DevIL does not know", "a.img", png, "PNG", "", 8},
        {"a TIFF under an extension DevIL does not know", "a.bin", tiff({{64, 48, ""}}), "TIFF", "", 64},
        // DevIL's TGA loader would be given the PNG's bytes.
        {"a PNG named as a TGA", "a.tga", png, "TGA", "", std::nullopt},
        // DevIL's WAL loader reads 220 x 1480946691 from these bytes.
        {"a PNG named as a WAL", "a.wal", png, "", ".wal", std::nullopt},
        {"a PNG named as a CUT", "a.Cut", png, "", ".cut", std::nullopt},
        {"a TGA whose first byte is a PCX's", "a.tga", tgaLookingLikeAPcx(), "TGA", "", 4},
        // Under an extension DevIL does not know, the larger reading counts.
        {"the same bytes under no extension", "a", tgaLookingLikeAPcx(), "PCX", "", 65001},
    };
    for (const auto& c : cases) {
        const ImageProbe result = probe(c.file, c.bytes);
        EXPECT_EQ(c.format, result.format) << c.name;
        EXPECT_EQ(c.unprobedExtension, result.unprobedExtension) << c.name;
        ASSERT_EQ(c.width.has_value(), result.header.has_value()) << c.name;
        // Width is checked only where a header is expected; the last pair gives 4 under .tga but
        // the PCX reading's 65001 once the content alone decides.
        if (c.width) {
            EXPECT_EQ(*c.width, result.header->width) << c.name;
        }
    }
}

TEST(TextureHeaderProbe, ReadsThePartsOfAFileWhereTheyLie)
{
    // A reader over a file of 4 GiB, nearly all a gap, whose second
    // directory lies at its end: the probe asks only for the bytes the
    // headers point at.
    const std::uint64_t farAway = 0xffffff00;
    // far is a hand-built little-endian TIFF directory: a count of 2, ImageWidth (256) and
    // ImageLength (257) each of type 4 with one value of 20000, then a next offset of 0. The
    // expected total is the first page's 8 x 8 x 4 = 256 plus 20000 x 20000 x 4 = 1600000000.
    std::string far;
    littleEndian(far, 2, 2);
    for (const std::uint32_t tag : {256u, 257u}) {
        littleEndian(far, tag, 2);
        littleEndian(far, 4, 2);
        littleEndian(far, 1, 4);
        littleEndian(far, 20000, 4);
    }
    littleEndian(far, 0, 4);
    std::string head = tiff({{8, 8, rgbHalves(8, 8)}});
    head[119] = head[120] = head[121] = '\xff'; // the next directory at farAway
    std::uint64_t largestRequest = 0;
    // The reader serves offsets from farAway onward out of far and lower ones out of head, returns
    // 0 bytes inside the gap between them, and records the largest count asked for.
    const ImageFileReader read = [&](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        largestRequest = std::max<std::uint64_t>(largestRequest, count);
        const std::string* part = offset >= farAway ? &far : &head;
        const std::uint64_t at = offset >= farAway ? offset - farAway : offset;
        if (at >= part->size())
            return std::size_t(0);
        const std::size_t n = std::min<std::uint64_t>(count, part->size() - at);
        std::copy_n(part->data() + at, n, out);
        return n;
    };
    const ImageProbe result = probeImage("big.tif", read);
    ASSERT_TRUE(result.header.has_value());
    EXPECT_EQ(2, result.header->images);
    EXPECT_EQ(256u + 1600000000u, result.header->decodedBytes);
    // 110 bytes is one directory's count plus nine entries, so the probe reads headers in small
    // pieces and never asks for the gap.
    EXPECT_LE(largestRequest, 2u + 9u * 12u);
}

TEST(TextureHeaderProbe, ATiffIsReadAsLibtiffReadsIt)
{
    const std::string rgb8x8 = rgbHalves(8, 8);
    // The fourth of the nine entries (Compression, whose default is the
    // same) becomes a second ImageWidth of 8: libtiff keeps the first.
    std::string twoWidths = tiff({{60000, 60000, std::string(100, '\x5a')}});
    std::string secondWidth;
    littleEndian(secondWidth, 256, 2);
    littleEndian(secondWidth, 4, 2);
    littleEndian(secondWidth, 1, 4);
    littleEndian(secondWidth, 8, 4);
    // 8 + 2 + 3 * 12 = 46 is where the fourth entry begins.
    twoWidths.replace(8 + 2 + 3 * 12, 12, secondWidth);
    // Each page takes 2 + 9 * 12 + 4 + 6 + 192 bytes: the third directory
    // starts at 632 and its next-directory offset at 742 points back to
    // the second.
    std::string loop = tiff({{8, 8, rgb8x8}, {8, 8, rgb8x8}, {8, 8, rgb8x8}});
    // The four bytes written at 742 give the second directory's offset, 8 + 312 = 320.
    loop.replace(742, 4, std::string("\x40\x01\x00\x00", 4));
    const struct {
        const char* name;
        std::string bytes;
        std::optional<ImageHeader> expected;
    } cases[] = {
        {"three pages, the last of 30000 x 30000", tiff({{8, 8, rgb8x8}, {4, 4, rgbHalves(4, 4)}, {30000, 30000, ""}}),
         ImageHeader{8, 8, 3, 256 + 64 + 3600000000ULL, 0, 0}},
        {"a width declared twice, 60000 first", twoWidths, ImageHeader{60000, 60000, 1, 14400000000ULL, 0, 0}},
        {"a chain looping back to its second directory", loop, std::nullopt},
    };
    // The three-page case sums 8 x 8, 4 x 4 and 30000 x 30000 at four bytes each; a loop anywhere
    // in the chain, not only a directory pointing at itself, leaves no header, yet the format
    // stays TIFF.
    for (const auto& c : cases) {
        const ImageProbe result = probe("a.tif", c.bytes);
        ASSERT_EQ(c.expected.has_value(), result.header.has_value()) << c.name;
        EXPECT_EQ("TIFF", result.format) << c.name;
        if (!c.expected)
            continue;
        EXPECT_EQ(c.expected->width, result.header->width) << c.name;
        EXPECT_EQ(c.expected->height, result.header->height) << c.name;
        EXPECT_EQ(c.expected->images, result.header->images) << c.name;
        EXPECT_EQ(c.expected->decodedBytes, result.header->decodedBytes) << c.name;
    }
}

// Builds the probe the refusal rules see, without writing any file.
ImageProbe readAs(const char* format, std::int64_t width, std::int64_t height, std::int64_t images,
                  std::uint64_t decodedBytes, std::int64_t colourMapEntries = 0, std::int64_t longestTextLine = 0)
{
    ImageProbe result;
    result.format = format;
    result.header = ImageHeader{width, height, images, decodedBytes, colourMapEntries, longestTextLine};
    return result;
}

// A size equal to the budget passes, since 16384 x 16384 x 4 is exactly 1 GiB, while more is
// refused. MiB in the messages are rounded up: 1073807360 bytes are 1024.06 MiB, shown as 1025.
// Apart from size, more than 256 images, a colour map over 32767 entries and a plain PNM line over
// 70 characters are refused.
TEST(TextureRefusal, ReasonsFollowingRefused)
{
    constexpr std::uint64_t gibibyte = std::uint64_t(1) << 30;
    // One probe names an extension whose loader the probe does not read, the other is a TIFF that
    // gave no header; ImageProbe{} below has neither format nor header.
    ImageProbe wal;
    wal.unprobedExtension = ".wal";
    ImageProbe unreadTiff;
    unreadTiff.format = "TIFF";
    const struct {
        const char* name;
        ImageProbe probe;
        std::uint64_t budget;
        std::optional<std::string> expected;
    } cases[] = {
        {"an extension DevIL reads with a loader the probe does not cover", wal, gibibyte,
         "DevIL reads .wal files with a loader whose header the probe does not read (it reads PNG, JPEG, TGA, BMP, "
         "GIF, PSD, HDR, PIC, PNM, TIFF, DDS, PCX, SGI, ICO or CUR files)"},
        {"no header of the format the extension names", unreadTiff, gibibyte,
         "its header could not be read as the TIFF image its extension names"},
        {"no header in the content", ImageProbe{}, gibibyte,
         "its header could not be read as a PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PIC, PNM, TIFF, DDS, PCX, SGI, ICO or "
         "CUR image"},
        {"65535 x 65535", readAs("TGA", 65535, 65535, 1, 17179344900), gibibyte,
         "its header says 65535 x 65535 pixels, 16384 MiB decoded, more than the 1024 MiB a decoded texture may take"},
        {"16384 x 16384: the budget itself", readAs("PNG", 16384, 16384, 1, gibibyte), gibibyte, std::nullopt},
        {"16385 x 16384", readAs("PNG", 16385, 16384, 1, 1073807360), gibibyte,
         "its header says 16385 x 16384 pixels, 1025 MiB decoded, more than the 1024 MiB a decoded texture may take"},
        // Whatever the driver's limit: the resize step scales it down.
        {"65536 x 4096", readAs("PNG", 65536, 4096, 1, gibibyte), gibibyte, std::nullopt},
        {"1024 x 1024 under a budget of 3 MiB", readAs("PNG", 1024, 1024, 1, 4194304), 3 << 20,
         "its header says 1024 x 1024 pixels, 4 MiB decoded, more than the 3 MiB a decoded texture may take"},
        {"a second page of 30000 x 30000", readAs("TIFF", 8, 8, 2, 3600000256), gibibyte,
         "its header says 8 x 8 pixels for the first of 2 images, 3434 MiB decoded, more than the 1024 MiB a decoded "
         "texture may take"},
        {"a size beyond 64 bits", readAs("TIFF", 4294967295, 4294967295, 1, UINT64_MAX), gibibyte,
         "its header says 4294967295 x 4294967295 pixels, 17592186044416 MiB decoded, more than the 1024 MiB a "
         "decoded texture may take"},
        {"256 images", readAs("ICO", 1, 1, 256, 1024), gibibyte, std::nullopt},
        {"257 images", readAs("TIFF", 1, 1, 257, 1028), gibibyte,
         "it holds 257 images, more than the 256 DevIL is given in one file"},
        {"a colour map of 32767 entries", readAs("TGA", 2, 2, 1, 16, 32767), gibibyte, std::nullopt},
        {"a colour map of 32768 entries", readAs("TGA", 2, 2, 1, 16, 32768), gibibyte,
         "its header declares a colour map of 32768 entries, more than the 32767 DevIL reads safely"},
        {"a plain PNM line of 70 characters", readAs("PNM", 2, 2, 1, 16, 0, 70), gibibyte, std::nullopt},
        {"a plain PNM line of 71 characters", readAs("PNM", 2, 2, 1, 16, 0, 71), gibibyte,
         "a line of its pixel values runs to 71 characters, more than the 70 a plain PNM line may have"},
    };
    // An empty optional means the texture may be loaded.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, textureRefusalReason(c.probe, c.budget)) << c.name;
}

TEST(TextureRefusal, TheBudgetIsAQuarterOfTheFreeMemoryAtMostOneGibibyte)
{
    constexpr std::uint64_t mebibyte = std::uint64_t(1) << 20;
    const struct {
        const char* name;
        std::optional<std::uint64_t> available;
        std::uint64_t expected;
    } cases[] = {
        {"free memory not known", std::nullopt, 1073741824},
        {"24 GiB free", std::uint64_t(24) << 30, 1073741824},
        {"4 GiB free", std::uint64_t(4) << 30, 1073741824},
        {"2 GiB free", std::uint64_t(2) << 30, 536870912},
        {"1000 MiB and 3 bytes free", 1000 * mebibyte + 3, 262144000},
        {"10 MiB free: whole MiB only", 10 * mebibyte, 2097152},
        {"nothing free", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, decodedTextureBudget(c.available)) << c.name;
}

// The reason is inserted as given, and the message closes with a full stop.
TEST(TextureRefusal, MessageNamesThePathAndEndsWithTheReason)
{
    EXPECT_EQ("Texture 'Textures/x.tga' refused: its header says 1 x 2 pixels.",
              textureRefusalMessage("Textures/x.tga", "its header says 1 x 2 pixels"));
}

} // namespace
