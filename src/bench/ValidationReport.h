#pragma once
// The JSON record of a validation: the driver, the faults its detectors
// found, the lighting probes' pixels, every combination's outcome, the reference driver's verdict and the
// key validation's figures. Plain data, no OpenGL.

#include "bench/BenchRunner.h"
#include "bench/LightingProbes.h"

#include <string>

struct ValidationReport {
    // As in the sweep's report: "x11", "xvfb", "egl surfaceless", ...
    std::string platform;
    std::string renderer;
    std::string version;
    std::vector<FaultCheck> faults;
    std::vector<LightingProbeResult> lightingProbes;
    ValidationSummary combinations;
    // With --reference: its driver as named, the renderer it reported and
    // how its child run ended; empty without.
    std::string referenceDriver;
    std::string referenceRenderer;
    std::string referenceRun;
    double referenceSeconds = 0.0;
    // The reference's own MISMATCH lines (its methods among themselves).
    std::vector<std::string> referenceMismatches;
    KeyValidationSummary keys;
    bool passed = false;
    // As in the sweep's report: why the run holds only part of its work.
    std::string partial;
};

std::string validationJsonText(const ValidationReport& report);

// What a validation child has found so far, for its parent: written whole
// after each unit, read back after the child ends.
std::string validationStateJson(const ValidationSummary& combinations, const KeyValidationSummary& keys);
// False (error says why) when text is not such a state.
bool readValidationState(const std::string& text, ValidationSummary& combinations, KeyValidationSummary& keys,
                         std::string& error);

// Adds a child's findings to those of the children before it.
void mergeValidationSummary(const ValidationSummary& child, ValidationSummary& into);
void mergeKeyValidationSummary(const KeyValidationSummary& child, KeyValidationSummary& into);
