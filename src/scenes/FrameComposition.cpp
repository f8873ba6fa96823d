#include "scenes/FrameComposition.h"

#include "gpu/OpenGLCapabilities.h"
#include "gpu/OpenGLDriverInfo.h"
#include "gpu/PendingGLError.h"
#include "gpu/SwapInterval.h"
#include "scenes/SceneKeys.h"
#include "scenes/SceneRegistry.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const GLfloat stencilPassColour[4] = {0.929524f, 0.796542f, 0.178823f, 1.0f};

const GLenum lightingGroup[]
    = {GL_LIGHTING, GL_NORMALIZE, GL_LIGHT0, GL_LIGHT1, GL_COLOR_MATERIAL, GL_VERTEX_PROGRAM_TWO_SIDE};

// One step of the light animation: a full turn in 600 frames, computed from
// the single-precision pi/4 as the lights have always been.
constexpr float lightAngleStep = static_cast<float>(0.7853981852531433 / 75.0);

GLfloat backgroundLevel(bool whiteBackground)
{
    return whiteBackground ? 1.0f : 0.0f;
}

void reportGLError(const char* where)
{
    const GLenum error = takeFrameGLError();
    if (error != GL_NO_ERROR)
        std::cout << where << " glGetError() returned: " << reinterpret_cast<const char*>(gluErrorString(error))
                  << std::endl;
}

} // namespace

void enableLightingGroup()
{
    for (const GLenum state : lightingGroup)
        glEnable(state);
}

void disableLightingGroup()
{
    for (const GLenum state : lightingGroup)
        glDisable(state);
}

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

FrameComposition::FrameComposition(SceneKind kind, int screenWidth, int screenHeight,
                                   const std::string& texturesDirectory, const std::string& textureFileName,
                                   const std::string& modelsDirectory, const std::string& modelFileName,
                                   const std::string& modelLoaderDescriptorFileName, bool useMultisample)
    : TestInterface(screenWidth, screenHeight, texturesDirectory, textureFileName, modelsDirectory, modelFileName,
                    modelLoaderDescriptorFileName, useMultisample)
    , kind(kind)
    , settings(defaultSceneSettings(kind))
    , capabilities(currentSceneCapabilities(*driverInfo))
{
}

SurfaceLightingUniforms FrameComposition::surfaceUniforms(bool outlinePass) const
{
    SurfaceLightingUniforms values;
    values.lightingModel = settings.currentLightingModel;
    values.useOrenNayarDiffuseModel = settings.useOrenNayar;
    values.sceneScaleFactor = 1.0f;
    values.shrinkTriangles = settings.currentGeometryShader == PASS_THRU ? 1 : 0;
    values.normals = settings.currentGeometryShader == CREATE_NORMAL_GEOMETRY ? 1 : 0;
    values.texturing = settings.useTexturing;
    values.sphericalMapping = settings.useSphericalMapping;
    values.environmentMapping = 0;
    values.enforceColor = outlinePass ? 1 : 0;
    values.blackOrWhite = whiteBackground ? 1 : 0;
    values.fog = settings.useFog;
    values.opacity = 1.0f;
    values.timer = timer;
    return values;
}

TessellationUniforms FrameComposition::tessellationUniforms() const
{
    TessellationUniforms values;
    values.LODModel = settings.currentLODModel;
    values.tessellationAlpha = settings.tessellationAlpha;
    values.tessellationLevel = settings.tessellationLevel;
    values.useAdaptiveTessellation = settings.useAdaptiveTessellation ? 1 : 0;
    values.useTrianglePositionAdaptiveTessellationMetric
        = settings.useTrianglePositionAdaptiveTessellationMetric ? 1 : 0;
    values.useLightAdaptiveTessellationMetric = settings.useLightAdaptiveTessellationMetric ? 1 : 0;
    values.useContourAdaptiveTessellationMetric = settings.useContourAdaptiveTessellationMetric ? 1 : 0;
    return values;
}

