/*
 * Sets the swap interval through the first GLX swap-control extension found, EXT, then MESA, then
 * SGI, each checked by both GLEW's extension flag and its loaded entry point; on non-Unix builds
 * nothing is supported or set.
 */
#include "gpu/SwapInterval.h"

#include <GL/glew.h>
#if defined(__unix__)
#include <GL/glxew.h>
#endif

bool swapIntervalSupported()
{
#if defined(__unix__)
    return (GLXEW_EXT_swap_control && glXSwapIntervalEXT != nullptr)
           || (GLXEW_MESA_swap_control && glXSwapIntervalMESA != nullptr)
           || (GLXEW_SGI_swap_control && glXSwapIntervalSGI != nullptr);
#else
    return false;
#endif
}

void setSwapInterval(int interval)
{
#if defined(__unix__)
    if (GLXEW_EXT_swap_control && glXSwapIntervalEXT != nullptr) {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        // EXT's call takes the current display and drawable, so without a current drawable nothing
        // is set.
        if (display != nullptr && drawable != 0)
            glXSwapIntervalEXT(display, drawable, interval);
    } else if (GLXEW_MESA_swap_control && glXSwapIntervalMESA != nullptr) {
        glXSwapIntervalMESA(static_cast<unsigned>(interval));
    } else if (GLXEW_SGI_swap_control && glXSwapIntervalSGI != nullptr) {
        // SGI's variant rejects 0 (it cannot switch synchronisation off).
        if (interval > 0)
            glXSwapIntervalSGI(interval);
    }
#else
    (void)interval;
#endif
}
