/*
 * Wraps the clock, the processor count and the GLX swap-interval extensions. The counter is
 * steady_clock time in nanoseconds, so its frequency is a fixed 10^9 ticks per second. The
 * processor count is queried once and then cached. Both swap-interval functions check the EXT,
 * MESA and SGI extensions in that order, and each extension counts only when its entry point is
 * loaded as well.
 */
#include "app/Platform.h"

#include <GL/glew.h>
#if defined(__unix__)
#include <GL/glxew.h>
#include <sched.h>
#endif

#include <chrono>
#include <thread>

std::int64_t readHighResolutionCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t highResolutionFrequency()
{
    return 1000000000;
}

namespace {

int queryLogicalProcessorCount()
{
#if defined(__linux__)
    // The affinity mask is what `nproc` reports: processors outside it (a
    // container limit, taskset) cannot run our workers anyway.
    cpu_set_t set;
    CPU_ZERO(&set);
    // If the query fails or the mask is empty, the count falls through to hardware_concurrency.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
#endif
    const unsigned count = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when it cannot tell, and then the result is 1.
    return count > 0 ? static_cast<int>(count) : 1;
}

} // namespace

int logicalProcessorCount()
{
    // A function-local static is initialised once, on the first call, even when threads race to
    // make that call.
    static const int count = queryLogicalProcessorCount();
    return count;
}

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
        // EXT sets the interval per drawable, so it needs a current display and drawable; without
        // both, nothing is set.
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
