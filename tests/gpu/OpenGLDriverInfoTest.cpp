/*
 * Checks the driver record with no GL context, so none of it needs a GPU. Each record is filled
 * from fixed strings through applyDriverStrings, and the tests check the vendor flags, the parsed
 * version number and GLSL flags, the extension list and a failed probe. The report tests compare
 * the whole text of driverReportText and gpuMemoryReportText. Every field they print is set by
 * hand, and the extension flags come in as a separate DriverExtensionFlags argument rather than
 * from the record's list.
 */
#include "gpu/OpenGLDriverInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a record from given driver strings only, and fails the calling test if applyDriverStrings
// rejects them. The renderer is always "Renderer".
OpenGLDriverInfo recordFrom(const char* vendor, const char* version, const char* extensions = "")
{
    // The Unprobed tag builds a record without the probe that the default constructor runs in the
    // GL test, where the test asserts probed is true.
    OpenGLDriverInfo info{OpenGLDriverInfo::Unprobed{}};
    EXPECT_TRUE(info.applyDriverStrings(vendor, "Renderer", version, extensions));
    return info;
}

} // namespace

TEST(DriverRecord, VendorFlags)
{
    // Each row gives a vendor string and the four flags expected from it. The bare word "NVIDIA"
    // sets no flag, but "NVIDIA Corporation" and "  nvidia corp \t" both do, so the match ignores
    // case and surrounding whitespace yet needs more than that one word.
    const struct {
        const char* vendor;
        bool nvidia, amd, intel, mesa;
    } cases[] = {
        {"NVIDIA Corporation", true, false, false, false},
        {"NVIDIA", false, false, false, false},
        {"ATI Technologies Inc.", false, true, false, false},
        {"Advanced Micro Devices, Inc. AMD Radeon", false, true, false, false},
        {"Intel", false, false, true, false},
        {"iNtEl Open Source Technology Center", false, false, true, false},
        {"Mesa/X.org", false, false, false, true},
        {"  nvidia corp \t", true, false, false, false},
    };
    // The version is fixed at "4.5" so that only the vendor string varies.
    for (const auto& c : cases) {
        const OpenGLDriverInfo info = recordFrom(c.vendor, "4.5");
        EXPECT_EQ(c.nvidia, info.isNvidia) << c.vendor;
        EXPECT_EQ(c.amd, info.isAMDATI) << c.vendor;
        EXPECT_EQ(c.intel, info.isIntel) << c.vendor;
        EXPECT_EQ(c.mesa, info.isMesa) << c.vendor;
    }
}

