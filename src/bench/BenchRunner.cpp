#include "bench/BenchRunner.h"

#include "bench/CubeViews.h"
#include "bench/KeySequences.h"
#include "bench/KeptFrames.h"
#include "bench/PngWriter.h"
#include "bench/Screenshots.h"
#include "bench/ValidationReport.h"
#include "app/SceneHost.h"
#include "gpu/DrawCounters.h"
#include "gpu/FrameReadBack.h"
#include "gpu/GpuPassTimer.h"
#include "measure/FrameBudget.h"
#include "measure/ImageDifference.h"
#include "measure/TraceEvents.h"
#include "platform/CapturedOutput.h"
#include "platform/DefaultFileNames.h"
#include "scenes/FrameComposition.h"
#include "shaders/ShaderBuildTimes.h"
#include "scenes/VBOTests.h"
#include "scenes/SceneRegistry.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <thread>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <csignal>
#include <chrono>
#include <fstream>
#include <optional>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// KHR_debug messages above notification severity since the last take.
int debugMessageCount = 0;
std::string firstDebugMessage;

void GLAPIENTRY countDebugMessage(GLenum, GLenum, GLuint, GLenum severity, GLsizei length, const GLchar* message,
                                  const void*)
{
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION)
        return;
    if (debugMessageCount++ == 0 && message != nullptr)
        firstDebugMessage = length >= 0 ? std::string(message, static_cast<std::size_t>(length)) : message;
}

void listenToDebugMessages()
{
    if (!GLEW_KHR_debug || glDebugMessageCallback == nullptr)
        return;
    glEnable(GL_DEBUG_OUTPUT);
    glDebugMessageCallback(countDebugMessage, nullptr);
}

void stopListening()
{
    if (GLEW_KHR_debug && glDebugMessageCallback != nullptr) {
        glDebugMessageCallback(nullptr, nullptr);
        glDisable(GL_DEBUG_OUTPUT);
    }
}

// The errors of one stretch of frames: the scene's own reports, glGetError
// and KHR_debug.
struct ErrorTally {
    int glErrors = 0;
    int debugMessages = 0;
    std::string first;
};

void collectErrors(CapturedOutput& captured, SceneOutput& sceneOutput, ErrorTally& tally)
{
    const std::string text = captured.takeNew();
    sceneOutput.text += text;
    tally.glErrors += sceneErrorLines(text, tally.first);
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (tally.glErrors++ == 0 && tally.first.empty())
            tally.first = std::string("glGetError() returned: ") + reinterpret_cast<const char*>(gluErrorString(error));
    }
    if (debugMessageCount > 0) {
        tally.debugMessages += debugMessageCount;
        if (tally.first.empty())
            tally.first = firstDebugMessage;
        debugMessageCount = 0;
    }
}

struct SceneInWindow {
    int test = 1;
    std::unique_ptr<TestInterface> scene;
    FrameComposition* composition = nullptr; // tests 2 and 3
    VBOTests* vboTests = nullptr; // test 1
};

SceneInWindow createScene(SceneHost& host, int test, int width, int height, const BenchOptions& options)
{
    SceneInWindow s;
    // Each scene starts from the state the context had before the first, as
    // in velmora, where it has the context to itself: the large scenes
    // leave the lighting group, texturing and culling enabled, which lit the
    // next scene's cube.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    SceneArguments arguments;
    arguments.host = &host;
    arguments.screenWidth = width;
    arguments.screenHeight = height;
    arguments.texturesDirectory = options.texturesDirectory;
    arguments.textureFileName = defaultTextureFileName;
    arguments.modelsDirectory = options.modelsDirectory;
    arguments.modelFileName = options.modelFileName.empty() ? defaultModelFileName : options.modelFileName;
    s.test = test;
    s.scene.reset(testFactory(test, arguments));
    s.composition = dynamic_cast<FrameComposition*>(s.scene.get());
    s.vboTests = dynamic_cast<VBOTests*>(s.scene.get());
    s.scene->changeSize(width, height);
    return s;
}

void closeScene(SceneInWindow& s)
{
    s.scene->frameFinished = nullptr;
    s.scene->closeFunc();
    s.scene.reset();
    glPopClientAttrib();
    glPopAttrib();
}

void press(TestInterface& scene, const BenchKey& key)
{
    if (key.special)
        scene.specialKeys(key.code, 0, 0);
    else
        scene.keyboard(static_cast<unsigned char>(key.code), 0, 0);
}

void press(SceneInWindow& s, const std::string& command)
{
    press(*s.scene, sceneKey(s.test, command));
}

// Vertical sync off, and for validation the overlay off and the animation
// still, all through the scene's own keys and switch.
void prepareScene(SceneInWindow& s, bool forValidation, const BenchOptions& options)
{
    if (s.scene->useVSynch)
        press(s, "vsync");
    // The slice keys step by one; each asks for a rebuild before the next frame.
    if (options.slices > 0 && s.composition != nullptr && s.composition->kind == SceneKind::SuperQuadrics) {
        const SceneSettings& settings = s.composition->settings;
        for (int step = 0; step < 50 && settings.slices != options.slices; ++step)
            press(s, settings.slices > options.slices ? "slices down" : "slices up");
    }
    if (forValidation) {
        if (s.scene->showUIInformation)
            press(s, "ui information");
        if (s.scene->autoRotate)
            press(s, "auto-rotate");
        if (s.composition != nullptr)
            s.composition->animationHeld = true;
    }
}

bool skipped(const std::string& name, const BenchOptions& options)
{
    for (const std::string& skip : options.skips)
        if (matchesFilter(name, skip))
            return true;
    return false;
}

std::vector<BenchCombination> combinationsFor(const SceneInWindow& s, int test, const BenchOptions& options,
                                              bool forValidation)
{
    const SceneCapabilities capabilities = s.composition != nullptr ? s.composition->capabilities : SceneCapabilities{};
    const std::vector<BenchCombination> all
        = forValidation ? validationCombinations(test, capabilities) : sweepCombinations(test, capabilities);
    std::vector<BenchCombination> list;
    for (BenchCombination& c : filterCombinations(all, options.filter))
        if ((options.lod || !c.lod) && !skipped(c.name, options))
            list.push_back(std::move(c));
    return list;
}

bool reached(const SceneInWindow& s, const BenchCombination& c)
{
    if (s.vboTests != nullptr) {
        const CubeView& view = cubeViews[c.cubeView];
        return s.vboTests->currentVBOTest == c.method && (s.vboTests->wireframe != 0) == view.wireframe
               && s.vboTests->cameraAngleX == view.angleX && s.vboTests->cameraAngleY == view.angleY;
    }
    return settingsMatch(c, s.composition->settings, s.composition->useMotionBlurForScene);
}

double trianglesPerFrame(const SceneInWindow& s, const BenchCombination& c)
{
    if (s.vboTests != nullptr)
        return c.method == DRAW_RANGE_ELEMENTS ? 4.0 : 12.0; // two faces, or all six as two triangles each
    const OverlayStatistics statistics = s.composition->overlayStatistics();
    if (s.composition->kind == SceneKind::SuperQuadrics)
        return static_cast<double>(statistics.vertexValueCount / 9);
    return static_cast<double>(statistics.totalFaces);
}

