#pragma once
// Small layer over the operating-system services the program needs: a
// monotonic high-resolution counter, the processor count and the swap
// interval of the current window.

#include <cstdint>

// Monotonic counter in ticks and its ticks per second (stand-ins for
// QueryPerformanceCounter and QueryPerformanceFrequency).
std::int64_t readHighResolutionCounter();
std::int64_t highResolutionFrequency();

// Logical processors this process may run on, at least 1. Read from the
// system on the first call and remembered, so every caller sees one value.
int logicalProcessorCount();

// True when the window system offers a way to set the swap interval
// (GLX_EXT_swap_control, GLX_MESA_swap_control or GLX_SGI_swap_control).
// Needs an initialised GLEW with its GLX entry points.
bool swapIntervalSupported();

// Sets the swap interval of the current drawable through the first of those
// extensions that is present; does nothing when none is.
void setSwapInterval(int interval);
