/*
 * Checks the window-free parts of the bench. It covers which combinations the sweep and the
 * validation list for each test and capability set, the keys that enter and leave each one, the
 * image tolerances, the combinations reported as unsupported, how filter, skips and LOD choose,
 * how settings are matched, and two text helpers. Lists come from sweepCombinations or
 * validationCombinations, and single items are looked up by display name through the local
 * helpers. The first test checks that those names are unique, which the lookups rely on. GLUT is
 * included only for its key constants.
 */
#include "bench/BenchCombinations.h"
#include "bench/BenchRunner.h"

#include <GL/freeglut.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Every capability flag on; under this set test 2 lists 5 x (1 + 30 + 6) = 185 combinations.
SceneCapabilities allFeatures()
{
    return SceneCapabilities{true, true, true, true, true};
}

// An OpenGL 2.1 driver: no geometry shaders, no tessellation.
SceneCapabilities olderDriver()
{
    // With the first two flags off, each method keeps only 1 + 5 non-effect combinations instead
    // of 1 + 30.
    return SceneCapabilities{false, false, true, true, true};
}

// Keeps list order, so comparing against an expected vector also checks the order.
std::vector<std::string> names(const std::vector<BenchCombination>& list)
{
    std::vector<std::string> result;
    for (const BenchCombination& c : list)
        result.push_back(c.name);
    return result;
}

const BenchCombination& byName(const std::vector<BenchCombination>& list, const std::string& name)
{
    // Static, so the reference returned on a miss stays valid; found items are references into the
    // caller's list, which must outlive them.
    static const BenchCombination none;
    for (const BenchCombination& c : list)
        if (c.name == name)
            return c;
    // A non-fatal failure, so the test goes on and reports the other mismatches.
    ADD_FAILURE() << "no combination " << name;
    return none;
}

} // namespace

TEST(BenchCombinations, CountsPerTestAndDriver)
{
    // Per caching method: the fixed pipeline, 5 shader models x 3 geometry
    // modes x LOD off/on, then the effects (test 2: 6, test 3 adds the
    // environment map). Without geometry shaders and tessellation: 1 + 5.
    struct Case {
        int test;
        SceneCapabilities capabilities;
        // Total size of the list; for test 2 with all features, 5 x (1 + 30 + 6) = 185.
        std::size_t expected;
    } cases[] = {
        {1, allFeatures(), 3},
        {2, allFeatures(), 5 * (1 + 30 + 6)},
        {3, allFeatures(), 5 * (1 + 30 + 7)},
        {2, olderDriver(), 5 * (1 + 5 + 6)},
        {3, SceneCapabilities{}, 5 * (1 + 5 + 4)}, // no outline target, environment target, accumulation
    };
    // Each case also checks that names are unique, since byName returns the first match.
    for (const Case& c : cases) {
        const std::vector<BenchCombination> list = sweepCombinations(c.test, c.capabilities);
        EXPECT_EQ(list.size(), c.expected) << "test " << c.test;
        const std::vector<std::string> all = names(list);
        // The set drops duplicates, so its size falls below the list's only if two combinations
        // share a name.
        EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size()) << "names must be unique";
    }
    // Empty capabilities still give all three cube paths, in this order.
    EXPECT_EQ(names(sweepCombinations(1, {})),
              (std::vector<std::string>{"DRAW_ARRAYS", "DRAW_ELEMENTS", "DRAW_RANGE_ELEMENTS"}));
}

// The validation sees the cube from the front, turned both ways (each
// turn shows three faces, the two turns all six) and as lines; the paths
// that draw the same settings share their settings' name. The other tests'
// lists are the sweep's.
TEST(BenchCombinations, TheValidationTurnsTheCube)
{
    // Path-major order: 3 paths x 5 views = 15 names.
    std::vector<std::string> expected;
    for (const char* path : {"DRAW_ARRAYS", "DRAW_ELEMENTS", "DRAW_RANGE_ELEMENTS"})
        for (const char* view : {"", " / turned 30 45", " / turned -30 -135", " / wireframe 30 45",
                                 " / wireframe -30 -135"})
            expected.push_back(std::string(path) + view);
    const std::vector<BenchCombination> cube = validationCombinations(1, {});
    EXPECT_EQ(expected, names(cube));
    // Different draw paths with the same view share one settings name, so they are judged as one
    // picture.
    EXPECT_EQ(byName(cube, "DRAW_ARRAYS / turned -30 -135").settingsName,
              byName(cube, "DRAW_ELEMENTS / turned -30 -135").settingsName);
    // For test 2 the validation list is exactly the sweep list, order included.
    EXPECT_EQ(names(validationCombinations(2, allFeatures())), names(sweepCombinations(2, allFeatures())));
}

