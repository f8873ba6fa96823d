#pragma once
// The outline of the large scenes: the stencil outline (the objects drawn
// once to mark their pixels, then again as thick lines outside them) and
// the high-quality variant, which draws the whole scene pass into a target
// twice the window's size and shows it on a window-sized quad.

#include "gpu/RenderToTextureFBO.h"
#include "scenes/SceneSettings.h"

#include <functional>

class OpenGLDriverInfo;

class OutlinePass {
public:
    // Creates the twice-size target record (its objects come with resize);
    // the scene sets its formats. Only where the driver takes the target.
    RenderToTextureFBO& createTarget();
    // Recreates the target at twice the window, or at the largest size the
    // driver takes; prints its factors. Nothing without a target.
    void resize(int width, int height, const OpenGLDriverInfo& info);
    void release();

    // Whether this pass draws into the twice-size target.
    bool drawsOffScreen(const SceneSettings& settings, bool environmentPass) const;
    void beginOffScreen(bool useMultisample, bool isNvidia);
    // Back to the window, which gets the target on a quad.
    void endOffScreen(bool useMultisample, bool isNvidia, bool whiteBackground);

    // The two draws of the stencil outline; draw(outlinePass).
    void drawOutlined(const SceneSettings& settings, bool whiteBackground, bool isAMDATI,
                      const std::function<void(bool outlinePass)>& draw);

    // Present only when the driver takes the target.
    RenderToTextureFBO* highQualityOutlineFBO = nullptr;
};

// Clear colour from the background, clear stencil 0, clear all buffers.
void clearSceneFrame(bool whiteBackground);

// The whole-window textured quad that shows an off-screen result.
void drawTextureQuad(GLuint texture, bool whiteBackground);
