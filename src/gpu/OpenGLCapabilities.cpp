/*
 * Decides feature use from plain data: each rule reads only an OpenGLDriverInfo record and, where
 * needed, DriverExtensionFlags. Each overload without flags passes currentDriverExtensionFlags(),
 * so it needs GLEW started for the live context.
 */
#include "gpu/OpenGLCapabilities.h"

namespace {

// Core OpenGL 3.2 made geometry shaders part of the API.
constexpr float geometryShaderCoreVersion = 3.2f;

} // namespace

// supportsGLSL330 comes from the OpenGL version, not the shading-language string; the version text
// "3.2 Mesa" parses to 3.2 and meets the core bound.
bool geometryShadersAvailable(const OpenGLDriverInfo& info, const DriverExtensionFlags& flags)
{
    return info.supportsGLSL330
           && (flags.geometryShader4 || parseOpenGLVersionNumber(info.version) >= geometryShaderCoreVersion);
}

bool geometryShadersAvailable(const OpenGLDriverInfo& info)
{
    return geometryShadersAvailable(info, currentDriverExtensionFlags());
}

bool tessellationShadersAvailable(const OpenGLDriverInfo& info, const DriverExtensionFlags& flags)
{
    return info.supportsGLSL420 && flags.tessellationShader;
}

bool tessellationShadersAvailable(const OpenGLDriverInfo& info)
{
    return tessellationShadersAvailable(info, currentDriverExtensionFlags());
}

bool geometryProgramParametersApply(const OpenGLDriverInfo& info, const DriverExtensionFlags& flags)
{
    return flags.geometryShader4 && !info.isIntel;
}

bool geometryProgramParametersApply(const OpenGLDriverInfo& info)
{
    return geometryProgramParametersApply(info, currentDriverExtensionFlags());
}

bool outlineTargetAvailable(const DriverExtensionFlags& flags)
{
    return flags.framebufferObject && flags.packedDepthStencil;
}

bool outlineTargetAvailable()
{
    return outlineTargetAvailable(currentDriverExtensionFlags());
}

bool environmentTargetAvailable(const DriverExtensionFlags& flags)
{
    return flags.framebufferObject;
}

bool environmentTargetAvailable()
{
    return environmentTargetAvailable(currentDriverExtensionFlags());
}

bool accumulationAllowed(const OpenGLDriverInfo& info)
{
    // Only the red accumulation channel is checked.
    return !info.isAMDATI && info.accumColorBits[0] > 0;
}

int largestOffscreenTargetSide(const OpenGLDriverInfo& info)
{
    // The smallest positive limit wins: limits 16384, 8192, 16384 and 16384 give 8192; if all four
    // are 0 or less the result is 0.
    int side = 0;
    for (const int limit :
         {info.maxTextureSize, info.maxRenderbufferSize, info.maxViewportDims[0], info.maxViewportDims[1]})
        if (limit > 0 && (side == 0 || limit < side))
            side = limit;
    return side;
}
