#include "measure/BenchReport.h"

#include "SampleReport.h"

#include <gtest/gtest.h>

TEST(BenchReport, FiguresOfOneCombination)
{
    CombinationFigures figures = figuresOf(sampleReport().combinations[0]);
    EXPECT_EQ(5u, figures.all.frames);
    EXPECT_NEAR(12.0, figures.all.p5, 1e-9);
    EXPECT_NEAR(30.0, figures.all.p50, 1e-9);
    EXPECT_NEAR(48.0, figures.all.p95, 1e-9);
    EXPECT_NEAR(49.6, figures.all.p99, 1e-9);
    EXPECT_NEAR(50.0, figures.all.max, 1e-9);
    EXPECT_NEAR(1000.0 / 30.0, figures.all.medianFps, 1e-9);
    EXPECT_NEAR(1000.0 * 1000.0 / 30.0, figures.trianglesPerSecond, 1e-6);
    ASSERT_EQ(2u, figures.repeatMedianFps.size());
    EXPECT_NEAR(50.0, figures.repeatMedianFps[0], 1e-9); // median 20 ms
    EXPECT_NEAR(1000.0 / 45.0, figures.repeatMedianFps[1], 1e-9); // median of 40 and 50
    EXPECT_NEAR(1000.0 / 45.0, figures.repeatMinFps, 1e-9);
    EXPECT_NEAR(50.0, figures.repeatMaxFps, 1e-9);
}

TEST(BenchReport, TableHasTheRunThenAnAlignedRowPerCombination)
{
    const char* expected = "velmora-bench 7.0.0.0\n"
                           "vendor:    Mesa\n"
                           "renderer:  llvmpipe (LLVM 15.0.6, 256 bits)\n"
                           "version:   4.5 (Compatibility Profile) Mesa 22.3.6\n"
                           "GLSL:      4.50\n"
                           "machine:   2 processors, 3 MiB memory\n"
                           "window:    640x480, vsync off\n"
                           "frames:    2 warmup and 3 measured per combination, 2 repeats\n"
                           "\n"
                           "Test 1\n"
                           "combination                         median FPS  p50 ms  p95 ms  p99 ms  max ms  "
                           "triangles/s   repeat FPS  errors\n"
                           "Immediate mode / fixed                    33.3   30.00   48.00   49.60   50.00      "
                           "33.33 k    22.2\u201350.0       0\n"
                           "\n"
                           "Test 2\n"
                           "combination                         median FPS  p50 ms  p95 ms  p99 ms  max ms  "
                           "triangles/s   repeat FPS  errors\n"
                           "Fancy \"quoted\", name / Phong / fog       200.0    5.00    5.90    5.98    6.00     "
                           "400.00 M  166.7\u2013222.2       3\n"
                           "    first error: GL_INVALID_ENUM second line\n";
    EXPECT_EQ(expected, reportTableText(sampleReport()));
}

TEST(BenchReport, JsonReadsInPython)
{
    std::string file = temporaryFile("report.json");
    writeTextFile(file, reportJsonText(sampleReport()));
    const char* script = R"(import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8'))
print(list(d.keys()))
print(d['program']['name'], d['program']['version'])
print(d['driver']['vendor'], '|', d['driver']['renderer'], '|', d['driver']['version'], '|', d['driver']['shadingLanguage'])
print(d['machine']['processors'], d['machine']['memoryBytes'])
print(d['window']['width'], d['window']['height'], d['vsync'])
print(d['frames']['warmup'], d['frames']['measured'], d['frames']['repeats'])
for c in d['combinations']:
    print(c['test'], repr(c['name']), c['cachingMethod'], c['lightingModel'], c['geometryShader'], c['lod'],
          repr(c['effect']), c['trianglesPerFrame'])
    print(c['repeatFrameMilliseconds'], c['glErrors'], c['debugMessages'], repr(c['firstError']))
    print('%.4f %.4f %.4f %.4f %.4f %.4f %.2f' % (c['medianFps'], c['p5'], c['p50'], c['p95'], c['p99'], c['max'],
                                                  c['trianglesPerSecond']))
    print(' '.join('%.4f' % f for f in c['repeatMedianFps']), '%.4f %.4f' % (c['repeatMinFps'], c['repeatMaxFps']))
)";
    const char* expected = R"(['program', 'driver', 'machine', 'window', 'vsync', 'frames', 'combinations']
velmora-bench 7.0.0.0
Mesa | llvmpipe (LLVM 15.0.6, 256 bits) | 4.5 (Compatibility Profile) Mesa 22.3.6 | 4.50
2 3145733
640 480 off
2 3 2
1 'Immediate mode / fixed' Immediate mode fixed none False '' 1000.0
[[10.0, 20.0, 30.0], [40.0, 50.0]] 0 0 ''
33.3333 12.0000 30.0000 48.0000 49.6000 50.0000 33333.33
50.0000 22.2222 22.2222 50.0000
2 'Fancy "quoted", name / Phong / fog' VBOs Phong normals True 'fog' 2000000.0
[[4.0, 5.0], [6.0]] 1 2 'GL_INVALID_ENUM\nsecond line'
200.0000 4.1000 5.0000 5.9000 5.9800 6.0000 400000000.00
222.2222 166.6667 166.6667 222.2222
)";
    EXPECT_EQ(expected, runPython(script, file));
}

