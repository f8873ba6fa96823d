#include "bench/BenchProgram.h"

#include "bench/BenchRunner.h"
#include "bench/IsolatedSweep.h"
#include "bench/IsolatedValidation.h"
#include "bench/JUnitReport.h"
#include "bench/LightingProbes.h"
#include "bench/ValidationReport.h"
#include "bench/PrivateDisplay.h"
#include "bench/Screenshots.h"
#include "measure/BenchCompare.h"
#include "measure/BenchOptions.h"
#include "measure/BenchPlot.h"
#include "measure/BenchReport.h"
#include "measure/FrameBudget.h"
#include "measure/TextTable.h"
#include "measure/TraceEvents.h"
#include "app/SceneHost.h"
#include "assets/ModelImport.h"
#include "app/WindowPlacement.h"
#include "gpu/EglContext.h"
#include "gpu/EntryPointCheck.h"
#include "gpu/ExtensionLoader.h"
#include "gpu/OpenGLDriverInfo.h"
#include "platform/StopRequest.h"
#include "platform/ChildProcess.h"
#include "platform/DataDirectories.h"
#include "platform/DefaultFileNames.h"
#include "platform/Platform.h"
#include "scenes/FrameComposition.h"
#include "scenes/SceneRegistry.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <assimp/cimport.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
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
    errno = 0;
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out)
        std::cerr << "velmora-bench: " << path << ": " << (errno != 0 ? std::strerror(errno) : "write failed") << "\n";
    return static_cast<bool>(out);
}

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
    const Comparison comparison
        = compareReports(reports[0], reports[1], options.thresholdPercent.value_or(defaultThresholdPercent));
    std::cout << comparisonText(comparison) << std::flush;
    // A case per combination in both: a called slowdown is the failure, as
    // in the exit status; a row without a verdict is skipped, with why.
    if (!options.junitFile.empty()) {
        JUnitSuite suite{"comparison", {}};
        for (const ComparisonRow& row : comparison.rows) {
            JUnitCase c{"test " + std::to_string(row.test), row.name, 0.0, JUnitCase::Result::Passed, "", ""};
            const double ratio = row.oldMedianMs > 0.0 ? row.newMedianMs / row.oldMedianMs : 0.0;
            if (row.verdict == RowVerdict::Slower) {
                c.result = JUnitCase::Result::Failed;
                c.message = formatText("slower: %.3g times the old median frame time", ratio);
            } else if (row.verdict == RowVerdict::TooFewRepeats || row.verdict == RowVerdict::NotMeasured) {
                c.result = JUnitCase::Result::Skipped;
                c.message = row.verdict == RowVerdict::TooFewRepeats ? "too few repeats for a verdict"
                                                                       : "not measured on both sides";
            }
            suite.cases.push_back(std::move(c));
        }
        if (!writeWholeFile(options.junitFile, junitXmlText({suite}))) {
            std::cerr << "velmora-bench: cannot write " << options.junitFile << "\n";
            return 2;
        }
    }
    return slowdownCalled(comparison) ? 1 : 0;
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

bool chosenByOptions(const BenchCombination& c, const BenchOptions& options)
{
    bool skipped = (!options.lod && c.lod) || !matchesFilter(c.name, options.filter);
    for (const std::string& skip : options.skips)
        skipped = skipped || matchesFilter(c.name, skip);
    return !skipped;
}

// How many combinations one repeat of the sweep has on this driver.
int combinationCount(SceneHost& host, const BenchOptions& options)
{
    const SceneCapabilities capabilities = currentSceneCapabilities(host.driver());
    int count = 0;
    for (int test : options.tests)
        for (const BenchCombination& c : sweepCombinations(test, capabilities))
            count += chosenByOptions(c, options) ? 1 : 0;
    return count;
}

// The chosen combinations this host cannot draw at all, each with why; they
// are reported as such instead of being left out unsaid.
std::vector<CombinationResult> unsupportedOnThisHost(SceneHost& host, const BenchOptions& options)
{
    std::vector<CombinationResult> rows;
    for (int test : options.tests)
        for (const auto& [c, reason] : combinationsNotSupported(test, host.driver().accumColorBits[0] > 0))
            if (chosenByOptions(c, options)) {
                CombinationResult row;
                row.test = c.test;
                row.name = c.name;
                row.cachingMethod = c.methodName;
                row.lightingModel = lightingModelNames[c.lightingModel];
                row.geometryShader = geometryShaderModeNames[c.geometryShader];
                row.effect = benchEffectNames[static_cast<int>(c.effect)];
                row.status = reason;
                rows.push_back(row);
            }
    return rows;
}