TEST(BenchCombinations, KeysLeadToEachCombinationAndBack)
{
    const std::vector<BenchCombination> list = sweepCombinations(3, allFeatures());
    struct Case {
        const char* name;
        // Each key is a (special, code) pair: special keys are GLUT function keys, the others are
        // characters such as '5' or 'e'.
        std::vector<std::pair<bool, int>> enter;
        std::vector<std::pair<bool, int>> leave;
    } cases[] = {
        {"USE_VBOS / TOON / PASS_THRU / LOD on", {{true, GLUT_KEY_F5}, {false, '5'}, {true, GLUT_KEY_F11}}, {}},
        {"USE_NO_CACHING_METHOD_1 / FIXED_PIPELINE / NO_USE / LOD off",
         {{true, GLUT_KEY_F1}, {false, '1'}, {true, GLUT_KEY_F7}},
         {}},
        {"USE_VERTEX_ARRAYS / GOOCH / CREATE_NORMAL_GEOMETRY / LOD off",
         {{true, GLUT_KEY_F3}, {false, '6'}, {true, GLUT_KEY_F9}},
         {}},
        {"USE_DISPLAY_LISTS / PHONG / motion blur",
         {{true, GLUT_KEY_F4}, {false, '2'}, {true, GLUT_KEY_F7}, {true, GLUT_KEY_F6}},
         {{true, GLUT_KEY_F6}}},
        {"USE_VBOS / PHONG / environment map",
         {{true, GLUT_KEY_F5}, {false, '2'}, {true, GLUT_KEY_F7}, {false, 'e'}},
         {{false, 'e'}}},
    };
    // Keys become pairs so that vector equality compares the kind, the code and the order.
    for (const Case& c : cases) {
        const BenchCombination& combination = byName(list, c.name);
        std::vector<std::pair<bool, int>> enter, leave;
        for (const BenchKey& k : keysToEnter(combination))
            enter.emplace_back(k.special, k.code);
        for (const BenchKey& k : keysToLeave(combination))
            leave.emplace_back(k.special, k.code);
        EXPECT_EQ(enter, c.enter) << c.name;
        EXPECT_EQ(leave, c.leave) << c.name;
    }
    // The cube takes a single key: F2 for DRAW_ELEMENTS.
    const std::vector<BenchCombination> cube = sweepCombinations(1, {});
    const BenchCombination& elements = byName(cube, "DRAW_ELEMENTS");
    ASSERT_EQ(keysToEnter(elements).size(), 1u);
    EXPECT_EQ(keysToEnter(elements)[0].code, GLUT_KEY_F2);
}

// The keys come from the scenes' tables: every combination a sweep can
// visit finds its keys there, the cube's included.
TEST(BenchCombinations, EveryCombinationFindsItsKeysInTheTable)
{
    // The expected counts equal those traced in the first test: 3, 185 and 190.
    const struct {
        const char* name;
        int test;
        std::size_t combinations;
    } cases[] = {
        {"cube", 1, 3},
        {"superquadrics", 2, 5 * (1 + 5 * 3 * 2 + 6)},
        {"model", 3, 5 * (1 + 5 * 3 * 2 + 7)},
    };
    for (const auto& c : cases) {
        const std::vector<BenchCombination> list = sweepCombinations(c.test, allFeatures());
        EXPECT_EQ(c.combinations, list.size()) << c.name;
        // keysToEnter and keysToLeave must find a table entry for every swept combination, without
        // throwing.
        for (const BenchCombination& combination : list) {
            EXPECT_NO_THROW(keysToEnter(combination)) << combination.name;
            EXPECT_NO_THROW(keysToLeave(combination)) << combination.name;
        }
    }
}

TEST(BenchCombinations, EqualSettingsShareTheirSettingsName)
{
    // "BLINN_PHONG / PASS_THRU / LOD on" appears once under each of the five caching methods, so
    // five method names collect.
    const std::vector<BenchCombination> list = sweepCombinations(2, allFeatures());
    std::set<std::string> methods;
    for (const BenchCombination& c : list)
        if (c.settingsName == "BLINN_PHONG / PASS_THRU / LOD on")
            methods.insert(c.methodName);
    EXPECT_EQ(methods.size(), 5u);
}

