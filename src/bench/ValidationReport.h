#pragma once
// The JSON record of a validation: the driver, the faults its detectors
// found, every combination's outcome, the reference driver's verdict and the
// key validation's figures. Plain data, no OpenGL.

#include "bench/BenchRunner.h"

#include <string>

struct ValidationReport {
    std::string renderer;
    std::string version;
    std::vector<FaultCheck> faults;
    ValidationSummary combinations;
    // With --reference: its driver as named, the renderer it reported and
    // how its child run ended; empty without.
    std::string referenceDriver;
    std::string referenceRenderer;
    std::string referenceRun;
    double referenceSeconds = 0.0;
    KeyValidationSummary keys;
    bool passed = false;
};

std::string validationJsonText(const ValidationReport& report);
