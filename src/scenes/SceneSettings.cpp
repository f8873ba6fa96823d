/*
 * Holds the printed names of each mode enum, indexed by its value, and the one rule that decides
 * when the tessellation programs draw.
 */
#include "scenes/SceneSettings.h"

const char* const vboTestPathNames[3] = {"DRAW_ARRAYS", "DRAW_ELEMENTS", "DRAW_RANGE_ELEMENTS"};
const char* const cachingMethodNames[5]
    = {"USE_NO_CACHING_METHOD_1", "USE_NO_CACHING_METHOD_2", "USE_VERTEX_ARRAYS", "USE_DISPLAY_LISTS", "USE_VBOS"};
// Each entry sits at its enum value, so lightingModelNames[TOON] is "TOON".
const char* const lightingModelNames[6] = {"FIXED_PIPELINE", "PHONG", "BLINN_PHONG", "GAUSSIAN", "TOON", "GOOCH"};
const char* const geometryShaderModeNames[3] = {"NO_USE", "PASS_THRU", "CREATE_NORMAL_GEOMETRY"};
const char* const lodModelNames[2] = {"PN_TRIANGLES", "PHONG_TESSELLATION"};
const char* const adaptiveTessellationModeNames[5] = {
    "NO_ADAPTIVE_TESSELLATION", "ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC", "ADAPTIVE_TESSELLATION_LIGHT_METRIC",
    "ADAPTIVE_TESSELLATION_CONTOUR_METRIC", "ADAPTIVE_TESSELLATION_ALL_METRICS"};

bool tessellationActive(const SceneSettings& settings, const SceneCapabilities& capabilities)
{
    // All three must hold: with FIXED_PIPELINE chosen, LOD on a capable driver still draws
    // untessellated.
    return capabilities.tessellation && settings.useLOD && settings.currentLightingModel != FIXED_PIPELINE;
}
