#pragma once
// The level-of-detail surface lighting program: the lighting of
// OpenGLShaderSurfaceLightingModels on triangles refined by tessellation
// (PN triangles or Phong tessellation, optionally adaptive), with an
// optional geometry stage. Built only where tessellation is available
// (tessellationShadersAvailable); the caller draws GL_PATCHES of 3.

#include "shaders/OpenGLShaderProgram.h"
#include "shaders/SurfaceLightingUniforms.h"

namespace Velmora {

class OpenGLShaderSurfaceLightingLODModels : public OpenGLShaderProgram {
public:
    OpenGLShaderSurfaceLightingLODModels(OpenGLDriverInfo* driverInfo, bool useGeometryShader,
                                         bool applyNormalsGeometry);

    GLenum loadShaderProgram() override;
    ~OpenGLShaderSurfaceLightingLODModels() override = default;
    std::string programName() const override;

    // Makes the program current and sends the tessellation uniforms, then
    // the common ones; returns glGetError.
    GLenum updateUniforms(const TessellationUniforms& tessellation, const SurfaceLightingUniforms& values);

    bool useGeometryShader;
    bool applyNormalsGeometry;
};

} // namespace Velmora
