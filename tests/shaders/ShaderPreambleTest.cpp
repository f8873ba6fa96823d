/*
 * Tests the shader preamble builder and the surface-lighting uniform tables without rendering.
 * Driver records are built from version strings and passed through preambleInputsFor to the
 * surface-lighting and LOD preamble writers. The resulting texts are compared either whole,
 * against golden strings, or line by line over all 128 combinations of seven inputs. The uniform
 * tests read back the name and value rows that surfaceLightingUniformCalls and
 * tessellationUniformCalls fill, and check their order and fixed values.
 */
#include "shaders/ShaderPreamble.h"
#include "shaders/SurfaceLightingUniforms.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using In = const PreambleInputs&;

// An Unprobed record queries no driver. Vendor and renderer are held fixed, so only the version
// string differs between callers.
OpenGLDriverInfo driverWithVersion(const char* version)
{
    OpenGLDriverInfo info(OpenGLDriverInfo::Unprobed{});
    info.applyDriverStrings("Mesa/X.org", "llvmpipe", version, "");
    return info;
}

TEST(ShaderPreamble, VersionLineFollowsTheFirstSupportedGlsl)
{
    // Each driver version maps to the newest of 430, 420, 330 or 120 that it reaches. For example,
    // 4.1 reaches neither 4.20 nor 4.30 and so gets 330, and 2.1 gets a plain 120 without the
    // compatibility word.
    const struct {
        const char* driverVersion;
        const char* line;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "#version 430 compatibility"},
        {"4.2.0", "#version 420 compatibility"},
        {"4.1 Metal", "#version 330 compatibility"}, // GLSL 4.00 is no step of the rule
        {"3.3 (Compatibility Profile) Mesa 22.3.6", "#version 330 compatibility"},
        {"2.1 Mesa 22.3.6", "#version 120"},
    };
    for (const auto& c : cases) {
        const OpenGLDriverInfo info = driverWithVersion(c.driverVersion);
        ShaderPreamble preamble(&info);
        preamble.addVersion();
        EXPECT_EQ(std::string(c.line) + "\n#line 1\n", preamble.getPreamble()) << c.driverVersion;
    }
}

TEST(ShaderPreamble, WritesVersionAndLineDirectiveOnlyOnce)
{
    const OpenGLDriverInfo info = driverWithVersion("4.5");
    ShaderPreamble preamble(&info);
    // A version line added by hand takes precedence. addVersion then adds none, and the 4.5
    // driver's 430 never appears.
    preamble.addLine("#version 120");
    preamble.addVersion();
    preamble.addDefine("OFFSET", -5);
    EXPECT_EQ("#version 120\n#define OFFSET -5\n#line 1\n", preamble.getPreamble());
    EXPECT_EQ("#version 120\n#define OFFSET -5\n#line 1\n", preamble.getPreamble());
    preamble.clear();
    EXPECT_EQ("#line 1\n", preamble.getPreamble());
}

using PreambleWriter = void (*)(ShaderPreamble&, const PreambleInputs&);

// One whole preamble text: the driver, its extensions and the switches in,
// every line out.
struct GoldenPreamble {
    const char* name;
    const char* driverVersion;
    // This is copied into the record after the driver strings are applied, so each case chooses
    // Intel for itself.
    bool intel;
    DriverExtensionFlags flags;
    // One of the two writers, writeSurfaceLightingPreamble or writeSurfaceLightingLODPreamble.
    PreambleWriter write;
    // This switch and the next go to preambleInputsFor together with the driver record and the
    // flags.
    bool useGeometryShader;
    bool applyNormalsGeometry;
    const char* text;
};

// Sets only the three extension bits under test. Any other member keeps its default.
DriverExtensionFlags extensionFlags(bool gpuShader4, bool gpuShader5, bool gpuShaderFp64)
{
    DriverExtensionFlags flags;
    flags.gpuShader4 = gpuShader4;
    flags.gpuShader5 = gpuShader5;
    flags.gpuShaderFp64 = gpuShaderFp64;
    return flags;
}

