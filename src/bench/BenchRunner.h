#pragma once
// The sweep and the validation: they create the scenes in the current
// window and context, change settings through the scenes' own key handlers
// and time or read back whole frames.

#include "bench/BenchCombinations.h"
#include "bench/BenchScene.h"
#include "bench/ChildProtocol.h"
#include "bench/ErrorTally.h"
#include "bench/KnownDriverFaults.h"
#include "bench/TerminalProgress.h"
#include "measure/BenchOptions.h"
#include "measure/BenchReport.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

class SceneHost;

// A frame of the key validation: after step (from 1) of a sequence.
struct KeyStepFrame {
    int test = 0;
    std::string sequence;
    int step = 0;
    std::string methodName;
};

struct BenchHooks {
    // Test seam: changes the read-back frame of a combination before the
    // validation compares it.
    std::function<void(const BenchCombination&, std::vector<std::uint8_t>& rgba)> alterValidationFrame;
    // The same for the frames of the key validation.
    std::function<void(const KeyStepFrame&, std::vector<std::uint8_t>& rgba)> alterKeyStepFrame;
    // Each validation frame as read back (after alterValidationFrame): what
    // a reference run writes for the driver under test to compare with.
    std::function<void(const BenchCombination&, const std::vector<std::uint8_t>& rgba)> validationFrame;
    // A frame a fault of ValidationContext::namedFaults spoils (drawn,
    // compared and written all the same): what a frames-out run lists, so
    // that frames of two runs are compared only where the driver draws
    // them the same each time.
    std::function<void(const BenchCombination&, const KnownDriverFault&)> spoiledFrame;
};

// The frames a reference driver drew, by combination.
struct ReferenceFrames {
    std::string driver; // as --reference named it
    std::string renderer; // as the reference reported it
    // "test N NAME" -> the raw RGBA file of that combination's frame.
    std::map<std::string, std::string> files;
    // "test N NAME" -> the fault of the reference's own that spoils it: not
    // drawn for comparison, and not blamed on the driver under test.
    std::map<std::string, std::string> spoiled;
    // The reference's own MISMATCH lines: its methods disagreed among
    // themselves, where it draws what the driver under test cannot.
    std::vector<std::string> mismatches;
};

// What the validation knows before it draws.
struct ValidationContext {
    // The faults this driver has: what they spoil is marked, not compared.
    std::vector<const KnownDriverFault*> driverFaults;
    // With --reference: every frame is compared with the reference's too.
    const ReferenceFrames* reference = nullptr;
    // Faults whose spoiled frames are only named to BenchHooks::spoiledFrame.
    std::vector<const KnownDriverFault*> namedFaults;
    // Combinations found too slow for this driver, as "test N NAME": the key
    // sequences stay out of their settings.
    std::vector<std::string> tooSlowCombinations;
};

// The outcome of a combination or key sequence whose child passed the hang
// limit while still drawing, and of the same settings under the later
// methods, which are not drawn: "not compared: too slow (no frame in 10 s,
// still drawing)", "not compared: too slow under USE_NO_CACHING_METHOD_1".
// The driver's limit, not a fault: reported, never a failure by itself.
constexpr const char* notComparedTooSlow = "not compared: too slow";
bool notComparedForSlowness(const std::string& outcome);

// The pictures written of a mismatch: two methods' frames, their
// difference per channel and the differing pixels in white on black.
struct MismatchImages {
    std::string firstMethod;
    std::string secondMethod;
    std::string firstFile;
    std::string secondFile;
    std::string differenceFile;
    std::string differingFile;
    bool written = false;
};

// One combination of a validation, for the JSON report.
struct ValidationRecord {
    int test = 0;
    std::string name;
    // "matches" (the majority's picture, or all agree), "mismatch",
    // "nothing to compare with" (the only method of its settings drawn),
    // "driver fault", "not compared" (a method that draws less), "not
    // compared: too slow ..." (notComparedTooSlow), or how its child process
    // ended ("crashed: SIGSEGV", "timed out").
    std::string outcome;
    std::string driverFault; // the fault's name, for "driver fault"
    // For "mismatch": pixels that differ from the majority's picture, or
    // without a majority from the first group's (the first group's own from
    // the second's).
    std::size_t differingPixels = 0;
    // For "mismatch": outside a majority (the odd one out), or false when
    // the settings' methods have no majority.
    bool oddOneOut = false;
    // For an odd one out: the methods of the majority.
    std::vector<std::string> majority;
    // With a reference: "agrees", "disagrees", "not in the reference",
    // "spoiled in the reference", "disagrees as this driver's fault spoils
    // it" or empty (not compared with it).
    std::string referenceOutcome;
    double referenceFailingFraction = 0.0;
    // For "mismatch", known to the parent that judged it (not in the
    // children's state): the method, the largest channel difference and the
    // pictures that show it.
    std::string method;
    int largestDifference = 0;
    MismatchImages images;
};

