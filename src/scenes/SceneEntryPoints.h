#pragma once
// The OpenGL entry points each test calls without asking the driver first,
// read from GLEW: what the program checks before it builds the scene.

#include "gpu/EntryPointCheck.h"

#include <vector>

// The entry points each scene calls in its constructor, its default draws
// and its close; the scene registry's rows hold them. Need an initialised
// GLEW.
std::vector<EntryPoint> vboTestsEntryPoints();
std::vector<EntryPoint> superQuadricsEntryPoints();
std::vector<EntryPoint> modelLoaderEntryPoints();
