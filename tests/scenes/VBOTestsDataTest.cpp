/*
 * Checks the cube arrays that makeCubeArrays returns and the overlay lines that vboOverlayLines
 * builds, comparing both with hand-worked values. The cube is read as six faces. Each face has
 * four vertices and six indices, and its normals, colours and texture coordinates are laid out per
 * vertex. The overlay lines come back as (y, text) pairs and are compared in order.
 */
#include "scenes/CubeGeometry.h"
#include "scenes/VBOTests.h"

#include <gtest/gtest.h>

TEST(CubeArrays, FacesAreWoundOutwardAndColouredByPosition)
{
    const CubeArrays cube = makeCubeArrays();
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        // Each face is a quad split into the triangles 0-1-2 and 2-3-0 of its own four vertices.
        // For example, face 2 expects the indices 8, 9, 10, 10, 11, 8 in slots 12 to 17.
        const int expected[6] = {0, 1, 2, 2, 3, 0};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(face * 4 + expected[i], cube.indices[face * 6 + i]);
        // Both triangles counter-clockwise seen from outside: their normal
        // (by the right-hand rule) points along the face normal.
        for (int t = 0; t < 2; ++t) {
            // Triangle t of a face starts at index slot face*6 + t*3. A vertex index times 3 is
            // where that vertex's x, y, z start in the flat vertices array.
            const float* a = &cube.vertices[cube.indices[face * 6 + t * 3] * 3];
            const float* b = &cube.vertices[cube.indices[face * 6 + t * 3 + 1] * 3];
            const float* c = &cube.vertices[cube.indices[face * 6 + t * 3 + 2] * 3];
            const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // n is u x v. Its dot product with the face normal is positive only when the triangle
            // winds counter-clockwise as seen from the side the normal points to.
            const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            // The face's first vertex normal, at face*12 (four vertices times three floats),
            // stands in for the face normal.
            const float* normal = &cube.normals[face * 12];
            EXPECT_GT(n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2], 0.0f);
        }
        for (int corner = 0; corner < 4; ++corner) {
            const int v = face * 4 + corner;
            for (int axis = 0; axis < 3; ++axis) {
                // Colour equals position component by component, so a corner at (1, -1, 1) must
                // carry the colour (1, -1, 1).
                EXPECT_EQ(cube.vertices[v * 3 + axis], cube.colors[v * 3 + axis]);
                // All four vertices of a face repeat the normal of its first vertex.
                EXPECT_EQ(cube.normals[face * 12 + axis], cube.normals[v * 3 + axis]);
                // The face normal's axis is where all four corners agree.
                if (cube.normals[v * 3 + axis] != 0.0f) {
                    // For a top normal of (0, 1, 0), this demands y = 1 at every corner, so each
                    // face lies at +1 or -1 on its axis.
                    EXPECT_EQ(cube.normals[v * 3 + axis], cube.vertices[v * 3 + axis]);
                }
            }
        }
        // Every face maps its corners 0 to 3 to (0,0), (0,1), (1,1) and (1,0).
        const float texCoords[8] = {0, 0, 0, 1, 1, 1, 1, 0};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(texCoords[i], cube.texCoords[face * 8 + i]);
    }
    // The top face comes first, then bottom: the range path draws these two.
    EXPECT_EQ(1.0f, cube.normals[1]);
    // Offset 12 + 1 is the y of face 1's first normal, because face 1 starts 12 floats in.
    EXPECT_EQ(-1.0f, cube.normals[12 + 1]);
}

TEST(VBOOverlay, LinesFollowTheState)
{
    // The expected lines show the default state: VBO on, VSynch on, AutoRotate off, DRAW_ARRAYS,
    // white background, wireframe off and overlay shown.
    VBOTestsState state;
    // With a height of 600, the status lines sit 15 apart from 600 - 15 = 585 down to 540. The six
    // key hints run from 85 down to 10.
    const auto lines = vboOverlayLines(state, 600);
    const std::vector<std::pair<int, std::string>> expected = {
        {585, "VBO: on"},
        {570, "VSynch: on"},
        {555, "AutoRotate: off"},
        {540, "currentVBOTest: DRAW_ARRAYS"},
        {85, "Press 'b' key to toggle Black background."},
        {70, "Press 'w' key to toggle Wireframe on."},
        {55, "Press 'a' key to toggle AutoRotate on/off."},
        {40, "Press 'r' key to reset the camera."},
        {25, "Press 'v' key to toggle VSynch on/off."},
        {10, "Press 'u' key to toggle UI Information Display off."},
    };
    EXPECT_EQ(expected, lines);

    // Every switch is flipped, so each hint should switch to its opposite wording.
    state.useVSynch = 0;
    state.autoRotate = 1;
    state.whiteBackground = false;
    state.wireframe = 1;
    state.showUIInformation = 0;
    state.currentVBOTest = DRAW_RANGE_ELEMENTS;
    const auto toggled = vboOverlayLines(state, 100);
    // With a height of 100, the second status line lands at 100 - 30 = 70.
    EXPECT_EQ((std::pair<int, std::string>{70, "VSynch: off"}), toggled[1]);
    EXPECT_EQ("AutoRotate: on", toggled[2].second);
    EXPECT_EQ("currentVBOTest: DRAW_RANGE_ELEMENTS", toggled[3].second);
    // The hint names the background a key press would switch to, so a black background offers
    // White.
    EXPECT_EQ("Press 'b' key to toggle White background.", toggled[4].second);
    EXPECT_EQ("Press 'w' key to toggle Wireframe off.", toggled[5].second);
    EXPECT_EQ("Press 'u' key to toggle UI Information Display on.", toggled[9].second);
}
