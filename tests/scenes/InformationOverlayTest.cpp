#include "OverlayLinePrint.h"
#include "gpu/OpenGLDriverInfo.h"
#include "scenes/InformationOverlay.h"
#include "scenes/SceneRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr SceneKind ML = SceneKind::ModelLoader;
constexpr SceneKind SQ = SceneKind::SuperQuadrics;

// Everything the overlay reads, at each scene's start-up values.
struct Inputs {
    explicit Inputs(SceneKind kind)
        : settings(defaultSceneSettings(kind))
    {
    }
    ViewSettings view;
    SceneSettings settings;
    SceneCapabilities capabilities;
    OverlayStatistics statistics;
};

std::vector<OverlayLine> overlay(SceneKind kind, const Inputs& in, int width = 1024, int height = 768)
{
    return informationOverlayLines(kind, width, height, in.view, in.settings, in.capabilities, in.statistics);
}

// Line by its number in the scene's table (1-based).
OverlayLine lineNumber(const std::vector<OverlayLine>& lines, int number)
{
    return number >= 1 && static_cast<std::size_t>(number) <= lines.size() ? lines[static_cast<std::size_t>(number - 1)]
                                                                           : OverlayLine{0, 0, "<missing>"};
}

// Line by line, so a failure names the line instead of printing all of them.
void expectLines(const std::vector<OverlayLine>& expected, const std::vector<OverlayLine>& actual)
{
    EXPECT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i)
        EXPECT_EQ(expected[i], actual[i]) << "line " << i + 1;
}

} // namespace

TEST(InformationOverlay, ModelLoaderDefaultsAtFullSize)
{
    Inputs in(ML);
    in.statistics.totalFaces = 871414;
    in.statistics.totalVertices = 435545;
    in.statistics.videoMemoryMegabytes = 1536;
    in.settings.gpuMemoryMegabytes = 1600;
    const std::vector<OverlayLine> expected = {
        {363, 753, "Total Number of Rendered Faces: 871414"},
        {363, 738, "Total Number of Rendered Vertices:  435545"},
        {363, 723, "Current Video Memory Usage:   1536 Mb VRAM"},
        {363, 708, "Memory difference from last Test Scenario: 64"},
        {880, 25, "VSynch: on"},
        {880, 10, "AutoRotate: off"},
        {1, 753, "Press F1-F2-F3-F4-F5 for Testing Scenarios"},
        {1, 738, "CurrentVBOTest: USE DISPLAY LISTS"},
        {1, 718, "Press 1-2-3-4-5-6 for Testing Lighting Models"},
        {1, 703, "CurrentLightingModel: PHONG"},
        {1, 683, "Press 'l' key for Directional Lights"},
        {1, 668, "Press 'd' key to toggle the Oren Nayar Diffure Model on"},
        {1, 648, "Press F6 for Scene Motion Blur"},
        {1, 633, "Motion Blur: NO USE"},
        {1, 618, "Motion Blur Size: -"},
        {1, 598, "Press F7-to-F12 for Testing GS & Tess LOD Performance"},
        {1, 583, "CurrentGeometryShader: Not Supported!"},
        {1, 563, "Press '9' & '0' for Tess LOD Model"},
        {1, 548, "CurrentLODModel: Not Supported!"},
        {1, 533, "TessellationLevel: -"},
        {1, 518, "TessellationAlpha: -"},
        {1, 503, "Adaptive Tessellation: -"},
        {1, 483, "Press 't' key to toggle Texturing on"},
        {1, 468, "Press 's' key to toggle Spherical Mapping on"},
        {1, 453, "Press 'e' key to toggle Environment Mapping on"},
        {1, 438, "Press 'j' key to toggle Outline on"},
        {1, 423, "Press 'k' key to toggle High Quality Outline on"},
        {1, 408, "Press '7' key to lower  Tessellation Alpha "},
        {1, 393, "Press '8' key to refine Tessellation Alpha "},
        {1, 378, "Press '[' key to lower  Motion Blur Size "},
        {1, 363, "Press ']' key to refine Motion Blur Size "},
        {1, 348, "Press 'n' key to lower  Tessellation Level "},
        {1, 333, "Press 'm' key to refine Tessellation Level "},
        {1, 318, "Press 'space' to toggle Adaptive Tessellation off"},
        {1, 145, "Press 'f' key to toggle Fog on"},
        {1, 130, "Press 'q' key to toggle BackFace Culling on"},
        {1, 115, "Press 'g' key to toggle Gouraud Shading off (Fixed Pipeline only)"},
        {1, 100, "Press 'c' key to toggle Colored Objects off"},
        {1, 85, "Press 'b' key to toggle Black background"},
        {1, 70, "Press 'w' key to toggle Wireframe on"},
        {1, 55, "Press 'a' key to toggle AutoRotate on"},
        {1, 40, "Press 'r' key to reset  the camera"},
        {1, 25, "Press 'v' key to toggle VSynch off"},
        {1, 10, "Press 'u' key to toggle UI Information off"},
    };
    const auto lines = overlay(ML, in);
    EXPECT_EQ(44u, lines.size());
    expectLines(expected, lines);
}

