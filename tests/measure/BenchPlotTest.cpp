/*
 * Tests the plot writers. plotDataText and plotScriptText build the gnuplot data and script for
 * the frame-time chart; gpuPassDataText, gpuPassScriptText, scalingDataText and scalingScriptText
 * do the same for per-pass GPU times and window-size scaling fits. drawPlot, writeGpuPassPlot and
 * writeScalingPlot run gnuplot to write an image, returning false with a one-line error on
 * failure. Reports are built from sampleReport or timedSampleReport with extra combinations
 * appended. The drawing tests need gnuplot on PATH, and the SVG test also runs python3.
 */
#include "measure/BenchPlot.h"

#include "SampleReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The sample report plus two test-2 combinations in interleaved order: the
// plot still groups them by caching method.
BenchReport plotReport()
{
    BenchReport report = sampleReport();
    CombinationResult vaos;
    vaos.test = 2;
    vaos.name = "VAOs / fixed";
    vaos.cachingMethod = "VAOs";
    // A single repeat of one 8 ms frame, so its p5, p50 and p95 are all 8.
    vaos.repeatFrameMilliseconds = {{8}};
    CombinationResult vbos;
    vbos.test = 2;
    vbos.name = "VBOs / Toon";
    vbos.cachingMethod = "VBOs";
    // The p5 comes from interpolating between the two sorted frames: 2 + 0.05 × (4 − 2) = 2.1.
    vbos.repeatFrameMilliseconds = {{2, 4}}; // p5 2.1, p50 3, p95 3.9
    // VAOs is appended before VBOs, yet the data text puts the VBOs row into the existing test-2
    // VBOs block, ahead of the VAOs block.
    report.combinations.push_back(vaos);
    report.combinations.push_back(vbos);
    return report;
}

