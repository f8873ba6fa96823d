#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string title = "Velmora Version 7.0.0.0: Super Quadrics Tests";
const std::string runTimeLine = "\nTotal SuperQuadricShapesProducer N-CP run time: ";
const std::string separator(70, '=');
// The memory report on a driver without a memory extension, with the end of
// the line before it: an empty line, then the separator.
const std::string memoryReport = "\n\n" + separator + "\n\n";
const std::string firstFrameRate = "Current framerate: 60.0 FPS\n";
const std::string escapeMessage = "\nEscape pressed, now exiting Test: Super Quadrics Tests.\n\n";
const std::string exitMessage = "\nNow exiting the Corvane Tests.\n\n";

// Standard output without the frame-rate lines, which come whenever a second
// has passed, and with every run time written as "#".
std::string transcript(const std::string& output)
{
    const std::string withoutRates
        = std::regex_replace(output, std::regex("Current framerate: [0-9]+\\.[0-9] FPS\n"), "");
    return std::regex_replace(withoutRates, std::regex("run time: [-+.0-9e]+ msecs\\."), "run time: # msecs.");
}

// The run-time lines of building shapes shapes, as transcript() shows them.
std::string runTimeLines(int shapes)
{
    std::string text;
    for (int i = 0; i < shapes; ++i)
        text += runTimeLine + "# msecs.\n\n";
    return text;
}

// The camera looks at the grid from 15 units away with a 45 degree vertical
// field of view, so 15 · tan(22.5°) = 15 · (√2 − 1) units of the z = 0 plane
// fill the 432 pixels above the centre of the 1536 x 864 window.
int windowX(double x)
{
    return static_cast<int>(std::lround(768.0 + x * 432.0 / (15.0 * (std::sqrt(2.0) - 1.0))));
}
int windowY(double y)
{
    return static_cast<int>(std::lround(432.0 - y * 432.0 / (15.0 * (std::sqrt(2.0) - 1.0))));
}

// A point of each shape seen from the front, and the shape's colour
// (column · 0.25, row / 3, 0.5). Shape n stands in column n / 3 and row n % 3
// at ((column − 1.5) · 3, (1 − row) · 3). Where the centre may show the
// background the point moves onto the surface.
struct ShapeSample {
    const char* name;
    double x, y;
    double red, green, blue;
};
const ShapeSample shapeSamples[] = {
    {"0 sphere", -4.5, 3.0, 0.0, 0.0, 0.5},
    {"1 cylinder", -4.5, 0.0, 0.0, 1.0 / 3, 0.5},
    {"2 star", -4.5, -3.0, 0.0, 2.0 / 3, 0.5},
    {"3 octahedron", -1.5, 3.0, 0.25, 0.0, 0.5},
    // Ring from 0.29 to 1.43 units around a hole.
    {"4 torus", -1.5, 0.6, 0.25, 1.0 / 3, 0.5},
    {"5 disc", -1.5, -3.0, 0.25, 2.0 / 3, 0.5},
    // Four wedges that meet in a point at the centre.
    {"6 square", 1.5, 3.5, 0.5, 0.0, 0.5},
    // Its hole closes to a point at the centre.
    {"7 rounded torus", 1.5, 0.6, 0.5, 1.0 / 3, 0.5},
    {"8 star torus", 1.5, -3.0, 0.5, 2.0 / 3, 0.5},
    {"9 rounded cube", 4.5, 3.0, 0.75, 0.0, 0.5},
    // An open tube, throat radius 0.45, rims 1.13.
    {"10 hyperboloid of one sheet", 4.5, 0.8, 0.75, 1.0 / 3, 0.5},
    // One sheet, between x = 0.25 and 0.63 on its axis.
    {"11 hyperboloid of two sheets", 4.95, -3.0, 0.75, 2.0 / 3, 0.5},
};

// Corners between four shapes, at least 2.1 units from every centre.
const double gapPoints[][2] = {{-3.0, 1.5}, {-3.0, -1.5}, {0.0, 1.5}, {0.0, -1.5}, {3.0, 1.5}, {3.0, -1.5}};

int channel(std::uint32_t colour, int index)
{
    return static_cast<int>((colour >> (16 - 8 * index)) & 0xffu);
}

// Lighting scales the colour and adds white highlights, so the channels keep
// the order of the shape colour's; equal ones stay equal. A channel that
// reached 255 may have caught up with a larger one.
bool keepsOrder(std::uint32_t pixel, const ShapeSample& shape)
{
    const double colour[3] = {shape.red, shape.green, shape.blue};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const int pa = channel(pixel, a);
            const int pb = channel(pixel, b);
            if (std::fabs(colour[a] - colour[b]) < 1e-9 && std::abs(pa - pb) > 3)
                return false;
            if (colour[a] + 1e-9 < colour[b] && pa + 3 >= pb && pb < 253)
                return false;
        }
    return true;
}

