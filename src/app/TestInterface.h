#pragma once
// TestInterface: the base class of the three test scenes. It receives every
// window-system callback, holds what all scenes share (window size, display
// toggles, camera, frame-rate counter, file names, the driver record) and
// sets the common OpenGL state when a scene is constructed.

#include "app/FrameTiming.h"
#include "app/MouseCamera.h"
#include "app/ViewSettings.h"
#include "gpu/FrameProbe.h"

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <string>

class OpenGLDriverInfo;
class SceneHost;

class TestInterface : public ViewSettings {
public:
    // host: the window or surface the scene draws in; it outlives the scene.
    TestInterface(SceneHost& host, int screenWidth, int screenHeight, const std::string& texturesDirectory,
                  const std::string& textureFileName, const std::string& modelsDirectory,
                  const std::string& modelFileName, const std::string& modelLoaderDescriptorFileName,
                  bool useMultisample);
    virtual ~TestInterface();

    TestInterface(const TestInterface&) = delete;
    TestInterface& operator=(const TestInterface&) = delete;

    virtual void renderScene() = 0;
    virtual void changeSize(int width, int height) = 0;
    virtual void keyboard(unsigned char key, int x, int y) = 0;
    virtual void specialKeys(int key, int x, int y) = 0;
    // The mouse camera is the same in every scene.
    virtual void mouse(int button, int state, int x, int y);
    virtual void mouseMotion(int x, int y);
    // Called by freeglut while the context still exists: releases the GPU
    // objects and the overlay list.
    virtual void closeFunc() = 0;

    int maxTextureWidth = 256;
    int maxTextureHeight = 256;
    SceneHost& host;
    // The host's record, probed once per window or surface.
    OpenGLDriverInfo* driverInfo = nullptr;
    int screenWidth;
    int screenHeight;
    GLuint overlayDisplayList = 0;
    MouseCamera mouseCamera;
    FrameRateCounter frameRate;
    GLuint textureID = 0;
    std::string texturesDirectory;
    std::string textureFileName;
    std::string modelsDirectory;
    std::string modelFileName;
    std::string modelLoaderDescriptorFileName;
    bool useMultisample;
    // Called after the frame's glFinish and before its swap, while the back
    // buffer still holds the finished frame: the benchmark stops its clock
    // and reads the frame back here. Empty in the interactive program.
    std::function<void()> frameFinished;
    // Told where each frame and each of its passes start and end, for
    // measuring. Null in the interactive program: then no mark is made.
    FrameProbe* probe = nullptr;

    // Translate by the pan and zoom, then rotate by the two camera angles.
    // Public so that what is drawn beside the scene (a validation's own
    // picture of it) is seen from the same camera.
    void applyCameraTransform() const;

protected:
    // The probe's marks; nothing at all without a probe.
    void markFrameBegin()
    {
        if (probe != nullptr)
            probe->beginFrame();
    }
    void markFrameEnd()
    {
        if (probe != nullptr)
            probe->endFrame();
    }
    void markPassBegin(FramePass pass)
    {
        if (probe != nullptr)
            probe->beginPass(pass);
    }
    void markPassEnd(FramePass pass)
    {
        if (probe != nullptr)
            probe->endPass(pass);
    }

    // Runs frameFinished, then has the host show the frame.
    void presentFrame();

    // Counts the frame, prints the rate once per interval and draws it in
    // the top-right corner in the colour for the current background.
    void updateAndDrawFps(const float onWhite[4], const float onBlack[4]);

    // Replays the overlay list, or recompiles it with drawLines when a key
    // has been pressed since it was last compiled.
    void drawCachedOverlay(const std::function<void()>& drawLines);

    // Deletes the overlay list and lets go of the driver record; every
    // scene's closeFunc ends with it.
    void releaseCommonResources();

private:
    void commonInitialization();
};

// Multisampling and smoothing switches around off-screen passes.
void enableMultisampling(bool useMultisample, bool isNvidia);
void disableMultisampling(bool useMultisample, bool isNvidia);

// Pushes identity modelview and projection matrices (leaving the projection
// current), runs draw, and restores both.
void drawWithIdentityMatrices(const std::function<void()>& draw);

// The same with a window-sized orthographic projection.
void drawInWindowCoordinates(int screenWidth, int screenHeight, const std::function<void()>& draw);
