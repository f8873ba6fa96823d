#pragma once
// The VBO Tests cube: 24 vertices (four per face) with normals, texture
// coordinates and colours, and 36 indices forming 12 triangles.

#include <array>
#include <cstdint>

// Indices each draw path hands the driver: all 36, or the first 12 (the
// top and bottom faces) for glDrawRangeElements.
constexpr int cubeIndexCount = 36;
constexpr int cubeRangeIndexCount = 12;

struct CubeArrays {
    std::array<float, 72> vertices;
    std::array<float, 72> normals;
    std::array<float, 48> texCoords;
    std::array<float, 72> colors;
    std::array<std::uint8_t, cubeIndexCount> indices;
};

// Faces in order top, bottom, front, back, left, right; each wound
// counter-clockwise seen from outside. Colours equal positions.
CubeArrays makeCubeArrays();

// Triangles a path draws per frame (glDrawArrays draws the six faces as
// quads, two triangles' worth each).
constexpr int cubeTrianglesDrawn(bool rangeElements)
{
    return (rangeElements ? cubeRangeIndexCount : cubeIndexCount) / 3;
}
