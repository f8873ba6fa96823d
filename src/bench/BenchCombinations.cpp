/*
 * Builds, from the scene table and the capability record, the combinations each test is swept
 * through and names each one; filters them by --filter, --skip and --lod; and turns each into the
 * scene keys that lead a scene there and the keys that switch its effect off again. A caller then
 * uses settingsMatch to check the state the keys reached, and referenceTolerance to compare the
 * frame with a reference driver's. Every stored name is derived from the fields by named(), so a
 * combination must go through it again after any field changes. The effects' names double as the
 * key rows' commands.
 */
#include "bench/BenchCombinations.h"

#include "measure/BenchOptions.h"
#include "scenes/SceneRegistry.h"

#include <algorithm>
#include <stdexcept>

// Indexed by static_cast<int>(BenchEffect), so the order follows the enum; entry 0 is None's and
// stays empty, and effectKey looks the others up as commands.
const char* const benchEffectNames[8]
    = {"", "fog", "outline", "high-quality outline", "texture", "spherical map", "environment map", "motion blur"};

namespace {

// Shares of the pixels the pictures cover. Against softpipe at 128 x 128,
// llvmpipe's surfaces and smooth outlines fail on at most 0.13 %, the
// cube's smoothed polygons (all edge when seen edge-on or as lines) on
// 2.97 %, and the twice-size outline, given its 64 levels, on 0.45 %; a
// shape that lost its outline fails on several per cent. The allowances
// leave room above.
constexpr double surfacesAllowance = 0.005;
constexpr double smoothCubeAllowance = 0.05;
// Used only for BenchEffect::HighQualityOutline, which referenceTolerance checks before any other
// case.
constexpr double highQualityOutlineAllowance = 0.01;
// The twice-size target is filtered down four samples to a pixel: where
// two rasterisers put one of the four samples of a line differently, the
// pixel is a quarter of the way over, 64 levels.
constexpr int highQualityOutlineLevels = 64;

// Recomputes methodName, settingsName and name from the other fields. A scene row without kind
// gives "method" or "method / view", where view 0 has an empty name and adds nothing. Other rows
// give "method / model / geometry mode / LOD on|off" with no effect, or "method / model / effect"
// with one.
BenchCombination named(BenchCombination c)
{
    const SceneRow& scene = sceneRow(c.test);
    c.methodName = scene.methodNames[c.method];
    if (!scene.kind) {
        c.settingsName = c.cubeView > 0 ? cubeViews[c.cubeView].name : "";
        c.name = c.settingsName.empty() ? c.methodName : c.methodName + " / " + c.settingsName;
        return c;
    }
    if (c.effect == BenchEffect::None)
        c.settingsName = std::string(lightingModelNames[c.lightingModel]) + " / "
                         + geometryShaderModeNames[c.geometryShader] + " / LOD " + (c.lod ? "on" : "off");
    else
        c.settingsName
            = std::string(lightingModelNames[c.lightingModel]) + " / " + benchEffectNames[static_cast<int>(c.effect)];
    c.name = c.methodName + " / " + c.settingsName;
    return c;
}

// Fog, outline, texture and spherical map need nothing, so they take the default branch; the other
// three need a render target or accumulation buffer the capabilities report.
bool effectAvailable(BenchEffect effect, int test, const SceneCapabilities& capabilities)
{
    switch (effect) {
    case BenchEffect::HighQualityOutline:
        return capabilities.outlineTarget;
    case BenchEffect::EnvironmentMap:
        return sceneRow(test).environmentPass && capabilities.environmentTarget;
    case BenchEffect::MotionBlur:
        return capabilities.accumulation;
    default:
        return true;
    }
}

} // namespace

