/*
 * Runs the validation through child processes, with both the parent's side and the child's here.
 * For each test, runValidationPart writes each child's context files (driver fault names,
 * reference frames) and its left-out units before the child starts. It passes the part and a
 * shared frames directory through environment variables, appends the child's findings file to
 * findings, merges the child's JSON summaries, and records every unit whose child failed. For
 * combinations, once all of a test's children have ended, the frames they kept are judged
 * together. runValidationChild, on the child's side, reads those files back and runs the key or
 * combination validation, writing findings to the file the parent reads.
 */
#include "bench/IsolatedValidation.h"

#include "bench/ChildProtocol.h"
#include "bench/IsolatedSweep.h"
#include "bench/RestartingChildren.h"
#include "bench/KeptFrames.h"
#include "bench/KnownDriverFaults.h"
#include "bench/ValidationReport.h"
#include "platform/StopRequest.h"
#include "platform/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

// What a child must know that its arguments do not say: the driver's
// faults (by name) and the reference's frames.
void writeChildContext(const std::string& prefix, const ValidationContext& context)
{
    // Only names cross to the child, which maps them back onto knownDriverFaults.
    std::vector<std::string> faults;
    for (const KnownDriverFault* fault : context.driverFaults)
        faults.push_back(fault->name);
    writeFaultNames(prefix, faults);
    // Without a reference nothing is written, and the child's context.reference then stays null.
    if (context.reference != nullptr)
        writeReferenceFiles(prefix, {context.reference->driver, context.reference->renderer,
                                     context.reference->files, context.reference->spoiled});
}

ValidationContext readChildContext(const BenchChild& child, ReferenceFrames& reference)
{
    ValidationContext context;
    // A name that matches no known fault is dropped.
    for (const std::string& name : readFaultNames(child.resultsPrefix))
        for (const KnownDriverFault& fault : knownDriverFaults())
            if (name == fault.name)
                context.driverFaults.push_back(&fault);
    // reference is the caller's storage and context.reference points into it, so it must outlive
    // the returned context; runValidationChild keeps both local.
    std::optional<ReferenceFiles> files = readReferenceFiles(child.resultsPrefix);
    if (!files)
        return context;
    reference.driver = std::move(files->driver);
    reference.renderer = std::move(files->renderer);
    reference.files = std::move(files->files);
    reference.spoiled = std::move(files->spoiled);
    context.reference = &reference;
    return context;
}

std::vector<std::string> childArguments(const BenchOptions& options, int test, int width, int height)
{
    // The seed and walk length make every child walk the same key sequences. The frames and
    // findings go through the files and environment set up by the parent.
    std::vector<std::string> arguments{currentExecutablePath(),
                                       "--validate",
                                       "--test",
                                       std::to_string(test),
                                       "--size",
                                       std::to_string(width) + "x" + std::to_string(height),
                                       "--seed",
                                       std::to_string(validationSeed(options)),
                                       "--walk",
                                       std::to_string(options.walkLength),
                                       "--output-dir",
                                       options.outputDirectory};
    appendCombinationArguments(options, arguments);
    return arguments;
}

