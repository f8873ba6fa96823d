#include "scenes/LightingProgramSet.h"

#include "gpu/DrawCounters.h"
#include "gpu/PendingGLError.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"

void LightingProgramSet::create(OpenGLDriverInfo* driverInfo, const SceneCapabilities& capabilities)
{
    for (int mode = NO_USE; mode <= CREATE_NORMAL_GEOMETRY; ++mode)
        lighting[mode] = new Velmora::OpenGLShaderSurfaceLightingModels(
            driverInfo, capabilities.geometryShaders && mode != NO_USE, mode == CREATE_NORMAL_GEOMETRY);
    if (!capabilities.tessellation)
        return;
    for (int mode = NO_USE; mode <= CREATE_NORMAL_GEOMETRY; ++mode)
        lod[mode] = new Velmora::OpenGLShaderSurfaceLightingLODModels(
            driverInfo, capabilities.geometryShaders && mode != NO_USE, mode == CREATE_NORMAL_GEOMETRY);
}

void LightingProgramSet::release()
{
    for (auto*& program : lighting) {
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
        glUseProgram(0);
        countStateChange();
    }
    keepFirstGLError(lighting[mode]->updateUniforms(values));
}

void LightingProgramSet::bindLOD(int mode, const TessellationUniforms& tessellation,
                                 const SurfaceLightingUniforms& values, bool full)
{
    if (full) {
        glUseProgram(0);
        countStateChange();
    }
    keepFirstGLError(lod[mode]->updateUniforms(tessellation, values));
}

void LightingProgramSet::switchToLighting(int mode)
{
    glUseProgram(0);
    glUseProgram(lighting[mode]->getProgramObject());
    countStateChanges(2);
}

void LightingProgramSet::switchToLOD(int mode)
{
    glUseProgram(0);
    glUseProgram(lod[mode]->getProgramObject());
    countStateChanges(2);
}

SurfaceLightingUniforms surfaceUniforms(const SceneSettings& settings, bool whiteBackground, float timer,
                                        bool outlinePass)
{
    SurfaceLightingUniforms values;
    values.lightingModel = settings.currentLightingModel;
    values.useOrenNayarDiffuseModel = settings.useOrenNayar;
    values.sceneScaleFactor = 1.0f;
    values.shrinkTriangles = settings.currentGeometryShader == PASS_THRU ? 1 : 0;
    values.normals = settings.currentGeometryShader == CREATE_NORMAL_GEOMETRY ? 1 : 0;
    values.texturing = settings.useTexturing;
    values.sphericalMapping = settings.useSphericalMapping;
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
    values.useAdaptiveTessellation = settings.useAdaptiveTessellation ? 1 : 0;
    values.useTrianglePositionAdaptiveTessellationMetric
        = settings.useTrianglePositionAdaptiveTessellationMetric ? 1 : 0;
    values.useLightAdaptiveTessellationMetric = settings.useLightAdaptiveTessellationMetric ? 1 : 0;
    values.useContourAdaptiveTessellationMetric = settings.useContourAdaptiveTessellationMetric ? 1 : 0;
    return values;
}
