// velmora-bench as a user runs it: the real binary, its exit status, its
// output and the files it writes, read back with python3's own parsers.
// The runs that may draw on X see a private Xvfb of this test's own, so
// that the test needs no display and may run beside others.

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class BenchProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = fs::temp_directory_path() / ("velmora-bench-test-" + std::to_string(getpid()));
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    // Runs the binary in the run directory (the scenes read Textures/ and
    // Models/ from the working directory); file names are the test's own.
    ProgramResult bench(const std::string& arguments, const std::string& environment = "")
    {
        const fs::path out = directory / "stdout.txt";
        const fs::path err = directory / "stderr.txt";
        const std::string command = "cd '" VELMORA_RUN_DIRECTORY "' && " + environment + " '" VELMORA_BENCH_BINARY "' "
                                    + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
        ProgramResult run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = readFile(out);
        run.err = readFile(err);
        return run;
    }

    // Runs a python3 program on a file; returns what it prints.
    std::string python(const std::string& program, const fs::path& file)
    {
        const fs::path script = directory / "check.py";
        std::ofstream(script) << program;
        const fs::path out = directory / "python.txt";
        const std::string command
            = "python3 '" + script.string() + "' '" + file.string() + "' >'" + out.string() + "' 2>&1";
        const int raw = std::system(command.c_str());
        return (WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? "" : "python3 failed: ") + readFile(out);
    }

    fs::path directory;
};

// The private X server every test of this program shares; DISPLAY points at
// it from the start.
class PrivateDisplay : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.failure(); }

private:
    PrivateXServer server;
};

const ::testing::Environment* const privateDisplay = ::testing::AddGlobalTestEnvironment(new PrivateDisplay);

} // namespace

TEST_F(BenchProgram, SweepOfTest1WritesEveryCombinationAsJsonCsvAndPlot)
{
    const fs::path json = directory / "run.json";
    const fs::path csv = directory / "run.csv";
    const fs::path plot = directory / "run.png";
    // No display, and a private Xvfb asked for.
    const ProgramResult run
        = bench("--platform xvfb --test 1 --warmup 0 --frames 3 --repeats 2 --size 320x240 --json '" + json.string()
                    + "' --csv '" + csv.string() + "' --plot '" + plot.string() + "'",
                "env -u DISPLAY");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("Started Xvfb on :"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\nplatform:  xvfb\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("window:    320x240, vsync off\n"), std::string::npos) << run.out;
    for (const char* path : {"\nDRAW_ARRAYS ", "\nDRAW_ELEMENTS ", "\nDRAW_RANGE_ELEMENTS "})
        EXPECT_NE(run.out.find(path), std::string::npos) << path << "\n" << run.out;
    // The scenes' own lines stay out of the report.
    EXPECT_EQ(run.out.find("Toggle VSynch"), std::string::npos) << run.out;

    EXPECT_EQ(python(R"(import json, sys
d = json.load(open(sys.argv[1]))
assert d['window'] == {'width': 320, 'height': 240}, d['window']
assert d['vsync'] == 'off'
assert d['driver']['renderer'] and d['machine']['processors'] >= 1
assert d['driver']['platform'] == 'xvfb', d['driver']
names = [c['name'] for c in d['combinations']]
assert names == ['DRAW_ARRAYS', 'DRAW_ELEMENTS', 'DRAW_RANGE_ELEMENTS'], names
for c in d['combinations']:
    assert len(c['repeatFrameMilliseconds']) == 2, c
    assert all(len(r) == 3 and min(r) > 0 for r in c['repeatFrameMilliseconds']), c
    assert c['glErrors'] == 0, c
assert [c['trianglesPerFrame'] for c in d['combinations']] == [12, 12, 4]
)",
                     json),
              "");
    EXPECT_EQ(python(R"(import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='')))
assert len(rows) == 4, rows
assert all(len(r) == len(rows[0]) for r in rows), rows
n = rows[0].index('name')
assert [r[n] for r in rows[1:]] == ['DRAW_ARRAYS', 'DRAW_ELEMENTS', 'DRAW_RANGE_ELEMENTS'], rows
)",
                     csv),
              "");
    EXPECT_EQ(readFile(plot).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // A run compared with itself: 2 repeats are too few for a verdict.
    const ProgramResult same = bench("--compare '" + json.string() + "' '" + json.string() + "'");
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_NE(same.out.find("warning: the old run has 2 repeats, fewer than 5: no verdict on its combinations\n"),
              std::string::npos)
        << same.out;
    EXPECT_NE(same.out.find("3 combinations in both: 0 slower, 0 faster, 0 unchanged, 3 without a verdict"),
              std::string::npos)
        << same.out;

    // The same run rewritten with 5 repeats of 10.0..10.4 ms, and 20 % slower
    // at twice the width: only the slower one as new gives exit status 1.
    EXPECT_EQ(python(R"(import json, sys
d = json.load(open(sys.argv[1]))
d['frames']['repeats'] = 5
for c in d['combinations']:
    c['repeatFrameMilliseconds'] = [[10 + 0.1 * i] for i in range(5)]
json.dump(d, open(sys.argv[1] + '.fast', 'w'))
d['window']['width'] = 640
for c in d['combinations']:
    c['repeatFrameMilliseconds'] = [[(10 + 0.1 * i) * 1.2] for i in range(5)]
json.dump(d, open(sys.argv[1] + '.slow', 'w'))
)",
                     json),
              "");
    const std::string fast = "'" + json.string() + ".fast'";
    const std::string slow = "'" + json.string() + ".slow'";
    const fs::path junit = directory / "compare.xml";
    const ProgramResult slower = bench("--compare " + fast + " " + slow + " --junit '" + junit.string() + "'");
    EXPECT_EQ(slower.status, 1) << slower.out << slower.err;
    // Each combination's case fails with the slowdown.
    EXPECT_EQ(python(R"(import sys, xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).getroot().iter('testcase'):
    failure = case.find('failure')
    print(case.get('name'), 'passed' if failure is None else failure.get('message'))
)",
                     junit),
              "DRAW_ARRAYS slower: 1.2 times the old median frame time\n"
              "DRAW_ELEMENTS slower: 1.2 times the old median frame time\n"
              "DRAW_RANGE_ELEMENTS slower: 1.2 times the old median frame time\n");
    EXPECT_EQ(slower.out.rfind("warning: window size differs: old 320x240, new 640x240\n", 0), 0u) << slower.out;
    EXPECT_NE(slower.out.find("3 combinations in both: 3 slower,"), std::string::npos) << slower.out;
    const ProgramResult faster = bench("--compare " + slow + " " + fast);
    EXPECT_EQ(faster.status, 0) << faster.out << faster.err;
    EXPECT_NE(faster.out.find("3 combinations in both: 0 slower, 3 faster,"), std::string::npos) << faster.out;
}

