// The sweep: every chosen combination of each test timed in one scene per
// test and repeat, its settings entered through the scene's own keys.

#include "bench/BenchRunner.h"

#include "bench/FrameCosts.h"
#include "bench/PngWriter.h"
#include "bench/RestartingChildren.h"
#include "bench/Screenshots.h"
#include "bench/UnitLoop.h"
#include "app/SceneHost.h"
#include "app/TestInterface.h"
#include "measure/FrameBudget.h"
#include "scenes/FrameComposition.h"
#include "scenes/SceneRegistry.h"
#include "shaders/ShaderBuildTimes.h"

#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;

// Whether the frame just timed ends its combination as a measured frame:
// the one --screenshots keeps.
bool endsMeasured(const CombinationClock& clock, double seconds)
{
    CombinationClock after = clock;
    return clock.nextIsMeasured() && !after.record(seconds) && !after.tooSlowFrame();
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

// The combinations of one sweep, across tests and repeats: where each
// one's result is, and which are not drawn (again).
class SweepLedger {
public:
    SweepLedger(BenchReport& report, const BenchChild* child, const std::vector<int>& tests)
        : report(report)
    {
        if (child != nullptr)
            for (const auto& [name, status] : child->leftOut)
                for (int test : tests) {
                    leftOut.insert({test, name});
                    noteSlow(test, name, status);
                }
    }

    // Results by test and name, in the order of the first repeat.
    CombinationResult& result(const BenchCombination& c)
    {
        const auto key = std::make_pair(c.test, c.name);
        if (index.find(key) == index.end()) {
            index[key] = report.combinations.size();
            report.combinations.push_back(resultSkeleton(c));
        }
        return report.combinations[index[key]];
    }

    bool isLeftOut(const BenchCombination& c) const { return leftOut.count({c.test, c.name}) != 0; }
    void leaveOut(const BenchCombination& c) { leftOut.insert({c.test, c.name}); }

    // Why the combination's settings are not drawn, if they are not.
    std::optional<std::string> slowSettings(const BenchCombination& c) const
    {
        const auto slow = slowSettingsReasons.find({c.test, c.settingsName});
        if (slow == slowSettingsReasons.end())
            return std::nullopt;
        return slow->second;
    }

    // Settings whose frame outlasted the hang limit under one method are
    // not drawn under the others: a frame that long is the settings' own
    // work (the cartoon outline through a geometry stage takes a minute per
    // frame at full size on a software driver), whereas a merely too slow
    // frame may be the method's (immediate mode on a large model).
    void noteSlow(int test, const std::string& name, const std::string& status)
    {
        const std::size_t split = name.find(" / ");
        const bool stillDrawing = tooSlowStillDrawing(status);
        if ((status == "timed out" || stillDrawing) && split != std::string::npos)
            slowSettingsReasons.emplace(std::make_pair(test, name.substr(split + 3)),
                                        (stillDrawing ? "too slow" : status) + " under " + name.substr(0, split));
    }

private:
    BenchReport& report;
    std::map<std::pair<int, std::string>, std::size_t> index;
    std::set<std::pair<int, std::string>> leftOut;
    // By test and settings name, the reason.
    std::map<std::pair<int, std::string>, std::string> slowSettingsReasons;
};

} // namespace