std::string readFile(const std::string& file)
{
    // Binary mode keeps the PNG's bytes exactly as written.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// The x slots leave one empty slot between blocks: test 1 at 0, gap at 1, test-2 VBOs at 2 and 3,
// gap at 4, VAOs at 5. A blank line ends each block so the script can select blocks one at a time.
// Each label is double-quoted and starts with the test number, so single quotes and commas inside
// a name survive.
TEST(BenchPlot, DataHasOneBlockPerTestAndCachingMethod)
{
    EXPECT_EQ("# x, combination, p50, p5 and p95 frame time in ms\n"
              "# test 1: Immediate mode\n"
              "0 \"1: Immediate mode / fixed\" 30 12 48\n"
              "\n"
              "# test 2: VBOs\n"
              "2 \"2: Fancy 'quoted', name / Phong / fog\" 5 4.1 5.9\n"
              "3 \"2: VBOs / Toon\" 3 2.1 3.9\n"
              "\n"
              "# test 2: VAOs\n"
              "5 \"2: VAOs / fixed\" 8 8 8\n",
              plotDataText(plotReport()));
}

TEST(BenchPlot, ScriptPlotsEachBlockInItsMethodsColour)
{
    // The output name holds a single quote, which the script must escape.
    std::string script = plotScriptText(plotReport(), "plot.dat", "it's.png");
    for (const char* line : {
             "set output 'it''s.png'\n",
             "set title 'velmora-bench median frame time with p5-p95 whiskers: llvmpipe (LLVM 15.0.6, 256 bits)'\n",
             "set ylabel 'frame time (ms)'\n",
             "plot 'plot.dat' every :::0::0 using 1:3:4:5:(0.8):xtic(2) with boxerrorbars lc rgb '#1f77b4' title "
             "'Immediate mode', \\\n",
             "    '' every :::1::1 using 1:3:4:5:(0.8):xtic(2) with boxerrorbars lc rgb '#ff7f0e' title 'VBOs', \\\n",
             "    '' every :::2::2 using 1:3:4:5:(0.8):xtic(2) with boxerrorbars lc rgb '#2ca02c' title 'VAOs'\n",
         })
        EXPECT_NE(std::string::npos, script.find(line)) << line << "in\n" << script;
    // The script must start with its terminal line: pngcairo at width 1600, with noenhanced so
    // that names are drawn literally.
    EXPECT_EQ(0u, script.find("set terminal pngcairo noenhanced size 1600,")) << script;
}

TEST(BenchPlot, GnuplotDrawsAPngUnderAnyFileName)
{
    // The name holds a single quote, a double quote, a comma and a newline, so any missed escaping
    // in the script would break the drawing.
    std::string file = temporaryFile("plot 'odd\" name,\n.png");
    std::filesystem::remove(file);
    // The error starts as "stale" to show that a successful draw clears it.
    std::string error = "stale";
    ASSERT_TRUE(drawPlot(plotReport(), file, error)) << error;
    EXPECT_EQ("", error);
    std::string png = readFile(file);
    ASSERT_GT(png.size(), 24u);
    // The 8-byte PNG signature.
    EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
    // The width starts at offset 16, after the 8-byte signature and the 4-byte length and 4-byte
    // type of the IHDR chunk.
    EXPECT_EQ(std::string("\0\0\x06\x40", 4), png.substr(16, 4)); // IHDR width 1600
    std::filesystem::remove(file);
}

// Three failures each come back as false plus one line: an empty report, a directory that does not
// exist, and a PATH on which gnuplot cannot be found.
TEST(BenchPlot, FailuresComeBackAsOneLine)
{
    std::string error;
    EXPECT_FALSE(drawPlot(BenchReport(), temporaryFile("empty.png"), error));
    EXPECT_EQ("nothing to plot: the report has no combinations", error);

    EXPECT_FALSE(drawPlot(plotReport(), temporaryFile("no such directory/plot.png"), error));
    // Only the start of the message is fixed; the reason after ": " is not checked.
    EXPECT_EQ(0u, error.find("cannot write " + temporaryFile("no such directory/plot.png") + ": ")) << error;

    // PATH is saved and restored straight after the one call, before any expectation runs, so a
    // failing check cannot leave later tests without gnuplot.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", temporaryFile("no-programs-here").c_str(), 1);
    bool drawn = drawPlot(plotReport(), temporaryFile("unused.png"), error);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(drawn);
    EXPECT_EQ("gnuplot is not installed (Debian package gnuplot-nox)", error);
}

namespace {

// The timed sample plus a combination whose passes differ (no environment
// or overlay, a motion blur) and whose sizes lie on a noisy line: x 1 2 3 4
// megapixels, y 3 6 7 10 ms; Sxx = 5, Sxy = 11, so 2.2 ms per megapixel and
// 6.5 - 2.2 * 2.5 = 1 ms fixed, 1 + 2.2 * 4 = 9.8 ms at the largest size.
BenchReport timedPlotReport()
{
    BenchReport report = timedSampleReport();
    CombinationResult blurred;
    blurred.test = 2;
    blurred.name = "VBOs / Toon";
    blurred.cachingMethod = "VBOs";
    blurred.repeatFrameMilliseconds = {{4}};
    // The per-frame GPU time equals the sum of its passes: 2 + 1.25 = 3.25.
    blurred.gpuMsPerFrame = 3.25;
    blurred.gpuPassMs = {{"scene", 2}, {"motion blur", 1.25}};
    // Sizes are given in pixels; the data text prints them in megapixels, so 1e6 becomes 1.
    blurred.scalingPoints = {{1e6, 3}, {2e6, 6}, {3e6, 7}, {4e6, 10}};
    report.combinations.push_back(blurred);
    return report;
}

// Runs one of the writers into a fresh file; returns its bytes.
std::string drawn(bool (*write)(const BenchReport&, const std::string&, std::string&), const std::string& name)
{
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in functions that
    // return void. On failure this returns whatever was read, possibly empty, and the callers
    // check the size.
    std::string file = temporaryFile(name);
    std::filesystem::remove(file);
    std::string error = "stale";
    // The error starts as "stale" so the check below shows the writer clears it on success.
    EXPECT_TRUE(write(timedPlotReport(), file, error)) << error;
    EXPECT_EQ("", error);
    std::string png = readFile(file);
    std::filesystem::remove(file);
    return png;
}

} // namespace

TEST(BenchPlot, GpuPassDataHasARowPerTimedCombinationAndAColumnPerPass)
{
    // The combinations without per-pass times (no timer queries, crashed)
    // have no row; a pass a combination did not draw is 0.
    EXPECT_EQ("# combination, then GPU ms per frame of each pass: environment, scene, overlay, motion blur\n"
              "\"1: Immediate mode / fixed\" 1.5 4 0.5 0\n"
              "\"2: VBOs / Toon\" 0 2 0 1.25\n",
              gpuPassDataText(timedPlotReport()));
}

TEST(BenchPlot, GpuPassScriptStacksOneColourPerPass)
{
    // Each pass becomes one stacked series, reading data column 2 onward in the same pass order as
    // the data header. Only the first series takes its x labels from column 1, and the colours
    // follow the same palette order as the frame chart.
    std::string script = gpuPassScriptText(timedPlotReport(), "passes.dat", "passes.png");
    for (const char* line : {
             "set output 'passes.png'\n",
             "set title 'velmora-bench GPU time per pass: llvmpipe (LLVM 15.0.6, 256 bits)'\n",
             "set style histogram rowstacked\n",
             "plot 'passes.dat' using 2:xtic(1) lc rgb '#1f77b4' title 'environment', \\\n"
             "    '' using 3 lc rgb '#ff7f0e' title 'scene', \\\n"
             "    '' using 4 lc rgb '#2ca02c' title 'overlay', \\\n"
             "    '' using 5 lc rgb '#d62728' title 'motion blur'\n",
         })
        EXPECT_NE(std::string::npos, script.find(line)) << line << "in\n" << script;
}

// Each fit has two blocks, its points and then its line, separated by two blank lines so the
// script can address them by index. The line runs from x = 0 at the intercept to the largest size.
// Worked values: 0.3072 megapixels is 307200 pixels, and 2 + 5 × 0.3072 = 3.536 ms.
TEST(BenchPlot, ScalingDataHasThePointsAndTheFittedLineOfEachFit)
{
    // Test 1's sizes lie on 2 + 5 ms per megapixel: 2 + 5 * 2.0736 = 12.368
    // at the largest. The one-size combination has no fit and no block.
    EXPECT_EQ("# per combination: its points, then its fitted line; megapixels and ms\n"
              "# \"1: Immediate mode / fixed\" points\n"
              "0.3072 3.536\n"
              "0.9216 6.608\n"
              "2.0736 12.368\n"
              "\n\n"
              "# \"1: Immediate mode / fixed\" line\n"
              "0 2\n"
              "2.0736 12.368\n"
              "\n\n"
              "# \"2: VBOs / Toon\" points\n"
              "1 3\n"
              "2 6\n"
              "3 7\n"
              "4 10\n"
              "\n\n"
              "# \"2: VBOs / Toon\" line\n"
              "0 1\n"
              "4 9.8\n",
              scalingDataText(timedPlotReport()));
}

TEST(BenchPlot, ScalingScriptDrawsPointsAndLineInOneColour)
{
    // Index 2k holds a fit's points and index 2k + 1 its line, both drawn in the same colour. Only
    // the points carry a title, which gives the intercept and the slope to two decimals.
    std::string script = scalingScriptText(timedPlotReport(), "fit.dat", "fit.png");
    for (const char* line : {
             "set output 'fit.png'\n",
             "set xlabel 'window pixels (millions)'\n",
             "plot 'fit.dat' index 0 with points pt 7 lc rgb '#1f77b4' title '1: Immediate mode / fixed (2.00 ms + "
             "5.00 ms/Mpixel, fill-bound)', \\\n"
             "    '' index 1 with lines lc rgb '#1f77b4' notitle, \\\n"
             "    '' index 2 with points pt 7 lc rgb '#ff7f0e' title '2: VBOs / Toon (1.00 ms + 2.20 ms/Mpixel, "
             "fill-bound)', \\\n"
             "    '' index 3 with lines lc rgb '#ff7f0e' notitle\n",
         })
        EXPECT_NE(std::string::npos, script.find(line)) << line << "in\n" << script;
}

TEST(BenchPlot, GnuplotDrawsTheGpuPassAndScalingPngs)
{
    struct Case {
        const char* name;
        bool (*write)(const BenchReport&, const std::string&, std::string&);
        std::string width; // IHDR, big-endian
    };
    const Case cases[] = {
        {"GPU passes", writeGpuPassPlot, std::string("\0\0\x03\x20", 4)}, // 300 + 24 * 2 held at 800
        {"scaling", writeScalingPlot, std::string("\0\0\x04\xb0", 4)}, // 1200
    };
    for (const Case& c : cases) {
        std::string png = drawn(c.write, std::string("it's ") + c.name + ".png");
        ASSERT_GT(png.size(), 24u) << c.name;
        EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8)) << c.name;
        EXPECT_EQ(c.width, png.substr(16, 4)) << c.name;
    }
}

