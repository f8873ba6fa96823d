/*
 * Turns a combination's traced frames into Chrome trace events and assembles them into one trace
 * document. combinationTraceEvents gives one serialized event per line: the combination slice,
 * then for each frame its CPU slice, pass slices and counter, then its GPU slices when GPU time
 * was measured. traceDocumentText parses those lines back and drops any that are not whole objects
 * with an integer ts. It then shifts every time so the earliest is 0 and puts the process and
 * track names first.
 */
#include "measure/TraceEvents.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using nlohmann::json;

// Whole microseconds, each end rounded on its own: rounding keeps the order
// of the clock's readings, so slices that nest or touch still do, where
// fractions would drift apart by a rounding error once shifted to the
// earliest time.
long long wholeUs(double us)
{
    // Halfway values round away from zero: 10.5 µs becomes 11.
    return std::llround(us);
}

json slice(const std::string& name, const char* category, double startUs, double endUs, int track)
{
    // The duration comes from the two rounded ends, so 10.4 to 20.6 µs gives ts 10 and dur 11; it
    // is held at 0 or more.
    const long long start = wholeUs(startUs);
    return {{"name", name},
            {"cat", category},
            {"ph", "X"},
            {"ts", start},
            {"dur", std::max(0LL, wholeUs(endUs) - start)},
            {"pid", traceProcess},
            {"tid", track}};
}

json metadata(const char* kind, int track, const std::string& name)
{
    // ts is not read for metadata, but every event carries one.
    return {{"name", kind}, {"ph", "M"}, {"ts", 0}, {"pid", traceProcess}, {"tid", track}, {"args", {{"name", name}}}};
}

} // namespace

std::vector<std::string> combinationTraceEvents(const CombinationTrace& trace)
{
    std::vector<std::string> lines;
    // No frames give no events at all, not even the combination slice.
    if (trace.frames.empty())
        return lines;
    const std::string combination = "test " + std::to_string(trace.test) + " " + trace.name;
    const TracedFrame& last = trace.frames.back();
    // From the first frame's start to the last frame's end, with wall milliseconds scaled to
    // microseconds.
    json whole = slice(combination, "combination", trace.frames.front().startUs,
                       last.startUs + last.wallMs * 1000.0, traceCpuTrack);
    whole["args"] = {{"repeat", trace.repeat}, {"frames", trace.frames.size()}};
    lines.push_back(whole.dump());
    for (std::size_t i = 0; i < trace.frames.size(); ++i) {
        const TracedFrame& frame = trace.frames[i];
        json cpu = slice("frame", "frame", frame.startUs, frame.startUs + frame.wallMs * 1000.0, traceCpuTrack);
        cpu["args"] = {{"combination", combination}, {"frame", i}, {"ms", frame.wallMs}};
        lines.push_back(cpu.dump());
        for (const TracedSpan& pass : frame.cpuPasses)
            lines.push_back(
                slice(pass.name, "pass", pass.startUs, pass.startUs + pass.durationUs, traceCpuTrack).dump());
        // Stamped at the frame's start; the GPU value joins only frames that have one.
        json counter{{"name", "frame time (ms)"}, {"ph", "C"},          {"ts", wholeUs(frame.startUs)},
                     {"pid", traceProcess},        {"tid", traceCpuTrack}, {"args", {{"wall", frame.wallMs}}}};
        if (frame.gpuMs)
            counter["args"]["gpu"] = *frame.gpuMs;
        lines.push_back(counter.dump());
        // Frames without a GPU time leave the GPU track empty for that frame.
        if (!frame.gpuMs)
            continue;
        const double gpuUs = *frame.gpuMs * 1000.0;
        json gpu = slice("GPU frame", "frame", frame.startUs, frame.startUs + gpuUs, traceGpuTrack);
        gpu["args"] = {{"combination", combination}, {"frame", i}, {"ms", *frame.gpuMs}};
        lines.push_back(gpu.dump());
        // Pass durations are laid end to end from the frame's CPU start and clipped to the frame's
        // end. With a 5 ms GPU frame and passes of 3 and 2.5 ms, the second pass gets 2 ms and any
        // later pass 0.
        double at = frame.startUs;
        for (const auto& [name, ms] : frame.gpuPassMs) {
            // Inside the frame's slice, however the timer's rounding falls.
            const double durationUs = std::min(ms * 1000.0, frame.startUs + gpuUs - at);
            lines.push_back(slice(name, "pass", at, at + std::max(0.0, durationUs), traceGpuTrack).dump());
            at += std::max(0.0, durationUs);
        }
    }
    return lines;
}

std::string traceDocumentText(const std::vector<std::string>& eventLines)
{
    json events = json::array();
    long long earliest = std::numeric_limits<long long>::max();
    for (const std::string& line : eventLines) {
        // Parsed without exceptions, so a cut-off line is discarded instead of failing the
        // document.
        json event = json::parse(line, nullptr, false);
        if (event.is_discarded() || !event.is_object() || !event.contains("ts") || !event["ts"].is_number_integer())
            continue;
        // With no events kept, earliest stays at its maximum and the shift loop has nothing to
        // change.
        earliest = std::min(earliest, event["ts"].get<long long>());
        events.push_back(std::move(event));
    }
    for (json& event : events)
        event["ts"] = event["ts"].get<long long>() - earliest;
    // Added after the shift, so the metadata keep ts 0, and placed ahead of every event.
    json all = json::array({metadata("process_name", traceCpuTrack, "velmora-bench sweep"),
                            metadata("thread_name", traceCpuTrack, "CPU: combinations, frames, passes"),
                            metadata("thread_name", traceGpuTrack, "GPU: frame and pass times")});
    for (json& event : events)
        all.push_back(std::move(event));
    // displayTimeUnit only sets how viewers show times; ts and dur stay in microseconds.
    const json document{{"traceEvents", all}, {"displayTimeUnit", "ms"}};
    return document.dump() + "\n";
}
