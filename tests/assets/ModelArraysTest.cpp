/*
 * Checks three helpers over a hand-built ModelArrays, so no file import is involved.
 * fitModelToView stores the current box and takes the centre and scale from its union with the
 * previous box. primitiveGroups pairs each position array with normals and colours only when they
 * cover every corner. modelStatisticsText prints one block per primitive size.
 */
#include "assets/ModelArrays.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

BoundingBox box(Vector3f min, Vector3f max)
{
    return {min, max};
}

TEST(ModelFit, CentreAndScaleOfTheCombinedBox)
{
    // Scale is 10 over the largest side of the union of both boxes, so a unit cube gives 10 and a
    // 4 x 1 x 2 box gives 10 / 4 = 2.5. A union spanning x from 0 to 3 gives 10 / 3. With no
    // extent, an empty box or a side as small as 1e-39, the scale stays 1 and the centre is the
    // midpoint, or the origin when empty.
    const struct {
        const char* name;
        BoundingBox previous;
        BoundingBox current;
        Vector3f center;
        float scale;
    } cases[] = {
        {"unit cube", emptyBoundingBox(), box({0, 0, 0}, {1, 1, 1}), {0.5f, 0.5f, 0.5f}, 10.0f},
        {"half cube", emptyBoundingBox(), box({-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}), {0, 0, 0}, 20.0f},
        {"the largest side decides", emptyBoundingBox(), box({0, 0, 0}, {4, 1, 2}), {2, 0.5f, 1}, 2.5f},
        {"a flat model", emptyBoundingBox(), box({-1, -1, 3}, {1, 1, 3}), {0, 0, 3}, 5.0f},
        {"the previous box widens the fit",
         box({0, 0, 0}, {1, 1, 1}),
         box({2, 0, 0}, {3, 1, 1}),
         {1.5f, 0.5f, 0.5f},
         10.0f / 3.0f},
        {"one point has no extent", emptyBoundingBox(), box({2, 3, 4}, {2, 3, 4}), {2, 3, 4}, 1.0f},
        {"no positions leave the box empty", emptyBoundingBox(), emptyBoundingBox(), {0, 0, 0}, 1.0f},
        {"an extent too small to divide by", emptyBoundingBox(), box({0, 0, 0}, {1e-39f, 0, 0}), {5e-40f, 0, 0}, 1.0f},
    };
    for (const auto& c : cases) {
        ModelArrays model;
        fitModelToView(model, c.previous, c.current);
        // Only the current box is stored, not its union with the previous one.
        EXPECT_EQ(c.current.min, model.modelBoundingBoxMin) << c.name;
        EXPECT_EQ(c.current.max, model.modelBoundingBoxMax) << c.name;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(c.center[axis], model.modelCenter[axis]) << c.name << " axis " << axis;
        EXPECT_FLOAT_EQ(c.scale, model.modelScale) << c.name;
    }
}

// Positions of n corners with 3 floats each.
std::vector<float> floats(std::size_t count)
{
    // Every value is 0.5, so only the length of each array matters here.
    return std::vector<float>(count, 0.5f);
}

TEST(PrimitiveGroups, ArraysShorterThanThePositionsAreNotDrawn)
{
    ModelArrays model;
    model.modelVertices = {{1, floats(3 * 2)}, {3, floats(3 * 6)}, {4, floats(3 * 4)}};
    // Of the two triangles only one came from a mesh with normals; both
    // came from meshes with colours. The quad has normals only.
    model.modelNormals = {{3, floats(3 * 3)}, {4, floats(3 * 4)}};
    model.modelColors = {{3, floats(4 * 6)}};

    const std::vector<PrimitiveGroup> groups = primitiveGroups(model);
    // Groups come in ascending size order. The 9 normal floats cover only 3 of the 6 triangle
    // corners, so that group gets none, while 24 colour floats at 4 per corner cover all 6.
    ASSERT_EQ(3u, groups.size());
    const struct {
        std::uint32_t size;
        std::size_t corners;
        bool normals;
        bool colors;
    } expected[] = {{1, 2, false, false}, {3, 6, false, true}, {4, 4, true, false}};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(expected[i].size, groups[i].size);
        EXPECT_EQ(expected[i].corners, groups[i].corners);
        // Each group points at the model's own array rather than at a copy.
        EXPECT_EQ(&model.modelVertices[groups[i].size], groups[i].positions);
        EXPECT_EQ(expected[i].normals, groups[i].normals != nullptr) << "size " << groups[i].size;
        EXPECT_EQ(expected[i].colors, groups[i].colors != nullptr) << "size " << groups[i].size;
    }
}

TEST(ModelStatistics, OneBlockPerSizeInAscendingOrder)
{
    ModelArrays model;
    model.modelVertices = {{5, floats(3 * 10)}, {1, floats(3 * 7)}, {2, floats(3 * 4)}, {3, floats(3 * 9)}};
    model.modelNormals = {{3, floats(3 * 9)}, {5, floats(3 * 5)}};
    model.modelColors = {{3, floats(4 * 6)}};

    // Blocks follow ascending size, and each vertex block is followed by its normal and colour
    // blocks when present. The per-primitive figure is the count over the size: 6 colours over
    // size 3 gives 2. The size 5 normals are printed as 5 although there are 10 corners.
    EXPECT_EQ("Model has primitives of type GL_POINTS with 7 vertices.\nThe vertex stride is 1 (7 points).\n\n"
              "Model has primitives of type GL_LINES with 4 vertices.\nThe vertex stride is 2 (2 lines).\n\n"
              "Model has primitives of type GL_TRIANGLES with 9 vertices.\nThe vertex stride is 3 (3 triangles).\n\n"
              "Model has associated normals with 9 normals.\nThe normal stride is 3 (3 normals per primitive).\n\n"
              "Model has associated colors with 6 colors.\nThe color stride is 4 (2 colors per primitive).\n\n"
              "Model has primitives of type GL_POLYGON with 10 vertices.\nThe vertex stride is 5 (2 polygons).\n\n"
              "Model has associated normals with 5 normals.\nThe normal stride is 3 (1 normals per primitive).\n\n",
              modelStatisticsText(model));
    // A model with no arrays prints nothing.
    EXPECT_EQ("", modelStatisticsText(ModelArrays{}));
}

} // namespace
