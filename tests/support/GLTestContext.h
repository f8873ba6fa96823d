#pragma once
// A real OpenGL context for tests: one small freeglut window per test
// process, or with no X display an EGL pbuffer of the same size, GLEW
// initialised, the scene host of that window or surface, and an off-screen
// framebuffer to draw into.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class SceneHost;

namespace testing_gl {

// Creates the window or surface and the context on the first call: on EGL
// (surfaceless) when VELMORA_GL_TEST_PLATFORM is egl, or when it is unset
// and no DISPLAY is named; otherwise a freeglut window on the X display.
// False, with the reason, when the context cannot be made.
bool ensureContext(std::string* whyNot = nullptr);

// The host scenes are built with in this context (after ensureContext).
SceneHost& sceneHost();

// Whether the context is an EGL one (no accumulation buffer, no window).
bool onEgl();

// Side of the test window in pixels.
constexpr int windowSize = 256;

// A colour + depth-stencil framebuffer object bound for drawing while the
// object lives; the previous binding and viewport come back afterwards.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool complete() const;
    // RGBA bytes, bottom row first.
    std::vector<std::uint8_t> readPixels() const;
    // RGBA of one pixel (x from the left, y from the bottom).
    std::uint32_t pixel(int x, int y) const;

    int width;
    int height;

private:
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depthStencil = 0;
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {0, 0, 0, 0};
};

// Drains every pending OpenGL error and returns the first one (GL_NO_ERROR
// when there was none).
GLenum takeError();

// The context's version number as "major.minor" read from GL_VERSION.
std::string contextVersion();

} // namespace testing_gl

// Fails the test when the context cannot be made: the test scripts always
// provide a display, so a missing one is a broken set-up, not a skip.
#define VELMORA_REQUIRE_GL_CONTEXT()                                                                                   \
    do {                                                                                                               \
        std::string velmoraWhyNot;                                                                                     \
        if (!::testing_gl::ensureContext(&velmoraWhyNot))                                                              \
            FAIL() << "no OpenGL context: " << velmoraWhyNot;                                                          \
    } while (false)
