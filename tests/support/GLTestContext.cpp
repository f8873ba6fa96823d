/*
 * Creates one OpenGL context per test process on first use and hands out what the tests need from
 * it. ensureContext picks the EGL or freeglut path through wantsEgl, and a successful path leaves
 * its scene host in the file-level `host` (and, on EGL, the context in `eglContext`). sceneHost
 * and onEgl read that shared state, so they are meaningful only after ensureContext has returned
 * true. takeError and contextVersion query whatever context is current. OffscreenTarget binds its
 * own framebuffer with colour and depth-stencil renderbuffers for its lifetime, saving the
 * previous binding and viewport in its constructor and restoring them in its destructor.
 */
#include "support/GLTestContext.h"

#include "app/SceneHost.h"
#include "gpu/DriverLifetime.h"
#include "gpu/EglContext.h"

#include <GL/freeglut.h>
#include <GL/glxew.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace testing_gl {

namespace {

// VELMORA_GL_TEST_PLATFORM=egl or =x11 chooses; unset, EGL when no X display is
// named, so that the tests run on a machine without an X server.
bool wantsEgl()
{
    // A non-empty setting always wins, and only the exact text "egl" picks EGL, so "x11", "EGL" or
    // any other value takes the freeglut path.
    const char* chosen = std::getenv("VELMORA_GL_TEST_PLATFORM");
    if (chosen != nullptr && *chosen != '\0')
        return std::strcmp(chosen, "egl") == 0;
    const char* display = std::getenv("DISPLAY");
    return display == nullptr || *display == '\0';
}

std::unique_ptr<EglContext> eglContext;
// Set only when one of the two paths succeeds; sceneHost dereferences it unchecked.
std::unique_ptr<SceneHost> host;

bool makeGlutContext(std::string& failure)
{
    // freeglut exits the process when it cannot open the display, so
    // check the display first and fail the test instead.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        failure = "cannot open X display '" + std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + "'";
        return false;
    }
    // glutInit takes argc and argv by pointer and may rewrite them, so they are writable locals
    // with a null-terminated argv rather than literals.
    int argc = 1;
    char name[] = "velmora-gl-test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    // The accumulation buffer is requested here; the EGL path has none, which tests can detect
    // through onEgl.
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ACCUM | GLUT_ALPHA | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(windowSize, windowSize);
    glutCreateWindow("velmora GL test");
    keepDriverMappedForLeakReports();
    // Closed only now: were it the server's last client, a server
    // started without -noreset would reset and refuse freeglut.
    XCloseDisplay(display);
    // glewInit needs a current context, so it runs only after glutCreateWindow; the GLX entry
    // points load only if the core load succeeded.
    GLenum status = glewInit();
    if (status == GLEW_OK)
        status = glxewInit();
    if (status != GLEW_OK) {
        failure = std::string("GLEW: ") + reinterpret_cast<const char*>(glewGetErrorString(status));
        return false;
    }
    host = std::make_unique<GlutSceneHost>();
    return true;
}

bool makeEglContext(std::string& failure)
{
    eglContext = EglContext::create(std::nullopt, windowSize, windowSize, failure);
    if (!eglContext)
        return false;
    keepDriverMappedForLeakReports();
    const GLenum status = glewInit();
    // GLEW built for GLX fails only its GLX part on an EGL context.
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
        failure = std::string("GLEW: ") + reinterpret_cast<const char*>(glewGetErrorString(status));
        return false;
    }
    EglContext* context = eglContext.get();
    // The swap callback keeps a raw pointer, which holds because eglContext stays in its
    // file-level owner and nothing in this file resets it.
    auto offscreen
        = std::make_unique<OffscreenSceneHost>(context->description(), [context] { context->swapBuffers(); });
    // On EGL a missing overlay font fails the whole context, not just text drawing.
    if (!offscreen->fontError.empty()) {
        failure = "no overlay font: " + offscreen->fontError;
        return false;
    }
    host = std::move(offscreen);
    return true;
}

} // namespace

bool ensureContext(std::string* whyNot)
{
    // The state is set to failed before the attempt, so a failed first try is never retried and
    // later callers get the same stored reason.
    static int state = 0; // 0 untried, 1 ready, 2 failed
    static std::string failure;
    if (state == 0) {
        state = 2;
        if (wantsEgl() ? makeEglContext(failure) : makeGlutContext(failure)) {
            takeError(); // GLEW may leave GL_INVALID_ENUM on core-style probing
            state = 1;
        }
    }
    // On success whyNot is left untouched.
    if (state != 1 && whyNot != nullptr)
        *whyNot = failure;
    return state == 1;
}

SceneHost& sceneHost()
{
    return *host;
}

bool onEgl()
{
    return eglContext != nullptr;
}

GLenum takeError()
{
    GLenum first = GL_NO_ERROR;
    // At most 64 reads, so the loop ends even if errors keep coming; with GL_INVALID_ENUM then
    // GL_INVALID_VALUE pending, both are cleared and GL_INVALID_ENUM is returned.
    for (int i = 0; i < 64; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        if (first == GL_NO_ERROR)
            first = error;
    }
    return first;
}

std::string contextVersion()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString gives null when no context is current, which becomes an empty string.
    if (version == nullptr)
        return std::string();
    std::string text(version);
    // Keeps the text before the first space, e.g. "4.5 (Core Profile)" gives "4.5"; with no space,
    // npos makes substr return the whole string.
    const std::string::size_type space = text.find(' ');
    return text.substr(0, space);
}

OffscreenTarget::OffscreenTarget(int width, int height)
    : width(width)
    , height(height)
{
    // Read before binding our own framebuffer so the destructor can put both back.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    glGenFramebuffersEXT(1, &framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glGenRenderbuffersEXT(1, &colour);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colour);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colour);
    glGenRenderbuffersEXT(1, &depthStencil);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthStencil);
    // One combined depth-stencil renderbuffer is attached to both the depth and stencil points.
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthStencil);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthStencil);
    // Only the renderbuffer is unbound; the framebuffer stays bound so drawing goes to it while
    // the object lives.
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    glViewport(0, 0, width, height);
}

OffscreenTarget::~OffscreenTarget()
{
    // The previous framebuffer is rebound before deletion, so deleting ours does not leave binding
    // 0 in place.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previousFramebuffer));
    glDeleteRenderbuffersEXT(1, &depthStencil);
    glDeleteRenderbuffersEXT(1, &colour);
    glDeleteFramebuffersEXT(1, &framebuffer);
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
}

bool OffscreenTarget::complete() const
{
    // Checks whichever draw framebuffer is bound now, which is this one unless something rebound
    // it since construction.
    return glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

std::vector<std::uint8_t> OffscreenTarget::readPixels() const
{
    // The product is formed in size_t; a 256 by 256 target gives 262144 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // Only the read binding changes, and it stays on this framebuffer afterwards.
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer);
    // Alignment 1 keeps rows tightly packed for any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::uint32_t OffscreenTarget::pixel(int x, int y) const
{
    std::uint8_t rgba[4] = {0, 0, 0, 0};
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Packed as 0xRRGGBBAA: opaque red (255, 0, 0, 255) becomes 0xFF0000FF.
    return (std::uint32_t(rgba[0]) << 24) | (std::uint32_t(rgba[1]) << 16) | (std::uint32_t(rgba[2]) << 8) | rgba[3];
}

} // namespace testing_gl
