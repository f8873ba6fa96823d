#pragma once
// The surface lighting program: vertex, optional geometry and fragment
// stages with the Phong, Blinn-Phong, Gaussian, Toon and Gooch models, and a
// per-pixel Phong build in GLSL 1.20 for drivers without GLSL 3.30.

#include "shaders/OpenGLShaderProgram.h"
#include "shaders/SurfaceLightingUniforms.h"

namespace Velmora {

class OpenGLShaderSurfaceLightingModels : public OpenGLShaderProgram {
public:
    // Builds the program at once; useGeometryShader only where geometry
    // shaders are available (geometryShadersAvailable).
    OpenGLShaderSurfaceLightingModels(OpenGLDriverInfo* driverInfo, bool useGeometryShader, bool applyNormalsGeometry);

    GLenum loadShaderProgram() override;
    ~OpenGLShaderSurfaceLightingModels() override = default;
    std::string programName() const override;

    // Makes the program current and sends every uniform; returns glGetError.
    GLenum updateUniforms(const SurfaceLightingUniforms& values);

    bool useGeometryShader;
    bool applyNormalsGeometry;
};

// A library/shader pair a program adds, with its stage mask.
struct ShaderLibraryRow {
    const char* shaderName;
    const char* libraryName;
    unsigned stages;
};

// Sends the calls in order through the program's location cache.
void sendUniformCalls(OpenGLShaderProgram& program, const UniformCall* calls, std::size_t count);

// Output vertices a geometry stage of these programs emits at most: the
// triangle, plus a thin triangle per vertex normal.
GLint surfaceGeometryOutputVertices(bool applyNormalsGeometry);
// The program name of both surface lighting classes: the class name and
// the two switches, e.g.
// "OpenGLShaderSurfaceLightingModels (useGeometryShader true, applyNormalsGeometry false)".
std::string surfaceLightingProgramName(const char* className, bool useGeometryShader, bool applyNormalsGeometry);
// What the link requests when the program has no geometry stage; the link
// does not check it then.
constexpr GLint noGeometryOutputVertices = 256;

} // namespace Velmora
