#include "shaders/ShaderPreamble.h"
#include "shaders/SurfaceLightingUniforms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

OpenGLDriverInfo driverWithVersion(const char* version)
{
    OpenGLDriverInfo info(OpenGLDriverInfo::Unprobed{});
    info.applyDriverStrings("Mesa/X.org", "llvmpipe", version, "");
    return info;
}

TEST(ShaderPreamble, VersionLineFollowsTheFirstSupportedGlsl)
{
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
    preamble.addLine("#version 120");
    preamble.addVersion();
    preamble.addDefine("OFFSET", -5);
    EXPECT_EQ("#version 120\n#define OFFSET -5\n#line 1\n", preamble.getPreamble());
    EXPECT_EQ("#version 120\n#define OFFSET -5\n#line 1\n", preamble.getPreamble());
    preamble.clear();
    EXPECT_EQ("#line 1\n", preamble.getPreamble());
}

TEST(ShaderPreamble, SurfaceLightingExampleText)
{
    OpenGLDriverInfo info = driverWithVersion("4.5");
    DriverExtensionFlags flags;
    flags.gpuShader4 = true;
    flags.gpuShaderFp64 = true;
    ShaderPreamble preamble(&info);
    writeSurfaceLightingPreamble(preamble, preambleInputsFor(info, flags, false, false));
    EXPECT_EQ("#version 430 compatibility\n"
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
              "#line 1\n",
              preamble.getPreamble());
}

