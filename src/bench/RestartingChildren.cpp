/*
 * Drives the restartable run. Each pass starts child N with its own file prefix and the index of
 * its first unit, watches its progress file, and after it ends decides from the outcome and that
 * file whether to stop or to start another child at the unit after the one it died in. Per child,
 * the callbacks run in order: beforeChild, begun for each newly logged unit, afterChild, then
 * failed when the child did not finish. The remaining functions derive the idle and start limits
 * from the options and build the arguments that make a child choose and draw the same
 * combinations.
 */
#include "bench/RestartingChildren.h"

#include "bench/ChildProtocol.h"
#include "platform/ChildProcess.h"

#include <algorithm>
#include <sstream>

int runRestartingChildren(const RestartingChildren& run)
{
    int failures = 0;
    // Index of the first unit the next child must do: 0 at first, then one past each unit a child
    // died in.
    std::size_t from = 0;
    for (int number = 1;; ++number) {
        const std::string prefix = run.prefixStem + "-c" + std::to_string(number);
        if (run.beforeChild)
            run.beforeChild(prefix);
        // How many begun entries have already gone to begun; onPoll rereads the whole progress
        // file each time and reports only those past this count, so each unit is reported once.
        std::size_t reported = 0;
        ChildWatch watch;
        watch.progressFile = prefix + ".progress";
        watch.idleSeconds = run.idleSeconds;
        watch.startSeconds = run.startSeconds;
        watch.onPoll = [&] {
            const ChildProgressLog log = readChildProgress(readChildFile(watch.progressFile));
            for (; reported < log.begun.size(); ++reported)
                if (run.begun)
                    run.begun(log.begun[reported].first, log.count, log.begun[reported].second);
        };
        std::vector<std::pair<std::string, std::string>> environment = run.environment;
        environment.emplace_back(childPrefixVariable, prefix);
        environment.emplace_back(childFromVariable, std::to_string(from));
        const ChildOutcome ended = runChildProcess(run.arguments, environment, prefix + ".out", 0.0, &watch);
        // A last poll after the child ends catches units logged after the watcher's final poll.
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
        // Example: with a 10 s idle limit and the child still busy, the status is the too slow
        // text; timed out and idle gives timed out; otherwise the crash or exit is described.
        const std::string status = slow             ? tooSlowStillDrawingText(ended.idleLimitSeconds)
                                   : ended.timedOut ? "timed out"
                                                    : describeChildOutcome(ended);
        const ChildProgressLog log = readChildProgress(readChildFile(prefix + ".progress"));
        if (!log.unfinished) {
            // Ended between units (or before the first): a fault of its own
            // set-up; nothing more to learn here.
            if (run.failed)
                run.failed("", status);
            return failures;
        }
        if (run.failed)
            run.failed(log.unfinishedName, status);
        // Example: a child that died in unit 4 of 10 is followed by one starting at 5; one that
        // died in unit 9 makes from 10, and the run ends with nothing left.
        from = *log.unfinished + 1;
        if (from >= log.count)
            return failures;
    }
}

double childIdleSeconds(const BenchOptions& options)
{
    // Example: without --hang-seconds, a 3 s frame limit gives max(10, 15) = 15 s, and a 1 s limit
    // gives the 10 s floor.
    return options.hangSeconds > 0 ? options.hangSeconds : std::max(10.0, 5.0 * options.maxFrameSeconds);
}

double childStartSeconds(const BenchOptions& options)
{
    // Never under two minutes, and never under the idle limit.
    return std::max(120.0, childIdleSeconds(options));
}

std::string tooSlowStillDrawingText(double idleSeconds)
{
    std::ostringstream text;
    text << "too slow: no frame in " << idleSeconds << " s, still drawing";
    return text.str();
}

bool tooSlowStillDrawing(const std::string& status)
{
    // Matched by its prefix, since the number of seconds varies.
    return status.rfind("too slow: no frame in ", 0) == 0;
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
    // A flag alone, without a value.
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