TEST(BenchReport, JsonReadsBackIntoTheSameReport)
{
    const BenchReport original = sampleReport();
    std::string error = "stale";
    std::optional<BenchReport> read = readReportJson(reportJsonText(original), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ("", error);
    EXPECT_EQ(original.programVersion, read->programVersion);
    EXPECT_EQ(original.driver.vendor, read->driver.vendor);
    EXPECT_EQ(original.driver.renderer, read->driver.renderer);
    EXPECT_EQ(original.driver.version, read->driver.version);
    EXPECT_EQ(original.driver.shadingLanguage, read->driver.shadingLanguage);
    EXPECT_EQ(2, read->machine.processors);
    EXPECT_EQ(3145733u, read->machine.memoryBytes);
    EXPECT_EQ(640, read->width);
    EXPECT_EQ(480, read->height);
    EXPECT_TRUE(read->vsyncOff);
    EXPECT_EQ(2, read->warmupFrames);
    EXPECT_EQ(3, read->measuredFrames);
    EXPECT_EQ(2, read->repeats);
    ASSERT_EQ(2u, read->combinations.size());
    for (std::size_t i = 0; i < 2; ++i) {
        const CombinationResult& a = original.combinations[i];
        const CombinationResult& b = read->combinations[i];
        EXPECT_EQ(a.test, b.test);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.cachingMethod, b.cachingMethod);
        EXPECT_EQ(a.lightingModel, b.lightingModel);
        EXPECT_EQ(a.geometryShader, b.geometryShader);
        EXPECT_EQ(a.lod, b.lod);
        EXPECT_EQ(a.effect, b.effect);
        EXPECT_EQ(a.trianglesPerFrame, b.trianglesPerFrame);
        EXPECT_EQ(a.repeatFrameMilliseconds, b.repeatFrameMilliseconds);
        EXPECT_EQ(a.glErrors, b.glErrors);
        EXPECT_EQ(a.debugMessages, b.debugMessages);
        EXPECT_EQ(a.firstError, b.firstError);
    }
}

