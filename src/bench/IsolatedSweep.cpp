#include "bench/IsolatedSweep.h"

#include "platform/StopRequest.h"

#include "platform/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string clockText(double seconds)
{
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// The options a child needs to draw the same combinations in the same way.
std::vector<std::string> childArguments(const BenchOptions& options, int test, int width, int height)
{
    std::ostringstream duration;
    duration << options.durationSeconds;
    std::ostringstream maxFrame;
    maxFrame << options.maxFrameSeconds;
    std::vector<std::string> arguments{currentExecutablePath(),
                                       "--test",
                                       std::to_string(test),
                                       "--repeats",
                                       "1",
                                       "--size",
                                       std::to_string(width) + "x" + std::to_string(height),
                                       "--warmup",
                                       std::to_string(options.warmupFrames),
                                       "--frames",
                                       std::to_string(options.measuredFrames),
                                       "--max-frame-seconds",
                                       maxFrame.str()};
    if (options.durationSeconds > 0) {
        arguments.push_back("--duration");
        arguments.push_back(duration.str());
    }
    // The child writes its events beside its results, not to this file.
    if (!options.traceFile.empty()) {
        arguments.push_back("--trace");
        arguments.push_back(options.traceFile);
    }
    appendCombinationArguments(options, arguments);
    return arguments;
}

// What a child's progress file says: the combination it began last and
// had not finished.
struct ChildLog {
    std::size_t count = 0;
    std::optional<std::size_t> unfinished;
    std::string unfinishedName;
};

ChildLog readChildLog(const std::string& path)
{
    ChildLog log;
    std::istringstream lines(readChildFile(path));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("count ", 0) == 0) {
            log.count = static_cast<std::size_t>(std::strtoul(line.c_str() + 6, nullptr, 10));
        } else if (line.rfind("begin ", 0) == 0) {
            const std::size_t tab = line.find('\t');
            log.unfinished = static_cast<std::size_t>(std::strtoul(line.c_str() + 6, nullptr, 10));
            log.unfinishedName = tab == std::string::npos ? "" : line.substr(tab + 1);
        } else if (line.rfind("done ", 0) == 0) {
            log.unfinished.reset();
        }
    }
    return log;
}

CombinationResult& resultFor(BenchReport& report, int test, const std::string& name)
{
    for (CombinationResult& result : report.combinations)
        if (result.test == test && result.name == name)
            return result;
    CombinationResult result;
    result.test = test;
    result.name = name;
    report.combinations.push_back(result);
    return report.combinations.back();
}

} // namespace

std::string readChildFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double childIdleSeconds(const BenchOptions& options)
{
    return options.hangSeconds > 0 ? options.hangSeconds : std::max(10.0, 5.0 * options.maxFrameSeconds);
}

void appendCombinationArguments(const BenchOptions& options, std::vector<std::string>& arguments)
{
    const auto add = [&](const std::string& name, const std::string& value) {
        arguments.push_back(name);
        arguments.push_back(value);
    };
    if (!options.filter.empty())
        add("--filter", options.filter);
    for (const std::string& skip : options.skips)
        add("--skip", skip);
    if (options.lod)
        arguments.push_back("--lod");
    if (options.tessellationLevel > 0)
        add("--tessellation-level", std::to_string(options.tessellationLevel));
    if (options.slices > 0)
        add("--slices", std::to_string(options.slices));
    if (!options.modelFileName.empty())
        add("--model", options.modelFileName);
    // The parent has resolved its platform: a child draws on the same.
    if (options.platform != BenchPlatform::Auto)
        add("--platform", benchPlatformName(options.platform));
    if (options.device)
        add("--device", std::to_string(*options.device));
}

