#pragma once
// The VBO Tests cube: 24 vertices (four per face) with normals, texture
// coordinates and colours, and 36 indices forming 12 triangles.

#include <array>
#include <cstdint>

struct CubeArrays {
    std::array<float, 72> vertices;
    std::array<float, 72> normals;
    std::array<float, 48> texCoords;
    std::array<float, 72> colors;
    std::array<std::uint8_t, 36> indices;
};

// Faces in order top, bottom, front, back, left, right; each wound
// counter-clockwise seen from outside. Colours equal positions.
CubeArrays makeCubeArrays();
