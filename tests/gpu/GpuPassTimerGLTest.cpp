/*
 * Tests GpuPassTimer against a live GL context. The first test checks that availability matches
 * the driver's own timestamp support, and that an unavailable timer accepts marks but collects
 * nothing. The second marks more frames than the timer's ring holds, each with its own mix of
 * passes. Once finish has waited, takeFrames must return every ended frame in order, with times
 * only for ended passes and a pass sum within the frame time. A frame that is begun but not ended
 * is dropped.
 */
#include "gpu/GpuPassTimer.h"
#include "support/GLTestContext.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Whether the driver itself says it has timestamps: OpenGL 3.3, or the
// extension in its list.
bool driverHasTimestamps()
{
    // A 3.3 context has timer queries in core, so the extension list is consulted only below it.
    if (testing_gl::contextVersion() >= "3.3")
        return true;
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Padding with spaces and searching for the name between spaces matches whole extension names
    // only, not a longer name that begins with the same text.
    const std::string extensions = std::string(" ") + (list != nullptr ? list : "") + " ";
    return extensions.find(" GL_ARB_timer_query ") != std::string::npos;
}

// Something for the GPU to do inside a pass.
void drawQuads()
{
    // Twenty full-viewport quads give each pass measurable GPU work.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < 20; ++i) {
        glBegin(GL_QUADS);
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(1.0f, -1.0f);
        glVertex2f(1.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
    }
}

struct MarkedFrame {
    const char* name;
    // Each pass marked: begun, drawn, ended.
    std::vector<FramePass> passes;
    // Marked too, but begun without an end: must come out absent.
    std::vector<FramePass> unended;
};

// Passes in frame.unended are begun after the ended ones and get no endPass, so each frame ends
// with at most one pass still open.
void drawFrame(GpuPassTimer& timer, const MarkedFrame& frame)
{
    timer.beginFrame();
    for (const FramePass pass : frame.passes) {
        timer.beginPass(pass);
        drawQuads();
        timer.endPass(pass);
    }
    for (const FramePass pass : frame.unended) {
        timer.beginPass(pass);
        drawQuads();
    }
    timer.endFrame();
}

// Timestamps count nanoseconds; allow one tick per pass bound.
constexpr double resolutionMilliseconds = 1.0e-6;

} // namespace

TEST(GpuPassTimerGL, AvailableExactlyWhereTheDriverHasTimestamps)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    testing_gl::OffscreenTarget target(64, 64);
    GpuPassTimer timer;
    const bool expected = driverHasTimestamps();
    EXPECT_EQ(expected, timer.available()) << "OpenGL " << testing_gl::contextVersion();
    // The reason is empty exactly when the timer is available.
    EXPECT_EQ(expected ? "" : "no timer queries", timer.unavailableReason());
    if (!timer.available()) {
        // Marks and collection are harmless and make nothing.
        for (int i = 0; i < 6; ++i)
            drawFrame(timer, {"scene", {FramePass::Scene}, {}});
        timer.finish();
        EXPECT_TRUE(timer.takeFrames().empty());
    }
    timer.release();
    // After release the timer reports unavailable whatever the driver supports.
    EXPECT_FALSE(timer.available());
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

TEST(GpuPassTimerGL, EveryEndedFrameComesBackWithThePassesItDrew)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    testing_gl::OffscreenTarget target(64, 64);
    GpuPassTimer timer;
    if (!timer.available())
        GTEST_SKIP() << timer.unavailableReason();

    using P = FramePass;
    // More frames than the ring holds, so that slots are reused.
    const std::vector<MarkedFrame> frames = {
        {"scene only", {P::Scene}, {}},
        {"scene and outline", {P::Scene, P::Outline}, {}},
        {"nothing marked", {}, {}},
        {"every pass", {P::Environment, P::Scene, P::Outline, P::Overlay, P::MotionBlur}, {}},
        {"overlay never ended", {P::Scene}, {P::Overlay}},
        {"scene begun twice", {P::Scene, P::Scene}, {}},
        {"environment and scene", {P::Environment, P::Scene}, {}},
    };
    // The frame list must outgrow the ring, so slot reuse is actually exercised.
    ASSERT_GT(frames.size(), GpuPassTimer::ringFrames);
    for (const MarkedFrame& frame : frames)
        drawFrame(timer, frame);
    // Begun but never ended: dropped.
    timer.beginFrame();
    // finish follows a begun, unended frame, which must not appear among the results.
    timer.finish();

    const std::vector<GpuFrameTimes> times = timer.takeFrames();
    ASSERT_EQ(frames.size(), times.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i].name);
        // Frame numbers count ended frames from 0 in the order they were drawn.
        EXPECT_EQ(i, times[i].frame);
        EXPECT_GE(times[i].frameMilliseconds, 0.0);
        double sum = 0.0;
        for (std::size_t p = 0; p < framePassCount; ++p) {
            const FramePass pass = static_cast<FramePass>(p);
            bool marked = false;
            for (const FramePass drawn : frames[i].passes)
                marked = marked || drawn == pass;
            // A pass counts as marked only if it was ended, so the unended overlay must have no
            // value. Scene begun twice still has one value.
            ASSERT_EQ(marked, times[i].pass(pass).has_value()) << framePassName(pass);
            if (marked) {
                EXPECT_GE(*times[i].pass(pass), 0.0) << framePassName(pass);
                sum += *times[i].pass(pass);
            }
        }
        // Each pass may round by a tick at its start and its end, so the allowance is two
        // nanoseconds per pass kind.
        EXPECT_LE(sum, times[i].frameMilliseconds + 2 * framePassCount * resolutionMilliseconds);
    }
    // takeFrames hands over what it has collected, so a second call finds nothing.
    EXPECT_TRUE(timer.takeFrames().empty());
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}
