#include "bench/KeySequences.h"

#include "scenes/SceneKeys.h"
#include "scenes/SceneRegistry.h"

#include <GL/freeglut.h> // special-key codes only

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

constexpr SceneKind SQ = SceneKind::SuperQuadrics;
constexpr SceneKind ML = SceneKind::ModelLoader;

SceneCapabilities allFeatures()
{
    return SceneCapabilities{true, true, true, true, true};
}

// An OpenGL 2.1 driver: no geometry shaders, no tessellation.
SceneCapabilities olderDriver()
{
    return SceneCapabilities{false, false, true, true, true};
}

// A scene as the validation prepares it: overlay, vertical sync and
// rotation off.
KeyPlanScene preparedScene(SceneKind kind, SceneCapabilities capabilities)
{
    KeyPlanScene scene;
    scene.kind = kind;
    scene.capabilities = capabilities;
    scene.view.showUIInformation = 0;
    scene.view.useVSynch = 0;
    scene.settings = defaultSceneSettings(kind);
    // A driver with the line fault, as llvmpipe: the sequences stay out of it.
    for (const KnownDriverFault& fault : knownDriverFaults())
        scene.driverFaults.push_back(&fault);
    return scene;
}

BenchOptions withLod()
{
    BenchOptions options;
    options.lod = true;
    return options;
}

// One step above the level the sequences set, for short setups.
KeyPlanScene atLevel4(KeyPlanScene scene)
{
    scene.settings.tessellationLevel = 4.0f;
    return scene;
}

KeyOutcome pressKey(SceneKind kind, const SceneCapabilities& capabilities, ViewSettings& view, SceneSettings& settings,
                    const BenchKey& key)
{
    if (key.special)
        return applySpecialKey(kind, capabilities, view, settings, key.code);
    return applyKey(kind, capabilities, view, settings, static_cast<unsigned char>(key.code));
}

std::string text(const std::vector<BenchKey>& keys)
{
    std::string result;
    for (const BenchKey& key : keys)
        result += (result.empty() ? "" : " ") + keyName(key);
    return result;
}

struct Expected {
    const char* name;
    const char* setup;
    const char* steps;
};

struct PlanCase {
    const char* name;
    KeyPlanScene scene;
    BenchOptions options;
    std::vector<Expected> tableSequences; // the walk follows them
    int leftOutForDriverFaults;
    int leftOutRefused;
    int leftOutForExplosion;
    int leftOutWithoutLod;
};

} // namespace

// The table in order, less the keys that would draw lines after a
// geometry or tessellation stage, the keys the scene refuses there and,
// without --lod, the keys that turn LOD on. The setups bring the level to
// 3, and with LOD on adaptive tessellation off.
TEST(KeySequences, TableSequencesPerSceneAndDriver)
{
    BenchOptions noWalk = withLod();
    noWalk.walkLength = 0;
    BenchOptions withoutLod;
    withoutLod.walkLength = 0;
    const PlanCase cases[] = {
        {"superquadrics, every feature",
         atLevel4(preparedScene(SQ, allFeatures())),
         noWalk,
         {{"from the defaults", "F10 n F7",
           // Wireframe and Gooch's outline are on when F8-F12 come.
           "v a r b w c g 1 2 3 4 5 6 9 0 l d f t s j k [ ] z x o p F6 F7"},
          // The same keys with the blur on from the start (F6).
          {"under motion blur", "F10 n F7 F6", "v a r b w c g 1 2 3 4 5 6 9 0 l d f t s j k [ ] z x o p F6 F7"},
          {"with LOD on", "F10 n space",
           "v a r b c g 1 2 3 4 7 8 9 0 l d f t s [ ] n m space z x o p F6 F7 F8 F9 F10 F11 F12"}},
         5 + 5 + 5, // F8-F12 from the defaults and under the blur; w 5 6 j k with LOD on
         5 + 5, // 7 8 n m space with LOD off, twice
         3, // e in all three
         0},
        {"superquadrics, OpenGL 2.1",
         preparedScene(SQ, olderDriver()),
         noWalk,
         {{"from the defaults", "", "v a r b w c g 1 2 3 4 5 6 l d f t s j k [ ] z x o p F6 F7 F8 F9"},
          {"under motion blur", "F6", "v a r b w c g 1 2 3 4 5 6 l d f t s j k [ ] z x o p F6 F7 F8 F9"}},
         0,
         10 + 10, // 7 8 9 0 n m space F10 F11 F12, in both
         2,
         0},
        {"model, every feature",
         atLevel4(preparedScene(ML, allFeatures())),
         noWalk,
         {{"from the defaults", "F10 n F7", "v a r b w c g 1 2 3 4 5 6 9 0 l d f t s j k [ ] e q F6 F7"},
          {"under motion blur", "F10 n F7 F6", "v a r b w c g 1 2 3 4 5 6 9 0 l d f t s j k [ ] e q F6 F7"},
          // Four presses of space go round the adaptive modes to none.
          {"with LOD on", "F10 n space space space space",
           "v a r b c g 1 2 3 4 7 8 9 0 l d f t s [ ] n m space e q F6 F7 F8 F9 F10 F11 F12"}},
         5 + 5 + 5,
         5 + 5,
         0,
         0},
        {"model, every feature, without --lod",
         preparedScene(ML, allFeatures()),
         withoutLod,
         {{"from the defaults", "", "v a r b w c g 1 2 3 4 5 6 9 0 l d f t s j k [ ] e q F6 F7"},
          {"under motion blur", "F6", "v a r b w c g 1 2 3 4 5 6 9 0 l d f t s j k [ ] e q F6 F7"}},
         2 + 2, // F8 F9 under wireframe and Gooch, in both
         5 + 5,
         0, // e maps the environment here
         3}, // F10 F11 F12
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyPlan plan = planSceneKeys(c.scene, c.options, 1);
        ASSERT_EQ(plan.sequences.size(), c.tableSequences.size() + 1);
        for (std::size_t i = 0; i < c.tableSequences.size(); ++i) {
            EXPECT_EQ(c.tableSequences[i].name, plan.sequences[i].name);
            EXPECT_EQ(c.tableSequences[i].setup, text(plan.sequences[i].setup));
            EXPECT_EQ(c.tableSequences[i].steps, text(plan.sequences[i].steps));
        }
        EXPECT_EQ("walk", plan.sequences.back().name);
        EXPECT_EQ(plan.sequences.front().setup.size(), plan.sequences.back().setup.size());
        EXPECT_TRUE(plan.sequences.back().steps.empty());
        EXPECT_EQ(c.leftOutForDriverFaults, plan.leftOutForDriverFaults);
        EXPECT_EQ(c.leftOutRefused, plan.leftOutRefused);
        EXPECT_EQ(c.leftOutForExplosion, plan.leftOutForExplosion);
        EXPECT_EQ(c.leftOutWithoutLod, plan.leftOutWithoutLod);
    }
}