// The smallest x in [x0, x1) with a pixel of this colour in rows [y0, y1),
// or -1.
int firstColumnWith(const Screenshot& shot, int x0, int x1, int y0, int y1, std::uint32_t colour)
{
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (shot.pixel(x, y) == colour)
                return x;
    return -1;
}

// Everything the frame shows wrongly, empty when it is right: the shapes in
// their colours, the background between them, and the overlay text in its
// places. The overlay's top-centre block starts at x = (1536 − 297) / 2 =
// 619, its status lines at 1536 − 144 = 1392 with baselines 25 and 10 pixels
// above the bottom; the 9 x 15 font's glyphs start in the first columns of
// their 9-pixel cells.
std::string frameProblems(const Screenshot& shot, std::uint32_t background, std::uint32_t text)
{
    if (shot.width != 1536 || shot.height != 864)
        return "screenshot " + std::to_string(shot.width) + "x" + std::to_string(shot.height);
    std::string problems;
    for (const ShapeSample& shape : shapeSamples) {
        const std::uint32_t pixel = shot.pixel(windowX(shape.x), windowY(shape.y));
        if (pixel == background || !keepsOrder(pixel, shape))
            problems += std::string(shape.name) + " shows " + hex(pixel) + "; ";
    }
    for (const auto& gap : gapPoints) {
        const std::uint32_t pixel = shot.pixel(windowX(gap[0]), windowY(gap[1]));
        if (pixel != background)
            problems
                += "gap at (" + std::to_string(gap[0]) + ", " + std::to_string(gap[1]) + ") shows " + hex(pixel) + "; ";
    }
    struct TextStart {
        const char* block;
        int x0, x1, y0, y1;
        int expected;
    };
    for (const TextStart& start :
         {TextStart{"left block", 0, 400, 0, 20, 1}, TextStart{"top centre", 400, 760, 0, 20, 619},
          TextStart{"status lines", 1100, 1536, 820, 864, 1392}}) {
        const int x = firstColumnWith(shot, start.x0, start.x1, start.y0, start.y1, text);
        if (x < start.expected || x >= start.expected + 9)
            problems += std::string(start.block) + " text starts at x = " + std::to_string(x) + "; ";
    }
    if (firstColumnWith(shot, 1400, 1536, 0, 20, text) < 0)
        problems += "no frame rate in the text colour; ";
    return problems;
}

// Each test gets its own X server and an empty working directory, which
// also holds the screenshots.
class SuperQuadricsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.failure();
        directory = fs::temp_directory_path()
                    / ("velmora-sq-e2e-" + std::to_string(::getpid()) + "-"
                       + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
    }

    void TearDown() override { fs::remove_all(directory); }

    // Starts test 2 and waits for its window and for the memory report that
    // follows the first rebuild (the driver report holds the first one).
    void start()
    {
        run = std::make_unique<ProgramRun>(VELMORA_BINARY, std::vector<std::string>{"-test", "2"}, directory.string());
        window = findWindowByTitle(title);
        ASSERT_NE(0ul, window) << run->errors();
        ASSERT_TRUE(run->waitForOutput(memoryReport, 2, 60s)) << run->output();
    }

    std::string shotPath(const std::string& name) const { return (directory / (name + ".ppm")).string(); }

    PrivateXServer server;
    fs::path directory;
    std::unique_ptr<ProgramRun> run;
    unsigned long window = 0;
};

} // namespace

TEST_F(SuperQuadricsEndToEnd, StartUpBuildsTwelveShapesReportsMemoryAndEscapeEnds)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string geometry = runCommand("timeout 5 xdotool getwindowgeometry " + std::to_string(window));
    EXPECT_NE(std::string::npos, geometry.find("Position: 192,108")) << geometry;
    EXPECT_NE(std::string::npos, geometry.find("Geometry: 1536x864")) << geometry;

    // A second later nothing has been built again.
    const std::size_t rates = occurrences(run->output(), "Current framerate: ");
    ASSERT_TRUE(run->waitForOutput("Current framerate: ", rates + 1, 60s));
    const std::string out = run->output();
    EXPECT_EQ(12u, occurrences(out, runTimeLine)) << out;
    EXPECT_EQ(2u, occurrences(out, memoryReport)) << out;

    // The first frame builds the twelve shapes, one run-time line each, then
    // closes the first frame-rate interval; the third frame reports memory,
    // and nothing else comes in between.
    const std::size_t firstShape = out.find(runTimeLine);
    ASSERT_NE(std::string::npos, firstShape) << out;
    const std::size_t rate = out.find("Current framerate: ");
    const std::size_t report = out.find(memoryReport, firstShape);
    EXPECT_EQ(out.find(firstFrameRate), rate) << "the first frame rate is that of 60 frames";
    EXPECT_LT(firstShape, rate);
    ASSERT_LT(rate, report);
    EXPECT_EQ(runTimeLines(12) + "\n" + separator + "\n\n",
              transcript(out.substr(firstShape, report + memoryReport.size() - firstShape)));

    pressKeys(window, {"Escape"});
    EXPECT_EQ(0, run->waitForExit(60s));
    const std::string all = run->output();
    EXPECT_EQ(1u, occurrences(all, escapeMessage));
    EXPECT_EQ(1u, occurrences(all, exitMessage));
    const std::string end = escapeMessage + exitMessage;
    const std::string shown = transcript(all);
    EXPECT_EQ(shown.size() - end.size(), shown.rfind(end)) << "the exit message comes last";
    EXPECT_EQ(all.size() - exitMessage.size(), all.rfind(exitMessage));
}

