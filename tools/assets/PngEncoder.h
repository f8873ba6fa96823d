#pragma once
// A minimal PNG writer (8-bit RGB, RGBA or palette, no interlace) on zlib,
// for the generated default texture and for image fixtures in tests.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
    enum class Kind { rgb, rgba, palette };
    int width = 0;
    int height = 0;
    Kind kind = Kind::rgb;
    // Rows top first: 3 or 4 bytes per pixel, or one palette index.
    std::vector<std::uint8_t> pixels;
    std::vector<std::array<std::uint8_t, 3>> palette;
};

// The PNG file bytes; empty when the image is inconsistent (sizes, pixel
// count, palette of 1 to 256 entries for a palette image).
std::vector<std::uint8_t> encodePng(const PngImage& image);

// Writes bytes to path; false when the file cannot be written.
bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool writeFileBytes(const std::string& path, const std::string& bytes);
