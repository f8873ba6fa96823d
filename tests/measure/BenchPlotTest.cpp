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
    vaos.repeatFrameMilliseconds = {{8}};
    CombinationResult vbos;
    vbos.test = 2;
    vbos.name = "VBOs / Toon";
    vbos.cachingMethod = "VBOs";
    vbos.repeatFrameMilliseconds = {{2, 4}}; // p5 2.1, p50 3, p95 3.9
    report.combinations.push_back(vaos);
    report.combinations.push_back(vbos);
    return report;
}

std::string readFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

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
    EXPECT_EQ(0u, script.find("set terminal pngcairo noenhanced size 1600,")) << script;
}

TEST(BenchPlot, GnuplotDrawsAPngUnderAnyFileName)
{
    std::string file = temporaryFile("plot 'odd\" name,\n.png");
    std::filesystem::remove(file);
    std::string error = "stale";
    ASSERT_TRUE(drawPlot(plotReport(), file, error)) << error;
    EXPECT_EQ("", error);
    std::string png = readFile(file);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
    EXPECT_EQ(std::string("\0\0\x06\x40", 4), png.substr(16, 4)); // IHDR width 1600
    std::filesystem::remove(file);
}

TEST(BenchPlot, FailuresComeBackAsOneLine)
{
    std::string error;
    EXPECT_FALSE(drawPlot(BenchReport(), temporaryFile("empty.png"), error));
    EXPECT_EQ("nothing to plot: the report has no combinations", error);

    EXPECT_FALSE(drawPlot(plotReport(), temporaryFile("no such directory/plot.png"), error));
    EXPECT_EQ(0u, error.find("cannot write " + temporaryFile("no such directory/plot.png") + ": ")) << error;

    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", temporaryFile("no-programs-here").c_str(), 1);
    bool drawn = drawPlot(plotReport(), temporaryFile("unused.png"), error);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(drawn);
    EXPECT_EQ("gnuplot is not installed (Debian package gnuplot-nox)", error);
}
