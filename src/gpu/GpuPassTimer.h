#pragma once
// GPU time of each frame and of each of its passes, from timestamp queries
// taken where the scene reports the frame's and the passes' bounds
// (timestamps, unlike timer queries, may be taken at any point, so the
// passes need no nesting rules). The queries of the last few frames live
// in a ring and are read back only once the driver has their results, so
// measuring never waits for the GPU; finish() collects what is still
// outstanding at the end of a run, waiting for it.

#include "gpu/FrameProbe.h"

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One collected frame: milliseconds of GPU time from the frame's start to
// its end, and of each pass the frame drew; passes not drawn are absent.
struct GpuFrameTimes {
    // Counts the frames this timer was told about, from 0.
    std::uint64_t frame = 0;
    double frameMilliseconds = 0.0;
    std::array<std::optional<double>, framePassCount> passMilliseconds;

    std::optional<double> pass(FramePass which) const { return passMilliseconds[framePassIndex(which)]; }
};

class GpuPassTimer : public FrameProbe {
public:
    // Frames whose queries can be in flight at once.
    static constexpr std::size_t ringFrames = 4;

    // Needs a current context; makes the queries when the driver has
    // timestamps (OpenGL 3.3 or GL_ARB_timer_query).
    GpuPassTimer();
    // Deletes the queries: the context must still be current.
    ~GpuPassTimer() override;
    GpuPassTimer(const GpuPassTimer&) = delete;
    GpuPassTimer& operator=(const GpuPassTimer&) = delete;

    // False when the driver cannot time: every mark is then ignored and no
    // frame is ever collected.
    bool available() const { return unavailable.empty(); }
    // Why not: "no timer queries"; empty when available.
    const std::string& unavailableReason() const { return unavailable; }

    void beginFrame() override;
    // A pass begun again in the same frame, or ended without being begun,
    // is ignored.
    void beginPass(FramePass pass) override;
    void endPass(FramePass pass) override;
    void endFrame() override;

    // Waits for and collects every ended frame still in flight; a frame
    // begun and not ended is dropped.
    void finish();
    // The frames collected so far, oldest first; the list starts empty again.
    std::vector<GpuFrameTimes> takeFrames();
    // Deletes the queries; the timer is unavailable afterwards.
    void release();

private:
    // Query 0: frame start; 1: frame end; 2 + 2p and 3 + 2p: pass p.
    static constexpr std::size_t queriesPerFrame = 2 + 2 * framePassCount;

    struct Slot {
        std::array<GLuint, queriesPerFrame> queries{};
        std::uint64_t frame = 0;
        bool inFlight = false;
        std::array<bool, framePassCount> begun{};
        std::array<bool, framePassCount> ended{};
    };

    bool resultsReady(const Slot& slot) const;
    void collect(Slot& slot);
    // Collects the in-flight frames whose results the driver has, oldest
    // first, stopping at the first that is not ready.
    void collectReady();

    std::string unavailable;
    std::array<Slot, ringFrames> slots;
    std::uint64_t framesBegun = 0;
    // The slot of the frame being drawn; null between frames.
    Slot* open = nullptr;
    std::vector<GpuFrameTimes> collected;
};
