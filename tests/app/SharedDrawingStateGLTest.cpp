/*
 * Checks shared drawing helpers against a live GL context. It covers the smoothing switches and
 * hints set by enableMultisampling and disableMultisampling. It also covers drawBitmapText inside
 * drawInWindowCoordinates, including the GL state it leaves behind.
 */
#include "app/FrameTiming.h"
#include "app/TestInterface.h"
#include "support/GLTestContext.h"

namespace {

struct Switches {
    GLboolean multisample, pointSmooth, lineSmooth, polygonSmooth;
    GLint polygonHint, fogHint;
};

Switches read()
{
    Switches s{};
    s.multisample = glIsEnabled(GL_MULTISAMPLE);
    s.pointSmooth = glIsEnabled(GL_POINT_SMOOTH);
    s.lineSmooth = glIsEnabled(GL_LINE_SMOOTH);
    s.polygonSmooth = glIsEnabled(GL_POLYGON_SMOOTH);
    glGetIntegerv(GL_POLYGON_SMOOTH_HINT, &s.polygonHint);
    glGetIntegerv(GL_FOG_HINT, &s.fogHint);
    return s;
}

} // namespace

TEST(Multisampling, SwitchesFollowTheRequest)
{
    VELMORA_REQUIRE_GL_CONTEXT();

    // Reading the state back after each call shows that a true first argument switches all four on
    // with GL_NICEST hints, then all off with GL_FASTEST hints.
    enableMultisampling(true, false);
    Switches on = read();
    EXPECT_TRUE(on.multisample && on.pointSmooth && on.lineSmooth && on.polygonSmooth);
    EXPECT_EQ(GL_NICEST, on.polygonHint);
    EXPECT_EQ(GL_NICEST, on.fogHint);

    disableMultisampling(true, false);
    Switches off = read();
    EXPECT_FALSE(off.multisample || off.pointSmooth || off.lineSmooth || off.polygonSmooth);
    EXPECT_EQ(GL_FASTEST, off.polygonHint);
    EXPECT_EQ(GL_FASTEST, off.fogHint);

    // Without multisampling: polygon smoothing and its hint are left alone,
    // but GL_MULTISAMPLE is still switched off.
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    disableMultisampling(false, false);
    off = read();
    EXPECT_FALSE(off.multisample);
    EXPECT_TRUE(off.polygonSmooth);
    EXPECT_EQ(GL_NICEST, off.polygonHint);
    enableMultisampling(false, false);
    on = read();
    EXPECT_FALSE(on.multisample);
    EXPECT_TRUE(on.pointSmooth);
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}

TEST(BitmapText, DrawsInItsColourAndLeavesTexturingOn)
{
    VELMORA_REQUIRE_GL_CONTEXT();
    testing_gl::OffscreenTarget target(64, 32);
    ASSERT_TRUE(target.complete());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    // The current colour differs from the text colour, so green pixels can only come from the
    // colour passed to drawBitmapText.
    glColor4f(0.2f, 0.3f, 0.4f, 1.0f);

    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    drawInWindowCoordinates(64, 32, [&] { drawBitmapText(testing_gl::sceneHost(), "WW", 2, 10, green); });

    int greenPixels = 0;
    const auto pixels = target.readPixels();
    // Only exact pure-green pixels count. More than ten of them show that the two glyphs were
    // drawn in the requested colour.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        greenPixels += pixels[i] == 0 && pixels[i + 1] == 255 && pixels[i + 2] == 0 ? 1 : 0;
    EXPECT_GT(greenPixels, 10);

    // Lighting and the current colour come back; 2D texturing is left on.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // A green component of 0.3 again shows that the current colour was restored after the text was
    // drawn in green.
    EXPECT_FLOAT_EQ(0.3f, colour[1]);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}
