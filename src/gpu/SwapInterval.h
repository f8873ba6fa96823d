#pragma once
// The swap interval of the current window through GLX: the first of
// GLX_EXT_swap_control, GLX_MESA_swap_control and GLX_SGI_swap_control that
// the driver offers. Needs an initialised GLEW with its GLX entry points.

// True when one of those extensions is present with its entry point.
bool swapIntervalSupported();

// Sets the swap interval of the current drawable; does nothing when no
// extension is present.
void setSwapInterval(int interval);
