#include "bench/BenchProgram.h"
#include "bench/ReportPages.h"

#include "bench/BenchCommands.h"
#include "bench/ChildProtocol.h"
#include "bench/PrivateDisplay.h"
#include "bench/Screenshots.h"
#include "measure/BenchOptions.h"
#include "app/SceneHost.h"
#include "assets/ModelImport.h"
#include "app/WindowPlacement.h"
#include "gpu/EglContext.h"
#include "gpu/EntryPointCheck.h"
#include "gpu/ExtensionLoader.h"
#include "gpu/OpenGLDriverInfo.h"
#include "platform/StopRequest.h"
#include "platform/DataDirectories.h"
#include "platform/DefaultFileNames.h"
#include "platform/Platform.h"
#include "scenes/SceneKeys.h"
#include "scenes/SceneRegistry.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <assimp/cimport.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

namespace {

// Why an output file cannot be written, checked before any measuring: a
// file that does not exist yet is made and removed again; one that does is
// opened for appending, which leaves it as it is.
std::optional<std::string> outputProblem(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    errno = 0;
    const bool existed = std::filesystem::exists(path);
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe)
        return "cannot write " + path + ": " + (errno != 0 ? std::strerror(errno) : "cannot open it");
    probe.close();
    if (!existed)
        std::filesystem::remove(path);
    return std::nullopt;
}

// What would make a run measure nothing or lose its figures, said before
// it starts: an output that cannot be written, a model that does not load
// (test 3 would draw an empty scene and measure it), a missing texture.
std::optional<std::string> inputProblem(const BenchOptions& options)
{
    for (const std::string* path :
         {&options.jsonFile, &options.csvFile, &options.plotFile, &options.junitFile, &options.traceFile})
        if (const auto problem = outputProblem(*path))
            return problem;
    const auto chosen = [&](int test) {
        return std::find(options.tests.begin(), options.tests.end(), test) != options.tests.end();
    };
    if (chosen(3)) {
        const std::string model = options.modelsDirectory
                                  + (options.modelFileName.empty() ? defaultModelFileName : options.modelFileName);
        if (!std::filesystem::is_regular_file(model))
            return "no model " + model + " (the Model Loader Tests scene would be empty)";
        ModelArrays arrays;
        const aiScene* scene = importModel(model, arrays);
        if (scene == nullptr)
            return "cannot load the model " + model + ": " + aiGetErrorString();
        aiReleaseImport(scene);
    }
    if (chosen(2) || chosen(3)) {
        const std::string texture = options.texturesDirectory + defaultTextureFileName;
        if (!std::filesystem::is_regular_file(texture))
            return "no texture " + texture;
    }
    return std::nullopt;
}

void noDisplay() { }
void noReshape(int, int) { }

} // namespace

