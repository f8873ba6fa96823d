/*
 * Builds the tessellated surface lighting program. The constructor picks one of two library tables
 * by useGeometryShader, writes the LOD preamble, compiles each row's stages and links for triangle
 * input. updateUniforms makes the program current and sends the tessellation uniforms before the
 * common surface lighting ones, through the base class's location cache.
 */
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"

#include "gpu/DrawCounters.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"

namespace Velmora {

namespace {

// These bits select vertex, both tessellation stages and fragment.
constexpr unsigned tessellationStages
    = VERTEX_SHADER_BIT | TESSELLATION_CONTROL_SHADER_BIT | TESSELLATION_EVALUATION_SHADER_BIT | FRAGMENT_SHADER_BIT;

// Each row holds the shader name, library name and stage mask, so the first row yields entries
// such as CommonFunctions_CommonFunctions::vertexShader; the lighting models are compiled for the
// fragment stage only.
const ShaderLibraryRow lodLibraries[] = {
    {"CommonFunctions", "CommonFunctions", tessellationStages},
    {"SurfaceLightingModels", "SurfaceLightingModels", FRAGMENT_SHADER_BIT},
    {"ApplySurfaceLightingLODModels", "SurfaceLightingLODModels", tessellationStages},
};

const ShaderLibraryRow lodGeometryLibraries[] = {
    {"CommonFunctions", "CommonFunctions", tessellationStages | GEOMETRY_SHADER_BIT},
    {"SurfaceLightingModels", "SurfaceLightingModels", FRAGMENT_SHADER_BIT},
    {"ApplySurfaceLightingLODModels", "SurfaceLightingLODModels", tessellationStages | GEOMETRY_SHADER_BIT},
};

} // namespace

OpenGLShaderSurfaceLightingLODModels::OpenGLShaderSurfaceLightingLODModels(OpenGLDriverInfo* driverInfo,
                                                                           bool useGeometryShader,
                                                                           bool applyNormalsGeometry)
    : OpenGLShaderProgram(driverInfo)
    , useGeometryShader(useGeometryShader)
    , applyNormalsGeometry(applyNormalsGeometry)
{
    // The call is made during construction, so it resolves to this class's override, and the
    // program is built before the constructor returns.
    loadShaderProgram();
}

std::string OpenGLShaderSurfaceLightingLODModels::programName() const
{
    return surfaceLightingProgramName("OpenGLShaderSurfaceLightingLODModels", useGeometryShader, applyNormalsGeometry);
}

GLenum OpenGLShaderSurfaceLightingLODModels::loadShaderProgram()
{
    // The preamble must be complete before any library is added, since addShaderLibrary compiles
    // each stage at once with the preamble prepended.
    writeSurfaceLightingLODPreamble(*preamble, preambleInputsFor(*driverInfo, currentDriverExtensionFlags(),
                                                                 useGeometryShader, applyNormalsGeometry));
    for (const ShaderLibraryRow& row : useGeometryShader ? lodGeometryLibraries : lodLibraries)
        librarySet->addShaderLibrary(row.shaderName, row.libraryName, row.stages);
    // With a geometry stage the link asks for 12 output vertices when normals are drawn and 3
    // otherwise; without one, 256 is passed and not checked.
    linkShaderProgram(GL_TRIANGLES, useGeometryShader ? surfaceGeometryOutputVertices(applyNormalsGeometry)
                                                      : noGeometryOutputVertices);
    return glGetError();
}

GLenum OpenGLShaderSurfaceLightingLODModels::updateUniforms(const TessellationUniforms& tessellation,
                                                            const SurfaceLightingUniforms& values)
{
    if (glIsProgram(programObject)) {
        glUseProgram(programObject);
        countStateChange();
    }
    // Texture uniforms are sent only while texturing is on, but their
    // locations are taken now too: switching texturing on costs no query.
    cacheUniformLocationsOnce(surfaceLightingUniformNames());
    // The array sizes are the maximum call counts, so each fill must stay within them.
    UniformCall lodCalls[tessellationUniformCallCount];
    tessellationUniformCalls(tessellation, lodCalls);
    sendUniformCalls(*this, lodCalls, tessellationUniformCallCount);
    UniformCall calls[maxSurfaceLightingUniformCalls];
    sendUniformCalls(*this, calls, surfaceLightingUniformCalls(values, calls));
    return glGetError();
}

} // namespace Velmora
