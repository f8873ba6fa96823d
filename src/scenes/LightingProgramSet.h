#pragma once
// The surface lighting programs of a large scene: one per geometry-shader
// mode (none, pass-through, normal geometry), and as many level-of-detail
// programs where the driver tessellates. The scene holds one set and picks
// the program of its current mode for each draw. The interactive program
// builds only the program its first frame draws with at start and each other
// one when a draw first asks for it: on llvmpipe every link takes tens of
// milliseconds, and most runs never use most of the six.

#include "scenes/SceneSettings.h"
#include "shaders/SurfaceLightingUniforms.h"

class OpenGLDriverInfo;

namespace Velmora {
class OpenGLShaderSurfaceLightingModels;
class OpenGLShaderSurfaceLightingLODModels;
} // namespace Velmora

class LightingProgramSet {
public:
    // The three lighting programs, a geometry stage where the driver has
    // one, then the three level-of-detail programs where it tessellates.
    // onFirstUse: only the lighting program of firstMode now; the others are
    // built (their compile or link errors printed, as they would have been
    // here) when a bind or switch below first asks for them, the frame's
    // pending GL error kept for its report.
    void create(OpenGLDriverInfo* driverInfo, const SceneCapabilities& capabilities, bool onFirstUse = false,
                int firstMode = NO_USE);
    void release();

    // Makes the mode's program current and sends its uniforms; full:
    // glUseProgram(0) first. The upload's first error is kept for the
    // frame's report.
    void bindLighting(int mode, const SurfaceLightingUniforms& values, bool full);
    void bindLOD(int mode, const TessellationUniforms& tessellation, const SurfaceLightingUniforms& values, bool full);
    // glUseProgram(0), then the mode's program, without uniforms: what a
    // display list records, so that it uses the values sent before it is
    // called.
    void switchToLighting(int mode);
    void switchToLOD(int mode);

    // Indexed by geometry-shader mode; the level-of-detail programs only
    // where the driver tessellates. Null until built.
    Velmora::OpenGLShaderSurfaceLightingModels* lighting[3] = {nullptr, nullptr, nullptr};
    Velmora::OpenGLShaderSurfaceLightingLODModels* lod[3] = {nullptr, nullptr, nullptr};

private:
    // The mode's program, built first when it is not yet.
    Velmora::OpenGLShaderSurfaceLightingModels& lightingProgram(int mode);
    Velmora::OpenGLShaderSurfaceLightingLODModels& lodProgram(int mode);

    OpenGLDriverInfo* driverInfo = nullptr;
    SceneCapabilities capabilities;
};

// The thirteen per-draw values from the settings; a scene adjusts what
// differs (scale, texturing, environment mapping). outlinePass: the
// outline-coloured draw.
SurfaceLightingUniforms surfaceUniforms(const SceneSettings& settings, bool whiteBackground, float timer,
                                        bool outlinePass);
TessellationUniforms tessellationUniforms(const SceneSettings& settings);
