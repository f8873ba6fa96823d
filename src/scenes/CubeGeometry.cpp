/*
 * Builds the cube by walking six faces of four corners each. Each vertex gets its position,
 * colour, face normal and texture coordinate, and each face gets six indices forming two
 * triangles.
 */
#include "scenes/CubeGeometry.h"

CubeArrays makeCubeArrays()
{
    static const float corners[6][4][3] = {
        {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}}, // top
        {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}}, // bottom
        {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}, // front
        {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}, // back
        {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}, // left
        {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}, // right
    };
    static const float faceNormals[6][3] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
    static const float cornerTexCoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Corners 0,1,2 and 2,3,0 split each quad along its diagonal from corner 0 to corner 2.
    static const std::size_t triangleCorners[6] = {0, 1, 2, 2, 3, 0};

    CubeArrays cube{};
    for (std::size_t face = 0; face < 6; ++face) {
        for (std::size_t corner = 0; corner < 4; ++corner) {
            // Face 2 (front), corner 3 gives vertex 11, whose position sits at vertices[33..35].
            const std::size_t vertex = face * 4 + corner;
            for (std::size_t axis = 0; axis < 3; ++axis) {
                cube.vertices[vertex * 3 + axis] = corners[face][corner][axis];
                // Colour copies position, so its components are -1 or 1.
                cube.colors[vertex * 3 + axis] = corners[face][corner][axis];
                cube.normals[vertex * 3 + axis] = faceNormals[face][axis];
            }
            cube.texCoords[vertex * 2] = cornerTexCoords[corner][0];
            cube.texCoords[vertex * 2 + 1] = cornerTexCoords[corner][1];
        }
        for (std::size_t i = 0; i < 6; ++i)
            cube.indices[face * 6 + i] = static_cast<std::uint8_t>(face * 4 + triangleCorners[i]);
    }
    return cube;
}
