/*
 * Builds the text lines of a scene's information overlay and draws them. Each line is a LineText:
 * a literal prefix with an '@' for each key, an optional value writer, a suffix and the key
 * commands. A Row places that text with Coordinates that are evaluated against the window size.
 * informationOverlayLines collects the scene's key table and the caller's settings into one
 * Sources. appendRows then walks fixed row tables in order: the scene's top block, the shared
 * upper block, the scene's middle block and the shared lower block. keyLineText puts the key bound
 * to each command in place of the next '@' and throws when a command has no key; drawOverlayLines
 * draws the finished lines in one colour.
 */
#include "scenes/InformationOverlay.h"

#include "app/FrameTiming.h"
#include "gpu/OpenGLDriverInfo.h"
#include "platform/TextFormat.h"
#include "scenes/SceneKeys.h"

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace {

// One coordinate as (scale * size + offset) / divisor, where size is the
// window width for x and the height for y. Plain int arithmetic: the
// division truncates toward zero, so a window narrower than the top block
// gives a negative x that is drawn as it is.
struct Coordinate {
    // 0 where the window size is ignored (leftEdge, fromStart), 1 where the line counts back from
    // the far edge or is centred.
    int scale;
    int offset;
    // 1 everywhere except centred, which halves the free space with 2.
    int divisor;
};

// x is 1 for every width, since (0 * w + 1) / 1 = 1.
constexpr Coordinate leftEdge{0, 1, 1};
// A fixed distance from the left or bottom edge: fromStart(25) gives 25 whatever the window size.
constexpr Coordinate fromStart(int pixels)
{
    return {0, pixels, 1};
}
// A distance back from the right or top edge: fromEnd(144) on an 800 pixel wide window gives 800 -
// 144 = 656, and fromEnd(15) on a 600 pixel high one gives y 585, near the top because the origin
// is lower left.
constexpr Coordinate fromEnd(int pixels)
{
    return {1, -pixels, 1};
}
// extent is the block's width, and the block starts where it is centred: (800 - 297) / 2 = 251
// after 251.5 is truncated.
constexpr Coordinate centred(int extent)
{
    return {1, -extent, 2};
}

int evaluate(const Coordinate& coordinate, int size)
{
    return (coordinate.scale * size + coordinate.offset) / coordinate.divisor;
}

// The two status lines sit in the lower right corner, the statistics block
// near the top centre; every other line starts at the left edge.
constexpr Coordinate statusColumn = fromEnd(144);
// With a 200 pixel window, (200 - 297) / 2 = -97 / 2 = -48.
constexpr Coordinate topBlock = centred(297);

// Holds only references, so it must not outlive the objects it names; informationOverlayLines
// builds it around its own local key vector and drops it before returning.
struct Sources {
    const std::vector<SceneKeyRow>& keys;
    const ViewSettings& view;
    const SceneSettings& settings;
    const SceneCapabilities& capabilities;
    const OverlayStatistics& statistics;
};

// A line's text: a literal prefix, an optional value streamed after it (ints
// in decimal, floats in the stream's default notation) and a literal suffix.
using ValueWriter = void (*)(std::ostream&, const Sources&);

// A key line names its keys by what they do (commands, rows of the scene's
// key table, separated by '|'); the prefix has an '@' where each key goes,
// in the same order.
struct LineText {
    const char* prefix;
    // Null for lines made of literal text alone; appendRows then writes only the prefix and the
    // suffix.
    ValueWriter value;
    const char* suffix;
    // Null for lines without keys, and keyLineText then returns the prefix unchanged; otherwise
    // one command per '@', in the same order.
    const char* command = nullptr;
};

// The text is held by reference, so one LineText such as fogKey can be placed at different spots
// in the two scenes.
struct Row {
    Coordinate x;
    Coordinate y;
    const LineText& text;
};

// A key line names what the key will do: "off" while the setting is on.
const char* toggleWord(bool value)
{
    // With useFog true this gives "off", so fogKey reads "Press '…' key to toggle Fog off".
    return value ? "off" : "on";
}

// The member pointer is a template argument, so each flag gets its own plain function that fits
// ValueWriter: viewToggle<&ViewSettings::wireframe> reads view.wireframe.
template <auto member> void viewToggle(std::ostream& out, const Sources& sources)
{
    out << toggleWord(sources.view.*member);
}

template <auto member> void settingToggle(std::ostream& out, const Sources& sources)
{
    out << toggleWord(sources.settings.*member);
}

// Overlay spellings of the mode values; any value out of range reads as the
// fallback, by default the table's last entry.
template <std::size_t N> const char* modeText(const char* const (&names)[N], int value, const char* fallback = nullptr)
{
    // The sign is checked before the cast, so -1 cannot wrap to a large size_t; for
    // lightingModelTexts, 6 or -1 both read as names[5], "GOOCH".
    if (value >= 0 && static_cast<std::size_t>(value) < N)
        return names[value];
    return fallback != nullptr ? fallback : names[N - 1];
}

// Tessellation values are shown only while LOD is on.
template <auto member> void whileLOD(std::ostream& out, const Sources& sources)
{
    // When useLOD is false, "-" is written in place of the value.
    if (sources.settings.useLOD)
        out << sources.settings.*member;
    else
        out << "-";
}

// Indexed by currentVBOTest; a value of 9 reads as the last entry, "USE VBOS".
const char* const cachingMethodTexts[]
    = {"USE NO CACHING METHOD 1", "USE NO CACHING METHOD 2", "USE VERTEX ARRAYS", "USE DISPLAY LISTS", "USE VBOS"};
const char* const lightingModelTexts[] = {"FIXED PIPELINE", "PHONG", "BLINN_PHONG", "GAUSSIAN", "TOON", "GOOCH"};
const char* const geometryShaderTexts[] = {"NO USE", "PASS THRU", "CREATE NORMAL GEOMETRY"};
const char* const lodModelTexts[] = {"PN TRIANGLES", "PHONG TESSELLATION"};
// Indexed by adaptive tessellation mode; 0 and 1 both read as the default.
const char* const adaptiveMetricTexts[] = {"Triangle Position", "Triangle Position", "Light", "Contour", "All"};
// Shared by the geometry-shader and LOD model lines when the driver lacks the stage.
const char* const notSupported = "Not Supported!";

void memoryDifference(std::ostream& out, const Sources& sources)
{
    // The absolute value hides the direction: settings at 1024 and the current figure at 980 both
    // give 44, in either order.
    out << std::abs(sources.settings.gpuMemoryMegabytes - sources.statistics.videoMemoryMegabytes);
}

void videoMemory(std::ostream& out, const Sources& sources)
{
    // A figure of 0 turns into the no-information text rather than "0 Mb VRAM".
    out << videoMemoryText(sources.statistics.videoMemoryMegabytes);
}

// Every text appears once here, whichever scenes and places use it.
const LineText vsynchStatus{"VSynch: ", [](std::ostream& o, const Sources& s) { o << onOffText(s.view.useVSynch); },
                            ""};
const LineText autoRotateStatus{
    "AutoRotate: ", [](std::ostream& o, const Sources& s) { o << onOffText(s.view.autoRotate); }, ""};
// Five commands fill the five '@'s from left to right.
const LineText cachingKeys{"Press @-@-@-@-@ for Testing Scenarios", nullptr, "",
                           "method USE_NO_CACHING_METHOD_1|method USE_NO_CACHING_METHOD_2|method USE_VERTEX_ARRAYS|"
                           "method USE_DISPLAY_LISTS|method USE_VBOS"};
const LineText cachingMethod{
    "CurrentVBOTest: ",
    [](std::ostream& o, const Sources& s) { o << modeText(cachingMethodTexts, s.settings.currentVBOTest); }, ""};
const LineText lightingKeys{"Press @-@-@-@-@-@ for Testing Lighting Models", nullptr, "",
                            "lighting model FIXED_PIPELINE|lighting model PHONG|lighting model BLINN_PHONG|"
                            "lighting model GAUSSIAN|lighting model TOON|lighting model GOOCH"};
const LineText lightingModel{
    "CurrentLightingModel: ",
    [](std::ostream& o, const Sources& s) { o << modeText(lightingModelTexts, s.settings.currentLightingModel); }, ""};
const LineText lightsKey{"Press '@' key for ",
                         [](std::ostream& o, const Sources& s) {
                             // With usePositionalLights true the line ends in "Positional Lights",
                             // otherwise in "Directional Lights".
                             o << (s.settings.usePositionalLights ? "Positional Lights" : "Directional Lights");
                         },
                         "", "lights"};
const LineText orenNayarKey{"Press '@' key to toggle the Oren Nayar Diffure Model ",
                            settingToggle<&SceneSettings::useOrenNayar>, "", "oren-nayar"};
const LineText motionBlurKey{"Press @ for Scene Motion Blur", nullptr, "", "motion blur"};
const LineText motionBlur{
    "Motion Blur: ",
    [](std::ostream& o, const Sources& s) { o << (s.view.useMotionBlurForScene ? "ACCUM BUFFER" : "NO USE"); }, ""};
const LineText motionBlurSize{"Motion Blur Size: ",
                              [](std::ostream& o, const Sources& s) {
                                  // The size is shown only while scene motion blur is on, and "-"
                                  // otherwise.
                                  if (s.view.useMotionBlurForScene)
                                      o << s.view.motionBlurSize;
                                  else
                                      o << "-";
                              },
                              ""};
// The first and the last of the six geometry-stage keys.
const LineText shaderStageKeys{"Press @-to-@ for Testing GS & Tess LOD Performance", nullptr, "",
                               "geometry shader NO_USE|geometry shader CREATE_NORMAL_GEOMETRY with LOD"};
// The capability is checked before the mode, so a driver without geometry shaders always shows
// "Not Supported!".
const LineText geometryShader{"CurrentGeometryShader: ",
                              [](std::ostream& o, const Sources& s) {
                                  if (s.capabilities.geometryShaders)
                                      o << modeText(geometryShaderTexts, s.settings.currentGeometryShader);
                                  else
                                      o << notSupported;
                              },
                              ""};
const LineText lodModelKeys{"Press '@' & '@' for Tess LOD Model", nullptr, "",
                            "LOD model PN_TRIANGLES|LOD model PHONG_TESSELLATION"};
const LineText lodModel{"CurrentLODModel: ",
                        [](std::ostream& o, const Sources& s) {
                            // The capability test comes first, so a driver that cannot tessellate
                            // shows "Not Supported!" even with useLOD on; only after that does
                            // useLOD off give "NO USE".
                            if (!s.capabilities.tessellation)
                                o << notSupported;
                            else if (!s.settings.useLOD)
                                o << "NO USE";
                            else
                                o << modeText(lodModelTexts, s.settings.currentLODModel);
                        },
                        ""};
// Level and alpha follow useLOD alone, even where the driver cannot tessellate.
const LineText tessellationLevel{"TessellationLevel: ", whileLOD<&SceneSettings::tessellationLevel>, ""};
const LineText tessellationAlpha{"TessellationAlpha: ", whileLOD<&SceneSettings::tessellationAlpha>, ""};
// Names the colour the key switches to: with whiteBackground true the text reads "toggle Black
// background".
const LineText backgroundKey{
    "Press '@' key to toggle ",
    [](std::ostream& o, const Sources& s) { o << (s.view.whiteBackground ? "Black" : "White"); }, " background",
    "background"};
const LineText wireframeKey{"Press '@' key to toggle Wireframe ", viewToggle<&ViewSettings::wireframe>, "",
                            "wireframe"};
const LineText autoRotateKey{"Press '@' key to toggle AutoRotate ", viewToggle<&ViewSettings::autoRotate>, "",
                             "auto-rotate"};
const LineText cameraResetKey{"Press '@' key to reset  the camera", nullptr, "", "camera reset"};
const LineText vsynchKey{"Press '@' key to toggle VSynch ", viewToggle<&ViewSettings::useVSynch>, "", "vsync"};
const LineText uiInformationKey{"Press '@' key to toggle UI Information ", viewToggle<&ViewSettings::showUIInformation>,
                                "", "ui information"};

const LineText videoMemoryUsage{"Current Video Memory Usage:   ", videoMemory, ""};
const LineText memoryDifferenceLine{"Memory difference from last Test Scenario: ", memoryDifference, ""};
const LineText texturingKey{"Press '@' key to toggle Texturing ", settingToggle<&SceneSettings::useTexturing>, "",
                            "texture"};
const LineText sphericalMappingKey{"Press '@' key to toggle Spherical Mapping ",
                                   settingToggle<&SceneSettings::useSphericalMapping>, "", "spherical map"};
const LineText outlineKey{"Press '@' key to toggle Outline ", settingToggle<&SceneSettings::useOutline>, "", "outline"};
const LineText highQualityOutlineKey{"Press '@' key to toggle High Quality Outline ",
                                     settingToggle<&SceneSettings::useHighQualityOutline>, "", "high-quality outline"};
const LineText lowerAlphaKey{"Press '@' key to lower  Tessellation Alpha ", nullptr, "", "tessellation alpha down"};
const LineText refineAlphaKey{"Press '@' key to refine Tessellation Alpha ", nullptr, "", "tessellation alpha up"};
const LineText lowerBlurKey{"Press '@' key to lower  Motion Blur Size ", nullptr, "", "motion blur size down"};
const LineText refineBlurKey{"Press '@' key to refine Motion Blur Size ", nullptr, "", "motion blur size up"};
const LineText lowerLevelKey{"Press '@' key to lower  Tessellation Level ", nullptr, "", "tessellation level down"};
const LineText refineLevelKey{"Press '@' key to refine Tessellation Level ", nullptr, "", "tessellation level up"};
const LineText fogKey{"Press '@' key to toggle Fog ", settingToggle<&SceneSettings::useFog>, "", "fog"};
// The suffix comes after the on/off word: "... Gouraud Shading off (Fixed Pipeline only)".
const LineText gouraudKey{"Press '@' key to toggle Gouraud Shading ", settingToggle<&SceneSettings::useGouraudShading>,
                          " (Fixed Pipeline only)", "gouraud shading"};
const LineText coloredObjectsKey{"Press '@' key to toggle Colored Objects ",
                                 settingToggle<&SceneSettings::useColoredObjects>, "", "colored objects"};

// Model Loader Tests only.
const LineText totalFaces{
    "Total Number of Rendered Faces: ", [](std::ostream& o, const Sources& s) { o << s.statistics.totalFaces; }, ""};
const LineText totalVertices{"Total Number of Rendered Vertices:  ",
                             [](std::ostream& o, const Sources& s) { o << s.statistics.totalVertices; }, ""};
// With useLOD off only "-" appears; with it on and adaptive mode 3 the line reads "ON (Metric:
// Contour)".
const LineText adaptiveTessellation{
    "Adaptive Tessellation: ",
    [](std::ostream& o, const Sources& s) {
        if (!s.settings.useLOD)
            o << "-";
        else if (s.settings.useAdaptiveTessellation)
            o << "ON (Metric: " << adaptiveTessellationMetricName(s.settings.currentAdaptiveTesselationMode) << ")";
        else
            o << "OFF";
    },
    ""};
const LineText environmentMappingKey{"Press '@' key to toggle Environment Mapping ",
                                     settingToggle<&SceneSettings::useEnvironmentMapping>, "", "environment map"};
// Toggles the same flag as autoLODKey, but through the Model Loader's own command name.
const LineText adaptiveTessellationKey{"Press '@' to toggle Adaptive Tessellation ",
                                       settingToggle<&SceneSettings::useAdaptiveTessellation>, "",
                                       "adaptive tessellation mode"};
const LineText backFaceCullingKey{"Press '@' key to toggle BackFace Culling ",
                                  settingToggle<&SceneSettings::useBackFaceCulling>, "", "back-face culling"};

// Super Quadrics Tests only.
const LineText renderedTriangles{"Number of Rendered Triangles: ",
                                 [](std::ostream& o, const Sources& s) { o << s.statistics.vertexValueCount / 9; }, ""};
// Three values per vertex: the same 900 values show as 300 vertices.
const LineText renderedVertices{"Number of Rendered Vertices:  ",
                                [](std::ostream& o, const Sources& s) { o << s.statistics.vertexValueCount / 3; }, ""};
const LineText slicesLine{
    "Tessellation Level:           ", [](std::ostream& o, const Sources& s) { o << s.settings.slices; }, ""};
const LineText repetitionLine{"Geometry Repetition:          ",
                              [](std::ostream& o, const Sources& s) { o << s.settings.geometryRepetition; }, ""};
// Super Quadrics' key for useAdaptiveTessellation, under its own command name.
const LineText autoLODKey{"Press '@' key for AutoLOD ", settingToggle<&SceneSettings::useAdaptiveTessellation>, "",
                          "adaptive tessellation"};
const LineText explosionKey{"Press '@' key to toggle Geometry Explosion ",
                            settingToggle<&SceneSettings::useGeometryExplosion>, "", "geometry explosion"};
const LineText lowerRepetitionKey{"Press '@' key to lower  Geometry Repetition levels", nullptr, "", "repetition down"};
const LineText refineRepetitionKey{"Press '@' key to refine Geometry Repetition levels", nullptr, "", "repetition up"};
const LineText lowerSlicesKey{"Press '@' key to lower  Super Quadrics tessellation levels", nullptr, "", "slices down"};
const LineText refineSlicesKey{"Press '@' key to refine Super Quadrics tessellation levels", nullptr, "", "slices up"};

// Both scenes draw these at the same places: the settings block under the
// top left corner and the two status lines at the lower right...
const Row sharedUpperRows[] = {
    {statusColumn, fromStart(25), vsynchStatus}, {statusColumn, fromStart(10), autoRotateStatus},
    {leftEdge, fromEnd(15), cachingKeys},        {leftEdge, fromEnd(30), cachingMethod},
    {leftEdge, fromEnd(50), lightingKeys},       {leftEdge, fromEnd(65), lightingModel},
    {leftEdge, fromEnd(85), lightsKey},          {leftEdge, fromEnd(100), orenNayarKey},
    {leftEdge, fromEnd(120), motionBlurKey},     {leftEdge, fromEnd(135), motionBlur},
    {leftEdge, fromEnd(150), motionBlurSize},    {leftEdge, fromEnd(170), shaderStageKeys},
    {leftEdge, fromEnd(185), geometryShader},    {leftEdge, fromEnd(205), lodModelKeys},
    {leftEdge, fromEnd(220), lodModel},          {leftEdge, fromEnd(235), tessellationLevel},
    {leftEdge, fromEnd(250), tessellationAlpha},
};

// ...and the display keys in the lower left corner, drawn last.
const Row sharedLowerRows[] = {
    {leftEdge, fromStart(85), backgroundKey}, {leftEdge, fromStart(70), wireframeKey},
    {leftEdge, fromStart(55), autoRotateKey}, {leftEdge, fromStart(40), cameraResetKey},
    {leftEdge, fromStart(25), vsynchKey},     {leftEdge, fromStart(10), uiInformationKey},
};

// The rows step down 15 pixels from the top: at height 600 they sit at y 585, 570, 555 and 540.
const Row modelLoaderTopRows[] = {
    {topBlock, fromEnd(15), totalFaces},
    {topBlock, fromEnd(30), totalVertices},
    {topBlock, fromEnd(45), videoMemoryUsage},
    {topBlock, fromEnd(60), memoryDifferenceLine},
};

// The top-anchored rows continue below the shared upper block, which ends at fromEnd(250). The
// last four are anchored to the bottom, just above the shared lower block, whose highest row is at
// fromStart(85).
const Row modelLoaderMiddleRows[] = {
    {leftEdge, fromEnd(265), adaptiveTessellation},
    {leftEdge, fromEnd(285), texturingKey},
    {leftEdge, fromEnd(300), sphericalMappingKey},
    {leftEdge, fromEnd(315), environmentMappingKey},
    {leftEdge, fromEnd(330), outlineKey},
    {leftEdge, fromEnd(345), highQualityOutlineKey},
    {leftEdge, fromEnd(360), lowerAlphaKey},
    {leftEdge, fromEnd(375), refineAlphaKey},
    {leftEdge, fromEnd(390), lowerBlurKey},
    {leftEdge, fromEnd(405), refineBlurKey},
    {leftEdge, fromEnd(420), lowerLevelKey},
    {leftEdge, fromEnd(435), refineLevelKey},
    {leftEdge, fromEnd(450), adaptiveTessellationKey},
    {leftEdge, fromStart(145), fogKey},
    {leftEdge, fromStart(130), backFaceCullingKey},
    {leftEdge, fromStart(115), gouraudKey},
    {leftEdge, fromStart(100), coloredObjectsKey},
};

// Six rows, so this block reaches fromEnd(90), against fromEnd(60) for the Model Loader.
const Row superQuadricsTopRows[] = {
    {topBlock, fromEnd(15), renderedTriangles}, {topBlock, fromEnd(30), renderedVertices},
    {topBlock, fromEnd(45), slicesLine},        {topBlock, fromEnd(60), repetitionLine},
    {topBlock, fromEnd(75), videoMemoryUsage},  {topBlock, fromEnd(90), memoryDifferenceLine},
};

// The block starts at fromEnd(270). Its bottom-anchored rows run from 205 down to 100, above the
// shared lower block.
const Row superQuadricsMiddleRows[] = {
    {leftEdge, fromEnd(270), texturingKey},
    {leftEdge, fromEnd(285), sphericalMappingKey},
    {leftEdge, fromEnd(300), outlineKey},
    {leftEdge, fromEnd(315), highQualityOutlineKey},
    {leftEdge, fromEnd(330), lowerAlphaKey},
    {leftEdge, fromEnd(345), refineAlphaKey},
    {leftEdge, fromEnd(360), lowerBlurKey},
    {leftEdge, fromEnd(375), refineBlurKey},
    {leftEdge, fromEnd(390), lowerLevelKey},
    {leftEdge, fromEnd(405), refineLevelKey},
    {leftEdge, fromEnd(420), autoLODKey},
    {leftEdge, fromStart(205), fogKey},
    {leftEdge, fromStart(190), gouraudKey},
    {leftEdge, fromStart(175), coloredObjectsKey},
    {leftEdge, fromStart(160), explosionKey},
    {leftEdge, fromStart(145), lowerRepetitionKey},
    {leftEdge, fromStart(130), refineRepetitionKey},
    {leftEdge, fromStart(115), lowerSlicesKey},
    {leftEdge, fromStart(100), refineSlicesKey},
};

// The prefix with the keys of the line's rows in place of its '@'s.
std::string keyLineText(const LineText& line, const std::vector<SceneKeyRow>& keys)
{
    // Trace for lodModelKeys: the first command is cut off at the '|', and its key name replaces
    // the first '@'. The second command runs to the end of the string and replaces the second '@'.
    // start then passes the string's size and the loop stops.
    std::string prefix = line.prefix;
    if (line.command == nullptr)
        return prefix;
    // The search position carries over between commands, so the '@'s are filled strictly from left
    // to right.
    std::size_t at = 0;
    const std::string commands = line.command;
    // The loop runs while start <= size, so the segment after the last '|' is still read; start =
    // end + 1 then goes past size and ends the loop.
    for (std::size_t start = 0; start <= commands.size();) {
        std::size_t end = commands.find('|', start);
        if (end == std::string::npos)
            end = commands.size();
        const std::string command = commands.substr(start, end - start);
        const SceneKeyRow* row = findKeyRow(keys, command);
        at = prefix.find('@', at);
        // Throws when the scene's key table has no row for the command, or when the prefix has run
        // out of '@'s. Either way informationOverlayLines returns no lines.
        if (row == nullptr || at == std::string::npos)
            throw std::logic_error("no key for the overlay line of " + command);
        const std::string name = overlayKeyName(*row);
        prefix.replace(at, 1, name);
        // The search goes on past the inserted name, so an '@' inside a key name is never taken
        // for the next placeholder.
        at += name.size();
        start = end + 1;
    }
    return prefix;
}

// N is deduced from the row table, so each table is passed as it stands.
template <std::size_t N> void appendRows(std::vector<OverlayLine>& lines, const Row (&rows)[N], int screenWidth,
                                         int screenHeight, const Sources& sources)
{
    for (const Row& row : rows) {
        std::ostringstream text;
        // The text is built in a fixed order: the prefix with its keys, then the value if there is
        // one, then the suffix.
        text << keyLineText(row.text, sources.keys);
        if (row.text.value != nullptr)
            row.text.value(text, sources);
        text << row.text.suffix;
        // Each row's coordinates are worked out against the window size passed to this call.
        lines.push_back({evaluate(row.x, screenWidth), evaluate(row.y, screenHeight), text.str()});
    }
}

} // namespace