TEST(DriverRecord, VersionFlags)
{
    // Each row gives the raw version string, the number expected from parseOpenGLVersionNumber and
    // the five GLSL flags. The flags step at 2.0, 3.3, 4.0, 4.2 and 4.3: "1.4" sets none, "2.1"
    // sets only the first, and "4.10" parses as 4.1, so the 4.2 flag stays off. "45" and "4." both
    // give 4.0. A leading word, as in "OpenGL ES 3.2", and the empty string both give 0 and no
    // flag.
    const struct {
        const char* version;
        float number;
        bool glsl120, glsl330, glsl400, glsl420, glsl430;
    } cases[] = {
        {"4.3.0 NVIDIA 320.49", 4.3f, true, true, true, true, true},
        {"3.3.0", 3.3f, true, true, false, false, false},
        {"2.1 Mesa 9.0", 2.1f, true, false, false, false, false},
        {"4.10", 4.1f, true, true, true, false, false},
        {"1.4", 1.4f, false, false, false, false, false},
        {"4", 4.0f, true, true, true, false, false},
        {"45", 4.0f, true, true, true, false, false},
        {"OpenGL ES 3.2", 0.0f, false, false, false, false, false},
        {"", 0.0f, false, false, false, false, false},
        {"4.", 4.0f, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        // Compared as floats, so the parsed value must equal the literal exactly, e.g. 4.3f for
        // "4.3.0 NVIDIA 320.49".
        EXPECT_EQ(c.number, parseOpenGLVersionNumber(c.version)) << c.version;
        const OpenGLDriverInfo info = recordFrom("Vendor", c.version);
        EXPECT_EQ(c.glsl120, info.supportsGLSL120) << c.version;
        EXPECT_EQ(c.glsl330, info.supportsGLSL330) << c.version;
        EXPECT_EQ(c.glsl400, info.supportsGLSL400) << c.version;
        EXPECT_EQ(c.glsl420, info.supportsGLSL420) << c.version;
        EXPECT_EQ(c.glsl430, info.supportsGLSL430) << c.version;
    }
}

TEST(DriverRecord, ExtensionsAreTokenisedSortedAndMatchedExactly)
{
    // Leading, trailing and repeated spaces give no empty names. The list comes back sorted, so
    // "GL_A" comes before "GL_A_one\tx".
    const OpenGLDriverInfo info = recordFrom("Vendor", "4.5", "  GL_B_two  GL_A_one\tx GL_A   ");
    // Only spaces separate names; a tab stays part of its name.
    EXPECT_EQ((std::vector<std::string>{"GL_A", "GL_A_one\tx", "GL_B_two"}), info.extensions);
    // hasExtension needs a whole name: "GL_B" is a prefix of a listed name and "GL_B_two_more"
    // extends one, and neither matches.
    EXPECT_TRUE(info.hasExtension("GL_B_two"));
    EXPECT_TRUE(info.hasExtension("GL_A"));
    EXPECT_FALSE(info.hasExtension("GL_B"));
    EXPECT_FALSE(info.hasExtension("GL_B_two_more"));

    // An empty list string and an all-space one both leave the list empty, not holding one empty
    // name.
    EXPECT_TRUE(recordFrom("Vendor", "4.5", "").extensions.empty());
    EXPECT_TRUE(recordFrom("Vendor", "4.5", "    ").extensions.empty());
}

TEST(DriverRecord, NullStringStopsTheProbe)
{
    // The null version stops applyDriverStrings part way through: the vendor and renderer already
    // copied stay, the version stays empty, vendor flags are not set, and the record stays
    // unprobed.
    OpenGLDriverInfo info{OpenGLDriverInfo::Unprobed{}};
    EXPECT_FALSE(info.applyDriverStrings("NVIDIA Corp", "R", nullptr, "GL_X"));
    EXPECT_EQ("NVIDIA Corp", info.vendor);
    EXPECT_EQ("R", info.renderer);
    EXPECT_TRUE(info.version.empty());
    EXPECT_FALSE(info.isNvidia);
    EXPECT_FALSE(info.probed);
}

TEST(DriverRecord, TrimWhitespace)
{
    // Only spaces and tabs are stripped, from both ends. A newline is kept, and inner whitespace
    // is untouched.
    EXPECT_EQ("", trimWhitespace(""));
    EXPECT_EQ("", trimWhitespace(" \t "));
    EXPECT_EQ("a b", trimWhitespace("\t a b \t"));
    EXPECT_EQ("a\n", trimWhitespace("a\n"));
}

namespace {

// Builds the full report text expected from reportRecord. The first line of versionLines is the
// version string printed in the header, and its remaining lines, the GLSL flags, go after the
// vendor flags. limitLines holds the version-dependent limit lines after the texture stack line,
// and extensionTail ends the text with the count and the sorted names.
std::string expectedReport(const std::string& versionLines, const std::string& limitLines,
                           const std::string& extensionTail)
{
    return "\nOpenGL Driver Info\n==================\n"
           "vendor:   V\nversion:  "
           + versionLines.substr(0, versionLines.find('\n'))
           + "\nrenderer: Renderer\n\n"
             "isNvidia: false\nisAMDATI: false\nisIntel:  false\nisMesa:   false\n\n"
           + versionLines.substr(versionLines.find('\n') + 1)
           + "\n"
             "GL_ARB_texture_rectangle:\t\ttrue\n"
             "GL_ARB_texture_buffer_object:\t\tfalse\n"
             "GL_EXT_framebuffer_object:\t\tfalse\n"
             "GL_EXT_packed_depth_stencil:\t\tfalse\n"
             "GL_EXT_gpu_shader4:\t\t\tfalse\n"
             "GL_ARB_geometry_shader4:\t\tfalse\n"
             "GL_ARB_tessellation_shader:\t\tfalse\n"
             "GL_ARB_compute_shader:\t\t\tfalse\n"
             "GL_ARB_gpu_shader5:\t\t\tfalse\n"
             "GL_ARB_gpu_shader_fp64:\t\t\tfalse\n"
             "GL_ARB_vertex_type_2_10_10_10_rev:\tfalse\n"
             "GL_NVX_gpu_memory_info:\t\t\tfalse\n"
             "GL_ATI_meminfo:\t\t\t\ttrue\n"
             "\n"
             "Color Bits(R,G,B,A): (8, 8, 8, 0)\n"
             "Depth Bits:   24\n"
             "Stencil Bits: 8\n"
             "Accumulator Color Bits(R,G,B,A): (16, 16, 16, 16)\n"
             "\n"
             "Sample Buffers: 1\n"
             "Samples:\t4\n"
             "\n"
             "Max Texture Size:\t\t\t\t2048x2048\n"
             "Max Texture Buffer Size:\t\t\t65536\n"
             "Max Lights:\t\t\t\t\t8\n"
             "Max Clip Planes:\t\t\t\t6\n"
             "Max ModelView Matrix Stacks:\t\t\t32\n"
             "Max Projection Matrix Stacks:\t\t\t4\n"
             "Max Attribute Stacks:\t\t\t\t16\n"
             "Max Texture Stacks:\t\t\t\t10\n"
           + limitLines + "\n" + extensionTail;
}

// Sets every count and limit the report prints, so the text is fixed apart from the version and
// extensions. The geometry and tessellation limits are set even for old versions, which shows
// those lines depend on the version and not on the values.
OpenGLDriverInfo reportRecord(const char* version, const char* extensions)
{
    OpenGLDriverInfo info = recordFrom("V", version, extensions);
    const int colour[4] = {8, 8, 8, 0};
    const int accum[4] = {16, 16, 16, 16};
    std::copy(colour, colour + 4, info.colorBits);
    std::copy(accum, accum + 4, info.accumColorBits);
    info.depthBits = 24;
    info.stencilBits = 8;
    info.sampleBuffers = 1;
    info.samples = 4;
    info.maxTextureSize = 2048;
    info.maxTextureBufferSize = 65536;
    info.maxLights = 8;
    info.maxClipPlanes = 6;
    info.maxModelviewStackDepth = 32;
    info.maxProjectionStackDepth = 4;
    info.maxAttribStackDepth = 16;
    info.maxTextureStackDepth = 10;
    info.maxGeometryOutputVertices = 1024;
    info.maxPatchVertices = 32;
    info.maxTessControlOutputComponents = 128;
    info.maxTessGenLevel = 64;
    return info;
}

} // namespace

TEST(DriverReport, ExactTextPerDriverLevel)
{
    // Only these two flags are true, and they print as true whatever the record's extension list
    // holds: "GL_X" below does not change them.
    DriverExtensionFlags flags;
    flags.textureRectangle = true;
    flags.atiMeminfo = true;

    const std::string below33 = "2.1 Mesa\n120 GLSL Shaders: true\n330 GLSL Shaders: false\n400 GLSL Shaders: false\n"
                                "420 GLSL Shaders: false\n430 GLSL Shaders: false\n";
    // Below 3.3 no geometry or tessellation limit line appears, even though reportRecord set them
    // to 1024 and more.
    EXPECT_EQ(expectedReport(below33, "", "Total Number of extensions: 0\n==============================\n"),
              driverReportText(reportRecord("2.1 Mesa", ""), flags));

    const std::string between = "4.1.0\n120 GLSL Shaders: true\n330 GLSL Shaders: true\n400 GLSL Shaders: true\n"
                                "420 GLSL Shaders: false\n430 GLSL Shaders: false\n";
    // At 4.1 only the geometry line is added, and "GL_B GL_A" is listed sorted as GL_A then GL_B.
    EXPECT_EQ(expectedReport(between, "Max Geometry Output Vertices:\t\t\t1024\n",
                             "Total Number of extensions: 2\n==============================\nGL_A\nGL_B\n"),
              driverReportText(reportRecord("4.1.0", "GL_B GL_A"), flags));

    const std::string full = "4.6\n120 GLSL Shaders: true\n330 GLSL Shaders: true\n400 GLSL Shaders: true\n"
                             "420 GLSL Shaders: true\n430 GLSL Shaders: true\n";
    // At 4.6 all four limit lines appear.
    EXPECT_EQ(expectedReport(full,
                             "Max Geometry Output Vertices:\t\t\t1024\n"
                             "Max Tessellation Patch Vertices:\t\t32\n"
                             "Max Tessellation Control Output Vertices:\t128\n"
                             "Max Tessellation Generation Level:\t\t64\n",
                             "Total Number of extensions: 1\n==============================\nGL_X\n"),
              driverReportText(reportRecord("4.6", "GL_X"), flags));
}

TEST(DriverReport, MemoryReportForms)
{
    // The short form, a newline and a line of 70 '=', is what a vendor without matching memory
    // figures gets. The full forms end with the same separator.
    const std::string separator(70, '=');
    const std::string shortForm = "\n" + separator + "\n";

    // NVIDIA needs its own extension flag for the full form. Both flags are set here to show that
    // the ATI flag does not get in the way.
    DriverExtensionFlags nvx;
    nvx.nvxGpuMemoryInfo = true;
    nvx.atiMeminfo = true;
    OpenGLDriverInfo nvidia = recordFrom("NVIDIA Corporation", "4.5");
    // The first three figures are divided by 1024 with truncation (2097152 gives 2048 and 1023
    // gives 0). The eviction count and the last figure appear as given, including -1.
    const int figures[5] = {2097152, 1023, 1024, 3, -1};
    std::copy(figures, figures + 5, nvidia.nvxMemoryInfo);
    EXPECT_EQ(shortForm
                  + "NVX GPU Dedicated Video Memory: 2048 Mb\n"
                    "NVX GPU Total Available Memory: 0 Mb\n"
                    "NVX GPU Currently Available Memory: 1 Mb\n"
                    "NVX GPU Eviction Count: 3\n"
                    "NVX GPU Evicted Memory: -1 Mb\n"
                  + separator + "\n",
              gpuMemoryReportText(nvidia, nvx));

    // NVIDIA without its extension gets the short form even with ATI's.
    DriverExtensionFlags atiOnly;
    // The ATI flag alone does not give an NVIDIA record the full form.
    atiOnly.atiMeminfo = true;
    EXPECT_EQ(shortForm, gpuMemoryReportText(nvidia, atiOnly));

    // Each of the three ATI pools has four figures in KB, shown divided by 1024: the VBO values
    // 1024, 2048, 3072 and 4096 print as 1 to 4 Mb.
    OpenGLDriverInfo ati = recordFrom("ATI Technologies", "4.5");
    for (int i = 0; i < 4; ++i) {
        ati.atiVboFreeMemory[i] = 1024 * (i + 1);
        ati.atiTextureFreeMemory[i] = 2048;
        ati.atiRenderbufferFreeMemory[i] = 0;
    }
    // Formats one pool's four-line block, with its title, exactly as expected in the report.
    const auto block = [](const char* title, int a, int b, int c, int d) {
        return std::string(title) + "\n  Total memory free in the pool: " + std::to_string(a)
               + " Mb\n  Largest available free block in the pool: " + std::to_string(b)
               + " Mb\n  Total auxiliary memory free: " + std::to_string(c)
               + " Mb\n  Largest auxiliary free block: " + std::to_string(d) + " Mb\n";
    };
    // The pools come in the order VBO, texture, renderbuffer, with a blank line between blocks and
    // none before the closing separator.
    EXPECT_EQ(shortForm + block("VBO_FREE_MEMORY_ATI report:", 1, 2, 3, 4) + "\n"
                  + block("TEXTURE_FREE_MEMORY_ATI report:", 2, 2, 2, 2) + "\n"
                  + block("RENDERBUFFER_FREE_MEMORY_ATI report:", 0, 0, 0, 0) + separator + "\n",
              gpuMemoryReportText(ati, atiOnly));

    // Extension flags alone give no figures: an Intel record gets the short form even with both
    // flags set.
    EXPECT_EQ(shortForm, gpuMemoryReportText(recordFrom("Intel", "4.5"), nvx));
}
