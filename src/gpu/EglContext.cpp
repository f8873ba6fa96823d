/*
 * Creates a headless desktop OpenGL context through EGL and lists the machine's EGL devices.
 * create opens a display with openDisplay, which uses either the Mesa surfaceless platform or a
 * device from queryDevices. It then initializes that display and pins the driver for leak reports.
 * Next it lists every matching config, picks one with chooseConfigSizes, and builds a pbuffer and
 * a context that it makes current. Extension entry points are fetched through eglGetProcAddress
 * each time they are used. Any failure fills the caller's error string and returns nothing; once
 * the display is stored, the destructor of the partly built object tears down whatever was made.
 */
#include "gpu/EglContext.h"

#include "gpu/DriverLifetime.h"
#include "platform/Tokenize.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

// Splits on spaces and compares whole tokens, so a name that is only a prefix of a listed
// extension does not match; a null list matches nothing.
bool hasToken(const char* list, const std::string& name)
{
    if (list == nullptr)
        return false;
    std::vector<std::string> tokens;
    tokenize(list, " ", tokens);
    return std::find(tokens.begin(), tokens.end(), name) != tokens.end();
}

std::string eglErrorText()
{
    // Room for the 12-character prefix, up to eight hex digits and the terminator.
    char text[32];
    std::snprintf(text, sizeof(text), "EGL error 0x%04X", static_cast<unsigned>(eglGetError()));
    return text;
}

// Null when the name is not exported; every caller here checks for null before calling.
template <class Function> Function eglEntryPoint(const char* name)
{
    return reinterpret_cast<Function>(eglGetProcAddress(name));
}

const char* clientExtensions()
{
    // EGL 1.5 and EGL_EXT_client_extensions: the client's own extensions
    // come from the query without a display.
    return eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
}

std::optional<std::vector<EGLDeviceEXT>> queryDevices(std::string& error)
{
    // Either extension name is accepted; the entry point is still looked up and checked for null
    // below.
    if (!hasToken(clientExtensions(), "EGL_EXT_device_enumeration")
        && !hasToken(clientExtensions(), "EGL_EXT_device_base")) {
        error = "EGL has no device enumeration (EGL_EXT_device_enumeration)";
        return std::nullopt;
    }
    const auto queryDevicesExt = eglEntryPoint<PFNEGLQUERYDEVICESEXTPROC>("eglQueryDevicesEXT");
    EGLint count = 0;
    // This first call passes no array and only asks for the number of devices.
    if (queryDevicesExt == nullptr || !queryDevicesExt(0, nullptr, &count)) {
        error = "eglQueryDevicesEXT failed: " + eglErrorText();
        return std::nullopt;
    }
    // A negative count is clamped to zero so the size cannot wrap to a huge value.
    std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(std::max(count, 0)));
    // The second call fills the array and may lower count, hence the resize after it.
    if (count > 0 && !queryDevicesExt(count, devices.data(), &count)) {
        error = "eglQueryDevicesEXT failed: " + eglErrorText();
        return std::nullopt;
    }
    devices.resize(static_cast<std::size_t>(std::max(count, 0)));
    return devices;
}

std::string deviceString(EGLDeviceEXT device, EGLint name)
{
    const auto queryString = eglEntryPoint<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
    const char* text = queryString != nullptr ? queryString(device, name) : nullptr;
    // A missing entry point and a failed query both become an empty string rather than a null
    // pointer.
    return text != nullptr ? text : "";
}

EGLDisplay openDisplay(std::optional<int> device, std::string& description, std::string& error)
{
    const auto getPlatformDisplay = eglEntryPoint<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
    // The entry point and EGL_EXT_platform_base are both required before any platform display is
    // asked for.
    if (getPlatformDisplay == nullptr || !hasToken(clientExtensions(), "EGL_EXT_platform_base")) {
        error = "EGL has no platform displays (EGL_EXT_platform_base)";
        return EGL_NO_DISPLAY;
    }
    // With no device index the surfaceless platform is used, and no device enumeration is needed.
    if (!device) {
        if (!hasToken(clientExtensions(), "EGL_MESA_platform_surfaceless")) {
            error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless); name a device with --device";
            return EGL_NO_DISPLAY;
        }
        description = "egl surfaceless";
        return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    const std::optional<std::vector<EGLDeviceEXT>> devices = queryDevices(error);
    if (!devices)
        return EGL_NO_DISPLAY;
    // The index is checked against the list just enumerated: with 2 devices, --device 2 fails and
    // the message reports that the machine has 2.
    if (*device < 0 || static_cast<std::size_t>(*device) >= devices->size()) {
        error = "no EGL device " + std::to_string(*device) + ": this machine has " + std::to_string(devices->size())
                + " (--device list shows them)";
        return EGL_NO_DISPLAY;
    }
    // Checked only after the index, so when both would fail, the bad index is the error reported.
    if (!hasToken(clientExtensions(), "EGL_EXT_platform_device")) {
        error = "EGL cannot open a device's display (EGL_EXT_platform_device)";
        return EGL_NO_DISPLAY;
    }
    const EGLDeviceEXT chosen = (*devices)[static_cast<std::size_t>(*device)];
    description = "egl device " + std::to_string(*device) + " (" + deviceString(chosen, EGL_EXTENSIONS) + ")";
    return getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, chosen, nullptr);
}