void enter(SceneInWindow& s, const BenchCombination& c, int tessellationLevel)
{
    for (const BenchKey& key : keysToEnter(c))
        press(*s.scene, key);
    if (s.vboTests != nullptr && c.cubeView > 0) {
        const CubeView& view = cubeViews[c.cubeView];
        // A drag with the left button from (0, 0): x turns the camera's
        // angle about y, and y, downwards, its angle about x.
        s.scene->mouse(0, 0, 0, 0);
        s.scene->mouseMotion(view.angleY, -view.angleX);
        s.scene->mouse(0, 1, view.angleY, -view.angleX);
        if (view.wireframe)
            press(s, "wireframe");
    }
    // The level keys step by one and act only while LOD is on.
    if (!c.lod || tessellationLevel <= 0 || s.composition == nullptr)
        return;
    const float target = static_cast<float>(tessellationLevel);
    for (int step = 0; step < 64 && s.composition->settings.tessellationLevel != target; ++step)
        press(s,
              s.composition->settings.tessellationLevel > target ? "tessellation level down" : "tessellation level up");
}

void leave(SceneInWindow& s, const BenchCombination& c)
{
    for (const BenchKey& key : keysToLeave(c))
        press(*s.scene, key);
}

CombinationResult resultSkeleton(const BenchCombination& c)
{
    CombinationResult r;
    r.test = c.test;
    r.name = c.name;
    r.cachingMethod = c.methodName;
    if (sceneRow(c.test).kind) {
        r.lightingModel = lightingModelNames[c.lightingModel];
        r.geometryShader = geometryShaderModeNames[c.geometryShader];
        r.lod = c.lod;
        r.effect = benchEffectNames[static_cast<int>(c.effect)];
    }
    return r;
}

void addErrors(CombinationResult& r, const ErrorTally& tally)
{
    r.glErrors += tally.glErrors;
    r.debugMessages += tally.debugMessages;
    if (r.firstError.empty())
        r.firstError = tally.first;
}

// On a terminal the progress line rewrites itself; in a log every step is
// a line of its own.
bool progressOnTerminal(const std::ostream& progress)
{
    return &progress == &std::cerr && isatty(STDERR_FILENO);
}

} // namespace

void showProgress(std::ostream& progress, const std::string& text)
{
    if (progressOnTerminal(progress))
        progress << '\r' << text << "\033[K" << std::flush;
    else
        progress << text << "\n" << std::flush;
}

void endProgress(std::ostream& progress)
{
    if (progressOnTerminal(progress))
        progress << '\r' << "\033[K" << std::flush;
}

int sceneErrorLines(const std::string& text, std::string& first)
{
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("glGetError() returned") == std::string::npos)
            continue;
        if (count++ == 0 && first.empty())
            first = line;
    }
    return count;
}

std::string fileNamePart(const std::string& name)
{
    std::string part;
    for (char c : name) {
        const bool plain
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (plain)
            part += c;
        else if (part.empty() || part.back() != '_')
            part += '_';
    }
    return part;
}

namespace {

// What a sweep child tells its parent, line by line, as it goes: the
// number of combinations, each one it starts and ends, and a dot now and
// then while a combination draws, so that the parent tells a slow frame
// from a hang.
class ChildProgress {
public:
    explicit ChildProgress(const SweepChild* child)
    {
        if (child != nullptr)
            out.open(child->resultsPrefix + ".progress", std::ios::app);
    }
    void line(const std::string& text)
    {
        if (out.is_open())
            out << text << "\n" << std::flush;
        last = Clock::now();
    }
    void heartbeat()
    {
        if (out.is_open() && Clock::now() - last > std::chrono::milliseconds(500))
            line(".");
    }

private:
    std::ofstream out;
    Clock::time_point last = Clock::now();
};

// The report so far, replaced whole, so that a crash leaves the last
// complete one.
void writeChildResults(const SweepChild& child, const std::string& text)
{
    const std::string path = child.resultsPrefix + ".json";
    {
        std::ofstream out(path + ".new");
        out << text;
    }
    std::rename((path + ".new").c_str(), path.c_str());
}

void writeChildReport(const SweepChild& child, const BenchReport& report)
{
    writeChildResults(child, reportJsonText(report));
}

// The test seam of the isolation tests: a crash or a hang in a chosen
// combination, as a faulty driver would cause.
void injectFault(const SweepChild* child, const std::string& name)
{
    if (child == nullptr || child->fault.empty())
        return;
    const std::size_t colon = child->fault.find(':');
    const std::string kind = child->fault.substr(0, colon);
    if (colon == std::string::npos || !matchesFilter(name, child->fault.substr(colon + 1)))
        return;
    if (kind == "crash")
        std::raise(SIGSEGV);
    if (kind == "hang")
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    // A frame that never ends but keeps the processor busy, as a very slow
    // setting does.
    if (kind == "spin")
        for (volatile unsigned long turns = 0;; turns = turns + 1) { }
}

// Process CPU time (every thread: the driver's too) and this thread's.
struct CpuClocks {
    double userMs = 0.0;
    double systemMs = 0.0;
    double threadMs = 0.0;
};

CpuClocks readCpuClocks()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms
        = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    timespec thread{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
    return {ms(usage.ru_utime), ms(usage.ru_stime),
            static_cast<double>(thread.tv_sec) * 1e3 + static_cast<double>(thread.tv_nsec) / 1e6};
}

CpuClocks operator-(const CpuClocks& a, const CpuClocks& b)
{
    return {a.userMs - b.userMs, a.systemMs - b.systemMs, a.threadMs - b.threadMs};
}

// Whether the frame just timed ends its combination as a measured frame:
// the one --screenshots keeps.
bool endsMeasured(const CombinationClock& clock, double seconds)
{
    CombinationClock after = clock;
    return clock.nextIsMeasured() && !after.record(seconds) && !after.tooSlowFrame();
}

// The frame as the scene presents it, overlay and all; alpha is whatever
// the scene left in the buffer, the picture is RGB.
std::vector<std::uint8_t> readScreenshot(int width, int height)
{
    std::vector<std::uint8_t> rgba = readBackBuffer(width, height);
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return rgba;
}

// CPU, GPU and submission figures per measured frame.
// The GPU frames collected go to gpuFramesTaken too, when given.
void recordFrameCosts(CombinationResult& result, const CpuClocks& start, const CpuClocks& end,
                      const std::vector<double>& times, GpuPassTimer& gpuTimer,
                      std::vector<GpuFrameTimes>* gpuFramesTaken = nullptr)
{
    const double frames = static_cast<double>(times.size());
    result.cpuUserMsPerFrame = (end.userMs - start.userMs) / frames;
    result.cpuSystemMsPerFrame = (end.systemMs - start.systemMs) / frames;
    result.drawThreadMsPerFrame = (end.threadMs - start.threadMs) / frames;
    double wall = 0.0;
    for (double ms : times)
        wall += ms;
    result.wallMsPerFrame = wall / frames;
    const DrawCounts counts = takeDrawCounts();
    result.drawCallsPerFrame = static_cast<double>(counts.drawCalls) / frames;
    result.stateChangesPerFrame = static_cast<double>(counts.stateChanges) / frames;
    result.bytesUploadedPerFrame = static_cast<double>(counts.bytesUploaded) / frames;
    if (!gpuTimer.available()) {
        result.gpuTimeUnavailable = gpuTimer.unavailableReason();
        return;
    }
    gpuTimer.finish();
    const std::vector<GpuFrameTimes> gpuFrames = gpuTimer.takeFrames();
    if (gpuFramesTaken != nullptr)
        *gpuFramesTaken = gpuFrames;
    if (gpuFrames.empty()) {
        result.gpuTimeUnavailable = "no frame timed";
        return;
    }
    double total = 0.0;
    std::array<double, framePassCount> passTotals{};
    std::array<int, framePassCount> passFrames{};
    for (const GpuFrameTimes& frame : gpuFrames) {
        total += frame.frameMilliseconds;
        for (std::size_t pass = 0; pass < framePassCount; ++pass)
            if (frame.passMilliseconds[pass]) {
                passTotals[pass] += *frame.passMilliseconds[pass];
                ++passFrames[pass];
            }
    }
    result.gpuMsPerFrame = total / static_cast<double>(gpuFrames.size());
    result.gpuPassMs.clear();
    // Per frame of the combination: a pass drawn in some frames only counts
    // its share.
    for (FramePass pass :
         {FramePass::Environment, FramePass::Scene, FramePass::Outline, FramePass::MotionBlur, FramePass::Overlay}) {
        const std::size_t i = framePassIndex(pass);
        if (passFrames[i] > 0)
            result.gpuPassMs.emplace_back(framePassName(pass), passTotals[i] / static_cast<double>(gpuFrames.size()));
    }
}

double steadyMicroseconds(Clock::time_point t)
{
    return std::chrono::duration<double, std::micro>(t.time_since_epoch()).count();
}

// For --trace: the CPU time of each pass of a frame, passed on to the GPU
// timer (when there is one) so that both see the same bounds.
class TracingProbe : public FrameProbe {
public:
    FrameProbe* inner = nullptr;
    std::vector<TracedSpan> passes; // of the frame drawn last