// The expected lines of both macro tables, written out rule by rule.
std::vector<std::string> expectedLines(const PreambleInputs& in, bool lod, const std::string& version)
{
    const auto flag = [](const char* name, bool value) { return std::string("#define ") + name + (value ? " 1" : " 0"); };
    const auto text = [](const char* name, const std::string& value) { return std::string("#define ") + name + " " + value; };
    const bool g = in.useGeometryShader;
    std::vector<std::string> lines = {version,
                                      flag("GPU_VENDOR_INTEL", in.isIntel),
                                      flag("GPU_SHADER4_COMPATIBILITY_CONDITION", in.gpuShader4),
                                      flag("GPU_GEOMETRY_SHADER4_COMPATIBILITY_CONDITION", g)};
    if (lod)
        lines.push_back(flag("GPU_SHADER5_COMPATIBILITY_CONDITION", in.gpuShader5));
    lines.push_back(flag("APPLY_NORMALS_GEOMETRY_CONDITION", g && in.applyNormalsGeometry));
    lines.push_back(flag("GPU_SHADER_FP64_COMPATIBILITY_CONDITION", in.gpuShaderFp64));
    lines.push_back(flag("USE_SPOT_LIGHTS", false));
    lines.push_back(text("VS_VARYING", in.inOutVaryings ? "out" : "varying"));
    lines.push_back(text("FS_VARYING", in.inOutVaryings ? "in" : "varying"));
    if (lod) {
        lines.push_back(text("PRECISE", in.gpuShader5 ? "precise" : ""));
        lines.push_back(text("TS_GS_NORMAL", g ? "tsGsNormal" : "fsNormal"));
        lines.push_back(text("TS_FS_EYE_VECTOR", g ? "tsGsEyeVector" : "fsEyeVector"));
    } else {
        lines.push_back(text("VS_NORMAL", g ? "vsNormal" : "Normal"));
        lines.push_back(text("VS_EYE_VECTOR", g ? "vsEyeVector" : "EyeVector"));
    }
    if (g) {
        lines.push_back(text("GS_PRIMITIVE_VERTICES_IN", "3"));
        lines.push_back(text("GS_PRIMITIVE_MAX_VERTICES_OUT", in.applyNormalsGeometry ? "12" : "3"));
        lines.push_back(text("GS_VARYING", ""));
        lines.push_back(text("GS_VS_NORMAL", lod ? "tsGsNormal" : "vsNormal"));
        lines.push_back(text("GS_VS_EYE_VECTOR", lod ? "tsGsEyeVector" : "vsEyeVector"));
        lines.push_back(text("GS_FS_COLOR", "fsColor"));
        lines.push_back(text("GS_FS_NORMAL", "fsNormal"));
        lines.push_back(text("GS_FS_EYE_VECTOR", "fsEyeVector"));
    }
    const bool fsNames = g || lod;
    lines.push_back(text("FS_COLOR", fsNames ? "fsColor" : "Color"));
    lines.push_back(text("FS_NORMAL", fsNames ? "fsNormal" : "Normal"));
    lines.push_back(text("FS_EYE_VECTOR", fsNames ? "fsEyeVector" : "EyeVector"));
    lines.push_back("#line 1");
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(ShaderPreamble, BothMacroTablesForEveryCombinationOfInputs)
{
    const OpenGLDriverInfo info = driverWithVersion("3.3");
    for (unsigned bits = 0; bits < 128; ++bits) {
        PreambleInputs in;
        in.isIntel = bits & 1;
        in.gpuShader4 = bits & 2;
        in.gpuShader5 = bits & 4;
        in.gpuShaderFp64 = bits & 8;
        in.inOutVaryings = bits & 16;
        in.useGeometryShader = bits & 32;
        in.applyNormalsGeometry = bits & 64;
        SCOPED_TRACE("inputs " + std::to_string(bits));

        ShaderPreamble surface(&info);
        writeSurfaceLightingPreamble(surface, in);
        EXPECT_EQ(joined(expectedLines(in, false, "#version 330 compatibility")), surface.getPreamble());

        ShaderPreamble lod(&info);
        writeSurfaceLightingLODPreamble(lod, in);
        EXPECT_EQ(joined(expectedLines(in, true, "#version 330 compatibility")), lod.getPreamble());
    }
}

TEST(ShaderPreamble, InputsComeFromTheRecordTheFlagsAndTheSwitches)
{
    OpenGLDriverInfo info = driverWithVersion("2.1");
    info.isIntel = true;
    DriverExtensionFlags flags;
    flags.gpuShader5 = true;
    PreambleInputs in = preambleInputsFor(info, flags, true, false);
    EXPECT_TRUE(in.isIntel);
    EXPECT_TRUE(in.gpuShader5);
    EXPECT_FALSE(in.gpuShader4);
    EXPECT_FALSE(in.inOutVaryings);
    EXPECT_TRUE(in.useGeometryShader);
    EXPECT_FALSE(in.applyNormalsGeometry);

    info.supportsGLSL420 = true; // V holds for 4.20 alone too
    EXPECT_TRUE(preambleInputsFor(info, flags, false, false).inOutVaryings);
}

std::vector<std::string> sentNames(const SurfaceLightingUniforms& values)
{
    UniformCall calls[maxSurfaceLightingUniformCalls];
    const std::size_t count = surfaceLightingUniformCalls(values, calls);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(calls[i].name);
    return names;
}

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
    values.texturing = 0;
    EXPECT_EQ((std::vector<std::string>{"numberOfLights", "lightingModel", "useOrenNayarDiffuseModel", "sceneScaleFactor",
                                        "shrinkTriangles", "normals", "texturing", "enforceColor", "blackOrWhite", "fog",
                                        "gammaCorrection", "opacity", "timer"}),
              sentNames(values));
    values.texturing = 1;
    EXPECT_EQ((std::vector<std::string>{"numberOfLights", "lightingModel", "useOrenNayarDiffuseModel", "sceneScaleFactor",
                                        "shrinkTriangles", "normals", "texturing", "texture", "sphericalMapping",
                                        "texturingMode", "environmentMapping", "enforceColor", "blackOrWhite", "fog",
                                        "gammaCorrection", "opacity", "timer"}),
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
        EXPECT_EQ(2, sentInt(values, "numberOfLights"));
        EXPECT_EQ(0, sentInt(values, "gammaCorrection"));
        EXPECT_EQ(0, sentInt(values, "texture"));
        EXPECT_EQ(4, sentInt(values, "lightingModel"));
    }
    const struct {
        GLenum mode;
        int index;
    } modes[] = {{GL_MODULATE, 0}, {GL_DECAL, 1}, {GL_BLEND, 2}, {GL_REPLACE, 3}, {GL_ADD, 4}, {GL_COMBINE, 5}, {GL_NONE, 0}};
    for (const auto& m : modes)
        EXPECT_EQ(m.index, textureModeIndex(m.mode)) << m.mode;
}

TEST(SurfaceLightingUniforms, TessellationValuesPrecedeInOrder)
{
    TessellationUniforms values;
    values.LODModel = 1;
    values.tessellationLevel = 7.0f;
    values.useContourAdaptiveTessellationMetric = 1;
    UniformCall calls[tessellationUniformCallCount];
    tessellationUniformCalls(values, calls);
    const char* const names[] = {"LODModel", "tessellationAlpha", "tessellationLevel", "useAdaptiveTessellation",
                                 "useTrianglePositionAdaptiveTessellationMetric", "useLightAdaptiveTessellationMetric",
                                 "useContourAdaptiveTessellationMetric"};
    for (std::size_t i = 0; i < tessellationUniformCallCount; ++i)
        EXPECT_STREQ(names[i], calls[i].name);
    EXPECT_EQ(1, calls[0].intValue);
    EXPECT_TRUE(calls[2].isFloat);
    EXPECT_EQ(7.0f, calls[2].floatValue);
    EXPECT_EQ(1, calls[6].intValue);
}

} // namespace