TEST(KeySequences, CubeKeysInOrderThenTheWalk)
{
    BenchOptions options;
    options.walkLength = 40;
    const KeyPlan plan = planCubeKeys(options, 7);
    ASSERT_EQ(plan.sequences.size(), 2u);
    EXPECT_EQ("v r b", text(plan.sequences[0].steps));
    ASSERT_EQ(plan.sequences[1].steps.size(), 40u);
    std::set<std::string> walked;
    for (const BenchKey& key : plan.sequences[1].steps)
        walked.insert(keyName(key));
    EXPECT_EQ((std::set<std::string>{"b", "r", "v"}), walked);
    EXPECT_EQ(43, plan.steps());
}

TEST(KeySequences, TheSeedRepeatsTheWalk)
{
    const KeyPlanScene scene = preparedScene(ML, allFeatures());
    const BenchOptions options = withLod();
    const std::string first = text(planSceneKeys(scene, options, 12345).sequences.back().steps);
    EXPECT_EQ(first, text(planSceneKeys(scene, options, 12345).sequences.back().steps));
    EXPECT_NE(first, text(planSceneKeys(scene, options, 12346).sequences.back().steps));
    EXPECT_EQ(24u, planSceneKeys(scene, options, 12345).sequences.back().steps.size());
}

// Long walks, through the geometry and tessellation stages: every key acts,
// none is a method, overlay or Escape key, and no state on the way draws
// lines after such a stage with a shader model or explodes the
// superquadrics.
TEST(KeySequences, TheWalkDrawsAgainWhereAKeyWouldDrawLinesOrBeRefused)
{
    for (SceneKind kind : {SQ, ML}) {
        const KeyPlanScene scene = preparedScene(kind, allFeatures());
        BenchOptions options = withLod();
        options.walkLength = 300;
        const KeyPlan plan = planSceneKeys(scene, options, 99);
        const KeySequence& walk = plan.sequences.back();
        ASSERT_EQ(walk.steps.size(), 300u);
        EXPECT_GT(plan.leftOutForDriverFaults, 0);
        EXPECT_GT(plan.leftOutRefused, 0);
        ViewSettings view = scene.view;
        SceneSettings settings = scene.settings;
        for (const BenchKey& key : walk.setup)
            pressKey(kind, scene.capabilities, view, settings, key);
        int statesWithAStage = 0;
        for (const BenchKey& key : walk.steps) {
            const std::string name = keyName(key);
            EXPECT_TRUE(name != "u" && name != "key 27" && name != "F1" && name != "F2" && name != "F3" && name != "F4"
                        && name != "F5")
                << name;
            EXPECT_TRUE(pressKey(kind, scene.capabilities, view, settings, key).message.has_value()) << name;
            const bool lines = view.wireframe || settings.useOutline || settings.useHighQualityOutline;
            const bool stage = (settings.currentGeometryShader != NO_USE || settings.useLOD)
                               && settings.currentLightingModel != FIXED_PIPELINE;
            statesWithAStage += stage ? 1 : 0;
            EXPECT_FALSE(lines && stage) << "after " << name;
            EXPECT_FALSE(settings.useGeometryExplosion) << "after " << name;
        }
        EXPECT_GT(statesWithAStage, 30);
    }
}

