#pragma once
// Faults of drivers that the validation has found, as data: each with a
// name, its cause in one sentence, the scene states it spoils (by setting,
// not by driver name) and a small draw that shows whether the driver at
// hand has it. The validation runs the detectors first and reports what a
// present fault spoils as that fault instead of as a mismatch of ours; on a
// driver without the fault those states are compared like any other.

#include "app/ViewSettings.h"
#include "scenes/SceneSettings.h"

#include <string>
#include <vector>

// Whether a scene state draws what a fault spoils.
using FaultAffects
    = bool (*)(const ViewSettings& view, const SceneSettings& settings, const SceneCapabilities& capabilities);

struct FaultDetection {
    // False when the detector could not draw here (the driver lacks what it
    // needs, and then it lacks what the fault spoils too); detail says why.
    bool ran = false;
    bool present = false;
    // What the detector saw, for the report.
    std::string detail;
};

struct KnownDriverFault {
    const char* name;
    const char* cause;
    FaultAffects affects;
    // Needs a current context; leaves its state as it found it.
    FaultDetection (*detect)();
};

// Every known fault.
const std::vector<KnownDriverFault>& knownDriverFaults();

// A fault and what its detector said on this driver.
struct FaultCheck {
    const KnownDriverFault* fault = nullptr;
    FaultDetection detection;
    double seconds = 0.0;
};

// Runs every detector on the current context.
std::vector<FaultCheck> checkKnownDriverFaults();

// The faults a check found present.
std::vector<const KnownDriverFault*> presentFaults(const std::vector<FaultCheck>& checks);

// The first of faults that spoils the state, or nullptr.
const KnownDriverFault* faultAffecting(const std::vector<const KnownDriverFault*>& faults, const ViewSettings& view,
                                       const SceneSettings& settings, const SceneCapabilities& capabilities);

// "driver fault: NAME (cause)", as the reports print it.
std::string driverFaultText(const KnownDriverFault& fault);

// The states the line fault spoils: primitives drawn as lines (wireframe,
// the stencil outline, the high-quality outline, and the outline Toon and
// Gooch bring) after a geometry stage or tessellation, with a shader
// lighting model.
bool drawsLinesAfterGeometryOrTessellationStage(const ViewSettings& view, const SceneSettings& settings,
                                                const SceneCapabilities& capabilities);