TEST_F(SuperQuadricsEndToEnd, KeysPrintTheirMessagesAndRebuildWhenTheyMust)
{
    // One step at a time, each waited for, so that a rebuild's lines and
    // its memory report come before the next key's message. shapes is the
    // number of shapes the step rebuilds, 0 when it must not rebuild.
    struct Step {
        std::vector<std::string> keys;
        std::string messages;
        int shapes;
    };
    const std::vector<Step> steps{
        {{"z"}, "Slices: 37 Segments: 37\n\n", 12},
        {{"x"}, "Slices: 38 Segments: 38\n\n", 12},
        {{"p"}, "Geometry repetition: 2\n\n", 24},
        {{"o"}, "Geometry repetition: 1\n\n", 12},
        {{"o"}, "Geometry repetition: 1\n\n", 12},
        // TOON brings the outline, which j then turns off; k turns the high
        // quality one on (Mesa has its extensions at every level), and PHONG
        // clears it silently. y does nothing.
        {{"5", "j", "k", "2", "bracketleft", "bracketright", "y", "F6", "F6", "F7", "u", "u"},
         "currentLightingModel: TOON\n"
         "Toggle Outline:off\n"
         "Toggle High Quality Outline:on\n"
         "currentLightingModel: PHONG\n"
         "motionBlurSize: 0.55\n"
         "motionBlurSize: 0.6\n"
         "useMotionBlurForScene: ACCUM BUFFER\n"
         "useMotionBlurForScene: NO_USE\n"
         "currentGeometryShader: NO_USE with LOD turned off.\n"
         "Toggle UI Information Display: off\n"
         "Toggle UI Information Display: on\n",
         0},
        {{"F4"}, "currentVBOTest: USE_DISPLAY_LISTS\n", 12},
        {{"F4"}, "currentVBOTest: USE_DISPLAY_LISTS\n", 12},
        {{"F1"}, "currentVBOTest: USE_NO_CACHING_METHOD_1\n", 12},
        {{"F5"}, "currentVBOTest: USE_VBOS\n", 0},
        {{"e"}, "Toggle Geometry Explosion: on\n", 12},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    // Everything after the memory report of the first rebuild.
    std::string out = run->output();
    const std::size_t from = out.find(memoryReport, out.find(runTimeLine)) + memoryReport.size();

    std::string expected;
    std::size_t reports = 2;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.messages);
        pressKeys(window, step.keys);
        expected += step.messages;
        if (step.shapes > 0) {
            // The memory report follows two frames after the rebuild.
            expected += runTimeLines(step.shapes) + "\n" + separator + "\n\n";
            ASSERT_TRUE(run->waitForOutput(memoryReport, ++reports, 60s)) << run->output();
        } else {
            // A frame-rate line printed after the message comes from a frame
            // after the keys, which would have rebuilt if they had asked to.
            const std::string lastMessage
                = step.messages.substr(step.messages.rfind('\n', step.messages.size() - 2) + 1);
            ASSERT_TRUE(run->waitForOutput(lastMessage, occurrences(expected, lastMessage), 60s)) << run->output();
            const std::size_t rates = occurrences(run->output(), "Current framerate: ");
            ASSERT_TRUE(run->waitForOutput("Current framerate: ", rates + 1, 60s));
        }
    }
    pressKeys(window, {"Escape"});
    EXPECT_EQ(0, run->waitForExit(60s));
    out = run->output();
    EXPECT_EQ(expected + escapeMessage + exitMessage, transcript(out.substr(from)));
}

TEST_F(SuperQuadricsEndToEnd, GridInShapeColoursAndOverlayFollowTheBackground)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Screenshot shot;
    EXPECT_TRUE(waitForScreenshot(
        window, shotPath("white"), [](const Screenshot& s) { return frameProblems(s, 0xffffffu, 0x000000u).empty(); },
        shot))
        << frameProblems(shot, 0xffffffu, 0x000000u);

    pressKeys(window, {"b"});
    ASSERT_TRUE(run->waitForOutput("Toggle BlackOrWhiteBackground: off\n"));
    EXPECT_TRUE(waitForScreenshot(
        window, shotPath("black"), [](const Screenshot& s) { return frameProblems(s, 0x000000u, 0xffffffu).empty(); },
        shot))
        << frameProblems(shot, 0x000000u, 0xffffffu);

    ASSERT_TRUE(requestWindowClose(window));
    EXPECT_EQ(0, run->waitForExit(60s)) << run->errors();
}