TEST(BenchPlot, NothingToPlotIsRefusedInOneLine)
{
    // The plain sample has neither per-pass times nor window sizes; the
    // timed one's only sizes are for a fit that was refused once the first
    // combination loses its own.
    BenchReport refusedFit = timedSampleReport();
    refusedFit.combinations[0].scalingPoints.clear();
    struct Case {
        const char* name;
        bool (*write)(const BenchReport&, const std::string&, std::string&);
        BenchReport report;
        std::string error;
    };
    const Case cases[] = {
        {"no passes", writeGpuPassPlot, sampleReport(), "nothing to plot: no combination has GPU times per pass"},
        {"no combinations for passes", writeGpuPassPlot, BenchReport(),
         "nothing to plot: no combination has GPU times per pass"},
        {"no sizes", writeScalingPlot, sampleReport(), "nothing to plot: no combination has a scaling fit"},
        {"only a refused fit", writeScalingPlot, refusedFit, "nothing to plot: no combination has a scaling fit"},
    };
    for (const Case& c : cases) {
        std::string file = temporaryFile("refused.png");
        std::filesystem::remove(file);
        std::string error;
        EXPECT_FALSE(c.write(c.report, file, error)) << c.name;
        EXPECT_EQ(c.error, error) << c.name;
        // A refusal must happen before any file is created, so no empty image is left behind.
        EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
    }
}

