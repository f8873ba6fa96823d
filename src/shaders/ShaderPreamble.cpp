/*
 * Builds preamble text in a string stream from row tables. Each program class has one table, and
 * writeRows walks it in order. Each row becomes a version line, a 0/1 define, a text define or the
 * line directive. Geometry-only rows are skipped when the inputs have no geometry stage.
 * preambleInputsFor gathers driver and extension flags into the inputs the row lambdas read, while
 * the version line comes from the driver info the preamble was built with. getPreamble always ends
 * the text with the line directive, adding it when no row wrote one.
 */
#include "shaders/ShaderPreamble.h"

namespace {

// Both written by addLineDirective and searched for by getPreamble, so the text written and the
// text looked for are the same string.
const char* const lineDirective = "#line 1";

struct VersionRule {
    // A pointer to a bool member of OpenGLDriverInfo, read as driverInfo.*flag, so the rule table
    // names capabilities without one function per rule.
    bool OpenGLDriverInfo::*flag;
    const char* line;
};

// First match wins; GLSL 4.00 is deliberately not a step of its own.
const VersionRule versionRules[] = {
    {&OpenGLDriverInfo::supportsGLSL430, "#version 430 compatibility"},
    {&OpenGLDriverInfo::supportsGLSL420, "#version 420 compatibility"},
    {&OpenGLDriverInfo::supportsGLSL330, "#version 330 compatibility"},
};
// Returned only when no rule's flag is set; unlike the rule lines it carries no profile word.
const char* const fallbackVersionLine = "#version 120";

// One line of a macro table. A condition macro is written with its value
// 1 or 0, a text macro with its text (an empty one leaves a trailing
// blank); geometry-only rows are left out without a geometry stage.
struct MacroRow {
    // Version and LineDirective rows carry no name or function; their text comes from
    // ShaderPreamble itself.
    enum Kind { Version, Condition, Text, LineDirective };
    Kind kind;
    const char* name;
    bool geometryOnly;
    // The factories below set condition only for Condition rows and text only for Text rows.
    // writeRows calls the one matching kind without a null check, so a row built by hand must keep
    // that pairing.
    bool (*condition)(const PreambleInputs&);
    const char* (*text)(const PreambleInputs&);
};

using In = const PreambleInputs&;

MacroRow version()
{
    return {MacroRow::Version, "", false, nullptr, nullptr};
}
MacroRow line()
{
    return {MacroRow::LineDirective, "", false, nullptr, nullptr};
}
// The lambdas in the tables capture nothing, so they convert to the plain function pointers a row
// stores.
MacroRow condition(const char* name, bool (*value)(In))
{
    return {MacroRow::Condition, name, false, value, nullptr};
}
MacroRow text(const char* name, const char* (*value)(In))
{
    return {MacroRow::Text, name, false, nullptr, value};
}
MacroRow geometryText(const char* name, const char* (*value)(In))
{
    return {MacroRow::Text, name, true, nullptr, value};
}

const char* choose(bool condition, const char* yes, const char* no)
{
    return condition ? yes : no;
}

// Row order is output order: the version row comes first and line() last, so every define precedes
// the directive. With useGeometryShader false, VS_NORMAL is written as Normal and FS_COLOR as
// Color; with it true they become vsNormal and fsColor.
const MacroRow surfaceLightingRows[] = {
    version(),
    condition("GPU_VENDOR_INTEL", [](In in) { return in.isIntel; }),
    condition("GPU_SHADER4_COMPATIBILITY_CONDITION", [](In in) { return in.gpuShader4; }),
    condition("GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION", [](In in) { return in.useGeometryShader; }),
    condition("APPLY_NORMALS_GEOMETRY_CONDITION",
              [](In in) { return in.useGeometryShader && in.applyNormalsGeometry; }),
    condition("GPU_SHADER_FP64_COMPATIBILITY_CONDITION", [](In in) { return in.gpuShaderFp64; }),
    condition("USE_SPOT_LIGHTS", [](In) { return false; }),
    text("VS_VARYING", [](In in) { return choose(in.inOutVaryings, "out", "varying"); }),
    text("FS_VARYING", [](In in) { return choose(in.inOutVaryings, "in", "varying"); }),
    text("VS_NORMAL", [](In in) { return choose(in.useGeometryShader, "vsNormal", "Normal"); }),
    text("VS_EYE_VECTOR", [](In in) { return choose(in.useGeometryShader, "vsEyeVector", "EyeVector"); }),
    geometryText("GS_PRIMITIVE_VERTICES_IN", [](In) { return "3"; }),
    geometryText("GS_PRIMITIVE_MAX_VERTICES_OUT", [](In in) { return choose(in.applyNormalsGeometry, "12", "3"); }),
    geometryText("GS_VARYING", [](In) { return ""; }),
    geometryText("GS_VS_NORMAL", [](In) { return "vsNormal"; }),
    geometryText("GS_VS_EYE_VECTOR", [](In) { return "vsEyeVector"; }),
    geometryText("GS_FS_COLOR", [](In) { return "fsColor"; }),
    geometryText("GS_FS_NORMAL", [](In) { return "fsNormal"; }),
    geometryText("GS_FS_EYE_VECTOR", [](In) { return "fsEyeVector"; }),
    text("FS_COLOR", [](In in) { return choose(in.useGeometryShader, "fsColor", "Color"); }),
    text("FS_NORMAL", [](In in) { return choose(in.useGeometryShader, "fsNormal", "Normal"); }),
    text("FS_EYE_VECTOR", [](In in) { return choose(in.useGeometryShader, "fsEyeVector", "EyeVector"); }),
    line(),
};

// Differs from the table above by the shader5 condition, PRECISE, the TS_ names, the tsGs names
// for the geometry inputs, and FS_ names fixed to the fs forms whatever the geometry stage. It has
// no VS_NORMAL or VS_EYE_VECTOR rows.
const MacroRow surfaceLightingLODRows[] = {
    version(),
    condition("GPU_VENDOR_INTEL", [](In in) { return in.isIntel; }),
    condition("GPU_SHADER4_COMPATIBILITY_CONDITION", [](In in) { return in.gpuShader4; }),
    condition("GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION", [](In in) { return in.useGeometryShader; }),
    condition("GPU_SHADER5_COMPATIBILITY_CONDITION", [](In in) { return in.gpuShader5; }),
    condition("APPLY_NORMALS_GEOMETRY_CONDITION",
              [](In in) { return in.useGeometryShader && in.applyNormalsGeometry; }),
    condition("GPU_SHADER_FP64_COMPATIBILITY_CONDITION", [](In in) { return in.gpuShaderFp64; }),
    condition("USE_SPOT_LIGHTS", [](In) { return false; }),
    text("VS_VARYING", [](In in) { return choose(in.inOutVaryings, "out", "varying"); }),
    text("FS_VARYING", [](In in) { return choose(in.inOutVaryings, "in", "varying"); }),
    text("PRECISE", [](In in) { return choose(in.gpuShader5, "precise", ""); }),
    text("TS_GS_NORMAL", [](In in) { return choose(in.useGeometryShader, "tsGsNormal", "fsNormal"); }),
    text("TS_FS_EYE_VECTOR", [](In in) { return choose(in.useGeometryShader, "tsGsEyeVector", "fsEyeVector"); }),
    geometryText("GS_PRIMITIVE_VERTICES_IN", [](In) { return "3"; }),
    geometryText("GS_PRIMITIVE_MAX_VERTICES_OUT", [](In in) { return choose(in.applyNormalsGeometry, "12", "3"); }),
    geometryText("GS_VARYING", [](In) { return ""; }),
    geometryText("GS_VS_NORMAL", [](In) { return "tsGsNormal"; }),
    geometryText("GS_VS_EYE_VECTOR", [](In) { return "tsGsEyeVector"; }),
    geometryText("GS_FS_COLOR", [](In) { return "fsColor"; }),
    geometryText("GS_FS_NORMAL", [](In) { return "fsNormal"; }),
    geometryText("GS_FS_EYE_VECTOR", [](In) { return "fsEyeVector"; }),
    text("FS_COLOR", [](In) { return "fsColor"; }),
    text("FS_NORMAL", [](In) { return "fsNormal"; }),
    text("FS_EYE_VECTOR", [](In) { return "fsEyeVector"; }),
    line(),
};

template <std::size_t N>
void writeRows(ShaderPreamble& preamble, const MacroRow (&rows)[N], const PreambleInputs& inputs)
{
    for (const MacroRow& row : rows) {
        // Example: with useGeometryShader false, all eight geometryText rows of either table are
        // dropped, but APPLY_NORMALS_GEOMETRY_CONDITION is still written, as 0.
        if (row.geometryOnly && !inputs.useGeometryShader)
            continue;
        switch (row.kind) {
        case MacroRow::Version:
            preamble.addVersion();
            break;
        case MacroRow::Condition:
            // A condition macro is therefore always defined; only its value, 1 or 0, tells true
            // from false.
            preamble.addDefine(row.name, row.condition(inputs) ? 1 : 0);
            break;
        case MacroRow::Text:
            // The value follows a single blank; GS_VARYING's empty value defines the name as
            // nothing.
            preamble.addLine(std::string("#define ") + row.name + " " + row.text(inputs));
            break;
        case MacroRow::LineDirective:
            preamble.addLineDirective();
            break;
        }
    }
}

} // namespace