// Builds the rows in the order documented for the sweep. With both geometry shaders and
// tessellation, each shader lighting model gives 3 x 2 = 6 rows per method; with neither, only 1.
std::vector<BenchCombination> sweepCombinations(int test, const SceneCapabilities& capabilities)
{
    const SceneRow& scene = sceneRow(test);
    std::vector<BenchCombination> list;
    if (!scene.kind) {
        for (int method = 0; method < scene.methodCount; ++method) {
            BenchCombination c;
            c.test = test;
            c.method = method;
            list.push_back(named(c));
        }
        return list;
    }
    // Without geometry shaders only mode 0 is swept, and without tessellation only LOD off.
    const int geometryModes = capabilities.geometryShaders ? 3 : 1;
    const int lodModes = capabilities.tessellation ? 2 : 1;
    for (int method = 0; method < scene.methodCount; ++method) {
        BenchCombination c;
        c.test = test;
        c.method = method;
        // The fixed-pipeline row keeps the default geometry mode and LOD off. The loop below
        // reuses c but sets all three changing fields on every pass, so no row inherits a stale
        // value.
        c.lightingModel = FIXED_PIPELINE;
        list.push_back(named(c));
        for (int model = PHONG; model <= GOOCH; ++model)
            for (int geometry = 0; geometry < geometryModes; ++geometry)
                for (int lod = 0; lod < lodModes; ++lod) {
                    c.lightingModel = model;
                    c.geometryShader = geometry;
                    c.lod = lod == 1;
                    list.push_back(named(c));
                }
        for (int effect = static_cast<int>(BenchEffect::Fog); effect <= static_cast<int>(BenchEffect::MotionBlur);
             ++effect) {
            if (!effectAvailable(static_cast<BenchEffect>(effect), test, capabilities))
                continue;
            // A fresh combination so the effect rows get the default geometry mode and LOD off
            // instead of the last values the loop above left in c.
            BenchCombination e;
            e.test = test;
            e.method = method;
            e.lightingModel = PHONG;
            e.effect = static_cast<BenchEffect>(effect);
            list.push_back(named(e));
        }
    }
    return list;
}

// The front view is the sweep's, and the only one named plainly.
const CubeView cubeViews[cubeViewCount] = {
    {"", 0, 0, false},
    {"turned 30 45", 30, 45, false}, // the front, left and bottom faces
    {"turned -30 -135", -30, -135, false}, // the back, right and top faces
    {"wireframe 30 45", 30, 45, true},
    {"wireframe -30 -135", -30, -135, true},
};

// Only scene rows without kind are multiplied by the views. For example, 3 methods give 3 x
// cubeViewCount = 15 rows, each method's views together, view 0 first.
std::vector<BenchCombination> validationCombinations(int test, const SceneCapabilities& capabilities)
{
    std::vector<BenchCombination> list = sweepCombinations(test, capabilities);
    if (sceneRow(test).kind)
        return list;
    std::vector<BenchCombination> viewed;
    for (const BenchCombination& path : list)
        for (int view = 0; view < cubeViewCount; ++view) {
            BenchCombination c = path;
            c.cubeView = view;
            // named() again because the name includes the view, and the copy still holds the name
            // of view 0.
            viewed.push_back(named(c));
        }
    return viewed;
}

int methodAgreementLevels(int test)
{
    return sceneRow(test).kind ? 0 : 1;
}

// These rows are built exactly like the motion-blur rows of sweepCombinations (PHONG, default
// geometry, LOD off), so they get the same names and the same --filter and --skip choices. The
// list is empty for kind-less scenes or when an accumulation buffer exists.
std::vector<std::pair<BenchCombination, std::string>> combinationsNotSupported(int test, bool accumulationBuffer)
{
    const SceneRow& scene = sceneRow(test);
    std::vector<std::pair<BenchCombination, std::string>> list;
    if (!scene.kind || accumulationBuffer)
        return list;
    for (int method = 0; method < scene.methodCount; ++method) {
        BenchCombination c;
        c.test = test;
        c.method = method;
        c.lightingModel = PHONG;
        c.effect = BenchEffect::MotionBlur;
        list.emplace_back(named(c), "not supported on this host (no accumulation buffer)");
    }
    return list;
}

// Keeps the input order; no copy is made when nothing matches.
std::vector<BenchCombination> filterCombinations(const std::vector<BenchCombination>& combinations,
                                                 const std::string& filter)
{
    std::vector<BenchCombination> kept;
    for (const BenchCombination& c : combinations)
        if (matchesFilter(c.name, filter))
            kept.push_back(c);
    return kept;
}

// A name must match the filter and none of the skips; an empty skip list removes nothing.
bool chosenName(const std::string& name, const BenchOptions& options)
{
    if (!matchesFilter(name, options.filter))
        return false;
    return std::none_of(options.skips.begin(), options.skips.end(),
                        [&](const std::string& skip) { return matchesFilter(name, skip); });
}

bool chosenCombination(const BenchCombination& combination, const BenchOptions& options)
{
    // A LOD-off combination passes whether or not --lod is given.
    return (options.lod || !combination.lod) && chosenName(combination.name, options);
}

