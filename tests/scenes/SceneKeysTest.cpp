/*
 * Tests the keyboard handlers of the two scenes and the cube. applyKey and applySpecialKey change
 * the ViewSettings and SceneSettings, return a KeyOutcome holding an optional message and a flag
 * to leave the main loop, and mark the overlay dirty. Most cases go through run, which builds the
 * expected state by applying a case's after edit to its starting state, presses each step with the
 * per-frame flags reset in between, and compares a dump of every field. Further tests check that
 * the key tables from sceneKeyRows and cubeKeyRows match what the handlers answer, and cover
 * lookup by command text, key names for xdotool and the overlay, and how messages are written.
 */
#include "scenes/SceneKeys.h"
#include "scenes/SceneRegistry.h"

#include <GL/freeglut.h> // special-key codes only

#include <gtest/gtest.h>

#include <initializer_list>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Short aliases keep the case tables readable.
constexpr SceneKind SQ = SceneKind::SuperQuadrics;
constexpr SceneKind ML = SceneKind::ModelLoader;

// Every flag the aggregate lists is set to true.
SceneCapabilities allFeatures()
{
    return {true, true, true, true, true};
}
SceneCapabilities noFeatures()
{
    return {};
}
// The member pointer picks the one flag to clear. For example,
// allBut(&SceneCapabilities::accumulation) leaves every other feature on.
SceneCapabilities allBut(bool SceneCapabilities::*missing)
{
    SceneCapabilities caps = allFeatures();
    caps.*missing = false;
    return caps;
}

// special tells GLUT special-key codes apart from character codes, so the same number can mean
// either.
struct Press {
    bool special;
    int code;
};
Press key(char c)
{
    // The cast through unsigned char turns characters above 127 into 128..255 rather than negative
    // codes.
    return {false, static_cast<unsigned char>(c)};
}
Press fkey(int n)
{
    // GLUT's F-key codes are consecutive, so fkey(6) is GLUT_KEY_F1 + 5, which is F6.
    return {true, GLUT_KEY_F1 + n - 1};
}

// A message of nullopt means the press is expected to be refused and print nothing.
struct Step {
    Press press;
    std::optional<std::string> message;
    bool rebuild = false; // a geometry rebuild requested by this press
};

using Edit = void (*)(ViewSettings&, SceneSettings&);
void nothing(ViewSettings&, SceneSettings&) { }

// after defaults to nothing, which means the steps together leave the state as it was. Toggling
// twice is one example.
struct Case {
    const char* name;
    SceneKind kind;
    SceneCapabilities caps;
    Edit before; // applied to the scene's defaults
    std::vector<Step> steps; // pressed in order; a frame runs between them
    Edit after = nothing; // the change of all steps together, from the state before
};

// Every field, so that "changes nothing" is checked in full.
std::string dump(const ViewSettings& v, const SceneSettings& s)
{
    std::ostringstream o;
    o << std::setprecision(9);
    o << "useVSynch=" << v.useVSynch << " autoRotate=" << v.autoRotate << " whiteBackground=" << v.whiteBackground
      << " wireframe=" << v.wireframe << " useMotionBlurForScene=" << v.useMotionBlurForScene
      << " motionBlurSize=" << v.motionBlurSize << " resetMotionBlur=" << v.resetMotionBlur
      << " showUIInformation=" << v.showUIInformation << " overlayDirty=" << v.overlayDirty
      << " camera=" << v.cameraAngleX << "," << v.cameraAngleY << "," << v.cameraPanX << "," << v.cameraPanY << ","
      << v.cameraZoom << " timer=" << v.timer << "\n";
    o << "currentVBOTest=" << s.currentVBOTest << " currentLightingModel=" << s.currentLightingModel
      << " currentGeometryShader=" << s.currentGeometryShader << " currentLODModel=" << s.currentLODModel
      << " useLOD=" << s.useLOD << " tessellationAlpha=" << s.tessellationAlpha
      << " tessellationLevel=" << s.tessellationLevel << " adaptiveMode=" << s.currentAdaptiveTesselationMode
      << " adaptiveFlags=" << s.useAdaptiveTessellation << s.useTrianglePositionAdaptiveTessellationMetric
      << s.useLightAdaptiveTessellationMetric << s.useContourAdaptiveTessellationMetric << "\n";
    o << "useFog=" << s.useFog << " useTexturing=" << s.useTexturing << " useSphericalMapping=" << s.useSphericalMapping
      << " useEnvironmentMapping=" << s.useEnvironmentMapping << " useOutline=" << s.useOutline
      << " useHighQualityOutline=" << s.useHighQualityOutline << " usePositionalLights=" << s.usePositionalLights
      << " useOrenNayar=" << s.useOrenNayar << " useColoredObjects=" << s.useColoredObjects
      << " useGouraudShading=" << s.useGouraudShading << " useBackFaceCulling=" << s.useBackFaceCulling
      << " useGeometryExplosion=" << s.useGeometryExplosion << "\n";
    o << "slices=" << s.slices << " segments=" << s.segments << " geometryRepetition=" << s.geometryRepetition
      << " rebuildGeometry=" << s.rebuildGeometry << " framesSinceRebuild=" << s.framesSinceRebuild
      << " gpuMemoryMegabytes=" << s.gpuMemoryMegabytes << " lightAngles=" << s.lightAngle0 << "," << s.lightAngle1
      << "\n";
    return o.str();
}

