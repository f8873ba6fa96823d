#pragma once
// Test 2, "Super Quadrics Tests": the twelve preset superquadrics in a grid
// of four columns and three rows, optionally repeated and shrunk, drawn
// through one of five caching methods with the fixed pipeline or a surface
// lighting program, tessellated where the driver can.

#include "geometry/SuperQuadricShapesProducer.h"
#include "scenes/CachedSceneGeometry.h"
#include "scenes/FrameComposition.h"
#include "scenes/GeometryCache.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class SuperQuadricsTests : public FrameComposition, private CachedSceneGeometry {
public:
    SuperQuadricsTests(SceneHost& host, int screenWidth, int screenHeight, const std::string& texturesDirectory,
                       const std::string& textureFileName, bool useMultisample, bool programsOnFirstUse = false);
    ~SuperQuadricsTests() override = default;

    void closeFunc() override;

    std::vector<double> vertices;
    std::vector<double> normals;
    std::vector<double> texCoords;
    GeometryCache cache;
    // The shape set the arrays hold now (none before the first rebuild).
    SuperQuadricShapeSet builtShapeSet{0, 0, 0, false};
    // Test seam: a rebuild needing more bytes than this fails as if the
    // allocation had failed.
    std::size_t memoryLimitForTests = static_cast<std::size_t>(-1);

    OverlayStatistics overlayStatistics() const override;

protected:
    void drawSceneObjects(bool environmentPass, bool outlinePass) override;

private:
    void drawShapes(bool outlinePass);

    // The arrays (and the method's list or buffers) for the settings' shape
    // set; on a failed allocation, a message and the previous set again.
    void rebuildArrays(const std::function<bool()>& buildCache) override;
    bool buildShapesFor(const SuperQuadricShapeSet& set, const std::function<bool()>& buildCache);
    void releaseShapeArrays();
    void reportRefusedDraw() override;

    GeometryArrays arrays() const override;
    // The shape loop: grid place, colour, primitive and tessellation switch.
    // recordingList: program switches without uniforms.
    void shapeLoop(bool colourPass, bool outlinePass, bool recordingList, const DrawRange& draw);
    ListContent listContent(ListPass pass) const override;
    DrawLoop drawLoop(ListPass pass) override;
};

// Bytes the three arrays of a shape set take: 6 corners per cell, 3 + 3 + 2
// doubles per corner.
std::size_t shapeSetBytes(const SuperQuadricShapeSet& set);

// "Not enough memory for R repetitions at S slices: N MiB needed".
std::string notEnoughMemoryMessage(const SuperQuadricShapeSet& set);