// Runs options.repeats interleaved sweeps of options.tests in a window of
// width x height and fills the combinations of report (the caller fills the
// description). A combination with a frame after its first over
// options.maxFrameSeconds is recorded as too slow and not drawn again.
// Progress lines go to progress.
void runSweep(SceneHost& host, const BenchOptions& options, int width, int height, BenchReport& report,
              std::ostream& progress, SceneOutput& sceneOutput, const BenchChild* child = nullptr);

// The methods of a settings are judged together: a picture more than half
// of them drew is right, and each method outside it is a mismatch (the odd
// one out). Without a majority the mismatches are the fewest methods that
// must be wrong: those outside one of the largest groups. A settings of n
// methods compared counts n - 1 comparisons.
struct ValidationSummary {
    int combinations = 0;
    int comparisons = 0;
    int mismatches = 0;
    // Settings whose methods disagree with no majority.
    int withoutMajority = 0;
    int glErrors = 0;
    // Combinations a fault of this driver spoils: reported, not compared.
    int driverFaultCombinations = 0;
    // With a reference.
    int referenceComparisons = 0;
    int referenceDisagreements = 0;
    std::vector<std::string> notInReference; // "test N NAME"
    std::vector<std::string> spoiledInReference; // "test N NAME: FAULT"
    // Combinations a fault of this driver spoils, compared with the
    // reference all the same; a disagreement there is the fault's.
    int spoiledHereComparisons = 0;
    int spoiledHereAgreements = 0;
    // Combinations whose child process crashed, hung or exited (isolated).
    int childFailures = 0;
    // Combinations not compared for their settings' slowness (isolated).
    int tooSlow = 0;
    std::vector<ValidationRecord> records;
    bool passed() const
    {
        return mismatches == 0 && glErrors == 0 && referenceDisagreements == 0 && childFailures == 0
               && combinations > 0;
    }
};

// Renders one frame per combination with the animation held still and
// judges all methods of equal settings together, and with a reference each frame
// with the reference's (a tolerant comparison; a disagreement is drawn
// again before it counts). Every finding goes to out, the images of a
// mismatch or disagreement to options.outputDirectory.
// As a child (child set), it draws the units from child->from on, keeps
// each compared frame in child->framesDirectory with its record "drawn",
// and writes its progress and results for the parent, which judges the
// settings (judgeKeptCombinations) after the test's last child.
ValidationSummary runValidation(SceneHost& host, const BenchOptions& options, int width, int height, std::ostream& out,
                                std::ostream& progress, SceneOutput& sceneOutput, const BenchHooks& hooks = {},
                                const ValidationContext& context = {}, const BenchChild* child = nullptr);

// One key sequence of the key validation, for the reports.
struct KeySequenceRecord {
    int test = 0;
    std::string name; // "keys walk", as its unit is named
    int steps = 0;
    int mismatches = 0;
    int glErrors = 0;
    // Empty when drawn to the end; else how its child ended ("timed out",
    // or notComparedTooSlow's text).
    std::string outcome;
};

struct KeyValidationSummary {
    std::uint32_t seed = 0;
    // Key steps, each drawn under every chosen method of its test.
    int steps = 0;
    // Counted per step as ValidationSummary counts per settings.
    int comparisons = 0;
    int mismatches = 0;
    int withoutMajority = 0; // steps whose methods disagree with no majority
    int glErrors = 0;
    // Key sequences whose child process crashed, hung or exited (isolated).
    int childFailures = 0;
    // Key sequences whose child was stopped while still drawing a step.
    int tooSlow = 0;
    std::vector<KeySequenceRecord> sequences;
};

// The validation after state changes: for each scene the key sequences of
// planSceneKeys (planCubeKeys for test 1), each pressed under every method
// in a scene of its own whose list or buffers are already built, the
// methods' frames after each key judged together. A method outside a
// step's majority draws the sequence again, its geometry rebuilt where it
// differs from the majority, to tell a kept state from the key's own fault. --filter and
// --skip choose among runs named like "USE_VBOS / keys walk". The seed is
// options.seed, or one from the clock; it is printed to out first.
// The sequences stay out of the states the context's driver faults spoil.
// As a child, each key sequence is a unit, and the seed line is the
// parent's to print.
KeyValidationSummary runKeyValidation(SceneHost& host, const BenchOptions& options, int width, int height,
                                      std::ostream& out, std::ostream& progress, SceneOutput& sceneOutput,
                                      const BenchHooks& hooks = {}, const ValidationContext& context = {},
                                      const BenchChild* child = nullptr);

// What runKeyValidation draws for the options: its key steps, and how many
// times a scene is opened or a step's frames drawn under a method (each
// within the hang limit). Opens each test's scene once to plan its keys;
// options.seed must be set.
struct KeyValidationExtent {
    int steps = 0;
    int draws = 0;
};
KeyValidationExtent keyValidationExtent(SceneHost& host, const BenchOptions& options, int width, int height,
                                        const ValidationContext& context);

// options.seed, or one from the clock.
std::uint32_t validationSeed(const BenchOptions& options);

// The key validation's first line: its seed, and how to repeat its walk.
std::string keyValidationSeedLine(std::uint32_t seed);