namespace {

// A report as another program could write it, by hand: the reader needs
// the raw samples, not the derived figures.
const std::string minimalReport = R"({"program": {"name": "velmora-bench", "version": "7.0.0.1"},
 "driver": {"vendor": "V", "renderer": "R", "version": "4.5", "shadingLanguage": "4.50"},
 "machine": {"processors": 4, "memoryBytes": 17179869184},
 "window": {"width": 800, "height": 600},
 "vsync": "on",
 "frames": {"warmup": 1, "measured": 2, "repeats": 1},
 "combinations": [{"test": 3, "name": "VBOs / Toon", "cachingMethod": "VBOs", "lightingModel": "Toon",
   "geometryShader": "none", "lod": false, "effect": "", "trianglesPerFrame": 500, "glErrors": 0,
   "debugMessages": 0, "firstError": "", "repeatFrameMilliseconds": [[2, 4]]}]})";

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(BenchReport, ReadsAHandWrittenReport)
{
    std::string error;
    std::optional<BenchReport> read = readReportJson(minimalReport, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ("7.0.0.1", read->programVersion);
    EXPECT_EQ("R", read->driver.renderer);
    EXPECT_EQ(17179869184u, read->machine.memoryBytes); // 16 GiB, past 32 bits
    EXPECT_EQ(800, read->width);
    EXPECT_FALSE(read->vsyncOff);
    EXPECT_EQ(2, read->measuredFrames);
    ASSERT_EQ(1u, read->combinations.size());
    EXPECT_EQ(3, read->combinations[0].test);
    EXPECT_EQ("VBOs / Toon", read->combinations[0].name);
    EXPECT_EQ(500.0, read->combinations[0].trianglesPerFrame);
    EXPECT_NEAR(1000.0 / 3.0, figuresOf(read->combinations[0]).all.medianFps, 1e-9); // median of 2 and 4 ms
}

TEST(BenchReport, MalformedJsonGivesOneLineAndNoReport)
{
    const std::string deep(100000, '[');
    struct Case {
        std::string name;
        std::string text;
        std::string error; // empty: any one-line error
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"not JSON", "velmora", ""},
        {"unclosed", "{", ""},
        {"truncated", minimalReport.substr(0, minimalReport.size() / 2), ""},
        {"trailing text", minimalReport + " x", ""},
        {"bad UTF-8", replaced(minimalReport, "\"R\"", "\"\xff\""), ""},
        {"NUL byte", replaced(minimalReport, "\"R\"", std::string("\"R\0\"", 4)), ""},
        {"number past double", replaced(minimalReport, "[[2, 4]]", "[[2, 1e400]]"), ""},
        {"100000 open brackets", deep, ""},
        {"array", "[]", "the report should be a JSON object"},
        {"empty object", "{}", "'program' is missing"},
        {"another program", replaced(minimalReport, "velmora-bench", "glmark2"), "not a velmora-bench report"},
        {"width as text", replaced(minimalReport, "\"width\": 800", "\"width\": \"800\""),
         "'window.width' should be a whole number"},
        {"width with exponent", replaced(minimalReport, "\"width\": 800", "\"width\": 8e2"),
         "'window.width' should be a whole number"},
        {"negative width", replaced(minimalReport, "\"width\": 800", "\"width\": -800"),
         "'window.width' is out of range"},
        {"width past int", replaced(minimalReport, "\"width\": 800", "\"width\": 99999999999"),
         "'window.width' is out of range"},
        {"no machine", replaced(minimalReport, "\"machine\"", "\"computer\""), "'machine' is missing"},
        {"memory as text", replaced(minimalReport, "17179869184", "\"16 GiB\""),
         "'machine.memoryBytes' should be a whole number"},
        {"no name", replaced(minimalReport, "\"name\": \"VBOs / Toon\", ", ""), "'combinations[0].name' is missing"},
        {"lod as number", replaced(minimalReport, "\"lod\": false", "\"lod\": 0"),
         "'combinations[0].lod' should be true or false"},
        {"combination not an object", replaced(minimalReport, "\"combinations\": [", "\"combinations\": [7, "),
         "'combinations[0]' should be an object"},
        {"combinations not an array", replaced(minimalReport, "\"combinations\": [{", "\"combinations\": {\"a\": {"),
         ""},
        {"repeat not an array", replaced(minimalReport, "[[2, 4]]", "[2, 4]"),
         "'combinations[0].repeatFrameMilliseconds[0]' should be an array"},
        {"frame time as text", replaced(minimalReport, "[[2, 4]]", "[[2, \"4\"]]"),
         "'combinations[0].repeatFrameMilliseconds[0]' should hold frame times in milliseconds"},
        {"negative frame time", replaced(minimalReport, "[[2, 4]]", "[[2, -4]]"),
         "'combinations[0].repeatFrameMilliseconds[0]' should hold frame times in milliseconds"},
        // Deep but well-formed: the parse succeeds and the document must be
        // released without running out of stack.
        {"deeply nested effect",
         replaced(minimalReport, "\"effect\": \"\"", "\"effect\": " + deep + std::string(deep.size(), ']')),
         "'combinations[0].effect' should be a string"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<BenchReport> read = readReportJson(c.text, error);
        EXPECT_FALSE(read) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(std::string::npos, error.find('\n')) << c.name << ": " << error;
        if (!c.error.empty()) {
            EXPECT_EQ(c.error, error) << c.name;
        }
    }
}

TEST(BenchReport, ReadsAHugeRepeat)
{
    std::string samples;
    for (int frame = 0; frame < 200000; ++frame)
        samples += (frame ? ", " : "") + std::to_string(1 + frame % 3); // 1, 2, 3, 1, ...
    std::string error;
    std::optional<BenchReport> read = readReportJson(replaced(minimalReport, "[[2, 4]]", "[[" + samples + "]]"), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(200000u, read->combinations[0].repeatFrameMilliseconds[0].size());
    EXPECT_EQ(2.0, figuresOf(read->combinations[0]).all.p50);
}

TEST(BenchReport, CsvReadsInPythonWithOneRowPerCombination)
{
    std::string file = temporaryFile("report.csv");
    writeTextFile(file, reportCsvText(sampleReport()));
    const char* script = R"(import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
print(len(rows), sorted(set(len(row) for row in rows)))
print('|'.join(rows[0]))
for row in rows[1:]:
    print('|'.join(repr(field) if i in (14, 32) else field for i, field in enumerate(row)))
)";
    const char* expected
        = "3 [33]\n"
          "program_version|vendor|renderer|gl_version|glsl_version|processors|memory_bytes|width|height|vsync|warmup|"
          "frames|repeats|test|name|caching_method|lighting_model|geometry_shader|lod|effect|triangles_per_frame|"
          "median_fps|p5_ms|p50_ms|p95_ms|p99_ms|max_ms|triangles_per_second|repeat_min_fps|repeat_max_fps|gl_errors|"
          "debug_messages|first_error\n"
          "7.0.0.0|Mesa|llvmpipe (LLVM 15.0.6, 256 bits)|4.5 (Compatibility Profile) Mesa 22.3.6|4.50|2|3145733|640|"
          "480|off|2|3|2|1|'Immediate mode / fixed'|Immediate mode|fixed|none|off||1000|33.333|12.0000|30.0000|"
          "48.0000|49.6000|50.0000|33333|22.222|50.000|0|0|''\n"
          "7.0.0.0|Mesa|llvmpipe (LLVM 15.0.6, 256 bits)|4.5 (Compatibility Profile) Mesa 22.3.6|4.50|2|3145733|640|"
          "480|off|2|3|2|2|'Fancy \"quoted\", name / Phong / fog'|VBOs|Phong|normals|on|fog|2000000|200.000|4.1000|"
          "5.0000|5.9000|5.9800|6.0000|400000000|166.667|222.222|1|2|'GL_INVALID_ENUM\\nsecond line'\n";
    EXPECT_EQ(expected, runPython(script, file));
}
