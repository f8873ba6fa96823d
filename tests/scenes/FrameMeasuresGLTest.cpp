#include "gpu/DrawCounters.h"
#include "gpu/GpuPassTimer.h"
#include "scenes/SuperQuadricsTests.h"
#include "scenes/VBOTests.h"
#include "shaders/OpenGLShaderSurfaceLightingLODModels.h"
#include "shaders/OpenGLShaderSurfaceLightingModels.h"
#include "shaders/ShaderBuildTimes.h"
#include "support/GLTestContext.h"
#include "support/SceneGLFixture.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using testing_gl::frameSize;

// The superquadrics at their least, 3 slices, in a 128 x 128 frame,
// without overlay or frame-rate text. The shader programs the scene built
// are taken from the build record as it is constructed.
class MeasuredSuperQuadrics : public testing_gl::SceneFixture<SuperQuadricsTests> {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_GL_CONTEXT();
        Velmora::takeShaderBuildTimes();
        scene
            = new SuperQuadricsTests(testing_gl::sceneHost(), frameSize, frameSize, "Textures/", "texture.png", false);
        builtPrograms = Velmora::takeShaderBuildTimes();
        scene->changeSize(frameSize, frameSize);
        scene->showUIInformation = 0;
        scene->animationHeld = true;
        scene->frameRate.fpsStartCounter = std::numeric_limits<std::int64_t>::max();
        for (int i = 0; i < 35; ++i) // 38 slices down to the least, 3
            scene->keyboard('z', 0, 0);
    }

    void TearDown() override
    {
        if (scene != nullptr)
            scene->probe = nullptr;
        testing_gl::SceneFixture<SuperQuadricsTests>::TearDown();
    }

    std::vector<Velmora::ShaderBuildTime> builtPrograms;
};

// Timestamps count nanoseconds; allow one tick per pass bound.
constexpr double resolutionMilliseconds = 1.0e-6;

} // namespace