TEST(ShaderPreamble, WholeTextsOfEachProgramClass)
{
    // Each golden text pairs a driver with a switch set. For example, 4.2.0 on Intel with a
    // geometry stage that applies normals yields GS_PRIMITIVE_MAX_VERTICES_OUT 12 and the vs and
    // fs prefixed names.
    const GoldenPreamble cases[] = {
        {"surface lighting, example", "4.5", false, extensionFlags(true, false, true), writeSurfaceLightingPreamble,
         false, false,
         "#version 430 compatibility\n"
         "#define GPU_VENDOR_INTEL 0\n"
         "#define GPU_SHADER4_COMPATIBILITY_CONDITION 1\n"
         "#define GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION 0\n"
         "#define APPLY_NORMALS_GEOMETRY_CONDITION 0\n"
         "#define GPU_SHADER_FP64_COMPATIBILITY_CONDITION 1\n"
         "#define USE_SPOT_LIGHTS 0\n"
         "#define VS_VARYING out\n"
         "#define FS_VARYING in\n"
         "#define VS_NORMAL Normal\n"
         "#define VS_EYE_VECTOR EyeVector\n"
         "#define FS_COLOR Color\n"
         "#define FS_NORMAL Normal\n"
         "#define FS_EYE_VECTOR EyeVector\n"
         "#line 1\n"},
        // gpu_shader5 is a LOD-only input: no trace in this text.
        {"surface lighting with a geometry stage", "4.2.0", true, extensionFlags(false, true, false),
         writeSurfaceLightingPreamble, true, true,
         "#version 420 compatibility\n"
         "#define GPU_VENDOR_INTEL 1\n"
         "#define GPU_SHADER4_COMPATIBILITY_CONDITION 0\n"
         "#define GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION 1\n"
         "#define APPLY_NORMALS_GEOMETRY_CONDITION 1\n"
         "#define GPU_SHADER_FP64_COMPATIBILITY_CONDITION 0\n"
         "#define USE_SPOT_LIGHTS 0\n"
         "#define VS_VARYING out\n"
         "#define FS_VARYING in\n"
         "#define VS_NORMAL vsNormal\n"
         "#define VS_EYE_VECTOR vsEyeVector\n"
         "#define GS_PRIMITIVE_VERTICES_IN 3\n"
         "#define GS_PRIMITIVE_MAX_VERTICES_OUT 12\n"
         "#define GS_VARYING \n"
         "#define GS_VS_NORMAL vsNormal\n"
         "#define GS_VS_EYE_VECTOR vsEyeVector\n"
         "#define GS_FS_COLOR fsColor\n"
         "#define GS_FS_NORMAL fsNormal\n"
         "#define GS_FS_EYE_VECTOR fsEyeVector\n"
         "#define FS_COLOR fsColor\n"
         "#define FS_NORMAL fsNormal\n"
         "#define FS_EYE_VECTOR fsEyeVector\n"
         "#line 1\n"},
        // The normals switch counts only together with a geometry stage.
        {"LOD without a geometry stage", "4.5", false, extensionFlags(true, true, true),
         writeSurfaceLightingLODPreamble, false, true,
         "#version 430 compatibility\n"
         "#define GPU_VENDOR_INTEL 0\n"
         "#define GPU_SHADER4_COMPATIBILITY_CONDITION 1\n"
         "#define GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION 0\n"
         "#define GPU_SHADER5_COMPATIBILITY_CONDITION 1\n"
         "#define APPLY_NORMALS_GEOMETRY_CONDITION 0\n"
         "#define GPU_SHADER_FP64_COMPATIBILITY_CONDITION 1\n"
         "#define USE_SPOT_LIGHTS 0\n"
         "#define VS_VARYING out\n"
         "#define FS_VARYING in\n"
         "#define PRECISE precise\n"
         "#define TS_GS_NORMAL fsNormal\n"
         "#define TS_FS_EYE_VECTOR fsEyeVector\n"
         "#define FS_COLOR fsColor\n"
         "#define FS_NORMAL fsNormal\n"
         "#define FS_EYE_VECTOR fsEyeVector\n"
         "#line 1\n"},
        // The LOD text has one form on every driver, so an old one shows the
        // fallback varyings and the empty PRECISE.
        {"LOD with a geometry stage", "2.1 Mesa 22.3.6", true, DriverExtensionFlags{}, writeSurfaceLightingLODPreamble,
         true, false,
         "#version 120\n"
         "#define GPU_VENDOR_INTEL 1\n"
         "#define GPU_SHADER4_COMPATIBILITY_CONDITION 0\n"
         "#define GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION 1\n"
         "#define GPU_SHADER5_COMPATIBILITY_CONDITION 0\n"
         "#define APPLY_NORMALS_GEOMETRY_CONDITION 0\n"
         "#define GPU_SHADER_FP64_COMPATIBILITY_CONDITION 0\n"
         "#define USE_SPOT_LIGHTS 0\n"
         "#define VS_VARYING varying\n"
         "#define FS_VARYING varying\n"
         "#define PRECISE \n"
         "#define TS_GS_NORMAL tsGsNormal\n"
         "#define TS_FS_EYE_VECTOR tsGsEyeVector\n"
         "#define GS_PRIMITIVE_VERTICES_IN 3\n"
         "#define GS_PRIMITIVE_MAX_VERTICES_OUT 3\n"
         "#define GS_VARYING \n"
         "#define GS_VS_NORMAL tsGsNormal\n"
         "#define GS_VS_EYE_VECTOR tsGsEyeVector\n"
         "#define GS_FS_COLOR fsColor\n"
         "#define GS_FS_NORMAL fsNormal\n"
         "#define GS_FS_EYE_VECTOR fsEyeVector\n"
         "#define FS_COLOR fsColor\n"
         "#define FS_NORMAL fsNormal\n"
         "#define FS_EYE_VECTOR fsEyeVector\n"
         "#line 1\n"},
    };
    // SCOPED_TRACE names the failing case, because all four share a single expectation.
    for (const GoldenPreamble& c : cases) {
        SCOPED_TRACE(c.name);
        OpenGLDriverInfo info = driverWithVersion(c.driverVersion);
        info.isIntel = c.intel;
        ShaderPreamble preamble(&info);
        // The inputs are derived here rather than set by hand, so these cases also cover
        // preambleInputsFor.
        c.write(preamble, preambleInputsFor(info, c.flags, c.useGeometryShader, c.applyNormalsGeometry));
        EXPECT_EQ(c.text, preamble.getPreamble());
    }
}