namespace {

// One combination per frame list, each measured in one repeat; a list
// left empty is a combination that crashed.
BenchReport reportOfFrames(const std::vector<std::vector<double>>& frameLists)
{
    BenchReport report;
    for (std::size_t i = 0; i < frameLists.size(); ++i) {
        CombinationResult row;
        row.test = 1;
        row.name = "row " + std::to_string(i);
        row.cachingMethod = "VBOs";
        // An empty frame list becomes a crashed row with no repeats, not a row of zero times.
        if (frameLists[i].empty())
            row.status = "crashed: SIGSEGV";
        else
            row.repeatFrameMilliseconds = {frameLists[i]};
        report.combinations.push_back(row);
    }
    return report;
}

} // namespace

// The cases fix the threshold: a ratio of exactly 10 between the highest and lowest whisker keeps
// a linear axis, 10.5 switches to a log axis, and crashed rows add no values. Example: {1, 100}
// alone has p5 5.95 and p95 95.05, a ratio near 16, so it gets a log axis.
TEST(BenchPlot, LogAxisOnlyWhenTheWhiskersSpanMoreThanTenTimes)
{
    const struct {
        std::vector<std::vector<double>> frames;
        bool log;
    } cases[] = {
        {{{1}, {5}}, false},
        {{{1}, {10}}, false}, // exactly 10 times
        {{{1}, {10.5}}, true},
        {{{2}}, false},
        // One row's own whiskers: of 1 and 100 ms, p5 5.95 and p95 95.05.
        {{{1, 100}}, true},
        // A crashed row has no times, not times of 0.
        {{{3}, {}, {4}}, false},
        {{{1}, {}, {20}}, true},
        {{{}}, false},
    };
    for (const auto& c : cases) {
        const BenchReport report = reportOfFrames(c.frames);
        std::string name;
        for (const auto& list : c.frames)
            name += "{" + std::to_string(list.size()) + (list.empty() ? "" : ":" + std::to_string(list.back())) + "}";
        EXPECT_EQ(c.log, plotUsesLogAxis(report)) << name;
        const std::string script = plotScriptText(report, "plot.dat", "plot.png");
        // Exactly one of the two y-axis setups may appear: a log axis with autoscaled y, or a
        // linear axis that starts at 0.
        EXPECT_EQ(c.log, script.find("set logscale y 10\nset yrange [*:*]\n") != std::string::npos) << name;
        EXPECT_EQ(!c.log, script.find("set yrange [0:*]\n") != std::string::npos) << name;
    }
}

TEST(BenchPlot, StatusLabelsAreShort)
{
    // The cases fix the trimming: "too slow" and "not drawn" lose what follows the colon, the host
    // note in parentheses is dropped, and crash signals, exit statuses and "timed out after 12 s"
    // stay whole.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"too slow: one frame took 4.20 s", "too slow"},
        {"too slow: no frame in 10 s, still drawing", "too slow"},
        {"timed out", "timed out"},
        {"timed out after 12 s", "timed out after 12 s"},
        {"crashed: SIGSEGV", "crashed: SIGSEGV"},
        {"exited with status 3", "exited with status 3"},
        {"not supported on this host (no accumulation buffer)", "not supported on this host"},
        {"not drawn: timed out under VBOs", "not drawn"},
    };
    for (const auto& [status, label] : cases)
        EXPECT_EQ(label, plotStatusLabel(status)) << status;
}