// Each test's rows together, in the order they came.
void addUnsupportedRows(BenchReport& report, std::vector<CombinationResult> rows)
{
    for (CombinationResult& row : rows)
        report.combinations.push_back(std::move(row));
    std::stable_sort(report.combinations.begin(), report.combinations.end(),
                     [](const CombinationResult& a, const CombinationResult& b) { return a.test < b.test; });
}

// Each combination's median frame time at every size it was measured at.
void addScalingPoints(BenchReport& report, double pixels, const std::vector<std::pair<double, BenchReport>>& smaller)
{
    for (CombinationResult& result : report.combinations) {
        if (!result.status.empty() || result.repeatFrameMilliseconds.empty())
            continue;
        for (const auto& [smallerPixels, at] : smaller)
            for (const CombinationResult& other : at.combinations)
                if (other.test == result.test && other.name == result.name && other.status.empty()
                    && !other.repeatFrameMilliseconds.empty())
                    result.scalingPoints.push_back({smallerPixels, figuresOf(other).all.p50});
        result.scalingPoints.push_back({pixels, figuresOf(result).all.p50});
    }
}

// FILE.png -> FILE-suffix.png
std::string besidePlot(const std::string& plotFile, const std::string& suffix)
{
    const std::size_t dot = plotFile.rfind('.');
    const std::size_t slash = plotFile.rfind('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? plotFile.substr(0, dot) + "-" + suffix + plotFile.substr(dot) : plotFile + "-" + suffix;
}

int sweep(SceneHost& host, const BenchOptions& options, int width, int height)
{
    BenchReport report;
    report.programVersion = VELMORA_VERSION;
    report.driver = {glText(GL_VENDOR), glText(GL_RENDERER), glText(GL_VERSION), glText(GL_SHADING_LANGUAGE_VERSION),
                     host.platform()};
    report.machine = thisMachine();
    report.width = width;
    report.height = height;
    report.vsyncOff = true;
    report.warmupFrames = options.warmupFrames;
    report.measuredFrames = options.measuredFrames;
    report.repeats = options.repeats;

    // A child draws and reports to its parent through files; the parent
    // prints the report.
    if (const std::optional<SweepChild> child = sweepChildFromEnvironment()) {
        SceneOutput sceneOutput;
        runSweep(host, options, width, height, report, std::cerr, sceneOutput, &*child);
        return 0;
    }
    const int combinations = combinationCount(host, options);
    if (combinations == 0) {
        std::cerr << "velmora-bench: --filter and --skip leave none of the combinations to measure\n";
        return 2;
    }
    const std::vector<CombinationResult> unsupported = unsupportedOnThisHost(host, options);
    if (!unsupported.empty())
        std::cerr << unsupported.size() << " combinations " << unsupported.front().status << std::endl;
    const double bound
        = sweepTimeBound(combinations, options.repeats, frameBudgetOf(options), childIdleSeconds(options));
    const long boundSeconds = static_cast<long>(bound + 0.5);
    std::cerr << "Sweeping " << combinations << " combinations " << options.repeats
              << " times, each test and repeat in a child process; at most " << boundSeconds / 60 << " min "
              << boundSeconds % 60 << " s with every first frame at the " << childIdleSeconds(options)
              << " s limit and every other at " << options.maxFrameSeconds << " s, far less as a rule" << std::endl;
    const auto sweepStart = std::filesystem::file_time_type::clock::now();
    IsolatedSweepOutcome isolated = runIsolatedSweep(options, width, height, combinations, report, std::cerr);
    if (const int signal = stopSignal()) {
        report.partial = std::string("interrupted by ") + stopSignalName(signal) + " at "
                         + std::to_string(isolated.started) + " of " + std::to_string(isolated.total)
                         + " combinations";
        std::cerr << "velmora-bench: " << report.partial << "; the figures so far follow" << std::endl;
    }
    if (options.scaling && stopSignal() == 0) {
        // The same combinations in windows of a quarter and half the width
        // and height: 1/16 and 1/4 of the pixels; the screenshots are the
        // full window's.
        BenchOptions scaled = options;
        scaled.screenshotsDirectory.clear();
        scaled.traceFile.clear(); // the trace is the full window's
        std::vector<std::pair<double, BenchReport>> smaller;
        for (int divisor : {4, 2}) {
            const int w = std::max(1, width / divisor);
            const int h = std::max(1, height / divisor);
            std::cerr << "Scaling: the sweep again at " << w << "x" << h << std::endl;
            BenchReport at;
            isolated.failures += runIsolatedSweep(scaled, w, h, combinations, at, std::cerr).failures;
            smaller.emplace_back(static_cast<double>(w) * h, std::move(at));
        }
        if (stopSignal() == 0)
            addScalingPoints(report, static_cast<double>(width) * height, smaller);
    }
    addUnsupportedRows(report, unsupported);
    std::cout << reportTableText(report) << std::flush;

    int status = sweepExitStatus(report) != 0 || isolated.failures > 0 ? 1 : 0;
    if (!options.screenshotsDirectory.empty()
        && !writeContactSheets(report, options.tests, options.screenshotsDirectory, sweepStart, std::cerr))
        status = 1;
    if (!options.jsonFile.empty() && !writeWholeFile(options.jsonFile, reportJsonText(report))) {
        std::cerr << "velmora-bench: cannot write " << options.jsonFile << "\n";
        status = 1;
    }
    if (!options.csvFile.empty() && !writeWholeFile(options.csvFile, reportCsvText(report))) {
        std::cerr << "velmora-bench: cannot write " << options.csvFile << "\n";
        status = 1;
    }
    if (!options.traceFile.empty()
        && !writeWholeFile(options.traceFile, traceDocumentText(isolated.traceEvents))) {
        std::cerr << "velmora-bench: cannot write " << options.traceFile << "\n";
        status = 1;
    }
    if (!options.junitFile.empty() && !writeWholeFile(options.junitFile, junitXmlText({sweepJUnitSuite(report)}))) {
        std::cerr << "velmora-bench: cannot write " << options.junitFile << "\n";
        status = 1;
    }
    if (!options.plotFile.empty()) {
        std::string error;
        if (!drawPlot(report, options.plotFile, error)) {
            std::cerr << "velmora-bench: no plot: " << error << "\n";
            status = 1;
        }
        // Beside it, the GPU time per pass, and with --scaling the fits.
        const std::string passes = besidePlot(options.plotFile, "gpu-passes");
        if (!writeGpuPassPlot(report, passes, error))
            std::cerr << "velmora-bench: no plot of the GPU passes: " << error << "\n";
        if (options.scaling && !writeScalingPlot(report, besidePlot(options.plotFile, "scaling"), error)) {
            std::cerr << "velmora-bench: no plot of the scaling: " << error << "\n";
            status = 1;
        }
    }
    if (stopSignal() == 0)
        std::cerr << sweepSummaryText(report) << (status != 0 && sweepExitStatus(report) == 0
                                                       ? " (and an output above could not be written)"
                                                       : "")
                  << std::endl;
    return stopSignal() != 0 ? 128 + stopSignal() : status;
}

// A part --filter and --skip left empty neither passes nor fails; the run
// fails when both are empty.
const char* verdict(bool clean, int compared)
{
    return !clean ? "FAILED" : compared > 0 ? "passed" : "nothing chosen";
}

std::string describedFault(const FaultCheck& check)
{
    const FaultDetection& d = check.detection;
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(2);
    if (!d.ran)
        line << "Driver fault not checked: " << check.fault->name << ": " << d.detail;
    else if (d.present)
        line << "Driver fault present: " << check.fault->name << " (" << check.fault->cause << "); " << d.detail;
    else
        line << "Driver fault not present: " << check.fault->name << "; " << d.detail;
    line << " [" << check.seconds << " s]";
    return line.str();
}

std::string joined(const std::vector<int>& numbers)
{
    std::string text;
    for (int number : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

// A reference run: the chosen combinations in a window of the same size,
// each frame written to directory with an index.
int writeReferenceFrames(SceneHost& host, const BenchOptions& options, int width, int height)
{
    const std::string directory = options.framesOutputDirectory;
    std::ofstream index(directory + "/index.txt");
    // The combinations a fault of this driver spoils, by name: their
    // frames may differ from run to run (llvmpipe's lines after a geometry
    // stage do), so two runs' frames agree only elsewhere.
    std::ofstream spoiled(directory + "/driver-faults.txt");
    ValidationContext context;
    context.namedFaults = presentFaults(checkKnownDriverFaults());
    // What its own faults spoil is not judged among its methods either.
    context.driverFaults = context.namedFaults;
    index << glText(GL_RENDERER) << " (" << glText(GL_VERSION) << ")\n";
    BenchHooks hooks;
    bool written = true;
    hooks.validationFrame = [&](const BenchCombination& c, const std::vector<std::uint8_t>& rgba) {
        const std::string file = referenceFrameFileName(c);
        std::ofstream out(directory + "/" + file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
        written = written && static_cast<bool>(out);
        index << c.test << "\t" << c.name << "\t" << file << "\n";
    };
    hooks.spoiledFrame = [&](const BenchCombination& c, const KnownDriverFault& fault) {
        spoiled << c.test << "\t" << c.name << "\t" << fault.name << "\n";
    };
    SceneOutput sceneOutput;
    runValidation(host, options, width, height, std::cout, std::cerr, sceneOutput, hooks, context);
    index.flush();
    spoiled.flush();
    if (!written || !index || !spoiled) {
        std::cerr << "velmora-bench: cannot write the frames into " << directory << "\n";
        return 1;
    }
    return 0;
}

// Runs this program again under the reference driver, writing its frames
// into a new directory, and reads its index. Nothing when the child did not
// write them; why goes to runText.
std::optional<ReferenceFrames> drawReferenceFrames(const BenchOptions& options, int width, int height,
                                                   std::string& directory, std::string& runText, double& seconds)
{
    std::string error;
    const auto environment = referenceDriverEnvironment(options.reference, error);
    char pattern[] = "/tmp/velmora-reference-XXXXXX";
    if (!environment || mkdtemp(pattern) == nullptr) {
        runText = environment ? "cannot make a directory for its frames" : error;
        return std::nullopt;
    }
    directory = pattern;
    std::vector<std::string> arguments{currentExecutablePath(),
                                       "--validate",
                                       "--frames-out",
                                       directory,
                                       "--size",
                                       std::to_string(width) + "x" + std::to_string(height),
                                       "--test",
                                       joined(options.tests),
                                       "--output-dir",
                                       directory};
    appendCombinationArguments(options, arguments);
    std::cerr << "Drawing every combination under " << options.reference << " in a child process" << std::endl;
    // A software reference draws the whole validation in minutes; an hour
    // means it hangs.
    const ChildOutcome outcome = runChildProcess(arguments, *environment, directory + "/output.txt", 3600.0);
    runText = describeChildOutcome(outcome);
    seconds = outcome.seconds;
    std::ifstream index(directory + "/index.txt");
    ReferenceFrames frames;
    frames.driver = options.reference;
    if (!outcome.exited || outcome.exitStatus != 0 || !std::getline(index, frames.renderer)) {
        runText += "; its output is in " + directory + "/output.txt";
        return std::nullopt;
    }
    // "N\tNAME\tVALUE" lines: "test N NAME" -> VALUE.
    const auto readListed = [](std::istream& in, std::map<std::string, std::string>& into) {
        for (std::string line; std::getline(in, line);) {
            const std::size_t first = line.find('\t');
            const std::size_t last = line.rfind('\t');
            if (first != std::string::npos && last != first)
                into["test " + line.substr(0, first) + " " + line.substr(first + 1, last - first - 1)]
                    = line.substr(last + 1);
        }
    };
    readListed(index, frames.files);
    for (auto& [name, file] : frames.files)
        file = directory + "/" + file;
    std::ifstream spoiled(directory + "/driver-faults.txt");
    readListed(spoiled, frames.spoiled);
    // The reference judged its own methods too: where it draws what this
    // driver cannot, a fault of ours in one method shows there.
    std::ifstream output(directory + "/output.txt");
    for (std::string line; std::getline(output, line);)
        if (line.rfind("MISMATCH ", 0) == 0)
            frames.mismatches.push_back(line);
    return frames;
}

// " (N without a majority)" when the methods of some settings or key
// steps disagree with none.
std::string withoutMajorityText(int count)
{
    return count > 0 ? " (" + std::to_string(count) + " without a majority)" : "";
}

// ", N crashed or timed out" when a child process failed.
std::string childFailureText(int failures)
{
    return failures > 0 ? ", " + std::to_string(failures) + " crashed or timed out" : "";
}

int validate(SceneHost& host, const BenchOptions& chosen, int width, int height)
{
    if (const std::optional<SweepChild> child = sweepChildFromEnvironment())
        return runValidationChild(host, chosen, width, height, *child);
    if (!chosen.framesOutputDirectory.empty())
        return writeReferenceFrames(host, chosen, width, height);
    // Every child walks the same keys.
    BenchOptions options = chosen;
    options.seed = static_cast<int>(validationSeed(chosen));
    ValidationReport report;
    report.platform = host.platform();
    report.renderer = glText(GL_RENDERER);
    std::cout << "Platform: " << report.platform << std::endl;
    const std::vector<CombinationResult> unsupported = unsupportedOnThisHost(host, options);
    if (!unsupported.empty())
        std::cout << unsupported.size() << " combinations not compared: " << unsupported.front().status << std::endl;
    report.version = glText(GL_VERSION);
    // The detectors first: what a present fault spoils is reported as that
    // fault, not as a mismatch of ours.
    report.faults = checkKnownDriverFaults();
    for (const FaultCheck& check : report.faults)
        std::cout << describedFault(check) << std::endl;
    // Our shaders against the lighting formulas: the comparisons below set
    // our methods against each other, which share every shader.
    report.lightingProbes = runLightingProbes(host.driver());
    bool lightingClean = true;
    for (const LightingProbeResult& result : report.lightingProbes) {
        std::cout << describedLightingProbe(result) << std::endl;
        lightingClean = lightingClean && !result.wrong();
    }
    ValidationContext context;
    context.driverFaults = presentFaults(report.faults);

    std::string referenceDirectory;
    std::optional<ReferenceFrames> reference;
    bool referenceUsable = true;
    if (!options.reference.empty()) {
        report.referenceDriver = options.reference;
        reference = drawReferenceFrames(options, width, height, referenceDirectory, report.referenceRun,
                                        report.referenceSeconds);
        referenceUsable = reference.has_value();
        if (reference) {
            report.referenceRenderer = reference->renderer;
            context.reference = &*reference;
            std::cout << "Reference " << options.reference << " drew " << reference->files.size() << " frames in "
                      << static_cast<long>(std::lround(report.referenceSeconds)) << " s" << std::endl;
            report.referenceMismatches = reference->mismatches;
            for (const std::string& line : reference->mismatches)
                std::cout << "REFERENCE " << options.reference << ": " << line << std::endl;
        } else if (stopSignal() == 0) {
            std::cout << "Reference " << options.reference << " failed: " << report.referenceRun << std::endl;
        }
    }

    // Each test's combinations, then its key sequences, in child processes:
    // a driver crash or hang is recorded for what it was drawing.
    // Stopped from outside: what was judged so far, said and written, and
    // the exit status of the signal.
    const auto stopped = [&](const std::string& where) {
        report.partial = std::string("interrupted by ") + stopSignalName(stopSignal()) + " " + where;
        std::cout << "velmora-bench: " << report.partial << std::endl;
        if (!referenceDirectory.empty())
            std::filesystem::remove_all(referenceDirectory);
        if (!options.jsonFile.empty() && !writeWholeFile(options.jsonFile, validationJsonText(report)))
            std::cerr << "velmora-bench: cannot write " << options.jsonFile << "\n";
        return 128 + stopSignal();
    };
    if (stopSignal() != 0)
        return stopped("while the reference drew");
    const ValidationSummary summary = runIsolatedValidation(options, width, height, context, std::cout, std::cerr);
    report.combinations = summary;
    if (stopSignal() != 0)
        return stopped("after " + std::to_string(summary.combinations) + " combinations");
    const bool stillClean = summary.mismatches == 0 && summary.glErrors == 0 && summary.childFailures == 0;
    std::cout << "Validation on " << report.renderer << " (" << report.version << "): " << summary.combinations
              << " combinations, " << summary.comparisons << " comparisons, " << summary.mismatches << " mismatches"
              << withoutMajorityText(summary.withoutMajority) << ", " << summary.driverFaultCombinations
              << " marked as driver faults, " << summary.glErrors << " with OpenGL errors"
              << childFailureText(summary.childFailures) << ": " << verdict(stillClean, summary.combinations)
              << std::endl;
    bool referenceClean = true;
    if (reference) {
        referenceClean = summary.referenceDisagreements == 0 && reference->mismatches.empty();
        if (!summary.notInReference.empty()) {
            std::cout << "Not in the reference " << options.reference << " (" << summary.notInReference.size() << "):";
            for (const std::string& name : summary.notInReference)
                std::cout << "\n  " << name;
            std::cout << std::endl;
        }
        if (!summary.spoiledInReference.empty())
            std::cout << summary.spoiledInReference.size() << " combinations not compared: a fault of "
                      << options.reference << " spoils them there" << std::endl;
        if (summary.spoiledHereComparisons > 0)
            std::cout << "Of the combinations a fault of this driver spoils, " << summary.spoiledHereComparisons
                      << " compared with " << options.reference << ": " << summary.spoiledHereAgreements
                      << " agree, the others differ as the fault explains" << std::endl;
        std::cout << "Reference " << options.reference << " (" << reference->renderer
                  << "): " << summary.referenceComparisons << " compared, " << summary.referenceDisagreements
                  << " disagreements, " << reference->mismatches.size() << " mismatches among its methods, "
                  << summary.notInReference.size()
                  << " not in the reference: " << verdict(referenceClean, summary.referenceComparisons) << std::endl;
        std::filesystem::remove_all(referenceDirectory);
    }
    std::cout << keyValidationSeedLine(validationSeed(options)) << std::endl;
    const KeyValidationSummary keys = runIsolatedKeyValidation(options, width, height, context, std::cout, std::cerr);
    report.keys = keys;
    if (stopSignal() != 0)
        return stopped("in the key sequences, after " + std::to_string(keys.steps) + " key steps");
    const bool keysClean = keys.mismatches == 0 && keys.glErrors == 0 && keys.childFailures == 0;
    std::cout << "Key validation with seed " << keys.seed << ": " << keys.steps << " key steps, " << keys.comparisons
              << " comparisons, " << keys.mismatches << " mismatches" << withoutMajorityText(keys.withoutMajority)
              << ", " << keys.glErrors << " with OpenGL errors" << childFailureText(keys.childFailures) << ": "
              << verdict(keysClean, keys.steps) << std::endl;
    report.passed = stillClean && keysClean && referenceClean && referenceUsable && lightingClean
                    && summary.combinations + keys.steps > 0;
    if (!options.jsonFile.empty() && !writeWholeFile(options.jsonFile, validationJsonText(report))) {
        std::cerr << "velmora-bench: cannot write " << options.jsonFile << "\n";
        return 1;
    }
    if (!options.junitFile.empty()
        && !writeWholeFile(options.junitFile, junitXmlText(validationJUnitSuites(summary, keys)))) {
        std::cerr << "velmora-bench: cannot write " << options.junitFile << "\n";
        return 1;
    }
    return report.passed ? 0 : 1;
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
    if (std::getenv(sweepChildVariable) != nullptr || !options.framesOutputDirectory.empty())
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
    if (std::getenv(sweepChildVariable) == nullptr && options.framesOutputDirectory.empty())
        if (const auto problem = inputProblem(options)) {
            std::cerr << program << ": " << *problem << "\n";
            return 2;
        }

    const int result = options.mode == BenchMode::Validate ? validate(*host, options, width, height)
                                                           : sweep(*host, options, width, height);
    host.reset();
    if (window != 0) {
        glutDestroyWindow(window);
        glutMainLoopEvent();
        // freeglut lets go of the display before a private server stops.
        glutExit();
    }
    return result;
}
