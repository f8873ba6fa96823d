#pragma once
// The per-frame uniforms of the surface lighting programs as plain values,
// and the list of uniform calls they turn into, in sending order. Pure:
// the programs send the list, tests read it without a context.

#include <GL/glew.h>

#include <cstddef>
#include <vector>

// The thirteen values both surface programs take every pass.
struct SurfaceLightingUniforms {
    int lightingModel = 1;
    int useOrenNayarDiffuseModel = 0;
    float sceneScaleFactor = 1.0f;
    int shrinkTriangles = 0;
    int normals = 0;
    int texturing = 0;
    int sphericalMapping = 0;
    int environmentMapping = 0;
    int enforceColor = 0;
    int blackOrWhite = 0;
    int fog = 0;
    float opacity = 1.0f;
    float timer = 0.0f;
};

// The seven values that only the level-of-detail programs take.
struct TessellationUniforms {
    int LODModel = 0;
    float tessellationAlpha = 1.0f;
    float tessellationLevel = 32.0f;
    int useAdaptiveTessellation = 0;
    int useTrianglePositionAdaptiveTessellationMetric = 0;
    int useLightAdaptiveTessellationMetric = 0;
    int useContourAdaptiveTessellationMetric = 0;
};

// One glUniform1i or glUniform1f call by name.
struct UniformCall {
    const char* name;
    bool isFloat;
    int intValue;
    float floatValue;
};

constexpr std::size_t maxSurfaceLightingUniformCalls = 17;
constexpr std::size_t tessellationUniformCallCount = 7;

// The texture environment mode the switches stand for: GL_MODULATE with
// both spherical and environment mapping, GL_DECAL otherwise.
GLenum textureEnvironmentMode(int sphericalMapping, int environmentMapping);
// Index of a texture environment mode as the texts number them.
int textureModeIndex(GLenum mode);

// The calls for the common uniforms, in order; returns how many were
// written (the four texture uniforms only when texturing is on).
std::size_t surfaceLightingUniformCalls(const SurfaceLightingUniforms& values,
                                        UniformCall (&calls)[maxSurfaceLightingUniformCalls]);
// Every common uniform name, the texturing-only ones included.
const std::vector<const char*>& surfaceLightingUniformNames();

void tessellationUniformCalls(const TessellationUniforms& values, UniformCall (&calls)[tessellationUniformCallCount]);
