#pragma once
// The combinations a sweep visits, and the keys that lead the scenes there.
// Plain data from the capability record, so the list tests without a
// context. The settings are always changed through the scenes' own key
// handlers, with the keys listed here.

#include "measure/BenchOptions.h"
#include "measure/ImageDifference.h"
#include "scenes/SceneSettings.h"

#include <string>
#include <utility>
#include <vector>

enum class BenchEffect { None, Fog, Outline, HighQualityOutline, Texture, SphericalMap, EnvironmentMap, MotionBlur };

extern const char* const benchEffectNames[8];

struct BenchCombination {
    int test = 1;
    // Test 1: the draw path (VBOTestPath); tests 2 and 3: the CachingMethod.
    int method = 0;
    int lightingModel = PHONG;
    int geometryShader = NO_USE;
    bool lod = false;
    BenchEffect effect = BenchEffect::None;
    // Test 1 in the validation: the row of cubeViews it is seen from.
    int cubeView = 0;
    // E.g. "DRAW_ELEMENTS", "USE_VBOS / PHONG / NO_USE / LOD off",
    // "USE_DISPLAY_LISTS / PHONG / fog".
    std::string name;
    // The name without the method: combinations of equal settings share it.
    std::string settingsName;
    std::string methodName;
};

struct BenchKey {
    bool special = false; // a GLUT special-key code rather than a character
    int code = 0;
};

// Every combination the driver supports, methods outermost so that a sweep
// rebuilds as rarely as possible: test 1 the three draw paths; tests 2 and 3
// each caching method with the fixed pipeline, every shader lighting model
// with every geometry-shader mode (where the driver has geometry shaders)
// and LOD off and on (where it tessellates), then the effects one at a time
// at the scene's default lighting.
std::vector<BenchCombination> sweepCombinations(int test, const SceneCapabilities& capabilities);

// How the validation turns the cube: through the scene's own mouse handler
// (a drag of the left button), so that between them the views show every
// face to both full paths, filled and as lines.
struct CubeView {
    const char* name;
    int angleX; // degrees, as the camera's angles take them
    int angleY;
    bool wireframe;
};
constexpr int cubeViewCount = 5;
extern const CubeView cubeViews[cubeViewCount];

// What the validation draws: the sweep's combinations, the cube's paths each
// from every view ("DRAW_ELEMENTS / turned 30 45").
std::vector<BenchCombination> validationCombinations(int test, const SceneCapabilities& capabilities);

// How many levels a channel may differ between two methods that drew the
// same settings and still count as the same picture. Only what OpenGL
// guarantees is compared exactly: the cube's quads and the same faces as
// two triangles each may interpolate along different diagonals (one level
// apart), so test 1 allows 1; the caching methods draw the same primitives
// and allow 0.
int methodAgreementLevels(int test);

// The combinations of a test that a host cannot draw at all, each with the
// reason to report: motion blur where the framebuffer has no accumulation
// buffer (an EGL surface).
std::vector<std::pair<BenchCombination, std::string>> combinationsNotSupported(int test, bool accumulationBuffer);

// What --filter and --skip leave of a name: a combination's, or a key
// run's ("USE_VBOS / keys walk").
bool chosenName(const std::string& name, const BenchOptions& options);
// And --lod: a combination with LOD on is drawn only with it.
bool chosenCombination(const BenchCombination& combination, const BenchOptions& options);
// The chosen ones of a list, in its order.
std::vector<BenchCombination> chosenCombinations(const std::vector<BenchCombination>& combinations,
                                                 const BenchOptions& options);

// The combinations whose name contains filter, ignoring case; all when
// filter is empty.
std::vector<BenchCombination> filterCombinations(const std::vector<BenchCombination>& combinations,
                                                 const std::string& filter);

// The keys from a scene with no effect on: the method, the lighting model,
// the geometry-shader mode with LOD, then the effect's toggle.
std::vector<BenchKey> keysToEnter(const BenchCombination& combination);
// The key of the scene's row that does command ("vsync", "slices up"). Every
// command the bench asks for has a row; a table without it is a mistake in
// the program (std::logic_error).
BenchKey sceneKey(int test, const std::string& command);
// The key of the scene's row that chooses a method.
BenchKey methodKey(int test, int method);
// The keys that switch the effect off again (none without an effect).
std::vector<BenchKey> keysToLeave(const BenchCombination& combination);

// Whether the settings a scene reached are the combination's. Toon and
// Gooch bring their own outline; that is part of their lighting model.
bool settingsMatch(const BenchCombination& combination, const SceneSettings& settings, bool motionBlurOn);

// How far a combination's frame may differ from a reference driver's. Two
// rasterisers round edges differently: two levels and one pixel over are
// allowed everywhere, on 0.5 % of the pixels the pictures cover; the cube's
// smoothed polygons, nearly all edge at a small size, get 5 %, and the
// twice-size outline target, filtered down to the window, 64 levels (a
// quarter of a pixel's samples) on 1 %. The caller sets the background.
ImageTolerance referenceTolerance(const BenchCombination& combination);