// Sends special presses to applySpecialKey and the rest to applyKey, with the code narrowed back
// to a character.
KeyOutcome press(const Case& c, ViewSettings& v, SceneSettings& s, Press p)
{
    return p.special ? applySpecialKey(c.kind, c.caps, v, s, p.code)
                     : applyKey(c.kind, c.caps, v, s, static_cast<unsigned char>(p.code));
}

void run(const Case& c)
{
    SCOPED_TRACE(c.name);
    ViewSettings view;
    SceneSettings settings = defaultSceneSettings(c.kind);
    c.before(view, settings);
    // Cleared after before runs, so the defaults' own flag does not count as a press's rebuild.
    settings.rebuildGeometry = false;
    ViewSettings expectedView = view;
    SceneSettings expectedSettings = settings;
    // The expected state is built once from the starting state. Intermediate states are never
    // compared, only the messages and flags of each step.
    c.after(expectedView, expectedSettings);
    // Every press marks the overlay, so the final view always has it set.
    expectedView.overlayDirty = true;

    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // Both flags are cleared before each press, as a frame would, so each step's flags show
        // only that press.
        view.overlayDirty = false;
        settings.rebuildGeometry = false; // what the frame's rebuild does
        const KeyOutcome outcome = press(c, view, settings, step.press);
        EXPECT_EQ(step.message, outcome.message);
        EXPECT_FALSE(outcome.leaveMainLoop);
        EXPECT_EQ(step.rebuild, settings.rebuildGeometry);
        EXPECT_TRUE(view.overlayDirty);
        // Because run clears the flag before every press, only the last step's rebuild can remain
        // in the final state.
        expectedSettings.rebuildGeometry = step.rebuild;
    }
    // Comparing whole dumps shows any stray field in the failure's diff.
    EXPECT_EQ(dump(expectedView, expectedSettings), dump(view, settings));
}

// One press per expected value, each printed after the same label.
std::vector<Step> repeated(Press p, const std::string& label, std::initializer_list<const char*> values)
{
    // Each value gives one step, so the number of presses equals the number of values. The clamped
    // ends are listed twice to show they hold.
    std::vector<Step> steps;
    for (const char* value : values)
        steps.push_back({p, label + value});
    return steps;
}

// Each press is expected to be refused, with no message and no net change.
std::vector<Step> refused(std::initializer_list<Press> presses)
{
    std::vector<Step> steps;
    for (const Press& p : presses)
        steps.push_back({p, std::nullopt});
    return steps;
}

void lodOn(ViewSettings&, SceneSettings& s)
{
    s.useLOD = true;
}

// Combined with a message's own newline, this gives the empty line after the message.
const std::string twoLines = "\n"; // the message line is followed by an empty one

using V = ViewSettings;
using M = SceneSettings;

