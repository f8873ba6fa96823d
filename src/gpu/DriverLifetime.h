#pragma once
// How long the OpenGL driver's libraries stay in the process.

// In AddressSanitizer builds, keeps the driver libraries (Mesa's *_dri.so,
// libGLX_mesa, libEGL_mesa, libglapi) mapped until the process ends. Mesa unloads its
// driver before the leak check runs, so the driver's one-off allocations
// would be reported from an unknown module that no suppression can name;
// kept mapped, tools/sanitizers/lsan.supp names them. Call once the first
// context exists. Does nothing in other builds.
void keepDriverMappedForLeakReports();