    void beginFrame() override
    {
        passes.clear();
        if (inner != nullptr)
            inner->beginFrame();
    }
    void beginPass(FramePass pass) override
    {
        if (inner != nullptr)
            inner->beginPass(pass);
        begun[framePassIndex(pass)] = Clock::now();
    }
    void endPass(FramePass pass) override
    {
        const double start = steadyMicroseconds(begun[framePassIndex(pass)]);
        passes.push_back({framePassName(pass), start, steadyMicroseconds(Clock::now()) - start});
        if (inner != nullptr)
            inner->endPass(pass);
    }
    void endFrame() override
    {
        if (inner != nullptr)
            inner->endFrame();
    }

private:
    std::array<Clock::time_point, framePassCount> begun{};
};

// The GPU times of the traced frames, matched by their order from the
// first measured frame.
void addGpuTimes(CombinationTrace& trace, const std::vector<GpuFrameTimes>& gpuFrames)
{
    for (const GpuFrameTimes& gpu : gpuFrames) {
        const std::size_t i = static_cast<std::size_t>(gpu.frame - gpuFrames.front().frame);
        if (i >= trace.frames.size())
            break;
        trace.frames[i].gpuMs = gpu.frameMilliseconds;
        for (FramePass pass : {FramePass::Environment, FramePass::Scene, FramePass::Outline, FramePass::MotionBlur,
                               FramePass::Overlay})
            if (const std::optional<double> ms = gpu.pass(pass))
                trace.frames[i].gpuPassMs.emplace_back(framePassName(pass), *ms);
    }
}

// A child appends each combination's events to PREFIX.trace, which its
// parent gathers: a child killed later keeps what it traced before.
void appendTrace(const SweepChild& child, const CombinationTrace& trace)
{
    std::ofstream out(child.resultsPrefix + ".trace", std::ios::app);
    for (const std::string& line : combinationTraceEvents(trace))
        out << line << "\n";
}

} // namespace