TEST(SceneKeys, ChangeSettingsAndPrintOneLine)
{
    // Each case lists a start, the presses with their messages and rebuild requests, and the net
    // change. The blur values imply a start of 0.6 moving in steps of 0.05, and the tessellation
    // level, slices and repetition cases move from their listed starts.
    const Case cases[] = {
        // Toggles and simple choices.
        {"v", SQ, allFeatures(), nothing, {{key('v'), "Toggle VSynch: off"}}, [](V& v, M&) { v.useVSynch = 0; }},
        {"V upper case",
         ML,
         allFeatures(),
         nothing,
         {{key('V'), "Toggle VSynch: off"}, {key('v'), "Toggle VSynch: on"}}},
        {"a", SQ, allFeatures(), nothing, {{key('A'), "Toggle AutoRotate: on"}}, [](V& v, M&) { v.autoRotate = 1; }},
        {"r resets the camera",
         ML,
         allFeatures(),
         [](V& v, M&) {
             // Nonzero values, so a reset to zero is visible in the dump.
             v.cameraAngleX = 10;
             v.cameraAngleY = -20;
             v.cameraPanX = 1.5;
             v.cameraPanY = -2;
             v.cameraZoom = 7;
         },
         {{key('R'), "Camera reset."}},
         [](V& v, M&) { v.cameraAngleX = v.cameraAngleY = v.cameraPanX = v.cameraPanY = v.cameraZoom = 0; }},
        {"b",
         SQ,
         allFeatures(),
         nothing,
         {{key('b'), "Toggle BlackOrWhiteBackground: off"}},
         [](V& v, M&) { v.whiteBackground = false; }},
        {"w", ML, allFeatures(), nothing, {{key('W'), "Toggle Wireframe: on"}}, [](V& v, M&) { v.wireframe = 1; }},
        {"c",
         SQ,
         allFeatures(),
         nothing,
         {{key('c'), "Toggle Colored Objects: off"}},
         [](V&, M& s) { s.useColoredObjects = 0; }},
        {"g",
         ML,
         allFeatures(),
         nothing,
         {{key('g'), "Toggle Gouraud Shading: off"}},
         [](V&, M& s) { s.useGouraudShading = 0; }},
        {"u superquadrics",
         SQ,
         allFeatures(),
         nothing,
         {{key('u'), "Toggle UI Information Display: off"}},
         [](V& v, M&) { v.showUIInformation = 0; }},
        {"u model",
         ML,
         allFeatures(),
         nothing,
         {{key('U'), "Toggle UI Information: off"}},
         [](V& v, M&) { v.showUIInformation = 0; }},
        {"l",
         SQ,
         allFeatures(),
         nothing,
         {{key('l'), "Toggle Lights: Positional Lights"}, {key('L'), "Toggle Lights: Directional Lights"}}},
        {"d",
         ML,
         allFeatures(),
         nothing,
         {{key('d'), "Toggle Oren Nayar Diffure Model:on"}},
         [](V&, M& s) { s.useOrenNayar = 1; }},
        {"f", SQ, allFeatures(), nothing, {{key('F'), "Toggle Fog:on"}}, [](V&, M& s) { s.useFog = 1; }},
        {"q model",
         ML,
         allFeatures(),
         nothing,
         {{key('Q'), "Toggle Back Face Culling: on"}},
         [](V&, M& s) { s.useBackFaceCulling = 1; }},
        {"9 and 0",
         SQ,
         allFeatures(),
         nothing,
         {{key('0'), "currentLODModel: PHONG_TESSELLATION"}, {key('9'), "currentLODModel: PN_TRIANGLES"}}},
        {"0 without LOD on",
         ML,
         allFeatures(),
         nothing,
         {{key('0'), "currentLODModel: PHONG_TESSELLATION"}},
         [](V&, M& s) { s.currentLODModel = PHONG_TESSELLATION; }},

        // Lighting models and the outline that comes with them.
        {"5 then 2 outline on and off",
         SQ,
         allFeatures(),
         nothing,
         {{key('5'), "currentLightingModel: TOON"}, {key('2'), "currentLightingModel: PHONG"}}},
        {"5 turns the outline on",
         SQ,
         allFeatures(),
         nothing,
         {{key('5'), "currentLightingModel: TOON"}},
         [](V&, M& s) {
             // TOON alone also turns the outline on. The case before it, with no after, shows that
             // pressing 2 takes the outline away again.
             s.currentLightingModel = TOON;
             s.useOutline = 1;
         }},
        {"6 keeps a high quality outline",
         ML,
         allFeatures(),
         [](V&, M& s) { s.useHighQualityOutline = 1; },
         {{key('6'), "currentLightingModel: GOOCH", true}},
         [](V&, M& s) { s.currentLightingModel = GOOCH; }},
        {"1 clears both outlines",
         ML,
         allFeatures(),
         [](V&, M& s) {
             // Both outlines start on, so the check shows that 1 clears each of them.
             s.useOutline = 1;
             s.useHighQualityOutline = 1;
         },
         {{key('1'), "currentLightingModel: FIXED_PIPELINE", true}},
         [](V&, M& s) {
             s.currentLightingModel = FIXED_PIPELINE;
             s.useOutline = 0;
             s.useHighQualityOutline = 0;
         }},
        {"3 and 4 without outline",
         SQ,
         allFeatures(),
         nothing,
         {{key('3'), "currentLightingModel: BLINN_PHONG"}, {key('4'), "currentLightingModel: GAUSSIAN"}},
         [](V&, M& s) { s.currentLightingModel = GAUSSIAN; }},

        // Outline toggles exclude each other.
        {"j clears the high quality outline",
         SQ,
         allFeatures(),
         [](V&, M& s) { s.useHighQualityOutline = 1; },
         {{key('j'), "Toggle Outline:on"}},
         [](V&, M& s) {
             // Turning the plain outline on clears the high-quality one, so at most one is set.
             s.useOutline = 1;
             s.useHighQualityOutline = 0;
         }},
        {"k clears the plain outline",
         ML,
         allFeatures(),
         [](V&, M& s) { s.useOutline = 1; },
         {{key('K'), "Toggle High Quality Outline:on"}},
         [](V&, M& s) {
             // The mirror image: k sets the high-quality outline and clears the plain one.
             s.useOutline = 0;
             s.useHighQualityOutline = 1;
         }},
        {"k off leaves the plain outline off",
         ML,
         allFeatures(),
         [](V&, M& s) { s.useHighQualityOutline = 1; },
         {{key('k'), "Toggle High Quality Outline:off"}},
         [](V&, M& s) { s.useHighQualityOutline = 0; }},

        // Motion blur weight: single-precision steps, clamped at both ends.
        {"] up to 0.95 and stays", SQ, allFeatures(), nothing,
         repeated(key(']'), "motionBlurSize: ", {"0.65", "0.7", "0.75", "0.8", "0.85", "0.9", "0.95", "0.95"}),
         [](V& v, M&) { v.motionBlurSize = 0.95f; }},
        {"[ down to 0.05 and stays", ML, allFeatures(), nothing,
         repeated(key('['), "motionBlurSize: ",
                  {"0.55", "0.5", "0.45", "0.4", "0.35", "0.3", "0.25", "0.2", "0.15", "0.1", "0.05", "0.05"}),
         [](V& v, M&) { v.motionBlurSize = 0.05f; }},
        {"[ from 0.1", SQ, allFeatures(), [](V& v, M&) { v.motionBlurSize = 0.1f; },
         repeated(key('['), "motionBlurSize: ", {"0.05", "0.05"}), [](V& v, M&) { v.motionBlurSize = 0.05f; }},
        {"F6 on resets the blur",
         ML,
         allFeatures(),
         nothing,
         {{fkey(6), "useMotionBlurForScene: ACCUM BUFFER"}},
         [](V& v, M&) {
             // Turning blur on also asks for a reset. Turning it off, in the next case, leaves
             // resetMotionBlur alone.
             v.useMotionBlurForScene = true;
             v.resetMotionBlur = true;
         }},
        {"F6 off",
         SQ,
         allFeatures(),
         [](V& v, M&) { v.useMotionBlurForScene = true; },
         {{fkey(6), "useMotionBlurForScene: NO_USE"}},
         [](V& v, M&) { v.useMotionBlurForScene = false; }},

        // Tessellation values while LOD is active.
        {"n at 1 stays",
         SQ,
         allFeatures(),
         [](V&, M& s) {
             // 1 is the lower bound: n prints 1 and the level stays where it was.
             s.useLOD = true;
             s.tessellationLevel = 1.0f;
         },
         {{key('n'), "tessellationLevel: 1"}}},
        {"m at 64 stays",
         ML,
         allFeatures(),
         [](V&, M& s) {
             // 64 is the upper bound: m prints 64 and nothing changes.
             s.useLOD = true;
             s.tessellationLevel = 64.0f;
         },
         {{key('M'), "tessellationLevel: 64"}}},
        {"n and m from 32",
         SQ,
         allFeatures(),
         lodOn,
         {{key('n'), "tessellationLevel: 31"},
          {key('m'), "tessellationLevel: 32"},
          {key('m'), "tessellationLevel: 33"}},
         [](V&, M& s) { s.tessellationLevel = 33.0f; }},
        // Twenty single-precision steps drift below 0.1; the last lands under 0.05 and clamps to 0.
        {"7 down to 0", ML, allFeatures(), lodOn,
         repeated(key('7'), "tessellationAlpha: ", {"0.95", "0.9",  "0.85", "0.8",       "0.75",      "0.7",  "0.65",
                                                    "0.6",  "0.55", "0.5",  "0.45",      "0.4",       "0.35", "0.3",
                                                    "0.25", "0.2",  "0.15", "0.0999998", "0.0499998", "0",    "0"}),
         [](V&, M& s) { s.tessellationAlpha = 0.0f; }},
        {"8 up to 1", SQ, allFeatures(),
         [](V&, M& s) {
             // 0.9 + 0.05 prints 0.95, the next step clamps to 1, and a further press stays at 1.
             s.useLOD = true;
             s.tessellationAlpha = 0.9f;
         },
         repeated(key('8'), "tessellationAlpha: ", {"0.95", "1", "1"}), [](V&, M& s) { s.tessellationAlpha = 1.0f; }},
        {"space superquadrics", SQ, allFeatures(), lodOn,
         repeated(key(' '), "useAdaptiveTessellation: ", {"false", "true", "false"}),
         [](V&, M& s) { s.useAdaptiveTessellation = false; }},

        // Superquadric resolution, repetition and explosion rebuild the shapes.
        {"z at 3",
         SQ,
         allFeatures(),
         [](V&, M& s) { s.slices = s.segments = 3; },
         {{key('z'), "Slices: 3 Segments: 3" + twoLines, true}}},
        {"x at 50",
         SQ,
         allFeatures(),
         [](V&, M& s) { s.slices = s.segments = 50; },
         {{key('X'), "Slices: 50 Segments: 50" + twoLines, true}}},
        {"z and x from 38",
         SQ,
         allFeatures(),
         nothing,
         {{key('Z'), "Slices: 37 Segments: 37" + twoLines, true},
          {key('z'), "Slices: 36 Segments: 36" + twoLines, true},
          {key('x'), "Slices: 37 Segments: 37" + twoLines, true}},
         [](V&, M& s) { s.slices = s.segments = 37; }},
        {"o at 1", SQ, allFeatures(), nothing, {{key('o'), "Geometry repetition: 1" + twoLines, true}}},
        {"p at 250",
         SQ,
         allFeatures(),
         [](V&, M& s) { s.geometryRepetition = 250; },
         {{key('P'), "Geometry repetition: 250" + twoLines, true}}},
        {"p from 1",
         SQ,
         allFeatures(),
         nothing,
         {{key('p'), "Geometry repetition: 2" + twoLines, true}},
         [](V&, M& s) { s.geometryRepetition = 2; }},
        {"e superquadrics",
         SQ,
         noFeatures(),
         nothing,
         {{key('e'), "Toggle Geometry Explosion: on", true}},
         [](V&, M& s) { s.useGeometryExplosion = 1; }},

        // Texturing, superquadrics: spherical mapping implies texturing.
        {"s superquadrics",
         SQ,
         allFeatures(),
         nothing,
         {{key('s'), "Toggle Spherical Mapping:on"}},
         [](V&, M& s) { s.useSphericalMapping = s.useTexturing = 1; }},
        {"s then s superquadrics",
         SQ,
         allFeatures(),
         nothing,
         {{key('s'), "Toggle Spherical Mapping:on"}, {key('S'), "Toggle Spherical Mapping:off"}}},
        {"t while spherical superquadrics",
         SQ,
         allFeatures(),
         [](V&, M& s) {
             // With spherical mapping on, t reports texturing on and only clears spherical
             // mapping.
             s.useSphericalMapping = 1;
             s.useTexturing = 1;
         },
         {{key('t'), "Toggle Texturing:on"}},
         [](V&, M& s) { s.useSphericalMapping = 0; }},
        {"t twice superquadrics",
         SQ,
         allFeatures(),
         nothing,
         {{key('t'), "Toggle Texturing:on"}, {key('T'), "Toggle Texturing:off"}}},

        // Texturing, model: environment mapping implies spherical mapping and texturing.
        {"e then t model",
         ML,
         allFeatures(),
         nothing,
         {{key('e'), "Toggle Environment Mapping:on"}, {key('t'), "Toggle Texturing:on"}},
         [](V&, M& s) { s.useTexturing = 1; }},
        {"e model",
         ML,
         allFeatures(),
         nothing,
         {{key('E'), "Toggle Environment Mapping:on"}},
         [](V&, M& s) { s.useEnvironmentMapping = s.useSphericalMapping = s.useTexturing = 1; }},
        {"e twice model",
         ML,
         allFeatures(),
         nothing,
         {{key('e'), "Toggle Environment Mapping:on"}, {key('e'), "Toggle Environment Mapping:off"}}},
        {"e then s model",
         ML,
         allFeatures(),
         nothing,
         {{key('e'), "Toggle Environment Mapping:on"}, {key('s'), "Toggle Spherical Mapping:on"}},
         [](V&, M& s) { s.useSphericalMapping = s.useTexturing = 1; }},
        {"s model",
         ML,
         allFeatures(),
         nothing,
         {{key('S'), "Toggle Spherical Mapping:on"}},
         [](V&, M& s) { s.useSphericalMapping = s.useTexturing = 1; }},
        {"s then s model",
         ML,
         allFeatures(),
         nothing,
         {{key('s'), "Toggle Spherical Mapping:on"}, {key('s'), "Toggle Spherical Mapping:off"}}},
        {"t off clears the mappings model",
         ML,
         allFeatures(),
         [](V&, M& s) {
             // Turning texturing off also clears environment mapping.
             s.useTexturing = 1;
             s.useEnvironmentMapping = 1;
         },
         {{key('t'), "Toggle Texturing:off"}},
         [](V&, M& s) {
             s.useTexturing = 0;
             s.useEnvironmentMapping = 0;
         }},

        // Caching methods: only entering or leaving the display list rebuilds.
        {"F4 twice",
         SQ,
         allFeatures(),
         nothing,
         {{fkey(4), "currentVBOTest: USE_DISPLAY_LISTS", true}, {fkey(4), "currentVBOTest: USE_DISPLAY_LISTS", true}},
         [](V&, M& s) { s.currentVBOTest = USE_DISPLAY_LISTS; }},
        {"F1 after F4",
         SQ,
         allFeatures(),
         nothing,
         {{fkey(4), "currentVBOTest: USE_DISPLAY_LISTS", true},
          {fkey(1), "currentVBOTest: USE_NO_CACHING_METHOD_1", true}},
         [](V&, M& s) { s.currentVBOTest = USE_NO_CACHING_METHOD_1; }},
        {"F5 then F1, F2, F3",
         ML,
         allFeatures(),
         nothing,
         {{fkey(5), "currentVBOTest: USE_VBOS", true},
          {fkey(1), "currentVBOTest: USE_NO_CACHING_METHOD_1"},
          {fkey(2), "currentVBOTest: USE_NO_CACHING_METHOD_2"},
          {fkey(3), "currentVBOTest: USE_VERTEX_ARRAYS"}},
         [](V&, M& s) { s.currentVBOTest = USE_VERTEX_ARRAYS; }},

        // Geometry-shader modes with LOD off and on.
        {"F9 and F12 under vertex buffers",
         SQ,
         allFeatures(),
         nothing,
         {{fkey(9), "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned off."},
          {fkey(12), "currentGeometryShader: CREATE_NORMAL_GEOMETRY with LOD turned on."}},
         [](V&, M& s) {
             // F9 chooses the mode with LOD off, and F12 keeps that mode while turning LOD on. The
             // message reports LOD after the change.
             s.currentGeometryShader = CREATE_NORMAL_GEOMETRY;
             s.useLOD = true;
         }},
        {"F8, F10, F11, F7 under display lists",
         ML,
         allFeatures(),
         nothing,
         {{fkey(8), "currentGeometryShader: PASS_THRU with LOD turned off.", true},
          {fkey(10), "currentGeometryShader: NO_USE with LOD turned on.", true},
          {fkey(11), "currentGeometryShader: PASS_THRU with LOD turned on.", true},
          {fkey(7), "currentGeometryShader: NO_USE with LOD turned off.", true}}},
        {"F7 without any feature",
         SQ,
         noFeatures(),
         lodOn,
         {{fkey(7), "currentGeometryShader: NO_USE with LOD turned off."}},
         [](V&, M& s) { s.useLOD = false; }},
    };
    // Each case runs under its own SCOPED_TRACE inside run, so failures name it.
    for (const Case& c : cases)
        run(c);
}