// With no X server at all: EGL, its devices, and what a surface without an
// accumulation buffer cannot draw.
TEST_F(BenchProgram, MeasuresOnEglWithNoDisplay)
{
    const ProgramResult devices = bench("--device list", "env -u DISPLAY");
    ASSERT_EQ(devices.status, 0) << devices.out << devices.err;
    EXPECT_EQ(devices.out.rfind("device 0: ", 0), 0u) << devices.out;

    const fs::path json = directory / "egl.json";
    const ProgramResult run = bench("--test 2 --filter 'USE_VBOS / PHONG / ' --skip PASS_THRU --skip CREATE_NORMAL "
                                    "--skip outline --skip map --skip texture --skip fog --skip 'LOD on' --warmup 0 "
                                    "--frames 1 --repeats 1 --size 64x64 --json '"
                                        + json.string() + "'",
                                    "env -u DISPLAY");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("Xvfb"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\nplatform:  egl surfaceless\n"), std::string::npos) << run.out;
    EXPECT_TRUE(std::regex_search(
        run.out,
        std::regex("\nUSE_VBOS / PHONG / motion blur +not supported on this host \\(no accumulation buffer\\)\n")))
        << run.out;
    EXPECT_EQ(python(R"(import json, sys
d = json.load(open(sys.argv[1]))
assert d['driver']['platform'] == 'egl surfaceless', d['driver']
assert 'llvmpipe' in d['driver']['renderer'] or 'softpipe' in d['driver']['renderer'], d['driver']
rows = {c['name']: c for c in d['combinations']}
assert sorted(rows) == ['USE_VBOS / PHONG / NO_USE / LOD off', 'USE_VBOS / PHONG / motion blur'], sorted(rows)
assert rows['USE_VBOS / PHONG / NO_USE / LOD off']['status'] == ''
assert len(rows['USE_VBOS / PHONG / NO_USE / LOD off']['repeatFrameMilliseconds'][0]) == 1
assert rows['USE_VBOS / PHONG / motion blur']['status'] == 'not supported on this host (no accumulation buffer)'
)",
                     json),
              "");

    const ProgramResult x11 = bench("--platform x11 --test 1", "env -u DISPLAY");
    EXPECT_EQ(x11.status, 1);
    EXPECT_NE(x11.err.find("no X display answers; --platform egl draws without one"), std::string::npos) << x11.err;
}

TEST_F(BenchProgram, UsageErrorsAndHelp)
{
    const ProgramResult help = bench("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: ", 0), 0u) << help.out;

    const ProgramResult zero = bench("--frames 0");
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.err.substr(0, zero.err.find('\n')),
              std::string(VELMORA_BENCH_BINARY) + ": --frames needs a whole number of at least 1, not '0'");

    // A driver without what a scene calls: one line naming it, as velmora says it.
    const ProgramResult old = bench("--test 1,2 --frames 1", "MESA_GL_VERSION_OVERRIDE=1.5");
    EXPECT_EQ(old.status, 1);
    EXPECT_NE(old.err.find("OpenGL entry point glCreateProgram is missing"), std::string::npos) << old.err;

    const ProgramResult missing
        = bench("--compare '" + (directory / "none.json").string() + "' '" + (directory / "none.json").string() + "'");
    EXPECT_EQ(missing.status, 2) << missing.err;
}

// What would make a run measure nothing or lose its figures is refused
// with one line and exit status 2 before anything is measured.
TEST_F(BenchProgram, RefusesBeforeMeasuring)
{
    const struct {
        const char* name;
        std::string arguments;
        std::string line;
    } cases[] = {
        {"missing model", "--test 3 --model nosuch.ply",
         "no model Models/nosuch.ply (the Model Loader Tests scene would be empty)"},
        {"window beyond the screen", "--test 1 --platform xvfb --size 99999x99999",
         "--size 99999x99999 is larger than the screen (1920x1080)"},
        {"filter matching nothing", "--test 1 --filter nothingmatches",
         "--filter and --skip leave none of the combinations to measure"},
        {"unwritable output", "--test 1 --json '" + (directory / "no" / "such" / "x.json").string() + "'",
         "cannot write " + (directory / "no" / "such" / "x.json").string() + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        const ProgramResult run = bench(c.arguments);
        EXPECT_EQ(2, run.status) << c.name << "\n" << run.err;
        EXPECT_NE(run.err.find(c.line + "\n"), std::string::npos) << c.name << "\n" << run.err;
        EXPECT_EQ(run.err.find("Sweeping"), std::string::npos) << c.name << "\n" << run.err;
    }
}

// The key list for scripts: no window, so no display either.
TEST_F(BenchProgram, ListsEveryKeyWithoutADisplay)
{
    const ProgramResult list = bench("--list-keys", "DISPLAY=");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.err, "");
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"first line", "1\tv\tToggle VSynch:\n"},
        {"the cube's draw path", "\n1\tF3\tcurrentVBOTest:\n"},
        {"the cube's escape", "\n1\tEscape\tEscape pressed, now exiting Test: VBO Tests.\n"},
        {"a bracket", "\n2\tbracketleft\tmotionBlurSize:\n"},
        {"space", "\n3\tspace\tcurrentAdaptiveTesselationMode:\n"},
        {"a function key", "\n3\tF12\tcurrentGeometryShader:\n"},
        {"a key of one scene", "\n2\tz\tSlices:\n"},
    };
    for (const auto& c : cases)
        EXPECT_NE(list.out.find(c.line), std::string::npos) << c.name << "\n" << list.out;
    std::size_t lines[4] = {};
    std::istringstream in(list.out);
    for (std::string line; std::getline(in, line);)
        ++lines[line[0] - '0'];
    EXPECT_EQ(lines[1], 10u);
    EXPECT_EQ(lines[2], 48u);
    EXPECT_EQ(lines[3], 45u);
}

