// The lighting probes on the test's own context: every lighting model the
// driver can build draws what its formula gives, and the probes leave the
// caller's state alone.

#include "bench/LightingProbes.h"
#include "app/SceneHost.h"
#include "gpu/OpenGLDriverInfo.h"
#include "scenes/SceneSettings.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

TEST(LightingProbes, EveryModelTheDriverBuildsDrawsWhatItsFormulaGives)
{
    // Every probe in the loop below is either skipped with a reason or has drawn four pixels that
    // all match its formula.
    VELMORA_REQUIRE_GL_CONTEXT();
    OpenGLDriverInfo& driver = testing_gl::sceneHost().driver();
    // Results are indexed by lighting model value, so results[PHONG] is the Phong probe and the
    // count of 6 covers every model.
    const std::vector<LightingProbeResult> results = runLightingProbes(driver);
    ASSERT_EQ(results.size(), 6u);
    for (const LightingProbeResult& result : results) {
        // The trace attaches the probe's description to any failure in this pass, so a wrong pixel
        // count names its model.
        SCOPED_TRACE(describedLightingProbe(result));
        if (!result.ran) {
            // A skipped probe passes only if it gives a reason; its pixels are not checked.
            EXPECT_FALSE(result.whyNot.empty());
            continue;
        }
        EXPECT_EQ(result.pixels.size(), 4u);
        EXPECT_EQ(result.wrongPixels(), 0);
    }
    // The fixed pipeline and Phong are drawn at every driver level; the
    // other models need the GLSL 3.30 build of the program.
    EXPECT_TRUE(results[FIXED_PIPELINE].ran) << results[FIXED_PIPELINE].whyNot;
    EXPECT_TRUE(results[PHONG].ran) << results[PHONG].whyNot;
    // This relies on the models from BLINN_PHONG to GOOCH having consecutive values. Each must run
    // exactly when the driver supports GLSL 3.30, so running without it fails just as skipping
    // with it does.
    for (int model = BLINN_PHONG; model <= GOOCH; ++model)
        EXPECT_EQ(results[static_cast<std::size_t>(model)].ran, driver.supportsGLSL330) << lightingModelNames[model];
}

// The state is set to values no default would give, the probes run once, and each value is read
// back afterwards.
TEST(LightingProbes, LeaveTheCallersStateAsTheyFoundIt)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    // Whatever draw framebuffer is bound once the target exists is the binding the probes must
    // restore.
    testing_gl::OffscreenTarget target(32, 32);
    ASSERT_TRUE(target.complete());
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // An origin of (3, 4) and a size of 20 by 21 are later read back as x 3 and height 21.
    glViewport(3, 4, 20, 21);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // An orthographic range of 0 to 2 gives projection[0] = 2 / (2 - 0) = 1.
    glOrtho(0.0, 2.0, 0.0, 2.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat lightPosition[4] = {0.0f, 0.0f, 5.0f, 1.0f};
    // With w = 1 the light is positional, and GL stores it transformed by the identity modelview,
    // so z stays 5 when it is read back.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    // The setup must raise no error, so any error seen after the run comes from the probes.
    ASSERT_EQ(testing_gl::takeError(), static_cast<GLenum>(GL_NO_ERROR));

    // The results are dropped, since only the probes' effect on the caller's state is tested here.
    runLightingProbes(testing_gl::sceneHost().driver());

    EXPECT_EQ(testing_gl::takeError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint after = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &after);
    // No program may be left bound after the probes.
    EXPECT_EQ(after, 0);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 3);
    EXPECT_EQ(viewport[3], 21);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[2], 0.75f);
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_EQ(projection[0], 1.0f); // 2 / (right - left)
    GLfloat position[4] = {0, 0, 0, 0};
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_EQ(position[2], 5.0f);
}
