// The key validation: key sequences pressed under every compared method,
// the methods' frames after each key judged together.

#include "bench/BenchRunner.h"

#include "bench/KeySequences.h"
#include "bench/KeptFrames.h"
#include "bench/UnitLoop.h"
#include "bench/ValidationReport.h"
#include "app/TestInterface.h"
#include "measure/ImageDifference.h"
#include "scenes/FrameComposition.h"
#include "scenes/SceneRegistry.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>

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
    if (plan.leftOutTooSlow > 0)
        text += ", " + std::to_string(plan.leftOutTooSlow) + " that lead to settings too slow for this driver";
    return text;
}

// A test's key sequences, worked out in a scene as the validation prepares it.
KeyPlan planKeysInScene(BenchScene& scene, int test, const BenchOptions& options, std::uint32_t seed,
                        const ValidationContext& context)
{
    scene.open(test, BenchScene::Purpose::Validation);
    const FrameComposition* composition = scene.composition();
    KeyPlan plan;
    if (composition == nullptr) {
        plan = planCubeKeys(options, seed);
    } else {
        KeyPlanScene planned{composition->kind,     composition->capabilities, scene.scene(),
                             composition->settings, context.driverFaults,      {}};
        for (const BenchCombination& c : validationCombinations(test, composition->capabilities))
            if (std::find(context.tooSlowCombinations.begin(), context.tooSlowCombinations.end(),
                          "test " + std::to_string(test) + " " + c.name)
                != context.tooSlowCombinations.end())
                planned.tooSlow.push_back(c);
        plan = planSceneKeys(planned, options, seed);
    }
    scene.close();
    return plan;
}

// A sequence with the methods --filter and --skip leave it.
struct ChosenKeyRun {
    const KeySequence* sequence = nullptr;
    std::vector<KeyMethod> methods;
};

// Each sequence under the methods --filter and --skip leave, when there are
// two to compare.
std::vector<ChosenKeyRun> chosenKeyRuns(int test, const KeyPlan& plan, const BenchOptions& options)
{
    std::vector<ChosenKeyRun> runs;
    for (const KeySequence& sequence : plan.sequences) {
        std::vector<KeyMethod> methods;
        for (const KeyMethod& method : keyMethods(test))
            if (chosenName(keyRunName(method, sequence), options))
                methods.push_back(method);
        if (methods.size() >= 2)
            runs.push_back({&sequence, std::move(methods)});
    }
    return runs;
}

// Where a key validation's output goes.
struct KeyRunOutput {
    ErrorWatch& errors;
    std::ostream& findings;
    std::ostream& progress;
    UnitLoop& loop;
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
                   const BenchHooks& hooks, const ValidationContext& context, const KeyRunOutput& output,
                   KeyValidationSummary& summary, const std::string& framesDirectory)
        : test(test)
        , width(width)
        , height(height)
        , options(options)
        , scene(host, width, height, options)
        , hooks(hooks)
        , context(context)
        , output(output)
        , summary(summary)
        , kept(framesDirectory, static_cast<std::size_t>(width) * height * 4u)
    {
    }

    // From a scene as the validation prepares it.
    KeyPlan plan()
    {
        const KeyPlan plan = planKeysInScene(scene, test, options, summary.seed, context);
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
    void openScene() { scene.open(test, BenchScene::Purpose::Validation); }
    void drawTwice() { scene.drawTwice(); }

    void reportErrors(const std::string& where)
    {
        ErrorTally tally;
        output.errors.collect(tally);
        if (!tally.any())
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
                output.errors.drop();
            } else {
                reportErrors(where);
            }
        };
        const std::string where = "keys " + sequence.name;
        openScene();
        if (!again)
            injectFault(output.loop.child, keyRunName(method, sequence));
        scene.press(method.key);
        for (const BenchKey& key : sequence.setup)
            scene.press(key);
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
            scene.press(sequence.steps[step]);
            drawTwice();
            output.loop.heartbeat();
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
            if (scene.composition() != nullptr) {
                scene.composition()->settings.rebuildGeometry = true;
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
        scene.close();
        errors(where + ", at close, under " + method.name);
    }

    const int test;
    const int width;
    const int height;
    const BenchOptions& options;
    BenchScene scene;
    std::vector<std::uint8_t>& frame = scene.frame;
    const BenchHooks& hooks;
    const ValidationContext& context;
    const KeyRunOutput output;
    KeyValidationSummary& summary;
    KeptFrames kept;
};

} // namespace

KeyValidationSummary runKeyValidation(SceneHost& host, const BenchOptions& options, int width, int height,
                                      std::ostream& out, std::ostream& progress, SceneOutput& sceneOutput,
                                      const BenchHooks& hooks, const ValidationContext& context,
                                      const BenchChild* child)
{
    KeyValidationSummary summary;
    summary.seed = validationSeed(options);
    ErrorWatch errors(sceneOutput);
    UnitLoop loop(child);
    std::ostream findings(&out == &std::cout ? errors.original() : out.rdbuf());
    if (child != nullptr)
        findings.setf(std::ios::unitbuf); // a child may die in the next unit
    if (child == nullptr)
        findings << keyValidationSeedLine(summary.seed) << "\n";
    const FramesDirectory framesDirectory(child);
    for (int test : options.tests) {
        KeySequenceRun run(host, test, width, height, options, hooks, context, {errors, findings, progress, loop},
                           summary, framesDirectory.path);
        const KeyPlan plan = run.plan();
        const std::vector<ChosenKeyRun> chosenRuns = chosenKeyRuns(test, plan, options);
        std::vector<std::string> names;
        int steps = 0;
        std::size_t methodCount = 0;
        for (const ChosenKeyRun& chosen : chosenRuns) {
            steps += static_cast<int>(chosen.sequence->steps.size());
            methodCount = std::max(methodCount, chosen.methods.size());
            names.push_back("keys " + chosen.sequence->name);
        }
        if (child == nullptr || child->from == 0)
            findings << "test " << test << ": " << steps << " key steps in " << chosenRuns.size() << " sequences under "
                     << methodCount << " methods; " << leftOutText(plan) << "\n";
        UnitSteps unitSteps;
        // A sequence's runs are named by method: the test seam's faults
        // are injected there.
        unitSteps.faultByUnitName = false;
        unitSteps.results = [&] { return validationStateJson({}, summary); };
        unitSteps.work = [&](std::size_t position, UnitTreatment) {
            const KeyValidationSummary before = summary;
            run.run(*chosenRuns[position].sequence, chosenRuns[position].methods);
            summary.sequences.push_back({test, names[position], summary.steps - before.steps,
                                         summary.mismatches - before.mismatches, summary.glErrors - before.glErrors,
                                         ""});
            findings.flush();
        };
        loop.run(names, unitSteps);
    }
    endProgress(progress);
    return summary;
}

KeyValidationExtent keyValidationExtent(SceneHost& host, const BenchOptions& options, int width, int height,
                                        const ValidationContext& context)
{
    KeyValidationExtent extent;
    SceneOutput sceneOutput;
    ErrorWatch errors(sceneOutput); // the scenes' own lines stay out of the output
    BenchScene scene(host, width, height, options);
    for (int test : options.tests)
        for (const ChosenKeyRun& chosen :
             chosenKeyRuns(test, planKeysInScene(scene, test, options, validationSeed(options), context), options)) {
            const int steps = static_cast<int>(chosen.sequence->steps.size());
            extent.steps += steps;
            // Under each method: its scene opened with the method's first
            // frames, then a frame pair per step.
            extent.draws += static_cast<int>(chosen.methods.size()) * (steps + 2);
        }
    errors.drop();
    return extent;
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
