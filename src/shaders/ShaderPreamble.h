#pragma once
// The generated head of every shader object of one program: the #version
// line chosen from the driver's capabilities, the program's #define lines
// and "#line 1", so that the library texts report their own line numbers.
// Pure text: no OpenGL call, usable without a context.

#include "gpu/OpenGLDriverInfo.h"

#include <sstream>
#include <string>

// The #version line of the version rule: the first of GLSL 4.30, 4.20 and
// 3.30 the driver supports, in the compatibility profile, else 1.20.
std::string glslVersionLine(const OpenGLDriverInfo& driverInfo);

class ShaderPreamble {
public:
    explicit ShaderPreamble(const OpenGLDriverInfo* driverInfo);

    // The version line of the rule, unless the text has a "#version" already.
    void addVersion();
    // "#define NAME value" with the value as a signed decimal integer.
    void addDefine(const std::string& name, int value);
    void addLine(const std::string& line);
    void addLineDirective();
    // The text, ending with "#line 1" (written first if it is missing).
    std::string getPreamble();
    void clear();

private:
    const OpenGLDriverInfo* driverInfo;
    std::ostringstream text;
};

// What the macro tables of the two surface programs are chosen from.
struct PreambleInputs {
    bool isIntel = false; // I
    bool gpuShader4 = false; // S4: GL_EXT_gpu_shader4
    bool gpuShader5 = false; // S5: GL_ARB_gpu_shader5
    bool gpuShaderFp64 = false; // F64: GL_ARB_gpu_shader_fp64
    bool inOutVaryings = false; // V: GLSL 3.30 or 4.20
    bool useGeometryShader = false; // G
    bool applyNormalsGeometry = false; // N
};

PreambleInputs preambleInputsFor(const OpenGLDriverInfo& driverInfo, const DriverExtensionFlags& flags,
                                 bool useGeometryShader, bool applyNormalsGeometry);

// The whole preamble of each program class, version line to "#line 1".
void writeSurfaceLightingPreamble(ShaderPreamble& preamble, const PreambleInputs& inputs);
void writeSurfaceLightingLODPreamble(ShaderPreamble& preamble, const PreambleInputs& inputs);