// Runs part ("combinations" or "keys") of each test in children, adding
// what they found to combinations or keys; a unit that ended its child is
// counted there too.
void runValidationPart(const BenchOptions& options, int width, int height, const ValidationContext& context,
                       const std::string& part, std::ostream& findings, std::ostream& progress,
                       ValidationSummary& combinations, KeyValidationSummary& keys)
{
    // The process id and the part in the name keep the combinations run and the keys run in
    // separate directories.
    const std::string directory = std::filesystem::temp_directory_path().string() + "/velmora-validate-"
                                  + std::to_string(getpid()) + "-" + part;
    for (int test : options.tests) {
        if (stopSignal() != 0)
            break;
        // One frames directory per test, shared by all of that test's children, so frames of one
        // settings drawn by different children end up together for judging.
        const std::string frames = directory + "/t" + std::to_string(test) + "-frames";
        std::filesystem::create_directories(frames);
        // Combinations too slow for the driver: their settings are not
        // drawn under the later methods (the sweep's rule), and the key
        // sequences stay out of them.
        std::vector<LeftOutUnit> tooSlow;
        const std::string testKey = "test " + std::to_string(test) + " ";
        // rfind at 0 is a prefix test, and the trailing space in testKey keeps "test 3 " from
        // matching "test 31 …". "test 3 foo" becomes the unit "foo".
        for (const std::string& key : context.tooSlowCombinations)
            if (key.rfind(testKey, 0) == 0)
                tooSlow.emplace_back(key.substr(testKey.size()), notComparedTooSlow);
        RestartingChildren run;
        run.arguments = childArguments(options, test, width, height);
        run.prefixStem = directory + "/t" + std::to_string(test);
        // The part and the frames directory go through the environment, not the arguments.
        run.environment = {{childPartVariable, part}, {childFramesVariable, frames}};
        run.idleSeconds = childIdleSeconds(options);
        run.startSeconds = childStartSeconds(options);
        run.beforeChild = [&](const std::string& prefix) {
            writeChildContext(prefix, context);
            // Both files are written again before each child, so a child sees units found too slow
            // by earlier children of the same test.
            writeLeftOutUnits(prefix, tooSlow);
        };
        run.begun = [&](std::size_t position, std::size_t count, const std::string& name) {
            showProgress(progress, "validate test " + std::to_string(test) + ": " + std::to_string(position + 1) + "/"
                                       + std::to_string(count) + " " + name);
        };
        run.afterChild = [&](const std::string& prefix) {
            // The findings are appended whether or not the JSON reads. A summary that fails to
            // read adds nothing to the counts.
            findings << readChildFile(prefix + ".findings") << std::flush;
            ValidationSummary childCombinations;
            KeyValidationSummary childKeys;
            std::string error;
            if (readValidationState(readChildFile(prefix + ".json"), childCombinations, childKeys, error)) {
                mergeValidationSummary(childCombinations, combinations);
                mergeKeyValidationSummary(childKeys, keys);
            }
        };
        run.failed = [&](const std::string& name, const std::string& status) {
            const std::string unit = name.empty() ? "(scene start)" : name;
            // Stopped while still drawing: a setting too slow for this
            // driver, reported and not compared, not a crash or a hang.
            const bool slow = !name.empty() && tooSlowStillDrawing(status);
            const std::string outcome
                = slow ? std::string(notComparedTooSlow) + " (" + status.substr(status.find(':') + 2) + ")" : status;
            findings << "test " << test << " " << unit << ": " << outcome;
            // A timeout names the idle limit and the option that sets it.
            if (status == "timed out")
                findings << " (nothing drawn for " << run.idleSeconds << " s; --hang-seconds sets the limit)";
            findings << "\n" << std::flush;
            // A failed key sequence is counted only in keys, as a sequence record with zero counts
            // and the outcome.
            if (part == "keys") {
                ++(slow ? keys.tooSlow : keys.childFailures);
                keys.sequences.push_back({test, unit, 0, 0, 0, outcome});
                return;
            }
            ++combinations.combinations;
            ++(slow ? combinations.tooSlow : combinations.childFailures);
            // Joins tooSlow, which beforeChild writes for every later child, so those children
            // skip this combination.
            if (slow)
                tooSlow.emplace_back(name, status);
            ValidationRecord record;
            record.test = test;
            record.name = unit;
            record.outcome = outcome;
            combinations.records.push_back(record);
        };
        // The returned count is unused: failures are already counted through failed.
        runRestartingChildren(run);
        // Every method of each settings is drawn now, however its children
        // ended; after a stop, those that were.
        if (part == "combinations")
            judgeKeptCombinations(KeptFrames(frames, static_cast<std::size_t>(width) * height * 4u), test, width,
                                  height, options.outputDirectory, combinations, findings);
    }
    endProgress(progress);
    // Removed once every test is done, after a stop too.
    std::filesystem::remove_all(directory);
}

} // namespace

ValidationSummary runIsolatedValidation(const BenchOptions& options, int width, int height,
                                        const ValidationContext& context, std::ostream& findings,
                                        std::ostream& progress)
{
    ValidationSummary summary;
    // A summary for the other part, which this run never fills and then drops.
    KeyValidationSummary none;
    runValidationPart(options, width, height, context, "combinations", findings, progress, summary, none);
    return summary;
}

KeyValidationSummary runIsolatedKeyValidation(const BenchOptions& options, int width, int height,
                                              const ValidationContext& context, std::ostream& findings,
                                              std::ostream& progress)
{
    ValidationSummary none;
    KeyValidationSummary summary;
    // Stored so the summary says which walk the children took.
    summary.seed = validationSeed(options);
    runValidationPart(options, width, height, context, "keys", findings, progress, none, summary);
    return summary;
}

int runValidationChild(SceneHost& host, const BenchOptions& options, int width, int height, const BenchChild& child)
{
    ReferenceFrames reference;
    ValidationContext context = readChildContext(child, reference);
    // A key child's left-out units are the combinations of its test found
    // too slow, whose settings its sequences stay out of.
    if (child.part == "keys" && !options.tests.empty())
        for (const LeftOutUnit& unit : child.leftOut)
            context.tooSlowCombinations.push_back("test " + std::to_string(options.tests.front()) + " " + unit.first);
    std::ofstream findings(child.resultsPrefix + ".findings", std::ios::app);
    // An ostream with no buffer discards whatever is written to it.
    std::ostream nowhere(nullptr); // the parent shows the progress
    SceneOutput sceneOutput;
    BenchHooks hooks;
    // Alters at most one frame per child: the first frame of a combination for which
    // frameAlterationPlanted holds. altered is the lambda's own state, kept across calls by
    // mutable.
    hooks.alterValidationFrame = [&child, altered = false](const BenchCombination& c,
                                                           std::vector<std::uint8_t>& rgba) mutable {
        if (!altered && frameAlterationPlanted(child, c.name)) {
            alterFrame(rgba);
            altered = true;
        }
    };
    // The key run gets empty hooks, so only combination frames can be altered.
    if (child.part == "keys")
        runKeyValidation(host, options, width, height, findings, nowhere, sceneOutput, {}, context, &child);
    else
        runValidation(host, options, width, height, findings, nowhere, sceneOutput, hooks, context, &child);
    // Always 0: the findings and summaries in the files carry the results, and crashes and hangs
    // are seen by the parent.
    return 0;
}
