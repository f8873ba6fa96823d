// The validation of the combinations: one frame each, the animation held,
// judged among the methods of equal settings and, with a reference, against
// the reference's frame.

#include "bench/BenchRunner.h"

#include "bench/CubeViews.h"
#include "bench/KeptFrames.h"
#include "bench/RestartingChildren.h"
#include "bench/UnitLoop.h"
#include "bench/ValidationReport.h"
#include "app/TestInterface.h"
#include "measure/ImageDifference.h"
#include "scenes/FrameComposition.h"
#include "scenes/SceneRegistry.h"

#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

namespace {

// Which methods of a test are compared with each other.
bool compared(const BenchCombination& c)
{
    return c.method < sceneRow(c.test).comparableMethods;
}

std::string percentText(double fraction)
{
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(2);
    text << fraction * 100.0 << " %";
    return text.str();
}

// Pixels this close to a face's diagonal are left out of a wireframe
// cube's comparison: a line one pixel wide, smoothed, and a pixel to spare.
constexpr double diagonalMargin = 2.0;

// The validation of one test: its scene, its kept frames, its findings.
class CombinationValidation {
public:
    CombinationValidation(SceneHost& host, int test, int width, int height, const BenchOptions& options,
                          const BenchHooks& hooks, const ValidationContext& context, ErrorWatch& errors,
                          UnitLoop& loop, std::ostream& findings, ValidationSummary& summary,
                          const std::string& framesDirectory)
        : test(test)
        , scene(host, width, height, options)
        , hooks(hooks)
        , context(context)
        , errors(errors)
        , loop(loop)
        , findings(findings)
        , summary(summary)
        , kept(framesDirectory, static_cast<std::size_t>(width) * height * 4u)
    {
    }

    void open()
    {
        scene.open(test, BenchScene::Purpose::Validation);
        loop.heartbeat();
    }

    // A fresh scene for every combination: a driver fault in one
    // combination must not spill into the pictures of the next.
    void reopen()
    {
        scene.close();
        open();
    }

    std::vector<BenchCombination> combinations() const
    {
        const SceneCapabilities capabilities
            = scene.composition() != nullptr ? scene.composition()->capabilities : SceneCapabilities{};
        return chosenCombinations(validationCombinations(test, capabilities), scene.options);
    }

    void collectOpeningErrors() { errors.collect(tally); }

    // One combination, drawn in the scene as it is.
    void validate(const BenchCombination& c)
    {
        ++summary.combinations;
        draw(c);
        std::vector<std::uint8_t> rangeFaces;
        if (scene.isCube() && c.method == DRAW_RANGE_ELEMENTS)
            rangeFaces = topAndBottomFaces(cubeViews[c.cubeView].wireframe);
        const KnownDriverFault* fault = faultHere(context.driverFaults);
        const KnownDriverFault* named = hooks.spoiledFrame ? faultHere(context.namedFaults) : nullptr;
        if (named != nullptr)
            hooks.spoiledFrame(c, *named);
        scene.leave(c);
        errors.collect(tally);
        if (tally.any()) {
            ++summary.glErrors;
            findings << "ERROR test " << test << " " << c.name << ": " << tally.glErrors << " OpenGL errors, "
                     << tally.debugMessages << " debug messages: " << tally.first << "\n";
            tally = ErrorTally{};
        }
        ValidationRecord result;
        result.test = test;
        result.name = c.name;
        if (hooks.alterValidationFrame)
            hooks.alterValidationFrame(c, scene.frame);
        // A spoiled frame too: a reference run lists it beside.
        if (hooks.validationFrame)
            hooks.validationFrame(c, scene.frame);
        if (fault != nullptr) {
            ++summary.driverFaultCombinations;
            result.outcome = "driver fault";
            result.driverFault = fault->name;
            findings << "test " << test << " " << c.name << ": " << driverFaultText(*fault) << "\n";
            if (context.reference != nullptr)
                compareWithReference(c, true, result);
            return record(result);
        }
        if (context.reference != nullptr)
            compareWithReference(c, false, result);
        if (!rangeFaces.empty()) {
            judgeRangeFaces(c, rangeFaces, result);
            return record(result);
        }
        if (!compared(c)) {
            result.outcome = "not compared";
            return record(result);
        }
        kept.keep(c.settingsName.empty() ? "cube" : c.settingsName, c.methodName, c.name, scene.frame);
        result.outcome = drawnOutcome;
        record(result);
    }

    // The errors of closing, which no combination owns; whether there were.
    bool close()
    {
        scene.close();
        ErrorTally closing;
        errors.collect(closing);
        if (closing.glErrors == 0)
            return false;
        ++summary.glErrors;
        findings << "ERROR test " << test << " at close: " << closing.first << "\n";
        return true;
    }

