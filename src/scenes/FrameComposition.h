#pragma once
// FrameComposition: what the Super Quadrics Tests and Model Loader Tests
// scenes share around their drawing. It owns the frame (renderScene), the
// resize (changeSize), the scene pass with fog, motion blur and the keys,
// and holds the parts a frame is made of (lights, outline pass, lighting
// programs); a scene supplies only its draw, its camera, culling and
// off-screen targets, and its overlay statistics.

#include "app/TestInterface.h"
#include "gpu/RenderToTextureFBO.h"
#include "scenes/InformationOverlay.h"
#include "scenes/LightingProgramSet.h"
#include "scenes/OutlinePass.h"
#include "scenes/SceneLights.h"
#include "scenes/SceneSettings.h"

#include <string>

class FrameComposition : public TestInterface {
public:
    FrameComposition(SceneHost& host, SceneKind kind, int screenWidth, int screenHeight,
                     const std::string& texturesDirectory, const std::string& textureFileName,
                     const std::string& modelsDirectory, const std::string& modelFileName,
                     const std::string& modelLoaderDescriptorFileName, bool useMultisample);

    void renderScene() override;
    void changeSize(int width, int height) override;
    void keyboard(unsigned char key, int x, int y) override;
    void specialKeys(int key, int x, int y) override;

    const SceneKind kind;
    SceneSettings settings;
    // Decided once from the driver record and the extension flags.
    SceneCapabilities capabilities;
    SceneLights lights;
    // The stencil outline and its twice-size target.
    OutlinePass outline;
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
    void drawInformationOverlay();
};

// The driver features the two large scenes depend on, from the capability
// rules; needs a current context.
SceneCapabilities currentSceneCapabilities(const OpenGLDriverInfo& info);

// The far plane of the scenes' projection: 3.402823e+38 rounded to a float.
constexpr double farthestClipPlane = 3.402823e+38f;
