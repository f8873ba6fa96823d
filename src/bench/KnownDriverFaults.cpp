/*
 * Finds and describes driver faults that spoil lines drawn after a geometry or tessellation stage.
 * knownDriverFaults holds a static table that pairs each fault's name and cause with a predicate
 * on the view, settings and capabilities, and with a probe. checkKnownDriverFaults runs and times
 * every probe, presentFaults keeps the faults found, and faultAffecting picks one whose predicate
 * matches a given state. The table is a function-local static, so the fault pointers these results
 * hold stay valid for the program's life.
 */
#include "bench/KnownDriverFaults.h"

#include "gpu/LineFaultDetector.h"

#include <chrono>

namespace {

// Either trigger alone shows the fault; both are probed, so that the report
// says which this driver has.
FaultDetection detectLineFault()
{
    FaultDetection detection;
    const struct {
        const char* name;
        LineFaultProbe probe;
    } triggers[] = {
        {"line smoothing", {true, false}},
        {"a gl_FrontFacing read", {false, true}},
    };
    for (const auto& trigger : triggers) {
        const LineFaultResult result = detectLinesAfterGeometryStageFault(trigger.probe);
        // If either probe cannot run, the result is not ran and not present, with that probe's
        // reason, and any detail the earlier trigger added is dropped.
        if (!result.ran) {
            detection.ran = false;
            detection.present = false;
            detection.detail = result.whyNot;
            return detection;
        }
        detection.ran = true;
        // Present is or-ed over the triggers, so one that shows the fault is enough, while the
        // detail joins both, as "with line smoothing, 3 of the probe's frames differ; with a
        // gl_FrontFacing read, 0 of the probe's frames differ".
        detection.present = detection.present || result.faultShown;
        detection.detail += std::string(detection.detail.empty() ? "" : "; ") + "with " + trigger.name + ", "
                            + std::to_string(result.differingFrames) + " of the probe's frames differ";
    }
    return detection;
}

} // namespace

bool drawsLinesAfterGeometryOrTessellationStage(const ViewSettings& view, const SceneSettings& settings,
                                                const SceneCapabilities& capabilities)
{
    // Lines come from wireframe or either outline; with fixed-pipeline lighting the result is
    // false even when a geometry or tessellation stage is active.
    const bool lines = view.wireframe || settings.useOutline || settings.useHighQualityOutline;
    const bool geometryStage = capabilities.geometryShaders && settings.currentGeometryShader != NO_USE;
    const bool shaderLighting = settings.currentLightingModel != FIXED_PIPELINE;
    return lines && shaderLighting && (geometryStage || tessellationActive(settings, capabilities));
}

const std::vector<KnownDriverFault>& knownDriverFaults()
{
    // Found in Mesa 22.3's draw module, which llvmpipe and zink share;
    // softpipe draws the same calls right.
    static const std::vector<KnownDriverFault> faults{
        {"lines after a geometry stage",
         "primitives drawn as lines after a geometry or tessellation stage come out wrong, and differ from frame to "
         "frame, when line smoothing is on or the fragment shader reads gl_FrontFacing",
         drawsLinesAfterGeometryOrTessellationStage, detectLineFault},
    };
    return faults;
}

std::vector<FaultCheck> checkKnownDriverFaults()
{
    std::vector<FaultCheck> checks;
    for (const KnownDriverFault& fault : knownDriverFaults()) {
        const auto start = std::chrono::steady_clock::now();
        FaultCheck check;
        check.fault = &fault;
        check.detection = fault.detect();
        // Steady clock, so the seconds cover this probe alone and cannot go backwards.
        check.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        checks.push_back(std::move(check));
    }
    return checks;
}

std::vector<const KnownDriverFault*> presentFaults(const std::vector<FaultCheck>& checks)
{
    std::vector<const KnownDriverFault*> present;
    for (const FaultCheck& check : checks)
        if (check.detection.present)
            present.push_back(check.fault);
    return present;
}

const KnownDriverFault* faultAffecting(const std::vector<const KnownDriverFault*>& faults, const ViewSettings& view,
                                       const SceneSettings& settings, const SceneCapabilities& capabilities)
{
    // The first fault in the list that affects the state wins; an empty list or no match gives
    // nullptr.
    for (const KnownDriverFault* fault : faults)
        if (fault->affects(view, settings, capabilities))
            return fault;
    return nullptr;
}

std::string driverFaultText(const KnownDriverFault& fault)
{
    return std::string("driver fault: ") + fault.name + " (" + fault.cause + ")";
}
