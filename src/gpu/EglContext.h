#pragma once
// An OpenGL context with no window system: EGL on the surfaceless platform
// (Mesa's, where no display is needed) or on one of the machine's EGL
// devices (each GPU, or Mesa's software device), drawing into a pbuffer.

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One EGL device as the device platform lists it.
struct EglDeviceDescription {
    int index = 0;
    // The device's extensions: EGL_MESA_device_software for Mesa's
    // software device, EGL_EXT_device_drm for a GPU's render node.
    std::string extensions;
    // The DRM device file where the device has one.
    std::string drmDeviceFile;
    // GL_RENDERER and GL_VERSION of a context made on it, or why none
    // could be made.
    std::string renderer;
    std::string version;
};

// The config a context is drawn with: 8 bits for each of red, green, blue
// and alpha exactly (deeper colour rounds differently from the X visual),
// depth and stencil as the program's windows ask for them.
struct EglConfigSizes {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
    int depth = 0;
    int stencil = 0;
    int samples = 0;
};

// Whether a config's sizes are the ones a window of the program gets:
// exactly 8 bits per colour channel and alpha, at least 24 bits of depth,
// at least 8 of stencil and no multisampling.
bool configSizesMatchWindow(const EglConfigSizes& sizes);

// Of several configs' sizes, the index of the one to draw with: matching
// the window, the least depth and stencil beyond that; nothing when none
// matches.
std::optional<std::size_t> chooseConfigSizes(const std::vector<EglConfigSizes>& configs);

class EglContext {
public:
    // Opens the display (device: that EGL device; none: the surfaceless
    // platform), a pbuffer of width x height and a compatibility context,
    // and makes them current. Nothing, with the reason, on failure.
    static std::unique_ptr<EglContext> create(std::optional<int> device, int width, int height, std::string& error);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // eglSwapBuffers on the pbuffer (no window: nothing is shown).
    void swapBuffers();
    // Makes this context current again on this thread.
    bool makeCurrent();
    // "egl surfaceless" or "egl device N (EXTENSIONS)".
    const std::string& description() const { return platformText; }
    const EglConfigSizes& configSizes() const { return sizes; }

private:
    EglContext() = default;
    void* display = nullptr;
    void* context = nullptr;
    void* surface = nullptr;
    EglConfigSizes sizes;
    std::string platformText;
};

// Every EGL device of the machine, each with the renderer a context on it
// reports. Nothing, with the reason, when EGL has no device enumeration.
std::optional<std::vector<EglDeviceDescription>> listEglDevices(std::string& error);

// The list as --device list prints it: one line per device.
std::string eglDeviceListText(const std::vector<EglDeviceDescription>& devices);
