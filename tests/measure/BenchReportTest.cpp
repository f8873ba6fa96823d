/*
 * Tests the benchmark report module end to end. figuresOf derives percentiles, frame rates,
 * triangle rates, CPU and GPU shares and window-size scaling fits from a combination's raw
 * per-repeat frame times and counters. reportTableText, reportJsonText and reportCsvText render a
 * whole BenchReport, and readReportJson parses JSON back into one, reporting any failure as a
 * single line. The JSON and CSV tests write the output to a file and run a Python script over it,
 * so the standard json and csv modules must read it as expected. sweepSummaryText and
 * sweepExitStatus turn the combinations' statuses and error counts into a closing line and an exit
 * code.
 */
#include "measure/BenchReport.h"

#include "SampleReport.h"

#include <gtest/gtest.h>

// The first sample combination holds repeats of 10, 20, 30 ms and 40, 50 ms, as the JSON test's
// output shows; these expected figures are worked from those five frames.
TEST(BenchReport, FiguresOfOneCombination)
{
    CombinationFigures figures = figuresOf(sampleReport().combinations[0]);
    EXPECT_EQ(5u, figures.all.frames);
    // Percentiles pool every repeat's frames. The expected values match linear interpolation at
    // rank q·(n−1) over the sorted samples: p5 at 0.05·4 = 0.2 gives 10 + 0.2·10 = 12, p95 at 3.8
    // gives 48 and p99 at 3.96 gives 49.6.
    EXPECT_NEAR(12.0, figures.all.p5, 1e-9);
    EXPECT_NEAR(30.0, figures.all.p50, 1e-9);
    EXPECT_NEAR(48.0, figures.all.p95, 1e-9);
    EXPECT_NEAR(49.6, figures.all.p99, 1e-9);
    EXPECT_NEAR(50.0, figures.all.max, 1e-9);
    // The median frame rate comes from the median frame time: 1000 / 30 ms is about 33.3 FPS.
    EXPECT_NEAR(1000.0 / 30.0, figures.all.medianFps, 1e-9);
    // Triangles per second is triangles per frame times the median frame rate: 1000 · 1000 / 30,
    // about 33333.
    EXPECT_NEAR(1000.0 * 1000.0 / 30.0, figures.trianglesPerSecond, 1e-6);
    // There is one median frame rate per repeat, so the two repeats give two entries.
    ASSERT_EQ(2u, figures.repeatMedianFps.size());
    EXPECT_NEAR(50.0, figures.repeatMedianFps[0], 1e-9); // median 20 ms
    EXPECT_NEAR(1000.0 / 45.0, figures.repeatMedianFps[1], 1e-9); // median of 40 and 50
    // Minimum and maximum are taken over the per-repeat medians, not over single frames, so the
    // slower repeat at 45 ms sets the minimum.
    EXPECT_NEAR(1000.0 / 45.0, figures.repeatMinFps, 1e-9);
    EXPECT_NEAR(50.0, figures.repeatMaxFps, 1e-9);
}

