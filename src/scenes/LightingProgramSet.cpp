#include "scenes/LightingProgramSet.h"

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
    if (full)
        glUseProgram(0);
    keepFirstGLError(lighting[mode]->updateUniforms(values));
}

void LightingProgramSet::bindLOD(int mode, const TessellationUniforms& tessellation,
                                 const SurfaceLightingUniforms& values, bool full)
{
    if (full)
        glUseProgram(0);
    keepFirstGLError(lod[mode]->updateUniforms(tessellation, values));
}

void LightingProgramSet::switchToLighting(int mode)
{
    glUseProgram(0);
    glUseProgram(lighting[mode]->getProgramObject());
}

void LightingProgramSet::switchToLOD(int mode)
{
    glUseProgram(0);
    glUseProgram(lod[mode]->getProgramObject());
}
