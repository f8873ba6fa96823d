#pragma once
// The test scenes, one row each: the number the command line chooses it
// by, its title, how it is made and the key table it reads. The program,
// the bench and the tests all find a scene here.

#include "gpu/EntryPointCheck.h"
#include "scenes/SceneKeys.h"
#include "scenes/SceneSettings.h"

#include <optional>
#include <string>
#include <vector>

class ModelPreload;
class SceneHost;
class TestInterface;

// What a scene is built from: its window and the files it reads.
struct SceneArguments {
    // The window or surface it draws in; must be set.
    SceneHost* host = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
    bool useMultisample = true;
    std::string texturesDirectory;
    std::string textureFileName;
    std::string modelsDirectory;
    std::string modelFileName;
    std::string modelLoaderDescriptorFileName;
    // The models' import, already started for these files (the program
    // starts it before the window); null: the scene imports them itself.
    ModelPreload* preloadedModels = nullptr;
    // The large scenes build each lighting program when a draw first asks
    // for it rather than all at start (LightingProgramSet::create).
    bool programsOnFirstUse = false;
};

struct SceneRow {
    int number;
    const char* title;
    TestInterface* (*create)(const SceneArguments& arguments);
    // The entry points it calls without asking the driver first, oldest
    // first; needs an initialised GLEW.
    std::vector<EntryPoint> (*entryPoints)();
    // The scene's key rows, whichever table holds them.
    std::vector<SceneKeyRow> (*keyRows)();
    // The draw paths its "method" keys choose between, and the one it
    // starts with.
    const char* const* methodNames;
    int methodCount;
    int defaultMethod;
    // The first methods draw the same picture, so validation compares
    // them; the cube's glDrawRangeElements path draws two faces only.
    int comparableMethods;
    // The settings of the two large scenes (lighting models, geometry
    // stages, LOD, effects); the cube has none.
    std::optional<SceneKind> kind;
    // Whether it draws an environment-map pass before the scene pass.
    bool environmentPass;
};

// Every scene, in the order of their numbers.
extern const SceneRow sceneRows[3];

// The row of a test number; numbers other than 2 and 3 give test 1.
const SceneRow& sceneRow(int currentTest);

// The row of a large scene's settings kind.
const SceneRow& sceneRow(SceneKind kind);

// The settings a large scene starts with.
SceneSettings defaultSceneSettings(SceneKind kind);

// Every scene's keys, one line each: test number, the key as xdotool names
// it and the row's label without its surrounding spaces and ends of line,
// separated by tabs. For scripts that press them.
std::string sceneKeyListText();

// Constructs the scene for a test number, as sceneRow chooses it. The
// caller owns the result; it needs a current context.
TestInterface* testFactory(int currentTest, const SceneArguments& arguments);