// The table prints the run's settings as a heading block, then one block per test with a column
// header and one row per combination.
TEST(BenchReport, TableHasTheRunThenAnAlignedRowPerCombination)
{
    // Memory of 3145733 bytes prints as 3 MiB. Triangles per second are scaled with a suffix:
    // 33333 becomes 33.33 k and 2000000 · 200 becomes 400.00 M. Repeat FPS is the minimum and
    // maximum of the repeat medians joined by an en dash. In test 2, errors is 3, the sum of 1 GL
    // error and 2 debug messages. The first error's newline becomes a space, so it stays on its
    // own indented line.
    const char* expected = "velmora-bench 7.0.0.0\n"
                           "platform:  egl surfaceless\n"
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
    // The report goes through a real file so the Python reader sees the exact bytes, encoding
    // included.
    std::string file = temporaryFile("report.json");
    writeTextFile(file, reportJsonText(sampleReport()));
    // The script prints the top-level key order and every field, using repr for strings so that
    // quotes, empty strings and newlines show exactly.
    const char* script = R"(import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8'))
print(list(d.keys()))
print(d['program']['name'], d['program']['version'])
print(d['driver']['platform'], '|', d['driver']['vendor'], '|', d['driver']['renderer'], '|', d['driver']['version'], '|', d['driver']['shadingLanguage'])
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
    // Key order is fixed. vsync is a string, lod a JSON boolean and trianglesPerFrame a float. The
    // raw repeat arrays are written next to the derived figures, and firstError keeps its newline
    // as a JSON escape.
    const char* expected = R"(['program', 'driver', 'machine', 'window', 'vsync', 'frames', 'combinations']
velmora-bench 7.0.0.0
egl surfaceless | Mesa | llvmpipe (LLVM 15.0.6, 256 bits) | 4.5 (Compatibility Profile) Mesa 22.3.6 | 4.50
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
    // The error starts with a non-empty value so that the later check proves a successful read
    // clears it.
    std::string error = "stale";
    std::optional<BenchReport> read = readReportJson(reportJsonText(original), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ("", error);
    EXPECT_EQ(original.programVersion, read->programVersion);
    EXPECT_EQ(original.driver.vendor, read->driver.vendor);
    EXPECT_EQ(original.driver.renderer, read->driver.renderer);
    EXPECT_EQ(original.driver.version, read->driver.version);
    EXPECT_EQ(original.driver.shadingLanguage, read->driver.shadingLanguage);
    // The platform is checked against the literal text; the read must carry the field over, not
    // default it.
    EXPECT_EQ("egl surfaceless", read->driver.platform);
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
        // Frame times compare with exact equality, so the written JSON must give back the very
        // same doubles.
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

// Replaces only the first occurrence of from. The expectation fails if from is not found, so a
// case can never silently run on the unchanged report; the text then comes back untouched.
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
    // The hand-written report has no platform and no derived figures, yet it must still read.
    std::optional<BenchReport> read = readReportJson(minimalReport, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ("7.0.0.1", read->programVersion);
    EXPECT_EQ("R", read->driver.renderer);
    EXPECT_EQ(17179869184u, read->machine.memoryBytes); // 16 GiB, past 32 bits
    EXPECT_EQ(800, read->width);
    // vsync "on" reads as vsyncOff false; only the string decides the flag.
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
    // A hundred thousand open brackets check that parsing such input fails with an error and does
    // not run out of stack.
    const std::string deep(100000, '[');
    // One malformed input, its label for failure messages, and the exact error expected.
    struct Case {
        std::string name;
        std::string text;
        std::string error; // empty: any one-line error
    };
    // The first group breaks the JSON syntax itself and accepts any one-line message. The rest are
    // valid JSON that break the report's shape, and expect a message naming the offending path,
    // such as combinations[0].lod.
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
    // Every case must give no report and a non-empty error without a newline, so the error fits a
    // single line of output.
    for (const Case& c : cases) {
        std::string error;
        std::optional<BenchReport> read = readReportJson(c.text, error);
        EXPECT_FALSE(read) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(std::string::npos, error.find('\n')) << c.name << ": " << error;
        // An empty expected error means only the shape of the message is checked, not its words.
        if (!c.error.empty()) {
            EXPECT_EQ(c.error, error) << c.name;
        }
    }
}

TEST(BenchReport, ReadsAHugeRepeat)
{
    // The 200000 samples cycle 1, 2, 3, giving 66667 ones, 66667 twos and 66666 threes.
    std::string samples;
    for (int frame = 0; frame < 200000; ++frame)
        samples += (frame ? ", " : "") + std::to_string(1 + frame % 3); // 1, 2, 3, 1, ...
    std::string error;
    // All the samples go into the only repeat of the hand-written report, to check that a very
    // long array reads in full.
    std::optional<BenchReport> read = readReportJson(replaced(minimalReport, "[[2, 4]]", "[[" + samples + "]]"), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(200000u, read->combinations[0].repeatFrameMilliseconds[0].size());
    // The median rank 0.5 · 199999 = 99999.5 falls among the twos, which sit at sorted indices
    // 66667 to 133333, so p50 is exactly 2.
    EXPECT_EQ(2.0, figuresOf(read->combinations[0]).all.p50);
}

TEST(BenchReport, CsvReadsInPythonWithOneRowPerCombination)
{
    std::string file = temporaryFile("report.csv");
    writeTextFile(file, reportCsvText(sampleReport()));
    // The script prints the row count and the set of distinct row lengths, so one ragged row would
    // show. Columns 14 and 32, the name and the first error, are printed with repr so quoting and
    // the embedded newline are visible.
    const char* script = R"(import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
print(len(rows), sorted(set(len(row) for row in rows)))
print('|'.join(rows[0]))
for row in rows[1:]:
    print('|'.join(repr(field) if i in (14, 32) else field for i, field in enumerate(row)))
)";
    // The first 33 columns as they always were; the later ones appended,
    // empty or 0 for a report without those figures. p99.9 and the lows as
    // in timedSampleReport.
    const char* expected
        = "3 [58]\n"
          "program_version|vendor|renderer|gl_version|glsl_version|processors|memory_bytes|width|height|vsync|warmup|"
          "frames|repeats|test|name|caching_method|lighting_model|geometry_shader|lod|effect|triangles_per_frame|"
          "median_fps|p5_ms|p50_ms|p95_ms|p99_ms|max_ms|triangles_per_second|repeat_min_fps|repeat_max_fps|gl_errors|"
          "debug_messages|first_error|"
          "status|p999_ms|low_1pct_fps|low_0_1pct_fps|cpu_user_ms_per_frame|cpu_system_ms_per_frame|wall_ms_per_frame|"
          "cpu_share|gpu_ms_per_frame|gpu_share|gpu_time_unavailable|gpu_pass_ms|draw_calls_per_frame|"
          "state_changes_per_frame|bytes_uploaded_per_frame|first_frame_ms|scaling_points|scaling_fixed_ms|"
          "scaling_ms_per_megapixel|scaling_r_squared|scaling_fill_share|scaling_verdict|draw_thread_ms_per_frame|"
          "draw_thread_share|platform\n"
          "7.0.0.0|Mesa|llvmpipe (LLVM 15.0.6, 256 bits)|4.5 (Compatibility Profile) Mesa 22.3.6|4.50|2|3145733|640|"
          "480|off|2|3|2|1|'Immediate mode / fixed'|Immediate mode|fixed|none|off||1000|33.333|12.0000|30.0000|"
          "48.0000|49.6000|50.0000|33333|22.222|50.000|0|0|''"
          "||49.9600|20.161|20.016|0.0000|0.0000|0.0000||||||0|0|0|0.0000|||||||0.0000||egl surfaceless\n"
          "7.0.0.0|Mesa|llvmpipe (LLVM 15.0.6, 256 bits)|4.5 (Compatibility Profile) Mesa 22.3.6|4.50|2|3145733|640|"
          "480|off|2|3|2|2|'Fancy \"quoted\", name / Phong / fog'|VBOs|Phong|normals|on|fog|2000000|200.000|4.1000|"
          "5.0000|5.9000|5.9800|6.0000|400000000|166.667|222.222|1|2|'GL_INVALID_ENUM\\nsecond line'"
          "||5.9980|167.224|166.722|0.0000|0.0000|0.0000||||||0|0|0|0.0000|||||||0.0000||egl surfaceless\n";
    // Expect 3 rows (a header and 2 combinations) of 58 fields each. p999 sits at rank 0.999 · 4 =
    // 3.996, giving 49.96. The 1% low is 1000 / p99 = 1000 / 49.6 ≈ 20.161, and the 0.1% low is
    // 1000 / 49.96 ≈ 20.016. Because the sample has no time figures, its time columns are empty or
    // 0.
    EXPECT_EQ(expected, runPython(script, file));
}

TEST(BenchReport, FiguresOfWhereTheTimeGoes)
{
    // Hand figures in timedSampleReport.
    struct Case {
        const char* name;
        std::size_t combination;
        double cpuMs;
        // A nullopt here means the figure must be absent, not zero; the same holds for the other
        // optional fields.
        std::optional<double> cpuShare;
        std::optional<double> threadShare;
        std::optional<double> gpuMs;
        std::optional<double> gpuShare;
        double low1Fps;
        double low01Fps;
    };
    // Combination 0 has user 12 plus system 3 = 15 ms of CPU against 30 ms wall, a share of 0.5.
    // Its drawing thread gives 9 / 30 = 0.3 and its GPU 6 / 30 = 0.2. Combination 1 has 4 + 1.5 =
    // 5.5 ms over 5 ms wall, a share of 1.1, with a thread share of 2 / 5 = 0.4. Combination 2 has
    // no wall time, so it has no shares.
    const Case cases[] = {
        {"CPU and GPU measured", 0, 15.0, 0.5, 0.3, 6.0, 0.2, 20.161290322580644, 20.016012810248198},
        {"driver threads, no timer queries", 1, 5.5, 1.1, 0.4, std::nullopt, std::nullopt, 167.22408026755852,
         166.72224074691564},
        {"crashed before a frame", 2, 0.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.0, 0.0},
    };
    const BenchReport report = timedSampleReport();
    for (const Case& c : cases) {
        CombinationFigures figures = figuresOf(report.combinations[c.combination]);
        // cpuMsPerFrame is user time plus system time.
        EXPECT_NEAR(c.cpuMs, figures.cpuMsPerFrame, 1e-9) << c.name;
        // The presence of a figure is asserted before its value, so dereferencing the optionals
        // below is only done when both hold values.
        ASSERT_EQ(c.cpuShare.has_value(), figures.cpuShare.has_value()) << c.name;
        if (c.cpuShare) {
            EXPECT_NEAR(*c.cpuShare, *figures.cpuShare, 1e-9) << c.name;
        }
        ASSERT_EQ(c.threadShare.has_value(), figures.drawThreadShare.has_value()) << c.name;
        if (c.threadShare) {
            EXPECT_NEAR(*c.threadShare, *figures.drawThreadShare, 1e-9) << c.name;
        }
        ASSERT_EQ(c.gpuMs.has_value(), figures.gpuMsPerFrame.has_value()) << c.name;
        if (c.gpuMs) {
            EXPECT_NEAR(*c.gpuMs, *figures.gpuMsPerFrame, 1e-9) << c.name;
        }
        ASSERT_EQ(c.gpuShare.has_value(), figures.gpuShare.has_value()) << c.name;
        if (c.gpuShare) {
            EXPECT_NEAR(*c.gpuShare, *figures.gpuShare, 1e-9) << c.name;
        }
        // Low frame rates are 1000 over p99 and p99.9 respectively; with no frames both are 0.
        EXPECT_NEAR(c.low1Fps, figures.all.low1Fps, 1e-9) << c.name;
        EXPECT_NEAR(c.low01Fps, figures.all.low01Fps, 1e-9) << c.name;
    }
}

TEST(BenchReport, ScalingFitOnlyForCombinationsWithSizes)
{
    const BenchReport report = timedSampleReport();
    // Three window sizes lie exactly on 2 ms + 5 ms per megapixel: 2 + 5 · 0.3072 = 3.536, and
    // likewise 6.608 and 12.368.
    std::optional<ScalingFit> fitted = figuresOf(report.combinations[0]).scaling;
    ASSERT_TRUE(fitted);
    EXPECT_TRUE(fitted->fitted);
    EXPECT_NEAR(2.0, fitted->fixedMilliseconds, 1e-9);
    EXPECT_NEAR(5.0, fitted->millisecondsPerMegapixel, 1e-9);
    EXPECT_EQ("fill-bound", fitted->verdict);

    // A single window size still yields a fit object, but it is marked not fitted and carries the
    // reason.
    std::optional<ScalingFit> refused = figuresOf(report.combinations[1]).scaling;
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->fitted);
    EXPECT_EQ("a scaling fit needs frame times at two or more window sizes", refused->error);

    // With no window sizes there is no fit object at all.
    EXPECT_FALSE(figuresOf(report.combinations[2]).scaling);
}

// The heading and the first table as in the sample, the crash in place of
// its figures; then where the time goes and the scaling fits, with the
// figures of timedSampleReport rounded.
TEST(BenchReport, TableSaysWhereTheTimeGoes)
{
    // A shaders block lists each build's compile and link times. A crashed combination prints its
    // status in place of figures in every block that lists it. CPU share 1.1 prints as 110%, and a
    // missing GPU time prints its reason. 1572864 bytes prints as 1.50 MiB. The fill share 10.368
    // / 12.368 ≈ 0.838 prints as 84%. The crashed combination has no window sizes, so it is left
    // out of the scaling block.
    const char* expected
        = "velmora-bench 7.0.0.0\n"
          "platform:  egl surfaceless\n"
          "vendor:    Mesa\n"
          "renderer:  llvmpipe (LLVM 15.0.6, 256 bits)\n"
          "version:   4.5 (Compatibility Profile) Mesa 22.3.6\n"
          "GLSL:      4.50\n"
          "machine:   2 processors, 3 MiB memory\n"
          "window:    640x480, vsync off\n"
          "frames:    2 warmup and 3 measured per combination, 2 repeats\n"
          "shaders:   test 2  Phong  compile  12.50 ms  link  3.25 ms\n"
          "           test 2  Toon   compile   8.00 ms  link  1.50 ms\n"
          "\n"
          "Test 1\n"
          "combination                         median FPS  p50 ms  p95 ms  p99 ms  max ms  triangles/s   repeat FPS  "
          "errors\n"
          "Immediate mode / fixed                    33.3   30.00   48.00   49.60   50.00      33.33 k    "
          "22.2\u201350.0       0\n"
          "\n"
          "Test 2\n"
          "combination                         median FPS  p50 ms  p95 ms  p99 ms  max ms  triangles/s   repeat FPS  "
          "errors\n"
          "Fancy \"quoted\", name / Phong / fog       200.0    5.00    5.90    5.98    6.00     400.00 M  "
          "166.7\u2013222.2       3\n"
          "    first error: GL_INVALID_ENUM second line\n"
          "VAOs / Toon                         crashed: SIGSEGV\n"
          "\n"
          "Test 1: where the time goes\n"
          "combination                         1% low FPS  0.1% low FPS  CPU ms  CPU share  thread share            "
          "GPU ms  "
          "draw calls  first frame ms\n"
          "Immediate mode / fixed                    20.2          20.0   15.00        50%           30%              "
          "6.00  "
          "      1200            85.5\n"
          "    per frame: 40 state changes, 1.50 MiB uploaded\n"
          "    GPU passes: environment 1.50, scene 4.00, overlay 0.50 ms\n"
          "\n"
          "Test 2: where the time goes\n"
          "combination                         1% low FPS  0.1% low FPS  CPU ms  CPU share  thread share            "
          "GPU ms  "
          "draw calls  first frame ms\n"
          "Fancy \"quoted\", name / Phong / fog       167.2         166.7    5.50       110%           40%  no timer "
          "queries  "
          "         3            12.5\n"
          "VAOs / Toon                         crashed: SIGSEGV\n"
          "\n"
          "Test 1: frame time against window pixels, fill share at the largest size\n"
          "combination                         points  fixed ms  ms/Mpixel     R\u00b2  fill share  verdict\n"
          "Immediate mode / fixed                   3      2.00       5.00  1.000         84%  fill-bound\n"
          "\n"
          "Test 2: frame time against window pixels, fill share at the largest size\n"
          "combination                         points  fixed ms  ms/Mpixel     R\u00b2  fill share  verdict\n"
          "Fancy \"quoted\", name / Phong / fog       1                                          "
          "a scaling fit needs frame times at two or more window sizes\n";
    EXPECT_EQ(expected, reportTableText(timedSampleReport()));
}

TEST(BenchReport, StatusTakesThePlaceOfTheFiguresUnderALongName)
{
    // The longest name is the crashed one: the other rows and the heading
    // still line up with it.
    BenchReport report;
    // Both combinations are left at their defaults except for the fields set below, so neither has
    // any time figures.
    report.combinations.resize(2);
    report.combinations[0].name = "short";
    report.combinations[0].repeatFrameMilliseconds = {{4}};
    report.combinations[1].name = "a much longer name";
    // A non-empty status marks the combination as not measured; it has no frame times.
    report.combinations[1].status = "timed out";
    std::string table = reportTableText(report);
    // The name column is the longest name, 18 characters, plus two spaces, so the heading is
    // padded to 20 wide, not to the width the sample tables use.
    EXPECT_NE(std::string::npos, table.find("\ncombination         median FPS")) << table;
    // One 4 ms frame gives 1000 / 4 = 250.0 FPS, right-aligned in the ten-wide column.
    EXPECT_NE(std::string::npos, table.find("\nshort                    250.0")) << table;
    EXPECT_NE(std::string::npos, table.find("\na much longer name  timed out\n")) << table;
    // With no time figure on any combination, the second block is left out.
    EXPECT_EQ(std::string::npos, table.find("where the time goes")) << table;
}

TEST(BenchReport, JsonCarriesWhereTheTimeGoesForPython)
{
    std::string file = temporaryFile("timed.json");
    writeTextFile(file, reportJsonText(timedSampleReport()));
    // The script prints the shader builds and, for each combination, the raw time fields followed
    // by the derived ones. Floats in the fit are rounded so the comparison does not hang on the
    // last bits.
    const char* script = R"(import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8'))
print(list(d.keys()))
print(d['shaderBuilds'])
for c in d['combinations']:
    print(repr(c['status']), c['cpuUserMsPerFrame'], c['cpuSystemMsPerFrame'], c['wallMsPerFrame'], c['gpuMsPerFrame'],
          repr(c['gpuTimeUnavailable']))
    print(c['gpuPassMs'])
    print(c['drawCallsPerFrame'], c['stateChangesPerFrame'], c['bytesUploadedPerFrame'], c['firstFrameMs'])
    print(c['scalingPoints'])
    print('%.4f %.4f %.4f %.4f' % (c['p999'], c['low1Fps'], c['low01Fps'], c['cpuMsPerFrame']), c['cpuShare'],
          c['gpuShare'])
    fit = c['scalingFit']
    print(fit and {k: round(v, 6) if isinstance(v, float) else v for k, v in fit.items()})
)";
    // shaderBuilds is written as the last top-level key. gpuMsPerFrame and gpuShare are null when
    // no GPU time was measured. scalingFit is a full object for two or more window sizes, an
    // object holding only an error for one, and null for none. The crashed combination carries
    // zeros and empty lists.
    const char* expected
        = R"(['program', 'driver', 'machine', 'window', 'vsync', 'frames', 'combinations', 'shaderBuilds']
[{'test': 2, 'program': 'Phong', 'compileMs': 12.5, 'linkMs': 3.25}, {'test': 2, 'program': 'Toon', 'compileMs': 8.0, 'linkMs': 1.5}]
'' 12.0 3.0 30.0 6.0 ''
[{'pass': 'environment', 'milliseconds': 1.5}, {'pass': 'scene', 'milliseconds': 4.0}, {'pass': 'overlay', 'milliseconds': 0.5}]
1200.0 40.0 1572864.0 85.5
[{'pixels': 307200.0, 'milliseconds': 3.536}, {'pixels': 921600.0, 'milliseconds': 6.608}, {'pixels': 2073600.0, 'milliseconds': 12.368}]
49.9600 20.1613 20.0160 15.0000 0.5 0.2
{'fixedMilliseconds': 2.0, 'millisecondsPerMegapixel': 5.0, 'rSquared': 1.0, 'fillShare': 0.838292, 'verdict': 'fill-bound'}
'' 4.0 1.5 5.0 None 'no timer queries'
[]
3.0 0.0 0.0 12.5
[{'pixels': 307200.0, 'milliseconds': 5.0}]
5.9980 167.2241 166.7222 5.5000 1.1 None
{'error': 'a scaling fit needs frame times at two or more window sizes'}
'crashed: SIGSEGV' 0.0 0.0 0.0 None ''
[]
0.0 0.0 0.0 0.0
[]
0.0000 0.0000 0.0000 0.0000 None None
None
)";
    EXPECT_EQ(expected, runPython(script, file));
}