// A key whose condition fails, or that a scene lacks, prints nothing and
// changes nothing but the overlay.
TEST(SceneKeys, RefusedAndUnhandledKeysOnlyDirtyTheOverlay)
{
    // A missing capability, LOD off, or a key the scene has no use for all give a refusal.
    // GLUT_KEY_F12 + 1 is just past the last F key. z, x, o and p belong only to the
    // superquadrics.
    const Case cases[] = {
        {"k without outline target", ML, allBut(&SceneCapabilities::outlineTarget), nothing,
         refused({key('k'), key('K')})},
        {"blur without accumulation", SQ, allBut(&SceneCapabilities::accumulation), nothing,
         refused({key('['), key(']'), fkey(6)})},
        {"e model without environment target", ML, allBut(&SceneCapabilities::environmentTarget), nothing,
         refused({key('e')})},
        {"tessellation keys without tessellation superquadrics", SQ, allBut(&SceneCapabilities::tessellation), lodOn,
         refused({key('7'), key('8'), key('n'), key('m'), key(' '), key('9'), key('0'), fkey(10), fkey(11), fkey(12)})},
        {"tessellation keys without tessellation model", ML, allBut(&SceneCapabilities::tessellation), lodOn,
         refused({key('7'), key('8'), key('N'), key('M'), key(' '), key('9'), key('0'), fkey(10), fkey(11), fkey(12)})},
        {"LOD keys with LOD off", ML, allFeatures(), nothing,
         refused({key('7'), key('8'), key('n'), key('m'), key(' ')})},
        {"unhandled keys superquadrics", SQ, allFeatures(), nothing,
         refused({key('y'), key('Y'), key('q'), key('h'), key('-'), {true, GLUT_KEY_LEFT}, {true, GLUT_KEY_F12 + 1}})},
        {"unhandled keys model", ML, allFeatures(), nothing,
         refused({key('y'), key('z'), key('x'), key('o'), key('p'), key('\t')})},
    };
    for (const Case& c : cases)
        run(c);
}

