#pragma once
// The model arrays a scene draws: flat, de-indexed float arrays per
// primitive size (corners per face), the totals, and the box, centre and
// scale that fit the models into view. Everything here is plain data and
// arithmetic; the import that fills it is in ModelImport.h.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Vector3f = std::array<float, 3>;

// Primitive size (1 points, 2 lines, 3 triangles, 4 or more polygons of
// exactly that many corners) to floats in collection order. An ordered map,
// so statistics and draws walk the sizes in ascending order every time.
using ModelArrayMap = std::map<std::uint32_t, std::vector<float>>;

// A run of corners of one primitive size whose meshes all brought normals,
// or not, and colours, or not: the normal and colour arrays of the size hold
// values only for the runs that have them, in the same order.
struct CornerRun {
    std::size_t corners = 0;
    bool normals = false;
    bool colors = false;
};
using ModelRunMap = std::map<std::uint32_t, std::vector<CornerRun>>;

// What the Model Loader Tests scene owns and every load adds to. Positions
// and normals hold 3 floats per face corner, colours 4; normals and colours
// only of meshes that have them. Never cleared between loads.
struct ModelArrays {
    ModelArrayMap modelVertices;
    ModelArrayMap modelNormals;
    ModelArrayMap modelColors;
    // Per size, where each model's corners lie and what they brought, so
    // that several models keep their own colours and normals.
    ModelRunMap modelRuns;
    std::int32_t totalFaces = 0;
    std::int32_t totalVertices = 0;
    // Box of the most recent successful load only (node transforms applied).
    Vector3f modelBoundingBoxMin = {1e10f, 1e10f, 1e10f};
    Vector3f modelBoundingBoxMax = {-1e10f, -1e10f, -1e10f};
    Vector3f modelCenter = {0.0f, 0.0f, 0.0f};
    float modelScale = 0.0f;
};

struct BoundingBox {
    Vector3f min;
    Vector3f max;
};

// The box before any position widened it.
BoundingBox emptyBoundingBox();

// Inline: the import widens the box once per vertex.
inline void widenBoundingBox(BoundingBox& box, const Vector3f& position)
{
    for (std::size_t axis = 0; axis < 3; ++axis) {
        box.min[axis] = std::min(box.min[axis], position[axis]);
        box.max[axis] = std::max(box.max[axis], position[axis]);
    }
}

// Per axis the smaller minimum and the larger maximum.
BoundingBox combineBoundingBoxes(const BoundingBox& a, const BoundingBox& b);

Vector3f boundingBoxCenter(const BoundingBox& box);

// 10 divided by the largest side, so that side spans 10 units in view. A box
// without extent (one point, or no positions at all, which leaves it empty)
// gets 1, never an infinite, negative or undefined scale.
float scaleToFitView(const BoundingBox& box);

// Stores the new load's box in the arrays and sets centre and scale from that
// box combined with the box of the load before it.
void fitModelToView(ModelArrays& model, const BoundingBox& previousBox, const BoundingBox& newBox);

// One primitive size as the scene draws it. Normals or colours are paired
// with positions corner by corner, so an array is used only when it covers
// every corner: a size where some meshes lacked normals or colours is drawn
// without that array (null here), and no draw reads past an end.
struct PrimitiveGroup {
    std::uint32_t size = 0;
    std::size_t corners = 0;
    const std::vector<float>* positions = nullptr;
    const std::vector<float>* normals = nullptr;
    const std::vector<float>* colors = nullptr;
};

// Every primitive size present in modelVertices, in ascending order.
std::vector<PrimitiveGroup> primitiveGroups(const ModelArrays& model);

// The statistics blocks of every primitive size, line ends included.
std::string modelStatisticsText(const ModelArrays& model);