TEST(InformationOverlay, SuperQuadricsDefaultsAtFullSize)
{
    Inputs in(SQ);
    in.statistics.vertexValueCount = 311904; // 34656 triangles of 3 vertices
    const std::vector<OverlayLine> expected = {
        {363, 753, "Number of Rendered Triangles: 34656"},
        {363, 738, "Number of Rendered Vertices:  103968"},
        {363, 723, "Tessellation Level:           38"},
        {363, 708, "Geometry Repetition:          1"},
        {363, 693, "Current Video Memory Usage:   No information available for this GL vendor"},
        {363, 678, "Memory difference from last Test Scenario: 0"},
        {880, 25, "VSynch: on"},
        {880, 10, "AutoRotate: off"},
        {1, 753, "Press F1-F2-F3-F4-F5 for Testing Scenarios"},
        {1, 738, "CurrentVBOTest: USE VBOS"},
        {1, 718, "Press 1-2-3-4-5-6 for Testing Lighting Models"},
        {1, 703, "CurrentLightingModel: PHONG"},
        {1, 683, "Press 'l' key for Directional Lights"},
        {1, 668, "Press 'd' key to toggle the Oren Nayar Diffure Model on"},
        {1, 648, "Press F6 for Scene Motion Blur"},
        {1, 633, "Motion Blur: NO USE"},
        {1, 618, "Motion Blur Size: -"},
        {1, 598, "Press F7-to-F12 for Testing GS & Tess LOD Performance"},
        {1, 583, "CurrentGeometryShader: Not Supported!"},
        {1, 563, "Press '9' & '0' for Tess LOD Model"},
        {1, 548, "CurrentLODModel: Not Supported!"},
        {1, 533, "TessellationLevel: -"},
        {1, 518, "TessellationAlpha: -"},
        {1, 498, "Press 't' key to toggle Texturing on"},
        {1, 483, "Press 's' key to toggle Spherical Mapping on"},
        {1, 468, "Press 'j' key to toggle Outline on"},
        {1, 453, "Press 'k' key to toggle High Quality Outline on"},
        {1, 438, "Press '7' key to lower  Tessellation Alpha "},
        {1, 423, "Press '8' key to refine Tessellation Alpha "},
        {1, 408, "Press '[' key to lower  Motion Blur Size "},
        {1, 393, "Press ']' key to refine Motion Blur Size "},
        {1, 378, "Press 'n' key to lower  Tessellation Level "},
        {1, 363, "Press 'm' key to refine Tessellation Level "},
        {1, 348, "Press 'space' key for AutoLOD off"},
        {1, 205, "Press 'f' key to toggle Fog on"},
        {1, 190, "Press 'g' key to toggle Gouraud Shading off (Fixed Pipeline only)"},
        {1, 175, "Press 'c' key to toggle Colored Objects off"},
        {1, 160, "Press 'e' key to toggle Geometry Explosion on"},
        {1, 145, "Press 'o' key to lower  Geometry Repetition levels"},
        {1, 130, "Press 'p' key to refine Geometry Repetition levels"},
        {1, 115, "Press 'z' key to lower  Super Quadrics tessellation levels"},
        {1, 100, "Press 'x' key to refine Super Quadrics tessellation levels"},
        {1, 85, "Press 'b' key to toggle Black background"},
        {1, 70, "Press 'w' key to toggle Wireframe on"},
        {1, 55, "Press 'a' key to toggle AutoRotate on"},
        {1, 40, "Press 'r' key to reset  the camera"},
        {1, 25, "Press 'v' key to toggle VSynch off"},
        {1, 10, "Press 'u' key to toggle UI Information off"},
    };
    const auto lines = overlay(SQ, in);
    EXPECT_EQ(48u, lines.size());
    expectLines(expected, lines);
}

