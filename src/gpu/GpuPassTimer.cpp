/*
 * Times frames and passes on the GPU with timestamp queries held in a four-slot ring, one slot per
 * frame. beginFrame first collects finished frames, then reuses slot framesBegun % ringFrames,
 * waiting for that slot if it is still in flight. Passes stamp into the open slot, and endFrame
 * marks it in flight. collectReady and finish read the results in frame order into collected,
 * which takeFrames hands over.
 */
#include "gpu/GpuPassTimer.h"

namespace {

constexpr std::size_t frameStartQuery = 0;
constexpr std::size_t frameEndQuery = 1;

std::size_t passBeginQuery(std::size_t pass)
{
    // Pass 1, the scene pass, uses queries 4 and 5.
    return 2 + 2 * pass;
}

std::size_t passEndQuery(std::size_t pass)
{
    return 3 + 2 * pass;
}

// Converts nanoseconds to milliseconds: stamps 2,500,000 apart give 2.5.
double millisecondsBetween(GLuint64 start, GLuint64 end)
{
    // A driver's counter may step back by a tick between close timestamps.
    return end > start ? static_cast<double>(end - start) / 1.0e6 : 0.0;
}

} // namespace

GpuPassTimer::GpuPassTimer()
{
    // Without timestamps no queries are made; open then stays null and every other method returns
    // early.
    if (!GLEW_VERSION_3_3 && !GLEW_ARB_timer_query) {
        unavailable = "no timer queries";
        return;
    }
    for (Slot& slot : slots)
        glGenQueries(static_cast<GLsizei>(slot.queries.size()), slot.queries.data());
}

GpuPassTimer::~GpuPassTimer()
{
    release();
}

void GpuPassTimer::release()
{
    if (!available())
        return;
    for (Slot& slot : slots) {
        glDeleteQueries(static_cast<GLsizei>(slot.queries.size()), slot.queries.data());
        slot = Slot();
    }
    open = nullptr;
    unavailable = "released";
}

void GpuPassTimer::beginFrame()
{
    if (!available())
        return;
    // A frame begun but never ended is dropped: its slot stays out of flight, so its queries are
    // never read.
    if (open != nullptr)
        open->inFlight = false;
    collectReady();
    Slot& slot = slots[framesBegun % ringFrames];
    // The ring is full: the oldest frame's results are taken now, waiting
    // for them if the driver is still that far behind.
    if (slot.inFlight)
        collect(slot);
    // Clearing the flags hides pass queries left from the slot's earlier frame from resultsReady
    // and collect.
    slot.frame = framesBegun++;
    slot.begun.fill(false);
    slot.ended.fill(false);
    open = &slot;
    glQueryCounter(slot.queries[frameStartQuery], GL_TIMESTAMP);
}

void GpuPassTimer::beginPass(FramePass pass)
{
    const std::size_t p = framePassIndex(pass);
    if (open == nullptr || open->begun[p])
        return;
    open->begun[p] = true;
    glQueryCounter(open->queries[passBeginQuery(p)], GL_TIMESTAMP);
}

void GpuPassTimer::endPass(FramePass pass)
{
    const std::size_t p = framePassIndex(pass);
    if (open == nullptr || !open->begun[p] || open->ended[p])
        return;
    open->ended[p] = true;
    glQueryCounter(open->queries[passEndQuery(p)], GL_TIMESTAMP);
}

void GpuPassTimer::endFrame()
{
    if (open == nullptr)
        return;
    glQueryCounter(open->queries[frameEndQuery], GL_TIMESTAMP);
    open->inFlight = true;
    open = nullptr;
}

bool GpuPassTimer::resultsReady(const Slot& slot) const
{
    const auto ready = [&](std::size_t query) {
        GLint available = 0;
        glGetQueryObjectiv(slot.queries[query], GL_QUERY_RESULT_AVAILABLE, &available);
        return available != 0;
    };
    // Pass queries are checked only where the flags show they were written this frame.
    if (!ready(frameEndQuery) || !ready(frameStartQuery))
        return false;
    for (std::size_t p = 0; p < framePassCount; ++p) {
        if (slot.begun[p] && !ready(passBeginQuery(p)))
            return false;
        if (slot.ended[p] && !ready(passEndQuery(p)))
            return false;
    }
    return true;
}

void GpuPassTimer::collect(Slot& slot)
{
    const auto result = [&](std::size_t query) {
        GLuint64 value = 0;
        // GL_QUERY_RESULT blocks until the value exists, which is where beginFrame and finish can
        // wait.
        glGetQueryObjectui64v(slot.queries[query], GL_QUERY_RESULT, &value);
        return value;
    };
    GpuFrameTimes times;
    times.frame = slot.frame;
    times.frameMilliseconds = millisecondsBetween(result(frameStartQuery), result(frameEndQuery));
    for (std::size_t p = 0; p < framePassCount; ++p) {
        // A pass begun but not ended stays empty rather than being timed against a stale end
        // query.
        if (slot.begun[p] && slot.ended[p])
            times.passMilliseconds[p] = millisecondsBetween(result(passBeginQuery(p)), result(passEndQuery(p)));
    }
    collected.push_back(times);
    slot.inFlight = false;
}

void GpuPassTimer::collectReady()
{
    // In flight are the ring's frames from framesBegun - ringFrames on,
    // oldest first.
    const std::uint64_t oldest = framesBegun > ringFrames ? framesBegun - ringFrames : 0;
    // With 6 frames begun, frames 2 to 5 are checked, in slots 2, 3, 0 and 1.
    for (std::uint64_t frame = oldest; frame < framesBegun; ++frame) {
        Slot& slot = slots[frame % ringFrames];
        if (!slot.inFlight || slot.frame != frame)
            continue;
        // Stopping at the first unready frame keeps collected in frame order, because no later
        // frame is taken before an earlier one.
        if (!resultsReady(slot))
            return;
        collect(slot);
    }
}

void GpuPassTimer::finish()
{
    if (!available())
        return;
    if (open != nullptr) {
        open->inFlight = false;
        open = nullptr;
    }
    // Unlike collectReady, this collects every in-flight frame whether ready or not, blocking in
    // collect until the GPU catches up.
    const std::uint64_t oldest = framesBegun > ringFrames ? framesBegun - ringFrames : 0;
    for (std::uint64_t frame = oldest; frame < framesBegun; ++frame) {
        Slot& slot = slots[frame % ringFrames];
        if (slot.inFlight && slot.frame == frame)
            collect(slot);
    }
}

std::vector<GpuFrameTimes> GpuPassTimer::takeFrames()
{
    std::vector<GpuFrameTimes> frames;
    frames.swap(collected);
    return frames;
}