// The driver level this run presents: "native", "3.3COMPAT" or "2.1".
std::string driverLevel()
{
    const char* level = std::getenv("MESA_GL_VERSION_OVERRIDE");
    return level == nullptr ? "native" : level;
}

// The lines of text that start with start.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& start)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0)
            lines.push_back(line);
    return lines;
}

// Every combination of every test, LOD included: each method must draw
// what the others draw, without an OpenGL error. Then the key validation:
// each scene's keys, again with LOD on, and a walk, pressed under every
// method, the frames after each key compared; a fixed seed, so that the
// walk repeats. Small geometry, a small window and tessellation level 1,
// so that a software driver finishes in seconds; the model has faces of 3,
// 4, 5, 6 and 8 corners, so that test 3 compares the methods' polygon draws
// too. Registered at every driver level.
//
// llvmpipe (Mesa 22.3) has a fault the validation found: primitives drawn
// as lines after a geometry or tessellation stage, with line smoothing or a
// gl_FrontFacing read, differ from frame to frame. Its detector must fire
// here, and exactly the combinations that draw the cartoon models' outline
// through such a stage must be marked, under each of the five methods.
TEST_F(BenchProgram, FullValidationPasses)
{
    const ProgramResult run = bench("--validate --lod --tessellation-level 1 --slices 8 --model primitives.obj "
                                    "--size 128x128 --seed 1 --output-dir '"
                                    + directory.string() + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    // The summary line of each part, which must have compared something.
    const auto summary = [&](const std::string& start) {
        const std::size_t at = run.out.find(start);
        return at == std::string::npos ? std::string() : run.out.substr(at, run.out.find('\n', at) - at);
    };
    const std::string combinations = summary("Validation on ");
    const std::string keys = summary("Key validation with seed 1: ");
    EXPECT_NE(combinations.find(" with OpenGL errors: passed"), std::string::npos) << run.out;
    EXPECT_EQ(combinations.find(": 0 combinations"), std::string::npos) << run.out;
    EXPECT_NE(keys.find(" with OpenGL errors: passed"), std::string::npos) << run.out;
    EXPECT_EQ(keys.find(": 0 key steps"), std::string::npos) << run.out;

    const std::string level = driverLevel();
    const bool geometryStages = level != "2.1";
    const bool tessellation = level == "native";
    // Our lighting against its formulas, after the detectors: a line per
    // model, none wrong; below GLSL 3.30 only the fixed pipeline and Phong
    // can be drawn.
    const std::vector<std::string> probes = linesStartingWith(run.out, "Lighting probe ");
    EXPECT_EQ(6u, probes.size()) << run.out;
    EXPECT_TRUE(linesStartingWith(run.out, "LIGHTING WRONG ").empty()) << run.out;
    const auto notRun = std::count_if(probes.begin(), probes.end(),
                                      [](const std::string& line) { return line.find(" not run: ") != std::string::npos; });
    EXPECT_EQ(level == "2.1" ? 4 : 0, notRun) << run.out;
    if (!geometryStages) {
        EXPECT_EQ(1u, linesStartingWith(run.out, "Driver fault not checked: lines after a geometry stage: ").size())
            << run.out;
    } else if (combinations.find("llvmpipe") != std::string::npos) {
        EXPECT_EQ(1u, linesStartingWith(run.out, "Driver fault present: lines after a geometry stage (").size())
            << run.out;
    } else {
        GTEST_SKIP() << "the marked combinations are known for llvmpipe only";
    }
    std::set<std::string> expected;
    if (geometryStages)
        for (const char* test : {"2", "3"})
            for (const char* method : {"USE_NO_CACHING_METHOD_1", "USE_NO_CACHING_METHOD_2", "USE_VERTEX_ARRAYS",
                                       "USE_DISPLAY_LISTS", "USE_VBOS"})
                for (const char* model : {"TOON", "GOOCH"})
                    for (const char* stage :
                         {"PASS_THRU / LOD off", "PASS_THRU / LOD on", "CREATE_NORMAL_GEOMETRY / LOD off",
                          "CREATE_NORMAL_GEOMETRY / LOD on", "NO_USE / LOD on"}) {
                        const bool lod = std::string(stage).find("LOD on") != std::string::npos;
                        if (!lod || tessellation)
                            expected.insert(std::string("test ") + test + " " + method + " / " + model + " / " + stage);
                    }
    std::set<std::string> marked;
    const std::string mark = ": driver fault: lines after a geometry stage (";
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.find(mark) != std::string::npos)
            marked.insert(line.substr(0, line.find(mark)));
    EXPECT_EQ(expected, marked);
    EXPECT_NE(combinations.find(std::to_string(expected.size()) + " marked as driver faults"), std::string::npos)
        << combinations;
}

