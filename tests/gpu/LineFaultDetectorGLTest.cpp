/*
 * Tests detectLinesAfterGeometryStageFault. On llvmpipe the fault must show on every call for each
 * trigger set. With no triggers it must never show, even right after a run that showed it. The
 * caller's GL bindings and state must come back unchanged, and an error pending before the call
 * must stay available to takeFrameGLError. Without OpenGL 3.2 it must refuse with a reason and
 * touch nothing. The fixture clears both error stores first, so each test starts with none
 * pending.
 */
#include "gpu/LineFaultDetector.h"
#include "gpu/PendingGLError.h"
#include "support/GLTestContext.h"

#include <gmock/gmock.h>

#include <cstring>
#include <string>

using ::testing::HasSubstr;

namespace {

struct TriggerCase {
    const char* name;
    // Judging by the table names, the first probe field turns on line smoothing and the second
    // turns on use of gl_FrontFacing.
    LineFaultProbe triggers;
};

const TriggerCase faultTriggers[] = {
    {"line smoothing", {true, false}},
    {"gl_FrontFacing", {false, true}},
    {"both", {true, true}},
};

bool rendererIsLlvmpipe()
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer != nullptr && std::strstr(renderer, "llvmpipe") != nullptr;
}

GLint integer(GLenum query)
{
    // Starting at -1 makes a query that writes nothing stand out from a real 0.
    GLint value = -1;
    glGetIntegerv(query, &value);
    return value;
}

GLuint compile(GLenum stage, const char* text)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

class LineFaultDetector : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_GL_CONTEXT();
        testing_gl::takeError();
        takeFrameGLError();
    }

    // GTEST_SKIP inside a helper returns only from the helper, which is why each caller checks
    // IsSkipped afterwards.
    void requireGeometryShaders()
    {
        // Geometry shaders are core from OpenGL 3.2.
        if (!GLEW_VERSION_3_2)
            GTEST_SKIP() << "OpenGL " << testing_gl::contextVersion() << " has no geometry shaders";
    }
};

TEST_F(LineFaultDetector, EachTriggerShowsTheFaultOnLlvmpipeOnEveryCall)
{
    requireGeometryShaders();
    if (IsSkipped())
        return;
    // Other renderers may legitimately show no fault, so only llvmpipe is held to it.
    if (!rendererIsLlvmpipe())
        GTEST_SKIP() << "the fault is known on llvmpipe only, not on " << glGetString(GL_RENDERER);
    for (const TriggerCase& c : faultTriggers) {
        // Twice: a context that has just shown the fault must show it again.
        for (int call = 1; call <= 2; ++call) {
            const LineFaultResult result = detectLinesAfterGeometryStageFault(c.triggers);
            EXPECT_TRUE(result.ran) << c.name << ": " << result.whyNot;
            EXPECT_TRUE(result.faultShown) << c.name << ", call " << call;
            // The detector must leave no GL error behind even after showing the fault.
            EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError()) << c.name;
        }
    }
}

TEST_F(LineFaultDetector, WithoutTriggersNoFaultShowsEvenAfterTheFaultDid)
{
    requireGeometryShaders();
    if (IsSkipped())
        return;
    const LineFaultResult clean = detectLinesAfterGeometryStageFault({false, false});
    EXPECT_TRUE(clean.ran) << clean.whyNot;
    EXPECT_FALSE(clean.faultShown);
    // A clean run must not differ in any frame, not merely stay under the fault threshold.
    EXPECT_EQ(0, clean.differingFrames);

    for (const TriggerCase& c : faultTriggers) {
        // A triggered run first, so a fault that persisted in the context would show in the clean
        // run after it.
        detectLinesAfterGeometryStageFault(c.triggers);
        const LineFaultResult after = detectLinesAfterGeometryStageFault({false, false});
        EXPECT_TRUE(after.ran) << after.whyNot;
        EXPECT_FALSE(after.faultShown) << "after " << c.name;
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

TEST_F(LineFaultDetector, TheCallersStateComesBackUnchanged)
{
    requireGeometryShaders();
    if (IsSkipped())
        return;
    // Rendering into the offscreen target leaves a non-zero framebuffer bound, so a reset to the
    // default 0 would be caught.
    testing_gl::OffscreenTarget target(32, 32);
    const GLuint vertex = compile(GL_VERTEX_SHADER, "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n");
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glUseProgram(program);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Front and back faces get different polygon modes, so restoring both with a single mode would
    // fail one check.
    glPolygonMode(GL_FRONT, GL_POINT);
    glPolygonMode(GL_BACK, GL_FILL);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(2.0f);
    glViewport(3, 5, 17, 19);
    // A pack alignment other than the default 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    const GLint framebuffer = integer(GL_FRAMEBUFFER_BINDING);
    ASSERT_NE(0, framebuffer);
    ASSERT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());

    // Without line smoothing, which the caller had on.
    const LineFaultResult result = detectLinesAfterGeometryStageFault({false, true});
    EXPECT_TRUE(result.ran) << result.whyNot;
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());

    // Draw and read bindings are checked separately, since restoring only one would leave them
    // differing.
    EXPECT_EQ(framebuffer, integer(GL_DRAW_FRAMEBUFFER_BINDING));
    EXPECT_EQ(framebuffer, integer(GL_READ_FRAMEBUFFER_BINDING));
    EXPECT_EQ(GLint(program), integer(GL_CURRENT_PROGRAM));
    EXPECT_EQ(GLint(buffer), integer(GL_ARRAY_BUFFER_BINDING));
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(GL_POINT, polygonMode[0]);
    EXPECT_EQ(GL_FILL, polygonMode[1]);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat lineWidth = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(2.0f, lineWidth);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_THAT(viewport, ::testing::ElementsAre(3, 5, 17, 19));
    EXPECT_EQ(8, integer(GL_PACK_ALIGNMENT));

    // The state set above goes back to its defaults so later tests in the same context are
    // unaffected.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glLineWidth(1.0f);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

TEST_F(LineFaultDetector, AnEarlierErrorStaysTheCallersForTheFrameReport)
{
    requireGeometryShaders();
    if (IsSkipped())
        return;
    glEnable(GL_TEXTURE_BINDING_2D); // a query name, not a capability: GL_INVALID_ENUM

    const LineFaultResult result = detectLinesAfterGeometryStageFault({false, false});
    EXPECT_TRUE(result.ran) << result.whyNot;
    // The detector must consume the earlier error so its own checks do not blame the probe. The
    // error then has to reach the frame report rather than be lost.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    EXPECT_EQ(GLenum(GL_INVALID_ENUM), takeFrameGLError());
}

TEST_F(LineFaultDetector, WithoutGeometryShadersItSaysWhyAndDrawsNothing)
{
    // Runs only on contexts below 3.2, so on newer drivers this test always skips.
    if (GLEW_VERSION_3_2)
        GTEST_SKIP() << "OpenGL " << testing_gl::contextVersion() << " has geometry shaders";
    const LineFaultResult result = detectLinesAfterGeometryStageFault({true, true});
    EXPECT_FALSE(result.ran);
    EXPECT_FALSE(result.faultShown);
    EXPECT_THAT(result.whyNot, HasSubstr("no geometry shaders"));
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

} // namespace