std::optional<SweepChild> sweepChildFromEnvironment()
{
    const char* prefix = std::getenv(sweepChildVariable);
    if (prefix == nullptr || *prefix == '\0')
        return std::nullopt;
    SweepChild child;
    child.resultsPrefix = prefix;
    if (const char* from = std::getenv(sweepChildFromVariable))
        child.from = static_cast<std::size_t>(std::strtoul(from, nullptr, 10));
    std::istringstream skips(readChildFile(child.resultsPrefix + ".skip"));
    for (std::string line; std::getline(skips, line);) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            child.leftOut.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    if (const char* fault = std::getenv(sweepFaultVariable))
        child.fault = fault;
    if (const char* part = std::getenv(childPartVariable); part != nullptr && *part != '\0')
        child.part = part;
    if (const char* frames = std::getenv(childFramesVariable))
        child.framesDirectory = frames;
    return child;
}

void mergeChildReport(const BenchReport& child, BenchReport& report)
{
    // Every child builds the programs again: the first child's figures stand.
    std::vector<int> testsKnown;
    for (const ProgramBuildTime& built : report.shaderBuilds)
        testsKnown.push_back(built.test);
    for (const ProgramBuildTime& built : child.shaderBuilds)
        if (std::find(testsKnown.begin(), testsKnown.end(), built.test) == testsKnown.end())
            report.shaderBuilds.push_back(built);
    for (const CombinationResult& done : child.combinations) {
        const bool known
            = std::any_of(report.combinations.begin(), report.combinations.end(),
                          [&](const CombinationResult& r) { return r.test == done.test && r.name == done.name; });
        if (!known) {
            report.combinations.push_back(done);
            continue;
        }
        mergeRepeats(resultFor(report, done.test, done.name), done);
    }
}

std::string tooSlowStillDrawingText(double idleSeconds)
{
    std::ostringstream text;
    text << "too slow: no frame in " << idleSeconds << " s, still drawing";
    return text.str();
}

int runRestartingChildren(const RestartingChildren& run)
{
    int failures = 0;
    std::size_t from = 0;
    for (int number = 1;; ++number) {
        const std::string prefix = run.prefixStem + "-c" + std::to_string(number);
        if (run.beforeChild)
            run.beforeChild(prefix);
        std::size_t seen = 0;
        ChildWatch watch;
        watch.progressFile = prefix + ".progress";
        watch.idleSeconds = run.idleSeconds;
        watch.startSeconds = run.startSeconds;
        watch.onPoll = [&] {
            std::istringstream lines(readChildFile(watch.progressFile));
            std::size_t begun = 0;
            std::size_t count = 0;
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("count ", 0) == 0)
                    count = static_cast<std::size_t>(std::strtoul(line.c_str() + 6, nullptr, 10));
                if (line.rfind("begin ", 0) != 0 || ++begun <= seen)
                    continue;
                const std::size_t tab = line.find('\t');
                if (run.begun && tab != std::string::npos)
                    run.begun(static_cast<std::size_t>(std::strtoul(line.c_str() + 6, nullptr, 10)), count,
                              line.substr(tab + 1));
            }
            seen = std::max(seen, begun);
        };
        std::vector<std::pair<std::string, std::string>> environment = run.environment;
        environment.emplace_back(sweepChildVariable, prefix);
        environment.emplace_back(sweepChildFromVariable, std::to_string(from));
        const ChildOutcome ended = runChildProcess(run.arguments, environment, prefix + ".out", 0.0, &watch);
        watch.onPoll();
        if (run.afterChild)
            run.afterChild(prefix);
        // Stopped from outside: what the child finished is kept, the unit it
        // was in is neither a failure nor drawn again.
        if ((ended.exited && ended.exitStatus == 0) || ended.interrupted)
            return failures;
        // A child that passed the idle limit while still computing is
        // drawing a slow frame, not hanging: reported, not a failure.
        const bool slow = ended.timedOut && ended.stillBusy;
        if (!slow)
            ++failures;
        const std::string status = slow             ? tooSlowStillDrawingText(ended.idleLimitSeconds)
                                   : ended.timedOut ? "timed out"
                                                    : describeChildOutcome(ended);
        const ChildLog log = readChildLog(prefix + ".progress");
        if (!log.unfinished) {
            // Ended between units (or before the first): a fault of its own
            // set-up; nothing more to learn here.
            if (run.failed)
                run.failed("", status);
            return failures;
        }
        if (run.failed)
            run.failed(log.unfinishedName, status);
        from = *log.unfinished + 1;
        if (from >= log.count)
            return failures;
    }
}