// Example: a driver with 4.20 and 3.30 but not 4.30 gets "#version 420 compatibility"; one with
// none of the three flags gets "#version 120".
std::string glslVersionLine(const OpenGLDriverInfo& driverInfo)
{
    for (const VersionRule& rule : versionRules) {
        if (driverInfo.*rule.flag)
            return rule.line;
    }
    return fallbackVersionLine;
}

ShaderPreamble::ShaderPreamble(const OpenGLDriverInfo* driverInfo)
    : driverInfo(driverInfo)
{
}

void ShaderPreamble::addVersion()
{
    // Makes the call idempotent until clear(): a second call, or a version line added through
    // addLine, means nothing more is written.
    if (text.str().find("#version") != std::string::npos)
        return;
    // Dereferences the driver info given at construction, so that pointer must be non-null
    // whenever addVersion runs.
    addLine(glslVersionLine(*driverInfo));
}

void ShaderPreamble::addDefine(const std::string& name, int value)
{
    text << "#define " << name << " " << value << "\n";
}

void ShaderPreamble::addLine(const std::string& line)
{
    text << line << "\n";
}

void ShaderPreamble::addLineDirective()
{
    addLine(lineDirective);
}

std::string ShaderPreamble::getPreamble()
{
    // Because the directive is added to the stream itself, a second getPreamble call finds it and
    // returns the same text with a single directive.
    if (text.str().find(lineDirective) == std::string::npos)
        addLineDirective();
    return text.str();
}