    // Every method drawn: the settings judged together.
    void judge()
    {
        judgeKeptCombinations(kept, test, scene.width, scene.height, scene.options.outputDirectory, summary,
                              findings);
        kept.clear();
    }

private:
    // Draws the combination in the scene as it is, and reads it back.
    void draw(const BenchCombination& c)
    {
        scene.enter(c);
        if (!scene.reached(c)) {
            ++tally.glErrors;
            tally.first = "the scene refused the keys of this combination";
        }
        scene.drawTwice();
        // As lines, a quad and its two triangles differ by the diagonal:
        // that is left out of every path's picture alike.
        if (scene.isCube() && cubeViews[c.cubeView].wireframe)
            blankNearSegments(scene.frame, scene.width, scene.height, 4, cubeFaceDiagonals(scene.scene()),
                              diagonalMargin, scene.backgroundLevel());
        loop.heartbeat();
    }

    const KnownDriverFault* faultHere(const std::vector<const KnownDriverFault*>& faults) const
    {
        const FrameComposition* composition = scene.composition();
        if (composition == nullptr)
            return nullptr;
        return faultAffecting(faults, scene.scene(), composition->settings, composition->capabilities);
    }

    void record(ValidationRecord r) { summary.records.push_back(std::move(r)); }

    // The cube's top and bottom faces drawn by the validation itself, as
    // glDrawRangeElements is meant to draw them, read back like a frame.
    std::vector<std::uint8_t> topAndBottomFaces(bool wireframe)
    {
        drawTopAndBottomFaces(scene.scene(), wireframe);
        std::vector<std::uint8_t> faces = scene.readFrame();
        if (wireframe)
            blankNearSegments(faces, scene.width, scene.height, 4, cubeFaceDiagonals(scene.scene()), diagonalMargin,
                              scene.backgroundLevel());
        return faces;
    }

    // glDrawRangeElements draws two faces by design, so no other path draws
    // its picture: it is judged against those faces drawn on their own, to
    // the level the cube's paths are held to among themselves.
    void judgeRangeFaces(const BenchCombination& c, const std::vector<std::uint8_t>& faces, ValidationRecord& result)
    {
        ++summary.comparisons;
        const ImageDifference difference = compareImages(faces, scene.frame, scene.width, scene.height, 4);
        if (difference.maxChannelDifference <= methodAgreementLevels(c.test)) {
            result.outcome = "matches";
            return;
        }
        ++summary.mismatches;
        result.outcome = "mismatch";
        result.differingPixels = difference.differingPixels;
        findings << "MISMATCH test " << c.test << " " << c.name
                 << ": differs from the top and bottom faces drawn on their own, " << differenceText(difference)
                 << "\n";
        writeMismatchImages(imageStemFor(scene.options.outputDirectory, c.test, c.name), "two-faces", faces,
                            c.methodName, scene.frame, scene.width, scene.height, findings);
    }

    // The frame just drawn against the reference's. A disagreement is drawn
    // again in a fresh scene before it counts: a faulty driver need not draw
    // the same wrong picture twice. A frame a fault of this driver spoils
    // (spoiledHere) is compared once, and a disagreement is the fault's; one
    // a fault of the reference's spoils is not compared at all.
    void compareWithReference(const BenchCombination& c, bool spoiledHere, ValidationRecord& result)
    {
        const ReferenceFrames& reference = *context.reference;
        const std::string key = "test " + std::to_string(c.test) + " " + c.name;
        if (const auto spoiled = reference.spoiled.find(key); spoiled != reference.spoiled.end()) {
            summary.spoiledInReference.push_back(key + ": " + spoiled->second);
            result.referenceOutcome = "spoiled in the reference";
            findings << key << ": not compared, a fault of " << reference.driver
                     << " spoils it there: " << spoiled->second << "\n";
            return;
        }
        const auto file = reference.files.find(key);
        if (file == reference.files.end()) {
            summary.notInReference.push_back(key);
            result.referenceOutcome = "not in the reference";
            return;
        }
        const std::size_t bytes = static_cast<std::size_t>(scene.width) * static_cast<std::size_t>(scene.height) * 4u;
        const std::optional<std::vector<std::uint8_t>> expected = readRawFrame(file->second, bytes);
        if (!expected) {
            ++summary.referenceDisagreements;
            result.referenceOutcome = "disagrees";
            findings << "REFERENCE " << key << ": cannot read the reference's frame " << file->second << "\n";
            return;
        }
        ImageTolerance tolerance = referenceTolerance(c);
        tolerance.backgroundLevel = scene.backgroundLevel();
        ToleranceResult compared
            = compareImagesTolerant(scene.frame, *expected, scene.width, scene.height, 4, tolerance);
        if (spoiledHere) {
            ++summary.spoiledHereComparisons;
            result.referenceFailingFraction = compared.failingFraction;
            result.referenceOutcome = compared.passes ? "agrees" : "disagrees as this driver's fault spoils it";
            summary.spoiledHereAgreements += compared.passes ? 1 : 0;
            return;
        }
        ++summary.referenceComparisons;
        if (!compared.passes) {
            reopen();
            draw(c);
            scene.leave(c);
            compared = compareImagesTolerant(scene.frame, *expected, scene.width, scene.height, 4, tolerance);
        }
        result.referenceFailingFraction = compared.failingFraction;
        if (compared.passes) {
            result.referenceOutcome = "agrees";
            return;
        }
        ++summary.referenceDisagreements;
        result.referenceOutcome = "disagrees";
        findings << "DISAGREES " << key << ": " << compared.failingPixels << " of the " << compared.consideredPixels
                 << " pixels drawn (" << percentText(compared.failingFraction) << ") differ from " << reference.driver
                 << " by more than " << tolerance.levels << " levels within " << tolerance.radius
                 << " pixel, twice; allowed " << percentText(tolerance.maxFailingFraction) << "\n";
        writeMismatchImages(imageStemFor(scene.options.outputDirectory, c.test, c.name), fileNamePart(reference.driver),
                            *expected, "driver", scene.frame, scene.width, scene.height, findings);
    }

