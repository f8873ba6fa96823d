/*
 * Turns a key press into changes of the view and scene settings by looking the key up in constant
 * tables of rows. Each row joins a key and the scenes it serves to a capability condition, a
 * label, an effect function and a rebuild rule. applyRow walks a table in order and takes the
 * first row for the key in the current scene; it refuses the key if that row's condition fails,
 * otherwise it marks a rebuild when the row asks for one, runs the effect and joins the label to
 * the effect's text. The cube reuses this path through a temporary SceneSettings whose
 * currentVBOTest carries its draw path in and out. listRows turns the same tables into SceneKeyRow
 * lists for tools.
 */
#include "scenes/SceneKeys.h"

#include "platform/TextFormat.h"

#include <GL/freeglut.h> // GLUT_KEY_F1 .. GLUT_KEY_F12 only; no GL calls here

#include <algorithm>
#include <ostream>
#include <type_traits>

namespace {

// What a key's effect works on.
struct KeyState {
    // References into the caller's records, so effects change the live settings in place;
    // leaveMainLoop is the only other result an effect can hand back.
    ViewSettings& view;
    SceneSettings& settings;
    bool leaveMainLoop = false;
};

// Applies the key's change and returns the text printed after the row's label.
using KeyEffect = std::string (*)(KeyState&);

// Both: the two large scenes; the cube has rows of its own.
enum class Scenes { Both, SuperQuadricsOnly, ModelLoaderOnly, Cube };

// Each value maps to one capability test in conditionMet; LODActive also needs settings.useLOD,
// which the geometry shader rows set.
enum class Condition { None, Tessellation, LODActive, OutlineTarget, EnvironmentTarget, Accumulation };

enum class Rebuild {
    No,
    Always,
    // Only while the display list is the method: it has the colours and
    // program switches baked in. Read before the effect, so for the method
    // keys it asks whether the method being left is the display list.
    WhileDisplayLists
};

// applyRow takes the first row that matches both key and scene, so a key has several rows only
// when their Scenes differ, as 'u', 't', 's', ' ', 'e' and Escape do.
struct KeyRow {
    int key; // lower-case character, or GLUT special-key code
    Scenes scenes;
    Condition condition;
    const char* label;
    KeyEffect effect;
    Rebuild rebuild;
    // What the row does, by name, so that tools find a setting's key
    // without knowing it: "method USE_VBOS", "lighting model PHONG", "fog".
    const char* command;
};

// Returns the new value so callers can test or print the toggle in one expression; any non-zero
// value flips to 0.
int flip(int& flag)
{
    return flag = flag ? 0 : 1;
}
// The bool overload, picked by toggle when the field is bool.
bool flip(bool& flag)
{
    return flag = !flag;
}

// The cartoon models come with an outline, the others without.
void applyOutlineRule(SceneSettings& s)
{
    // Entering TOON or GOOCH turns the plain outline on only when neither outline is on, so a
    // high-quality outline chosen earlier survives; any other model clears both.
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
    // Clearing both flags first makes the flip below turn texturing back on: spherical 1,
    // texturing 1 becomes spherical 0, texturing 1.
    if (s.useSphericalMapping)
        s.useSphericalMapping = s.useTexturing = 0;
    return flip(s.useTexturing);
}

int toggleSuperQuadricSphericalMapping(SceneSettings& s)
{
    // Texturing follows the new spherical flag, so turning spherical mapping off also turns
    // texturing off.
    return s.useTexturing = flip(s.useSphericalMapping);
}

// In the model scene environment mapping also implies spherical mapping.
int toggleModelTexturing(SceneSettings& s)
{
    // With spherical mapping on, all three flags are cleared and the flip turns plain texturing
    // on; with it off, texturing simply flips.
    if (s.useSphericalMapping)
        s.useEnvironmentMapping = s.useSphericalMapping = s.useTexturing = 0;
    // Turning texturing off also clears both mappings, since neither may stay on without
    // texturing.
    if (!flip(s.useTexturing))
        s.useEnvironmentMapping = s.useSphericalMapping = 0;
    return s.useTexturing;
}

int toggleModelSphericalMapping(SceneSettings& s)
{
    // Leaving environment mapping by this key clears all three flags, so the flip below gives
    // plain spherical mapping with texturing on.
    if (s.useEnvironmentMapping)
        s.useEnvironmentMapping = s.useSphericalMapping = s.useTexturing = 0;
    // Texturing follows the spherical flag, on or off.
    s.useTexturing = flip(s.useSphericalMapping);
    if (s.useSphericalMapping)
        s.useEnvironmentMapping = 0;
    return s.useSphericalMapping;
}

int toggleModelEnvironmentMapping(SceneSettings& s)
{
    // All three flags take the new environment value: turning it on turns texturing and spherical
    // mapping on, turning it off clears all three.
    return s.useTexturing = s.useSphericalMapping = flip(s.useEnvironmentMapping);
}

// The adaptive flags of each mode: on, triangle position, light, contour.
const bool adaptiveModeFlags[5][4] = {
    {false, false, false, false}, {true, true, false, false}, {true, false, true, false},
    {true, false, false, true},   {true, true, true, true},
};

// Advances the mode modulo 5 and copies that mode's row of flags; from mode 4 it wraps to 0 and
// turns every adaptive flag off, and from mode 0 it moves to 1, turning adaptive tessellation and
// the triangle-position metric on.
const char* nextAdaptiveTessellationMode(SceneSettings& s)
{
    s.currentAdaptiveTesselationMode = (s.currentAdaptiveTesselationMode + 1) % 5;
    const bool* flags = adaptiveModeFlags[s.currentAdaptiveTesselationMode];
    s.useAdaptiveTessellation = flags[0];
    s.useTrianglePositionAdaptiveTessellationMetric = flags[1];
    s.useLightAdaptiveTessellationMetric = flags[2];
    s.useContourAdaptiveTessellationMetric = flags[3];
    // The name is indexed by the new mode, so the message reports the mode just entered.
    return adaptiveTessellationModeNames[s.currentAdaptiveTesselationMode];
}

// The model is a template argument so that each table row gets its own plain function pointer
// matching KeyEffect; the outline rule runs after the model changes.
template <int Model> std::string chooseLightingModel(KeyState& k)
{
    k.settings.currentLightingModel = Model;
    applyOutlineRule(k.settings);
    return lightingModelNames[Model];
}

template <int Method> std::string chooseCachingMethod(KeyState& k)
{
    // Only the method changes here; applyRow has already decided the rebuild from the method being
    // left.
    k.settings.currentVBOTest = Method;
    return cachingMethodNames[Method];
}

template <int Mode, bool LOD> std::string chooseGeometryShader(KeyState& k)
{
    // The geometry shader rows also set useLOD: F7 to F9 turn it off and F10 to F12 on, which
    // decides whether the LODActive rows (7, 8, n, m, space) act.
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
    // Slices and segments are set equal and clamped to 3..50; slices at 50 with x stay 50. The
    // label and this text read "Slices: 12 Segments: 12" and end in a newline.
    s.segments = s.slices = std::clamp(s.slices + Step, 3, 50);
    return std::to_string(s.slices) + " Segments: " + std::to_string(s.segments) + "\n";
}

template <int Step> std::string stepRepetition(KeyState& k)
{
    SceneSettings& s = k.settings;
    // Clamped to 1..250, so o at 1 leaves the repetition at 1.
    s.geometryRepetition = std::clamp(s.geometryRepetition + Step, 1, 250);
    return std::to_string(s.geometryRepetition) + "\n";
}

// Float settings step in single precision; comparing against float
// constants is the same as comparing both widened to double.
std::string blurSmaller(KeyState& k)
{
    float& size = k.view.motionBlurSize;
    // Steps down by 0.05 with 0.05 as the floor: 0.3 becomes 0.25, and 0.08 becomes 0.05.
    size = size < 0.1f ? 0.05f : size - 0.05f;
    return floatText(size);
}

std::string blurLarger(KeyState& k)
{
    float& size = k.view.motionBlurSize;
    // Steps up by 0.05 while at or below 0.9; any larger value is set to 0.95, so 0.92 becomes
    // 0.95.
    size = size <= 0.9f ? size + 0.05f : 0.95f;
    return floatText(size);
}

std::string alphaSmaller(KeyState& k)
{
    float& alpha = k.settings.tessellationAlpha;
    // Values below 0.05 go straight to 0, so 0.03 becomes 0 instead of going negative.
    alpha = alpha >= 0.05f ? alpha - 0.05f : 0.0f;
    return floatText(alpha);
}

std::string alphaLarger(KeyState& k)
{
    float& alpha = k.settings.tessellationAlpha;
    // Values above 0.95 are set to 1, so 0.97 becomes 1.
    alpha = alpha <= 0.95f ? alpha + 0.05f : 1.0f;
    return floatText(alpha);
}

std::string levelSmaller(KeyState& k)
{
    float& level = k.settings.tessellationLevel;
    // A level at or below 1 stays unchanged; otherwise it drops by one.
    if (level > 1.0f)
        level -= 1.0f;
    return floatText(level);
}

std::string levelLarger(KeyState& k)
{
    float& level = k.settings.tessellationLevel;
    // A level at or above 64 stays unchanged.
    if (level < 64.0f)
        level += 1.0f;
    return floatText(level);
}

// A plain on/off toggle of one field of either record.
template <typename T, typename Owner> T& field(KeyState& k, T Owner::*member)
{
    // Picks the record at compile time from the member pointer's class, so toggle<&V::x> and
    // toggle<&M::x> share one template.
    if constexpr (std::is_same_v<Owner, ViewSettings>)
        return k.view.*member;
    else
        return k.settings.*member;
}

template <auto Member> std::string toggle(KeyState& k)
{
    // The member's type picks the flip overload, int or bool, and the new value is printed as
    // on/off text.
    return onOffText(flip(field(k, Member)));
}

std::string resetCamera(KeyState& k)
{
    ViewSettings& v = k.view;
    // Angles, pans and zoom all go to 0; the empty text leaves the label "Camera reset." as the
    // whole message.
    v.cameraAngleX = v.cameraAngleY = v.cameraPanX = v.cameraPanY = v.cameraZoom = 0.0;
    return "";
}

std::string toggleLights(KeyState& k)
{
    // The new value decides the text: true means positional lights.
    return flip(k.settings.usePositionalLights) ? "Positional Lights" : "Directional Lights";
}

// The two outlines exclude each other.
std::string toggleOutline(KeyState& k)
{
    // Turning the plain outline on turns the high-quality one off; turning it off leaves the other
    // untouched.
    if (flip(k.settings.useOutline))
        k.settings.useHighQualityOutline = 0;
    return onOffText(k.settings.useOutline);
}

std::string toggleHighQualityOutline(KeyState& k)
{
    // The mirror of toggleOutline: turning the high-quality outline on clears the plain one.
    if (flip(k.settings.useHighQualityOutline))
        k.settings.useOutline = 0;
    return onOffText(k.settings.useHighQualityOutline);
}

std::string toggleMotionBlur(KeyState& k)
{
    // Turning motion blur off returns at once; only turning it on also sets resetMotionBlur.
    if (!flip(k.view.useMotionBlurForScene))
        return "NO_USE";
    k.view.resetMotionBlur = true;
    return "ACCUM BUFFER";
}

std::string toggleAdaptiveTessellation(KeyState& k)
{
    // Prints true/false where most rows print on/off text.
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
    // Only sets the flag; applyRow copies it into KeyOutcome for the caller to act on.
    k.leaveMainLoop = true;
    return "";
}

constexpr int escapeKey = 27;

int lowerCase(unsigned char key)
{
    // Maps A to Z onto a to z so the tables need only lower-case rows; 'V' becomes 'v', while '[',
    // space and Escape pass unchanged.
    return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
}

using C = Condition;
using R = Rebuild;
using S = Scenes;
using V = ViewSettings;
using M = SceneSettings;

// Rows for the same key are split by Scenes, so at most one matches in each scene; order matters
// only among such rows.
const KeyRow keyRows[] = {
    {'v', S::Both, C::None, "Toggle VSynch: ", toggle<&V::useVSynch>, R::No, "vsync"},
    {'a', S::Both, C::None, "Toggle AutoRotate: ", toggle<&V::autoRotate>, R::No, "auto-rotate"},
    {'r', S::Both, C::None, "Camera reset.", resetCamera, R::No, "camera reset"},
    {'b', S::Both, C::None, "Toggle BlackOrWhiteBackground: ", toggle<&V::whiteBackground>, R::No, "background"},
    {'w', S::Both, C::None, "Toggle Wireframe: ", toggle<&V::wireframe>, R::No, "wireframe"},
    {'c', S::Both, C::None, "Toggle Colored Objects: ", toggle<&M::useColoredObjects>, R::No, "colored objects"},
    {'g', S::Both, C::None, "Toggle Gouraud Shading: ", toggle<&M::useGouraudShading>, R::No, "gouraud shading"},
    {'u', S::SuperQuadricsOnly, C::None, "Toggle UI Information Display: ", toggle<&V::showUIInformation>, R::No,
     "ui information"},
    {'u', S::ModelLoaderOnly, C::None, "Toggle UI Information: ", toggle<&V::showUIInformation>, R::No,
     "ui information"},
    {'1', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<FIXED_PIPELINE>, R::WhileDisplayLists,
     "lighting model FIXED_PIPELINE"},
    {'2', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<PHONG>, R::WhileDisplayLists,
     "lighting model PHONG"},
    {'3', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<BLINN_PHONG>, R::WhileDisplayLists,
     "lighting model BLINN_PHONG"},
    {'4', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<GAUSSIAN>, R::WhileDisplayLists,
     "lighting model GAUSSIAN"},
    {'5', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<TOON>, R::WhileDisplayLists,
     "lighting model TOON"},
    {'6', S::Both, C::None, "currentLightingModel: ", chooseLightingModel<GOOCH>, R::WhileDisplayLists,
     "lighting model GOOCH"},
    {'7', S::Both, C::LODActive, "tessellationAlpha: ", alphaSmaller, R::No, "tessellation alpha down"},
    {'8', S::Both, C::LODActive, "tessellationAlpha: ", alphaLarger, R::No, "tessellation alpha up"},
    {'9', S::Both, C::Tessellation, "currentLODModel: ", chooseLODModel<PN_TRIANGLES>, R::No, "LOD model PN_TRIANGLES"},
    {'0', S::Both, C::Tessellation, "currentLODModel: ", chooseLODModel<PHONG_TESSELLATION>, R::No,
     "LOD model PHONG_TESSELLATION"},
    {'l', S::Both, C::None, "Toggle Lights: ", toggleLights, R::No, "lights"},
    {'d', S::Both, C::None, "Toggle Oren Nayar Diffure Model:", toggle<&M::useOrenNayar>, R::No, "oren-nayar"},
    {'f', S::Both, C::None, "Toggle Fog:", toggle<&M::useFog>, R::No, "fog"},
    {'t', S::SuperQuadricsOnly, C::None, "Toggle Texturing:", superQuadricTexturing, R::No, "texture"},
    {'t', S::ModelLoaderOnly, C::None, "Toggle Texturing:", modelTexturing, R::No, "texture"},
    {'s', S::SuperQuadricsOnly, C::None, "Toggle Spherical Mapping:", superQuadricSphericalMapping, R::No,
     "spherical map"},
    {'s', S::ModelLoaderOnly, C::None, "Toggle Spherical Mapping:", modelSphericalMapping, R::No, "spherical map"},
    {'j', S::Both, C::None, "Toggle Outline:", toggleOutline, R::No, "outline"},
    {'k', S::Both, C::OutlineTarget, "Toggle High Quality Outline:", toggleHighQualityOutline, R::No,
     "high-quality outline"},
    {'[', S::Both, C::Accumulation, "motionBlurSize: ", blurSmaller, R::No, "motion blur size down"},
    {']', S::Both, C::Accumulation, "motionBlurSize: ", blurLarger, R::No, "motion blur size up"},
    {'n', S::Both, C::LODActive, "tessellationLevel: ", levelSmaller, R::No, "tessellation level down"},
    {'m', S::Both, C::LODActive, "tessellationLevel: ", levelLarger, R::No, "tessellation level up"},
    {' ', S::SuperQuadricsOnly, C::LODActive, "useAdaptiveTessellation: ", toggleAdaptiveTessellation, R::No,
     "adaptive tessellation"},
    {' ', S::ModelLoaderOnly, C::LODActive, "currentAdaptiveTesselationMode: ", cycleAdaptiveTessellation, R::No,
     "adaptive tessellation mode"},
    {'z', S::SuperQuadricsOnly, C::None, "Slices: ", stepSlices<-1>, R::Always, "slices down"},
    {'x', S::SuperQuadricsOnly, C::None, "Slices: ", stepSlices<+1>, R::Always, "slices up"},
    {'o', S::SuperQuadricsOnly, C::None, "Geometry repetition: ", stepRepetition<-1>, R::Always, "repetition down"},
    {'p', S::SuperQuadricsOnly, C::None, "Geometry repetition: ", stepRepetition<+1>, R::Always, "repetition up"},
    {'e', S::SuperQuadricsOnly, C::None, "Toggle Geometry Explosion: ", toggle<&M::useGeometryExplosion>, R::Always,
     "geometry explosion"},
    {'e', S::ModelLoaderOnly, C::EnvironmentTarget, "Toggle Environment Mapping:", modelEnvironmentMapping, R::No,
     "environment map"},
    {'q', S::ModelLoaderOnly, C::None, "Toggle Back Face Culling: ", toggle<&M::useBackFaceCulling>, R::No,
     "back-face culling"},
    {escapeKey, S::SuperQuadricsOnly, C::None, "\nEscape pressed, now exiting Test: Super Quadrics Tests.\n",
     leaveMainLoop, R::No, "exit"},
    {escapeKey, S::ModelLoaderOnly, C::None, "\nEscape pressed, now exiting Test: Model Loader Tests.\n", leaveMainLoop,
     R::No, "exit"},
};

// Labels shared by several special-key rows below.
const char* const vbo = "currentVBOTest: ";
const char* const geometryShader = "currentGeometryShader: ";

// F4 rebuilds always, because entering display lists needs a rebuild whatever the method being
// left; the other method rows rebuild only when leaving display lists.
const KeyRow specialKeyRows[] = {
    {GLUT_KEY_F1, S::Both, C::None, vbo, chooseCachingMethod<USE_NO_CACHING_METHOD_1>, R::WhileDisplayLists,
     "method USE_NO_CACHING_METHOD_1"},
    {GLUT_KEY_F2, S::Both, C::None, vbo, chooseCachingMethod<USE_NO_CACHING_METHOD_2>, R::WhileDisplayLists,
     "method USE_NO_CACHING_METHOD_2"},
    {GLUT_KEY_F3, S::Both, C::None, vbo, chooseCachingMethod<USE_VERTEX_ARRAYS>, R::WhileDisplayLists,
     "method USE_VERTEX_ARRAYS"},
    {GLUT_KEY_F4, S::Both, C::None, vbo, chooseCachingMethod<USE_DISPLAY_LISTS>, R::Always, "method USE_DISPLAY_LISTS"},
    {GLUT_KEY_F5, S::Both, C::None, vbo, chooseCachingMethod<USE_VBOS>, R::WhileDisplayLists, "method USE_VBOS"},
    {GLUT_KEY_F6, S::Both, C::Accumulation, "useMotionBlurForScene: ", toggleMotionBlur, R::No, "motion blur"},
    {GLUT_KEY_F7, S::Both, C::None, geometryShader, chooseGeometryShader<NO_USE, false>, R::WhileDisplayLists,
     "geometry shader NO_USE"},
    {GLUT_KEY_F8, S::Both, C::None, geometryShader, chooseGeometryShader<PASS_THRU, false>, R::WhileDisplayLists,
     "geometry shader PASS_THRU"},
    {GLUT_KEY_F9, S::Both, C::None, geometryShader, chooseGeometryShader<CREATE_NORMAL_GEOMETRY, false>,
     R::WhileDisplayLists, "geometry shader CREATE_NORMAL_GEOMETRY"},
    {GLUT_KEY_F10, S::Both, C::Tessellation, geometryShader, chooseGeometryShader<NO_USE, true>, R::WhileDisplayLists,
     "geometry shader NO_USE with LOD"},
    {GLUT_KEY_F11, S::Both, C::Tessellation, geometryShader, chooseGeometryShader<PASS_THRU, true>,
     R::WhileDisplayLists, "geometry shader PASS_THRU with LOD"},
    {GLUT_KEY_F12, S::Both, C::Tessellation, geometryShader, chooseGeometryShader<CREATE_NORMAL_GEOMETRY, true>,
     R::WhileDisplayLists, "geometry shader CREATE_NORMAL_GEOMETRY with LOD"},
};

// The cube says true or false here where the large scenes say on or off.
std::string toggleCubeAutoRotate(KeyState& k)
{
    // The cube prints true/false here, unlike the large scenes' auto-rotate row.
    return flip(k.view.autoRotate) ? "true" : "false";
}

// The cube keeps its draw path where the large scenes keep the method.
template <int Path> std::string chooseDrawPath(KeyState& k)
{
    // The path is stored in the temporary settings' currentVBOTest; applyCubeKey copies it back to
    // the caller.
    k.settings.currentVBOTest = Path;
    return vboTestPathNames[Path];
}

// Every row is Scenes::Cube, which inScene matches only when there is no kind.
const KeyRow cubeRows[] = {
    {'v', S::Cube, C::None, "Toggle VSynch: ", toggle<&V::useVSynch>, R::No, "vsync"},
    {'a', S::Cube, C::None, "Toggle AutoRotate: ", toggleCubeAutoRotate, R::No, "auto-rotate"},
    {'r', S::Cube, C::None, "Camera reset.", resetCamera, R::No, "camera reset"},
    {'b', S::Cube, C::None, "Toggle BlackOrWhiteBackground: ", toggle<&V::whiteBackground>, R::No, "background"},
    {'w', S::Cube, C::None, "Toggle Wireframe: ", toggle<&V::wireframe>, R::No, "wireframe"},
    {'u', S::Cube, C::None, "Toggle UI Information: ", toggle<&V::showUIInformation>, R::No, "ui information"},
    {escapeKey, S::Cube, C::None, "\nEscape pressed, now exiting Test: VBO Tests.\n", leaveMainLoop, R::No, "exit"},
};

// The rebuild rule is No; the temporary settings, rebuildGeometry included, are dropped after the
// call.
const KeyRow cubeSpecialRows[] = {
    {GLUT_KEY_F1, S::Cube, C::None, vbo, chooseDrawPath<DRAW_ARRAYS>, R::No, "method DRAW_ARRAYS"},
    {GLUT_KEY_F2, S::Cube, C::None, vbo, chooseDrawPath<DRAW_ELEMENTS>, R::No, "method DRAW_ELEMENTS"},
    {GLUT_KEY_F3, S::Cube, C::None, vbo, chooseDrawPath<DRAW_RANGE_ELEMENTS>, R::No, "method DRAW_RANGE_ELEMENTS"},
};

// No kind: the cube.
bool inScene(Scenes scenes, std::optional<SceneKind> kind)
{
    // An empty optional compares unequal to any SceneKind, so the cube (no kind) matches only Cube
    // rows, and Both needs a kind.
    switch (scenes) {
    case Scenes::Both:
        return kind.has_value();
    case Scenes::SuperQuadricsOnly:
        return kind == SceneKind::SuperQuadrics;
    case Scenes::ModelLoaderOnly:
        return kind == SceneKind::ModelLoader;
    case Scenes::Cube:
        return !kind;
    }
    // Reached only for a value outside the enum.
    return false;
}

bool conditionMet(Condition condition, const SceneCapabilities& capabilities, const SceneSettings& settings)
{
    // Maps each Condition value to its capability test.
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

template <std::size_t N> KeyOutcome applyRow(const KeyRow (&rows)[N], int key, std::optional<SceneKind> kind,
                                             const SceneCapabilities& capabilities, ViewSettings& view,
                                             SceneSettings& settings)
{
    // Set before the lookup, so unknown and refused keys also mark the overlay dirty.
    view.overlayDirty = true;
    KeyOutcome outcome;
    for (const KeyRow& row : rows) {
        // Rows for other keys or other scenes are skipped.
        if (row.key != key || !inScene(row.scenes, kind))
            continue;
        // The first matching row decides: an unmet condition refuses the key, with no message and
        // no later row tried.
        if (!conditionMet(row.condition, capabilities, settings))
            break;
        // A request only ever adds to a pending rebuild: two keys between
        // frames must not cancel the first one's rebuild.
        if (row.rebuild == Rebuild::Always
            || (row.rebuild == Rebuild::WhileDisplayLists && settings.currentVBOTest == USE_DISPLAY_LISTS))
            settings.rebuildGeometry = true;
        // A fresh state per call, so leaveMainLoop starts false.
        KeyState state{view, settings};
        // Label and effect text join into the message; z with 10 slices gives "Slices: 9 Segments:
        // 9" and a newline.
        outcome.message = row.label + row.effect(state);
        outcome.leaveMainLoop = state.leaveMainLoop;
        break;
    }
    return outcome;
}

} // namespace

// The key is lower-cased first, so 'F' acts as 'f'.
KeyOutcome applyKey(SceneKind kind, const SceneCapabilities& capabilities, ViewSettings& view, SceneSettings& settings,
                    unsigned char key)
{
    return applyRow(keyRows, lowerCase(key), kind, capabilities, view, settings);
}

// Special keys are not lower-cased; codes without a row give an empty outcome.
KeyOutcome applySpecialKey(SceneKind kind, const SceneCapabilities& capabilities, ViewSettings& view,
                           SceneSettings& settings, int glutSpecialKey)
{
    return applyRow(specialKeyRows, glutSpecialKey, kind, capabilities, view, settings);
}

namespace {

// Ordinary rows come first, then special ones, each in table order; rows are filtered by scene
// only, not by conditions.
template <std::size_t N, std::size_t S> std::vector<SceneKeyRow>
listRows(const KeyRow (&ordinary)[N], const KeyRow (&special)[S], std::optional<SceneKind> kind)
{
    std::vector<SceneKeyRow> rows;
    // A generic lambda, since the two tables are arrays of different sizes.
    const auto add = [&](const auto& table, bool isSpecial) {
        for (const KeyRow& row : table)
            if (inScene(row.scenes, kind))
                rows.push_back({row.key, isSpecial, row.label, row.command});
    };
    add(ordinary, false);
    add(special, true);
    return rows;
}

} // namespace

// Only currentVBOTest carries state in and out of the default-constructed settings; changes to
// other fields are dropped. The empty capabilities are never consulted, since no cube row has a
// condition.
KeyOutcome applyCubeKey(ViewSettings& view, int& drawPath, unsigned char key)
{
    SceneSettings settings;
    settings.currentVBOTest = drawPath;
    const KeyOutcome outcome = applyRow(cubeRows, lowerCase(key), std::nullopt, {}, view, settings);
    drawPath = settings.currentVBOTest;
    return outcome;
}

// The special-key form of applyCubeKey, with the same copy in and out of the draw path.
KeyOutcome applyCubeSpecialKey(ViewSettings& view, int& drawPath, int glutSpecialKey)
{
    SceneSettings settings;
    settings.currentVBOTest = drawPath;
    const KeyOutcome outcome = applyRow(cubeSpecialRows, glutSpecialKey, std::nullopt, {}, view, settings);
    drawPath = settings.currentVBOTest;
    return outcome;
}

std::vector<SceneKeyRow> sceneKeyRows(SceneKind kind)
{
    return listRows(keyRows, specialKeyRows, kind);
}

std::vector<SceneKeyRow> cubeKeyRows()
{
    return listRows(cubeRows, cubeSpecialRows, std::nullopt);
}

// Linear search returning the first match; the pointer points into rows and stays valid only while
// that vector is unchanged and alive.
const SceneKeyRow* findKeyRow(const std::vector<SceneKeyRow>& rows, const std::string& command)
{
    for (const SceneKeyRow& row : rows)
        if (row.command == command)
            return &row;
    return nullptr;
}

// Special keys and space use the tool name ("F6", "space"); any other key shows as its own single
// character, so '[' stays "[".
std::string overlayKeyName(const SceneKeyRow& row)
{
    if (row.special || row.key == ' ')
        return toolKeyName(row);
    return std::string(1, static_cast<char>(row.key));
}

std::string toolKeyName(const SceneKeyRow& row)
{
    // F keys are numbered by their offset from GLUT_KEY_F1, so GLUT_KEY_F1 + 5 gives "F6"; any
    // other special code becomes "special" and its number.
    if (row.special)
        return row.key >= GLUT_KEY_F1 && row.key <= GLUT_KEY_F12 ? "F" + std::to_string(row.key - GLUT_KEY_F1 + 1)
                                                                 : "special" + std::to_string(row.key);
    // Only the characters named differently by the tool are mapped; other keys print as
    // themselves.
    switch (row.key) {
    case ' ':
        return "space";
    case '[':
        return "bracketleft";
    case ']':
        return "bracketright";
    case escapeKey:
        return "Escape";
    default:
        return std::string(1, static_cast<char>(row.key));
    }
}

void writeKeyMessage(std::ostream& out, const KeyOutcome& outcome)
{
    // An empty message writes nothing; std::endl both ends the line and flushes.
    if (outcome.message)
        out << *outcome.message << std::endl;
}