TEST(SceneKeys, SpaceCyclesTheModelSceneAdaptiveModes)
{
    struct Row {
        int modeBefore;
        int modeAfter;
        bool on, trianglePosition, light, contour;
        const char* message;
    };
    // The model scene's cycle goes 1, 2, 3, 4, 0 and back to 1. Mode 4 turns on every metric and
    // mode 0 turns tessellation off altogether.
    const Row rows[] = {
        {1, 2, true, false, true, false, "currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_LIGHT_METRIC"},
        {2, 3, true, false, false, true, "currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_CONTOUR_METRIC"},
        {3, 4, true, true, true, true, "currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_ALL_METRICS"},
        {4, 0, false, false, false, false, "currentAdaptiveTesselationMode: NO_ADAPTIVE_TESSELLATION"},
        {0, 1, true, true, false, false,
         "currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC"},
    };
    ViewSettings view;
    SceneSettings settings = defaultSceneSettings(ML);
    settings.useLOD = true;
    // Settings carry over between rows. The ASSERT stops the test as soon as the cycle falls out
    // of step with the table.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        ASSERT_EQ(row.modeBefore, settings.currentAdaptiveTesselationMode);
        const KeyOutcome outcome = applyKey(ML, allFeatures(), view, settings, ' ');
        EXPECT_EQ(std::optional<std::string>(row.message), outcome.message);
        EXPECT_EQ(row.modeAfter, settings.currentAdaptiveTesselationMode);
        EXPECT_EQ(row.on, settings.useAdaptiveTessellation);
        EXPECT_EQ(row.trianglePosition, settings.useTrianglePositionAdaptiveTessellationMetric);
        EXPECT_EQ(row.light, settings.useLightAdaptiveTessellationMetric);
        EXPECT_EQ(row.contour, settings.useContourAdaptiveTessellationMetric);
    }
}

