#pragma once
// Which optional GPU features this system may use on the current driver.
// Each rule is decided here and nowhere else: the shader programs, the
// scenes, their keys and the overlay all ask these functions. Every rule has
// a form over plain data (the driver record and GLEW's extension flags), so
// it can be checked without a context, and a thin form that reads GLEW for
// the live context.

#include "gpu/OpenGLDriverInfo.h"

// Geometry shaders: GLSL 3.30 and either GL_ARB_geometry_shader4 or core
// OpenGL 3.2. Mesa and other drivers offer geometry shaders only as core 3.2
// and never advertise the ARB extension.
bool geometryShadersAvailable(const OpenGLDriverInfo& info, const DriverExtensionFlags& flags);
bool geometryShadersAvailable(const OpenGLDriverInfo& info);

// Tessellation shaders: GLSL 4.20 and GL_ARB_tessellation_shader.
bool tessellationShadersAvailable(const OpenGLDriverInfo& info, const DriverExtensionFlags& flags);
bool tessellationShadersAvailable(const OpenGLDriverInfo& info);

// Whether linking a program with a geometry stage sets the three
// GL_ARB_geometry_shader4 program parameters (input type, output type,
// output vertices): only where that extension exists, and never on Intel,
// whose drivers reject them. Elsewhere the texts' layout qualifiers say it.
bool geometryProgramParametersApply(const OpenGLDriverInfo& info, const DriverExtensionFlags& flags);
bool geometryProgramParametersApply(const OpenGLDriverInfo& info);

// Off-screen target of the high-quality outline: a framebuffer object with a
// packed depth-stencil renderbuffer (GL_EXT_framebuffer_object and
// GL_EXT_packed_depth_stencil).
bool outlineTargetAvailable(const DriverExtensionFlags& flags);
bool outlineTargetAvailable();

// The largest side an off-screen target may have: what its colour texture,
// its renderbuffer and the viewport that draws into it all take. A limit
// the record holds as 0 (not queried) bounds nothing.
int largestOffscreenTargetSide(const OpenGLDriverInfo& info);

// Off-screen target of the environment map: GL_EXT_framebuffer_object.
bool environmentTargetAvailable(const DriverExtensionFlags& flags);
bool environmentTargetAvailable();

// Accumulation-buffer motion blur: refused on AMD/ATI drivers, and where
// the framebuffer has no accumulation buffer (an EGL surface has none).
bool accumulationAllowed(const OpenGLDriverInfo& info);