// Fields start at zero, so an attribute that is not written back stays 0.
EglConfigSizes sizesOf(EGLDisplay display, EGLConfig config)
{
    EglConfigSizes s;
    eglGetConfigAttrib(display, config, EGL_RED_SIZE, &s.red);
    eglGetConfigAttrib(display, config, EGL_GREEN_SIZE, &s.green);
    eglGetConfigAttrib(display, config, EGL_BLUE_SIZE, &s.blue);
    eglGetConfigAttrib(display, config, EGL_ALPHA_SIZE, &s.alpha);
    eglGetConfigAttrib(display, config, EGL_DEPTH_SIZE, &s.depth);
    eglGetConfigAttrib(display, config, EGL_STENCIL_SIZE, &s.stencil);
    eglGetConfigAttrib(display, config, EGL_SAMPLES, &s.samples);
    return s;
}

} // namespace

bool configSizesMatchWindow(const EglConfigSizes& s)
{
    // Colour and alpha must be exactly 8, which refuses a 10-bit config; depth and stencil only
    // need to reach 24 and 8.
    return s.red == 8 && s.green == 8 && s.blue == 8 && s.alpha == 8 && s.depth >= 24 && s.stencil >= 8
           && s.samples == 0;
}

std::optional<std::size_t> chooseConfigSizes(const std::vector<EglConfigSizes>& configs)
{
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < configs.size(); ++i) {
        if (!configSizesMatchWindow(configs[i]))
            continue;
        // Strict less-than keeps the earliest of equally small configs, so EGL's own order breaks
        // ties: depth-plus-stencil sums of 32, 32 and 24 pick index 2, while sums of 32 and 32
        // pick index 0.
        if (!best || configs[i].depth + configs[i].stencil < configs[*best].depth + configs[*best].stencil)
            best = i;
    }
    return best;
}

std::unique_ptr<EglContext> EglContext::create(std::optional<int> device, int width, int height, std::string& error)
{
    // Built first so openDisplay can write the description into it; the constructor is private,
    // hence new rather than make_unique.
    std::unique_ptr<EglContext> made(new EglContext());
    EGLDisplay display = openDisplay(device, made->platformText, error);
    if (display == EGL_NO_DISPLAY) {
        // A null display with no message means the platform call itself failed, so EGL's error
        // code becomes the reason.
        if (error.empty())
            error = "cannot open the EGL display: " + eglErrorText();
        return nullptr;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = "eglInitialize failed on " + made->platformText + ": " + eglErrorText();
        return nullptr;
    }
    // The display is stored only after initialization succeeds, so the destructor never terminates
    // a display that was not initialized.
    made->display = display;
    // eglTerminate unloads the driver; its leak reports need its name.
    keepDriverMappedForLeakReports();
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL on " + made->platformText + " has no desktop OpenGL: " + eglErrorText();
        return nullptr;
    }
    // eglChooseConfig sorts deeper colour first: 8 bits asked for can
    // give a 10-bit config, whose rounding differs from an X window's on
    // most pixels. So every candidate is listed and the sizes chosen here.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             24,
                             EGL_STENCIL_SIZE,
                             8,
                             EGL_NONE};
    EGLint count = 0;
    // The first call only counts candidates; zero means no config meets even the minimum sizes.
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count <= 0) {
        error = "EGL on " + made->platformText + " has no OpenGL pbuffer config with 8-bit colour, depth and stencil";
        return nullptr;
    }
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    eglChooseConfig(display, wanted, configs.data(), count, &count);
    // The filling call may return fewer than were counted, so the list shrinks to match.
    configs.resize(static_cast<std::size_t>(std::max(count, 0)));
    std::vector<EglConfigSizes> sizes;
    for (EGLConfig config : configs)
        sizes.push_back(sizesOf(display, config));
    // The index applies to sizes and configs alike, since both were filled in the same order.
    const std::optional<std::size_t> chosen = chooseConfigSizes(sizes);
    if (!chosen) {
        error = "EGL on " + made->platformText
                + " has no pbuffer config of exactly 8 bits per colour channel and alpha, as an X window has";
        return nullptr;
    }
    const EGLConfig config = configs[*chosen];
    made->sizes = sizes[*chosen];
    EGLint largestWidth = 0;
    EGLint largestHeight = 0;
    // Zero, the initial value, counts as no limit, and only positive maxima bound the size: a 4096
    // x 4096 maximum rejects 5000 x 100.
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &largestWidth);
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &largestHeight);
    // Sizes below 1 are refused before EGL is asked for the pbuffer.
    if (width < 1 || height < 1 || (largestWidth > 0 && width > largestWidth)
        || (largestHeight > 0 && height > largestHeight)) {
        error = "a " + std::to_string(width) + "x" + std::to_string(height) + " surface is beyond EGL's pbuffers on "
                + made->platformText + " (at most " + std::to_string(largestWidth) + "x" + std::to_string(largestHeight)
                + ")";
        return nullptr;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    made->surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (made->surface == EGL_NO_SURFACE) {
        error = "cannot create a " + std::to_string(width) + "x" + std::to_string(height) + " pbuffer on "
                + made->platformText + ": " + eglErrorText();
        return nullptr;
    }
    // No version asked: the driver's highest compatibility profile, as a
    // GLX window's context.
    made->context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (made->context == EGL_NO_CONTEXT) {
        error = "cannot create an OpenGL context on " + made->platformText + ": " + eglErrorText();
        return nullptr;
    }
    // makeCurrent binds the pbuffer as both the draw surface and the read surface.
    if (!made->makeCurrent()) {
        error = "cannot make the OpenGL context current on " + made->platformText + ": " + eglErrorText();
        return nullptr;
    }
    return made;
}