TEST(BenchPlot, AnUnmeasuredCombinationHasALabelInItsEmptySlot)
{
    BenchReport report = reportOfFrames({{2}, {}, {3}});
    // Row 2 keeps its frames but is also given a status, so both its bars and a label must appear.
    report.combinations[2].status = "too slow: one frame took 4.20 s";
    // A copy of row 0, renamed, moved to VAOs and cleared of its times, makes a second block whose
    // only row is unmeasured.
    report.combinations.push_back(report.combinations[0]);
    report.combinations.back().cachingMethod = "VAOs";
    report.combinations.back().name = "row 3";
    report.combinations.back().status = "timed out";
    report.combinations.back().repeatFrameMilliseconds.clear();
    // Slots: VBOs rows at 0 1 2, the gap at 3, the VAOs row at 4.
    EXPECT_EQ("# x, combination, p50, p5 and p95 frame time in ms\n"
              "# test 1: VBOs\n"
              "0 \"1: row 0\" 2 2 2\n"
              "1 \"1: row 1\" NaN NaN NaN\n"
              "2 \"1: row 2\" 3 3 3\n"
              "\n"
              "# test 1: VAOs\n"
              "4 \"1: row 3\" NaN NaN NaN\n",
              plotDataText(report));
    // Labels are numbered from 1 in row order and placed at each row's x slot, drawn in red and
    // rotated. Row 0 has no status and gets no label, so there are exactly three.
    const std::string script = plotScriptText(report, "plot.dat", "plot.png");
    for (const char* line : {
             "set label 1 'crashed: SIGSEGV' at 1, graph 0.02 rotate by 90 left front tc rgb '#d62728'\n",
             "set label 2 'too slow' at 2, graph 0.02 rotate by 90 left front tc rgb '#d62728'\n",
             "set label 3 'timed out' at 4, graph 0.02 rotate by 90 left front tc rgb '#d62728'\n",
         })
        EXPECT_NE(std::string::npos, script.find(line)) << line << "in\n" << script;
    EXPECT_EQ(std::string::npos, script.find("set label 4")) << script;
}

TEST(BenchPlot, AnSvgNameGetsAnSvgThatParsesAsXml)
{
    // The terminal is picked from the extension without regard to case, so ".SVG" still gives the
    // svg terminal.
    EXPECT_EQ(0u, plotScriptText(plotReport(), "plot.dat", "out.SVG").find("set terminal svg noenhanced size 1600,"));
    for (const char* name : {"frames.svg", "passes.svg", "scaling.svg"}) {
        std::string file = temporaryFile(name);
        std::filesystem::remove(file);
        std::string error = "stale";
        BenchReport report = timedPlotReport();
        // Giving the first combination a status means the charts that draw status labels carry one
        // in their SVG output.
        report.combinations[0].status = "too slow: one frame took 4.20 s";
        const bool written = std::string(name) == "frames.svg"   ? drawPlot(report, file, error)
                             : std::string(name) == "passes.svg" ? writeGpuPassPlot(report, file, error)
                                                                 : writeScalingPlot(report, file, error);
        ASSERT_TRUE(written) << name << ": " << error;
        const std::string svg = readFile(file);
        // rfind with position 0 tests whether the text starts with a prefix. Either an XML
        // declaration or a bare svg root is accepted.
        EXPECT_TRUE(svg.rfind("<?xml", 0) == 0 || svg.rfind("<svg", 0) == 0) << name << ": " << svg.substr(0, 40);
        // python3 parses the file and exits nonzero unless the root element is svg in the SVG
        // namespace. The path is wrapped in single quotes for the shell, and these file names
        // contain none.
        const std::string command = "python3 -c 'import sys, xml.etree.ElementTree as E; "
                                    "r = E.parse(sys.argv[1]).getroot(); sys.exit(r.tag != \"{http://www.w3.org/2000/svg}svg\")' '"
                                    + file + "'";
        // std::system returns 0 only when the command ran and exited with status 0.
        const int status = std::system(command.c_str());
        EXPECT_EQ(0, status) << name << " does not parse as SVG";
        std::filesystem::remove(file);
    }
}
