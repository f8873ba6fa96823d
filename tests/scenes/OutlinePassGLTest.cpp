// The outline of the large scenes on its own: the two draws of the stencil
// outline and the state each one sees, the pixels it leaves, and the
// twice-size target with its size rule and its way back to the window.

#include "scenes/OutlinePass.h"
#include "gpu/OpenGLCapabilities.h"
#include "gpu/OpenGLDriverInfo.h"
#include "support/CapturedOutput.h"
#include "support/GLTestContext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The state a draw of the stencil outline meets.
struct PassState {
    // The flag the callback received, so that each snapshot can be matched to the draw that asked
    // for it.
    bool outlinePass = false;
    bool stencilTest = false;
    GLint stencilFunction = 0;
    GLint stencilReference = 0;
    GLint stencilValueMask = 0;
    GLint stencilOps[3] = {0, 0, 0}; // fail, depth fail, pass
    std::array<GLfloat, 4> colour{};
    GLfloat lineWidth = 0.0f;
    GLint polygonMode[2] = {0, 0}; // front, back
    bool lighting = false;
};

// Reads the live GL state at the moment of the call. Inside the draw callback this gives the state
// one of drawOutlined's draws sees; after drawOutlined it gives what the pass left behind. It
// needs a current compatibility context, because current colour, lighting and polygon mode are
// fixed-pipeline state.
PassState currentState(bool outlinePass)
{
    PassState state;
    state.outlinePass = outlinePass;
    state.stencilTest = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    glGetIntegerv(GL_STENCIL_FUNC, &state.stencilFunction);
    glGetIntegerv(GL_STENCIL_REF, &state.stencilReference);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &state.stencilValueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &state.stencilOps[0]);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &state.stencilOps[1]);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &state.stencilOps[2]);
    glGetFloatv(GL_CURRENT_COLOR, state.colour.data());
    glGetFloatv(GL_LINE_WIDTH, &state.lineWidth);
    // GL_POLYGON_MODE writes two values, front then back, which is why polygonMode has two
    // elements.
    glGetIntegerv(GL_POLYGON_MODE, state.polygonMode);
    state.lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    return state;
}

// The square (-0.5, -0.5)-(0.5, 0.5) in clip coordinates.
void drawSquare()
{
    // Under ClipSpaceDrawing's identity matrices, x = -0.5 maps to window x = (1 - 0.5) / 2 * 32 =
    // 8 in a 32-pixel viewport, and 0.5 maps to 24. The square therefore covers pixels 8 to 23.
    glBegin(GL_QUADS);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
}

// Identity matrices and the fixed pipeline's state put back afterwards.
class ClipSpaceDrawing {
public:
    // Saves every attribute and both matrices, then loads identity, so the test's vertices are
    // clip coordinates. The matrix mode ends at MODELVIEW.
    ClipSpaceDrawing()
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    // Pops the same two matrix stacks and then the attributes. Each loop iteration holds its own
    // instance, so state a case changes (lighting, the pass's stencil settings) is undone before
    // the next case begins.
    ~ClipSpaceDrawing()
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    // Copying is deleted so that a copy cannot pop the stacks a second time.
    ClipSpaceDrawing(const ClipSpaceDrawing&) = delete;
    ClipSpaceDrawing& operator=(const ClipSpaceDrawing&) = delete;
};

// Unpacks a pixel stored with red in the highest byte and drops the low alpha byte. For example,
// 0xFF802000 gives {255, 128, 32}.
std::array<int, 3> rgb(std::uint32_t rgba)
{
    return {static_cast<int>(rgba >> 24), static_cast<int>((rgba >> 16) & 0xffu),
            static_cast<int>((rgba >> 8) & 0xffu)};
}

// Each channel must lie within tolerance on both sides. With tolerance 1 and an expected 237, the
// values 236 to 238 pass and 239 fails.
bool within(const std::array<int, 3>& colour, const std::array<int, 3>& expected, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (colour[c] - expected[c] > tolerance || expected[c] - colour[c] > tolerance)
            return false;
    return true;
}

