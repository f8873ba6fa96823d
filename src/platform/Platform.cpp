#include "platform/Platform.h"

#if defined(__linux__)
#include <malloc.h>
#include <sched.h>
#endif

#include <chrono>
#include <thread>

std::int64_t readHighResolutionCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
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
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
#endif
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

} // namespace

int logicalProcessorCount()
{
    static const int count = queryLogicalProcessorCount();
    return count;
}

void configureHeapForSteadyFrames()
{
#if defined(__GLIBC__)
    // llvmpipe allocates and frees some 19 MiB of 64 KiB blocks per frame
    // while it replays bitmap text. With glibc's dynamic thresholds the heap
    // top was trimmed and regrown every frame in about half of all runs
    // (thousands of brk calls, page faults and copies), dividing the frame
    // rate by ten for the whole run. A fixed 256 MiB trim threshold keeps
    // that churn inside the heap; a fixed 1 MiB mmap threshold still sends
    // large arrays (superquadric sets reach gigabytes) to mmap, so freeing
    // them returns the memory to the system at once.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

void releaseFreedHeapMemory()
{
#if defined(__GLIBC__)
    // Unlike the trim threshold, this also releases whole free pages inside
    // the heap and the threads' arenas, not only at the heap's top.
    malloc_trim(0);
#endif
}