int runVelmoraBench(int argc, char* argv[])
{
    const std::string program = argc > 0 ? argv[0] : "velmora-bench";
    const BenchOptionsOutcome parsed
        = parseBenchOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (parsed.error) {
        std::cerr << program << ": " << *parsed.error << "\n\n" << benchUsageText(program);
        return 2;
    }
    BenchOptions options = parsed.options;
    options.commandLine = commandLineText(argc, argv);
    if (options.mode == BenchMode::Help) {
        std::cout << benchUsageText(program);
        return 0;
    }
    {
        std::string error;
        if (!prepareHtmlDirectory(options, error)) {
            std::cerr << program << ": " << error << "\n";
            return 2;
        }
    }
    if (options.mode == BenchMode::Compare)
        return compareCommand(options);
    if (options.mode == BenchMode::ListKeys) {
        std::cout << sceneKeyListText() << std::flush;
        return 0;
    }

    if (options.mode == BenchMode::Sweep && !options.screenshotsDirectory.empty()) {
        std::string error;
        if (!makeScreenshotDirectory(options.screenshotsDirectory, error)) {
            std::cerr << program << ": " << error << "\n";
            return 2;
        }
    }

    // A child keeps the default death on a signal and dies with its parent;
    // the parent (and only it: a reference run is one process) takes the
    // signal as a request to stop cleanly.
    if (runningAsBenchChild() || !options.framesOutputDirectory.empty())
        dieWithParent();
    else
        installStopHandlers();

    // The same heap as velmora's: without it llvmpipe's per-frame blocks
    // regrow the heap every frame in about half of all runs, and the figures
    // would measure the allocator.
    configureHeapForSteadyFrames();

    if (options.listDevices) {
        std::string error;
        const auto devices = listEglDevices(error);
        if (!devices) {
            std::cerr << program << ": " << error << "\n";
            return 1;
        }
        std::cout << eglDeviceListText(*devices) << std::flush;
        return 0;
    }

    BenchPlatform platform = options.platform;
    if (platform == BenchPlatform::Auto)
        platform = options.device || !displayReachable() ? BenchPlatform::Egl : BenchPlatform::X11;
    std::unique_ptr<PrivateDisplay> privateDisplay;
    if (platform == BenchPlatform::Xvfb) {
        privateDisplay = std::make_unique<PrivateDisplay>();
        std::string error;
        if (!privateDisplay->start(error)) {
            std::cerr << program << ": cannot start a private Xvfb: " << error << "\n";
            return 1;
        }
        std::cerr << "Started Xvfb on " << privateDisplay->name << "\n";
    } else if (platform == BenchPlatform::X11 && !displayReachable()) {
        std::cerr << program << ": no X display answers; --platform egl draws without one, --platform xvfb starts "
                  << "a private Xvfb\n";
        return 1;
    }
    // Children draw where their parent does: on a private Xvfb they find it
    // through DISPLAY, as on any X display.
    options.platform = platform == BenchPlatform::Egl ? BenchPlatform::Egl : BenchPlatform::X11;

    std::unique_ptr<EglContext> eglContext;
    std::unique_ptr<SceneHost> host;
    int window = 0;
    int width = options.width;
    int height = options.height;
    if (options.mode == BenchMode::Validate && width == 0) {
        width = validationWidth;
        height = validationHeight;
    }
    if (platform == BenchPlatform::Egl) {
        // With no screen to take 80 % of, the program's window on the
        // 1920 x 1080 screen of a private Xvfb.
        const WindowGeometry own = windowGeometryFor(1920, 1080);
        width = width > 0 ? width : own.width;
        height = height > 0 ? height : own.height;
        std::string error;
        eglContext = EglContext::create(options.device, width, height, error);
        if (!eglContext) {
            std::cerr << program << ": " << error << "\n";
            return 1;
        }
        if (!startExtensionLoader(ContextPlatform::Egl))
            return 1;
        EglContext* context = eglContext.get();
        auto offscreen
            = std::make_unique<OffscreenSceneHost>(context->description(), [context] { context->swapBuffers(); });
        if (!offscreen->fontError.empty())
            std::cerr << "The overlay's text is not drawn: " << offscreen->fontError << std::endl;
        host = std::move(offscreen);
    } else {
        int glutArgc = 1;
        char* glutArgv[] = {argv[0], nullptr};
        glutInit(&glutArgc, glutArgv);
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
        const WindowGeometry own = windowGeometryFor(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
        width = width > 0 ? width : own.width;
        height = height > 0 ? height : own.height;
        // Pixels off the screen belong to no window: they would be read
        // back as whatever the server keeps there.
        if (width > glutGet(GLUT_SCREEN_WIDTH) || height > glutGet(GLUT_SCREEN_HEIGHT)) {
            std::cerr << program << ": --size " << width << "x" << height << " is larger than the screen ("
                      << glutGet(GLUT_SCREEN_WIDTH) << "x" << glutGet(GLUT_SCREEN_HEIGHT) << ")\n";
            // freeglut lets go of the display before a private server stops.
            glutExit();
            return 2;
        }
        glutInitDisplayMode(displayModeFor(true));
        glutInitWindowPosition(own.x, own.y);
        glutInitWindowSize(width, height);
        window = glutCreateWindow("velmora-bench");
        if (!startExtensionLoader())
            return 1;
        // The runs draw the frames themselves; freeglut still wants callbacks.
        glutDisplayFunc(noDisplay);
        glutReshapeFunc(noReshape);
        glutMainLoopEvent();
        host = std::make_unique<GlutSceneHost>(benchPlatformName(platform));
    }
    // The scenes would crash on an entry point the driver lacks, as in velmora.
    for (int test : options.tests)
        if (const auto missing = missingEntryPointMessage(sceneRow(test).entryPoints(), sceneRow(test).title)) {
            std::cerr << *missing << std::endl;
            return 1;
        }

    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    if (width > viewport[0] || height > viewport[1]) {
        std::cerr << program << ": --size " << width << "x" << height << " is larger than the driver's largest viewport ("
                  << viewport[0] << "x" << viewport[1] << ")\n";
        return 2;
    }

    // Standard output is the report's, so the fallback is said on standard
    // error like the other notices.
    const DataDirectories data = findDataDirectories();
    if (!data.notice.empty())
        std::cerr << data.notice << std::endl;
    options.texturesDirectory = data.texturesDirectory;
    options.modelsDirectory = data.modelsDirectory;
    // A child's inputs were checked by its parent.
    if (!runningAsBenchChild() && options.framesOutputDirectory.empty())
        if (const auto problem = inputProblem(options)) {
            std::cerr << program << ": " << *problem << "\n";
            return 2;
        }

    const int result = options.mode == BenchMode::Validate ? validateCommand(*host, options, width, height)
                                                           : sweepCommand(*host, options, width, height);
    host.reset();
    if (window != 0) {
        glutDestroyWindow(window);
        glutMainLoopEvent();
        // freeglut lets go of the display before a private server stops.
        glutExit();
    }
    return result;
}
