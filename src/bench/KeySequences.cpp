#include "bench/KeySequences.h"

#include "scenes/SceneKeys.h"
#include "scenes/SceneRegistry.h"

#include <GL/freeglut.h> // GLUT_KEY_F1 .. GLUT_KEY_F12 only; no GL calls here

#include <algorithm>
#include <random>

namespace {

struct SceneState {
    ViewSettings view;
    SceneSettings settings;
};

// The method is what the validation compares, the overlay prints it, and
// Escape ends the scene: the sequences press every other key.
bool pressable(const SceneKeyRow& row)
{
    return row.command.rfind("method ", 0) != 0 && row.command != "ui information" && row.command != "exit";
}

bool turnsLodOn(const SceneKeyRow& row)
{
    const std::string suffix = " with LOD";
    return row.command.size() > suffix.size()
           && row.command.compare(row.command.size() - suffix.size(), suffix.size(), suffix) == 0;
}

BenchKey keyOf(const KeyPlanScene& scene, const std::string& command)
{
    return sceneKey(sceneRow(scene.kind).number, command);
}

KeyOutcome press(const KeyPlanScene& scene, SceneState& state, const BenchKey& key)
{
    if (key.special)
        return applySpecialKey(scene.kind, scene.capabilities, state.view, state.settings, key.code);
    return applyKey(scene.kind, scene.capabilities, state.view, state.settings, static_cast<unsigned char>(key.code));
}

// Presses key on a copy of state and keeps the result only when the key
// acts and leads to a state the validation can judge; otherwise counts why.
bool tryKey(const KeyPlanScene& scene, SceneState& state, const BenchKey& key, KeyPlan& plan)
{
    SceneState after = state;
    if (!press(scene, after, key).message) {
        ++plan.leftOutRefused;
        return false;
    }
    if (faultAffecting(scene.driverFaults, after.view, after.settings, scene.capabilities) != nullptr) {
        ++plan.leftOutForDriverFaults;
        return false;
    }
    // Settings too slow for the driver, whatever the method: a sequence
    // stopped there would lose its later steps. An effect's combination is
    // drawn with the default lighting and stage, and the cost is the
    // effect's: it is too slow under any of them.
    if (std::any_of(scene.tooSlow.begin(), scene.tooSlow.end(), [&](BenchCombination slow) {
            slow.method = after.settings.currentVBOTest;
            if (slow.effect != BenchEffect::None) {
                slow.lightingModel = after.settings.currentLightingModel;
                slow.geometryShader = after.settings.currentGeometryShader;
                slow.lod = after.settings.useLOD;
            }
            return settingsMatch(slow, after.settings, after.view.useMotionBlurForScene);
        })) {
        ++plan.leftOutTooSlow;
        return false;
    }
    // The explosion moves every corner by rand() on several threads: no two
    // builds of the shapes agree, whatever the method.
    if (after.settings.useGeometryExplosion) {
        ++plan.leftOutForExplosion;
        return false;
    }
    state = after;
    return true;
}

// The level keys step by one and act only while LOD is on.
void addLevelKeys(const KeyPlanScene& scene, SceneState& state, int level, std::vector<BenchKey>& keys)
{
    const float target = static_cast<float>(level);
    for (int step = 0; step < 64 && state.settings.tessellationLevel != target; ++step) {
        const BenchKey key = keyOf(scene, state.settings.tessellationLevel > target ? "tessellation level down"
                                                                                    : "tessellation level up");
        press(scene, state, key);
        keys.push_back(key);
    }
}

// The level the sequences set where the driver tessellates: level 1 makes
// no new vertices, so the tessellation alpha and the choice of PN triangles
// or Phong tessellation would not show; 3 is still cheap.
constexpr int keyTessellationLevel = 3;

void addTableSequence(const char* name, const KeyPlanScene& scene, SceneState state, std::vector<BenchKey> setup,
                      const std::vector<BenchKey>& keys, KeyPlan& plan)
{
    KeySequence sequence{name, std::move(setup), {}};
    for (const BenchKey& key : keys)
        if (tryKey(scene, state, key, plan))
            sequence.steps.push_back(key);
    plan.sequences.push_back(std::move(sequence));
}

// Each step draws until a key acts and keeps clear of the states left out;
// a bounded number of draws, so that a walk always ends. No scene: the
// cube, whose keys all act.
void addWalk(const KeyPlanScene* scene, SceneState state, std::vector<BenchKey> setup,
             const std::vector<BenchKey>& pool, const BenchOptions& options, std::uint32_t seed, KeyPlan& plan)
{
    KeySequence walk{"walk", std::move(setup), {}};
    std::mt19937 random(seed);
    for (int step = 0; step < options.walkLength && !pool.empty(); ++step) {
        for (int draw = 0; draw < 100; ++draw) {
            const BenchKey& key = pool[random() % pool.size()];
            if (scene == nullptr || tryKey(*scene, state, key, plan)) {
                walk.steps.push_back(key);
                break;
            }
        }
    }
    plan.sequences.push_back(std::move(walk));
}

} // namespace

