#pragma once
// The imported models as the Model Loader Tests scene draws them: every
// primitive size's corners in one float array each for positions, normals
// and colours, and the runs to draw with what each run brought. A model
// without colours (or normals) next to one with them keeps its own look:
// its run is drawn without that array, and no draw reads past an array.
// Plain data, no OpenGL.

#include "assets/ModelArrays.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ModelDrawRun {
    std::uint32_t size = 0; // corners per primitive
    std::size_t firstCorner = 0;
    std::size_t corners = 0;
    bool normals = false;
    bool colors = false;
};

struct ModelGeometry {
    std::vector<float> positions; // 3 per corner
    std::vector<float> normals; // 3 per corner, zeros where a run has none; empty when no run has any
    std::vector<float> colors; // 4 per corner, likewise
    std::vector<ModelDrawRun> runs; // ascending size, then load order
    std::size_t cornerCount() const { return positions.size() / 3; }
};

// Sizes in ascending order. Runs whose normal or colour values fall short of
// their corners are drawn without them.
ModelGeometry flattenModelArrays(const ModelArrays& model);
