/*
 * Checks which smoothing switches and hints enableMultisampling and disableMultisampling set,
 * depending on their first argument, by reading the GL state back after each call.
 */
#include "app/TestInterface.h"
#include "support/GLTestContext.h"

namespace {

struct Switches {
    GLboolean multisample, pointSmooth, lineSmooth, polygonSmooth;
    GLint polygonHint, fogHint;
};

// Takes a snapshot of the four enables and two hints the calls are expected to touch.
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

    // With the first argument true, all four switches go on together with GL_NICEST hints, and
    // later all go off together with GL_FASTEST hints.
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
    // Enabling with the first argument false still leaves GL_MULTISAMPLE off, while point
    // smoothing reads as on.
    enableMultisampling(false, false);
    on = read();
    EXPECT_FALSE(on.multisample);
    EXPECT_TRUE(on.pointSmooth);
    EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError());
}