// The driver under test against Mesa's reference rasteriser, softpipe, drawn
// in a child process: the cube's paths and test 2's settings under buffer
// objects (the methods' agreement among themselves is the full validation's
// part) agree within the tolerance, LOD combinations (softpipe cannot
// tessellate) are listed apart, and the JSON records both the driver faults
// and the reference's verdict. At the native level only: the overrides would
// reach the child too.
TEST_F(BenchProgram, ReferenceSoftpipeAgrees)
{
    if (driverLevel() != "native")
        GTEST_SKIP() << "runs at the native level";
    const fs::path json = directory / "validation.json";
    const ProgramResult run = bench("--validate --reference softpipe --test 1,2 --lod --tessellation-level 1 "
                                    "--slices 8 --size 128x128 --seed 1 --walk 0 --skip USE_NO_CACHING "
                                    "--skip USE_VERTEX_ARRAYS --skip USE_DISPLAY_LISTS --output-dir '"
                                    + directory.string() + "' --json '" + json.string() + "'");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> verdict = linesStartingWith(run.out, "Reference softpipe (softpipe");
    ASSERT_EQ(1u, verdict.size()) << run.out;
    // Softpipe cannot tessellate: test 2's 15 shader combinations with LOD
    // on are not in the reference (the 6 a fault of this driver marks
    // among them too); the 4 marked ones with LOD off are compared, and
    // differ as the fault explains, without failing;
    // the cube's 3 paths from 5 views and test 2's other 18 are compared,
    // 17 on EGL (no accumulation buffer, so no motion blur), where the
    // bench goes with no display.
    const char* display = std::getenv("DISPLAY");
    const bool egl = display == nullptr || *display == '\0';
    EXPECT_NE(verdict[0].find(egl ? " 32 compared, 0 disagreements, 0 mismatches among its methods, 15 not in the "
                                    "reference: passed"
                                  : " 33 compared, 0 disagreements, 0 mismatches among its methods, 15 not in the "
                                    "reference: passed"),
              std::string::npos)
        << verdict[0];
    EXPECT_EQ(1u, linesStartingWith(run.out, "Of the combinations a fault of this driver spoils, 4 compared with "
                                             "softpipe: 0 agree, the others differ as the fault explains")
                      .size())
        << run.out;
    EXPECT_EQ("", python("import json, sys\n"
                         "d = json.load(open(sys.argv[1]))\n"
                         "assert d['driverFaults'][0]['name'] == 'lines after a geometry stage', d['driverFaults']\n"
                         "r = d['reference']\n"
                         "assert r['driver'] == 'softpipe' and r['disagreements'] == 0, r\n"
                         "assert len(r['notInReference']) == 15, r['notInReference']\n"
                         "assert all('LOD on' in n for n in r['notInReference']), r['notInReference']\n"
                         "assert r['spoiledHereComparisons'] == 4 and r['methodMismatches'] == [], r\n"
                         "outcomes = {c['reference'] for c in d['combinations'] if 'reference' in c}\n"
                         "assert outcomes == {'agrees', 'not in the reference', "
                         "'disagrees as this driver\\'s fault spoils it'}, outcomes\n"
                         "assert d['passed'] is True\n",
                         json));
}

// The other way round: softpipe under test, llvmpipe the reference. What
// llvmpipe's own line fault spoils is its own: not compared, listed as the
// reference's, and not blamed on softpipe; the run passes.
TEST_F(BenchProgram, TheReferencesOwnFaultIsNotBlamedOnTheDriverUnderTest)
{
    if (driverLevel() != "native")
        GTEST_SKIP() << "runs at the native level";
    const ProgramResult run = bench("--validate --reference llvmpipe --test 2 --slices 8 --size 128x128 --seed 1 "
                                    "--walk 0 --filter TOON --skip USE_NO_CACHING --skip USE_VERTEX_ARRAYS "
                                    "--skip USE_DISPLAY_LISTS --output-dir '"
                                        + directory.string() + "'",
                                    "LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=softpipe");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(2u, linesStartingWith(run.out, "test 2 USE_VBOS / TOON / ").size()) << run.out;
    EXPECT_NE(run.out.find("test 2 USE_VBOS / TOON / PASS_THRU / LOD off: not compared, a fault of llvmpipe spoils "
                           "it there: lines after a geometry stage\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(1u, linesStartingWith(run.out, "2 combinations not compared: a fault of llvmpipe spoils them there")
                      .size())
        << run.out;
    const std::vector<std::string> verdict = linesStartingWith(run.out, "Reference llvmpipe (llvmpipe");
    ASSERT_EQ(1u, verdict.size()) << run.out;
    EXPECT_NE(verdict[0].find(" 1 compared, 0 disagreements, 0 mismatches among its methods, 0 not in the reference: "
                              "passed"),
              std::string::npos)
        << verdict[0];
}

// Each test and repeat of a sweep runs in a child process: a driver crash
// or hang in one combination (here made by the test seam) is recorded for
// that combination, the sweep goes on in a new child with the next, a
// crashed combination is not drawn again in later repeats, and the exit
// status says a run failed.
TEST_F(BenchProgram, SweepSurvivesACrashAndAHang)
{
    const fs::path json = directory / "run.json";
    const std::string statuses = "import json, sys\n"
                                 "d = json.load(open(sys.argv[1]))\n"
                                 "for c in d['combinations']:\n"
                                 "    print(c['name'], c['status'] or 'measured', len(c['repeatFrameMilliseconds']))\n";
    const ProgramResult crash = bench("--test 1 --size 64x64 --frames 1 --repeats 2 --json '" + json.string() + "'",
                                      "VELMORA_BENCH_FAULT=crash:DRAW_ELEMENTS");
    EXPECT_EQ(1, crash.status) << crash.err;
    EXPECT_EQ("DRAW_ARRAYS measured 2\nDRAW_ELEMENTS crashed: SIGSEGV 0\nDRAW_RANGE_ELEMENTS measured 2\n",
              python(statuses, json));
    EXPECT_NE(crash.out.find("crashed: SIGSEGV"), std::string::npos) << crash.out;

    const ProgramResult hang
        = bench("--test 1 --size 64x64 --frames 1 --repeats 1 --hang-seconds 2 --json '" + json.string() + "'",
                "VELMORA_BENCH_FAULT=hang:DRAW_ARRAYS");
    EXPECT_EQ(1, hang.status) << hang.err;
    EXPECT_EQ("DRAW_ARRAYS timed out 0\nDRAW_ELEMENTS measured 1\nDRAW_RANGE_ELEMENTS measured 1\n",
              python(statuses, json));
}

// The CI and timeline files of a real sweep: the crashed combination fails
// its case and has no slices; the others have theirs, frame by frame.
TEST_F(BenchProgram, SweepWritesJUnitAndATrace)
{
    if (driverLevel() != "native")
        GTEST_SKIP() << "runs at the native level";
    const fs::path junit = directory / "ci.xml";
    const fs::path trace = directory / "trace.json";
    const ProgramResult run = bench("--platform egl --test 1 --size 64x64 --warmup 0 --frames 3 --repeats 1 --junit '"
                                        + junit.string() + "' --trace '" + trace.string() + "'",
                                    "VELMORA_BENCH_FAULT=crash:DRAW_ELEMENTS");
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_EQ("DRAW_ARRAYS passed\nDRAW_ELEMENTS failure crashed: SIGSEGV\nDRAW_RANGE_ELEMENTS passed\n",
              python(R"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert (root.get('tests'), root.get('failures')) == ('3', '1'), root.attrib
for case in root.iter('testcase'):
    failure = case.find('failure')
    print(case.get('name'), 'passed' if failure is None else 'failure ' + failure.get('message'))
)",
                     junit));
    EXPECT_EQ("test 1 DRAW_ARRAYS 3\ntest 1 DRAW_RANGE_ELEMENTS 3\n",
              python(R"(import json, sys
d = json.load(open(sys.argv[1]))
assert d['displayTimeUnit'] == 'ms'
events = d['traceEvents']
for e in events:
    assert all(k in e for k in ('name', 'ph', 'ts', 'pid', 'tid')), e
    assert e['ph'] != 'X' or e['dur'] >= 0, e
combinations = [e for e in events if e['ph'] == 'X' and e.get('cat') == 'combination']
frames = [e for e in events if e['ph'] == 'X' and e['name'] == 'frame']
counters = [e for e in events if e['ph'] == 'C']
assert len(counters) == len(frames) == 6, (len(counters), len(frames))
for c in combinations:
    inside = [f for f in frames if c['ts'] <= f['ts'] and f['ts'] + f['dur'] <= c['ts'] + c['dur'] + 1e-3]
    print(c['name'], len(inside))
)",
                     trace));
}

