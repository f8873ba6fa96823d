#include "bench/BenchProgram.h"

#include "bench/BenchRunner.h"
#include "bench/PrivateDisplay.h"
#include "measure/BenchCompare.h"
#include "measure/BenchOptions.h"
#include "measure/BenchPlot.h"
#include "measure/BenchReport.h"
#include "app/WindowPlacement.h"
#include "gpu/EntryPointCheck.h"
#include "gpu/ExtensionLoader.h"
#include "platform/DataDirectories.h"
#include "platform/Platform.h"
#include "scenes/SceneRegistry.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <unistd.h>

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "unknown"
#endif

namespace {

bool readWholeFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool writeWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

int compareRuns(const BenchOptions& options)
{
    BenchReport reports[2];
    const std::string paths[2] = {options.compareOld, options.compareNew};
    for (int i = 0; i < 2; ++i) {
        std::string text;
        std::string error;
        if (!readWholeFile(paths[i], text)) {
            std::cerr << "velmora-bench: cannot read " << paths[i] << "\n";
            return 2;
        }
        std::optional<BenchReport> report = readReportJson(text, error);
        if (!report) {
            std::cerr << "velmora-bench: " << paths[i] << ": " << error << "\n";
            return 2;
        }
        reports[i] = std::move(*report);
    }
    const std::vector<ComparisonRow> rows = compareReports(reports[0], reports[1]);
    std::cout << comparisonText(rows) << std::flush;
    for (const ComparisonRow& row : rows)
        if (row.significant && row.ratio < 1.0)
            return 1;
    return 0;
}

void noDisplay() { }
void noReshape(int, int) { }

std::string glText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

MachineDescription thisMachine()
{
    MachineDescription machine;
    machine.processors = logicalProcessorCount();
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        machine.memoryBytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    return machine;
}

bool anyErrors(const BenchReport& report)
{
    for (const CombinationResult& c : report.combinations)
        if (c.glErrors > 0 || c.debugMessages > 0)
            return true;
    return false;
}

int sweep(const BenchOptions& options, int width, int height)
{
    BenchReport report;
    report.programVersion = VELMORA_VERSION;
    report.driver = {glText(GL_VENDOR), glText(GL_RENDERER), glText(GL_VERSION), glText(GL_SHADING_LANGUAGE_VERSION)};
    report.machine = thisMachine();
    report.width = width;
    report.height = height;
    report.vsyncOff = true;
    report.warmupFrames = options.warmupFrames;
    report.measuredFrames = options.measuredFrames;
    report.repeats = options.repeats;

    SceneOutput sceneOutput;
    runSweep(options, width, height, report, std::cerr, sceneOutput);
    std::cout << reportTableText(report) << std::flush;

    int status = anyErrors(report) ? 1 : 0;
    if (!options.jsonFile.empty() && !writeWholeFile(options.jsonFile, reportJsonText(report))) {
        std::cerr << "velmora-bench: cannot write " << options.jsonFile << "\n";
        status = 1;
    }
    if (!options.csvFile.empty() && !writeWholeFile(options.csvFile, reportCsvText(report))) {
        std::cerr << "velmora-bench: cannot write " << options.csvFile << "\n";
        status = 1;
    }
    if (!options.plotFile.empty()) {
        std::string error;
        if (!drawPlot(report, options.plotFile, error)) {
            std::cerr << "velmora-bench: no plot: " << error << "\n";
            status = 1;
        }
    }
    return status;
}

// A part --filter and --skip left empty neither passes nor fails; the run
// fails when both are empty.
const char* verdict(bool clean, int compared)
{
    return !clean ? "FAILED" : compared > 0 ? "passed" : "nothing chosen";
}

int validate(const BenchOptions& options, int width, int height)
{
    SceneOutput sceneOutput;
    const ValidationSummary summary = runValidation(options, width, height, std::cout, std::cerr, sceneOutput);
    const bool stillClean = summary.mismatches == 0 && summary.glErrors == 0;
    std::cout << "Validation on " << glText(GL_RENDERER) << " (" << glText(GL_VERSION) << "): " << summary.combinations
              << " combinations, " << summary.comparisons << " comparisons, " << summary.mismatches << " mismatches, "
              << summary.glErrors << " with OpenGL errors: " << verdict(stillClean, summary.combinations) << std::endl;
    const KeyValidationSummary keys = runKeyValidation(options, width, height, std::cout, std::cerr, sceneOutput);
    const bool keysClean = keys.mismatches == 0 && keys.glErrors == 0;
    std::cout << "Key validation with seed " << keys.seed << ": " << keys.steps << " key steps, " << keys.comparisons
              << " comparisons, " << keys.mismatches << " mismatches, " << keys.glErrors
              << " with OpenGL errors: " << verdict(keysClean, keys.steps) << std::endl;
    return stillClean && keysClean && summary.combinations + keys.steps > 0 ? 0 : 1;
}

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
    if (options.mode == BenchMode::Help) {
        std::cout << benchUsageText(program);
        return 0;
    }
    if (options.mode == BenchMode::Compare)
        return compareRuns(options);
    if (options.mode == BenchMode::ListKeys) {
        std::cout << sceneKeyListText() << std::flush;
        return 0;
    }

    std::unique_ptr<PrivateDisplay> privateDisplay;
    if (!displayReachable()) {
        privateDisplay = std::make_unique<PrivateDisplay>();
        std::string error;
        if (!privateDisplay->start(error)) {
            std::cerr << program << ": no X display reachable, and " << error << "\n";
            return 1;
        }
        std::cerr << "No X display reachable: started Xvfb on " << privateDisplay->name << "\n";
    }

    int glutArgc = 1;
    char* glutArgv[] = {argv[0], nullptr};
    glutInit(&glutArgc, glutArgv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    const WindowGeometry own = windowGeometryFor(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
    const int width = options.width > 0 ? options.width : own.width;
    const int height = options.height > 0 ? options.height : own.height;
    glutInitDisplayMode(displayModeFor(true));
    glutInitWindowPosition(own.x, own.y);
    glutInitWindowSize(width, height);
    const int window = glutCreateWindow("velmora-bench");
    if (!startExtensionLoader())
        return 1;
    // The scenes would crash on an entry point the driver lacks, as in velmora.
    for (int test : options.tests)
        if (const auto missing = missingEntryPointMessage(sceneRow(test).entryPoints(), sceneRow(test).title)) {
            std::cerr << *missing << std::endl;
            return 1;
        }
    // The runs draw the frames themselves; freeglut still wants callbacks.
    glutDisplayFunc(noDisplay);
    glutReshapeFunc(noReshape);
    glutMainLoopEvent();

    // Standard output is the report's, so the fallback is said on standard
    // error like the other notices.
    const DataDirectories data = findDataDirectories();
    if (!data.notice.empty())
        std::cerr << data.notice << std::endl;
    options.texturesDirectory = data.texturesDirectory;
    options.modelsDirectory = data.modelsDirectory;

    const int result
        = options.mode == BenchMode::Validate ? validate(options, width, height) : sweep(options, width, height);
    glutDestroyWindow(window);
    glutMainLoopEvent();
    // freeglut lets go of the display before a private server stops.
    glutExit();
    return result;
}