// The first row has every condition for off-screen drawing. Each later row breaks one of them: the
// plain outline, the environment pass, a target whose frameBuffer is still 0, or no target at all.
TEST(OutlinePass, DrawsOffScreenOnlyForTheHighQualityOutlineWithACreatedTargetOutsideTheEnvironmentPass)
{
    const struct {
        const char* name;
        int highQuality;
        bool target;
        GLuint frameBuffer;
        bool environmentPass;
        bool offScreen;
    } cases[] = {
        {"high quality, target created", 1, true, 7, false, true},
        {"plain outline", 0, true, 7, false, false},
        {"environment pass", 1, true, 7, true, false},
        {"target not created yet", 1, true, 0, false, false},
        {"no target", 1, false, 0, false, false},
    };
    for (const auto& c : cases) {
        // A fresh pass per row, so no target record carries over between rows.
        OutlinePass pass;
        // createTarget hands back the record, and setting frameBuffer by hand stands for a created
        // target without making any GL calls.
        if (c.target)
            pass.createTarget().frameBuffer = c.frameBuffer;
        SceneSettings settings;
        settings.useHighQualityOutline = c.highQuality;
        EXPECT_EQ(c.offScreen, pass.drawsOffScreen(settings, c.environmentPass)) << c.name;
        // No GL objects behind the record: nothing to release in a context.
        delete pass.highQualityOutlineFBO;
    }
}