TEST(InformationOverlay, PositionsFollowTheWindowSize)
{
    struct Case {
        SceneKind kind;
        int width, height, number, x, y;
    };
    const Case cases[] = {
        // 800 wide: (800 - 297) / 2 = 251 for the top block, 800 - 144 = 656 for the status lines.
        {ML, 800, 600, 1, 251, 585},
        {ML, 800, 600, 5, 656, 25},
        {SQ, 800, 600, 6, 251, 510},
        {SQ, 800, 600, 8, 656, 10},
        // Narrower than the block: -197 / 2 truncates to -98, and is kept.
        {ML, 100, 200, 4, -98, 140},
        {ML, 100, 200, 6, -44, 10},
        {SQ, 100, 300, 34, 1, -120},
        {ML, 100, 200, 44, 1, 10},
    };
    for (const Case& c : cases) {
        const Inputs in(c.kind);
        const OverlayLine line = lineNumber(overlay(c.kind, in, c.width, c.height), c.number);
        EXPECT_EQ(c.x, line.x) << c.width << "x" << c.height << " line " << c.number;
        EXPECT_EQ(c.y, line.y) << c.width << "x" << c.height << " line " << c.number;
    }
}

TEST(InformationOverlay, TextsFollowTheSettings)
{
    struct Case {
        SceneKind kind;
        int number;
        void (*change)(Inputs&);
        const char* text;
    };
    const Case cases[] = {
        {ML, 8, [](Inputs& in) { in.settings.currentVBOTest = 0; }, "CurrentVBOTest: USE NO CACHING METHOD 1"},
        {ML, 8, [](Inputs& in) { in.settings.currentVBOTest = 1; }, "CurrentVBOTest: USE NO CACHING METHOD 2"},
        {ML, 8, [](Inputs& in) { in.settings.currentVBOTest = 2; }, "CurrentVBOTest: USE VERTEX ARRAYS"},
        {SQ, 10, [](Inputs& in) { in.settings.currentVBOTest = 3; }, "CurrentVBOTest: USE DISPLAY LISTS"},
        {SQ, 10, [](Inputs& in) { in.settings.currentVBOTest = 7; }, "CurrentVBOTest: USE VBOS"},
        {ML, 10, [](Inputs& in) { in.settings.currentLightingModel = 0; }, "CurrentLightingModel: FIXED PIPELINE"},
        {ML, 10, [](Inputs& in) { in.settings.currentLightingModel = 2; }, "CurrentLightingModel: BLINN_PHONG"},
        {ML, 10, [](Inputs& in) { in.settings.currentLightingModel = 3; }, "CurrentLightingModel: GAUSSIAN"},
        {SQ, 12, [](Inputs& in) { in.settings.currentLightingModel = 4; }, "CurrentLightingModel: TOON"},
        {SQ, 12, [](Inputs& in) { in.settings.currentLightingModel = 5; }, "CurrentLightingModel: GOOCH"},
        {SQ, 12, [](Inputs& in) { in.settings.currentLightingModel = -1; }, "CurrentLightingModel: GOOCH"},
        {ML, 11, [](Inputs& in) { in.settings.usePositionalLights = 1; }, "Press 'l' key for Positional Lights"},
        {ML, 12, [](Inputs& in) { in.settings.useOrenNayar = 1; },
         "Press 'd' key to toggle the Oren Nayar Diffure Model off"},
        {ML, 14, [](Inputs& in) { in.view.useMotionBlurForScene = true; }, "Motion Blur: ACCUM BUFFER"},
        {ML, 15, [](Inputs& in) { in.view.useMotionBlurForScene = true; }, "Motion Blur Size: 0.6"},
        {SQ, 17,
         [](Inputs& in) {
             in.view.useMotionBlurForScene = true;
             in.view.motionBlurSize = 0.95f;
         },
         "Motion Blur Size: 0.95"},
        {ML, 17,
         [](Inputs& in) {
             in.capabilities.geometryShaders = true;
             in.settings.currentGeometryShader = 0;
         },
         "CurrentGeometryShader: NO USE"},
        {ML, 17,
         [](Inputs& in) {
             in.capabilities.geometryShaders = true;
             in.settings.currentGeometryShader = 1;
         },
         "CurrentGeometryShader: PASS THRU"},
        {SQ, 19,
         [](Inputs& in) {
             in.capabilities.geometryShaders = true;
             in.settings.currentGeometryShader = 2;
         },
         "CurrentGeometryShader: CREATE NORMAL GEOMETRY"},
        {ML, 19, [](Inputs& in) { in.capabilities.tessellation = true; }, "CurrentLODModel: NO USE"},
        {ML, 19,
         [](Inputs& in) {
             in.capabilities.tessellation = true;
             in.settings.useLOD = true;
         },
         "CurrentLODModel: PN TRIANGLES"},
        {SQ, 21,
         [](Inputs& in) {
             in.capabilities.tessellation = true;
             in.settings.useLOD = true;
             in.settings.currentLODModel = 1;
         },
         "CurrentLODModel: PHONG TESSELLATION"},
        // Without tessellation support the LOD line says so, while level
        // and alpha still follow useLOD.
        {ML, 19, [](Inputs& in) { in.settings.useLOD = true; }, "CurrentLODModel: Not Supported!"},
        {ML, 20, [](Inputs& in) { in.settings.useLOD = true; }, "TessellationLevel: 32"},
        {ML, 21, [](Inputs& in) { in.settings.useLOD = true; }, "TessellationAlpha: 1"},
        {SQ, 23,
         [](Inputs& in) {
             in.settings.useLOD = true;
             in.settings.tessellationAlpha = 0.35f;
         },
         "TessellationAlpha: 0.35"},
        {ML, 22,
         [](Inputs& in) {
             in.settings.useLOD = true;
             in.settings.currentAdaptiveTesselationMode = 3;
         },
         "Adaptive Tessellation: ON (Metric: Contour)"},
        {ML, 22,
         [](Inputs& in) {
             in.settings.useLOD = true;
             in.settings.currentAdaptiveTesselationMode = 2;
         },
         "Adaptive Tessellation: ON (Metric: Light)"},
        {ML, 22,
         [](Inputs& in) {
             in.settings.useLOD = true;
             in.settings.currentAdaptiveTesselationMode = 4;
         },
         "Adaptive Tessellation: ON (Metric: All)"},
        {ML, 22, [](Inputs& in) { in.settings.useLOD = true; },
         "Adaptive Tessellation: ON (Metric: Triangle Position)"},
        {ML, 22,
         [](Inputs& in) {
             in.settings.useLOD = true;
             in.settings.currentAdaptiveTesselationMode = 0;
         },
         "Adaptive Tessellation: ON (Metric: Triangle Position)"},
        {ML, 22,
         [](Inputs& in) {
             in.settings.useLOD = true;
             in.settings.useAdaptiveTessellation = false;
         },
         "Adaptive Tessellation: OFF"},
        {ML, 34, [](Inputs& in) { in.settings.useAdaptiveTessellation = false; },
         "Press 'space' to toggle Adaptive Tessellation on"},
        {SQ, 34, [](Inputs& in) { in.settings.useAdaptiveTessellation = false; }, "Press 'space' key for AutoLOD on"},
        // Status lines show the state; key lines name what the key will do.
        {ML, 5, [](Inputs& in) { in.view.useVSynch = 0; }, "VSynch: off"},
        {ML, 43, [](Inputs& in) { in.view.useVSynch = 0; }, "Press 'v' key to toggle VSynch on"},
        {SQ, 8, [](Inputs& in) { in.view.autoRotate = 1; }, "AutoRotate: on"},
        {SQ, 45, [](Inputs& in) { in.view.autoRotate = 1; }, "Press 'a' key to toggle AutoRotate off"},
        {SQ, 43, [](Inputs& in) { in.view.whiteBackground = false; }, "Press 'b' key to toggle White background"},
        {ML, 40, [](Inputs& in) { in.view.wireframe = 1; }, "Press 'w' key to toggle Wireframe off"},
        {SQ, 48, [](Inputs& in) { in.view.showUIInformation = 0; }, "Press 'u' key to toggle UI Information on"},
        {ML, 23, [](Inputs& in) { in.settings.useTexturing = 1; }, "Press 't' key to toggle Texturing off"},
        {SQ, 25, [](Inputs& in) { in.settings.useSphericalMapping = 1; },
         "Press 's' key to toggle Spherical Mapping off"},
        {ML, 25, [](Inputs& in) { in.settings.useEnvironmentMapping = 1; },
         "Press 'e' key to toggle Environment Mapping off"},
        {SQ, 26, [](Inputs& in) { in.settings.useOutline = 1; }, "Press 'j' key to toggle Outline off"},
        {ML, 27, [](Inputs& in) { in.settings.useHighQualityOutline = 1; },
         "Press 'k' key to toggle High Quality Outline off"},
        {ML, 35, [](Inputs& in) { in.settings.useFog = 1; }, "Press 'f' key to toggle Fog off"},
        {ML, 36, [](Inputs& in) { in.settings.useBackFaceCulling = 1; },
         "Press 'q' key to toggle BackFace Culling off"},
        {SQ, 36, [](Inputs& in) { in.settings.useGouraudShading = 0; },
         "Press 'g' key to toggle Gouraud Shading on (Fixed Pipeline only)"},
        {ML, 38, [](Inputs& in) { in.settings.useColoredObjects = 0; }, "Press 'c' key to toggle Colored Objects on"},
        {SQ, 38, [](Inputs& in) { in.settings.useGeometryExplosion = 1; },
         "Press 'e' key to toggle Geometry Explosion off"},
        // Counts and the superquadric parameters.
        {ML, 1, [](Inputs& in) { in.statistics.totalFaces = 2; }, "Total Number of Rendered Faces: 2"},
        {ML, 2, [](Inputs& in) { in.statistics.totalVertices = 6; }, "Total Number of Rendered Vertices:  6"},
        {SQ, 1, [](Inputs& in) { in.statistics.vertexValueCount = 27; }, "Number of Rendered Triangles: 3"},
        {SQ, 2, [](Inputs& in) { in.statistics.vertexValueCount = 27; }, "Number of Rendered Vertices:  9"},
        {SQ, 3, [](Inputs& in) { in.settings.slices = 50; }, "Tessellation Level:           50"},
        {SQ, 4, [](Inputs& in) { in.settings.geometryRepetition = 250; }, "Geometry Repetition:          250"},
    };
    for (const Case& c : cases) {
        Inputs in(c.kind);
        c.change(in);
        EXPECT_EQ(c.text, lineNumber(overlay(c.kind, in), c.number).text)
            << (c.kind == ML ? "Model Loader" : "Super Quadrics") << " line " << c.number;
    }
}