TEST_F(MeasuredSuperQuadrics, EachPassDrawnIsTimedWithinItsFrame)
{
    GpuPassTimer timer;
    scene->probe = &timer;
    if (!timer.available()) {
        EXPECT_EQ("no timer queries", timer.unavailableReason());
        for (int i = 0; i < 6; ++i)
            scene->renderScene();
        timer.finish();
        EXPECT_TRUE(timer.takeFrames().empty());
        EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
        return;
    }

    const bool accumulation = scene->capabilities.accumulation;
    const struct {
        const char* name;
        int outline;
        int highQualityOutline;
        int overlay;
        bool motionBlur;
        std::set<FramePass> expected;
    } cases[] = {
        {"scene alone", 0, 0, 0, false, {FramePass::Scene}},
        {"stencil outline", 1, 0, 0, false, {FramePass::Scene, FramePass::Outline}},
        {"high-quality outline", 0, 1, 0, false, {FramePass::Scene, FramePass::Outline}},
        {"overlay", 0, 0, 1, false, {FramePass::Scene, FramePass::Overlay}},
        {"motion blur", 0, 0, 0, true,
         accumulation ? std::set<FramePass>{FramePass::Scene, FramePass::MotionBlur}
                      : std::set<FramePass>{FramePass::Scene}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->settings.useOutline = c.outline;
        scene->settings.useHighQualityOutline = c.highQualityOutline;
        scene->showUIInformation = c.overlay;
        scene->useMotionBlurForScene = c.motionBlur;
        // More frames than the timer's ring holds.
        const std::size_t frames = GpuPassTimer::ringFrames + 2;
        for (std::size_t i = 0; i < frames; ++i)
            scene->renderScene();
        timer.finish();
        const std::vector<GpuFrameTimes> times = timer.takeFrames();
        ASSERT_EQ(frames, times.size());
        for (const GpuFrameTimes& frame : times) {
            double sum = 0.0;
            for (std::size_t p = 0; p < framePassCount; ++p) {
                const FramePass pass = static_cast<FramePass>(p);
                ASSERT_EQ(c.expected.count(pass) != 0, frame.pass(pass).has_value()) << framePassName(pass);
                if (frame.pass(pass)) {
                    EXPECT_GE(*frame.pass(pass), 0.0) << framePassName(pass);
                    sum += *frame.pass(pass);
                }
            }
            EXPECT_LE(sum, frame.frameMilliseconds + 2 * framePassCount * resolutionMilliseconds);
        }
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

TEST_F(MeasuredSuperQuadrics, EveryProgramBuiltHasItsCompileAndLinkTime)
{
    std::vector<std::string> expected;
    for (const auto* program : scene->programs.lighting)
        expected.push_back(program->programName());
    for (const auto* program : scene->programs.lod) {
        if (program != nullptr)
            expected.push_back(program->programName());
    }
    EXPECT_EQ(scene->capabilities.tessellation ? 6u : 3u, expected.size());

    std::vector<std::string> recorded;
    for (const Velmora::ShaderBuildTime& entry : builtPrograms) {
        recorded.push_back(entry.programName);
        EXPECT_GE(entry.compileMilliseconds, 0.0) << entry.programName;
        EXPECT_GE(entry.linkMilliseconds, 0.0) << entry.programName;
    }
    std::sort(expected.begin(), expected.end());
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(expected, recorded);
}

// The five ways of submitting the twelve shapes: one draw per shape, but
// one list call for them all; only immediate mode and vertex arrays send
// corners from host memory with every frame.
TEST_F(MeasuredSuperQuadrics, EachSubmissionPathCountsItsDrawsAndHostBytes)
{
    const struct {
        const char* name;
        int key;
        std::uint64_t draws;
        bool sendsCorners;
    } paths[] = {
        {"immediate by value", testing_gl::methodKeys[0], 12, true},
        {"immediate by pointer", testing_gl::methodKeys[1], 12, true},
        {"vertex arrays", testing_gl::methodKeys[2], 12, true},
        {"display list", testing_gl::methodKeys[3], 1, false},
        {"buffer objects", testing_gl::methodKeys[4], 12, false},
    };
    std::set<std::uint64_t> hostBytes;
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        special(path.key);
        // The first frame builds what the path keeps in the driver.
        scene->renderScene();
        takeDrawCounts();
        scene->renderScene();
        const DrawCounts counts = takeDrawCounts();
        EXPECT_EQ(path.draws, counts.drawCalls);
        if (path.sendsCorners)
            hostBytes.insert(counts.bytesUploaded);
        else
            EXPECT_EQ(0u, counts.bytesUploaded);
    }
    // The same corners whichever way they are sent.
    ASSERT_EQ(1u, hostBytes.size());
    EXPECT_GT(*hostBytes.begin(), 0u);
}

namespace {

// The cube, with its overlay shown: the overlay is not counted.
class CountedCube : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_GL_CONTEXT();
        target = std::make_unique<testing_gl::OffscreenTarget>(64, 64);
        ASSERT_TRUE(target->complete());
        takeDrawCounts();
        scene = std::make_unique<VBOTests>(testing_gl::sceneHost(), 64, 64, false);
        constructionCounts = takeDrawCounts();
        scene->changeSize(64, 64);
    }

    void TearDown() override
    {
        if (scene)
            scene->closeFunc();
    }

    std::unique_ptr<testing_gl::OffscreenTarget> target;
    std::unique_ptr<VBOTests> scene;
    DrawCounts constructionCounts;
};

} // namespace

TEST_F(CountedCube, ConstructionUploadsTheFiveBuffers)
{
    // Positions, normals and colours of 24 corners at 3 floats, texture
    // coordinates at 2, 36 byte indices; a bind for each and two unbinds.
    DrawCounts expected;
    expected.stateChanges = 5 + 2;
    expected.bytesUploaded = 3 * 24 * 3 * sizeof(float) + 24 * 2 * sizeof(float) + 36;
    EXPECT_EQ(expected.drawCalls, constructionCounts.drawCalls);
    EXPECT_EQ(expected.stateChanges, constructionCounts.stateChanges);
    EXPECT_EQ(expected.bytesUploaded, constructionCounts.bytesUploaded);
}

TEST_F(CountedCube, AFrameCountsOneDrawAndItsBufferBinds)
{
    // Four array buffers bound and the array binding cleared; the indexed
    // paths bind and clear the index buffer too. Nothing is uploaded.
    const struct {
        const char* name;
        int path;
        std::uint64_t stateChanges;
    } paths[] = {
        {"glDrawArrays", DRAW_ARRAYS, 4 + 1},
        {"glDrawElements", DRAW_ELEMENTS, 5 + 2},
        {"glDrawRangeElements", DRAW_RANGE_ELEMENTS, 5 + 2},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        scene->currentVBOTest = path.path;
        scene->renderScene();
        const DrawCounts counts = takeDrawCounts();
        EXPECT_EQ(1u, counts.drawCalls);
        EXPECT_EQ(path.stateChanges, counts.stateChanges);
        EXPECT_EQ(0u, counts.bytesUploaded);
        // Taking the counts started them again.
        EXPECT_EQ(DrawCounts(), takeDrawCounts());
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}