TEST(BenchReport, JsonReadsBackWhereTheTimeGoes)
{
    const BenchReport original = timedSampleReport();
    std::string error;
    std::optional<BenchReport> read = readReportJson(reportJsonText(original), error);
    ASSERT_TRUE(read) << error;
    // Shader builds read back in order, with their times compared exactly.
    ASSERT_EQ(2u, read->shaderBuilds.size());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(original.shaderBuilds[i].test, read->shaderBuilds[i].test);
        EXPECT_EQ(original.shaderBuilds[i].program, read->shaderBuilds[i].program);
        EXPECT_EQ(original.shaderBuilds[i].compileMs, read->shaderBuilds[i].compileMs);
        EXPECT_EQ(original.shaderBuilds[i].linkMs, read->shaderBuilds[i].linkMs);
    }
    ASSERT_EQ(3u, read->combinations.size());
    for (std::size_t i = 0; i < 3; ++i) {
        const CombinationResult& a = original.combinations[i];
        const CombinationResult& b = read->combinations[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.repeatFrameMilliseconds, b.repeatFrameMilliseconds) << a.name;
        EXPECT_EQ(a.status, b.status) << a.name;
        EXPECT_EQ(a.cpuUserMsPerFrame, b.cpuUserMsPerFrame) << a.name;
        EXPECT_EQ(a.cpuSystemMsPerFrame, b.cpuSystemMsPerFrame) << a.name;
        EXPECT_EQ(a.wallMsPerFrame, b.wallMsPerFrame) << a.name;
        EXPECT_EQ(a.drawThreadMsPerFrame, b.drawThreadMsPerFrame) << a.name;
        EXPECT_EQ(a.gpuMsPerFrame, b.gpuMsPerFrame) << a.name;
        EXPECT_EQ(a.gpuPassMs, b.gpuPassMs) << a.name;
        EXPECT_EQ(a.gpuTimeUnavailable, b.gpuTimeUnavailable) << a.name;
        EXPECT_EQ(a.drawCallsPerFrame, b.drawCallsPerFrame) << a.name;
        EXPECT_EQ(a.stateChangesPerFrame, b.stateChangesPerFrame) << a.name;
        EXPECT_EQ(a.bytesUploadedPerFrame, b.bytesUploadedPerFrame) << a.name;
        EXPECT_EQ(a.firstFrameMs, b.firstFrameMs) << a.name;
        // Sizes must match before the index loop, or b's points could be read past their end.
        ASSERT_EQ(a.scalingPoints.size(), b.scalingPoints.size()) << a.name;
        for (std::size_t p = 0; p < a.scalingPoints.size(); ++p) {
            EXPECT_EQ(a.scalingPoints[p].pixels, b.scalingPoints[p].pixels) << a.name;
            EXPECT_EQ(a.scalingPoints[p].milliseconds, b.scalingPoints[p].milliseconds) << a.name;
        }
    }
}

