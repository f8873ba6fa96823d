// The sweep and the validation in the test's own window, with the
// generated default assets of the run directory.

#include "bench/BenchRunner.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A short validation: the cube's two full paths, and the Phong pictures of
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
    // DRAW_ELEMENTS against DRAW_ARRAYS; four methods against the first in each scene.
    const int expectedComparisons[2] = {1, 8};
    int run = 0;
    for (const BenchOptions& options : {cube, large}) {
        std::ostringstream findings;
        const ValidationSummary summary = runValidation(testing_gl::sceneHost(), options, testing_gl::windowSize,
                                                        testing_gl::windowSize, findings, progress, sceneOutput);
        EXPECT_TRUE(summary.passed()) << findings.str();
        EXPECT_EQ(summary.comparisons, expectedComparisons[run++]) << findings.str();
    }
}

TEST_F(BenchInWindow, AMethodThatDrawsDifferentlyFailsWithItsImages)
{
    const std::filesystem::path directory
        = std::filesystem::temp_directory_path() / ("velmora-validate-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    BenchOptions options;
    options.tests = {2};
    options.filter = "/ PHONG / NO_USE / LOD off";
    options.slices = 8;
    options.outputDirectory = directory.string();
    BenchHooks hooks;
    // 100 pixels of one method's frame, each red value moved by exactly 100.
    hooks.alterValidationFrame = [](const BenchCombination& c, std::vector<std::uint8_t>& rgba) {
        if (c.methodName != "USE_VERTEX_ARRAYS")
            return;
        for (std::size_t pixel = 0; pixel < 100; ++pixel) {
            std::uint8_t& red = rgba[pixel * 4];
            red = static_cast<std::uint8_t>(red >= 128 ? red - 100 : red + 100);
        }
    };
    std::ostringstream findings;
    const ValidationSummary summary = runValidation(testing_gl::sceneHost(), options, testing_gl::windowSize,
                                                    testing_gl::windowSize, findings, progress, sceneOutput, hooks);
    EXPECT_FALSE(summary.passed());
    EXPECT_EQ(summary.mismatches, 1);
    EXPECT_EQ(summary.comparisons, 4); // five methods, each against the first
    EXPECT_NE(findings.str().find("MISMATCH test 2 PHONG / NO_USE / LOD off: USE_VERTEX_ARRAYS differs from "
                                  "USE_NO_CACHING_METHOD_1, largest channel difference 100, 100 pixels differ\n"),
              std::string::npos)
        << findings.str();
    const std::string stem = (directory / "test2-PHONG_NO_USE_LOD_off-").string();
    for (const std::string& file : {stem + "USE_NO_CACHING_METHOD_1.png", stem + "USE_VERTEX_ARRAYS.png",
                                    stem + "USE_NO_CACHING_METHOD_1-vs-USE_VERTEX_ARRAYS-difference.png"})
        EXPECT_EQ(firstBytes(file, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << file;
    std::filesystem::remove_all(directory);
}

namespace {

// 100 pixels of a frame, each red value moved by exactly 100.
void moveRed(std::vector<std::uint8_t>& rgba)
{
    for (std::size_t pixel = 0; pixel < 100; ++pixel) {
        std::uint8_t& red = rgba[pixel * 4];
        red = static_cast<std::uint8_t>(red >= 128 ? red - 100 : red + 100);
    }
}

} // namespace

// The cube's keys from the defaults (v r b) under both full paths; the
// second path's frames after r and b are changed. The first difference is
// shown with its images, the one right after it counted.
TEST_F(BenchInWindow, AKeyStepThatDrawsDifferentlyFailsWithItsImages)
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
    EXPECT_EQ(summary.mismatches, 2);
    EXPECT_EQ(summary.glErrors, 0) << findings.str();
    const std::string text = findings.str();
    EXPECT_EQ(text.rfind("Key validation with seed 1 (--seed 1 repeats its walk)\n", 0), 0u) << text;
    EXPECT_NE(text.find("MISMATCH test 1 keys from the defaults, step 2 'r' after v: DRAW_ELEMENTS differs from "
                        "DRAW_ARRAYS, largest channel difference 100, 100 pixels differ\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  DRAW_ELEMENTS still differs at 1 later steps of this sequence (not shown)\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("step 3"), std::string::npos) << text;
    const std::string stem = (directory / "test1-keys-from_the_defaults-step2-").string();
    for (const std::string& file :
         {stem + "DRAW_ARRAYS.png", stem + "DRAW_ELEMENTS.png", stem + "DRAW_ARRAYS-vs-DRAW_ELEMENTS-difference.png"})
        EXPECT_EQ(firstBytes(file, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << file;
    std::filesystem::remove_all(directory);
}

// A short walk over the superquadrics' keys under the first method and
// buffer objects, chosen with --filter and --skip. The frame after the third
// key is changed; the scene rebuilt draws the first method's picture again,
// and the keys after it match.
TEST_F(BenchInWindow, AKeyStepThatARebuildSetsRightIsSaidSo)
{
    const std::filesystem::path directory
        = std::filesystem::temp_directory_path() / ("velmora-keys-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    BenchOptions options;
    options.tests = {2};
    options.slices = 8;
    options.walkLength = 6;
    options.seed = 7;
    options.filter = "keys walk";
    options.skips = {"USE_NO_CACHING_METHOD_2", "USE_VERTEX_ARRAYS", "USE_DISPLAY_LISTS"};
    options.outputDirectory = directory.string();
    BenchHooks hooks;
    hooks.alterKeyStepFrame = [](const KeyStepFrame& f, std::vector<std::uint8_t>& rgba) {
        if (f.methodName == "USE_VBOS" && f.step == 3)
            moveRed(rgba);
    };
    std::ostringstream findings;
    const KeyValidationSummary summary
        = runKeyValidation(testing_gl::sceneHost(), options, testing_gl::windowSize, testing_gl::windowSize, findings,
                           progress, sceneOutput, hooks);
    EXPECT_EQ(summary.steps, 6);
    EXPECT_EQ(summary.comparisons, 6);
    EXPECT_EQ(summary.mismatches, 1) << findings.str();
    EXPECT_EQ(summary.glErrors, 0) << findings.str();
    const std::string text = findings.str();
    const std::size_t line = text.find("MISMATCH test 2 keys walk, step 3 '");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_NE(text.find(": USE_VBOS differs from USE_NO_CACHING_METHOD_1, largest channel difference 100, 100 pixels "
                        "differ; rebuilt, it draws the same\n",
                        line),
              std::string::npos)
        << text;
    std::filesystem::remove_all(directory);
}