TEST(BenchCombinations, ReferenceAllowancesFollowTheEdgesDrawn)
{
    // The radius is 1 in every case; the cube allows ten times the surfaces' failing fraction
    // (0.05 against 0.005), and the twice-size outline allows 64 levels and 0.01.
    const struct {
        const char* name;
        BenchCombination combination;
        int levels;
        double allowed;
    } cases[] = {
        {"surfaces", {2, USE_VBOS, PHONG, PASS_THRU, true, BenchEffect::None, 0, "", "", ""}, 2, 0.005},
        {"fog", {3, USE_VBOS, PHONG, NO_USE, false, BenchEffect::Fog, 0, "", "", ""}, 2, 0.005},
        {"stencil outline", {3, USE_VBOS, PHONG, NO_USE, false, BenchEffect::Outline, 0, "", "", ""}, 2, 0.005},
        {"toon", {2, USE_DISPLAY_LISTS, TOON, NO_USE, false, BenchEffect::None, 0, "", "", ""}, 2, 0.005},
        {"the cube", {1, DRAW_RANGE_ELEMENTS, PHONG, NO_USE, false, BenchEffect::None, 0, "", "", ""}, 2, 0.05},
        {"twice-size outline", {2, USE_VBOS, PHONG, NO_USE, false, BenchEffect::HighQualityOutline, 0, "", "", ""},
         64, 0.01},
    };
    for (const auto& c : cases) {
        const ImageTolerance tolerance = referenceTolerance(c.combination);
        EXPECT_EQ(c.levels, tolerance.levels) << c.name;
        EXPECT_EQ(1, tolerance.radius) << c.name;
        EXPECT_DOUBLE_EQ(c.allowed, tolerance.maxFailingFraction) << c.name;
    }
}

