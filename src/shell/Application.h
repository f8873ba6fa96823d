#pragma once
// The program's entry point: options, window, extension loader, the one
// scene and the freeglut main loop.

#include <string>

class TestInterface;

// Constructs the scene for a test number; numbers other than 2 and 3 give
// test 1. The caller owns the result.
TestInterface* testFactory(int currentTest, int screenWidth, int screenHeight, bool useMultisample,
                           const std::string& texturesDirectory, const std::string& textureFileName,
                           const std::string& modelsDirectory, const std::string& modelFileName,
                           const std::string& modelLoaderDescriptorFileName);

// Starts GLEW (and GLXEW on X) for the current context. On failure prints
// GLEW's "Error: ..." line on standard error and returns false.
bool startExtensionLoader();

// Runs the whole program; returns the process exit status.
int runVelmora(int argc, char* argv[]);