TEST(BenchReport, OlderReportsReadWithoutTheNewFigures)
{
    std::string error;
    std::optional<BenchReport> read = readReportJson(minimalReport, error);
    ASSERT_TRUE(read) << error;
    // A report without the new fields reads with them empty or zero, and the GPU time absent.
    EXPECT_TRUE(read->shaderBuilds.empty());
    const CombinationResult& result = read->combinations.at(0);
    EXPECT_EQ("", result.status);
    EXPECT_EQ(0.0, result.cpuUserMsPerFrame);
    EXPECT_EQ(0.0, result.cpuSystemMsPerFrame);
    EXPECT_EQ(0.0, result.wallMsPerFrame);
    EXPECT_FALSE(result.gpuMsPerFrame);
    EXPECT_TRUE(result.gpuPassMs.empty());
    EXPECT_EQ("", result.gpuTimeUnavailable);
    EXPECT_EQ(0.0, result.drawCallsPerFrame);
    EXPECT_EQ(0.0, result.firstFrameMs);
    EXPECT_TRUE(result.scalingPoints.empty());
    // Its table is the one such a report always had: no second block.
    EXPECT_EQ(std::string::npos, reportTableText(*read).find("where the time goes"));
}

TEST(BenchReport, MistypedNewFiguresAreNamed)
{
    // Appends fields to the hand-written report's only combination.
    auto withFields
        = [](const std::string& fields) { return replaced(minimalReport, "[[2, 4]]}", "[[2, 4]], " + fields + "}"); };
    struct Case {
        std::string name;
        std::string text;
        std::string error;
    };
    // Each new field is checked for type and range when it is present, with messages naming its
    // path down to array index and member. The last two cases place shaderBuilds at the top level
    // by inserting it after vsync.
    const Case cases[] = {
        {"status as number", withFields("\"status\": 3"), "'combinations[0].status' should be a string"},
        {"negative CPU time", withFields("\"cpuUserMsPerFrame\": -1"),
         "'combinations[0].cpuUserMsPerFrame' should be 0 or more"},
        {"GPU time as text", withFields("\"gpuMsPerFrame\": \"6\""),
         "'combinations[0].gpuMsPerFrame' should be a number"},
        {"GPU passes as object", withFields("\"gpuPassMs\": {\"scene\": 4}"),
         "'combinations[0].gpuPassMs' should be an array"},
        {"GPU pass as number", withFields("\"gpuPassMs\": [4]"), "'combinations[0].gpuPassMs[0]' should be an object"},
        {"GPU pass without time", withFields("\"gpuPassMs\": [{\"pass\": \"scene\", \"ms\": 4}]"),
         "'combinations[0].gpuPassMs[0].milliseconds' is missing"},
        {"scaling point with negative pixels", withFields("\"scalingPoints\": [{\"pixels\": -1, \"milliseconds\": 4}]"),
         "'combinations[0].scalingPoints[0].pixels' should be 0 or more"},
        {"shader build without program",
         replaced(minimalReport, "\"vsync\": \"on\",",
                  "\"vsync\": \"on\", \"shaderBuilds\": [{\"test\": 2, \"compileMs\": 1, \"linkMs\": 1}],"),
         "'shaderBuilds[0].program' is missing"},
        {"shader build of a negative test",
         replaced(minimalReport, "\"vsync\": \"on\",",
                  "\"vsync\": \"on\", \"shaderBuilds\": [{\"test\": -2, \"program\": \"P\", \"compileMs\": 1, "
                  "\"linkMs\": 1}],"),
         "'shaderBuilds[0].test' is out of range"},
    };
    // These cases check the exact message, not just a single line.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(readReportJson(c.text, error)) << c.name;
        EXPECT_EQ(c.error, error) << c.name;
    }
}

