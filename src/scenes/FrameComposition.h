#pragma once
// FrameComposition: what the Super Quadrics Tests and Model Loader Tests
// scenes share around their drawing. It owns the frame (renderScene), the
// resize (changeSize), the scene pass with its lights, fog and stencil
// outline, the high-quality outline target, motion blur and the keys; a
// scene supplies only its draw, its camera, culling and off-screen targets,
// and its overlay statistics.

#include "app/TestInterface.h"
#include "gpu/RenderToTextureFBO.h"
#include "scenes/InformationOverlay.h"
#include "scenes/LightingProgramSet.h"
#include "scenes/SceneSettings.h"
#include "shaders/SurfaceLightingUniforms.h"

#include <string>

class FrameComposition : public TestInterface {
public:
    FrameComposition(SceneKind kind, int screenWidth, int screenHeight, const std::string& texturesDirectory,
                     const std::string& textureFileName, const std::string& modelsDirectory,
                     const std::string& modelFileName, const std::string& modelLoaderDescriptorFileName,
                     bool useMultisample);

    void renderScene() override;
    void changeSize(int width, int height) override;
    void keyboard(unsigned char key, int x, int y) override;
    void specialKeys(int key, int x, int y) override;

    const SceneKind kind;
    SceneSettings settings;
    // Decided once from the driver record and the extension flags.
    SceneCapabilities capabilities;
    // Present only when the outline target is available.
    RenderToTextureFBO* highQualityOutlineFBO = nullptr;
    // Indexed by geometry-shader mode; the LOD programs only where the
    // driver tessellates.
    LightingProgramSet programs;
    // Holds the light angles, the shader timer and the automatic rotation
    // still, so that two frames of the same settings can be compared.
    bool animationHeld = false;

    // The figures the overlay prints (object counts, video memory).
    virtual OverlayStatistics overlayStatistics() const = 0;

protected:
    // The drawing of one pass: the scene's objects with the current method
    // and program. outlinePass: the second, outline-coloured draw.
    virtual void drawSceneObjects(bool environmentPass, bool outlinePass) = 0;
    // The camera transform on top of the viewing transform.
    virtual void applySceneCamera();
    // Face culling for the pass (the superquadrics never cull).
    virtual void applyCulling();
    // Before the scene pass: the environment-map pass of the model scene.
    virtual void drawEnvironmentPassIfEnabled() { }
    // Recreates the off-screen targets at the new window size.
    virtual void createOffscreenTargets(int width, int height);

    // The scene pass: off-screen set-up for the high-quality outline, clear,
    // lights, camera, fog, the draw (with the stencil outline when on).
    void drawScenePass(bool environmentPass);
    // Texturing around an object draw. With texturing: the environment mode
    // and texture bound, sphere-map generation when asked, GL_TEXTURE_2D on;
    // without: GL_TEXTURE_2D off. The end undoes what the begin switched on.
    void beginObjectTexturing(bool texturing, GLenum mode, GLuint texture, bool generation);
    void endObjectTexturing(bool texturing, bool generation);
    // The fixed-function lights, light model and material at construction.
    void setupLighting();
    // Per-frame shade model, material and (animated) light positions.
    void updateLighting();
    // The whole-window textured quad that shows an off-screen result.
    void drawTextureQuad(GLuint texture);
    // Deletes and recreates the high-quality outline target at twice the size.
    void createOutlineTarget(int width, int height);
    void drawInformationOverlay();
    // Clear colour from the background, clear stencil 0, clear all buffers.
    void clearFrame();
    // Deletes the outline target and its record.
    void releaseOutlineTarget();

    // The thirteen per-draw values from the settings; the scene adjusts
    // what differs (scale, texturing, environment mapping).
    SurfaceLightingUniforms surfaceUniforms(bool outlinePass) const;
    TessellationUniforms tessellationUniforms() const;
};

// The six states switched together: GL_LIGHTING, GL_NORMALIZE, GL_LIGHT0,
// GL_LIGHT1, GL_COLOR_MATERIAL and GL_VERTEX_PROGRAM_TWO_SIDE.
void enableLightingGroup();
void disableLightingGroup();

// The driver features the two large scenes depend on, from the capability
// rules; needs a current context.
SceneCapabilities currentSceneCapabilities(const OpenGLDriverInfo& info);

// The far plane of the scenes' projection: 3.402823e+38 rounded to a float.
constexpr double farthestClipPlane = 3.402823e+38f;
