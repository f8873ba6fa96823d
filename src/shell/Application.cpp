#include "shell/Application.h"

#include "shell/CommandLine.h"
#include "app/SceneHost.h"
#include "app/TestInterface.h"
#include "app/WindowPlacement.h"
#include "gpu/ExtensionLoader.h"
#include "platform/DataDirectories.h"
#include "platform/Platform.h"
#include "scenes/ModelPreload.h"
#include "scenes/SceneRegistry.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

// The scene the callback forwarders talk to. Set before the callbacks are
// registered and cleared only after the main loop has returned.
TestInterface* currentScene = nullptr;

void keyboardForwarder(unsigned char key, int x, int y)
{
    currentScene->keyboard(key, x, y);
}
void specialKeysForwarder(int key, int x, int y)
{
    currentScene->specialKeys(key, x, y);
}
void mouseForwarder(int button, int state, int x, int y)
{
    currentScene->mouse(button, state, x, y);
}
void mouseMotionForwarder(int x, int y)
{
    currentScene->mouseMotion(x, y);
}
void changeSizeForwarder(int width, int height)
{
    currentScene->changeSize(width, height);
}
void renderSceneForwarder()
{
    currentScene->renderScene();
}
void closeFuncForwarder()
{
    currentScene->closeFunc();
}

} // namespace

int runVelmora(int argc, char* argv[])
{
    configureHeapForSteadyFrames();
    const StartupOptions options = parseCommandLine(argc, argv);
    if (options.showUsage) {
        std::cerr << usageText(argc > 0 ? argv[0] : "velmora") << std::flush;
        std::exit(-1);
    }

    // The models' import takes about as long as everything else before the
    // first frame and needs neither the window nor the driver: it runs on a
    // thread of its own from here, and the scene prints its lines where it
    // takes the models. A static, so that an exit before then (no display, a
    // driver too old) waits for the thread before the statics it may use go.
    const DataDirectories data = findDataDirectories();
    static std::optional<ModelPreload> preloadedModels;
    if (sceneRow(options.currentTest).kind == SceneKind::ModelLoader)
        preloadedModels.emplace(
            ModelFiles{data.modelsDirectory, options.modelFileName, options.modelLoaderDescriptorFileName});

    glutInit(&argc, argv);
    const WindowGeometry size = windowGeometryFor(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(displayModeFor(options.multisampling));
    const WindowGeometry position = windowGeometryFor(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
    glutInitWindowPosition(position.x, position.y);
    glutInitWindowSize(size.width, size.height);
    glutCreateWindow(windowTitleFor(options).c_str());
    if (options.fullscreen)
        glutFullScreen();

    if (!startExtensionLoader())
        std::exit(1);
    // GLEW starts on drivers too old for the scene and leaves what they
    // lack null; the scene would crash on its first call of one.
    if (const auto missing = missingEntryPointMessage(sceneRow(options.currentTest).entryPoints(), options.testName)) {
        std::cerr << *missing << std::endl;
        std::exit(1);
    }

    std::cout << optionReportText(options) << std::flush;
    if (!data.notice.empty())
        std::cout << data.notice << std::endl;

    // The window the scene draws in, for as long as the main loop runs.
    GlutSceneHost host;
    SceneArguments arguments;
    arguments.host = &host;
    arguments.screenWidth = size.width;
    arguments.screenHeight = size.height;
    arguments.useMultisample = options.multisampling;
    arguments.texturesDirectory = data.texturesDirectory;
    arguments.textureFileName = options.textureFileName;
    arguments.modelsDirectory = data.modelsDirectory;
    arguments.modelFileName = options.modelFileName;
    arguments.modelLoaderDescriptorFileName = options.modelLoaderDescriptorFileName;
    arguments.preloadedModels = preloadedModels ? &*preloadedModels : nullptr;
    // Only the program the first frame draws with is built before it.
    arguments.programsOnFirstUse = true;
    currentScene = testFactory(options.currentTest, arguments);

    glutKeyboardFunc(keyboardForwarder);
    glutSpecialFunc(specialKeysForwarder);
    glutMouseFunc(mouseForwarder);
    glutMotionFunc(mouseMotionForwarder);
    glutReshapeFunc(changeSizeForwarder);
    glutDisplayFunc(renderSceneForwarder);
    glutIdleFunc(renderSceneForwarder);
    glutCloseFunc(closeFuncForwarder);

    glutMainLoop();

    delete currentScene;
    currentScene = nullptr;
    std::cout << "\nNow exiting the Corvane Tests.\n" << std::endl;
    return 0;
}