void ShaderPreamble::clear()
{
    // str("") empties the buffer and clear() resets the stream's state flags. Together they let
    // the same object build a fresh preamble, and addVersion will write the version line again.
    text.str(std::string());
    text.clear();
}

PreambleInputs preambleInputsFor(const OpenGLDriverInfo& driverInfo, const DriverExtensionFlags& flags,
                                 bool useGeometryShader, bool applyNormalsGeometry)
{
    PreambleInputs inputs;
    inputs.isIntel = driverInfo.isIntel;
    inputs.gpuShader4 = flags.gpuShader4;
    inputs.gpuShader5 = flags.gpuShader5;
    inputs.gpuShaderFp64 = flags.gpuShaderFp64;
    // Read only by the VS_VARYING and FS_VARYING rows: true gives out and in, false gives varying
    // for both.
    inputs.inOutVaryings = driverInfo.supportsGLSL330 || driverInfo.supportsGLSL420;
    inputs.useGeometryShader = useGeometryShader;
    inputs.applyNormalsGeometry = applyNormalsGeometry;
    return inputs;
}

void writeSurfaceLightingPreamble(ShaderPreamble& preamble, const PreambleInputs& inputs)
{
    writeRows(preamble, surfaceLightingRows, inputs);
}

void writeSurfaceLightingLODPreamble(ShaderPreamble& preamble, const PreambleInputs& inputs)
{
    writeRows(preamble, surfaceLightingLODRows, inputs);
}