void FrameComposition::renderScene()
{
    if (autoRotate && !animationHeld) {
        cameraAngleX += 1.0;
        cameraAngleY += 1.0;
    }
    // Two frames after a rebuild the driver has settled its allocations.
    if (++settings.framesSinceRebuild == 2) {
        driverInfo->queryGpuMemory();
        driverInfo->printGpuMemoryInfo(std::cout);
    }
    if (swapIntervalSupported())
        setSwapInterval(useVSynch);

    drawEnvironmentPassIfEnabled();
    drawScenePass(false);
    if (showUIInformation)
        drawInformationOverlay();
    updateAndDrawFps(black, white);

    if (capabilities.accumulation && useMotionBlurForScene) {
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
    }

    glFlush();
    glFinish();
    presentFrame();
    reportGLError("renderScene()");
}

void FrameComposition::changeSize(int width, int height)
{
    if (height == 0)
        height = 1;
    screenWidth = width;
    screenHeight = height;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    std::cout << "New screenWidth: " << width << std::endl;
    std::cout << "New screenHeight: " << height << "\n" << std::endl;
    if (swapIntervalSupported())
        setSwapInterval(useVSynch);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    gluPerspective(45.0, static_cast<double>(aspect), 0.1, farthestClipPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 15.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    createOffscreenTargets(width, height);

    if (capabilities.accumulation) {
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
    const KeyOutcome outcome = applyKey(kind, capabilities, *this, settings, key);
    writeKeyMessage(std::cout, outcome);
    if (outcome.leaveMainLoop)
        glutLeaveMainLoop();
}

void FrameComposition::specialKeys(int key, int, int)
{
    writeKeyMessage(std::cout, applySpecialKey(kind, capabilities, *this, settings, key));
}

void FrameComposition::applySceneCamera()
{
    applyCameraTransform();
}

void FrameComposition::applyCulling()
{
    glDisable(GL_CULL_FACE);
}

void FrameComposition::createOffscreenTargets(int width, int height)
{
    if (capabilities.outlineTarget)
        createOutlineTarget(width, height);
}

void FrameComposition::createOutlineTarget(int width, int height)
{
    if (highQualityOutlineFBO == nullptr)
        return;
    std::cout << "Depth Stencil FBO Render-to-texture ratioFactor:\t  " << 1 << std::endl;
    std::cout << "Depth Stencil FBO Render-to-texture multiplicationFactor: " << 2 << std::endl;
    // Twice the window, unless the driver takes no target that large: then
    // the largest it takes, which the quad still stretches over the window.
    int targetWidth = 2 * width;
    int targetHeight = 2 * height;
    const int largest = largestOffscreenTargetSide(*driverInfo);
    if (largest > 0 && (targetWidth > largest || targetHeight > largest)) {
        targetWidth = std::min(targetWidth, largest);
        targetHeight = std::min(targetHeight, largest);
        std::cout << "Depth Stencil FBO limited to " << targetWidth << " x " << targetHeight
                  << ", the largest this driver takes (twice the window is " << 2 * width << " x " << 2 * height << ")"
                  << std::endl;
    }
    deleteFrameBufferObject(*highQualityOutlineFBO);
    createFrameBufferObject(*highQualityOutlineFBO, targetWidth, targetHeight);
}

void FrameComposition::releaseOutlineTarget()
{
    if (highQualityOutlineFBO == nullptr)
        return;
    deleteFrameBufferObject(*highQualityOutlineFBO);
    delete highQualityOutlineFBO;
    highQualityOutlineFBO = nullptr;
}

void FrameComposition::clearFrame()
{
    const GLfloat b = backgroundLevel(whiteBackground);
    glClearColor(b, b, b, 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void FrameComposition::setupLighting()
{
    glShadeModel(settings.useGouraudShading ? GL_SMOOTH : GL_FLAT);
    const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat w = settings.usePositionalLights ? 1.0f : 0.0f;
    const GLfloat positions[2][4] = {{2.0f, 2.0f, -2.0f, w}, {-2.0f, -2.0f, 2.0f, w}};
    const GLenum lights[2] = {GL_LIGHT0, GL_LIGHT1};
    for (int i = 0; i < 2; ++i) {
        glLightfv(lights[i], GL_AMBIENT, ambient);
        glLightfv(lights[i], GL_DIFFUSE, white);
        glLightfv(lights[i], GL_SPECULAR, white);
        glLightfv(lights[i], GL_POSITION, positions[i]);
        glLightf(lights[i], GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(lights[i], GL_LINEAR_ATTENUATION, 0.5f);
        glLightf(lights[i], GL_QUADRATIC_ATTENUATION, 0.25f);
    }
    const GLfloat modelAmbient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    enableLightingGroup();
    if (settings.useColoredObjects) {
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glMaterialfv(GL_FRONT, GL_SPECULAR, white);
        glMaterialf(GL_FRONT, GL_SHININESS, 25.0f);
    } else {
        const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glMaterialfv(GL_FRONT, GL_SPECULAR, none);
        glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
    }
}

void FrameComposition::beginObjectTexturing(bool texturing, GLenum mode, GLuint texture, bool generation)
{
    if (!texturing) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(mode));
    glBindTexture(GL_TEXTURE_2D, texture);
    if (generation) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    glEnable(GL_TEXTURE_2D);
}

void FrameComposition::endObjectTexturing(bool texturing, bool generation)
{
    if (!texturing)
        return;
    if (generation) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    glDisable(GL_TEXTURE_2D);
}

void FrameComposition::updateLighting()
{
    glShadeModel(settings.useGouraudShading ? GL_SMOOTH : GL_FLAT);
    if (settings.useColoredObjects) {
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 25.0f);
    } else {
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    }
    if (!animationHeld) {
        settings.lightAngle0 += lightAngleStep;
        settings.lightAngle1 += lightAngleStep;
    }
    const float s = std::sin(settings.lightAngle0);
    const float c = std::cos(settings.lightAngle1);
    const GLfloat w = settings.usePositionalLights ? 1.0f : 0.0f;
    const GLfloat light0[4] = {s + 2.0f, c + 2.0f, s - 2.0f, w};
    const GLfloat light1[4] = {c - 2.0f, s - 2.0f, c + 2.0f, w};
    glLightfv(GL_LIGHT0, GL_POSITION, light0);
    glLightfv(GL_LIGHT1, GL_POSITION, light1);
}

void FrameComposition::drawScenePass(bool environmentPass)
{
    const bool offScreenOutline = settings.useHighQualityOutline && highQualityOutlineFBO != nullptr
                                  && highQualityOutlineFBO->frameBuffer != 0 && !environmentPass;
    if (offScreenOutline) {
        disableMultisampling(useMultisample, driverInfo->isNvidia);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, highQualityOutlineFBO->frameBuffer);
        glPushAttrib(GL_VIEWPORT_BIT);
        glViewport(0, 0, highQualityOutlineFBO->width, highQualityOutlineFBO->height);
    }

    clearFrame();
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    applyCulling();
    updateLighting();

    glPushMatrix();
    applySceneCamera();
    if (settings.useFog) {
        glFogfv(GL_FOG_COLOR, whiteBackground ? white : black);
        glEnable(GL_FOG);
    } else {
        glDisable(GL_FOG);
    }

    if (environmentPass || (!settings.useOutline && !settings.useHighQualityOutline)) {
        drawSceneObjects(environmentPass, false);
    } else {
        // Mark every covered pixel, then draw thick edges only outside them.
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 1);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glColor4fv(stencilPassColour);
        drawSceneObjects(false, false);

        glStencilFunc(GL_NOTEQUAL, 1, 1);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        if (!driverInfo->isAMDATI)
            disableLightingGroup();
        glColor4fv(whiteBackground ? black : white);
        glLineWidth(settings.useHighQualityOutline ? 10.0f : 5.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        drawSceneObjects(false, true);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glLineWidth(1.0f);
        if (!driverInfo->isAMDATI)
            enableLightingGroup();
        glDisable(GL_STENCIL_TEST);
    }

    glPopMatrix();
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    if (offScreenOutline) {
        glPopAttrib();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        enableMultisampling(useMultisample, driverInfo->isNvidia);
        drawTextureQuad(highQualityOutlineFBO->texture);
    }
}

void FrameComposition::drawTextureQuad(GLuint texture)
{
    clearFrame();
    disableLightingGroup();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();

    const GLfloat depth = 0.00001f;
    glColor4fv(white);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, depth);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, depth);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, depth);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, depth);
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    enableLightingGroup();
}

void FrameComposition::drawInformationOverlay()
{
    drawCachedOverlay([this] {
        drawOverlayLines(informationOverlayLines(kind, screenWidth, screenHeight, *this, settings, capabilities,
                                                 overlayStatistics()),
                         whiteBackground);
    });
}