// The validation's JUnit: a case per combination and per key sequence, the
// sequence whose child crashed failing with how it ended.
TEST_F(BenchProgram, ValidationWritesJUnitWithACasePerKeySequence)
{
    if (driverLevel() != "native")
        GTEST_SKIP() << "runs at the native level";
    const fs::path junit = directory / "validate.xml";
    const ProgramResult run = bench("--platform egl --validate --test 1 --size 64x64 --walk 3 --seed 7 --output-dir '"
                                        + directory.string() + "' --junit '" + junit.string() + "'",
                                    "VELMORA_BENCH_FAULT='crash:DRAW_ELEMENTS / keys walk'");
    EXPECT_EQ(1, run.status) << run.out << run.err;
    EXPECT_EQ("validation: combinations 15 0\n"
              "validation: key sequences 2 1\n"
              "test 1 keys | keys from the defaults | passed\n"
              "test 1 keys | keys walk | crashed: SIGSEGV\n",
              python(R"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for suite in root.iter('testsuite'):
    print(suite.get('name'), suite.get('tests'), suite.get('failures'))
for case in root.iter('testcase'):
    if case.get('classname').endswith('keys'):
        failure = case.find('failure')
        print(case.get('classname'), '|', case.get('name'), '|', 'passed' if failure is None else failure.get('message'))
)",
                     junit));
}

// A combination whose frames after the first take longer than the limit is
// recorded with the frame's time, and the sweep moves on, without drawing
// it again in the next repeat: the cartoon outline through a geometry
// shader takes seconds per frame on a software driver. The hang limit is
// set far above it: on a loaded machine that frame can take longer than the
// default 10 s, which is the hang rule's case, not this one's.
TEST_F(BenchProgram, ASlowCombinationIsRecordedAsTooSlow)
{
    if (driverLevel() != "native")
        GTEST_SKIP() << "runs at the native level";
    const fs::path json = directory / "run.json";
    const ProgramResult run = bench("--test 2 --filter 'USE_VBOS / TOON / PASS_THRU / LOD off' --size 128x128 "
                                    "--frames 1 --repeats 2 --max-frame-seconds 0.5 --hang-seconds 300 --json '"
                                    + json.string() + "'");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", python("import json, re, sys\n"
                         "d = json.load(open(sys.argv[1]))\n"
                         "[c] = d['combinations']\n"
                         "m = re.fullmatch(r'too slow: one frame took (\\d+\\.\\d+) s', c['status'])\n"
                         "assert m and float(m.group(1)) >= 0.5, c['status']\n"
                         "assert c['repeatFrameMilliseconds'] == [], c\n",
                         json));
}

// A frame that outlasts the hang limit is the settings' work: the same
// settings are not drawn under the later methods.
// A child that draws nothing for the hang limit is hung when it waits
// (the run fails) and slow when it computes (reported, the run passes);
// either way the settings are not drawn under the other methods.
TEST_F(BenchProgram, SettingsThatTimeOutAreNotDrawnUnderOtherMethods)
{
    const struct {
        const char* fault;
        int status;
        const char* expected;
    } cases[] = {
        {"hang", 1,
         "USE_NO_CACHING_METHOD_1 measured\n"
         "USE_NO_CACHING_METHOD_2 measured\n"
         "USE_VERTEX_ARRAYS timed out\n"
         "USE_DISPLAY_LISTS not drawn: timed out under USE_VERTEX_ARRAYS\n"
         "USE_VBOS not drawn: timed out under USE_VERTEX_ARRAYS\n"},
        {"spin", 0,
         "USE_NO_CACHING_METHOD_1 measured\n"
         "USE_NO_CACHING_METHOD_2 measured\n"
         "USE_VERTEX_ARRAYS too slow: no frame in 2 s, still drawing\n"
         "USE_DISPLAY_LISTS not drawn: too slow under USE_VERTEX_ARRAYS\n"
         "USE_VBOS not drawn: too slow under USE_VERTEX_ARRAYS\n"},
    };
    for (const auto& c : cases) {
        const fs::path json = directory / (std::string(c.fault) + ".json");
        const ProgramResult run = bench("--test 2 --filter '/ PHONG / NO_USE / LOD off' --size 64x64 --frames 1 "
                                        "--repeats 1 --hang-seconds 2 --json '"
                                            + json.string() + "'",
                                        std::string("VELMORA_BENCH_FAULT=") + c.fault + ":USE_VERTEX_ARRAYS");
        EXPECT_EQ(c.status, run.status) << c.fault << "\n" << run.err;
        EXPECT_EQ(c.expected, python("import json, sys\n"
                                     "for c in json.load(open(sys.argv[1]))['combinations']:\n"
                                     "    print(c['name'].split(' / ')[0], c['status'] or 'measured')\n",
                                     json))
            << c.fault;
    }
}

