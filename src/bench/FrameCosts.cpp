/*
 * Measures what a combination's measured frames cost in CPU, GPU and driver work.
 * FrameCostMeter::begin discards the pending draw counts, sets the scene's probe to the GPU timer
 * when it is available, puts the tracing probe in front of it under --trace, and reads the CPU
 * clocks. After that, frameDrawn keeps each measured frame's CPU pass spans, end takes the probes
 * out of the scene, and record divides the clock and counter differences by the frame count and
 * averages the GPU timer's frames. Calls must come in that order: record does nothing unless begin
 * ran.
 */
#include "bench/FrameCosts.h"

#include "app/TestInterface.h"
#include "gpu/DrawCounters.h"
#include "measure/BenchReport.h"

#include <ctime>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

// The order in which passes are listed in gpuPassMs and in each traced frame, whatever their
// framePassIndex order.
constexpr FramePass passesInOrder[]
    = {FramePass::Environment, FramePass::Scene, FramePass::Outline, FramePass::MotionBlur, FramePass::Overlay};

// CPU, GPU and submission figures per measured frame.
// The GPU frames collected go to gpuFramesTaken too.
void recordFrameCosts(CombinationResult& result, const CpuClocks& start, const CpuClocks& end,
                      const std::vector<double>& times, GpuPassTimer& gpuTimer,
                      std::vector<GpuFrameTimes>& gpuFramesTaken)
{
    // Never zero here, because record returns early on empty times. Example: user CPU time rising
    // by 150 ms over 100 frames gives 1.5 ms per frame; end is the current reading minus the
    // excluded time.
    const double frames = static_cast<double>(times.size());
    result.cpuUserMsPerFrame = (end.userMs - start.userMs) / frames;
    result.cpuSystemMsPerFrame = (end.systemMs - start.systemMs) / frames;
    result.drawThreadMsPerFrame = (end.threadMs - start.threadMs) / frames;
    double wall = 0.0;
    for (double ms : times)
        wall += ms;
    result.wallMsPerFrame = wall / frames;
    // begin took and discarded the counts once, so these cover the frames since begin.
    const DrawCounts counts = takeDrawCounts();
    result.drawCallsPerFrame = static_cast<double>(counts.drawCalls) / frames;
    result.stateChangesPerFrame = static_cast<double>(counts.stateChanges) / frames;
    result.bytesUploadedPerFrame = static_cast<double>(counts.bytesUploaded) / frames;
    // Without a timer, only the reason is recorded; gpuFramesTaken stays empty, so addGpuTimes
    // later matches nothing.
    if (!gpuTimer.available()) {
        result.gpuTimeUnavailable = gpuTimer.unavailableReason();
        return;
    }
    // finish comes before takeFrames. The frames taken are copied out for the trace as well.
    gpuTimer.finish();
    const std::vector<GpuFrameTimes> gpuFrames = gpuTimer.takeFrames();
    gpuFramesTaken = gpuFrames;
    // A timer that is available but gave no frames is reported with a reason of its own.
    if (gpuFrames.empty()) {
        result.gpuTimeUnavailable = "no frame timed";
        return;
    }
    double total = 0.0;
    // Per pass: the summed milliseconds and the number of frames in which it was timed. A pass's
    // optional is empty in frames where it was not timed.
    std::array<double, framePassCount> passTotals{};
    std::array<int, framePassCount> passFrames{};
    for (const GpuFrameTimes& frame : gpuFrames) {
        total += frame.frameMilliseconds;
        for (std::size_t pass = 0; pass < framePassCount; ++pass)
            if (frame.passMilliseconds[pass]) {
                passTotals[pass] += *frame.passMilliseconds[pass];
                ++passFrames[pass];
            }
    }
    result.gpuMsPerFrame = total / static_cast<double>(gpuFrames.size());
    result.gpuPassMs.clear();
    // Per frame of the combination: a pass drawn in some frames only counts
    // its share.
    for (FramePass pass : passesInOrder) {
        const std::size_t i = framePassIndex(pass);
        // passFrames only decides whether a pass is listed at all. Its mean is still over every
        // GPU frame: a pass timed at 2 ms in 5 of 10 frames gives 10 / 10 = 1 ms.
        if (passFrames[i] > 0)
            result.gpuPassMs.emplace_back(framePassName(pass), passTotals[i] / static_cast<double>(gpuFrames.size()));
    }
}