IsolatedSweepOutcome runIsolatedSweep(const BenchOptions& options, int width, int height, int combinationCount,
                                      BenchReport& report, std::ostream& progress)
{
    IsolatedSweepOutcome outcome;
    const std::string directory
        = std::filesystem::temp_directory_path().string() + "/velmora-sweep-" + std::to_string(getpid());
    std::filesystem::create_directories(directory);
    const auto start = Clock::now();
    const int total = combinationCount * options.repeats;
    int started = 0;
    outcome.total = total;
    for (int repeat = 1; repeat <= options.repeats && stopSignal() == 0; ++repeat) {
        for (int test : options.tests) {
            if (stopSignal() != 0)
                break;
            // Crashed, hung or too slow before: not drawn again.
            std::vector<std::pair<std::string, std::string>> leftOut;
            for (const CombinationResult& result : report.combinations)
                if (result.test == test && !result.status.empty())
                    leftOut.emplace_back(result.name, result.status);
            RestartingChildren run;
            run.arguments = childArguments(options, test, width, height);
            // The last repeat draws each combination's last measured frame.
            if (repeat == options.repeats && !options.screenshotsDirectory.empty())
                run.arguments.insert(run.arguments.end(), {"--screenshots", options.screenshotsDirectory});
            run.prefixStem = directory + "/r" + std::to_string(repeat) + "-t" + std::to_string(test);
            run.idleSeconds = childIdleSeconds(options);
            // Building the scene (the dragon's import) comes first.
            run.startSeconds = std::max(120.0, run.idleSeconds);
            run.beforeChild = [&](const std::string& prefix) {
                std::ofstream skip(prefix + ".skip");
                for (const auto& [name, status] : leftOut)
                    skip << name << "\t" << status << "\n";
            };
            // One progress line per combination a child begins.
            run.begun = [&](std::size_t, std::size_t, const std::string& name) {
                ++started;
                const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                const double left = started > 1 ? elapsed / (started - 1) * (total - started + 1) : 0.0;
                const std::string text = "[" + std::to_string(started) + "/" + std::to_string(total) + "] test "
                                         + std::to_string(test) + " " + name + ", " + clockText(elapsed) + " elapsed"
                                         + (started > 1 ? ", about " + clockText(left) + " left" : "");
                showProgress(progress, text);
            };
            run.afterChild = [&](const std::string& prefix) {
                std::string error;
                if (const std::optional<BenchReport> done = readReportJson(readChildFile(prefix + ".json"), error)) {
                    mergeChildReport(*done, report);
                } else if (readChildFile(prefix + ".progress").find("done ") != std::string::npos) {
                    // It finished a combination, so it wrote figures, and
                    // they are lost (a full disk, a file size limit): a
                    // failure, not an empty success. A child ended in its
                    // first combination has none to lose.
                    ++outcome.failures;
                    std::cerr << "velmora-bench: the figures of test " << test << " (repeat " << repeat
                              << ") are lost: " << error << std::endl;
                }
                std::istringstream events(readChildFile(prefix + ".trace"));
                for (std::string line; std::getline(events, line);)
                    outcome.traceEvents.push_back(line);
            };
            run.failed = [&](const std::string& name, const std::string& status) {
                resultFor(report, test, name.empty() ? "(scene start)" : name).status = status;
                if (!name.empty())
                    leftOut.emplace_back(name, status);
            };
            outcome.failures += runRestartingChildren(run);
        }
    }
    outcome.started = started;
    endProgress(progress);
    std::filesystem::remove_all(directory);
    return outcome;
}
