#pragma once
// The sweep and the validation: they create the scenes in the current
// window and context, change settings through the scenes' own key handlers
// and time or read back whole frames.

#include "bench/BenchCombinations.h"
#include "measure/BenchOptions.h"
#include "measure/BenchReport.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// The scenes' own standard output (driver report, key messages, frame
// rate) is collected here while they run, so the bench's report stays
// readable; errors the scenes print are counted from it.
struct SceneOutput {
    std::string text;
};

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
};

// Runs options.repeats interleaved sweeps of options.tests in a window of
// width x height and fills the combinations of report (the caller fills the
// description). Progress lines go to progress.
void runSweep(const BenchOptions& options, int width, int height, BenchReport& report, std::ostream& progress,
              SceneOutput& sceneOutput);

struct ValidationSummary {
    int combinations = 0;
    int comparisons = 0;
    int mismatches = 0;
    int glErrors = 0;
    bool passed() const { return mismatches == 0 && glErrors == 0 && combinations > 0; }
};

// Renders one frame per combination with the animation held still and
// compares all methods of equal settings; every finding goes to out, the
// images of a mismatch to options.outputDirectory.
ValidationSummary runValidation(const BenchOptions& options, int width, int height, std::ostream& out,
                                std::ostream& progress, SceneOutput& sceneOutput, const BenchHooks& hooks = {});

struct KeyValidationSummary {
    std::uint32_t seed = 0;
    // Key steps, each drawn under every chosen method of its test.
    int steps = 0;
    int comparisons = 0;
    int mismatches = 0;
    int glErrors = 0;
};

// The validation after state changes: for each scene the key sequences of
// planSceneKeys (planCubeKeys for test 1), each pressed under every method
// in a scene of its own whose list or buffers are already built, with the
// frame after each key compared with the first method's. --filter and
// --skip choose among runs named like "USE_VBOS / keys walk". The seed is
// options.seed, or one from the clock; it is printed to out first.
KeyValidationSummary runKeyValidation(const BenchOptions& options, int width, int height, std::ostream& out,
                                      std::ostream& progress, SceneOutput& sceneOutput, const BenchHooks& hooks = {});

// Counts the lines a scene printed about OpenGL errors, and returns the
// first of them in first (unchanged when there is none).
int sceneErrorLines(const std::string& text, std::string& first);

// Safe file-name part from a combination name: letters, digits, '-' and
// '_' kept, runs of anything else become one '_'.
std::string fileNamePart(const std::string& name);
