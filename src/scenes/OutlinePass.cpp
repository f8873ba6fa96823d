/*
 * Draws the stencil outline and manages the twice-size off-screen target of the high-quality
 * outline. A caller checks drawsOffScreen, brackets the scene pass with beginOffScreen and
 * endOffScreen, and draws the objects through drawOutlined. endOffScreen restores the window
 * framebuffer and viewport, then shows the target with drawTextureQuad. The target record is
 * created once by the scene, resized with the window, and deleted by release.
 */
#include "scenes/OutlinePass.h"

#include "app/TestInterface.h"
#include "gpu/DrawCounters.h"
#include "gpu/OpenGLCapabilities.h"
#include "scenes/SceneLights.h"

#include <algorithm>
#include <iostream>

namespace {

const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const GLfloat stencilPassColour[4] = {0.929524f, 0.796542f, 0.178823f, 1.0f};

} // namespace

void clearSceneFrame(bool whiteBackground)
{
    const GLfloat b = whiteBackground ? 1.0f : 0.0f;
    glClearColor(b, b, b, 1.0f);
    glClearStencil(0);
    // Clearing the stencil to 0 gives drawOutlined an unmarked buffer to start from.
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

RenderToTextureFBO& OutlinePass::createTarget()
{
    highQualityOutlineFBO = new RenderToTextureFBO();
    return *highQualityOutlineFBO;
}

void OutlinePass::resize(int width, int height, const OpenGLDriverInfo& info)
{
    if (highQualityOutlineFBO == nullptr)
        return;
    std::cout << "Depth Stencil FBO Render-to-texture ratioFactor:\t  " << 1 << std::endl;
    std::cout << "Depth Stencil FBO Render-to-texture multiplicationFactor: " << 2 << std::endl;
    // Twice the window, unless the driver takes no target that large: then
    // the largest it takes, which the quad still stretches over the window.
    int targetWidth = 2 * width;
    int targetHeight = 2 * height;
    const int largest = largestOffscreenTargetSide(info);
    // A largest side of 0 or less leaves twice the window in place. Otherwise each side is capped
    // on its own: a 1920 x 1080 window asks for 3840 x 2160, and a 2048 limit gives 2048 x 2048.
    if (largest > 0 && (targetWidth > largest || targetHeight > largest)) {
        targetWidth = std::min(targetWidth, largest);
        targetHeight = std::min(targetHeight, largest);
        std::cout << "Depth Stencil FBO limited to " << targetWidth << " x " << targetHeight
                  << ", the largest this driver takes (twice the window is " << 2 * width << " x " << 2 * height << ")"
                  << std::endl;
    }
    // The old objects are deleted before the new ones are created at the new size.
    deleteFrameBufferObject(*highQualityOutlineFBO);
    createFrameBufferObject(*highQualityOutlineFBO, targetWidth, targetHeight);
}

void OutlinePass::release()
{
    if (highQualityOutlineFBO == nullptr)
        return;
    deleteFrameBufferObject(*highQualityOutlineFBO);
    delete highQualityOutlineFBO;
    highQualityOutlineFBO = nullptr;
}

bool OutlinePass::drawsOffScreen(const SceneSettings& settings, bool environmentPass) const
{
    // The environment pass always draws to its own target, never into this one.
    return settings.useHighQualityOutline && highQualityOutlineFBO != nullptr && highQualityOutlineFBO->frameBuffer != 0
           && !environmentPass;
}

void OutlinePass::beginOffScreen(bool useMultisample, bool isNvidia)
{
    disableMultisampling(useMultisample, isNvidia);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, highQualityOutlineFBO->frameBuffer);
    // The window's viewport is pushed here and popped in endOffScreen, so these two calls must
    // stay paired.
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, highQualityOutlineFBO->width, highQualityOutlineFBO->height);
}

void OutlinePass::endOffScreen(bool useMultisample, bool isNvidia, bool whiteBackground)
{
    glPopAttrib();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    enableMultisampling(useMultisample, isNvidia);
    drawTextureQuad(highQualityOutlineFBO->texture, whiteBackground);
}

void OutlinePass::drawOutlined(const SceneSettings& settings, bool whiteBackground, bool isAMDATI,
                               const std::function<void(bool outlinePass)>& draw)
{
    // Mark every covered pixel, then draw thick edges only outside them.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    // GL_REPLACE on the third operation writes 1 only where the fill passes the depth test, which
    // marks the pixels the objects cover.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColor4fv(stencilPassColour);
    draw(false);

    // Only pixels not marked by the first draw take the lines, so the edges show outside the
    // objects.
    glStencilFunc(GL_NOTEQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Outside AMD/ATI, lighting is turned off for the lines and turned back on after them, so the
    // lines keep one flat colour.
    if (!isAMDATI)
        disableLightingGroup();
    glColor4fv(whiteBackground ? black : white);
    // The high-quality outline uses lines twice as thick, to suit its twice-size target.
    glLineWidth(settings.useHighQualityOutline ? 10.0f : 5.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    draw(true);
    // Fill mode and line width go back to their defaults before the objects are drawn again.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    if (!isAMDATI)
        enableLightingGroup();
    glDisable(GL_STENCIL_TEST);
}

void drawTextureQuad(GLuint texture, bool whiteBackground)
{
    // The frame is cleared first, since the quad replaces everything the window showed.
    clearSceneFrame(whiteBackground);
    disableLightingGroup();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    countStateChange();

    // Identity matrices make the corners at plus and minus 1 span the whole window.
    drawWithIdentityMatrices([] {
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
        // Four corners of a texture coordinate pair and a position.
        countDrawCall();
        // With 4-byte floats, this counts 80 bytes.
        countUploadedBytes(4 * 5 * sizeof(GLfloat));
    });
    glBindTexture(GL_TEXTURE_2D, 0);
    countStateChange();
    // Texturing is switched off and lighting back on, leaving the state as the scene passes
    // expect.
    glDisable(GL_TEXTURE_2D);
    enableLightingGroup();
}
