#include "gpu/ExtensionLoader.h"

#include "gpu/DriverLifetime.h"

#include <GL/glew.h>
#if defined(__unix__)
#include <GL/glxew.h>
#endif

#include <iostream>

bool startExtensionLoader(ContextPlatform platform)
{
    keepDriverMappedForLeakReports();
    GLenum status = glewInit();
#if defined(__unix__)
    if (status == GLEW_OK && platform == ContextPlatform::Glx)
        status = glxewInit();
    // A GLEW built for GLX loads every OpenGL entry point of an EGL
    // context, then fails its own GLX part for want of an X display; only
    // that failure is harmless there.
    if (platform == ContextPlatform::Egl && status == GLEW_ERROR_NO_GLX_DISPLAY)
        status = GLEW_OK;
#endif
    if (status != GLEW_OK) {
        std::cerr << "Error: " << glewGetErrorString(status) << std::endl;
        return false;
    }
    return true;
}
