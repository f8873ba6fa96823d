#include "scenes/SceneKeys.h"

#include "platform/TextFormat.h"

#include <GL/freeglut.h> // GLUT_KEY_F1 .. GLUT_KEY_F12 only; no GL calls here

#include <algorithm>
#include <ostream>
#include <type_traits>

namespace {

// What a key's effect works on.
struct KeyState {
    ViewSettings& view;
    SceneSettings& settings;
    bool leaveMainLoop = false;
};

// Applies the key's change and returns the text printed after the row's label.
using KeyEffect = std::string (*)(KeyState&);

enum class Scenes { Both, SuperQuadricsOnly, ModelLoaderOnly };

enum class Condition { None, Tessellation, LODActive, OutlineTarget, EnvironmentTarget, Accumulation };

enum class Rebuild {
    No,
    Always,
    // Only while the display list is the method: it has the colours and
    // program switches baked in. Read before the effect, so for the method
    // keys it asks whether the method being left is the display list.
    WhileDisplayLists
};

struct KeyRow {
    int key; // lower-case character, or GLUT special-key code
    Scenes scenes;
    Condition condition;
    const char* label;
    KeyEffect effect;
    Rebuild rebuild;
};

int flip(int& flag)
{
    return flag = flag ? 0 : 1;
}
bool flip(bool& flag)
{
    return flag = !flag;
}

// The cartoon models come with an outline, the others without.
void applyOutlineRule(SceneSettings& s)
{
    if (s.currentLightingModel == TOON || s.currentLightingModel == GOOCH) {
        if (!s.useOutline && !s.useHighQualityOutline) {
            s.useOutline = 1;
            s.useHighQualityOutline = 0;
        }
    } else {
        s.useOutline = 0;
        s.useHighQualityOutline = 0;
    }
}

// Spherical mapping always implies texturing: t leaves plain texturing.
int toggleSuperQuadricTexturing(SceneSettings& s)
{
    if (s.useSphericalMapping)
        s.useSphericalMapping = s.useTexturing = 0;
    return flip(s.useTexturing);
}

int toggleSuperQuadricSphericalMapping(SceneSettings& s)
{
    return s.useTexturing = flip(s.useSphericalMapping);
}

// In the model scene environment mapping also implies spherical mapping.
int toggleModelTexturing(SceneSettings& s)
{
    if (s.useSphericalMapping)
        s.useEnvironmentMapping = s.useSphericalMapping = s.useTexturing = 0;
    if (!flip(s.useTexturing))
        s.useEnvironmentMapping = s.useSphericalMapping = 0;
    return s.useTexturing;
}

int toggleModelSphericalMapping(SceneSettings& s)
{
    if (s.useEnvironmentMapping)
        s.useEnvironmentMapping = s.useSphericalMapping = s.useTexturing = 0;
    s.useTexturing = flip(s.useSphericalMapping);
    if (s.useSphericalMapping)
        s.useEnvironmentMapping = 0;
    return s.useSphericalMapping;
}

int toggleModelEnvironmentMapping(SceneSettings& s)
{
    return s.useTexturing = s.useSphericalMapping = flip(s.useEnvironmentMapping);
}

// The adaptive flags of each mode: on, triangle position, light, contour.
const bool adaptiveModeFlags[5][4] = {
    {false, false, false, false}, {true, true, false, false}, {true, false, true, false},
    {true, false, false, true},   {true, true, true, true},
};

const char* nextAdaptiveTessellationMode(SceneSettings& s)
{
    s.currentAdaptiveTesselationMode = (s.currentAdaptiveTesselationMode + 1) % 5;
    const bool* flags = adaptiveModeFlags[s.currentAdaptiveTesselationMode];
    s.useAdaptiveTessellation = flags[0];
    s.useTrianglePositionAdaptiveTessellationMetric = flags[1];
    s.useLightAdaptiveTessellationMetric = flags[2];
    s.useContourAdaptiveTessellationMetric = flags[3];
    return adaptiveTessellationModeNames[s.currentAdaptiveTesselationMode];
}

template <int Model> std::string chooseLightingModel(KeyState& k)
{
    k.settings.currentLightingModel = Model;
    applyOutlineRule(k.settings);
    return lightingModelNames[Model];
}

template <int Method> std::string chooseCachingMethod(KeyState& k)
{
    k.settings.currentVBOTest = Method;
    return cachingMethodNames[Method];
}

template <int Mode, bool LOD> std::string chooseGeometryShader(KeyState& k)
{
    k.settings.useLOD = LOD;
    k.settings.currentGeometryShader = Mode;
    return std::string(geometryShaderModeNames[Mode]) + (LOD ? " with LOD turned on." : " with LOD turned off.");
}

template <int Model> std::string chooseLODModel(KeyState& k)
{
    k.settings.currentLODModel = Model;
    return lodModelNames[Model];
}

template <int Step> std::string stepSlices(KeyState& k)
{
    SceneSettings& s = k.settings;
    s.segments = s.slices = std::clamp(s.slices + Step, 3, 50);
    return std::to_string(s.slices) + " Segments: " + std::to_string(s.segments) + "\n";
}

template <int Step> std::string stepRepetition(KeyState& k)
{
    SceneSettings& s = k.settings;
    s.geometryRepetition = std::clamp(s.geometryRepetition + Step, 1, 250);
    return std::to_string(s.geometryRepetition) + "\n";
}

// Float settings step in single precision; comparing against float
// constants is the same as comparing both widened to double.
std::string blurSmaller(KeyState& k)
{
    float& size = k.view.motionBlurSize;
    size = size < 0.1f ? 0.05f : size - 0.05f;
    return floatText(size);
}

std::string blurLarger(KeyState& k)
{
    float& size = k.view.motionBlurSize;
    size = size <= 0.9f ? size + 0.05f : 0.95f;
    return floatText(size);
}

std::string alphaSmaller(KeyState& k)
{
    float& alpha = k.settings.tessellationAlpha;
    alpha = alpha >= 0.05f ? alpha - 0.05f : 0.0f;
    return floatText(alpha);
}

std::string alphaLarger(KeyState& k)
{
    float& alpha = k.settings.tessellationAlpha;
    alpha = alpha <= 0.95f ? alpha + 0.05f : 1.0f;
    return floatText(alpha);
}

std::string levelSmaller(KeyState& k)
{
    float& level = k.settings.tessellationLevel;
    if (level > 1.0f)
        level -= 1.0f;
    return floatText(level);
}

std::string levelLarger(KeyState& k)
{
    float& level = k.settings.tessellationLevel;
    if (level < 64.0f)
        level += 1.0f;
    return floatText(level);
}

// A plain on/off toggle of one field of either record.
template <typename T, typename Owner> T& field(KeyState& k, T Owner::*member)
{
    if constexpr (std::is_same_v<Owner, ViewSettings>)
        return k.view.*member;
    else
        return k.settings.*member;
}

template <auto Member> std::string toggle(KeyState& k)
{
    return onOffText(flip(field(k, Member)));
}

std::string resetCamera(KeyState& k)
{
    ViewSettings& v = k.view;
    v.cameraAngleX = v.cameraAngleY = v.cameraPanX = v.cameraPanY = v.cameraZoom = 0.0;
    return "";
}

std::string toggleLights(KeyState& k)
{
    return flip(k.settings.usePositionalLights) ? "Positional Lights" : "Directional Lights";
}

// The two outlines exclude each other.
std::string toggleOutline(KeyState& k)
{
    if (flip(k.settings.useOutline))
        k.settings.useHighQualityOutline = 0;
    return onOffText(k.settings.useOutline);
}

std::string toggleHighQualityOutline(KeyState& k)
{
    if (flip(k.settings.useHighQualityOutline))
        k.settings.useOutline = 0;
    return onOffText(k.settings.useHighQualityOutline);
}

std::string toggleMotionBlur(KeyState& k)
{
    if (!flip(k.view.useMotionBlurForScene))
        return "NO_USE";
    k.view.resetMotionBlur = true;
    return "ACCUM BUFFER";
}

std::string toggleAdaptiveTessellation(KeyState& k)
{
    return flip(k.settings.useAdaptiveTessellation) ? "true" : "false";
}

std::string cycleAdaptiveTessellation(KeyState& k)
{
    return nextAdaptiveTessellationMode(k.settings);
}

std::string superQuadricTexturing(KeyState& k)
{
    return onOffText(toggleSuperQuadricTexturing(k.settings));
}
std::string superQuadricSphericalMapping(KeyState& k)
{
    return onOffText(toggleSuperQuadricSphericalMapping(k.settings));
}
std::string modelTexturing(KeyState& k)
{
    return onOffText(toggleModelTexturing(k.settings));
}
std::string modelSphericalMapping(KeyState& k)
{
    return onOffText(toggleModelSphericalMapping(k.settings));
}
std::string modelEnvironmentMapping(KeyState& k)
{
    return onOffText(toggleModelEnvironmentMapping(k.settings));
}

std::string leaveMainLoop(KeyState& k)
{
    k.leaveMainLoop = true;
    return "";
}

constexpr int escapeKey = 27;

using C = Condition;
using R = Rebuild;
using S = Scenes;
using V = ViewSettings;
using M = SceneSettings;

const KeyRow keyRows[] = {
    {'v', S::Both, C::None, "Toggle VSynch: ", toggle<&V::useVSynch>, R::No},
    {'a', S::Both, C::None, "Toggle AutoRotate: ", toggle<&V::autoRotate>, R::No},
    {'r', S::Both, C::None, "Camera reset.", resetCamera, R::No},
    {'b', S::Both, C::None, "Toggle BlackOrWhiteBackground: ", toggle<&V::whiteBackground>, R::No},
    {'w', S::Both, C::None, "Toggle Wireframe: ", toggle<&V::wireframe>, R::No},
    {'c', S::Both, C::None, "Toggle Colored Objects: ", toggle<&M::useColoredObjects>, R::No},
    {'g', S::Both, C::None, "Toggle Gouraud Shading: ", toggle<&M::useGouraudShading>, R::No},
    {'u', S::SuperQuadricsOnly, C::None, "Toggle UI Information Display: ", toggle<&V::showUIInformation>, R::No},
    {'u', S::ModelLoaderOnly, C::None, "Toggle UI Information: ", toggle<&V::showUIInformation>, R::No},
    {'1', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<FIXED_PIPELINE>, R::WhileDisplayLists},
    {'2', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<PHONG>, R::WhileDisplayLists},
    {'3', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<BLINN_PHONG>, R::WhileDisplayLists},
    {'4', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<GAUSSIAN>, R::WhileDisplayLists},
    {'5', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<TOON>, R::WhileDisplayLists},
    {'6', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<GOOCH>, R::WhileDisplayLists},
    {'7', S::Both, C::LODActive, "tessellationAlpha: ", alphaSmaller, R::No},
    {'8', S::Both, C::LODActive, "tessellationAlpha: ", alphaLarger, R::No},
    {'9', S::Both, C::Tessellation, "currentLODModel: ", chooseLODModel<PN_TRIANGLES>, R::No},
    {'0', S::Both, C::Tessellation, "currentLODModel: ", chooseLODModel<PHONG_TESSELLATION>, R::No},
    {'l', S::Both, C::None, "Toggle Lights: ", toggleLights, R::No},
    {'d', S::Both, C::None, "Toggle Oren Nayar Diffure Model:", toggle<&M::useOrenNayar>, R::No},
    {'f', S::Both, C::None, "Toggle Fog:", toggle<&M::useFog>, R::No},
    {'t', S::SuperQuadricsOnly, C::None, "Toggle Texturing:", superQuadricTexturing, R::No},
    {'t', S::ModelLoaderOnly, C::None, "Toggle Texturing:", modelTexturing, R::No},
    {'s', S::SuperQuadricsOnly, C::None, "Toggle Spherical Mapping:", superQuadricSphericalMapping, R::No},
    {'s', S::ModelLoaderOnly, C::None, "Toggle Spherical Mapping:", modelSphericalMapping, R::No},
    {'j', S::Both, C::None, "Toggle Outline:", toggleOutline, R::No},
    {'k', S::Both, C::OutlineTarget, "Toggle High Quality Outline:", toggleHighQualityOutline, R::No},
    {'[', S::Both, C::Accumulation, "motionBlurSize: ", blurSmaller, R::No},
    {']', S::Both, C::Accumulation, "motionBlurSize: ", blurLarger, R::No},
    {'n', S::Both, C::LODActive, "tessellationLevel: ", levelSmaller, R::No},
    {'m', S::Both, C::LODActive, "tessellationLevel: ", levelLarger, R::No},
    {' ', S::SuperQuadricsOnly, C::LODActive, "useAdaptiveTessellation: ", toggleAdaptiveTessellation, R::No},
    {' ', S::ModelLoaderOnly, C::LODActive, "currentAdaptiveTesselationMode: ", cycleAdaptiveTessellation, R::No},
    {'z', S::SuperQuadricsOnly, C::None, "Slices: ", stepSlices<-1>, R::Always},
    {'x', S::SuperQuadricsOnly, C::None, "Slices: ", stepSlices<+1>, R::Always},
    {'o', S::SuperQuadricsOnly, C::None, "Geometry repetition: ", stepRepetition<-1>, R::Always},
    {'p', S::SuperQuadricsOnly, C::None, "Geometry repetition: ", stepRepetition<+1>, R::Always},
    {'e', S::SuperQuadricsOnly, C::None, "Toggle Geometry Explosion: ", toggle<&M::useGeometryExplosion>, R::Always},
    {'e', S::ModelLoaderOnly, C::EnvironmentTarget, "Toggle Environment Mapping:", modelEnvironmentMapping, R::No},
    {'q', S::ModelLoaderOnly, C::None, "Toggle Back Face Culling: ", toggle<&M::useBackFaceCulling>, R::No},
    {escapeKey, S::SuperQuadricsOnly, C::None, "\nEscape pressed, now exiting Test: Super Quadrics Tests.\n",
     leaveMainLoop, R::No},
    {escapeKey, S::ModelLoaderOnly, C::None, "\nEscape pressed, now exiting Test: Model Loader Tests.\n", leaveMainLoop,
     R::No},
};

const char* const vbo = "currentVBOTest: ";
const char* const geometryShader = "currentGeometryShader: ";

const KeyRow specialKeyRows[] = {
    {GLUT_KEY_F1, S::Both, C::None, vbo, chooseCachingMethod<USE_NO_CACHING_METHOD_1>, R::WhileDisplayLists},
    {GLUT_KEY_F2, S::Both, C::None, vbo, chooseCachingMethod<USE_NO_CACHING_METHOD_2>, R::WhileDisplayLists},
    {GLUT_KEY_F3, S::Both, C::None, vbo, chooseCachingMethod<USE_VERTEX_ARRAYS>, R::WhileDisplayLists},
    {GLUT_KEY_F4, S::Both, C::None, vbo, chooseCachingMethod<USE_DISPLAY_LISTS>, R::Always},
    {GLUT_KEY_F5, S::Both, C::None, vbo, chooseCachingMethod<USE_VBOS>, R::WhileDisplayLists},
    {GLUT_KEY_F6, S::Both, C::Accumulation, "useMotionBlurForScene: ", toggleMotionBlur, R::No},
    {GLUT_KEY_F7, S::Both, C::None, geometryShader, chooseGeometryShader<NO_USE, false>, R::WhileDisplayLists},
    {GLUT_KEY_F8, S::Both, C::None, geometryShader, chooseGeometryShader<PASS_THRU, false>, R::WhileDisplayLists},
    {GLUT_KEY_F9, S::Both, C::None, geometryShader, chooseGeometryShader<CREATE_NORMAL_GEOMETRY, false>,
     R::WhileDisplayLists},
    {GLUT_KEY_F10, S::Both, C::Tessellation, geometryShader, chooseGeometryShader<NO_USE, true>, R::WhileDisplayLists},
    {GLUT_KEY_F11, S::Both, C::Tessellation, geometryShader, chooseGeometryShader<PASS_THRU, true>,
     R::WhileDisplayLists},
    {GLUT_KEY_F12, S::Both, C::Tessellation, geometryShader, chooseGeometryShader<CREATE_NORMAL_GEOMETRY, true>,
     R::WhileDisplayLists},
};

bool inScene(Scenes scenes, SceneKind kind)
{
    switch (scenes) {
    case Scenes::Both:
        return true;
    case Scenes::SuperQuadricsOnly:
        return kind == SceneKind::SuperQuadrics;
    case Scenes::ModelLoaderOnly:
        return kind == SceneKind::ModelLoader;
    }
    return false;
}

bool conditionMet(Condition condition, const SceneCapabilities& capabilities, const SceneSettings& settings)
{
    switch (condition) {
    case Condition::None:
        return true;
    case Condition::Tessellation:
        return capabilities.tessellation;
    case Condition::LODActive:
        return capabilities.tessellation && settings.useLOD;
    case Condition::OutlineTarget:
        return capabilities.outlineTarget;
    case Condition::EnvironmentTarget:
        return capabilities.environmentTarget;
    case Condition::Accumulation:
        return capabilities.accumulation;
    }
    return false;
}

template <std::size_t N> KeyOutcome applyRow(const KeyRow (&rows)[N], int key, SceneKind kind,
                                             const SceneCapabilities& capabilities, ViewSettings& view,
                                             SceneSettings& settings)
{
    view.overlayDirty = true;
    KeyOutcome outcome;
    for (const KeyRow& row : rows) {
        if (row.key != key || !inScene(row.scenes, kind))
            continue;
        if (!conditionMet(row.condition, capabilities, settings))
            break;
        // A request only ever adds to a pending rebuild: two keys between
        // frames must not cancel the first one's rebuild.
        if (row.rebuild == Rebuild::Always
            || (row.rebuild == Rebuild::WhileDisplayLists && settings.currentVBOTest == USE_DISPLAY_LISTS))
            settings.rebuildGeometry = true;
        KeyState state{view, settings};
        outcome.message = row.label + row.effect(state);
        outcome.leaveMainLoop = state.leaveMainLoop;
        break;
    }
    return outcome;
}

} // namespace

KeyOutcome applyKey(SceneKind kind, const SceneCapabilities& capabilities, ViewSettings& view, SceneSettings& settings,
                    unsigned char key)
{
    const int lower = key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
    return applyRow(keyRows, lower, kind, capabilities, view, settings);
}

KeyOutcome applySpecialKey(SceneKind kind, const SceneCapabilities& capabilities, ViewSettings& view,
                           SceneSettings& settings, int glutSpecialKey)
{
    return applyRow(specialKeyRows, glutSpecialKey, kind, capabilities, view, settings);
}

std::vector<SceneKeyRow> sceneKeyRows(SceneKind kind)
{
    std::vector<SceneKeyRow> rows;
    const auto add = [&](const auto& table, bool special) {
        for (const KeyRow& row : table)
            if (inScene(row.scenes, kind))
                rows.push_back({row.key, special, row.label});
    };
    add(keyRows, false);
    add(specialKeyRows, true);
    return rows;
}

void writeKeyMessage(std::ostream& out, const KeyOutcome& outcome)
{
    if (outcome.message)
        out << *outcome.message << std::endl;
}
