/*
 * Implements the scene base class. Construction reads the counter frequency, reserves the overlay
 * display list and sets the shared GL state. The mouse callbacks feed the shared camera
 * arithmetic, with the scene itself acting as the camera. Per-frame helpers count and draw the
 * frame rate, replay or rebuild the overlay list, and present through the host. Free helpers wrap
 * drawing in identity or window-sized orthographic matrices, and switch multisampling and
 * smoothing on and off around off-screen passes.
 */
#include "app/TestInterface.h"

#include "app/FrameTiming.h"
#include "app/MouseCamera.h"
#include "app/SceneHost.h"
#include "assets/TexturePreparation.h"
#include "gpu/OpenGLDriverInfo.h"
#include "platform/Platform.h"

#include <GL/glu.h>

#include <iostream>

TestInterface::TestInterface(SceneHost& host, int screenWidth, int screenHeight, const std::string& texturesDirectory,
                             const std::string& textureFileName, const std::string& modelsDirectory,
                             const std::string& modelFileName, const std::string& modelLoaderDescriptorFileName,
                             bool useMultisample)
    : host(host)
    , screenWidth(screenWidth)
    , screenHeight(screenHeight)
    , texturesDirectory(texturesDirectory)
    , textureFileName(textureFileName)
    , modelsDirectory(modelsDirectory)
    , modelFileName(modelFileName)
    , modelLoaderDescriptorFileName(modelLoaderDescriptorFileName)
    , useMultisample(useMultisample)
{
    // This must be set before any frame is counted, because countFrame divides by it to turn ticks
    // into microseconds.
    frameRate.performanceFrequency = highResolutionFrequency();
    timer = 0.0f;
    // The list name is reserved here while the context is current; since overlayDirty starts true,
    // drawCachedOverlay compiles into it on the first frame.
    overlayDisplayList = glGenLists(1);
    commonInitialization();
}

TestInterface::~TestInterface() = default;

void TestInterface::commonInitialization()
{
    // Every scene prints the driver report; the probe behind it is the
    // host's, made once.
    driverInfo = &host.driver();
    driverInfo->printDriverInfo(std::cout);

    // If the image library does not start, the 256 defaults stand; otherwise GL_MAX_TEXTURE_SIZE
    // fills both limits, and an answer of zero falls back to 256.
    if (startImageLibrary(std::cout)) {
        maxTextureWidth = 256;
        maxTextureHeight = 256;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureWidth);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureHeight);
        if (maxTextureWidth == 0 || maxTextureHeight == 0) {
            maxTextureWidth = 256;
            maxTextureHeight = 256;
        }
    }

    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    enableMultisampling(useMultisample, driverInfo->isNvidia);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
}

void TestInterface::mouse(int button, int state, int x, int y)
{
    // The scene itself is the camera, because ViewSettings gives it the camera fields that the
    // template reads and writes.
    applyMouseButton(mouseCamera, *this, button, state, x, y);
}

void TestInterface::mouseMotion(int x, int y)
{
    applyMouseMotion(mouseCamera, *this, x, y);
}

void TestInterface::updateAndDrawFps(const float onWhite[4], const float onBlack[4])
{
    // The counter is read once for this frame, and read again through the function passed in only
    // when a new interval starts.
    if (countFrame(frameRate, readHighResolutionCounter(), readHighResolutionCounter))
        std::cout << "Current framerate: " << frameRate.fpsText.c_str() << std::endl;
    const std::string& text = frameRate.fpsText;
    drawInWindowCoordinates(screenWidth, screenHeight, [&] {
        // fpsText's size includes its trailing zero, so "60.0 FPS" is 9 stored characters and x is
        // screenWidth minus 81; y sits one 15-pixel glyph row below the top.
        drawBitmapText(host, text.c_str(), frameRateTextX(screenWidth, text.size()), screenHeight - 15,
                       whiteBackground ? onWhite : onBlack);
    });
}

void TestInterface::presentFrame()
{
    if (frameFinished)
        frameFinished();
    host.presentFrame();
}

void TestInterface::drawCachedOverlay(const std::function<void()>& drawLines)
{
    if (!overlayDirty) {
        glCallList(overlayDisplayList);
        return;
    }
    // The old list is deleted before recompiling; GL_COMPILE_AND_EXECUTE draws this frame's
    // overlay while recording it, so no separate replay is needed.
    if (glIsList(overlayDisplayList))
        glDeleteLists(overlayDisplayList, 1);
    glNewList(overlayDisplayList, GL_COMPILE_AND_EXECUTE);
    drawInWindowCoordinates(screenWidth, screenHeight, drawLines);
    glEndList();
    overlayDirty = false;
}

void TestInterface::applyCameraTransform() const
{
    // The last call applies first to vertices, so the model turns about Y, then about X, and only
    // then moves by the pan and zoom.
    glTranslated(cameraPanX, cameraPanY, -cameraZoom);
    glRotated(-cameraAngleX, 1.0, 0.0, 0.0);
    glRotated(cameraAngleY, 0.0, 1.0, 0.0);
}

void TestInterface::releaseCommonResources()
{
    if (glIsList(overlayDisplayList))
        glDeleteLists(overlayDisplayList, 1);
    // The record is owned by the host, so only this scene's pointer to it is cleared.
    driverInfo = nullptr;
}

void drawWithIdentityMatrices(const std::function<void()>& draw)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The projection is pushed after the modelview and popped first, which leaves GL_MODELVIEW
    // current when this returns.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    draw();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void drawInWindowCoordinates(int screenWidth, int screenHeight, const std::function<void()>& draw)
{
    drawWithIdentityMatrices([&] {
        gluOrtho2D(0.0, screenWidth, 0.0, screenHeight);
        draw();
    });
}

namespace {

// Both switches touch the same states and hints; only the direction and the
// hint value differ. Switching off always disables GL_MULTISAMPLE, even when
// it was never requested, so an off-screen pass never samples.
void switchMultisampling(bool on, bool useMultisample, bool isNvidia)
{
    const auto set = [on](GLenum capability) { on ? glEnable(capability) : glDisable(capability); };
    const GLenum hint = on ? GL_NICEST : GL_FASTEST;
    if (useMultisample || !on)
        set(GL_MULTISAMPLE);
    set(GL_POINT_SMOOTH);
    set(GL_LINE_SMOOTH);
    // Polygon smoothing and its hint are touched only when multisampling was requested, both when
    // switching on and when switching off.
    if (useMultisample)
        set(GL_POLYGON_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, hint);
    glHint(GL_LINE_SMOOTH_HINT, hint);
    if (useMultisample)
        glHint(GL_POLYGON_SMOOTH_HINT, hint);
    glHint(GL_FOG_HINT, hint);
    glHint(GL_GENERATE_MIPMAP_HINT, hint);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, hint);
    // These hints apply only to NVIDIA drivers: the multisample filter hint follows the request,
    // while the derivative hint is set on any NVIDIA driver.
    if (isNvidia) {
        if (useMultisample)
            glHint(GL_MULTISAMPLE_FILTER_HINT_NV, hint);
        glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT, hint);
    }
}

} // namespace

void enableMultisampling(bool useMultisample, bool isNvidia)
{
    switchMultisampling(true, useMultisample, isNvidia);
}

void disableMultisampling(bool useMultisample, bool isNvidia)
{
    switchMultisampling(false, useMultisample, isNvidia);
}