TEST(BenchReport, CsvAppendsWhereTheTimeGoes)
{
    std::string file = temporaryFile("timed.csv");
    writeTextFile(file, reportCsvText(timedSampleReport()));
    // DictReader keys come from the header, and slicing from index 33 keeps only the appended
    // columns.
    const char* script = R"(import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))
print(list(rows[0].keys())[33:])
for row in rows:
    print('|'.join(list(row.values())[33:]))
)";
    // Figures of timedSampleReport; the fill share 0.838292 to four places.
    const char* expected
        = "['status', 'p999_ms', 'low_1pct_fps', 'low_0_1pct_fps', 'cpu_user_ms_per_frame', 'cpu_system_ms_per_frame', "
          "'wall_ms_per_frame', 'cpu_share', 'gpu_ms_per_frame', 'gpu_share', 'gpu_time_unavailable', 'gpu_pass_ms', "
          "'draw_calls_per_frame', 'state_changes_per_frame', 'bytes_uploaded_per_frame', 'first_frame_ms', "
          "'scaling_points', 'scaling_fixed_ms', 'scaling_ms_per_megapixel', 'scaling_r_squared', "
          "'scaling_fill_share', 'scaling_verdict', 'draw_thread_ms_per_frame', 'draw_thread_share', 'platform']\n"
          "|49.9600|20.161|20.016|12.0000|3.0000|30.0000|0.5000|6.0000|0.2000||"
          "environment=1.5000;scene=4.0000;overlay=0.5000|1200|40|1572864|85.5000|"
          "307200=3.5360;921600=6.6080;2073600=12.3680|2.0000|5.0000|1.0000|0.8383|fill-bound|9.0000|0.3000|egl "
          "surfaceless\n"
          "|5.9980|167.224|166.722|4.0000|1.5000|5.0000|1.1000|||no timer queries||3|0|0|12.5000|307200=5.0000||||||"
          "2.0000|0.4000|egl surfaceless\n"
          "crashed: SIGSEGV|0.0000|0.000|0.000|0.0000|0.0000|0.0000||||||0|0|0|0.0000|||||||0.0000||egl surfaceless\n";
    // GPU passes and scaling points are flattened into one field each as name=ms or pixels=ms
    // pairs joined by semicolons. When a fit is refused, its columns stay empty while the points
    // remain. The crashed row puts its status first and zeros in the counters.
    EXPECT_EQ(expected, runPython(script, file));
}

