/*
 * Tests the rules that decide, from a driver record and extension flags, which shader stages,
 * offscreen targets and accumulation use are available. Records are built unprobed and filled from
 * given vendor and version strings, never from a live context. One table covers geometry shaders,
 * tessellation and geometry program parameters across versions and vendors. Further tables cover
 * framebuffer targets, accumulation, and the largest offscreen target side.
 */
#include "gpu/OpenGLCapabilities.h"

#include <gtest/gtest.h>

namespace {

// A record as the probe would fill it from these driver strings.
OpenGLDriverInfo driverWith(const char* vendor, const char* version)
{
    // Unprobed builds a record without querying GL, so these tests run with no context.
    OpenGLDriverInfo info(OpenGLDriverInfo::Unprobed{});
    info.applyDriverStrings(vendor, "renderer", version, "");
    return info;
}

DriverExtensionFlags flagsWith(bool geometryShader4, bool tessellationShader)
{
    DriverExtensionFlags flags;
    flags.geometryShader4 = geometryShader4;
    flags.tessellationShader = tessellationShader;
    return flags;
}

struct CapabilityCase {
    const char* name;
    const char* vendor;
    const char* version;
    // Setting supportsGLSL330 by hand gives a 3.1 record a claim that the version string alone
    // would not give.
    bool forceGLSL330; // a record claiming GLSL 3.30 below OpenGL 3.2
    bool arbGeometryShader4;
    bool arbTessellationShader;
    bool geometry;
    bool tessellation;
    bool programParameters;
};

const CapabilityCase capabilityCases[] = {
    {"MesaNative45WithoutArbGeometry", "Mesa/X.org", "4.5 (Compatibility Profile) Mesa 22.3.6", false, false, true,
     true, true, false},
    {"Mesa33WithTessellationExtension", "Mesa/X.org", "3.3 (Compatibility Profile) Mesa 22.3.6", false, false, true,
     true, false, false},
    {"Mesa21", "Mesa/X.org", "2.1 Mesa 22.3.6", false, true, true, false, false, true},
    {"Nvidia46WithArbGeometry", "NVIDIA Corporation", "4.6.0 NVIDIA 535.0", false, true, true, true, true, true},
    {"IntelWithArbGeometry", "Intel", "4.6.0 - Build 31.0", false, true, true, true, true, false},
    {"Glsl330ClaimBelow32WithArb", "Vendor X", "3.1", true, true, false, true, false, true},
    {"Glsl330ClaimBelow32WithoutArb", "Vendor X", "3.1", true, false, false, false, false, false},
    {"Gl42WithoutTessellationExtension", "Vendor X", "4.2", false, false, false, true, false, false},
    {"Gl41WithTessellationExtension", "Vendor X", "4.1", false, false, true, true, false, false},
};

class Capabilities : public testing::TestWithParam<CapabilityCase> { };

TEST_P(Capabilities, FollowTheRules)
{
    const CapabilityCase& c = GetParam();
    OpenGLDriverInfo info = driverWith(c.vendor, c.version);
    if (c.forceGLSL330)
        info.supportsGLSL330 = true;
    const DriverExtensionFlags flags = flagsWith(c.arbGeometryShader4, c.arbTessellationShader);
    EXPECT_EQ(c.geometry, geometryShadersAvailable(info, flags));
    EXPECT_EQ(c.tessellation, tessellationShadersAvailable(info, flags));
    EXPECT_EQ(c.programParameters, geometryProgramParametersApply(info, flags));
}

// The name generator uses each case's name field as the test name, so names must be unique valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Drivers, Capabilities, testing::ValuesIn(capabilityCases),
                         [](const testing::TestParamInfo<CapabilityCase>& info) { return info.param.name; });

struct TargetCase {
    const char* vendor;
    bool framebufferObject;
    bool packedDepthStencil;
    int accumulationRedBits;
    bool outline;
    bool environment;
    bool accumulation;
};

// The rows show that the outline target needs framebuffer objects and packed depth-stencil, while
// the environment target needs framebuffer objects only. Accumulation needs non-zero red
// accumulation bits and is refused for the ATI and "AMD Radeon" vendors. Every row uses version
// 4.5, so only vendor, flags and accumulation bits vary.
TEST(Capabilities, OffScreenTargetsAndAccumulation)
{
    const TargetCase cases[] = {
        {"Mesa/X.org", true, true, 16, true, true, true},
        {"Mesa/X.org", true, false, 16, false, true, true},
        {"Mesa/X.org", false, true, 16, false, false, true},
        {"Mesa/X.org", true, true, 0, true, true, false}, // an EGL surface: no accumulation buffer
        {"ATI Technologies Inc.", true, true, 16, true, true, false},
        {"AMD Radeon", false, false, 16, false, false, false},
        {"AMD", false, false, 16, false, false, true}, // no space after AMD: not the vendor flag
    };
    for (const TargetCase& c : cases) {
        OpenGLDriverInfo info = driverWith(c.vendor, "4.5");
        info.accumColorBits[0] = c.accumulationRedBits;
        DriverExtensionFlags flags;
        flags.framebufferObject = c.framebufferObject;
        flags.packedDepthStencil = c.packedDepthStencil;
        EXPECT_EQ(c.outline, outlineTargetAvailable(flags)) << c.vendor;
        EXPECT_EQ(c.environment, environmentTargetAvailable(flags)) << c.vendor;
        EXPECT_EQ(c.accumulation, accumulationAllowed(info)) << c.vendor << " " << c.accumulationRedBits;
    }
}

} // namespace

// The side is the smallest of the texture, renderbuffer and two viewport limits, ignoring any
// reported as 0. For example, 2048, 0 and {4096, 4096} give 2048, and all zeros give 0.
TEST(OpenGLCapabilities, TheLargestOffscreenTargetSideIsTheSmallestLimitTheDriverReported)
{
    const struct {
        const char* name;
        int texture;
        int renderbuffer;
        int viewport[2];
        int side;
    } cases[] = {
        {"llvmpipe", 16384, 16384, {16384, 16384}, 16384},
        {"renderbuffers smaller", 16384, 8192, {16384, 16384}, 8192},
        {"viewport narrower than tall", 8192, 8192, {4096, 8192}, 4096},
        {"no framebuffer objects: renderbuffer not queried", 2048, 0, {4096, 4096}, 2048},
        {"nothing queried", 0, 0, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        OpenGLDriverInfo info(OpenGLDriverInfo::Unprobed{});
        info.maxTextureSize = c.texture;
        info.maxRenderbufferSize = c.renderbuffer;
        info.maxViewportDims[0] = c.viewport[0];
        info.maxViewportDims[1] = c.viewport[1];
        EXPECT_EQ(c.side, largestOffscreenTargetSide(info)) << c.name;
    }
}
