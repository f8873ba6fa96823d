#pragma once
// The OpenGL entry points each test calls without asking the driver first,
// read from GLEW: what the program checks before it builds the scene.

#include "gpu/EntryPointCheck.h"

#include <vector>

// The entry points test currentTest (1 to 3, others as 1, like the test
// factory) calls in its constructor, its default draws and its close.
// Needs an initialised GLEW.
std::vector<EntryPoint> sceneEntryPoints(int currentTest);