// The outline colour is the opposite of the background. The line width is 10 with the high-quality
// setting and 5 otherwise. Lighting stays on during the outline only on the AMD/ATI path.
TEST(OutlinePassGL, TheStencilOutlineDrawsTheObjectsTwiceInItsOwnState)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    const struct {
        const char* name;
        bool whiteBackground;
        int highQuality;
        bool isAMDATI;
        std::array<GLfloat, 4> outlineColour;
        GLfloat lineWidth;
        bool lightingWhileOutlining;
    } cases[] = {
        {"white background", true, 0, false, {0.0f, 0.0f, 0.0f, 1.0f}, 5.0f, false},
        {"black background", false, 0, false, {1.0f, 1.0f, 1.0f, 1.0f}, 5.0f, false},
        {"high quality", true, 1, false, {0.0f, 0.0f, 0.0f, 1.0f}, 10.0f, false},
        // AMD/ATI keeps its lighting on (the scenes switch it around the whole draw there).
        {"AMD/ATI", true, 0, true, {0.0f, 0.0f, 0.0f, 1.0f}, 5.0f, true},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that whatever the pass leaves is discarded before the next
        // case.
        const ClipSpaceDrawing drawing;
        // Lighting is on before the call, so the marking draw and the after-state can show whether
        // it was kept.
        glEnable(GL_LIGHTING);
        SceneSettings settings;
        settings.useHighQualityOutline = c.highQuality;
        OutlinePass pass;
        std::vector<PassState> draws;
        pass.drawOutlined(settings, c.whiteBackground, c.isAMDATI,
                          [&](bool outlinePass) { draws.push_back(currentState(outlinePass)); });
        // ASSERT leaves the whole test when the count is wrong, so draws[0] and draws[1] are never
        // read out of range.
        ASSERT_EQ(2u, draws.size()) << c.name;

        // First the objects mark their pixels, in the marking colour.
        const PassState& marking = draws[0];
        // With ALWAYS, reference 1 and REPLACE on depth pass, every pixel the objects cover with a
        // passing depth test gets stencil 1. Pixels that fail depth keep their old value.
        EXPECT_FALSE(marking.outlinePass) << c.name;
        EXPECT_TRUE(marking.stencilTest) << c.name;
        EXPECT_EQ(GL_ALWAYS, marking.stencilFunction) << c.name;
        EXPECT_EQ(1, marking.stencilReference) << c.name;
        EXPECT_EQ(1, marking.stencilValueMask) << c.name;
        EXPECT_EQ(GL_KEEP, marking.stencilOps[0]) << c.name;
        EXPECT_EQ(GL_KEEP, marking.stencilOps[1]) << c.name;
        EXPECT_EQ(GL_REPLACE, marking.stencilOps[2]) << c.name;
        // The marking colour is the same in every case, whatever the background or the quality
        // setting.
        EXPECT_FLOAT_EQ(0.929524f, marking.colour[0]) << c.name;
        EXPECT_FLOAT_EQ(0.796542f, marking.colour[1]) << c.name;
        EXPECT_FLOAT_EQ(0.178823f, marking.colour[2]) << c.name;
        EXPECT_EQ(GL_FILL, marking.polygonMode[0]) << c.name;
        EXPECT_EQ(GL_FILL, marking.polygonMode[1]) << c.name;
        EXPECT_TRUE(marking.lighting) << c.name;

        // Then thick edges where nothing was marked.
        const PassState& outline = draws[1];
        EXPECT_TRUE(outline.outlinePass) << c.name;
        EXPECT_TRUE(outline.stencilTest) << c.name;
        // NOTEQUAL against 1 lets the thick edges land only where no object marked the stencil.
        // KEEP on all three operations leaves the marks in place for the rest of the draw.
        EXPECT_EQ(GL_NOTEQUAL, outline.stencilFunction) << c.name;
        EXPECT_EQ(1, outline.stencilReference) << c.name;
        EXPECT_EQ(1, outline.stencilValueMask) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(GL_KEEP, outline.stencilOps[i]) << c.name << ", operation " << i;
        EXPECT_EQ(c.outlineColour, outline.colour) << c.name;
        EXPECT_EQ(c.lineWidth, outline.lineWidth) << c.name;
        // GL_LINE on both faces redraws the same objects as edges of the chosen width.
        EXPECT_EQ(GL_LINE, outline.polygonMode[0]) << c.name;
        EXPECT_EQ(GL_LINE, outline.polygonMode[1]) << c.name;
        EXPECT_EQ(c.lightingWhileOutlining, outline.lighting) << c.name;

        // And the frame's own state afterwards.
        const PassState after = currentState(false);
        EXPECT_FALSE(after.stencilTest) << c.name;
        EXPECT_EQ(1.0f, after.lineWidth) << c.name;
        EXPECT_EQ(GL_FILL, after.polygonMode[0]) << c.name;
        EXPECT_EQ(GL_FILL, after.polygonMode[1]) << c.name;
        EXPECT_TRUE(after.lighting) << c.name;
    }
    // One error check after all cases covers every draw and query above.
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

