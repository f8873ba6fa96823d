// The validation's command: the driver's known faults and the lighting
// probes, the reference's frames, then every combination and key sequence
// in child processes, each part's verdict, and the reports.

#include "bench/BenchCommands.h"

#include "bench/ChildProtocol.h"
#include "bench/IsolatedValidation.h"
#include "bench/JUnitReport.h"
#include "bench/LightingProbes.h"
#include "bench/ReferenceRun.h"
#include "bench/ReportPages.h"
#include "bench/RestartingChildren.h"
#include "bench/ValidationReport.h"
#include "app/SceneHost.h"
#include "measure/FrameBudget.h"
#include "scenes/FrameComposition.h"
#include "platform/StopRequest.h"

#include <GL/glew.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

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

// ", N not compared: too slow" (what: "", " key sequences") when settings
// were too slow for the driver.
std::string tooSlowText(int count, const char* what = "")
{
    return count > 0 ? ", " + std::to_string(count) + what + " " + notComparedTooSlow : "";
}

// How many combinations the validation draws on this driver.
int validationCombinationCount(SceneHost& host, const BenchOptions& options)
{
    const SceneCapabilities capabilities = currentSceneCapabilities(host.driver());
    int count = 0;
    for (int test : options.tests)
        count += static_cast<int>(chosenCombinations(validationCombinations(test, capabilities), options).size());
    return count;
}

// What the validation will draw, and a bound of its time as the sweep gives
// one: each combination opens a fresh scene and draws its frames, and each
// key step draws under every method, each at the hang limit at most (a
// child that takes longer is stopped), with no mismatch to draw again.
std::string validationStartLine(SceneHost& host, const BenchOptions& options, int width, int height,
                                const ValidationContext& context)
{
    const int combinations = validationCombinationCount(host, options);
    const KeyValidationExtent keys = keyValidationExtent(host, options, width, height, context);
    const double limit = childIdleSeconds(options);
    FrameBudget eachAtTheLimit;
    eachAtTheLimit.maxFrameSeconds = limit;
    eachAtTheLimit.warmupFrames = 0;
    eachAtTheLimit.measuredFrames = 1;
    const double bound = sweepTimeBound(2 * combinations + keys.draws, 1, eachAtTheLimit, limit);
    std::ostringstream line;
    line << "Validating " << combinations << " combinations and " << keys.steps
         << " key steps, each test's in child processes; at most " << minutesAndSecondsText(bound)
         << " with every scene and frame at the " << limit << " s limit, far less as a rule";
    return line.str();
}

} // namespace

int validateCommand(SceneHost& host, const BenchOptions& chosen, int width, int height)
{
    if (const std::optional<BenchChild> child = benchChildFromEnvironment())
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
    // The verdict lines, printed and kept for the page.
    std::vector<std::string> summaryLines;
    const auto verdictLine = [&](const std::string& line) {
        std::cout << line << std::endl;
        summaryLines.push_back(line);
    };
    const auto withPage = [&](int status) {
        if (!options.htmlDirectory.empty()
            && !writeValidationPage(options, report, summaryLines, width, height, status, std::cerr))
            return status == 0 ? 1 : status;
        return status;
    };
    std::cout << validationStartLine(host, options, width, height, context) << std::endl;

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
        return withPage(128 + stopSignal());
    };
    if (stopSignal() != 0)
        return stopped("while the reference drew");
    const ValidationSummary summary = runIsolatedValidation(options, width, height, context, std::cout, std::cerr);
    report.combinations = summary;
    if (stopSignal() != 0)
        return stopped("after " + std::to_string(summary.combinations) + " combinations");
    // What was too slow for the driver here, the key sequences stay out of.
    for (const ValidationRecord& record : summary.records)
        if (notComparedForSlowness(record.outcome))
            context.tooSlowCombinations.push_back("test " + std::to_string(record.test) + " " + record.name);
    const bool stillClean = summary.mismatches == 0 && summary.glErrors == 0 && summary.childFailures == 0;
    {
        std::ostringstream line;
        line << "Validation on " << report.renderer << " (" << report.version << "): " << summary.combinations
             << " combinations, " << summary.comparisons << " comparisons, " << summary.mismatches << " mismatches"
             << withoutMajorityText(summary.withoutMajority) << ", " << summary.driverFaultCombinations
             << " marked as driver faults, " << summary.glErrors << " with OpenGL errors"
             << childFailureText(summary.childFailures) << tooSlowText(summary.tooSlow) << ": "
             << verdict(stillClean, summary.combinations);
        verdictLine(line.str());
    }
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
        std::ostringstream line;
        line << "Reference " << options.reference << " (" << reference->renderer
             << "): " << summary.referenceComparisons << " compared, " << summary.referenceDisagreements
             << " disagreements, " << reference->mismatches.size() << " mismatches among its methods, "
             << summary.notInReference.size()
             << " not in the reference: " << verdict(referenceClean, summary.referenceComparisons);
        verdictLine(line.str());
        std::filesystem::remove_all(referenceDirectory);
    }
    std::cout << keyValidationSeedLine(validationSeed(options)) << std::endl;
    const KeyValidationSummary keys = runIsolatedKeyValidation(options, width, height, context, std::cout, std::cerr);
    report.keys = keys;
    if (stopSignal() != 0)
        return stopped("in the key sequences, after " + std::to_string(keys.steps) + " key steps");
    const bool keysClean = keys.mismatches == 0 && keys.glErrors == 0 && keys.childFailures == 0;
    {
        std::ostringstream line;
        line << "Key validation with seed " << keys.seed << ": " << keys.steps << " key steps, " << keys.comparisons
             << " comparisons, " << keys.mismatches << " mismatches" << withoutMajorityText(keys.withoutMajority)
             << ", " << keys.glErrors << " with OpenGL errors" << childFailureText(keys.childFailures)
             << tooSlowText(keys.tooSlow, " key sequences") << ": " << verdict(keysClean, keys.steps);
        verdictLine(line.str());
    }
    report.passed = stillClean && keysClean && referenceClean && referenceUsable && lightingClean
                    && summary.combinations + keys.steps > 0;
    if (!options.jsonFile.empty() && !writeWholeFile(options.jsonFile, validationJsonText(report))) {
        std::cerr << "velmora-bench: cannot write " << options.jsonFile << "\n";
        return withPage(1);
    }
    if (!options.junitFile.empty()
        && !writeWholeFile(options.junitFile, junitXmlText(validationJUnitSuites(summary, keys)))) {
        std::cerr << "velmora-bench: cannot write " << options.junitFile << "\n";
        return withPage(1);
    }
    return withPage(report.passed ? 0 : 1);
}