void runSweep(SceneHost& host, const BenchOptions& options, int width, int height, BenchReport& report,
              std::ostream& progress, SceneOutput& sceneOutput, const SweepChild* child)
{
    listenToDebugMessages();
    CapturedOutput captured;
    ChildProgress childProgress(child);
    const FrameBudget budget = frameBudgetOf(options);
    // Results by test and name, in the order of the first repeat.
    std::map<std::pair<int, std::string>, std::size_t> index;
    // Combinations not drawn (again): crashed, hung or too slow before.
    std::set<std::pair<int, std::string>> leftOut;
    // Settings whose frame outlasted the hang limit under one method are
    // not drawn under the others: a frame that long is the settings' own
    // work (the cartoon outline through a geometry stage takes a minute per
    // frame at full size on a software driver), whereas a merely too slow
    // frame may be the method's (immediate mode on a large model). By test
    // and settings name, the reason.
    std::map<std::pair<int, std::string>, std::string> slowSettings;
    const auto noteSlow = [&](int test, const std::string& name, const std::string& status) {
        const std::size_t split = name.find(" / ");
        const bool stillDrawing = status.rfind("too slow: no frame", 0) == 0;
        if ((status == "timed out" || stillDrawing) && split != std::string::npos)
            slowSettings.emplace(std::make_pair(test, name.substr(split + 3)),
                                 (stillDrawing ? "too slow" : status) + " under " + name.substr(0, split));
    };
    if (child != nullptr)
        for (const auto& [name, status] : child->leftOut) {
            for (int test : options.tests) {
                leftOut.insert({test, name});
                noteSlow(test, name, status);
            }
        }
    for (int repeat = 1; repeat <= options.repeats; ++repeat) {
        for (int test : options.tests) {
            SceneInWindow s = createScene(host, test, width, height, options);
            Clock::time_point frameStart;
            double lastFrameMilliseconds = 0.0;
            // With --screenshots: set while a combination is measured. Its
            // last frame is read back after it is timed, and the CPU time
            // the reading takes is left out of the figures.
            const CombinationClock* shooting = nullptr;
            std::vector<std::uint8_t> screenshot;
            CpuClocks readingCost;
            s.scene->frameFinished = [&] {
                lastFrameMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
                if (shooting != nullptr && endsMeasured(*shooting, lastFrameMilliseconds / 1000.0)) {
                    const CpuClocks before = readCpuClocks();
                    screenshot = readScreenshot(width, height);
                    readingCost = readCpuClocks() - before;
                }
            };
            prepareScene(s, false, options);
            ErrorTally setUp;
            collectErrors(captured, sceneOutput, setUp);
            // The programs the scene built, once per test.
            for (const Velmora::ShaderBuildTime& built : Velmora::takeShaderBuildTimes())
                if (repeat == 1)
                    report.shaderBuilds.push_back(
                        {test, built.programName, built.compileMilliseconds, built.linkMilliseconds});
            GpuPassTimer gpuTimer;

            const std::vector<BenchCombination> combinations = combinationsFor(s, test, options, false);
            childProgress.line("count " + std::to_string(combinations.size()));
            std::size_t position = 0;
            for (const BenchCombination& c : combinations) {
                ++position;
                const auto key = std::make_pair(test, c.name);
                if ((child != nullptr && position <= child->from) || leftOut.count(key) != 0)
                    continue;
                const auto slow = slowSettings.find({test, c.settingsName});
                if (slow != slowSettings.end()) {
                    if (index.find(key) == index.end()) {
                        index[key] = report.combinations.size();
                        report.combinations.push_back(resultSkeleton(c));
                    }
                    report.combinations[index[key]].status = "not drawn: " + slow->second;
                    leftOut.insert(key);
                    childProgress.line("begin " + std::to_string(position - 1) + "\t" + c.name);
                    if (child != nullptr)
                        writeChildReport(*child, report);
                    childProgress.line("done " + std::to_string(position - 1));
                    continue;
                }
                showProgress(progress, "repeat " + std::to_string(repeat) + "/" + std::to_string(options.repeats)
                                           + ", test " + std::to_string(test) + ": " + std::to_string(position) + "/"
                                           + std::to_string(combinations.size()) + " " + c.name);
                childProgress.line("begin " + std::to_string(position - 1) + "\t" + c.name);
                injectFault(child, c.name);
                if (index.find(key) == index.end()) {
                    index[key] = report.combinations.size();
                    report.combinations.push_back(resultSkeleton(c));
                }
                CombinationResult& result = report.combinations[index[key]];
                ErrorTally tally = setUp;
                setUp = ErrorTally{};

                enter(s, c, options.tessellationLevel);
                if (!reached(s, c)) {
                    ++tally.glErrors;
                    tally.first = "the scene refused the keys of this combination";
                }
                CombinationClock clock(budget);
                screenshot.clear();
                readingCost = {};
                if (!options.screenshotsDirectory.empty())
                    shooting = &clock;
                // The counters and clocks cover the measured frames only.
                std::optional<CpuClocks> cpuStart;
                // Only a child traces: its parent gathers the events.
                const bool tracing = child != nullptr && !options.traceFile.empty();
                TracingProbe tracingProbe;
                CombinationTrace trace{test, c.name, repeat, {}};
                for (bool more = true; more;) {
                    const bool measured = clock.nextIsMeasured();
                    if (measured && !cpuStart) {
                        takeDrawCounts();
                        s.scene->probe = gpuTimer.available() ? &gpuTimer : nullptr;
                        if (tracing) {
                            tracingProbe.inner = s.scene->probe;
                            s.scene->probe = &tracingProbe;
                        }
                        cpuStart = readCpuClocks();
                    }
                    frameStart = Clock::now();
                    s.scene->renderScene();
                    if (tracing && measured && trace.frames.size() < tracedFramesPerCombination)
                        trace.frames.push_back(
                            {steadyMicroseconds(frameStart), lastFrameMilliseconds, tracingProbe.passes, {}, {}});
                    tracingProbe.passes.clear(); // a frame's own, even if a scene never begins one
                    more = clock.record(lastFrameMilliseconds / 1000.0);
                    host.pumpEvents(); // keep a window answering its server
                    childProgress.heartbeat();
                }
                s.scene->probe = nullptr;
                shooting = nullptr;
                std::vector<double> times;
                for (double seconds : clock.measuredSeconds())
                    times.push_back(seconds * 1000.0);
                result.firstFrameMs = clock.firstFrameSeconds() * 1000.0;
                std::vector<GpuFrameTimes> gpuFrames;
                if (cpuStart && !times.empty())
                    recordFrameCosts(result, *cpuStart, readCpuClocks() - readingCost, times, gpuTimer, &gpuFrames);
                if (tracing) {
                    addGpuTimes(trace, gpuFrames);
                    appendTrace(*child, trace);
                }
                std::string shotError;
                if (!screenshot.empty()
                    && !writePng(screenshotPath(options.screenshotsDirectory, test, c.name), width, height, screenshot,
                                 shotError))
                    progress << "velmora-bench: " << shotError << std::endl;
                if (const std::optional<double> slowFrame = clock.tooSlowFrame()) {
                    result.status = tooSlowText(*slowFrame);
                    leftOut.insert(key);
                    noteSlow(test, c.name, result.status);
                }
                result.trianglesPerFrame = trianglesPerFrame(s, c);
                if (!times.empty())
                    result.repeatFrameMilliseconds.push_back(std::move(times));
                leave(s, c);
                collectErrors(captured, sceneOutput, tally);
                addErrors(result, tally);
                if (child != nullptr)
                    writeChildReport(*child, report);
                childProgress.line("done " + std::to_string(position - 1));
            }
            closeScene(s);
            ErrorTally closing;
            collectErrors(captured, sceneOutput, closing);
        }
    }
    endProgress(progress);
    stopListening();
}

namespace {

// The frame-rate text is drawn in the top rows whatever the settings; it
// differs between frames, so those rows stay out of the comparison.
constexpr int frameRateRows = 24;

// The frame-rate rows are set to the background, as if nothing were drawn
// there, so that they count as empty where a share of the drawn pixels is
// taken.
std::vector<std::uint8_t> readFrame(int width, int height, std::uint8_t background)
{
    std::vector<std::uint8_t> rgba = readBackBuffer(width, height);
    const std::size_t keptRows = static_cast<std::size_t>(height > frameRateRows ? height - frameRateRows : 0);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
    std::fill(rgba.begin() + static_cast<std::ptrdiff_t>(keptRows * rowBytes), rgba.end(), background);
    // Alpha is whatever the scene left in the buffer; the picture is RGB.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return rgba;
}

std::uint8_t backgroundLevel(const TestInterface& scene)
{
    return scene.whiteBackground ? 255 : 0;
}

// A scene prepared for validation whose second frame after a change is
// read back: rebuilds and one-off passes are behind it.
class ValidationScene {
public:
    ValidationScene(SceneHost& host, int width, int height, const BenchOptions& options)
        : host(host)
        , width(width)
        , height(height)
        , options(options)
    {
    }

    void open(int test)
    {
        s = createScene(host, test, width, height, options);
        s.scene->frameFinished = [this] {
            if (wanted)
                frame = readFrame(width, height, backgroundLevel(*s.scene));
        };
        prepareScene(s, true, options);
    }

    void close() { closeScene(s); }

    void drawTwice()
    {
        // Under motion blur the frame would blend in every earlier one: a
        // stale list and a real difference would read the same, and a
        // rebuild could not clear it. Starting the blur afresh makes the
        // read frame the scene as it is now, under every method alike.
        if (s.scene->useMotionBlurForScene)
            s.scene->resetMotionBlur = true;
        wanted = false;
        s.scene->renderScene();
        wanted = true;
        s.scene->renderScene();
        wanted = false;
        host.pumpEvents();
    }

