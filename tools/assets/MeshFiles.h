#pragma once
// Polygon meshes as the asset generator and the tests build them, and their
// file forms: binary little-endian PLY, ASCII PLY and Wavefront OBJ.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GeneratedMesh {
    std::vector<std::array<float, 3>> positions;
    // Empty, or one RGBA colour per position.
    std::vector<std::array<std::uint8_t, 4>> colors;
    // Counter-clockwise seen from outside; any number of corners.
    std::vector<std::vector<std::uint32_t>> faces;
    // Empty, or the first face of each object, ascending from 0: the OBJ
    // file names them, so that the importer makes one mesh of each.
    std::vector<std::size_t> objectStarts;
};

// PLY with x, y, z (and red, green, blue, alpha when the mesh has colours)
// per vertex and a uchar-counted int index list per face.
std::string binaryPly(const GeneratedMesh& mesh);
std::string asciiPly(const GeneratedMesh& mesh);

// OBJ with "v" lines ("v x y z r g b" with colours, the alpha left out,
// which the format has no place for), "f" lines (1-based indices) and an "o"
// line before each object.
std::string wavefrontObj(const GeneratedMesh& mesh);