TEST(BenchCombinations, WithoutAnAccumulationBufferMotionBlurIsReportedNotSupported)
{
    // Every unsupported entry must carry exactly this reason and belong to the test that was asked
    // for.
    const std::string reason = "not supported on this host (no accumulation buffer)";
    const struct {
        int test;
        bool accumulationBuffer;
        std::vector<std::string> expected;
    } cases[] = {
        {1, false, {}},
        {2, true, {}},
        {3, true, {}},
        {2,
         false,
         {"USE_NO_CACHING_METHOD_1 / PHONG / motion blur", "USE_NO_CACHING_METHOD_2 / PHONG / motion blur",
          "USE_VERTEX_ARRAYS / PHONG / motion blur", "USE_DISPLAY_LISTS / PHONG / motion blur",
          "USE_VBOS / PHONG / motion blur"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> listed;
        // Each entry pairs a combination with the reason it is skipped.
        for (const auto& [combination, why] : combinationsNotSupported(c.test, c.accumulationBuffer)) {
            listed.push_back(combination.name);
            EXPECT_EQ(reason, why);
            EXPECT_EQ(c.test, combination.test);
        }
        EXPECT_EQ(c.expected, listed) << "test " << c.test << (c.accumulationBuffer ? " with" : " without");
    }
    // Test 3 without an accumulation buffer also reports five entries, one per caching method.
    EXPECT_EQ(5u, combinationsNotSupported(3, false).size());
}

TEST(BenchCombinations, FilterIgnoresCase)
{
    const std::vector<BenchCombination> list = sweepCombinations(2, allFeatures());
    // The match is case-insensitive and by substring: "toon / pass" matches TOON / PASS_THRU with
    // LOD off and on.
    EXPECT_EQ(filterCombinations(list, "toon / pass").size(), 10u); // 5 methods x LOD off/on
    // An empty filter keeps every combination.
    EXPECT_EQ(filterCombinations(list, "").size(), list.size());
    EXPECT_TRUE(filterCombinations(list, "no such thing").empty());
    // Only DRAW_RANGE_ELEMENTS contains "draw_range".
    EXPECT_EQ(filterCombinations(sweepCombinations(1, {}), "draw_range").size(), 1u);
}

// --filter, --skip and --lod together, as the sweep, the validation, the
// count of the sweep's combinations and the key runs all choose.
TEST(BenchCombinations, FilterSkipAndLodChooseTogether)
{
    // Worked through the cases: without --lod only the 5 LOD-off matches stay; with it there are
    // 10; skipping "use_vbos" drops its 2, leaving 8; also skipping "lod on" drops the other four
    // methods' LOD-on entries, leaving 4.
    const std::vector<BenchCombination> list = sweepCombinations(2, allFeatures());
    const struct {
        const char* name;
        std::string filter;
        std::vector<std::string> skips;
        bool lod;
        std::size_t expected;
    } cases[] = {
        {"LOD off only", "toon / pass", {}, false, 5u}, // 5 methods
        {"with --lod", "toon / pass", {}, true, 10u},
        {"a skip", "toon / pass", {"use_vbos"}, true, 8u},
        {"two skips", "toon / pass", {"USE_VBOS", "lod on"}, true, 4u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BenchOptions options;
        options.filter = c.filter;
        options.skips = c.skips;
        options.lod = c.lod;
        EXPECT_EQ(chosenCombinations(list, options).size(), c.expected);
    }
    BenchOptions keys;
    keys.filter = "keys";
    keys.skips = {"DRAW_ELEMENTS"};
    // chosenName applies the same filter and skips to a single name: it needs "keys" and none of
    // the skipped words.
    EXPECT_TRUE(chosenName("DRAW_ARRAYS / keys walk", keys));
    EXPECT_FALSE(chosenName("DRAW_ELEMENTS / keys walk", keys));
    // Without "keys" in the name, the filter rejects it.
    EXPECT_FALSE(chosenName("DRAW_ARRAYS", keys));
}

TEST(BenchCombinations, SettingsMatchFollowsTheKeyRules)
{
    const std::vector<BenchCombination> list = sweepCombinations(3, allFeatures());
    SceneSettings s;
    s.currentVBOTest = USE_VBOS;
    s.currentLightingModel = TOON;
    s.currentGeometryShader = PASS_THRU;
    s.useLOD = true;
    s.useOutline = 1; // Toon brings its outline
    // The LOD flag must match too, so the LOD-off twin of the same settings fails.
    EXPECT_TRUE(settingsMatch(byName(list, "USE_VBOS / TOON / PASS_THRU / LOD on"), s, false));
    EXPECT_FALSE(settingsMatch(byName(list, "USE_VBOS / TOON / PASS_THRU / LOD off"), s, false));
    // Reset, so that nothing from the Toon case carries over.
    s = SceneSettings{};
    s.currentVBOTest = USE_VBOS;
    // The fog combination needs useFog set, not just the method.
    EXPECT_FALSE(settingsMatch(byName(list, "USE_VBOS / PHONG / fog"), s, false));
    s.useFog = 1;
    EXPECT_TRUE(settingsMatch(byName(list, "USE_VBOS / PHONG / fog"), s, false));
    // Settings with fog do not satisfy the motion-blur combination.
    EXPECT_FALSE(settingsMatch(byName(list, "USE_VBOS / PHONG / motion blur"), s, false));
    // With the last argument true, default settings satisfy the motion-blur combination.
    EXPECT_TRUE(settingsMatch(byName(list, "USE_VBOS / PHONG / motion blur"), SceneSettings{}, true));
}

TEST(BenchRunnerText, SceneErrorLinesAndFileNames)
{
    std::string first;
    // Two lines report glGetError; the frame-rate line and "x" are not counted.
    EXPECT_EQ(sceneErrorLines("Current framerate: 12\nrenderScene() glGetError() returned: invalid enum\n"
                              "x\nchangeSize() glGetError() returned: out of memory\n",
                              first),
              2);
    // The first error line is returned without its newline.
    EXPECT_EQ(first, "renderScene() glGetError() returned: invalid enum");
    std::string none;
    // With no error line the count is 0 and the out-parameter is left empty.
    EXPECT_EQ(sceneErrorLines("Toggle Fog: on\n", none), 0);
    EXPECT_EQ(none, "");

    // Each " / " and each space becomes a single underscore.
    EXPECT_EQ(fileNamePart("PHONG / NO_USE / LOD off"), "PHONG_NO_USE_LOD_off");
    // The leading "../../" does not survive, and the remaining slashes become underscores.
    EXPECT_EQ(fileNamePart("../../etc/passwd"), "_etc_passwd");
    // Hyphens are kept.
    EXPECT_EQ(fileNamePart("high-quality outline"), "high-quality_outline");
}
