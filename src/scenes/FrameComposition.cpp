/*
 * Runs each frame and each resize for the scenes built on FrameComposition. renderScene advances
 * the rotation, draws the optional environment pass, the scene pass, the overlay and the frame
 * counter, then blends into the accumulation buffer for motion blur before presenting.
 * drawScenePass wraps a subclass's drawSceneObjects with the outline target, the clear, the
 * lights, the camera and the fog, and it hands the draw to the outline pass when an outline is on.
 * changeSize resets the projection and view, resizes the off-screen targets and reloads the
 * accumulation buffer. renderScene and changeSize both end by printing any pending GL error.
 */
#include "scenes/FrameComposition.h"

#include "app/SceneHost.h"
#include "gpu/OpenGLCapabilities.h"
#include "gpu/OpenGLDriverInfo.h"
#include "gpu/PendingGLError.h"
#include "gpu/SwapInterval.h"
#include "scenes/SceneKeys.h"
#include "scenes/SceneRegistry.h"

#include <GL/glu.h>

#include <iostream>

namespace {

const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The clear level for the accumulation buffer, used for all three colour channels so the blur
// starts from the background colour.
GLfloat backgroundLevel(bool whiteBackground)
{
    return whiteBackground ? 1.0f : 0.0f;
}

// Prints nothing when no error is pending; otherwise it prints the GLU text for the error,
// prefixed by the caller's name.
void reportGLError(const char* where)
{
    const GLenum error = takeFrameGLError();
    if (error != GL_NO_ERROR)
        std::cout << where << " glGetError() returned: " << reinterpret_cast<const char*>(gluErrorString(error))
                  << std::endl;
}

} // namespace

// Each field is decided from the driver record and the extension flags read here; accumulation
// depends on the driver record alone.
SceneCapabilities currentSceneCapabilities(const OpenGLDriverInfo& info)
{
    const DriverExtensionFlags flags = currentDriverExtensionFlags();
    SceneCapabilities capabilities;
    capabilities.geometryShaders = geometryShadersAvailable(info, flags);
    capabilities.tessellation = tessellationShadersAvailable(info, flags);
    capabilities.outlineTarget = outlineTargetAvailable(flags);
    capabilities.environmentTarget = environmentTargetAvailable(flags);
    capabilities.accumulation = accumulationAllowed(info);
    return capabilities;
}

// capabilities reads *driverInfo in its initialiser, so driverInfo must already be set when the
// TestInterface base finishes construction.
FrameComposition::FrameComposition(SceneHost& host, SceneKind kind, int screenWidth, int screenHeight,
                                   const std::string& texturesDirectory, const std::string& textureFileName,
                                   const std::string& modelsDirectory, const std::string& modelFileName,
                                   const std::string& modelLoaderDescriptorFileName, bool useMultisample)
    : TestInterface(host, screenWidth, screenHeight, texturesDirectory, textureFileName, modelsDirectory, modelFileName,
                    modelLoaderDescriptorFileName, useMultisample)
    , kind(kind)
    , settings(defaultSceneSettings(kind))
    , capabilities(currentSceneCapabilities(*driverInfo))
{
}

void FrameComposition::renderScene()
{
    markFrameBegin();
    // Adds one degree per frame on both axes, so the rotation speed follows the frame rate.
    if (autoRotate && !animationHeld) {
        cameraAngleX += 1.0;
        cameraAngleY += 1.0;
    }
    // Two frames after a rebuild the driver has settled its allocations.
    if (++settings.framesSinceRebuild == 2) {
        driverInfo->queryGpuMemory();
        driverInfo->printGpuMemoryInfo(std::cout);
    }
    // The swap interval is set again every frame, so a change of useVSynch by key takes effect on
    // the next frame.
    if (swapIntervalSupported())
        setSwapInterval(useVSynch);

    drawEnvironmentPassIfEnabled();
    drawScenePass(false);
    if (showUIInformation) {
        markPassBegin(FramePass::Overlay);
        drawInformationOverlay();
        markPassEnd(FramePass::Overlay);
    }
    updateAndDrawFps(black, white);

    // Exponential blend: for example, with motionBlurSize 0.75 the buffer becomes 0.75 of the old
    // image plus 0.25 of the new frame, and GL_RETURN writes that result back to the colour
    // buffer.
    if (capabilities.accumulation && useMotionBlurForScene) {
        markPassBegin(FramePass::MotionBlur);
        // After a reset, the buffer is first loaded with the current frame, so the first blended
        // frame has no trail from older images.
        if (resetMotionBlur) {
            const GLfloat b = backgroundLevel(whiteBackground);
            glClearAccum(b, b, b, 1.0f);
            glClear(GL_ACCUM_BUFFER_BIT);
            glAccum(GL_LOAD, 1.0f);
            resetMotionBlur = false;
        }
        glAccum(GL_MULT, motionBlurSize);
        glAccum(GL_ACCUM, 1.0f - motionBlurSize);
        glAccum(GL_RETURN, 1.0f);
        markPassEnd(FramePass::MotionBlur);
    }

    markFrameEnd();
    glFlush();
    // glFinish makes the frame markers and the swap wait until the GPU is done, so the pass
    // timings cover the whole frame.
    glFinish();
    presentFrame();
    reportGLError("renderScene()");
}