// The sweep's closing line: how the combinations ended and why the exit
// status is what it is; a slow or unsupported combination does not fail.
TEST(BenchReport, TheSummarySaysWhyTheExitStatusIsWhatItIs)
{
    // Builds a report whose combinations hold only a status and a GL error count, which is all the
    // summary and exit status are tested on.
    const auto report = [](const std::vector<std::pair<std::string, int>>& rows) {
        BenchReport r;
        for (const auto& [status, glErrors] : rows) {
            CombinationResult c;
            c.status = status;
            c.glErrors = glErrors;
            r.combinations.push_back(c);
        }
        return r;
    };
    const struct {
        const char* name;
        BenchReport report;
        std::string text;
        int status;
    } cases[] = {
        {"all measured", report({{"", 0}, {"", 0}}), "Summary: 2 combinations: 2 measured; exit status 0", 0},
        {"slow and unsupported", report({{"", 0}, {"too slow: no frame in 10 s, still drawing", 0},
                                         {"not supported on this host (no accumulation buffer)", 0},
                                         {"not drawn: too slow under USE_VERTEX_ARRAYS", 0}}),
         "Summary: 4 combinations: 1 measured, 1 too slow (reported, not a failure), 1 not supported on this host, 1 "
         "not drawn (their settings too slow or hung under an earlier method); exit status 0",
         0},
        {"failures", report({{"", 2}, {"timed out", 0}, {"crashed: SIGSEGV", 0}, {"exited with status 3", 0}}),
         "Summary: 4 combinations: 1 measured, 1 hung, 2 crashed or ended; 1 with OpenGL errors; exit status 1: 1 "
         "hung, 2 crashed or ended, 1 with OpenGL errors",
         1},
    };
    // As the cases show, statuses beginning too slow, not supported and not drawn are counted but
    // keep exit status 0. timed out counts as hung, crashed and exited count together, and any GL
    // errors make the status 1 even for a measured combination, which still counts as measured.
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, sweepSummaryText(c.report)) << c.name;
        EXPECT_EQ(c.status, sweepExitStatus(c.report)) << c.name;
    }
}