void runSweep(SceneHost& host, const BenchOptions& options, int width, int height, BenchReport& report,
              std::ostream& progress, SceneOutput& sceneOutput, const BenchChild* child)
{
    ErrorWatch errors(sceneOutput);
    UnitLoop loop(child);
    const FrameBudget budget = frameBudgetOf(options);
    SweepLedger ledger(report, child, options.tests);
    // Only a child traces: its parent gathers the events.
    const bool tracing = child != nullptr && !options.traceFile.empty();
    for (int repeat = 1; repeat <= options.repeats; ++repeat) {
        for (int test : options.tests) {
            BenchScene s(host, width, height, options);
            s.open(test, BenchScene::Purpose::Sweep);
            Clock::time_point frameStart;
            double lastFrameMilliseconds = 0.0;
            // With --screenshots: set while a combination is measured. Its
            // last frame is read back after it is timed, and the CPU time
            // the reading takes is left out of the figures.
            const CombinationClock* shooting = nullptr;
            std::vector<std::uint8_t> screenshot;
            CpuClocks readingCost;
            s.scene().frameFinished = [&] {
                lastFrameMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
                if (shooting != nullptr && endsMeasured(*shooting, lastFrameMilliseconds / 1000.0)) {
                    const CpuClocks before = readCpuClocks();
                    screenshot = s.readScreenshot();
                    readingCost = readCpuClocks() - before;
                }
            };
            ErrorTally setUp;
            errors.collect(setUp);
            // The programs the scene built, once per test.
            for (const Velmora::ShaderBuildTime& built : Velmora::takeShaderBuildTimes())
                if (repeat == 1)
                    report.shaderBuilds.push_back(
                        {test, built.programName, built.compileMilliseconds, built.linkMilliseconds});
            GpuPassTimer gpuTimer;

            const SceneCapabilities capabilities
                = s.composition() != nullptr ? s.composition()->capabilities : SceneCapabilities{};
            const std::vector<BenchCombination> combinations
                = chosenCombinations(sweepCombinations(test, capabilities), options);
            std::vector<std::string> names;
            for (const BenchCombination& c : combinations)
                names.push_back(c.name);

            UnitSteps steps;
            steps.treatment = [&](std::size_t position) {
                const BenchCombination& c = combinations[position];
                return ledger.isLeftOut(c)         ? UnitTreatment::Skip
                       : ledger.slowSettings(c) ? UnitTreatment::Record
                                                  : UnitTreatment::Draw;
            };
            steps.results = [&] { return reportJsonText(report); };
            steps.work = [&](std::size_t position, UnitTreatment treatment) {
                const BenchCombination& c = combinations[position];
                CombinationResult& result = ledger.result(c);
                if (treatment == UnitTreatment::Record) {
                    result.status = "not drawn: " + *ledger.slowSettings(c);
                    ledger.leaveOut(c);
                    return;
                }
                showProgress(progress, "repeat " + std::to_string(repeat) + "/" + std::to_string(options.repeats)
                                           + ", test " + std::to_string(test) + ": " + std::to_string(position + 1)
                                           + "/" + std::to_string(combinations.size()) + " " + c.name);
                ErrorTally tally = setUp;
                setUp = ErrorTally{};

                s.enter(c);
                if (!s.reached(c)) {
                    ++tally.glErrors;
                    tally.first = "the scene refused the keys of this combination";
                }
                CombinationClock clock(budget);
                screenshot.clear();
                readingCost = {};
                if (!options.screenshotsDirectory.empty())
                    shooting = &clock;
                // The counters and clocks cover the measured frames only.
                FrameCostMeter costs(s.scene(), gpuTimer, tracing);
                costs.trace = {test, c.name, repeat, {}};
                for (bool more = true; more;) {
                    const bool measured = clock.nextIsMeasured();
                    if (measured && !costs.begun())
                        costs.begin();
                    frameStart = Clock::now();
                    s.scene().renderScene();
                    costs.frameDrawn(frameStart, lastFrameMilliseconds, measured);
                    more = clock.record(lastFrameMilliseconds / 1000.0);
                    host.pumpEvents(); // keep a window answering its server
                    loop.heartbeat();
                }
                costs.end();
                shooting = nullptr;
                std::vector<double> times;
                for (double seconds : clock.measuredSeconds())
                    times.push_back(seconds * 1000.0);
                result.firstFrameMs = clock.firstFrameSeconds() * 1000.0;
                costs.record(result, times, readingCost);
                if (tracing)
                    appendTraceEvents(*child, combinationTraceEvents(costs.trace));
                std::string shotError;
                if (!screenshot.empty()
                    && !writePng(screenshotPath(options.screenshotsDirectory, test, c.name), width, height, screenshot,
                                 shotError))
                    progress << "velmora-bench: " << shotError << std::endl;
                if (const std::optional<double> slowFrame = clock.tooSlowFrame()) {
                    result.status = tooSlowText(*slowFrame);
                    ledger.leaveOut(c);
                    ledger.noteSlow(test, c.name, result.status);
                }
                result.trianglesPerFrame = s.trianglesPerFrame(c);
                if (!times.empty())
                    result.repeatFrameMilliseconds.push_back(std::move(times));
                s.leave(c);
                errors.collect(tally);
                addErrors(result, tally);
            };
            loop.run(names, steps);
            s.close();
            errors.drop();
        }
    }
    endProgress(progress);
}
