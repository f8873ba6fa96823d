/*
 * Holds the surface lighting programs, one per geometry-shader mode, plus level-of-detail
 * programs. create builds them up front, or in its on-first-use form only the first lighting
 * program. Every bind and switch goes through lightingProgram or lodProgram, which build a missing
 * program on request. Programs are made with new and deleted only by release, which nulls each
 * slot so that a later request builds it again. surfaceUniforms and tessellationUniforms turn
 * SceneSettings into the per-draw values that the binds send.
 */
#include "scenes/LightingProgramSet.h"

#include "gpu/DrawCounters.h"
#include "gpu/PendingGLError.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"

namespace {

template <class Program> Program* buildProgram(OpenGLDriverInfo* driverInfo, const SceneCapabilities& capabilities,
                                               int mode)
{
    // The geometry-stage flag is set only when the driver has geometry shaders and the mode is not
    // NO_USE. The normal-geometry flag is set only for CREATE_NORMAL_GEOMETRY. So PASS_THRU on a
    // driver without geometry shaders builds with (false, false).
    return new Program(driverInfo, capabilities.geometryShaders && mode != NO_USE, mode == CREATE_NORMAL_GEOMETRY);
}

} // namespace

void LightingProgramSet::create(OpenGLDriverInfo* info, const SceneCapabilities& sceneCapabilities, bool onFirstUse,
                                int firstMode)
{
    // Both are stored because the on-demand builds in lightingProgram and lodProgram need them
    // later.
    driverInfo = info;
    capabilities = sceneCapabilities;
    if (onFirstUse) {
        // Only the lighting slot of firstMode is filled; the other lighting slots and all the LOD
        // slots stay null until first asked for.
        lighting[firstMode]
            = buildProgram<Velmora::OpenGLShaderSurfaceLightingModels>(driverInfo, capabilities, firstMode);
        return;
    }
    for (int mode = NO_USE; mode <= CREATE_NORMAL_GEOMETRY; ++mode)
        lighting[mode] = buildProgram<Velmora::OpenGLShaderSurfaceLightingModels>(driverInfo, capabilities, mode);
    // Without tessellation the LOD slots stay null after an up-front build.
    if (!capabilities.tessellation)
        return;
    for (int mode = NO_USE; mode <= CREATE_NORMAL_GEOMETRY; ++mode)
        lod[mode] = buildProgram<Velmora::OpenGLShaderSurfaceLightingLODModels>(driverInfo, capabilities, mode);
}

Velmora::OpenGLShaderSurfaceLightingModels& LightingProgramSet::lightingProgram(int mode)
{
    if (lighting[mode] == nullptr) {
        // The build reads the error flags for itself; the frame's stay.
        keepPendingGLErrors();
        lighting[mode] = buildProgram<Velmora::OpenGLShaderSurfaceLightingModels>(driverInfo, capabilities, mode);
    }
    return *lighting[mode];
}

Velmora::OpenGLShaderSurfaceLightingLODModels& LightingProgramSet::lodProgram(int mode)
{
    if (lod[mode] == nullptr) {
        keepPendingGLErrors();
        lod[mode] = buildProgram<Velmora::OpenGLShaderSurfaceLightingLODModels>(driverInfo, capabilities, mode);
    }
    return *lod[mode];
}

void LightingProgramSet::release()
{
    for (auto*& program : lighting) {
        // Deleting a null slot does nothing, and nulling each slot lets release run twice and lets
        // later requests rebuild.
        delete program;
        program = nullptr;
    }
    for (auto*& program : lod) {
        delete program;
        program = nullptr;
    }
}

void LightingProgramSet::bindLighting(int mode, const SurfaceLightingUniforms& values, bool full)
{
    if (full) {
        // A full bind unbinds first, and that is counted as one state change.
        glUseProgram(0);
        countStateChange();
    }
    // lightingProgram may build the program before its uniforms are uploaded.
    keepFirstGLError(lightingProgram(mode).updateUniforms(values));
}

void LightingProgramSet::bindLOD(int mode, const TessellationUniforms& tessellation,
                                 const SurfaceLightingUniforms& values, bool full)
{
    if (full) {
        glUseProgram(0);
        countStateChange();
    }
    keepFirstGLError(lodProgram(mode).updateUniforms(tessellation, values));
}

void LightingProgramSet::switchToLighting(int mode)
{
    // Built before the switch: a list being recorded keeps the switch only.
    const GLuint program = lightingProgram(mode).getProgramObject();
    glUseProgram(0);
    glUseProgram(program);
    // The unbind and the bind are counted as two state changes.
    countStateChanges(2);
}

void LightingProgramSet::switchToLOD(int mode)
{
    // The program is built before the unbind, in the same order as in switchToLighting.
    const GLuint program = lodProgram(mode).getProgramObject();
    glUseProgram(0);
    glUseProgram(program);
    countStateChanges(2);
}

SurfaceLightingUniforms surfaceUniforms(const SceneSettings& settings, bool whiteBackground, float timer,
                                        bool outlinePass)
{
    SurfaceLightingUniforms values;
    values.lightingModel = settings.currentLightingModel;
    values.useOrenNayarDiffuseModel = settings.useOrenNayar;
    values.sceneScaleFactor = 1.0f;
    // NO_USE leaves both shrinkTriangles and normals at 0; each other mode sets exactly one of
    // them.
    values.shrinkTriangles = settings.currentGeometryShader == PASS_THRU ? 1 : 0;
    values.normals = settings.currentGeometryShader == CREATE_NORMAL_GEOMETRY ? 1 : 0;
    values.texturing = settings.useTexturing;
    values.sphericalMapping = settings.useSphericalMapping;
    // Fixed at 0 here, like the scale of 1, for the scene to override.
    values.environmentMapping = 0;
    values.enforceColor = outlinePass ? 1 : 0;
    values.blackOrWhite = whiteBackground ? 1 : 0;
    values.fog = settings.useFog;
    values.opacity = 1.0f;
    values.timer = timer;
    return values;
}

TessellationUniforms tessellationUniforms(const SceneSettings& settings)
{
    TessellationUniforms values;
    values.LODModel = settings.currentLODModel;
    values.tessellationAlpha = settings.tessellationAlpha;
    values.tessellationLevel = settings.tessellationLevel;
    // The boolean settings are sent as 0 or 1.
    values.useAdaptiveTessellation = settings.useAdaptiveTessellation ? 1 : 0;
    values.useTrianglePositionAdaptiveTessellationMetric
        = settings.useTrianglePositionAdaptiveTessellationMetric ? 1 : 0;
    values.useLightAdaptiveTessellationMetric = settings.useLightAdaptiveTessellationMetric ? 1 : 0;
    values.useContourAdaptiveTessellationMetric = settings.useContourAdaptiveTessellationMetric ? 1 : 0;
    return values;
}