bool hasLine(const std::string& text, const std::string& line)
{
    // A newline is put in front and another required after, so only whole lines match. For
    // example, "#define PRECISE " will not match inside "#define PRECISE precise".
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

using InputTest = bool (*)(const PreambleInputs&);

// A line that one input (or pair of inputs) decides: whenSet appears while
// the test holds, whenClear otherwise; nullptr means no such line.
struct SwitchedLine {
    const char* name;
    InputTest holds;
    const char* whenSet;
    const char* whenClear;
};

void expectSwitchedLines(const std::string& text, const PreambleInputs& in, const SwitchedLine* lines,
                         std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const SwitchedLine& line = lines[i];
        // The test picks which form should be present and which absent, so a writer that emits
        // both forms fails as well.
        const bool set = line.holds(in);
        const char* present = set ? line.whenSet : line.whenClear;
        const char* absent = set ? line.whenClear : line.whenSet;
        // A nullptr side means the line has no form in that case, so nothing is checked for that
        // side.
        if (present) {
            EXPECT_TRUE(hasLine(text, present)) << line.name << ": missing " << present;
        }
        if (absent) {
            EXPECT_FALSE(hasLine(text, absent)) << line.name << ": unexpected " << absent;
        }
    }
}

TEST(ShaderPreamble, EachInputSwitchesItsOwnLinesWhateverTheOthers)
{
    // These lines must appear in both writers' texts, whichever writer is run.
    const SwitchedLine shared[] = {
        {"Intel", [](In in) { return in.isIntel; }, "#define GPU_VENDOR_INTEL 1", "#define GPU_VENDOR_INTEL 0"},
        {"gpu_shader4", [](In in) { return in.gpuShader4; }, "#define GPU_SHADER4_COMPATIBILITY_CONDITION 1",
         "#define GPU_SHADER4_COMPATIBILITY_CONDITION 0"},
        {"fp64", [](In in) { return in.gpuShaderFp64; }, "#define GPU_SHADER_FP64_COMPATIBILITY_CONDITION 1",
         "#define GPU_SHADER_FP64_COMPATIBILITY_CONDITION 0"},
        {"vertex varyings", [](In in) { return in.inOutVaryings; }, "#define VS_VARYING out",
         "#define VS_VARYING varying"},
        {"fragment varyings", [](In in) { return in.inOutVaryings; }, "#define FS_VARYING in",
         "#define FS_VARYING varying"},
        {"geometry condition", [](In in) { return in.useGeometryShader; },
         "#define GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION 1",
         "#define GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION 0"},
        {"geometry input", [](In in) { return in.useGeometryShader; }, "#define GS_PRIMITIVE_VERTICES_IN 3", nullptr},
        {"normals condition", [](In in) { return in.useGeometryShader && in.applyNormalsGeometry; },
         "#define APPLY_NORMALS_GEOMETRY_CONDITION 1", "#define APPLY_NORMALS_GEOMETRY_CONDITION 0"},
        {"normals output", [](In in) { return in.useGeometryShader && in.applyNormalsGeometry; },
         "#define GS_PRIMITIVE_MAX_VERTICES_OUT 12", nullptr},
        {"plain output", [](In in) { return in.useGeometryShader && !in.applyNormalsGeometry; },
         "#define GS_PRIMITIVE_MAX_VERTICES_OUT 3", nullptr},
        {"spot lights", [](In) { return false; }, nullptr, "#define USE_SPOT_LIGHTS 0"},
    };
    // Only the plain surface writer changes its vertex normal and fragment colour names when a
    // geometry stage is used.
    const SwitchedLine surfaceOnly[] = {
        {"vertex normal", [](In in) { return in.useGeometryShader; }, "#define VS_NORMAL vsNormal",
         "#define VS_NORMAL Normal"},
        {"fragment colour", [](In in) { return in.useGeometryShader; }, "#define FS_COLOR fsColor",
         "#define FS_COLOR Color"},
    };
    // In the LOD text, gpu_shader5 drives both its condition and the precise keyword, and FS_COLOR
    // is fsColor whatever the inputs.
    const SwitchedLine lodOnly[] = {
        {"gpu_shader5", [](In in) { return in.gpuShader5; }, "#define GPU_SHADER5_COMPATIBILITY_CONDITION 1",
         "#define GPU_SHADER5_COMPATIBILITY_CONDITION 0"},
        {"precise", [](In in) { return in.gpuShader5; }, "#define PRECISE precise", "#define PRECISE "},
        {"tessellated normal", [](In in) { return in.useGeometryShader; }, "#define TS_GS_NORMAL tsGsNormal",
         "#define TS_GS_NORMAL fsNormal"},
        {"fragment colour", [](In) { return true; }, "#define FS_COLOR fsColor", nullptr},
    };

    // The inputs below are set by hand and not derived from this 3.3 record, so every text must
    // still open with the 330 line.
    const OpenGLDriverInfo info = driverWithVersion("3.3");
    // Seven input bits give 2^7 = 128 combinations. For example, bits 96 sets useGeometryShader
    // (32) and applyNormalsGeometry (64), so the 12-vertex output line must appear and the
    // 3-vertex line must not.
    for (unsigned bits = 0; bits < 128; ++bits) {
        PreambleInputs in;
        in.isIntel = (bits & 1) != 0;
        in.gpuShader4 = (bits & 2) != 0;
        in.gpuShader5 = (bits & 4) != 0;
        in.gpuShaderFp64 = (bits & 8) != 0;
        in.inOutVaryings = (bits & 16) != 0;
        in.useGeometryShader = (bits & 32) != 0;
        in.applyNormalsGeometry = (bits & 64) != 0;
        // The trace carries the bit number, so a failure can be decoded back to its inputs.
        SCOPED_TRACE("inputs " + std::to_string(bits));

        ShaderPreamble surface(&info);
        writeSurfaceLightingPreamble(surface, in);
        const std::string surfaceText = surface.getPreamble();
        EXPECT_EQ(0u, surfaceText.find("#version 330 compatibility\n"));
        EXPECT_EQ("\n#line 1\n", surfaceText.substr(surfaceText.size() - 9));
        expectSwitchedLines(surfaceText, in, shared, std::size(shared));
        expectSwitchedLines(surfaceText, in, surfaceOnly, std::size(surfaceOnly));
        // The surface writer must show no trace of gpu_shader5, neither its condition nor PRECISE.
        EXPECT_EQ(std::string::npos, surfaceText.find("SHADER5")) << surfaceText;
        EXPECT_EQ(std::string::npos, surfaceText.find("PRECISE")) << surfaceText;

        ShaderPreamble lod(&info);
        writeSurfaceLightingLODPreamble(lod, in);
        const std::string lodText = lod.getPreamble();
        EXPECT_EQ(0u, lodText.find("#version 330 compatibility\n"));
        EXPECT_EQ("\n#line 1\n", lodText.substr(lodText.size() - 9));
        expectSwitchedLines(lodText, in, shared, std::size(shared));
        expectSwitchedLines(lodText, in, lodOnly, std::size(lodOnly));
        // The trailing space stops longer macro names that start with VS_NORMAL from counting as a
        // match.
        EXPECT_EQ(std::string::npos, lodText.find("#define VS_NORMAL ")) << lodText;
    }
}