int videoMemoryMegabytes(const OpenGLDriverInfo& info)
{
    if (info.isNvidia)
        return info.nvxMemoryInfo[2] >> 10;
    // Checked only when the NVIDIA test fails, so NVIDIA takes precedence.
    if (info.isAMDATI)
        return info.atiVboFreeMemory[1] >> 10;
    return 0;
}

std::string videoMemoryText(int megabytes)
{
    // 0 covers other vendors and any reading of less than one megabyte.
    if (megabytes == 0)
        return "No information available for this GL vendor";
    return std::to_string(megabytes) + " Mb VRAM";
}

const char* adaptiveTessellationMetricName(int currentAdaptiveTesselationMode)
{
    // The fallback is given explicitly, so an out-of-range mode such as 9 or -1 reads "Triangle
    // Position" rather than the table's last entry, "All".
    return modeText(adaptiveMetricTexts, currentAdaptiveTesselationMode, "Triangle Position");
}

std::vector<OverlayLine> informationOverlayLines(SceneKind kind, int screenWidth, int screenHeight,
                                                 const ViewSettings& view, const SceneSettings& settings,
                                                 const SceneCapabilities& capabilities,
                                                 const OverlayStatistics& statistics)
{
    // Kept alive as a local for the whole call, because sources refers to it.
    const std::vector<SceneKeyRow> keys = sceneKeyRows(kind);
    const Sources sources{keys, view, settings, capabilities, statistics};
    std::vector<OverlayLine> lines;
    // Any kind other than SuperQuadrics gets the Model Loader layout.
    if (kind == SceneKind::SuperQuadrics) {
        appendRows(lines, superQuadricsTopRows, screenWidth, screenHeight, sources);
        appendRows(lines, sharedUpperRows, screenWidth, screenHeight, sources);
        appendRows(lines, superQuadricsMiddleRows, screenWidth, screenHeight, sources);
    } else {
        appendRows(lines, modelLoaderTopRows, screenWidth, screenHeight, sources);
        appendRows(lines, sharedUpperRows, screenWidth, screenHeight, sources);
        appendRows(lines, modelLoaderMiddleRows, screenWidth, screenHeight, sources);
    }
    // Both layouts end with the shared lower rows: 48 lines for Super Quadrics and 44 for the
    // Model Loader.
    appendRows(lines, sharedLowerRows, screenWidth, screenHeight, sources);
    return lines;
}

const float* overlayTextColour(bool whiteBackground)
{
    // Static, so the returned pointer stays valid after the call; both colours are RGBA with full
    // alpha.
    static const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    return whiteBackground ? black : white;
}

void drawOverlayLines(SceneHost& host, const std::vector<OverlayLine>& lines, bool whiteBackground)
{
    const float* colour = overlayTextColour(whiteBackground);
    // Every line is drawn in the same colour, at the x and y computed when the lines were built.
    for (const OverlayLine& line : lines)
        drawBitmapText(host, line.text.c_str(), line.x, line.y, colour);
}