// The GPU times of the traced frames, matched by their order from the
// first measured frame.
void addGpuTimes(CombinationTrace& trace, const std::vector<GpuFrameTimes>& gpuFrames)
{
    for (const GpuFrameTimes& gpu : gpuFrames) {
        // Offset from the first GPU frame taken, so frames 40, 41 and 42 fill trace frames 0, 1
        // and 2. The first frame past the traced ones ends the loop.
        const std::size_t i = static_cast<std::size_t>(gpu.frame - gpuFrames.front().frame);
        if (i >= trace.frames.size())
            break;
        trace.frames[i].gpuMs = gpu.frameMilliseconds;
        for (FramePass pass : passesInOrder)
            if (const std::optional<double> ms = gpu.pass(pass))
                trace.frames[i].gpuPassMs.emplace_back(framePassName(pass), *ms);
    }
}

} // namespace

CpuClocks readCpuClocks()
{
    // getrusage covers the whole process (user and system, every thread), while
    // CLOCK_THREAD_CPUTIME_ID covers only the calling thread. timeval holds microseconds (divided
    // by 1e3 for ms) and timespec holds nanoseconds (divided by 1e6).
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms
        = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    timespec thread{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
    return {ms(usage.ru_utime), ms(usage.ru_stime),
            static_cast<double>(thread.tv_sec) * 1e3 + static_cast<double>(thread.tv_nsec) / 1e6};
}

// Field by field. record uses it to take the excluded CPU time off the end reading.
CpuClocks operator-(const CpuClocks& a, const CpuClocks& b)
{
    return {a.userMs - b.userMs, a.systemMs - b.systemMs, a.threadMs - b.threadMs};
}

// The steady clock's epoch is arbitrary, so only differences and orderings of these values mean
// anything.
double steadyMicroseconds(Clock::time_point t)
{
    return std::chrono::duration<double, std::micro>(t.time_since_epoch()).count();
}

void TracingProbe::beginFrame()
{
    // Cleared at each frame start, so passes holds only the current frame's spans.
    passes.clear();
    if (inner != nullptr)
        inner->beginFrame();
}

void TracingProbe::beginPass(FramePass pass)
{
    // The inner probe runs before the start is stamped, and in endPass after the end is read, so
    // the GPU timer's own calls stay outside the CPU span.
    if (inner != nullptr)
        inner->beginPass(pass);
    begun[framePassIndex(pass)] = Clock::now();
}

void TracingProbe::endPass(FramePass pass)
{
    // Each span holds its name, its start in µs and its length in µs.
    const double start = steadyMicroseconds(begun[framePassIndex(pass)]);
    passes.push_back({framePassName(pass), start, steadyMicroseconds(Clock::now()) - start});
    if (inner != nullptr)
        inner->endPass(pass);
}

void TracingProbe::endFrame()
{
    if (inner != nullptr)
        inner->endFrame();
}

FrameCostMeter::FrameCostMeter(TestInterface& scene, GpuPassTimer& gpuTimer, bool tracing)
    : scene(scene)
    , gpuTimer(gpuTimer)
    , tracing(tracing)
{
}

void FrameCostMeter::begin()
{
    // The returned counts are thrown away, so recordFrameCosts counts only what follows.
    takeDrawCounts();
    scene.probe = gpuTimer.available() ? &gpuTimer : nullptr;
    // The tracing probe forwards to whatever probe was set, which may be none.
    if (tracing) {
        tracingProbe.inner = scene.probe;
        scene.probe = &tracingProbe;
    }
    // Read last, so the setup above is not charged to the frames.
    cpuStart = readCpuClocks();
}

void FrameCostMeter::frameDrawn(Clock::time_point frameStart, double wallMs, bool measured)
{
    // Only measured frames are traced, at most tracedFramesPerCombination of them. Their GPU
    // fields start empty and are filled by addGpuTimes in record.
    if (tracing && measured && trace.frames.size() < tracedFramesPerCombination)
        trace.frames.push_back({steadyMicroseconds(frameStart), wallMs, tracingProbe.passes, {}, {}});
    tracingProbe.passes.clear(); // a frame's own, even if a scene never begins one
}

void FrameCostMeter::end()
{
    // The scene must not keep pointing at the meter's tracingProbe, which dies with the meter.
    scene.probe = nullptr;
}

void FrameCostMeter::record(CombinationResult& result, const std::vector<double>& times, const CpuClocks& excluded)
{
    // No figures at all when begin never ran or no frame was timed.
    if (!cpuStart || times.empty())
        return;
    std::vector<GpuFrameTimes> gpuFrames;
    recordFrameCosts(result, *cpuStart, readCpuClocks() - excluded, times, gpuTimer, gpuFrames);
    if (tracing)
        addGpuTimes(trace, gpuFrames);
}
