// The trace of a sweep as Perfetto and chrome://tracing read it: parsed by
// python3's json, every event checked for the fields the format requires,
// the slices of each track nested, and the events compared with times
// worked out by hand.

#include "measure/TraceEvents.h"

#include "support/PythonScript.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Each event as "ph tid name ts dur", in the document's order, after the
// checks (slices of a track nest exactly: touching is not overlapping);
// or python's complaint.
std::string parsedEvents(const std::string& document)
{
    return runPythonScript("velmora-trace-test", "trace.json", document, R"(import json, sys
doc = json.load(open(sys.argv[1]))
assert doc['displayTimeUnit'] == 'ms'
events = doc['traceEvents']
for e in events:
    for field in ('name', 'ph', 'ts', 'pid', 'tid'):
        assert field in e, (field, e)
    if e['ph'] == 'X':
        assert 'dur' in e and e['dur'] >= 0, e
    if e['ph'] == 'C':
        assert isinstance(e.get('args'), dict) and e['args'], e
# Slices of one track nest: each lies within the one it starts in, or
# after it.
for tid in set(e['tid'] for e in events):
    slices = sorted(((e['ts'], -e['dur'], e['name']) for e in events if e['ph'] == 'X' and e['tid'] == tid))
    open_ends = []
    for ts, negative, name in slices:
        while open_ends and open_ends[-1] <= ts:
            open_ends.pop()
        assert not open_ends or ts - negative <= open_ends[-1], ('overlaps', tid, name, ts)
        open_ends.append(ts - negative)
def number(v):
    return ('%g' % v)
for e in events:
    line = [e['ph'], str(e['tid']), e['name']]
    if e['ph'] != 'M':
        line.append(number(e['ts']))
    if e['ph'] == 'X':
        line.append(number(e['dur']))
    if e['ph'] == 'C':
        line.append(','.join('%s=%s' % (k, number(v)) for k, v in sorted(e['args'].items())))
    print(' '.join(line))
)");
}

} // namespace

TEST(TraceEvents, FramesPassesAndGpuTimesOnTheirTracksFromTheEarliestTime)
{
    CombinationTrace trace;
    trace.test = 2;
    trace.name = "VBOs / Phong";
    trace.repeat = 1;
    TracedFrame first;
    first.startUs = 1000;
    first.wallMs = 2;
    first.cpuPasses = {{"scene", 1100, 500}, {"overlay", 1700, 200}};
    first.gpuMs = 1.5;
    first.gpuPassMs = {{"scene", 1.0}, {"overlay", 0.25}};
    TracedFrame second;
    second.startUs = 4000;
    second.wallMs = 3;
    trace.frames = {first, second};
    std::vector<std::string> lines = combinationTraceEvents(trace);
    // What a child killed mid-line leaves: left out.
    lines.push_back("{\"name\":\"frame\",\"ph\":");
    // Times from the earliest event (1000 us); the combination runs to the
    // second frame's end, 4000 + 3000 us; GPU passes end to end from the
    // frame's start.
    EXPECT_EQ("M 1 process_name\n"
              "M 1 thread_name\n"
              "M 2 thread_name\n"
              "X 1 test 2 VBOs / Phong 0 6000\n"
              "X 1 frame 0 2000\n"
              "X 1 scene 100 500\n"
              "X 1 overlay 700 200\n"
              "C 1 frame time (ms) 0 gpu=1.5,wall=2\n"
              "X 2 GPU frame 0 1500\n"
              "X 2 scene 0 1000\n"
              "X 2 overlay 1000 250\n"
              "X 1 frame 3000 3000\n"
              "C 1 frame time (ms) 3000 wall=3\n",
              parsedEvents(traceDocumentText(lines)));
}

TEST(TraceEvents, GpuPassesStayInsideTheirFrame)
{
    // The timer rounds each figure on its own: passes may add up to a
    // little more than the frame.
    CombinationTrace trace{1, "Immediate mode", 2, {}};
    TracedFrame frame;
    frame.startUs = 50;
    frame.wallMs = 1;
    frame.gpuMs = 1.0;
    frame.gpuPassMs = {{"scene", 0.75}, {"overlay", 0.5}};
    trace.frames = {frame};
    EXPECT_EQ("M 1 process_name\n"
              "M 1 thread_name\n"
              "M 2 thread_name\n"
              "X 1 test 1 Immediate mode 0 1000\n"
              "X 1 frame 0 1000\n"
              "C 1 frame time (ms) 0 gpu=1,wall=1\n"
              "X 2 GPU frame 0 1000\n"
              "X 2 scene 0 750\n"
              "X 2 overlay 750 250\n",
              parsedEvents(traceDocumentText(combinationTraceEvents(trace))));
}

TEST(TraceEvents, NothingTracedIsAnEmptyButValidTrace)
{
    EXPECT_TRUE(combinationTraceEvents(CombinationTrace{}).empty());
    EXPECT_EQ("M 1 process_name\nM 1 thread_name\nM 2 thread_name\n", parsedEvents(traceDocumentText({})));
}

TEST(TraceEvents, FractionalTimesStillNestAfterTheShift)
{
    // Fractions shifted by the earliest time would put the scene's end a
    // rounding error past the overlay's start; whole microseconds, each end
    // rounded, keep them touching: 2000.7 + 71.23 = 2071.93 rounds to 2072;
    // the first frame runs from 1000 to 1500 (1500.3), the second to 2501.
    CombinationTrace trace{1, "T", 1, {}};
    TracedFrame first;
    first.startUs = 1000.3;
    first.wallMs = 0.5;
    TracedFrame second;
    second.startUs = 2000.7;
    second.wallMs = 0.5;
    second.gpuMs = 0.2;
    second.gpuPassMs = {{"scene", 0.07123}, {"overlay", 0.1}};
    trace.frames = {first, second};
    EXPECT_EQ("M 1 process_name\n"
              "M 1 thread_name\n"
              "M 2 thread_name\n"
              "X 1 test 1 T 0 1501\n"
              "X 1 frame 0 500\n"
              "C 1 frame time (ms) 0 wall=0.5\n"
              "X 1 frame 1001 500\n"
              "C 1 frame time (ms) 1001 gpu=0.2,wall=0.5\n"
              "X 2 GPU frame 1001 200\n"
              "X 2 scene 1001 71\n"
              "X 2 overlay 1072 100\n",
              parsedEvents(traceDocumentText(combinationTraceEvents(trace))));
}
