#include "bench/BenchCombinations.h"

#include "measure/BenchOptions.h"
#include "scenes/SceneRegistry.h"

#include <stdexcept>

const char* const benchEffectNames[8]
    = {"", "fog", "outline", "high-quality outline", "texture", "spherical map", "environment map", "motion blur"};

namespace {

BenchCombination named(BenchCombination c)
{
    if (c.test == 1) {
        c.methodName = vboTestPathNames[c.method];
        c.name = c.methodName;
        c.settingsName = "";
        return c;
    }
    c.methodName = cachingMethodNames[c.method];
    if (c.effect == BenchEffect::None)
        c.settingsName = std::string(lightingModelNames[c.lightingModel]) + " / "
                         + geometryShaderModeNames[c.geometryShader] + " / LOD " + (c.lod ? "on" : "off");
    else
        c.settingsName
            = std::string(lightingModelNames[c.lightingModel]) + " / " + benchEffectNames[static_cast<int>(c.effect)];
    c.name = c.methodName + " / " + c.settingsName;
    return c;
}

bool effectAvailable(BenchEffect effect, int test, const SceneCapabilities& capabilities)
{
    switch (effect) {
    case BenchEffect::HighQualityOutline:
        return capabilities.outlineTarget;
    case BenchEffect::EnvironmentMap:
        return test == 3 && capabilities.environmentTarget;
    case BenchEffect::MotionBlur:
        return capabilities.accumulation;
    default:
        return true;
    }
}

} // namespace

std::vector<BenchCombination> sweepCombinations(int test, const SceneCapabilities& capabilities)
{
    std::vector<BenchCombination> list;
    if (test == 1) {
        for (int path : {DRAW_ARRAYS, DRAW_ELEMENTS, DRAW_RANGE_ELEMENTS}) {
            BenchCombination c;
            c.test = 1;
            c.method = path;
            list.push_back(named(c));
        }
        return list;
    }
    const int geometryModes = capabilities.geometryShaders ? 3 : 1;
    const int lodModes = capabilities.tessellation ? 2 : 1;
    for (int method = USE_NO_CACHING_METHOD_1; method <= USE_VBOS; ++method) {
        BenchCombination c;
        c.test = test;
        c.method = method;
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

std::vector<BenchCombination> filterCombinations(const std::vector<BenchCombination>& combinations,
                                                 const std::string& filter)
{
    std::vector<BenchCombination> kept;
    for (const BenchCombination& c : combinations)
        if (matchesFilter(c.name, filter))
            kept.push_back(c);
    return kept;
}

namespace {

// The key of the scene's row that does command. Every command asked for
// here has a row; a table without it is a mistake in the program.
BenchKey keyOf(int test, const std::string& command)
{
    const std::vector<SceneKeyRow> rows = sceneRow(test).keyRows();
    const SceneKeyRow* row = findKeyRow(rows, command);
    if (row == nullptr)
        throw std::logic_error("test " + std::to_string(test) + " has no key for " + command);
    return {row->special, row->key};
}

// The effects' names are their rows' commands.
BenchKey effectKey(int test, BenchEffect effect)
{
    return keyOf(test, benchEffectNames[static_cast<int>(effect)]);
}

} // namespace

std::vector<BenchKey> keysToEnter(const BenchCombination& c)
{
    std::vector<BenchKey> keys{
        keyOf(c.test, std::string("method ") + (c.test == 1 ? vboTestPathNames : cachingMethodNames)[c.method])};
    if (c.test == 1)
        return keys;
    keys.push_back(keyOf(c.test, std::string("lighting model ") + lightingModelNames[c.lightingModel]));
    keys.push_back(keyOf(c.test, std::string("geometry shader ") + geometryShaderModeNames[c.geometryShader]
                                     + (c.lod ? " with LOD" : "")));
    if (c.effect != BenchEffect::None)
        keys.push_back(effectKey(c.test, c.effect));
    return keys;
}

std::vector<BenchKey> keysToLeave(const BenchCombination& c)
{
    if (c.test == 1 || c.effect == BenchEffect::None)
        return {};
    return {effectKey(c.test, c.effect)};
}

bool settingsMatch(const BenchCombination& c, const SceneSettings& s, bool motionBlurOn)
{
    if (s.currentVBOTest != c.method || s.currentLightingModel != c.lightingModel
        || s.currentGeometryShader != c.geometryShader || s.useLOD != c.lod)
        return false;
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
    return false;
}