    SceneHost& host;
    const int width;
    const int height;
    const BenchOptions& options;
    SceneInWindow s;
    std::vector<std::uint8_t> frame;

private:
    bool wanted = false;
};

// Where a validation keeps its frames: a child's, from its parent, or a
// directory of its own, removed at the end.
class FramesDirectory {
public:
    explicit FramesDirectory(const SweepChild* child)
    {
        if (child != nullptr && !child->framesDirectory.empty()) {
            path = child->framesDirectory;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-frames-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a directory for the validation's frames");
        path = pattern;
        owned = true;
    }
    ~FramesDirectory()
    {
        std::error_code ignored;
        if (owned)
            std::filesystem::remove_all(path, ignored);
    }
    FramesDirectory(const FramesDirectory&) = delete;
    FramesDirectory& operator=(const FramesDirectory&) = delete;

    std::string path;

private:
    bool owned = false;
};

// Which methods of a test are compared with each other.
bool compared(const BenchCombination& c)
{
    return c.method < sceneRow(c.test).comparableMethods;
}

std::optional<std::vector<std::uint8_t>> readRawFrame(const std::string& path, std::size_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> rgba(bytes);
    if (!in.read(reinterpret_cast<char*>(rgba.data()), static_cast<std::streamsize>(bytes)))
        return std::nullopt;
    return rgba;
}

std::string percentText(double fraction)
{
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(2);
    text << fraction * 100.0 << " %";
    return text.str();
}

// The frame just drawn against the reference's. A disagreement is drawn
// again in a fresh scene before it counts: a faulty driver need not draw
// the same wrong picture twice. A frame a fault of this driver spoils
// (spoiledHere) is compared once, and a disagreement is the fault's; one a
// fault of the reference's spoils is not compared at all.
void compareWithReference(const BenchCombination& c, const ReferenceFrames& reference, ValidationScene& scene,
                          const std::function<void(const BenchCombination&)>& draw, bool spoiledHere,
                          ValidationRecord& record, ValidationSummary& summary, std::ostream& findings)
{
    const std::string key = "test " + std::to_string(c.test) + " " + c.name;
    if (const auto spoiled = reference.spoiled.find(key); spoiled != reference.spoiled.end()) {
        summary.spoiledInReference.push_back(key + ": " + spoiled->second);
        record.referenceOutcome = "spoiled in the reference";
        findings << key << ": not compared, a fault of " << reference.driver << " spoils it there: " << spoiled->second
                 << "\n";
        return;
    }
    const auto file = reference.files.find(key);
    if (file == reference.files.end()) {
        summary.notInReference.push_back(key);
        record.referenceOutcome = "not in the reference";
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(scene.width) * static_cast<std::size_t>(scene.height) * 4u;
    const std::optional<std::vector<std::uint8_t>> expected = readRawFrame(file->second, bytes);
    if (!expected) {
        ++summary.referenceDisagreements;
        record.referenceOutcome = "disagrees";
        findings << "REFERENCE " << key << ": cannot read the reference's frame " << file->second << "\n";
        return;
    }
    ImageTolerance tolerance = referenceTolerance(c);
    tolerance.backgroundLevel = backgroundLevel(*scene.s.scene);
    ToleranceResult result = compareImagesTolerant(scene.frame, *expected, scene.width, scene.height, 4, tolerance);
    if (spoiledHere) {
        ++summary.spoiledHereComparisons;
        record.referenceFailingFraction = result.failingFraction;
        record.referenceOutcome = result.passes ? "agrees" : "disagrees as this driver's fault spoils it";
        summary.spoiledHereAgreements += result.passes ? 1 : 0;
        return;
    }
    ++summary.referenceComparisons;
    if (!result.passes) {
        scene.close();
        scene.open(c.test);
        draw(c);
        leave(scene.s, c);
        result = compareImagesTolerant(scene.frame, *expected, scene.width, scene.height, 4, tolerance);
    }
    record.referenceFailingFraction = result.failingFraction;
    if (result.passes) {
        record.referenceOutcome = "agrees";
        return;
    }
    ++summary.referenceDisagreements;
    record.referenceOutcome = "disagrees";
    findings << "DISAGREES " << key << ": " << result.failingPixels << " of the " << result.consideredPixels
             << " pixels drawn (" << percentText(result.failingFraction) << ") differ from " << reference.driver
             << " by more than " << tolerance.levels << " levels within " << tolerance.radius
             << " pixel, twice; allowed " << percentText(tolerance.maxFailingFraction) << "\n";
    const std::string stem
        = scene.options.outputDirectory + "/test" + std::to_string(c.test) + "-" + fileNamePart(c.name);
    writeMismatchImages(stem, fileNamePart(reference.driver), *expected, "driver", scene.frame, scene.width,
                        scene.height, findings);
}

// Pixels this close to a face's diagonal are left out of a wireframe
// cube's comparison: a line one pixel wide, smoothed, and a pixel to spare.
constexpr double diagonalMargin = 2.0;

// The cube's top and bottom faces drawn by the validation itself, as
// glDrawRangeElements is meant to draw them, read back like a frame.
std::vector<std::uint8_t> topAndBottomFaces(ValidationScene& scene, bool wireframe)
{
    const TestInterface& cube = *scene.s.scene;
    drawTopAndBottomFaces(cube, wireframe);
    std::vector<std::uint8_t> faces = readFrame(scene.width, scene.height, backgroundLevel(cube));
    if (wireframe)
        blankNearSegments(faces, scene.width, scene.height, 4, cubeFaceDiagonals(cube), diagonalMargin,
                          backgroundLevel(cube));
    return faces;
}

// glDrawRangeElements draws two faces by design, so no other path draws its
// picture: it is judged against those faces drawn on their own, to the
// level the cube's paths are held to among themselves.
void judgeRangeFaces(const BenchCombination& c, const ValidationScene& scene, const std::vector<std::uint8_t>& faces,
                     ValidationRecord& record, ValidationSummary& summary, std::ostream& findings)
{
    ++summary.comparisons;
    const ImageDifference difference = compareImages(faces, scene.frame, scene.width, scene.height, 4);
    if (difference.maxChannelDifference <= methodAgreementLevels(c.test)) {
        record.outcome = "matches";
        return;
    }
    ++summary.mismatches;
    record.outcome = "mismatch";
    record.differingPixels = difference.differingPixels;
    findings << "MISMATCH test " << c.test << " " << c.name
             << ": differs from the top and bottom faces drawn on their own, " << differenceText(difference) << "\n";
    const std::string stem = scene.options.outputDirectory + "/test" + std::to_string(c.test) + "-" + fileNamePart(c.name);
    writeMismatchImages(stem, "two-faces", faces, c.methodName, scene.frame, scene.width, scene.height, findings);
}

} // namespace

ValidationSummary runValidation(SceneHost& host, const BenchOptions& options, int width, int height, std::ostream& out,
                                std::ostream& progress, SceneOutput& sceneOutput, const BenchHooks& hooks,
                                const ValidationContext& context, const SweepChild* child)
{
    ValidationSummary summary;
    listenToDebugMessages();
    CapturedOutput captured;
    ChildProgress childProgress(child);
    // Findings go where the caller wants them even while std::cout is collected.
    std::ostream findings(&out == &std::cout ? captured.original() : out.rdbuf());
    if (child != nullptr)
        findings.setf(std::ios::unitbuf); // a child may die in the next unit
    const FramesDirectory framesDirectory(child);
    for (int test : options.tests) {
        ValidationScene scene(host, width, height, options);
        SceneInWindow& s = scene.s;
        std::vector<std::uint8_t>& frame = scene.frame;
        scene.open(test);
        childProgress.heartbeat();
        ErrorTally tally;
        collectErrors(captured, sceneOutput, tally);

        // Draws the combination in the scene as it is, and reads it back.
        const auto draw = [&](const BenchCombination& c) {
            enter(s, c, options.tessellationLevel);
            if (!reached(s, c)) {
                ++tally.glErrors;
                tally.first = "the scene refused the keys of this combination";
            }
            scene.drawTwice();
            // As lines, a quad and its two triangles differ by the diagonal:
            // that is left out of every path's picture alike.
            if (s.vboTests != nullptr && cubeViews[c.cubeView].wireframe)
                blankNearSegments(frame, width, height, 4, cubeFaceDiagonals(*s.scene), diagonalMargin,
                                  backgroundLevel(*s.scene));
            childProgress.heartbeat();
        };
        // Every compared method's frame, until the settings' methods are
        // judged together: by this run at the end of the test, or by the
        // parent of a child after the test's last child.
        KeptFrames kept(framesDirectory.path, static_cast<std::size_t>(width) * height * 4u);
        const auto record = [&](ValidationRecord r) { summary.records.push_back(std::move(r)); };

        // One combination, drawn in the scene as it is.
        const auto validate = [&](const BenchCombination& c) {
            ++summary.combinations;
            draw(c);
            std::vector<std::uint8_t> rangeFaces;
            if (s.vboTests != nullptr && c.method == DRAW_RANGE_ELEMENTS)
                rangeFaces = topAndBottomFaces(scene, cubeViews[c.cubeView].wireframe);
            const KnownDriverFault* fault = s.composition == nullptr
                                                ? nullptr
                                                : faultAffecting(context.driverFaults, *s.scene,
                                                                 s.composition->settings, s.composition->capabilities);
            const KnownDriverFault* named = s.composition == nullptr || !hooks.spoiledFrame
                                                ? nullptr
                                                : faultAffecting(context.namedFaults, *s.scene, s.composition->settings,
                                                                 s.composition->capabilities);
            if (named != nullptr)
                hooks.spoiledFrame(c, *named);
            leave(s, c);
            collectErrors(captured, sceneOutput, tally);
            if (tally.glErrors > 0 || tally.debugMessages > 0) {
                ++summary.glErrors;
                findings << "ERROR test " << test << " " << c.name << ": " << tally.glErrors << " OpenGL errors, "
                         << tally.debugMessages << " debug messages: " << tally.first << "\n";
                tally = ErrorTally{};
            }
            ValidationRecord result;
            result.test = test;
            result.name = c.name;
            if (hooks.alterValidationFrame)
                hooks.alterValidationFrame(c, frame);
            // A spoiled frame too: a reference run lists it beside.
            if (hooks.validationFrame)
                hooks.validationFrame(c, frame);
            if (fault != nullptr) {
                ++summary.driverFaultCombinations;
                result.outcome = "driver fault";
                result.driverFault = fault->name;
                findings << "test " << test << " " << c.name << ": " << driverFaultText(*fault) << "\n";
                if (context.reference != nullptr)
                    compareWithReference(c, *context.reference, scene, draw, true, result, summary, findings);
                return record(result);
            }
            if (context.reference != nullptr)
                compareWithReference(c, *context.reference, scene, draw, false, result, summary, findings);
            if (!rangeFaces.empty()) {
                judgeRangeFaces(c, scene, rangeFaces, result, summary, findings);
                return record(result);
            }
            if (!compared(c)) {
                result.outcome = "not compared";
                return record(result);
            }
            kept.keep(c.settingsName.empty() ? "cube" : c.settingsName, c.methodName, c.name, frame);
            result.outcome = drawnOutcome;
            record(result);
        };

        const std::vector<BenchCombination> combinations = combinationsFor(s, test, options, true);
        childProgress.line("count " + std::to_string(combinations.size()));
        bool fresh = true;
        for (std::size_t position = 0; position < combinations.size(); ++position) {
            if (child != nullptr && position < child->from)
                continue;
            const BenchCombination& c = combinations[position];
            // A fresh scene for every combination: a driver fault in one
            // combination must not spill into the pictures of the next.
            if (!fresh) {
                scene.close();
                scene.open(test);
                childProgress.heartbeat();
            }
            fresh = false;
            showProgress(progress, "validate test " + std::to_string(test) + ": " + std::to_string(position + 1) + "/"
                                       + std::to_string(combinations.size()) + " " + c.name);
            childProgress.line("begin " + std::to_string(position) + "\t" + c.name);
            injectFault(child, c.name);
            validate(c);
            findings.flush();
            if (child != nullptr)
                writeChildResults(*child, validationStateJson(summary, {}));
            childProgress.line("done " + std::to_string(position));
        }
        closeScene(s);
        ErrorTally closing;
        collectErrors(captured, sceneOutput, closing);
        if (closing.glErrors > 0) {
            ++summary.glErrors;
            findings << "ERROR test " << test << " at close: " << closing.first << "\n";
            if (child != nullptr)
                writeChildResults(*child, validationStateJson(summary, {}));
        }
        if (child == nullptr) {
            judgeKeptCombinations(kept, test, width, height, options.outputDirectory, summary, findings);
            kept.clear();
        }
    }
    endProgress(progress);
    stopListening();
    return summary;
}

std::string referenceFrameFileName(const BenchCombination& c)
{
    return "test" + std::to_string(c.test) + "-" + fileNamePart(c.name) + ".rgba";
}

namespace {

struct KeyMethod {
    BenchKey key; // the key that selects it
    std::string name;
};

// The methods a key sequence runs under: those the validation compares.
std::vector<KeyMethod> keyMethods(int test)
{
    const SceneRow& scene = sceneRow(test);
    std::vector<KeyMethod> methods;
    for (int method = 0; method < scene.comparableMethods; ++method)
        methods.push_back({methodKey(test, method), scene.methodNames[method]});
    return methods;
}

// What --filter and --skip see: "USE_VBOS / keys walk".
std::string keyRunName(const KeyMethod& method, const KeySequence& sequence)
{
    return method.name + " / keys " + sequence.name;
}

// Small enough for --seed to take back.
std::uint32_t seedFromClock()
{
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) % 2147483648u);
}

// The keys as typed, runs of one key shortened: "F10 n*29 F7 v a".
std::string keysText(const std::vector<BenchKey>& keys)
{
    std::string text;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t run = 1;
        while (i + run < keys.size() && keys[i + run].special == keys[i].special && keys[i + run].code == keys[i].code)
            ++run;
        text += (text.empty() ? "" : " ") + keyName(keys[i]);
        if (run >= 3)
            text += "*" + std::to_string(run);
        else if (run == 2)
            text += " " + keyName(keys[i]);
        i += run;
    }
    return text;
}