    const int test;
    BenchScene scene;
    const BenchHooks& hooks;
    const ValidationContext& context;
    ErrorWatch& errors;
    UnitLoop& loop;
    std::ostream& findings;
    ValidationSummary& summary;
    // Every compared method's frame, until the settings' methods are
    // judged together: by this run at the end of the test, or by the
    // parent of a child after the test's last child.
    KeptFrames kept;
    ErrorTally tally;
};

} // namespace

ValidationSummary runValidation(SceneHost& host, const BenchOptions& options, int width, int height, std::ostream& out,
                                std::ostream& progress, SceneOutput& sceneOutput, const BenchHooks& hooks,
                                const ValidationContext& context, const BenchChild* child)
{
    ValidationSummary summary;
    ErrorWatch errors(sceneOutput);
    UnitLoop loop(child);
    // Findings go where the caller wants them even while std::cout is collected.
    std::ostream findings(&out == &std::cout ? errors.original() : out.rdbuf());
    if (child != nullptr)
        findings.setf(std::ios::unitbuf); // a child may die in the next unit
    const FramesDirectory framesDirectory(child);
    for (int test : options.tests) {
        CombinationValidation validation(host, test, width, height, options, hooks, context, errors, loop, findings,
                                         summary, framesDirectory.path);
        validation.open();
        validation.collectOpeningErrors();
        const std::vector<BenchCombination> combinations = validation.combinations();
        std::vector<std::string> names;
        for (const BenchCombination& c : combinations)
            names.push_back(c.name);
        // Settings that were too slow for the driver under an earlier
        // method, by the method: a frame that outlasts the hang limit is the
        // settings' work, so they are drawn once, not under every method.
        std::map<std::string, std::string> slowSettings;
        if (child != nullptr)
            for (const auto& [name, status] : child->leftOut)
                for (const BenchCombination& c : combinations)
                    if (c.name == name && !c.settingsName.empty() && tooSlowStillDrawing(status))
                        slowSettings.emplace(c.settingsName, c.methodName);
        bool fresh = true;
        UnitSteps steps;
        steps.treatment = [&](std::size_t position) {
            return slowSettings.count(combinations[position].settingsName) != 0 ? UnitTreatment::Record
                                                                                : UnitTreatment::Draw;
        };
        steps.results = [&] { return validationStateJson(summary, {}); };
        steps.work = [&](std::size_t position, UnitTreatment treatment) {
            const BenchCombination& c = combinations[position];
            if (treatment == UnitTreatment::Record) {
                ValidationRecord record;
                record.test = test;
                record.name = c.name;
                record.outcome = std::string(notComparedTooSlow) + " under " + slowSettings.at(c.settingsName);
                ++summary.combinations;
                ++summary.tooSlow;
                findings << "test " << test << " " << c.name << ": " << record.outcome << "\n";
                summary.records.push_back(std::move(record));
                return;
            }
            if (!fresh)
                validation.reopen();
            fresh = false;
            showProgress(progress, "validate test " + std::to_string(test) + ": " + std::to_string(position + 1) + "/"
                                       + std::to_string(combinations.size()) + " " + c.name);
            validation.validate(c);
            findings.flush();
        };
        loop.run(names, steps);
        if (validation.close())
            loop.writeResults(validationStateJson(summary, {}));
        if (child == nullptr)
            validation.judge();
    }
    endProgress(progress);
    return summary;
}
