#pragma once
// Small layer over the operating-system services the program needs: a
// monotonic high-resolution counter, the processor count and the heap
// settings that keep frame times steady. No window system, no OpenGL.

#include <cstdint>

// Monotonic counter in ticks and its ticks per second (stand-ins for
// QueryPerformanceCounter and QueryPerformanceFrequency).
std::int64_t readHighResolutionCounter();
std::int64_t highResolutionFrequency();

// Logical processors this process may run on, at least 1. Read from the
// system on the first call and remembered, so every caller sees one value.
int logicalProcessorCount();

// Keeps the allocator from handing the heap back to the system after every
// frame; call once at start, before the first OpenGL context exists.
void configureHeapForSteadyFrames();

// Hands the pages of freed heap memory back to the system. Called after a
// geometry rebuild: the old and new arrays and driver lists leave holes in
// the heap which the fixed trim threshold above would otherwise keep
// resident, so a scene rebuilt to the same size would grow with each rebuild.
void releaseFreedHeapMemory();