// Escape works with no features at all, and its message begins and ends with a newline.
TEST(SceneKeys, EscapeLeavesTheMainLoop)
{
    const struct {
        SceneKind kind;
        const char* message;
    } rows[] = {
        {SQ, "\nEscape pressed, now exiting Test: Super Quadrics Tests.\n"},
        {ML, "\nEscape pressed, now exiting Test: Model Loader Tests.\n"},
    };
    for (const auto& row : rows) {
        ViewSettings view;
        view.overlayDirty = false;
        SceneSettings settings = defaultSceneSettings(row.kind);
        const KeyOutcome outcome = applyKey(row.kind, noFeatures(), view, settings, 27);
        EXPECT_EQ(std::optional<std::string>(row.message), outcome.message);
        EXPECT_TRUE(outcome.leaveMainLoop);
        EXPECT_TRUE(view.overlayDirty);
    }
}

// A key pressed before the frame has rebuilt must not cancel the rebuild
// an earlier key asked for.
TEST(SceneKeys, PendingRebuildSurvivesFurtherKeys)
{
    ViewSettings view;
    SceneSettings settings = defaultSceneSettings(SQ);
    settings.rebuildGeometry = false;
    // x asks for a rebuild. F1 and 3 ask for none in the cases above, so the flag must survive
    // them still set.
    applyKey(SQ, allFeatures(), view, settings, 'x');
    applySpecialKey(SQ, allFeatures(), view, settings, GLUT_KEY_F1);
    applyKey(SQ, allFeatures(), view, settings, '3');
    EXPECT_TRUE(settings.rebuildGeometry);
}

// Turns a row into the text used in the expected key lists. Special keys count from F1, so
// GLUT_KEY_F1 + 9 gives "F10". Space and Esc are spelled out, and every other key is its
// character.
std::string keyText(const SceneKeyRow& row)
{
    if (row.special)
        return "F" + std::to_string(row.key - GLUT_KEY_F1 + 1);
    if (row.key == ' ')
        return "space";
    if (row.key == 27)
        return "Esc";
    return std::string(1, static_cast<char>(row.key));
}