namespace {

// Whether some process still runs with marker in its environment (the
// parent set it; its children and its Xvfb inherit it).
bool someProcessCarries(const std::string& marker)
{
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
        std::ifstream stat(entry.path() / "stat");
        std::string pid, command, state;
        stat >> pid >> command >> state;
        if (state != "Z" && text.find(marker) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

// SIGTERM to a sweep on a private Xvfb while a child draws: the children
// and the server end, the temporary folder goes, the stop is said, the
// JSON holds what was measured marked partial, and the exit status is
// 128 + 15.
TEST_F(BenchProgram, ASweepStoppedBySigtermLeavesNothingBehind)
{
    const std::string marker = "VELMORA_TEST_MARK=" + std::to_string(getpid()) + "-stop";
    const fs::path json = directory / "partial.json";
    const fs::path pidFile = directory / "pid";
    const fs::path rcFile = directory / "rc";
    const fs::path err = directory / "stderr.txt";
    const std::string command = "cd '" VELMORA_RUN_DIRECTORY "' && ( sh -c 'echo $$ >\"" + pidFile.string()
                                + "\"; exec env " + marker + " \"" VELMORA_BENCH_BINARY "\" --platform xvfb --test 2 "
                                  "--frames 20 --size 64x64 --json \"" + json.string() + "\"' >/dev/null 2>'"
                                + err.string() + "'; echo $? >'" + rcFile.string() + "' ) &";
    ASSERT_EQ(0, std::system(command.c_str()));
    // Polled with generous limits: a loaded machine starts slowly.
    const auto waitFor = [](const std::function<bool()>& condition, int seconds) {
        for (int tenth = 0; tenth < seconds * 10; ++tenth) {
            if (condition())
                return true;
            usleep(100000);
        }
        return condition();
    };
    ASSERT_TRUE(waitFor([&] { return readFile(err).find("[2/") != std::string::npos; }, 300)) << readFile(err);
    const pid_t bench = static_cast<pid_t>(std::stol(readFile(pidFile)));
    ASSERT_EQ(0, kill(bench, SIGTERM));
    ASSERT_TRUE(waitFor([&] { return !readFile(rcFile).empty(); }, 120)) << readFile(err);
    EXPECT_EQ("143\n", readFile(rcFile));
    EXPECT_NE(readFile(err).find("velmora-bench: interrupted by SIGTERM at "), std::string::npos) << readFile(err);
    EXPECT_FALSE(fs::exists("/tmp/velmora-sweep-" + std::to_string(bench)));
    EXPECT_TRUE(waitFor([&] { return !someProcessCarries(marker); }, 30)) << "a child or the Xvfb outlived the stop";
    EXPECT_EQ("", python("import json, sys\n"
                         "d = json.load(open(sys.argv[1]))\n"
                         "assert d['partial'].startswith('interrupted by SIGTERM at '), d.get('partial')\n"
                         "assert len(d['combinations']) >= 1, d['combinations']\n",
                         json));
}

// The validation runs in child processes like the sweep. A crash in one
// combination is recorded for it and the next child goes on; the methods
// drawn by both children are judged together from the frames they kept; a
// hang in a key sequence is recorded for that sequence.
TEST_F(BenchProgram, ValidationSurvivesACrashAndAHang)
{
    const fs::path json = directory / "validation.json";
    const ProgramResult crash = bench("--validate --test 2 --filter '/ PHONG / NO_USE / LOD off' --size 64x64 --seed 1 "
                                      "--output-dir '"
                                          + directory.string() + "' --json '" + json.string() + "'",
                                      "VELMORA_BENCH_FAULT=crash:USE_VERTEX_ARRAYS");
    EXPECT_EQ(1, crash.status) << crash.out << crash.err;
    EXPECT_EQ(
        1u,
        linesStartingWith(crash.out, "test 2 USE_VERTEX_ARRAYS / PHONG / NO_USE / LOD off: crashed: SIGSEGV").size())
        << crash.out;
    // Four methods drawn, three comparisons.
    EXPECT_EQ("USE_NO_CACHING_METHOD_1 matches\n"
              "USE_NO_CACHING_METHOD_2 matches\n"
              "USE_VERTEX_ARRAYS crashed: SIGSEGV\n"
              "USE_DISPLAY_LISTS matches\n"
              "USE_VBOS matches\n"
              "5 3 1 False\n",
              python("import json, sys\n"
                     "d = json.load(open(sys.argv[1]))\n"
                     "for c in d['combinations']:\n"
                     "    print(c['name'].split(' / ')[0], c['outcome'])\n"
                     "s = d['summary']\n"
                     "print(s['combinations'], s['comparisons'], s['crashedOrTimedOut'], d['passed'])\n",
                     json));

    const ProgramResult hang
        = bench("--validate --test 1 --size 64x64 --seed 1 --hang-seconds 2 --output-dir '" + directory.string() + "'",
                "VELMORA_BENCH_FAULT='hang:DRAW_ELEMENTS / keys'");
    EXPECT_EQ(1, hang.status) << hang.out << hang.err;
    EXPECT_EQ(1u, linesStartingWith(hang.out, "test 1 keys walk: timed out").size()) << hang.out;
    const std::vector<std::string> keys = linesStartingWith(hang.out, "Key validation with seed 1: ");
    ASSERT_EQ(1u, keys.size()) << hang.out;
    EXPECT_NE(keys[0].find(" 2 crashed or timed out: FAILED"), std::string::npos) << keys[0];
    // The combinations before the keys still pass.
    EXPECT_EQ(1u, linesStartingWith(hang.out, "Validation on ").size()) << hang.out;
    EXPECT_NE(hang.out.find(" with OpenGL errors: passed"), std::string::npos) << hang.out;
}

// A combination or key sequence whose child passes the hang limit while
// still drawing is too slow for the driver, not crashed or hung: it is
// listed as not compared, skipped in the JUnit, and the run passes; the
// settings are not drawn again under the later methods. The start line
// counts what the run draws (test 1: 3 paths x 5 views, and 3 + 3 key
// steps under its 2 compared paths) and bounds its time by the 2 s limit:
// 5 x 2 x 2 s = 20 s; 15 x 2 x 2 s + 2 sequences x 2 methods x (3 + 2)
// x 2 s = 100 s. Test 1 compares each view's two whole-cube paths and its
// range path against the faces drawn alone: 10 comparisons.
TEST_F(BenchProgram, ValidationReportsTooSlowSettingsWithoutFailing)
{
    const struct {
        const char* name;
        const char* arguments;
        const char* fault;
        const char* startLine;
        std::vector<std::string> notCompared;
        const char* junit;
        const char* summaries;
    } cases[] = {
        {"combination",
         "--test 2 --filter '/ PHONG / NO_USE / LOD off'",
         "spin:USE_VERTEX_ARRAYS",
         "Validating 5 combinations and 0 key steps, each test's in child processes; at most 0 min 20 s with every "
         "scene and frame at the 2 s limit, far less as a rule",
         {"test 2 USE_VERTEX_ARRAYS / PHONG / NO_USE / LOD off: not compared: too slow (no frame in 2 s, still "
          "drawing)",
          "test 2 USE_DISPLAY_LISTS / PHONG / NO_USE / LOD off: not compared: too slow under USE_VERTEX_ARRAYS",
          "test 2 USE_VBOS / PHONG / NO_USE / LOD off: not compared: too slow under USE_VERTEX_ARRAYS"},
         "validation: combinations 5 0 3\n"
         "validation: key sequences 0 0 0\n"
         "USE_VERTEX_ARRAYS / PHONG / NO_USE / LOD off | skipped: not compared: too slow (no frame in 2 s, still "
         "drawing)\n"
         "USE_DISPLAY_LISTS / PHONG / NO_USE / LOD off | skipped: not compared: too slow under USE_VERTEX_ARRAYS\n"
         "USE_VBOS / PHONG / NO_USE / LOD off | skipped: not compared: too slow under USE_VERTEX_ARRAYS\n",
         "5 1 3 0 | 0 0 0 | True\n"},
        {"key sequence",
         "--test 1 --walk 3",
         "spin:DRAW_ELEMENTS / keys walk",
         "Validating 15 combinations and 6 key steps, each test's in child processes; at most 1 min 40 s with every "
         "scene and frame at the 2 s limit, far less as a rule",
         {"test 1 keys walk: not compared: too slow (no frame in 2 s, still drawing)"},
         "validation: combinations 15 0 0\n"
         "validation: key sequences 2 0 1\n"
         "keys walk | skipped: not compared: too slow (no frame in 2 s, still drawing)\n",
         "15 10 0 0 | 3 1 0 | True\n"},
    };
    for (const auto& c : cases) {
        const fs::path junit = directory / "validate.xml";
        const fs::path json = directory / "validate.json";
        const ProgramResult run
            = bench(std::string("--validate ") + c.arguments + " --size 64x64 --seed 7 --hang-seconds 2 --output-dir '"
                        + directory.string() + "' --junit '" + junit.string() + "' --json '" + json.string() + "'",
                    std::string("VELMORA_BENCH_FAULT='") + c.fault + "'");
        EXPECT_EQ(0, run.status) << c.name << "\n" << run.out << run.err;
        EXPECT_EQ(std::vector<std::string>{c.startLine}, linesStartingWith(run.out, "Validating ")) << c.name;
        std::vector<std::string> notCompared;
        for (const std::string& line : linesStartingWith(run.out, "test "))
            if (line.find(": not compared") != std::string::npos)
                notCompared.push_back(line);
        EXPECT_EQ(c.notCompared, notCompared) << c.name << "\n" << run.out;
        EXPECT_EQ(std::string::npos, run.out.find("crashed or timed out")) << c.name << "\n" << run.out;
        // The counts, and each case skipped or failed, as CI reads them.
        EXPECT_EQ(c.junit, python(R"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for suite in root.iter('testsuite'):
    print(suite.get('name'), suite.get('tests'), suite.get('failures'), suite.get('skipped'))
for case in root.iter('testcase'):
    for kind in ('skipped', 'failure'):
        if case.find(kind) is not None:
            print(case.get('name'), '|', kind + ':', case.find(kind).get('message'))
)",
                                  junit))
            << c.name;
        // combinations, comparisons, not compared for slowness, crashed |
        // the same of the key validation (steps) | passed
        EXPECT_EQ(c.summaries, python("import json, sys\n"
                                      "d = json.load(open(sys.argv[1]))\n"
                                      "s, k = d['summary'], d['keys']\n"
                                      "print(s['combinations'], s['comparisons'], s['notComparedTooSlow'],\n"
                                      "      s['crashedOrTimedOut'], '|', k['steps'], k['notComparedTooSlow'],\n"
                                      "      k['crashedOrTimedOut'], '|', d['passed'])\n",
                                      json))
            << c.name;
    }
}

// The combinations found too slow are handed to the key children, whose
// sequences stay out of those settings (here the defaults' Phong without a
// stage, found too slow under vertex arrays) instead of being stopped there.
TEST_F(BenchProgram, KeySequencesStayOutOfSettingsFoundTooSlow)
{
    std::string skips;
    for (const char* other : {"FIXED", "BLINN", "GAUSSIAN", "TOON", "GOOCH", "PASS_THRU", "CREATE", "LOD on", "fog",
                              "outline", "texture", "spherical", "environment", "motion blur"})
        skips += std::string(" --skip '") + other + "'";
    const ProgramResult run = bench("--validate --test 2" + skips
                                        + " --slices 8 --walk 3 --size 64x64 --seed 7 --hang-seconds 2 "
                                          "--output-dir '"
                                        + directory.string() + "'",
                                    "VELMORA_BENCH_FAULT='spin:USE_VERTEX_ARRAYS / PHONG'");
    EXPECT_EQ(0, run.status) << run.out << run.err;
    const std::vector<std::string> plan = linesStartingWith(run.out, "test 2: ");
    ASSERT_EQ(1u, plan.size()) << run.out;
    EXPECT_TRUE(std::regex_search(plan[0], std::regex(", [1-9][0-9]* that lead to settings too slow for this driver$")))
        << plan[0];
    EXPECT_EQ(std::string::npos, run.out.find("keys from the defaults: not compared")) << run.out;
    EXPECT_EQ(
        1u, linesStartingWith(run.out, "test 2 USE_VERTEX_ARRAYS / PHONG / NO_USE / LOD off: not compared: too slow (")
                .size())
        << run.out;
}

// --screenshots: each combination's last measured frame as a PNG named
// after it, the cube in colour on the scene's white and black, and one
// contact sheet: three tiles 256 wide with gaps of 8, each 256 tall with
// two 15-pixel caption lines 4 below it. The PNGs are decoded by the check.
TEST_F(BenchProgram, ScreenshotsAndAContactSheet)
{
    if (driverLevel() != "native")
        GTEST_SKIP() << "runs at the native level";
    const fs::path shots = directory / "shots" / "new"; // the program makes it
    const ProgramResult run
        = bench("--test 1 --frames 1 --warmup 0 --repeats 1 --size 64x64 --screenshots '" + shots.string() + "'");
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("test1-DRAW_ARRAYS.png 64 64 in colour\n"
              "test1-DRAW_ELEMENTS.png 64 64 in colour\n"
              "test1-DRAW_RANGE_ELEMENTS.png 64 64 in colour\n"
              "test1-contact-sheet.png 800 306\n",
              python(R"(import os, struct, sys, zlib
def decode(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    at, idat = 8, b''
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        if kind == b'IDAT':
            idat += body
        at += 12 + length
    assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
    n = 4 if colour == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), width * n, [], bytearray(width * n)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a, b, c = line[i - n] if i >= n else 0, prev[i], prev[i - n] if i >= n else 0
            p = a + b - c
            guess = [0, a, b, (a + b) // 2,
                     a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c]
            line[i] = (line[i] + guess[kind]) & 255
        rows.append(line)
        prev = line
    return width, height, [tuple(row[x * n:x * n + 3]) for row in rows for x in range(width)]
for name in sorted(os.listdir(sys.argv[1])):
    path = os.path.join(sys.argv[1], name)
    if name.endswith('contact-sheet.png'):
        print(name, *struct.unpack('>II', open(path, 'rb').read()[16:24]))
        continue
    width, height, pixels = decode(path)
    coloured = sum(1 for p in pixels if max(p) - min(p) > 64)
    print(name, width, height, 'in colour' if coloured >= 64 else 'blank: %d coloured pixels' % coloured)
)",
                     shots));

    // Said in one line before anything is drawn, as a usage error.
    std::ofstream(directory / "file") << "in the way";
    const ProgramResult blocked
        = bench("--test 1 --screenshots '" + (directory / "file" / "shots").string() + "'", "DISPLAY=");
    EXPECT_EQ(2, blocked.status);
    EXPECT_EQ("", blocked.out);
    EXPECT_EQ(1u, linesStartingWith(blocked.err, "").size()) << blocked.err;
    EXPECT_EQ(0u, blocked.err.rfind(std::string(VELMORA_BENCH_BINARY) + ": cannot create the screenshot directory "
                                    + (directory / "file" / "shots").string() + ": "))
        << blocked.err;
}

// --html: a sweep with a crashed combination and a validation with one
// method's frame changed each make a whole page whose every picture lies
// inside its directory (made by the program); the changed method is named
// the odd one out beside its picture, the majority's and their difference.
TEST_F(BenchProgram, ReportPagesOfASweepAndOfAValidation)
{
    if (driverLevel() != "native")
        GTEST_SKIP() << "runs at the native level";
    const std::string pageCheck = R"(import html.parser, os, sys
class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.lines, self.sources = [], []
    def handle_starttag(self, tag, attributes):
        a = dict(attributes)
        classes = (a.get('class') or '').split()
        if tag == 'body':
            self.lines.append('page ' + a['data-page'])
        if tag == 'tr' and 'combination' in classes:
            self.lines.append(a['data-name'] + ': ' + (a.get('data-status') or a.get('data-outcome')))
        if tag == 'img':
            self.sources.append(a['src'])
            if 'method-picture' in classes:
                self.lines.append('picture of ' + a['data-method'])
            if 'difference' in classes:
                self.lines.append('difference')
        self.odd = tag == 'span' and 'odd-method' in classes
    def handle_data(self, data):
        if getattr(self, 'odd', False):
            self.lines.append('odd one out ' + data)
            self.odd = False
page = Page()
text = open(os.path.join(sys.argv[1], 'index.html')).read()
page.feed(text)
print(*page.lines, sep='\n')
print('pictures', len(page.sources), 'missing', [s for s in page.sources if not os.path.isfile(os.path.join(sys.argv[1], s))])
print('whole' if text.endswith('</html>\n') else 'cut')
)";
    const fs::path sweepPage = directory / "pages" / "sweep";
    const ProgramResult sweep = bench("--platform egl --test 1 --frames 2 --repeats 1 --size 64x64 --html '"
                                          + sweepPage.string() + "'",
                                      "VELMORA_BENCH_FAULT=crash:DRAW_ELEMENTS");
    EXPECT_EQ(1, sweep.status) << sweep.err;
    EXPECT_EQ("page sweep\n"
              "DRAW_ARRAYS: measured\n"
              "DRAW_ELEMENTS: crashed\n"
              "DRAW_RANGE_ELEMENTS: measured\n"
              "pictures 3 missing []\n"
              "whole\n",
              python(pageCheck, sweepPage));

    const fs::path validationPage = directory / "pages" / "validation";
    const ProgramResult validation
        = bench("--platform egl --validate --test 2 --filter '/ PHONG / NO_USE / LOD off' --size 64x64 --seed 1 "
                "--walk 0 --html '"
                    + validationPage.string() + "'",
                "VELMORA_BENCH_FAULT='alter:USE_VBOS / PHONG'");
    EXPECT_EQ(1, validation.status) << validation.out << validation.err;
    EXPECT_EQ("page validate\n"
              "USE_NO_CACHING_METHOD_1 / PHONG / NO_USE / LOD off: matches\n"
              "USE_NO_CACHING_METHOD_2 / PHONG / NO_USE / LOD off: matches\n"
              "USE_VERTEX_ARRAYS / PHONG / NO_USE / LOD off: matches\n"
              "USE_DISPLAY_LISTS / PHONG / NO_USE / LOD off: matches\n"
              "USE_VBOS / PHONG / NO_USE / LOD off: mismatch\n"
              "picture of USE_NO_CACHING_METHOD_1\n"
              "picture of USE_VBOS\n"
              "difference\n"
              "odd one out USE_VBOS\n"
              "pictures 3 missing []\n"
              "whole\n",
              python(pageCheck, validationPage));
}
