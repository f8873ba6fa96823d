#pragma once
// SceneHost: what a scene needs from around it, built once per window or
// surface and handed to every scene drawn there: showing a finished frame,
// leaving the main loop, the overlay's bitmap text and the driver record.
// The interactive program's host is freeglut's window; the bench and the
// GL tests can draw on an off-screen EGL surface instead.

#include "app/BitmapFont.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class OpenGLDriverInfo;

class SceneHost {
public:
    explicit SceneHost(std::string platform);
    virtual ~SceneHost();
    SceneHost(const SceneHost&) = delete;
    SceneHost& operator=(const SceneHost&) = delete;

    // Shows the finished frame (swaps the buffers).
    virtual void presentFrame() = 0;
    // Escape: ends the main loop, or tells the host's owner to stop.
    virtual void leaveMainLoop() = 0;
    // Answers the window system between frames a program draws itself.
    virtual void pumpEvents() { }
    // One line of the 9 x 15 bitmap font at the current raster position.
    virtual void drawGlyphs(const char* text) = 0;

    // "x11", "egl surfaceless", "egl device 0 (...)": for reports.
    const std::string& platform() const { return platformName; }
    // The driver record, probed on the first call (the context current and
    // the extension loader started) and the same for every scene after.
    OpenGLDriverInfo& driver();

private:
    std::string platformName;
    std::unique_ptr<OpenGLDriverInfo> record;
};

// freeglut's current window: glutSwapBuffers, glutLeaveMainLoop,
// glutMainLoopEvent and GLUT_BITMAP_9_BY_15.
class GlutSceneHost : public SceneHost {
public:
    explicit GlutSceneHost(std::string platform = "x11");
    void presentFrame() override;
    void leaveMainLoop() override;
    void pumpEvents() override;
    void drawGlyphs(const char* text) override;

private:
    bool displayCallbackSet = false;
};

// A surface with no window: present calls swap, leaving sets a flag the
// owner reads, and the text comes from the X 9x15 font read with FreeType
// (nothing is drawn when the font could not be read; fontError says why).
class OffscreenSceneHost : public SceneHost {
public:
    OffscreenSceneHost(std::string platform, std::function<void()> swap);
    void presentFrame() override;
    void leaveMainLoop() override;
    void drawGlyphs(const char* text) override;

    bool leaveRequested = false;
    std::string fontError;

private:
    std::function<void()> swap;
    std::optional<BitmapFont> font;
};