std::string leftOutText(const KeyPlan& plan)
{
    std::string text = "left out " + std::to_string(plan.leftOutForDriverFaults)
                       + " keys that lead to what a fault of this driver spoils, " + std::to_string(plan.leftOutRefused)
                       + " the scene refuses there";
    if (plan.leftOutForExplosion > 0)
        text += ", " + std::to_string(plan.leftOutForExplosion) + " that explode the shapes at random";
    if (plan.leftOutWithoutLod > 0)
        text += ", " + std::to_string(plan.leftOutWithoutLod) + " that turn LOD on (no --lod)";
    return text;
}

bool chosen(const std::string& name, const BenchOptions& options)
{
    return matchesFilter(name, options.filter) && !skipped(name, options);
}

// Where a key validation's output goes.
struct KeyRunOutput {
    CapturedOutput& captured;
    SceneOutput& sceneOutput;
    std::ostream& findings;
    std::ostream& progress;
    ChildProgress& childProgress;
    const SweepChild* child;
};

// What the methods drew after one key of a sequence.
struct StepVerdict {
    MethodAgreement agreement;
    std::vector<std::string> methods;
    // With a majority: its first method's frame, and its methods' names.
    std::optional<KeptFrame> majorityFrame;
    std::vector<std::string> majorityNames;