int KeyPlan::steps() const
{
    int count = 0;
    for (const KeySequence& sequence : sequences)
        count += static_cast<int>(sequence.steps.size());
    return count;
}

KeyPlan planSceneKeys(const KeyPlanScene& scene, const BenchOptions& options, std::uint32_t seed)
{
    KeyPlan plan;
    const bool lod = options.lod && scene.capabilities.tessellation;
    std::vector<BenchKey> keys;
    for (const SceneKeyRow& row : sceneKeyRows(scene.kind)) {
        const BenchKey key{row.special, row.key};
        if (!pressable(row))
            continue;
        if (turnsLodOn(row) && !options.lod)
            ++plan.leftOutWithoutLod;
        else
            keys.push_back(key);
    }

    const SceneState start{scene.view, scene.settings};
    const BenchKey lodOnKey = keyOf(scene, "geometry shader NO_USE with LOD");
    const BenchKey lodOffKey = keyOf(scene, "geometry shader NO_USE");
    // The level is set with LOD on, which is then turned off again.
    SceneState levelled = start;
    std::vector<BenchKey> levelSetup;
    if (lod) {
        levelSetup.push_back(lodOnKey);
        press(scene, levelled, lodOnKey);
        addLevelKeys(scene, levelled, keyTessellationLevel, levelSetup);
        levelSetup.push_back(lodOffKey);
        press(scene, levelled, lodOffKey);
    }
    addTableSequence("from the defaults", scene, levelled, levelSetup, keys, plan);
    // The table again with motion blur on from the start: the keys that
    // change what a list holds come before the blur's own key in the table,
    // so without this a list kept stale under the blur would never be drawn.
    if (scene.capabilities.accumulation) {
        SceneState blurred = levelled;
        std::vector<BenchKey> blurSetup = levelSetup;
        const BenchKey blur = keyOf(scene, "motion blur");
        press(scene, blurred, blur);
        blurSetup.push_back(blur);
        addTableSequence("under motion blur", scene, blurred, blurSetup, keys, plan);
    }
    if (lod) {
        SceneState lodOn = start;
        std::vector<BenchKey> lodSetup{lodOnKey};
        press(scene, lodOn, lodOnKey);
        addLevelKeys(scene, lodOn, keyTessellationLevel, lodSetup);
        // Adaptive tessellation brings small triangles down to level 1, and
        // in a small window they all are: the LOD keys would not show.
        const BenchKey space = keyOf(scene, scene.kind == SceneKind::SuperQuadrics ? "adaptive tessellation"
                                                                                   : "adaptive tessellation mode");
        for (int step = 0; step < 5 && lodOn.settings.useAdaptiveTessellation; ++step) {
            press(scene, lodOn, space);
            lodSetup.push_back(space);
        }
        addTableSequence("with LOD on", scene, lodOn, lodSetup, keys, plan);
    }
    addWalk(&scene, levelled, levelSetup, keys, options, seed, plan);
    return plan;
}

KeyPlan planCubeKeys(const BenchOptions& options, std::uint32_t seed)
{
    // The cube's keys; they all act, and the cube has no
    // geometry or tessellation stage. Not w: in wireframe the triangles of
    // the element paths show each face's diagonal, the quads of
    // glDrawArrays do not. Not a: turned, the quads and the triangles round
    // a pixel differently here and there.
    const std::vector<SceneKeyRow> rows = cubeKeyRows();
    std::vector<BenchKey> keys;
    for (const char* command : {"vsync", "camera reset", "background"})
        if (const SceneKeyRow* row = findKeyRow(rows, command))
            keys.push_back({row->special, row->key});
    KeyPlan plan;
    plan.sequences.push_back({"from the defaults", {}, keys});
    addWalk(nullptr, {}, {}, keys, options, seed, plan);
    return plan;
}

std::string keyName(const BenchKey& key)
{
    if (key.special) {
        if (key.code >= GLUT_KEY_F1 && key.code <= GLUT_KEY_F12)
            return "F" + std::to_string(key.code - GLUT_KEY_F1 + 1);
        return "special key " + std::to_string(key.code);
    }
    if (key.code == ' ')
        return "space";
    if (key.code > ' ' && key.code < 127)
        return std::string(1, static_cast<char>(key.code));
    return "key " + std::to_string(key.code);
}
