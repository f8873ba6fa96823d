/*
 * Builds the non-tessellated surface lighting program and holds helpers shared with the LOD
 * program: sending uniform call lists, naming a build and sizing the geometry output. Without GLSL
 * 3.30 the loader writes a bare version line and adds the 1.20 Phong libraries. Otherwise it
 * writes the full preamble, picks a table by useGeometryShader and links for triangle input.
 */
#include "shaders/OpenGLShaderSurfaceLightingModels.h"

#include "gpu/DrawCounters.h"

namespace Velmora {

namespace {

// GLSL 1.20 build.
const ShaderLibraryRow simplePhongLibraries[] = {
    {"CommonFunctions", "CommonFunctions", FRAGMENT_SHADER_BIT},
    {"SurfaceSimplePhongLightingModel", "SurfaceLightingModels", FRAGMENT_SHADER_BIT},
    {"ApplySurfaceSimplePhongLightingModel", "SurfaceLightingModels", VERTEX_SHADER_BIT | FRAGMENT_SHADER_BIT},
};

const ShaderLibraryRow lightingLibraries[] = {
    {"CommonFunctions", "CommonFunctions", VERTEX_SHADER_BIT | FRAGMENT_SHADER_BIT},
    {"SurfaceLightingModels", "SurfaceLightingModels", FRAGMENT_SHADER_BIT},
    {"ApplySurfaceLightingModels", "SurfaceLightingModels", VERTEX_SHADER_BIT | FRAGMENT_SHADER_BIT},
};

const ShaderLibraryRow lightingGeometryLibraries[] = {
    {"CommonFunctions", "CommonFunctions", VERTEX_SHADER_BIT | GEOMETRY_SHADER_BIT | FRAGMENT_SHADER_BIT},
    {"SurfaceLightingModels", "SurfaceLightingModels", FRAGMENT_SHADER_BIT},
    {"ApplySurfaceLightingModels", "SurfaceLightingModels",
     VERTEX_SHADER_BIT | GEOMETRY_SHADER_BIT | FRAGMENT_SHADER_BIT},
};

// The array is taken by reference so that N is deduced and every row is added in table order.
template <std::size_t N> void addLibraries(ShaderLibrarySet& set, const ShaderLibraryRow (&rows)[N])
{
    for (const ShaderLibraryRow& row : rows)
        set.addShaderLibrary(row.shaderName, row.libraryName, row.stages);
}

} // namespace

void sendUniformCalls(OpenGLShaderProgram& program, const UniformCall* calls, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Each call goes through setUniform1f or setUniform1i, so names the program lacks are
        // skipped and each name is queried at most once.
        if (calls[i].isFloat)
            program.setUniform1f(calls[i].name, calls[i].floatValue);
        else
            program.setUniform1i(calls[i].name, calls[i].intValue);
    }
}

std::string surfaceLightingProgramName(const char* className, bool useGeometryShader, bool applyNormalsGeometry)
{
    // The lambda returns string literals, so the concatenation must start from the std::string
    // made from className.
    const auto text = [](bool value) { return value ? "true" : "false"; };
    return std::string(className) + " (useGeometryShader " + text(useGeometryShader) + ", applyNormalsGeometry "
           + text(applyNormalsGeometry) + ")";
}

GLint surfaceGeometryOutputVertices(bool applyNormalsGeometry)
{
    // 12 is the triangle's 3 vertices plus 3 for each of the three per-vertex normal triangles.
    return applyNormalsGeometry ? 12 : 3;
}

OpenGLShaderSurfaceLightingModels::OpenGLShaderSurfaceLightingModels(OpenGLDriverInfo* driverInfo,
                                                                     bool useGeometryShader, bool applyNormalsGeometry)
    : OpenGLShaderProgram(driverInfo)
    , useGeometryShader(useGeometryShader)
    , applyNormalsGeometry(applyNormalsGeometry)
{
    loadShaderProgram();
}

std::string OpenGLShaderSurfaceLightingModels::programName() const
{
    return surfaceLightingProgramName("OpenGLShaderSurfaceLightingModels", useGeometryShader, applyNormalsGeometry);
}

GLenum OpenGLShaderSurfaceLightingModels::loadShaderProgram()
{
    // This branch ignores useGeometryShader: no 1.20 row has a geometry bit, so the link sees no
    // geometry stage and does not check noGeometryOutputVertices.
    if (!driverInfo->supportsGLSL330) {
        // No macro at all: the 1.20 texts do not use them.
        preamble->addLine("#version 120");
        preamble->addLineDirective();
        addLibraries(*librarySet, simplePhongLibraries);
        linkShaderProgram(GL_TRIANGLES, noGeometryOutputVertices);
        return glGetError();
    }

    // The preamble is written before the libraries are added, since each addShaderLibrary call
    // compiles at once against the current preamble.
    writeSurfaceLightingPreamble(*preamble, preambleInputsFor(*driverInfo, currentDriverExtensionFlags(),
                                                              useGeometryShader, applyNormalsGeometry));
    if (useGeometryShader)
        addLibraries(*librarySet, lightingGeometryLibraries);
    else
        addLibraries(*librarySet, lightingLibraries);
    linkShaderProgram(GL_TRIANGLES, useGeometryShader ? surfaceGeometryOutputVertices(applyNormalsGeometry)
                                                      : noGeometryOutputVertices);
    return glGetError();
}

GLenum OpenGLShaderSurfaceLightingModels::updateUniforms(const SurfaceLightingUniforms& values)
{
    // glUniform calls act on the current program, so it is bound first; the state change is
    // counted only when the name is a valid program.
    if (glIsProgram(programObject)) {
        glUseProgram(programObject);
        countStateChange();
    }
    // Texture uniforms are sent only while texturing is on, but their
    // locations are taken now too: switching texturing on costs no query.
    cacheUniformLocationsOnce(surfaceLightingUniformNames());
    // Only the first entries, as many as surfaceLightingUniformCalls returns, are sent.
    UniformCall calls[maxSurfaceLightingUniformCalls];
    sendUniformCalls(*this, calls, surfaceLightingUniformCalls(values, calls));
    return glGetError();
}

} // namespace Velmora
