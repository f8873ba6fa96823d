// The sweep and the validation in the test's own window, with the
// generated default assets of the run directory.

#include "bench/BenchRunner.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

class BenchInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_GL_CONTEXT();
        ASSERT_EQ(chdir(VELMORA_RUN_DIRECTORY), 0);
    }

    SceneOutput sceneOutput;
    std::ostringstream progress;
};

std::string firstBytes(const std::string& path, std::size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
}

} // namespace

TEST_F(BenchInWindow, SweepTimesEveryFrameOfEveryRepeat)
{
    BenchOptions options;
    options.tests = {1};
    options.warmupFrames = 0;
    options.measuredFrames = 3;
    options.repeats = 2;
    BenchReport report;
    runSweep(testing_gl::sceneHost(), options, testing_gl::windowSize, testing_gl::windowSize, report, progress,
             sceneOutput);

    ASSERT_EQ(report.combinations.size(), 3u);
    const double triangles[3] = {12.0, 12.0, 4.0}; // six quads, twelve triangles, two faces
    for (std::size_t i = 0; i < 3; ++i) {
        const CombinationResult& c = report.combinations[i];
        EXPECT_EQ(c.trianglesPerFrame, triangles[i]) << c.name;
        ASSERT_EQ(c.repeatFrameMilliseconds.size(), 2u) << c.name;
        for (const std::vector<double>& repeat : c.repeatFrameMilliseconds) {
            ASSERT_EQ(repeat.size(), 3u);
            for (double ms : repeat)
                EXPECT_GT(ms, 0.0);
        }
        EXPECT_EQ(c.glErrors, 0) << c.firstError;
        // The drawing thread's CPU time is part of the process's (within
        // the two clocks' rounding).
        EXPECT_GT(c.drawThreadMsPerFrame, 0.0) << c.name;
        EXPECT_LE(c.drawThreadMsPerFrame, c.cpuUserMsPerFrame + c.cpuSystemMsPerFrame + 0.1) << c.name;
    }
    // The scene's own report went to the collected output, not to ours.
    EXPECT_NE(sceneOutput.text.find("Toggle VSynch: off"), std::string::npos);
}

// A short validation: the cube's two full paths from five views and its
// range path against the two faces it draws, and the Phong pictures of
// both large scenes (small geometry, so that a software driver is quick).
TEST_F(BenchInWindow, EveryMethodDrawsTheSamePictureInEveryScene)
{
    BenchOptions cube;
    cube.tests = {1};
    BenchOptions large;
    large.tests = {2, 3};
    large.filter = "/ PHONG / NO_USE / LOD off";
    large.slices = 8;
    large.modelFileName = "colored_sphere.ply";
    // DRAW_ELEMENTS against DRAW_ARRAYS and DRAW_RANGE_ELEMENTS against its
    // faces, from 5 views; four methods against the first in each scene.
    const int expectedComparisons[2] = {10, 8};
    int run = 0;
    for (const BenchOptions& options : {cube, large}) {
        std::ostringstream findings;
        const ValidationSummary summary = runValidation(testing_gl::sceneHost(), options, testing_gl::windowSize,
                                                        testing_gl::windowSize, findings, progress, sceneOutput);
        EXPECT_TRUE(summary.passed()) << findings.str();
        EXPECT_EQ(summary.comparisons, expectedComparisons[run++]) << findings.str();
    }
}

namespace {

// The first `pixels` pixels of a frame, each red value moved by exactly 100.
void moveRed(std::vector<std::uint8_t>& rgba, std::size_t pixels = 100)
{
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        std::uint8_t& red = rgba[pixel * 4];
        red = static_cast<std::uint8_t>(red >= 128 ? red - 100 : red + 100);
    }
}