// The table as each scene has it: every key once, in table order.
TEST(SceneKeys, RowsListEveryKeyOfTheScene)
{
    const struct {
        const char* name;
        SceneKind kind;
        const char* keys;
    } cases[] = {
        {"superquadrics", SQ,
         "v a r b w c g u 1 2 3 4 5 6 7 8 9 0 l d f t s j k [ ] n m space z x o p e Esc "
         "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12"},
        {"model", ML,
         "v a r b w c g u 1 2 3 4 5 6 7 8 9 0 l d f t s j k [ ] n m space e q Esc "
         "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12"},
    };
    // Joined with single spaces, so order, duplicates and missing keys all change the string.
    for (const auto& c : cases) {
        std::string keys;
        for (const SceneKeyRow& row : sceneKeyRows(c.kind))
            keys += (keys.empty() ? "" : " ") + keyText(row);
        EXPECT_EQ(c.keys, keys) << c.name;
    }
}

// Each row is the key the scene answers: with every feature and LOD on,
// pressing it prints its label.
TEST(SceneKeys, RowsAreTheKeysTheSceneAnswers)
{
    // Fresh defaults with LOD on for every row, so the keys guarded by LOD answer. Each row's
    // label must start the message its key prints.
    for (SceneKind kind : {SQ, ML}) {
        for (const SceneKeyRow& row : sceneKeyRows(kind)) {
            ViewSettings view;
            SceneSettings settings = defaultSceneSettings(kind);
            settings.useLOD = true;
            const KeyOutcome outcome
                = row.special ? applySpecialKey(kind, allFeatures(), view, settings, row.key)
                              : applyKey(kind, allFeatures(), view, settings, static_cast<unsigned char>(row.key));
            // ASSERT stops at the first row that prints nothing, before the message is
            // dereferenced.
            ASSERT_TRUE(outcome.message.has_value()) << keyText(row);
            EXPECT_EQ(row.label, outcome.message->substr(0, row.label.size())) << keyText(row);
        }
    }
    // Counted from zero in the model list, c is at index 5 and e, after space at 29, is at index
    // 30.
    const std::vector<SceneKeyRow> rows = sceneKeyRows(ML);
    EXPECT_EQ("Toggle Colored Objects: ", rows[5].label);
    EXPECT_EQ("Toggle Environment Mapping:", rows[30].label);
}

// The cube's own keys: the same messages its keyboard always printed.
TEST(SceneKeys, CubeKeysChangeTheViewAndDrawPath)
{
    // Each view is the default settings with the single change that key makes. drawPath is the
    // value the key leaves behind.
    const struct {
        const char* name;
        Press press;
        const char* message;
        bool leaves;
        ViewSettings view; // the settings after the key, from the defaults
        int drawPath;
    } cases[] = {
        {"vsync off", key('v'), "Toggle VSynch: off", false,
         [] {
             ViewSettings v;
             v.useVSynch = 0;
             return v;
         }(),
         0},
        {"auto-rotate", key('A'), "Toggle AutoRotate: true", false,
         [] {
             ViewSettings v;
             v.autoRotate = 1;
             return v;
         }(),
         0},
        {"black background", key('b'), "Toggle BlackOrWhiteBackground: off", false,
         [] {
             ViewSettings v;
             v.whiteBackground = false;
             return v;
         }(),
         0},
        {"wireframe", key('w'), "Toggle Wireframe: on", false,
         [] {
             ViewSettings v;
             v.wireframe = 1;
             return v;
         }(),
         0},
        {"overlay off", key('u'), "Toggle UI Information: off", false,
         [] {
             ViewSettings v;
             v.showUIInformation = 0;
             return v;
         }(),
         0},
        {"camera reset", key('r'), "Camera reset.", false, ViewSettings{}, 0},
        {"escape", key(27), "\nEscape pressed, now exiting Test: VBO Tests.\n", true, ViewSettings{}, 0},
        {"range elements", {true, GLUT_KEY_F3}, "currentVBOTest: DRAW_RANGE_ELEMENTS", false, ViewSettings{}, 2},
        {"elements", {true, GLUT_KEY_F2}, "currentVBOTest: DRAW_ELEMENTS", false, ViewSettings{}, 1},
    };
    for (const auto& c : cases) {
        ViewSettings view;
        // Only the camera-reset case starts with a nonzero angle, so its reset can be seen. Every
        // case expects an angle of 0 afterwards.
        view.cameraAngleX = c.press.code == 'r' ? 30.0 : 0.0;
        view.overlayDirty = false;
        // drawPath starts at 0. The table expects F3 to give 2 and F2 to give 1.
        int drawPath = 0;
        const KeyOutcome outcome = c.press.special
                                       ? applyCubeSpecialKey(view, drawPath, c.press.code)
                                       : applyCubeKey(view, drawPath, static_cast<unsigned char>(c.press.code));
        ASSERT_TRUE(outcome.message.has_value()) << c.name;
        EXPECT_EQ(c.message, *outcome.message) << c.name;
        EXPECT_EQ(c.leaves, outcome.leaveMainLoop) << c.name;
        EXPECT_EQ(c.view.useVSynch, view.useVSynch) << c.name;
        EXPECT_EQ(c.view.autoRotate, view.autoRotate) << c.name;
        EXPECT_EQ(c.view.whiteBackground, view.whiteBackground) << c.name;
        EXPECT_EQ(c.view.wireframe, view.wireframe) << c.name;
        EXPECT_EQ(c.view.showUIInformation, view.showUIInformation) << c.name;
        EXPECT_EQ(0.0, view.cameraAngleX) << c.name;
        EXPECT_EQ(c.drawPath, drawPath) << c.name;
        EXPECT_TRUE(view.overlayDirty) << c.name;
    }
}