// Settings the combinations found too slow for the driver (under immediate
// mode on the dragon) are left out of every sequence whatever the method in
// use, as the walk of 300 keys and the table sequence show when pressed
// again: a lighting model without a stage whatever the effects, and an
// effect whatever the lighting and stage.
TEST(KeySequences, TheSequencesStayOutOfSettingsTooSlowForTheDriver)
{
    const struct {
        const char* slow;
        std::function<bool(const SceneSettings&)> in;
    } cases[] = {
        {"USE_NO_CACHING_METHOD_1 / GOOCH / NO_USE / LOD off",
         [](const SceneSettings& s) {
             return s.currentLightingModel == GOOCH && s.currentGeometryShader == NO_USE && !s.useLOD;
         }},
        {"USE_NO_CACHING_METHOD_1 / PHONG / high-quality outline",
         [](const SceneSettings& s) { return s.useHighQualityOutline != 0; }},
    };
    for (const auto& c : cases) {
        KeyPlanScene scene = preparedScene(ML, allFeatures());
        for (const BenchCombination& combination : validationCombinations(3, allFeatures()))
            if (combination.name == c.slow)
                scene.tooSlow.push_back(combination);
        ASSERT_EQ(1u, scene.tooSlow.size()) << c.slow;
        ASSERT_NE(USE_NO_CACHING_METHOD_1, scene.settings.currentVBOTest);
        BenchOptions options;
        options.walkLength = 300;
        const KeyPlan plan = planSceneKeys(scene, options, 5);
        EXPECT_GT(plan.leftOutTooSlow, 0) << c.slow;
        for (const KeySequence& sequence : plan.sequences) {
            ViewSettings view = scene.view;
            SceneSettings settings = scene.settings;
            for (const BenchKey& key : sequence.setup)
                pressKey(ML, scene.capabilities, view, settings, key);
            for (const BenchKey& key : sequence.steps) {
                pressKey(ML, scene.capabilities, view, settings, key);
                EXPECT_FALSE(c.in(settings)) << c.slow << ": " << sequence.name << " after " << keyName(key);
            }
        }
    }
}

TEST(KeySequences, LinesAfterAGeometryOrTessellationStage)
{
    struct Case {
        const char* name;
        SceneCapabilities capabilities;
        int wireframe, outline, highQualityOutline;
        int lightingModel, geometryShader;
        bool lod;
        bool expected;
    };
    const Case cases[] = {
        {"wireframe after a geometry stage", allFeatures(), 1, 0, 0, PHONG, PASS_THRU, false, true},
        {"outline after a normal-generating stage", allFeatures(), 0, 1, 0, GOOCH, CREATE_NORMAL_GEOMETRY, false, true},
        {"high-quality outline after tessellation", allFeatures(), 0, 0, 1, BLINN_PHONG, NO_USE, true, true},
        {"wireframe without a stage", allFeatures(), 1, 0, 0, PHONG, NO_USE, false, false},
        {"filled after both stages", allFeatures(), 0, 0, 0, PHONG, CREATE_NORMAL_GEOMETRY, true, false},
        {"fixed pipeline uses neither stage", allFeatures(), 1, 1, 0, FIXED_PIPELINE, PASS_THRU, true, false},
        {"driver without either stage", olderDriver(), 1, 0, 0, PHONG, PASS_THRU, true, false},
    };
    for (const Case& c : cases) {
        ViewSettings view;
        view.wireframe = c.wireframe;
        SceneSettings settings;
        settings.useOutline = c.outline;
        settings.useHighQualityOutline = c.highQualityOutline;
        settings.currentLightingModel = c.lightingModel;
        settings.currentGeometryShader = c.geometryShader;
        settings.useLOD = c.lod;
        EXPECT_EQ(c.expected, drawsLinesAfterGeometryOrTessellationStage(view, settings, c.capabilities)) << c.name;
    }
}

TEST(KeySequences, KeyNames)
{
    const struct {
        BenchKey key;
        const char* name;
    } cases[] = {
        {{false, 'c'}, "c"},         {{false, ' '}, "space"},       {{false, '['}, "["},
        {{true, GLUT_KEY_F1}, "F1"}, {{true, GLUT_KEY_F10}, "F10"}, {{false, 27}, "key 27"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, keyName(c.key));
}
