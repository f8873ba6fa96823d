#include "bench/BenchCombinations.h"

#include "measure/BenchOptions.h"
#include "scenes/VBOTests.h"

#include <GL/freeglut.h> // GLUT_KEY_F1 .. GLUT_KEY_F12 only; no GL calls here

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

BenchKey effectKey(BenchEffect effect)
{
    switch (effect) {
    case BenchEffect::Fog:
        return {false, 'f'};
    case BenchEffect::Outline:
        return {false, 'j'};
    case BenchEffect::HighQualityOutline:
        return {false, 'k'};
    case BenchEffect::Texture:
        return {false, 't'};
    case BenchEffect::SphericalMap:
        return {false, 's'};
    case BenchEffect::EnvironmentMap:
        return {false, 'e'};
    case BenchEffect::MotionBlur:
        return {true, GLUT_KEY_F6};
    case BenchEffect::None:
        break;
    }
    return {};
}

} // namespace

std::vector<BenchKey> keysToEnter(const BenchCombination& c)
{
    if (c.test == 1)
        return {{true, GLUT_KEY_F1 + c.method}};
    std::vector<BenchKey> keys;
    keys.push_back({true, GLUT_KEY_F1 + c.method});
    keys.push_back({false, '1' + c.lightingModel});
    keys.push_back({true, (c.lod ? GLUT_KEY_F10 : GLUT_KEY_F7) + c.geometryShader});
    if (c.effect != BenchEffect::None)
        keys.push_back(effectKey(c.effect));
    return keys;
}

std::vector<BenchKey> keysToLeave(const BenchCombination& c)
{
    if (c.test == 1 || c.effect == BenchEffect::None)
        return {};
    return {effectKey(c.effect)};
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