TEST(ShaderPreamble, InputsComeFromTheRecordTheFlagsAndTheSwitches)
{
    OpenGLDriverInfo info = driverWithVersion("2.1");
    info.isIntel = true;
    DriverExtensionFlags flags;
    flags.gpuShader5 = true;
    // gpuShader4 is left unset in the flags, and both switches pass straight into the inputs.
    PreambleInputs in = preambleInputsFor(info, flags, true, false);
    EXPECT_TRUE(in.isIntel);
    EXPECT_TRUE(in.gpuShader5);
    EXPECT_FALSE(in.gpuShader4);
    EXPECT_FALSE(in.inOutVaryings);
    EXPECT_TRUE(in.useGeometryShader);
    EXPECT_FALSE(in.applyNormalsGeometry);

    info.supportsGLSL420 = true; // V holds for 4.20 alone too
    // Only supportsGLSL420 differs from the 2.1 record, and that alone turns inOutVaryings on.
    EXPECT_TRUE(preambleInputsFor(info, flags, false, false).inOutVaryings);
}

std::vector<std::string> sentNames(const SurfaceLightingUniforms& values)
{
    // The array is filled at its maximum size, and the returned count says how many rows this
    // value set sends.
    UniformCall calls[maxSurfaceLightingUniformCalls];
    const std::size_t count = surfaceLightingUniformCalls(values, calls);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(calls[i].name);
    return names;
}

