#pragma once
// The extension loader's start for the current context, shared by every
// program that opens a window or an off-screen surface.

// How the current context was made.
enum class ContextPlatform { Glx, Egl };

// Starts GLEW (and GLXEW on X) for the current context. On failure prints
// GLEW's "Error: ..." line on standard error and returns false.
bool startExtensionLoader(ContextPlatform platform = ContextPlatform::Glx);