std::vector<BenchCombination> chosenCombinations(const std::vector<BenchCombination>& combinations,
                                                 const BenchOptions& options)
{
    std::vector<BenchCombination> kept;
    for (const BenchCombination& c : combinations)
        if (chosenCombination(c, options))
            kept.push_back(c);
    return kept;
}

BenchKey sceneKey(int test, const std::string& command)
{
    // keyRows() returns a vector by value. It is held here so that the pointer findKeyRow returns
    // stays valid until the key is copied out.
    const std::vector<SceneKeyRow> rows = sceneRow(test).keyRows();
    const SceneKeyRow* row = findKeyRow(rows, command);
    if (row == nullptr)
        throw std::logic_error("test " + std::to_string(test) + " has no key for " + command);
    return {row->special, row->key};
}

namespace {

// The effects' names are their rows' commands.
BenchKey effectKey(int test, BenchEffect effect)
{
    return sceneKey(test, benchEffectNames[static_cast<int>(effect)]);
}

} // namespace

BenchKey methodKey(int test, int method)
{
    return sceneKey(test, std::string("method ") + sceneRow(test).methodNames[method]);
}

std::vector<BenchKey> keysToEnter(const BenchCombination& c)
{
    const SceneRow& scene = sceneRow(c.test);
    // The method key always comes first; kind-less scenes need nothing more.
    std::vector<BenchKey> keys{methodKey(c.test, c.method)};
    if (!scene.kind)
        return keys;
    keys.push_back(sceneKey(c.test, std::string("lighting model ") + lightingModelNames[c.lightingModel]));
    // The LOD choice is part of the geometry-shader command, for example the mode's name followed
    // by " with LOD", so there is no separate LOD key.
    keys.push_back(sceneKey(c.test, std::string("geometry shader ") + geometryShaderModeNames[c.geometryShader]
                                        + (c.lod ? " with LOD" : "")));
    if (c.effect != BenchEffect::None)
        keys.push_back(effectKey(c.test, c.effect));
    return keys;
}

std::vector<BenchKey> keysToLeave(const BenchCombination& c)
{
    // Only the effect's key is pressed again to leave. This relies on it being a toggle, while the
    // method, model and geometry keys are simply set again by the next keysToEnter.
    if (!sceneRow(c.test).kind || c.effect == BenchEffect::None)
        return {};
    return {effectKey(c.test, c.effect)};
}

bool settingsMatch(const BenchCombination& c, const SceneSettings& s, bool motionBlurOn)
{
    // The method is compared against currentVBOTest for every test, so the scene must keep the
    // caching method in that same field.
    if (s.currentVBOTest != c.method || s.currentLightingModel != c.lightingModel
        || s.currentGeometryShader != c.geometryShader || s.useLOD != c.lod)
        return false;
    // Only the chosen effect's own flag is checked. Other effect flags left on would not make the
    // match fail. Motion blur comes from the caller's flag because SceneSettings has none for it.
    switch (c.effect) {
    case BenchEffect::None:
        return true;
    case BenchEffect::Fog:
        return s.useFog != 0;
    case BenchEffect::Outline:
        return s.useOutline != 0;
    case BenchEffect::HighQualityOutline:
        return s.useHighQualityOutline != 0;
    case BenchEffect::Texture:
        return s.useTexturing != 0;
    case BenchEffect::SphericalMap:
        return s.useSphericalMapping != 0;
    case BenchEffect::EnvironmentMap:
        return s.useEnvironmentMapping != 0;
    case BenchEffect::MotionBlur:
        return motionBlurOn;
    }
    // Reached only for a value outside the enum.
    return false;
}

ImageTolerance referenceTolerance(const BenchCombination& c)
{
    // Starts at the surfaces' 0.5 % with the ImageTolerance default levels. Only the twice-size
    // outline changes the levels, and a kind-less (cube) scene only the fraction.
    ImageTolerance tolerance;
    tolerance.maxFailingFraction = surfacesAllowance;
    if (c.effect == BenchEffect::HighQualityOutline) {
        tolerance.maxFailingFraction = highQualityOutlineAllowance;
        tolerance.levels = highQualityOutlineLevels;
    } else if (!sceneRow(c.test).kind) {
        tolerance.maxFailingFraction = smoothCubeAllowance;
    }
    return tolerance;
}