    bool odd(const std::string& method) const
    {
        for (std::size_t position : agreement.oddOnes)
            if (methods[position] == method)
                return true;
        return false;
    }
};

// The key sequences of one test: each run under every chosen method in a
// scene of its own, the methods' frames after each key kept and judged
// together. A method outside a step's majority draws the sequence again,
// judged against the majority's frames: the key's own fault is told from a
// state its list or buffers kept by a rebuild where it first differs.
class KeySequenceRun {
public:
    KeySequenceRun(SceneHost& host, int test, int width, int height, const BenchOptions& options,
                   const BenchHooks& hooks, const std::vector<const KnownDriverFault*>& driverFaults,
                   const KeyRunOutput& output, KeyValidationSummary& summary, const std::string& framesDirectory)
        : test(test)
        , width(width)
        , height(height)
        , options(options)
        , scene(host, width, height, options)
        , hooks(hooks)
        , driverFaults(driverFaults)
        , output(output)
        , summary(summary)
        , kept(framesDirectory, static_cast<std::size_t>(width) * height * 4u)
    {
    }

    // From a scene as the validation prepares it.
    KeyPlan plan()
    {
        openScene();
        const KeyPlan plan = s.composition == nullptr ? planCubeKeys(options, summary.seed)
                                                      : planSceneKeys({s.composition->kind, s.composition->capabilities,
                                                                       *s.scene, s.composition->settings, driverFaults},
                                                                      options, summary.seed);
        closeScene(s);
        reportErrors("at the start");
        return plan;
    }

    void run(const KeySequence& sequence, const std::vector<KeyMethod>& methods)
    {
        kept.clear(); // what a child that died in its sequence left
        summary.steps += static_cast<int>(sequence.steps.size());
        for (const KeyMethod& method : methods)
            runUnder(sequence, method, nullptr);
        const std::vector<StepVerdict> verdicts = judgeSteps(sequence);
        for (const KeyMethod& method : methods)
            if (std::any_of(verdicts.begin(), verdicts.end(),
                            [&](const StepVerdict& verdict) { return verdict.odd(method.name); }))
                runUnder(sequence, method, &verdicts);
        kept.clear();
    }

private:
    void openScene() { scene.open(test); }
    void drawTwice() { scene.drawTwice(); }

    void reportErrors(const std::string& where)
    {
        ErrorTally tally;
        collectErrors(output.captured, output.sceneOutput, tally);
        if (tally.glErrors == 0 && tally.debugMessages == 0)
            return;
        ++summary.glErrors;
        output.findings << "ERROR test " << test << " " << where << ": " << tally.glErrors << " OpenGL errors, "
                        << tally.debugMessages << " debug messages: " << tally.first << "\n";
    }

    static std::string stepKey(std::size_t step) { return "step " + std::to_string(step + 1); }

    std::string stepText(const KeySequence& sequence, std::size_t step) const
    {
        return "keys " + sequence.name + ", step " + std::to_string(step + 1) + " '" + keyName(sequence.steps[step])
               + "'";
    }

    // "test 2 keys walk, step 3 'x' after F10 n*29"
    std::string stepWhere(const KeySequence& sequence, std::size_t step) const
    {
        std::vector<BenchKey> before = sequence.setup;
        before.insert(before.end(), sequence.steps.begin(), sequence.steps.begin() + static_cast<std::ptrdiff_t>(step));
        return "test " + std::to_string(test) + " " + stepText(sequence, step) + " after "
               + (before.empty() ? "no keys" : keysText(before));
    }

    std::string imageStem(const KeySequence& sequence, std::size_t step) const
    {
        return options.outputDirectory + "/test" + std::to_string(test) + "-keys-" + fileNamePart(sequence.name)
               + "-step" + std::to_string(step + 1);
    }

    // Each step's frames, all methods drawn. A step without a majority is
    // shown where a run of them starts, the rest of the run counted.
    std::vector<StepVerdict> judgeSteps(const KeySequence& sequence)
    {
        std::map<std::string, std::vector<KeptFrame>> bySteps;
        for (const KeptFrame& frame : kept.frames())
            bySteps[frame.settings].push_back(frame);
        std::vector<StepVerdict> verdicts;
        bool inRun = false;
        int later = 0;
        for (std::size_t step = 0; step < sequence.steps.size(); ++step) {
            const std::vector<KeptFrame>& frames = bySteps[stepKey(step)];
            const std::optional<SettingsPictures> pictures = settingsPictures(kept, frames, methodAgreementLevels(test));
            if (!pictures || frames.empty())
                throw std::runtime_error("cannot read the frames of test " + std::to_string(test) + " "
                                         + stepText(sequence, step) + " back");
            summary.comparisons += static_cast<int>(frames.size() - 1);
            StepVerdict verdict;
            verdict.agreement = judgeMethods(pictures->picture);
            verdict.methods = pictures->methods;
            const MethodAgreement& agreement = verdict.agreement;
            if (agreement.majority) {
                const std::size_t first = agreement.groups[*agreement.majority].front();
                verdict.majorityFrame = frames[first];
                for (std::size_t method : agreement.groups[*agreement.majority])
                    verdict.majorityNames.push_back(verdict.methods[method]);
            }
            const bool noMajority = !agreement.allAgree() && !agreement.majority;
            if (noMajority) {
                summary.mismatches += static_cast<int>(agreement.mismatches());
                ++summary.withoutMajority;
                if (inRun)
                    ++later;
                else
                    judgeSettings(stepWhere(sequence, step), imageStem(sequence, step), *pictures, width, height,
                                  output.findings);
            }
            inRun = noMajority;
            verdicts.push_back(std::move(verdict));
        }
        if (later > 0)
            output.findings << "  no majority at " << later << " later steps of this sequence (not shown)\n";
        return verdicts;
    }