// A record as "METHOD outcome", with a mismatch's pixels, and whether it is
// the odd one out (and of how large a majority).
std::string recordText(const ValidationRecord& r)
{
    std::string text = r.name.substr(0, r.name.find(" / ")) + " " + r.outcome;
    if (r.outcome == "mismatch")
        text += ", " + std::to_string(r.differingPixels) + " pixels, "
                + (r.oddOneOut ? "odd one out of a majority of " + std::to_string(r.majority.size()) : "no majority");
    return text + "\n";
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

// Test 2's Phong settings under the five methods, some methods' frames
// changed: the methods are judged together, and each one outside the
// majority is named, the first method too; without a majority the groups
// are. Each odd method's picture is written beside the majority's.
TEST_F(BenchInWindow, TheMethodsOutsideTheMajorityAreNamedWithTheirImages)
{
    const std::string m1 = "USE_NO_CACHING_METHOD_1", m2 = "USE_NO_CACHING_METHOD_2", va = "USE_VERTEX_ARRAYS",
                      dl = "USE_DISPLAY_LISTS", vbos = "USE_VBOS";
    const std::string where = "MISMATCH test 2 PHONG / NO_USE / LOD off: ";
    const struct {
        const char* name;
        std::map<std::string, std::size_t> moved; // method: pixels whose red moves by 100
        int mismatches;
        int withoutMajority;
        std::vector<std::string> lines;
        std::vector<std::string> images; // after the stem
        std::string records;
    } cases[] = {
        {"the first method is the odd one",
         {{m1, 100}},
         1,
         0,
         {where + m1 + " differs from the other 4 methods (" + m2 + ", " + va + ", " + dl + ", " + vbos
          + " agree), largest channel difference 100, 100 pixels differ\n"},
         {m2 + ".png", m1 + ".png", m2 + "-vs-" + m1 + "-difference.png"},
         m1 + " mismatch, 100 pixels, odd one out of a majority of 4\n" + m2 + " matches\n" + va + " matches\n" + dl
             + " matches\n" + vbos + " matches\n"},
        {"a middle method is the odd one",
         {{va, 100}},
         1,
         0,
         {where + va + " differs from the other 4 methods (" + m1 + ", " + m2 + ", " + dl + ", " + vbos
          + " agree), largest channel difference 100, 100 pixels differ\n"},
         {m1 + ".png", va + ".png", m1 + "-vs-" + va + "-difference.png"},
         m1 + " matches\n" + m2 + " matches\n" + va + " mismatch, 100 pixels, odd one out of a majority of 4\n" + dl
             + " matches\n" + vbos + " matches\n"},
        {"two odd ones, each with its own difference",
         {{m2, 100}, {vbos, 30}},
         2,
         0,
         {where + m2 + " differs from 3 of the other 4 methods (" + m1 + ", " + va + ", " + dl
              + " agree), largest channel difference 100, 100 pixels differ\n",
          where + vbos + " differs from 3 of the other 4 methods (" + m1 + ", " + va + ", " + dl
              + " agree), largest channel difference 100, 30 pixels differ\n"},
         {m1 + ".png", m2 + ".png", vbos + ".png", m1 + "-vs-" + m2 + "-difference.png",
          m1 + "-vs-" + vbos + "-difference.png"},
         m1 + " matches\n" + m2 + " mismatch, 100 pixels, odd one out of a majority of 3\n" + va + " matches\n" + dl
             + " matches\n" + vbos + " mismatch, 30 pixels, odd one out of a majority of 3\n"},
        // Groups 1 and 2 differ in the 50 pixels only group 1 moved; group 3
        // moved none. At least 5 - 2 = 3 methods are wrong.
        {"2-2-1: no majority",
         {{m1, 100}, {m2, 100}, {va, 50}, {dl, 50}},
         3,
         1,
         {where + "no majority among 5 methods: group 1 (" + m1 + ", " + m2 + "), group 2 (" + va + ", " + dl
          + "), group 3 (" + vbos
          + "); group 2 differs from group 1: largest channel difference 100, 50 pixels differ; group 3 differs "
            "from group 1: largest channel difference 100, 100 pixels differ\n"},
         {m1 + ".png", va + ".png", vbos + ".png", m1 + "-vs-" + va + "-difference.png",
          m1 + "-vs-" + vbos + "-difference.png"},
         m1 + " mismatch, 50 pixels, no majority\n" + m2 + " mismatch, 50 pixels, no majority\n" + va
             + " mismatch, 50 pixels, no majority\n" + dl + " mismatch, 50 pixels, no majority\n" + vbos
             + " mismatch, 100 pixels, no majority\n"},
    };
    const std::filesystem::path directory
        = std::filesystem::temp_directory_path() / ("velmora-validate-" + std::to_string(getpid()));
    for (const auto& c : cases) {
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        BenchOptions options;
        options.tests = {2};
        options.filter = "/ PHONG / NO_USE / LOD off";
        options.slices = 8;
        options.outputDirectory = directory.string();
        BenchHooks hooks;
        hooks.alterValidationFrame = [&](const BenchCombination& combination, std::vector<std::uint8_t>& rgba) {
            const auto moved = c.moved.find(combination.methodName);
            if (moved != c.moved.end())
                moveRed(rgba, moved->second);
        };
        std::ostringstream findings;
        const ValidationSummary summary = runValidation(testing_gl::sceneHost(), options, testing_gl::windowSize,
                                                        testing_gl::windowSize, findings, progress, sceneOutput, hooks);
        const std::string text = findings.str();
        EXPECT_FALSE(summary.passed()) << c.name;
        EXPECT_EQ(summary.comparisons, 4) << c.name; // five methods judged together
        EXPECT_EQ(summary.mismatches, c.mismatches) << c.name << "\n" << text;
        EXPECT_EQ(summary.withoutMajority, c.withoutMajority) << c.name;
        EXPECT_EQ(summary.glErrors, 0) << c.name << "\n" << text;
        EXPECT_EQ(c.lines.size(), occurrences(text, "MISMATCH ")) << c.name << "\n" << text;
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(line), std::string::npos) << c.name << "\n" << line << "\n" << text;
        std::string records;
        for (const ValidationRecord& r : summary.records)
            records += recordText(r);
        EXPECT_EQ(c.records, records) << c.name;
        const std::string stem = (directory / "test2-PHONG_NO_USE_LOD_off-").string();
        for (const std::string& file : c.images)
            EXPECT_EQ(firstBytes(stem + file, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << c.name << ": " << file;
    }
    std::filesystem::remove_all(directory);
}

// The cube's keys from the defaults (v r b) under both full paths; the
// second path's frames after r and b are changed. Two methods that differ
// have no majority: the first such step is shown with both pictures, the
// one right after it counted.
TEST_F(BenchInWindow, TwoPathsThatDrawDifferentlyAfterAKeyHaveNoMajority)
{
    const std::filesystem::path directory
        = std::filesystem::temp_directory_path() / ("velmora-keys-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    BenchOptions options;
    options.tests = {1};
    options.walkLength = 0;
    options.seed = 1;
    options.outputDirectory = directory.string();
    BenchHooks hooks;
    hooks.alterKeyStepFrame = [](const KeyStepFrame& f, std::vector<std::uint8_t>& rgba) {
        if (f.methodName == "DRAW_ELEMENTS" && f.step >= 2)
            moveRed(rgba);
    };
    std::ostringstream findings;
    const KeyValidationSummary summary
        = runKeyValidation(testing_gl::sceneHost(), options, testing_gl::windowSize, testing_gl::windowSize, findings,
                           progress, sceneOutput, hooks);
    EXPECT_EQ(summary.seed, 1u);
    EXPECT_EQ(summary.steps, 3);
    EXPECT_EQ(summary.comparisons, 3);
    EXPECT_EQ(summary.mismatches, 2); // one of the two is wrong at steps 2 and 3
    EXPECT_EQ(summary.withoutMajority, 2);
    EXPECT_EQ(summary.glErrors, 0) << findings.str();
    const std::string text = findings.str();
    EXPECT_EQ(text.rfind("Key validation with seed 1 (--seed 1 repeats its walk)\n", 0), 0u) << text;
    EXPECT_NE(text.find("MISMATCH test 1 keys from the defaults, step 2 'r' after v: no majority among 2 methods: "
                        "group 1 (DRAW_ARRAYS), group 2 (DRAW_ELEMENTS); group 2 differs from group 1: largest "
                        "channel difference 100, 100 pixels differ\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  no majority at 1 later steps of this sequence (not shown)\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("step 3"), std::string::npos) << text;
    const std::string stem = (directory / "test1-keys-from_the_defaults-step2-").string();
    for (const std::string& file :
         {stem + "DRAW_ARRAYS.png", stem + "DRAW_ELEMENTS.png", stem + "DRAW_ARRAYS-vs-DRAW_ELEMENTS-difference.png"})
        EXPECT_EQ(firstBytes(file, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << file;
    std::filesystem::remove_all(directory);
}

// A short walk over the superquadrics' keys under three methods, chosen
// with --filter and --skip. One method's frame after the third key is
// changed: it is named against the other two, the first method too. Drawn
// again and rebuilt there, it draws the majority's picture, and the keys
// after it match.
TEST_F(BenchInWindow, TheOddMethodAfterAKeyIsNamedAndARebuildSetsItRight)
{
    const struct {
        const char* odd;
        const char* line;
    } cases[] = {
        {"USE_VBOS", ": USE_VBOS differs from the other 2 methods (USE_NO_CACHING_METHOD_1, USE_NO_CACHING_METHOD_2 "
                     "agree), largest channel difference 100, 100 pixels differ; rebuilt, it draws the same\n"},
        {"USE_NO_CACHING_METHOD_1",
         ": USE_NO_CACHING_METHOD_1 differs from the other 2 methods (USE_NO_CACHING_METHOD_2, USE_VBOS agree), "
         "largest channel difference 100, 100 pixels differ; rebuilt, it draws the same\n"},
    };
    const std::filesystem::path directory
        = std::filesystem::temp_directory_path() / ("velmora-keys-" + std::to_string(getpid()));
    for (const auto& c : cases) {
        std::filesystem::create_directories(directory);
        BenchOptions options;
        options.tests = {2};
        options.slices = 8;
        options.walkLength = 6;
        options.seed = 7;
        options.filter = "keys walk";
        options.skips = {"USE_VERTEX_ARRAYS", "USE_DISPLAY_LISTS"};
        options.outputDirectory = directory.string();
        BenchHooks hooks;
        hooks.alterKeyStepFrame = [&](const KeyStepFrame& f, std::vector<std::uint8_t>& rgba) {
            if (f.methodName == c.odd && f.step == 3)
                moveRed(rgba);
        };
        std::ostringstream findings;
        const KeyValidationSummary summary
            = runKeyValidation(testing_gl::sceneHost(), options, testing_gl::windowSize, testing_gl::windowSize,
                               findings, progress, sceneOutput, hooks);
        const std::string text = findings.str();
        EXPECT_EQ(summary.steps, 6) << c.odd;
        EXPECT_EQ(summary.comparisons, 12) << c.odd; // three methods at each of six steps
        EXPECT_EQ(summary.mismatches, 1) << c.odd << "\n" << text;
        EXPECT_EQ(summary.withoutMajority, 0) << c.odd << "\n" << text;
        EXPECT_EQ(summary.glErrors, 0) << c.odd << "\n" << text;
        EXPECT_EQ(1u, occurrences(text, "MISMATCH ")) << c.odd << "\n" << text;
        const std::size_t line = text.find("MISMATCH test 2 keys walk, step 3 '");
        ASSERT_NE(line, std::string::npos) << c.odd << "\n" << text;
        EXPECT_NE(text.find(c.line, line), std::string::npos) << c.odd << "\n" << text;
        std::filesystem::remove_all(directory);
    }
}