// Returns the value of the first integer call with that name. If the name is missing or was sent
// only as a float, it records a failure and returns -1.
int sentInt(const SurfaceLightingUniforms& values, const std::string& name)
{
    UniformCall calls[maxSurfaceLightingUniformCalls];
    const std::size_t count = surfaceLightingUniformCalls(values, calls);
    for (std::size_t i = 0; i < count; ++i) {
        if (name == calls[i].name && !calls[i].isFloat)
            return calls[i].intValue;
    }
    ADD_FAILURE() << name << " not sent as int";
    return -1;
}

TEST(SurfaceLightingUniforms, SendsTheTableInOrderWithTextureRowsOnlyWhileTexturing)
{
    SurfaceLightingUniforms values;
    // Turning texturing off drops the four texture rows, taking the list from 17 calls to 13.
    values.texturing = 0;
    EXPECT_EQ((std::vector<std::string>{"numberOfLights", "lightingModel", "useOrenNayarDiffuseModel",
                                        "sceneScaleFactor", "shrinkTriangles", "normals", "texturing", "enforceColor",
                                        "blackOrWhite", "fog", "gammaCorrection", "opacity", "timer"}),
              sentNames(values));
    values.texturing = 1;
    EXPECT_EQ((std::vector<std::string>{"numberOfLights", "lightingModel", "useOrenNayarDiffuseModel",
                                        "sceneScaleFactor", "shrinkTriangles", "normals", "texturing", "texture",
                                        "sphericalMapping", "texturingMode", "environmentMapping", "enforceColor",
                                        "blackOrWhite", "fog", "gammaCorrection", "opacity", "timer"}),
              sentNames(values));
}

