#pragma once
// The extension loader's start for the current context, shared by every
// program that opens a window.

// Starts GLEW (and GLXEW on X) for the current context. On failure prints
// GLEW's "Error: ..." line on standard error and returns false.
bool startExtensionLoader();