    // Without verdicts, keeps the method's frame after each step; with
    // them, draws the sequence again and judges each step that has a
    // majority against the majority's frame.
    void runUnder(const KeySequence& sequence, const KeyMethod& method, const std::vector<StepVerdict>* verdicts)
    {
        const bool again = verdicts != nullptr;
        // Drawn the first time, the errors are counted then.
        const auto errors = [&](const std::string& where) {
            if (again) {
                ErrorTally ignored;
                collectErrors(output.captured, output.sceneOutput, ignored);
            } else {
                reportErrors(where);
            }
        };
        const std::string where = "keys " + sequence.name;
        openScene();
        if (!again)
            injectFault(output.child, keyRunName(method, sequence));
        press(*s.scene, method.key);
        for (const BenchKey& key : sequence.setup)
            press(*s.scene, key);
        drawTwice(); // the method's list or buffers are built
        errors(where + ", before the first key, under " + method.name);
        // A difference goes on while the scene keeps what made it; only its
        // start is shown.
        bool differing = false;
        int later = 0;
        for (std::size_t step = 0; step < sequence.steps.size(); ++step) {
            showProgress(output.progress, "validate test " + std::to_string(test) + " " + where + " under "
                                              + method.name + (again ? ", drawn again: " : ": ")
                                              + std::to_string(step + 1) + "/" + std::to_string(sequence.steps.size()));
            press(*s.scene, sequence.steps[step]);
            drawTwice();
            output.childProgress.heartbeat();
            errors(stepText(sequence, step) + " under " + method.name);
            if (hooks.alterKeyStepFrame)
                hooks.alterKeyStepFrame({test, sequence.name, static_cast<int>(step + 1), method.name}, frame);
            if (!again) {
                kept.keep(stepKey(step), method.name, method.name, frame);
                continue;
            }
            const StepVerdict& verdict = (*verdicts)[step];
            if (!verdict.majorityFrame)
                continue; // without a majority the step was judged as a whole
            const std::optional<std::vector<std::uint8_t>> majority = kept.picture(*verdict.majorityFrame);
            if (!majority)
                throw std::runtime_error("cannot read the majority's frame of test " + std::to_string(test) + " "
                                         + stepText(sequence, step) + " back");
            const ImageDifference difference = compareImages(*majority, frame, width, height, 4);
            if (difference.maxChannelDifference <= methodAgreementLevels(test)) {
                differing = false;
                continue;
            }
            ++summary.mismatches;
            if (differing) {
                ++later;
                continue;
            }
            output.findings << "MISMATCH " << stepWhere(sequence, step) << ": "
                            << oddOneText(method.name, verdict.majorityNames, verdict.methods.size()) << ", "
                            << differenceText(difference);
            const std::vector<std::uint8_t> differs = frame;
            // A rebuild tells a state the list or buffers kept from the key's
            // own fault, and lets the next key be judged on its own.
            differing = true;
            if (s.composition != nullptr) {
                s.composition->settings.rebuildGeometry = true;
                drawTwice();
                errors(stepText(sequence, step) + " under " + method.name + ", rebuilt");
                differing = compareImages(*majority, frame, width, height, 4).maxChannelDifference
                            > methodAgreementLevels(test);
                output.findings << (differing ? "; rebuilt, it still differs" : "; rebuilt, it draws the same");
            }
            output.findings << "\n";
            writeMismatchImages(imageStem(sequence, step), verdict.majorityNames.front(), *majority, method.name,
                                differs, width, height, output.findings);
        }
        if (later > 0)
            output.findings << "  " << method.name << " still differs at " << later
                            << " later steps of this sequence (not shown)\n";
        closeScene(s);
        errors(where + ", at close, under " + method.name);
    }

    const int test;
    const int width;
    const int height;
    const BenchOptions& options;
    ValidationScene scene;
    SceneInWindow& s = scene.s;
    std::vector<std::uint8_t>& frame = scene.frame;
    const BenchHooks& hooks;
    const std::vector<const KnownDriverFault*>& driverFaults;
    const KeyRunOutput output;
    KeyValidationSummary& summary;
    KeptFrames kept;
};

} // namespace

KeyValidationSummary runKeyValidation(SceneHost& host, const BenchOptions& options, int width, int height,
                                      std::ostream& out, std::ostream& progress, SceneOutput& sceneOutput,
                                      const BenchHooks& hooks, const ValidationContext& context,
                                      const SweepChild* child)
{
    KeyValidationSummary summary;
    summary.seed = validationSeed(options);
    listenToDebugMessages();
    CapturedOutput captured;
    ChildProgress childProgress(child);
    std::ostream findings(&out == &std::cout ? captured.original() : out.rdbuf());
    if (child != nullptr)
        findings.setf(std::ios::unitbuf); // a child may die in the next unit
    if (child == nullptr)
        findings << keyValidationSeedLine(summary.seed) << "\n";
    const FramesDirectory framesDirectory(child);
    for (int test : options.tests) {
        KeySequenceRun run(host, test, width, height, options, hooks, context.driverFaults,
                           {captured, sceneOutput, findings, progress, childProgress, child}, summary,
                           framesDirectory.path);
        const KeyPlan plan = run.plan();
        // Each sequence under the methods --filter and --skip leave, when
        // there are two to compare.
        std::vector<std::pair<const KeySequence*, std::vector<KeyMethod>>> chosenRuns;
        int steps = 0;
        std::size_t methodCount = 0;
        for (const KeySequence& sequence : plan.sequences) {
            std::vector<KeyMethod> methods;
            for (const KeyMethod& method : keyMethods(test))
                if (chosen(keyRunName(method, sequence), options))
                    methods.push_back(method);
            if (methods.size() < 2)
                continue;
            steps += static_cast<int>(sequence.steps.size());
            methodCount = std::max(methodCount, methods.size());
            chosenRuns.emplace_back(&sequence, std::move(methods));
        }
        const std::size_t from = child != nullptr ? child->from : 0;
        if (from == 0)
            findings << "test " << test << ": " << steps << " key steps in " << chosenRuns.size() << " sequences under "
                     << methodCount << " methods; " << leftOutText(plan) << "\n";
        childProgress.line("count " + std::to_string(chosenRuns.size()));
        for (std::size_t position = from; position < chosenRuns.size(); ++position) {
            childProgress.line("begin " + std::to_string(position) + "\tkeys " + chosenRuns[position].first->name);
            const KeyValidationSummary before = summary;
            run.run(*chosenRuns[position].first, chosenRuns[position].second);
            summary.sequences.push_back({test, "keys " + chosenRuns[position].first->name,
                                         summary.steps - before.steps, summary.mismatches - before.mismatches,
                                         summary.glErrors - before.glErrors, ""});
            findings.flush();
            if (child != nullptr)
                writeChildResults(*child, validationStateJson({}, summary));
            childProgress.line("done " + std::to_string(position));
        }
    }
    endProgress(progress);
    stopListening();
    return summary;
}

std::uint32_t validationSeed(const BenchOptions& options)
{
    return options.seed ? static_cast<std::uint32_t>(*options.seed) : seedFromClock();
}

std::string keyValidationSeedLine(std::uint32_t seed)
{
    return "Key validation with seed " + std::to_string(seed) + " (--seed " + std::to_string(seed)
           + " repeats its walk)";
}
