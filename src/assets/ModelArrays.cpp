/*
 * Computes model bounds, the fit to the view and per-size statistics from arrays keyed by
 * primitive size, the number of vertices per primitive. Positions hold 3 floats per corner,
 * normals 3 and colours 4. primitiveGroups pairs each position array with the normal and colour
 * arrays of the same size, but only when those arrays are long enough. The statistics text reports
 * the counts for each size in map order.
 */
#include "assets/ModelArrays.h"

#include <algorithm>
#include <cmath>

namespace {

struct PrimitiveName {
    const char* mode;
    const char* plural;
};

// Sizes 1 to 3 have their own OpenGL mode; every larger size is a polygon.
constexpr PrimitiveName primitiveNames[] = {
    {"GL_POINTS", "points"},
    {"GL_LINES", "lines"},
    {"GL_TRIANGLES", "triangles"},
    {"GL_POLYGON", "polygons"},
};

const PrimitiveName& primitiveName(std::uint32_t size)
{
    // Sizes above 4 are clamped to the polygon entry; for example, size 6 gives index 3, which is
    // GL_POLYGON.
    return primitiveNames[std::min<std::uint32_t>(size, 4) - 1];
}

const std::vector<float>* coveringArray(const ModelArrayMap& arrays, std::uint32_t size, std::size_t floatsNeeded)
{
    const auto found = arrays.find(size);
    // A missing array, or one shorter than the positions need, comes back as null rather than as a
    // short array.
    if (found == arrays.end() || found->second.size() < floatsNeeded)
        return nullptr;
    return &found->second;
}

} // namespace

BoundingBox emptyBoundingBox()
{
    // The box is inverted, with min huge and max very negative, so combining it with any real box
    // yields that real box.
    return {{1e10f, 1e10f, 1e10f}, {-1e10f, -1e10f, -1e10f}};
}

BoundingBox combineBoundingBoxes(const BoundingBox& a, const BoundingBox& b)
{
    BoundingBox combined = a;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        combined.min[axis] = std::min(a.min[axis], b.min[axis]);
        combined.max[axis] = std::max(a.max[axis], b.max[axis]);
    }
    return combined;
}

Vector3f boundingBoxCenter(const BoundingBox& box)
{
    Vector3f center;
    for (std::size_t axis = 0; axis < 3; ++axis)
        center[axis] = (box.max[axis] + box.min[axis]) * 0.5f;
    return center;
}

float scaleToFitView(const BoundingBox& box)
{
    float largest = box.max[0] - box.min[0];
    for (std::size_t axis = 1; axis < 3; ++axis)
        largest = std::max(largest, box.max[axis] - box.min[axis]);
    // A longest side of 20 gives a scale of 0.5. A flat box, an inverted empty box, or a
    // non-finite quotient falls back to 1.
    const float scale = 10.0f / largest;
    return largest > 0.0f && std::isfinite(scale) ? scale : 1.0f;
}

void fitModelToView(ModelArrays& model, const BoundingBox& previousBox, const BoundingBox& newBox)
{
    model.modelBoundingBoxMin = newBox.min;
    model.modelBoundingBoxMax = newBox.max;
    // The new box is stored as it is, but the centre and scale come from its union with
    // previousBox.
    const BoundingBox combined = combineBoundingBoxes(previousBox, newBox);
    model.modelCenter = boundingBoxCenter(combined);
    model.modelScale = scaleToFitView(combined);
}

std::vector<PrimitiveGroup> primitiveGroups(const ModelArrays& model)
{
    std::vector<PrimitiveGroup> groups;
    for (const auto& [size, positions] : model.modelVertices) {
        PrimitiveGroup group;
        group.size = size;
        // The corner count comes from the positions: 9 floats at size 3 are 3 corners, so normals
        // must cover 9 floats and colours 12.
        group.corners = positions.size() / 3;
        group.positions = &positions;
        group.normals = coveringArray(model.modelNormals, size, group.corners * 3);
        group.colors = coveringArray(model.modelColors, size, group.corners * 4);
        groups.push_back(group);
    }
    return groups;
}

std::string modelStatisticsText(const ModelArrays& model)
{
    std::string text;
    for (const auto& [size, positions] : model.modelVertices) {
        if (size == 0)
            continue; // guards the divisions below; collection never creates size 0
        const PrimitiveName& name = primitiveName(size);
        // For example, 18 position floats at size 3 are 6 vertices, or 2 triangles; the
        // per-primitive counts use integer division and drop any remainder.
        const std::uint32_t vertices = std::uint32_t(positions.size() / 3);
        text += "Model has primitives of type " + std::string(name.mode) + " with " + std::to_string(vertices)
                + " vertices.\nThe vertex stride is " + std::to_string(size) + " (" + std::to_string(vertices / size)
                + " " + name.plural + ").\n\n";

        const auto normals = model.modelNormals.find(size);
        if (normals != model.modelNormals.end()) {
            // Normals are reported whenever an array of this size exists, even one too short for
            // primitiveGroups to use.
            const std::uint32_t count = std::uint32_t(normals->second.size() / 3);
            text += "Model has associated normals with " + std::to_string(count) + " normals.\nThe normal stride is 3 ("
                    + std::to_string(count / size) + " normals per primitive).\n\n";
        }
        const auto colors = model.modelColors.find(size);
        if (colors != model.modelColors.end()) {
            const std::uint32_t count = std::uint32_t(colors->second.size() / 4);
            text += "Model has associated colors with " + std::to_string(count) + " colors.\nThe color stride is 4 ("
                    + std::to_string(count / size) + " colors per primitive).\n\n";
        }
    }
    return text;
}