// Keys the cube has no row for print nothing and change nothing but the
// overlay's cache.
TEST(SceneKeys, CubeIgnoresKeysItHasNoRowFor)
{
    // Keys the scenes answer but the cube does not. drawPath starts at 2 so that any change to it
    // shows.
    for (const Press press : {key('c'), key('1'), Press{true, GLUT_KEY_F4}, Press{true, GLUT_KEY_LEFT}}) {
        ViewSettings view;
        view.overlayDirty = false;
        int drawPath = 2;
        const KeyOutcome outcome = press.special ? applyCubeSpecialKey(view, drawPath, press.code)
                                                 : applyCubeKey(view, drawPath, static_cast<unsigned char>(press.code));
        EXPECT_FALSE(outcome.message.has_value()) << press.code;
        EXPECT_EQ(2, drawPath) << press.code;
        EXPECT_TRUE(view.overlayDirty) << press.code;
    }
}

TEST(SceneKeys, CubeRowsListItsKeysInTableOrder)
{
    std::string keys;
    for (const SceneKeyRow& row : cubeKeyRows())
        keys += (keys.empty() ? "" : " ") + keyText(row);
    // The cube's table lists F1 to F3 and none of the scene keys.
    EXPECT_EQ("v a r b w u Esc F1 F2 F3", keys);
}

// A setting's key is found by what its row does, in whichever scene.
TEST(SceneKeys, CommandsFindTheirKeys)
{
    // Rows are found by command text within the list given. An empty key means findKeyRow must
    // return null.
    const struct {
        const char* name;
        std::vector<SceneKeyRow> rows;
        const char* command;
        const char* key; // empty: no such row
    } cases[] = {
        {"cube draw path", cubeKeyRows(), "method DRAW_RANGE_ELEMENTS", "F3"},
        {"cube has no caching method", cubeKeyRows(), "method USE_VBOS", ""},
        {"caching method", sceneKeyRows(SQ), "method USE_DISPLAY_LISTS", "F4"},
        {"lighting model", sceneKeyRows(ML), "lighting model GOOCH", "6"},
        {"geometry stage with LOD", sceneKeyRows(SQ), "geometry shader PASS_THRU with LOD", "F11"},
        {"geometry stage without LOD", sceneKeyRows(ML), "geometry shader CREATE_NORMAL_GEOMETRY", "F9"},
        {"motion blur", sceneKeyRows(ML), "motion blur", "F6"},
        {"environment map", sceneKeyRows(ML), "environment map", "e"},
        {"no environment map among superquadrics", sceneKeyRows(SQ), "environment map", ""},
        {"explosion", sceneKeyRows(SQ), "geometry explosion", "e"},
        {"high-quality outline", sceneKeyRows(SQ), "high-quality outline", "k"},
    };
    for (const auto& c : cases) {
        const SceneKeyRow* row = findKeyRow(c.rows, c.command);
        // A null row becomes an empty string, to compare with the empty expected key.
        EXPECT_EQ(std::string(c.key), row ? keyText(*row) : "") << c.name;
    }
}

TEST(SceneKeys, ToolKeyNamesAreXdotoolNames)
{
    // xdotool's key names spell out brackets and Escape. Letters, digits and F keys keep their
    // usual names.
    const struct {
        const char* name;
        SceneKeyRow row;
        const char* expected;
    } cases[] = {
        {"letter", {'a', false, "", ""}, "a"},
        {"digit", {'7', false, "", ""}, "7"},
        {"space", {' ', false, "", ""}, "space"},
        {"left bracket", {'[', false, "", ""}, "bracketleft"},
        {"right bracket", {']', false, "", ""}, "bracketright"},
        {"escape", {27, false, "", ""}, "Escape"},
        {"F1", {GLUT_KEY_F1, true, "", ""}, "F1"},
        {"F12", {GLUT_KEY_F12, true, "", ""}, "F12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, toolKeyName(c.row)) << c.name;
}

// The overlay's "Press ..." lines name keys as the keys are printed on them.
TEST(SceneKeys, OverlayKeyNamesAreThePrintedKeys)
{
    // The overlay prints brackets and digits as they are and spells out only space.
    const struct {
        const char* name;
        SceneKeyRow row;
        const char* expected;
    } cases[] = {
        {"letter", {'q', false, "", ""}, "q"},
        {"digit", {'9', false, "", ""}, "9"},
        {"bracket", {'[', false, "", ""}, "["},
        {"space", {' ', false, "", ""}, "space"},
        {"function key", {GLUT_KEY_F6, true, "", ""}, "F6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, overlayKeyName(c.row)) << c.name;
}

TEST(SceneKeys, MessageIsWrittenWithItsEndOfLine)
{
    // Each message gets one newline, and an empty outcome writes nothing. "Slices: 3 Segments:
    // 3\n" therefore ends in a blank line, followed by "Camera reset.\n".
    std::ostringstream out;
    writeKeyMessage(out, KeyOutcome{std::string("Slices: 3 Segments: 3\n"), false});
    writeKeyMessage(out, KeyOutcome{});
    writeKeyMessage(out, KeyOutcome{std::string("Camera reset."), false});
    EXPECT_EQ("Slices: 3 Segments: 3\n\nCamera reset.\n", out.str());
}

} // namespace