void FrameComposition::changeSize(int width, int height)
{
    // Avoids a division by zero in the aspect: for example, 800x0 becomes 800x1, giving an aspect
    // of 800.
    if (height == 0)
        height = 1;
    screenWidth = width;
    screenHeight = height;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    std::cout << "New screenWidth: " << width << std::endl;
    std::cout << "New screenHeight: " << height << "\n" << std::endl;
    if (swapIntervalSupported())
        setSwapInterval(useVSynch);

    // The projection is rebuilt from identity each time, so repeated resizes do not stack
    // perspectives.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    gluPerspective(45.0, static_cast<double>(aspect), 0.1, farthestClipPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A fixed eye 15 units along +z looks at the origin; the scene camera is applied on top of
    // this in each pass.
    gluLookAt(0.0, 0.0, 15.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    createOffscreenTargets(width, height);

    // Only motion blur reads the accumulation buffer, and switching it on
    // loads the buffer afresh (resetMotionBlur); while it is off, filling the
    // buffer at each resize is work no frame reads (tens of milliseconds of
    // the first frame's wait on a software driver).
    if (capabilities.accumulation && useMotionBlurForScene) {
        const GLfloat b = backgroundLevel(whiteBackground);
        glClearAccum(b, b, b, 1.0f);
        glClear(GL_ACCUM_BUFFER_BIT);
        glAccum(GL_LOAD, 1.0f);
    }
    glFlush();
    glFinish();
    reportGLError("changeSize()");
}

void FrameComposition::keyboard(unsigned char key, int, int)
{
    // The key changes the settings and possibly this object through the shared outcome; the
    // message is printed even when the loop is left.
    const KeyOutcome outcome = applyKey(kind, capabilities, *this, settings, key);
    writeKeyMessage(std::cout, outcome);
    if (outcome.leaveMainLoop)
        host.leaveMainLoop();
}

void FrameComposition::specialKeys(int key, int, int)
{
    // Special keys never end the main loop; only their message is printed.
    writeKeyMessage(std::cout, applySpecialKey(kind, capabilities, *this, settings, key));
}

void FrameComposition::applySceneCamera()
{
    applyCameraTransform();
}

void FrameComposition::applyCulling()
{
    // The default never culls; subclasses override this per pass.
    glDisable(GL_CULL_FACE);
}

void FrameComposition::createOffscreenTargets(int width, int height)
{
    // Without the outline capability, no off-screen target is created or resized.
    if (capabilities.outlineTarget)
        outline.resize(width, height, *driverInfo);
}

void FrameComposition::drawScenePass(bool environmentPass)
{
    // The outline pass takes over from the scene pass at the outline's
    // second draw and lasts to the end, the twice-size target's quad
    // included: the passes follow each other and never overlap.
    FramePass pass = environmentPass ? FramePass::Environment : FramePass::Scene;
    markPassBegin(pass);
    // Decided before the clear, so the clear below goes to the off-screen target when it is bound.
    const bool offScreenOutline = outline.drawsOffScreen(settings, environmentPass);
    if (offScreenOutline)
        outline.beginOffScreen(useMultisample, driverInfo->isNvidia);

    clearSceneFrame(whiteBackground);
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    applyCulling();
    lights.update(settings, animationHeld);

    glPushMatrix();
    applySceneCamera();
    if (settings.useFog) {
        glFogfv(GL_FOG_COLOR, whiteBackground ? white : black);
        glEnable(GL_FOG);
    } else {
        glDisable(GL_FOG);
    }

    // The environment pass never draws the outline, whatever the outline settings are.
    if (environmentPass || (!settings.useOutline && !settings.useHighQualityOutline))
        drawSceneObjects(environmentPass, false);
    else
        outline.drawOutlined(settings, whiteBackground, driverInfo->isAMDATI, [this, &pass](bool outlinePass) {
            if (outlinePass) {
                markPassEnd(pass);
                pass = FramePass::Outline;
                markPassBegin(pass);
            }
            drawSceneObjects(false, outlinePass);
        });

    // The pop matches the push above, so the camera transform does not build up from frame to
    // frame.
    glPopMatrix();
    // Restores filled polygons so the overlay and later passes are not drawn as lines.
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    if (offScreenOutline)
        outline.endOffScreen(useMultisample, driverInfo->isNvidia, whiteBackground);
    markPassEnd(pass);
}

void FrameComposition::drawInformationOverlay()
{
    // The lines and statistics are gathered only when drawCachedOverlay runs the callback.
    drawCachedOverlay([this] {
        drawOverlayLines(host,
                         informationOverlayLines(kind, screenWidth, screenHeight, *this, settings, capabilities,
                                                 overlayStatistics()),
                         whiteBackground);
    });
}