TEST(SurfaceLightingUniforms, FixedValuesAndTextureMode)
{
    const struct {
        int spherical;
        int environment;
        int texturingMode;
    } cases[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}};
    for (const auto& c : cases) {
        SurfaceLightingUniforms values;
        values.texturing = 1;
        values.sphericalMapping = c.spherical;
        values.environmentMapping = c.environment;
        values.lightingModel = 4;
        EXPECT_EQ(c.texturingMode, sentInt(values, "texturingMode"));
        // numberOfLights 2, gammaCorrection 0 and texture unit 0 stay fixed across these cases,
        // while lightingModel passes through unchanged.
        EXPECT_EQ(2, sentInt(values, "numberOfLights"));
        EXPECT_EQ(0, sentInt(values, "gammaCorrection"));
        EXPECT_EQ(0, sentInt(values, "texture"));
        EXPECT_EQ(4, sentInt(values, "lightingModel"));
    }
    const struct {
        GLenum mode;
        int index;
    } modes[]
        = {{GL_MODULATE, 0}, {GL_DECAL, 1}, {GL_BLEND, 2}, {GL_REPLACE, 3}, {GL_ADD, 4}, {GL_COMBINE, 5}, {GL_NONE, 0}};
    for (const auto& m : modes)
        EXPECT_EQ(m.index, textureModeIndex(m.mode)) << m.mode;
}

TEST(SurfaceLightingUniforms, TessellationValuesPrecedeInOrder)
{
    TessellationUniforms values;
    values.LODModel = 1;
    values.tessellationLevel = 7.0f;
    values.useContourAdaptiveTessellationMetric = 1;
    // The array is sized to exactly tessellationUniformCallCount, and every row is read below.
    UniformCall calls[tessellationUniformCallCount];
    tessellationUniformCalls(values, calls);
    const char* const names[] = {"LODModel",
                                 "tessellationAlpha",
                                 "tessellationLevel",
                                 "useAdaptiveTessellation",
                                 "useTrianglePositionAdaptiveTessellationMetric",
                                 "useLightAdaptiveTessellationMetric",
                                 "useContourAdaptiveTessellationMetric"};
    // The rows come in a fixed order, so the tessellation uniforms can be matched by position.
    for (std::size_t i = 0; i < tessellationUniformCallCount; ++i)
        EXPECT_STREQ(names[i], calls[i].name);
    EXPECT_EQ(1, calls[0].intValue);
    // tessellationLevel, at index 2, goes as a float, while LODModel and the contour metric are
    // read as ints.
    EXPECT_TRUE(calls[2].isFloat);
    EXPECT_EQ(7.0f, calls[2].floatValue);
    EXPECT_EQ(1, calls[6].intValue);
}

} // namespace