TEST(OutlinePassGL, TheOutlineLiesOutsideTheObjectsOnly)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    // The square covers pixels 8 to 23 of a 32-pixel target; a line of width
    // w centred on its left edge x = 8 reaches x = 8 - w / 2 outside and
    // x = 8 + w / 2 inside. Along the row y = 16: one pixel inside the
    // line's outer half, one beyond its reach, one inside the square under
    // the line's inner half, and one in the middle.
    const struct {
        const char* name;
        int highQuality;
        int outlined; // pixel centre within 8 - w / 2 .. 8
        int beyond; // pixel centre left of 8 - w / 2
    } cases[] = {{"outline", 0, 7, 3}, {"high-quality width", 1, 4, 1}};
    // 0.929524, 0.796542 and 0.178823 of 255.
    const std::array<int, 3> marking = {237, 203, 46};
    const std::array<int, 3> black = {0, 0, 0};
    const std::array<int, 3> white = {255, 255, 255};
    // The 32-pixel size is what the pixel arithmetic in the comment above relies on. ASSERT stops
    // the test before any pixel is read from an incomplete target.
    testing_gl::OffscreenTarget target(32, 32);
    ASSERT_TRUE(target.complete());
    for (const auto& c : cases) {
        const ClipSpaceDrawing drawing;
        // With lighting, depth, texturing, blending and line smoothing off, each pixel takes the
        // current colour unchanged. That is why black and white can be compared exactly and the
        // marking colour within 1.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_LINE_SMOOTH);
        // The test expects pixels beyond the outline to read white afterwards, so this
        // white-background clear sets the starting frame.
        clearSceneFrame(true);
        SceneSettings settings;
        settings.useHighQualityOutline = c.highQuality;
        OutlinePass pass;
        // whiteBackground is true, so the outline is black, as the previous test expects.
        pass.drawOutlined(settings, true, false, [](bool) { drawSquare(); });

        // Width 5 reaches 8 - 2.5 = 5.5, so pixel 7 (centre 7.5) is covered and pixel 3 (centre
        // 3.5) is not. Width 10 reaches 3, so pixel 4 (centre 4.5) is covered and pixel 1 (centre
        // 1.5) is not.
        EXPECT_EQ(black, rgb(target.pixel(c.outlined, 16))) << c.name;
        EXPECT_EQ(white, rgb(target.pixel(c.beyond, 16))) << c.name;
        // The stencil keeps the thick edges off the square.
        EXPECT_TRUE(within(rgb(target.pixel(9, 16)), marking, 1))
            << c.name << ": " << ::testing::PrintToString(rgb(target.pixel(9, 16)));
        // Pixel 9 (centre 9.5) lies under the line's inner half, and pixel 16 is far from every
        // edge. Both keep the marking colour because their stencil is 1.
        EXPECT_TRUE(within(rgb(target.pixel(16, 16)), marking, 1))
            << c.name << ": " << ::testing::PrintToString(rgb(target.pixel(16, 16)));
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

TEST(OutlinePassGL, TheTargetIsTwiceTheWindowWithinTheDriversLimits)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    // Without the needed framebuffer support there is no target to size, so the test is skipped
    // rather than failed.
    if (!outlineTargetAvailable())
        GTEST_SKIP() << "no framebuffer objects with packed depth and stencil";
    // The first two lines printed by resize must match exactly, including the tab and the two
    // spaces.
    const std::string ratio = "Depth Stencil FBO Render-to-texture ratioFactor:\t  1";
    const std::string factor = "Depth Stencil FBO Render-to-texture multiplicationFactor: 2";
    const struct {
        const char* name;
        int maxTextureSize; // 0: no limit known
        int width;
        int height;
        const char* limited; // nullptr: no such line
    } cases[] = {
        {"no limit known", 0, 80, 60, nullptr},
        {"room for twice the window", 80, 80, 60, nullptr},
        {"too narrow", 64, 64, 60,
         "Depth Stencil FBO limited to 64 x 60, the largest this driver takes (twice the window is 80 x 60)"},
        {"too small both ways", 50, 50, 50,
         "Depth Stencil FBO limited to 50 x 50, the largest this driver takes (twice the window is 80 x 60)"},
    };
    // The window is 40 x 30, so twice the window is 80 x 60. A limit of 80 fits exactly and prints
    // nothing. A limit of 64 cuts only the width, giving 64 x 60. A limit of 50 cuts both, giving
    // 50 x 50. A limit of 0 applies none.
    for (const auto& c : cases) {
        // An unprobed driver record, so the maxTextureSize set by hand is the only limit in play.
        OpenGLDriverInfo info(OpenGLDriverInfo::Unprobed{});
        info.maxTextureSize = c.maxTextureSize;
        OutlinePass pass;
        pass.createTarget().useDepthStencilRenderbuffer = true;
        std::vector<std::string> lines;
        {
            // The capture ends at the closing brace, before any assertion below can print.
            CapturedOutput output;
            pass.resize(40, 30, info);
            lines = output.lines();
        }
        // ASSERT guarantees lines[2] exists before it is compared.
        ASSERT_GE(lines.size(), 3u) << c.name;
        EXPECT_EQ(ratio, lines[0]) << c.name;
        EXPECT_EQ(factor, lines[1]) << c.name;
        // rfind at position 0 is a prefix test. Counting the matches catches a second "limited"
        // line as well as a missing one.
        const auto limitedLines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("Depth Stencil FBO limited", 0) == 0;
        });
        EXPECT_EQ(c.limited != nullptr ? 1 : 0, limitedLines) << c.name;
        if (c.limited != nullptr) {
            EXPECT_EQ(c.limited, lines[2]) << c.name;
        }
        const RenderToTextureFBO& fbo = *pass.highQualityOutlineFBO;
        EXPECT_EQ(c.width, fbo.width) << c.name;
        EXPECT_EQ(c.height, fbo.height) << c.name;
        GLint textureWidth = 0;
        GLint textureHeight = 0;
        // Reads the GL texture's own level-0 size, so the record's fields and the real texture are
        // both checked.
        glBindTexture(GL_TEXTURE_2D, fbo.texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(c.width, textureWidth) << c.name;
        EXPECT_EQ(c.height, textureHeight) << c.name;

        // The name is kept because release is expected to clear the record's pointer.
        const GLuint framebuffer = fbo.frameBuffer;
        // glIsFramebufferEXT is true only for a live framebuffer, so the pair of checks shows that
        // release deletes it.
        EXPECT_TRUE(glIsFramebufferEXT(framebuffer)) << c.name;
        pass.release();
        EXPECT_EQ(nullptr, pass.highQualityOutlineFBO) << c.name;
        EXPECT_FALSE(glIsFramebufferEXT(framebuffer)) << c.name;
    }

    // Without a target (a driver that takes none) there is nothing to size.
    OutlinePass none;
    CapturedOutput output;
    none.resize(40, 30, OpenGLDriverInfo(OpenGLDriverInfo::Unprobed{}));
    none.release();
    EXPECT_EQ("", output.str());
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