TEST(InformationOverlay, VideoMemoryByVendor)
{
    struct Case {
        const char* vendor;
        bool isNvidia, isAMDATI;
        int gpuMemoryMegabytes;
        const char* memoryLine;
        const char* differenceLine;
    };
    // NVIDIA reads its third figure (1536 Mb currently available), AMD/ATI
    // the second VBO figure (512 Mb and 1023 Kb, shown as 512 Mb); the other
    // figures of each array are decoys.
    const Case cases[] = {
        {"NVIDIA", true, false, 1600, "Current Video Memory Usage:   1536 Mb VRAM",
         "Memory difference from last Test Scenario: 64"},
        {"NVIDIA, less than before", true, false, 1000, "Current Video Memory Usage:   1536 Mb VRAM",
         "Memory difference from last Test Scenario: 536"},
        {"AMD/ATI", false, true, 0, "Current Video Memory Usage:   512 Mb VRAM",
         "Memory difference from last Test Scenario: 512"},
        {"other", false, false, 300, "Current Video Memory Usage:   No information available for this GL vendor",
         "Memory difference from last Test Scenario: 300"},
    };
    for (const Case& c : cases) {
        OpenGLDriverInfo info{OpenGLDriverInfo::Unprobed{}};
        info.isNvidia = c.isNvidia;
        info.isAMDATI = c.isAMDATI;
        const int nvx[5] = {4194304, 3145728, 1572864, 7, 8192};
        const int ati[4] = {2097152, 525311, 1024, 2048};
        std::copy(nvx, nvx + 5, info.nvxMemoryInfo);
        std::copy(ati, ati + 4, info.atiVboFreeMemory);

        for (SceneKind kind : {ML, SQ}) {
            Inputs in(kind);
            in.statistics.videoMemoryMegabytes = videoMemoryMegabytes(info);
            in.settings.gpuMemoryMegabytes = c.gpuMemoryMegabytes;
            const auto lines = overlay(kind, in);
            const int memoryLine = kind == ML ? 3 : 5;
            EXPECT_EQ(c.memoryLine, lineNumber(lines, memoryLine).text) << c.vendor;
            EXPECT_EQ(c.differenceLine, lineNumber(lines, memoryLine + 1).text) << c.vendor;
        }
    }
}

TEST(InformationOverlay, TextIsBlackOnWhiteAndWhiteOnBlack)
{
    const std::vector<float> black = {0.0f, 0.0f, 0.0f, 1.0f};
    const std::vector<float> white = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* onWhite = overlayTextColour(true);
    const float* onBlack = overlayTextColour(false);
    EXPECT_EQ(black, std::vector<float>(onWhite, onWhite + 4));
    EXPECT_EQ(white, std::vector<float>(onBlack, onBlack + 4));
}