EglContext::~EglContext()
{
    // A null display means create stopped before eglInitialize succeeded, so there is nothing to
    // release.
    if (display == nullptr)
        return;
    // Releasing the context from this thread first lets destruction take effect now, instead of
    // waiting until the context stops being current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != nullptr)
        eglDestroyContext(display, context);
    if (surface != nullptr)
        eglDestroySurface(display, surface);
    eglTerminate(display);
}

void EglContext::swapBuffers()
{
    eglSwapBuffers(display, surface);
}

bool EglContext::makeCurrent()
{
    return eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
}

std::optional<std::vector<EglDeviceDescription>> listEglDevices(std::string& error)
{
    const std::optional<std::vector<EGLDeviceEXT>> devices = queryDevices(error);
    if (!devices)
        return std::nullopt;
    std::vector<EglDeviceDescription> list;
    for (std::size_t i = 0; i < devices->size(); ++i) {
        EglDeviceDescription d;
        d.index = static_cast<int>(i);
        d.extensions = deviceString((*devices)[i], EGL_EXTENSIONS);
        // The DRM file is asked for only when the device advertises EGL_EXT_device_drm; otherwise
        // it stays empty.
        if (hasToken(d.extensions.c_str(), "EGL_EXT_device_drm"))
            d.drmDeviceFile = deviceString((*devices)[i], EGL_DRM_DEVICE_FILE_EXT);
        std::string why;
        // Each device gets a throwaway 16 x 16 context, made current just to read its strings and
        // destroyed at the end of the if; if one device fails, the other devices are still listed.
        if (const std::unique_ptr<EglContext> context = EglContext::create(d.index, 16, 16, why)) {
            const auto text = [](GLenum name) {
                const GLubyte* s = glGetString(name);
                // A null string becomes empty; an empty version is then left out of the list text.
                return s != nullptr ? std::string(reinterpret_cast<const char*>(s)) : std::string();
            };
            d.renderer = text(GL_RENDERER);
            d.version = text(GL_VERSION);
        } else {
            d.renderer = "no OpenGL context: " + why;
        }
        list.push_back(d);
    }
    return list;
}

std::string eglDeviceListText(const std::vector<EglDeviceDescription>& devices)
{
    std::ostringstream out;
    // An empty list gives a single line; otherwise each device gets two lines, the indented second
    // one holding the DRM file and the extensions.
    if (devices.empty())
        out << "No EGL devices\n";
    for (const EglDeviceDescription& d : devices) {
        out << "device " << d.index << ": " << d.renderer;
        if (!d.version.empty())
            out << " (" << d.version << ")";
        out << "\n    " << (d.drmDeviceFile.empty() ? "no DRM device file" : d.drmDeviceFile) << "; "
            << (d.extensions.empty() ? "no device extensions" : d.extensions) << "\n";
    }
    return out.str();
}