TEST(OutlinePassGL, AnOffScreenPassLandsInTheTargetAndComesBackOnAWindowQuad)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    if (!outlineTargetAvailable())
        GTEST_SKIP() << "no framebuffer objects with packed depth and stencil";
    OutlinePass pass;
    pass.createTarget().useDepthStencilRenderbuffer = true;
    {
        CapturedOutput quiet;
        // A 64 x 64 window gives a 128 x 128 target. The sizing lines are captured only to keep
        // them off the console.
        pass.resize(64, 64, OpenGLDriverInfo(OpenGLDriverInfo::Unprobed{}));
    }
    const ClipSpaceDrawing drawing;
    // The window framebuffer and viewport are set first, so endOffScreen has a known state to
    // return to.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, 64, 64);

    pass.beginOffScreen(false, false);
    GLint bound = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(static_cast<GLint>(pass.highQualityOutlineFBO->frameBuffer), bound);
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 128, 128}),
              (std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}));
    // Only a clear is drawn, so the whole target is blue and any part of it that reaches the
    // window reads blue.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // With these arguments the pass is expected to rebind framebuffer 0, put back the 64-pixel
    // viewport and draw the target onto the window, since the window reads blue afterwards.
    pass.endOffScreen(false, false, true);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(0, bound);
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 64, 64}),
              (std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}));
    // The window shows the target's blue over its whole viewport.
    std::uint8_t pixels[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    // Alignment 1 keeps the single-pixel reads tightly packed.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reading near opposite corners shows that the quad covers the whole viewport and not just
    // part of it.
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels[0]);
    glReadPixels(61, 61, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels[1]);
    for (const auto& pixel : pixels) {
        EXPECT_EQ(0, pixel[0]);
        EXPECT_EQ(0, pixel[1]);
        EXPECT_EQ(255, pixel[2]);
    }
    // Releases the target's GL objects before the context is used by later tests.
    pass.release();
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

} // namespace
