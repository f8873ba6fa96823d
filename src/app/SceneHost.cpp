/*
 * Implements both hosts. The freeglut host passes each duty to the matching GLUT call. The
 * off-screen host calls its owner's swap function, sets a flag when asked to leave, and draws text
 * with a font read at construction. The base builds the driver record on the first driver() call
 * and keeps it for the host's lifetime.
 */
#include "app/SceneHost.h"

#include "gpu/OpenGLDriverInfo.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

SceneHost::SceneHost(std::string platform)
    : platformName(std::move(platform))
{
}

SceneHost::~SceneHost() = default;

OpenGLDriverInfo& SceneHost::driver()
{
    if (!record)
        record = std::make_unique<OpenGLDriverInfo>(); // probes the driver
    return *record;
}

GlutSceneHost::GlutSceneHost(std::string platform)
    : SceneHost(std::move(platform))
{
}

void GlutSceneHost::presentFrame()
{
    glutSwapBuffers();
}

void GlutSceneHost::leaveMainLoop()
{
    glutLeaveMainLoop();
}

namespace {

void ignoreDisplay() { }

} // namespace

void GlutSceneHost::pumpEvents()
{
    // A program that pumps draws its frames itself; freeglut insists on a
    // display callback all the same.
    if (!displayCallbackSet) {
        glutDisplayFunc(ignoreDisplay);
        displayCallbackSet = true;
    }
    glutMainLoopEvent();
}

void GlutSceneHost::drawGlyphs(const char* text)
{
    // Each byte is passed as unsigned char, so Latin-1 bytes above 127 reach GLUT as 128 to 255
    // rather than as negative values.
    for (const char* c = text; *c != '\0'; ++c)
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, static_cast<unsigned char>(*c));
}

OffscreenSceneHost::OffscreenSceneHost(std::string platform, std::function<void()> swap)
    : SceneHost(std::move(platform))
    , swap(std::move(swap))
    , font(loadBitmapFont(fixed9x15FontPath, fontError))
{
}

void OffscreenSceneHost::presentFrame()
{
    if (swap)
        swap();
}

void OffscreenSceneHost::leaveMainLoop()
{
    leaveRequested = true;
}

void OffscreenSceneHost::drawGlyphs(const char* text)
{
    // If the font failed to load, the text is silently skipped.
    if (font)
        drawBitmapGlyphs(*font, text);
}