// Any one figure of where the time goes brings that block; window sizes
// alone do not (they have a block of their own).
TEST(BenchReport, EachTimeFigureAloneBringsItsBlock)
{
    // Applies one setter to the first sample combination, which has no time figures of its own,
    // and renders the whole table.
    const auto with = [](void (*set)(CombinationResult&)) {
        BenchReport report = sampleReport();
        set(report.combinations[0]);
        return reportTableText(report);
    };
    const struct {
        const char* name;
        void (*set)(CombinationResult&);
        bool block;
    } cases[] = {
        {"CPU user", [](CombinationResult& c) { c.cpuUserMsPerFrame = 1; }, true},
        {"CPU system", [](CombinationResult& c) { c.cpuSystemMsPerFrame = 1; }, true},
        {"wall", [](CombinationResult& c) { c.wallMsPerFrame = 1; }, true},
        {"drawing thread", [](CombinationResult& c) { c.drawThreadMsPerFrame = 1; }, true},
        {"GPU time of 0", [](CombinationResult& c) { c.gpuMsPerFrame = 0.0; }, true},
        {"GPU passes", [](CombinationResult& c) { c.gpuPassMs = {{"scene", 0.0}}; }, true},
        {"why no GPU time", [](CombinationResult& c) { c.gpuTimeUnavailable = "no timer queries"; }, true},
        {"draw calls", [](CombinationResult& c) { c.drawCallsPerFrame = 1; }, true},
        {"state changes", [](CombinationResult& c) { c.stateChangesPerFrame = 1; }, true},
        {"bytes uploaded", [](CombinationResult& c) { c.bytesUploadedPerFrame = 1; }, true},
        {"first frame", [](CombinationResult& c) { c.firstFrameMs = 1; }, true},
        {"window sizes", [](CombinationResult& c) { c.scalingPoints = {{307200, 5}}; }, false},
    };
    // The GPU time of 0 still brings the block, because only its presence counts, not its value.
    for (const auto& c : cases)
        EXPECT_EQ(c.block, with(c.set).find("Test 1: where the time goes\n") != std::string::npos) << c.name;
}
