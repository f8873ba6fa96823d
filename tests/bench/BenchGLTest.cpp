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
    runSweep(options, testing_gl::windowSize, testing_gl::windowSize, report, progress, sceneOutput);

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
        const ValidationSummary summary
            = runValidation(options, testing_gl::windowSize, testing_gl::windowSize, findings, progress, sceneOutput);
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
    const ValidationSummary summary = runValidation(options, testing_gl::windowSize, testing_gl::windowSize, findings,
                                                    progress, sceneOutput, hooks);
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
