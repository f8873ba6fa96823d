#include "ProgramRun.h"
#include "support/ExpectedUsage.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string exitMessage = "\nNow exiting the Corvane Tests.\n\n";
const std::string vboTitle = "Velmora Version 7.0.0.0: VBO Tests";

// Whether every channel of colour is within tolerance of expected.
bool near(std::uint32_t colour, std::uint32_t expected, int tolerance = 6)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((colour >> shift) & 0xffu);
        const int b = static_cast<int>((expected >> shift) & 0xffu);
        if (a - b > tolerance || b - a > tolerance)
            return false;
    }
    return true;
}

// Whether two shots differ inside the rectangle.
bool regionDiffers(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return true;
    return false;
}

// "NCCCN" as "N 3C N", for readable failure messages.
std::string runLengths(const std::string& letters)
{
    std::string text;
    for (std::size_t at = 0; at < letters.size();) {
        const std::size_t end = letters.find_first_not_of(letters[at], at);
        const std::size_t length = (end == std::string::npos ? letters.size() : end) - at;
        text += (text.empty() ? "" : " ") + (length > 1 ? std::to_string(length) : std::string()) + letters[at];
        at += length;
    }
    return text;
}

// Each test gets its own X server, so nothing else shares its screen or its
// keyboard focus, and an empty working directory, so anything the program
// writes there shows up.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.failure();
        directory = fs::temp_directory_path()
                    / ("velmora-e2e-" + std::to_string(::getpid()) + "-"
                       + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
        shots = fs::temp_directory_path() / ("velmora-shots-" + std::to_string(::getpid()));
        fs::create_directories(shots);
    }

    void TearDown() override
    {
        fs::remove_all(directory);
        fs::remove_all(shots);
    }

    std::unique_ptr<ProgramRun> start(const std::vector<std::string>& arguments,
                                      const std::map<std::string, std::string>& environment = {})
    {
        return std::make_unique<ProgramRun>(VELMORA_BINARY, arguments, directory.string(), environment);
    }

    // The program under apitrace, which records every OpenGL and GLX call
    // of the run into trace.
    std::unique_ptr<ProgramRun> startTraced(const std::vector<std::string>& arguments, const std::string& trace)
    {
        std::vector<std::string> command{"trace", "--api", "gl", "-o", trace, VELMORA_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return std::make_unique<ProgramRun>("/usr/bin/apitrace", command, directory.string());
    }

    // The recorded calls whose lines match the extended regular expression,
    // one per line, without call numbers.
    static std::vector<std::string> tracedCalls(const std::string& trace, const std::string& pattern)
    {
        int status = 0;
        const std::string calls = runCommand(
            "apitrace dump --call-nos=no --color=never '" + trace + "' | grep -E '" + pattern + "'", &status);
        EXPECT_EQ(0, status) << "apitrace dump of " << trace << " found no " << pattern;
        std::vector<std::string> lines;
        std::istringstream text(calls);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    PrivateXServer server;
    fs::path directory;
    fs::path shots;
};

} // namespace

TEST_F(EndToEnd, MissingOptionValueOrHelpPrintsUsageAndExits255)
{
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"-test"}, {"-f", "-model"}, {"-h", "-test", "1"}}) {
        auto run = start(arguments);
        EXPECT_EQ(255, run->waitForExit());
        EXPECT_EQ(expected_usage::velmora(VELMORA_BINARY), run->errors());
        EXPECT_EQ("", run->output());
    }
}

TEST_F(EndToEnd, NoDisplayFailsCleanly)
{
    auto run = start({"-test", "1"}, {{"DISPLAY", ":987"}});
    const int status = run->waitForExit();
    EXPECT_GT(status, 0) << "exit status, not a signal";
    EXPECT_NE(std::string::npos, run->errors().find("freeglut")) << run->errors();
}

TEST_F(EndToEnd, VBOTestsRunsAndAnswersKeysUntilEscape)
{
    auto run = start({"-test", "1", "-disableMultiSample", "-unknown"});
    const unsigned long window = findWindowByTitle(vboTitle);
    ASSERT_NE(0ul, window) << run->errors();

    // Centred at 80 % of the 1920 x 1080 test screen.
    const std::string geometry = runCommand("timeout 5 xdotool getwindowgeometry " + std::to_string(window));
    EXPECT_NE(std::string::npos, geometry.find("Position: 192,108")) << geometry;
    EXPECT_NE(std::string::npos, geometry.find("Geometry: 1536x864")) << geometry;

    ASSERT_TRUE(run->waitForOutput("Current framerate: 60.0 FPS\n")) << run->output();
    const std::string start = run->output();
    EXPECT_EQ(0u, start.find("\nStarting now with options:\nfullscreen:\t\t\tno\ncurrentTest:\t\t\t1\n\n"
                             "\nOpenGL Driver Info\n==================\nvendor:   "));
    EXPECT_NE(std::string::npos, start.find("\n\n\n" + std::string(70, '=') + "\n\n"));
    EXPECT_NE(std::string::npos, start.find("New screenWidth: 1536\nNew screenHeight: 864\n\n"));

    // The cube covers the centre on a white background; the frame rate is
    // red at the top right, the overlay text black at the top left. The
    // window shows a frame only some time after the first line of output.
    const auto firstFrame = [](const Screenshot& shot) {
        return shot.width == 1536 && shot.pixel(5, 432) == 0xffffffu && shot.pixel(768, 432) != 0xffffffu
               && regionHas(shot, 1536 - 120, 0, 1536, 16, 0xff0000u) && regionHas(shot, 0, 0, 200, 60, 0x000000u);
    };
    Screenshot before;
    EXPECT_TRUE(waitForScreenshot(window, (shots / "before.ppm").string(), firstFrame, before));
    ASSERT_EQ(1536, before.width);
    EXPECT_EQ(0xffffffu, before.pixel(5, 432));
    EXPECT_NE(0xffffffu, before.pixel(768, 432));
    EXPECT_TRUE(regionHas(before, 1536 - 120, 0, 1536, 16, 0xff0000u));
    EXPECT_TRUE(regionHas(before, 0, 0, 200, 60, 0x000000u));

    pressKeys(window, {"a", "a", "b", "x", "F2", "F3", "F1", "w", "W", "u", "v", "r"});
    const std::string keys = "Toggle AutoRotate: true\n"
                             "Toggle AutoRotate: false\n"
                             "Toggle BlackOrWhiteBackground: off\n"
                             "currentVBOTest: DRAW_ELEMENTS\n"
                             "currentVBOTest: DRAW_RANGE_ELEMENTS\n"
                             "currentVBOTest: DRAW_ARRAYS\n"
                             "Toggle Wireframe: on\n"
                             "Toggle Wireframe: off\n"
                             "Toggle UI Information: off\n"
                             "Toggle VSynch: off\n"
                             "Camera reset.\n";
    ASSERT_TRUE(run->waitForOutput("Camera reset.\n")) << run->output();
    std::string messages;
    std::istringstream lines(run->output());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Toggle ", 0) == 0 || line.rfind("currentVBOTest: ", 0) == 0 || line == "Camera reset.")
            messages += line + "\n";
    }
    EXPECT_EQ(keys, messages);

    // Black background now; the overlay is off, so the left edge is clear.
    const auto keysShown = [](const Screenshot& shot) {
        return shot.width == 1536 && shot.pixel(5, 432) == 0x000000u && shot.pixel(768, 432) != 0x000000u
               && regionHas(shot, 1536 - 120, 0, 1536, 16, 0xffff00u) && !regionHas(shot, 0, 0, 200, 60, 0xffffffu);
    };
    Screenshot after;
    EXPECT_TRUE(waitForScreenshot(window, (shots / "after.ppm").string(), keysShown, after));
    ASSERT_EQ(1536, after.width);
    EXPECT_EQ(0x000000u, after.pixel(5, 432));
    EXPECT_NE(0x000000u, after.pixel(768, 432));
    EXPECT_TRUE(regionHas(after, 1536 - 120, 0, 1536, 16, 0xffff00u)) << "frame rate in yellow on black";
    EXPECT_FALSE(regionHas(after, 0, 0, 200, 60, 0xffffffu)) << "overlay switched off";

    pressKeys(window, {"Escape"});
    EXPECT_EQ(0, run->waitForExit());
    const std::string all = run->output();
    EXPECT_EQ(1u, occurrences(all, "\nEscape pressed, now exiting Test: VBO Tests.\n\n"));
    EXPECT_EQ(1u, occurrences(all, exitMessage));
    EXPECT_EQ(all.size() - exitMessage.size(), all.rfind(exitMessage)) << "the exit message comes last";
    EXPECT_TRUE(fs::is_empty(directory)) << "nothing is written in the working directory";
}

TEST_F(EndToEnd, MouseDragRotatesTheCube)
{
    // Each vertex is coloured by its position, so the centre of the front
    // face (z = 1) is (0.5, 0.5, 1) and that of the left face (x = -1) is
    // (0, 0.5, 0.5). Dragging 90 pixels to the right with the left button
    // turns the cube by 90 degrees about y, which brings the left face to
    // the front.
    const std::uint32_t frontFaceCentre = 0x8080ffu;
    const std::uint32_t leftFaceCentre = 0x008080u;
    auto run = start({"-test", "1"});
    const unsigned long window = findWindowByTitle(vboTitle);
    ASSERT_NE(0ul, window) << run->errors();
    Screenshot still;
    ASSERT_TRUE(waitForScreenshot(
        window, (shots / "still.ppm").string(),
        [&](const Screenshot& shot) { return shot.width == 1536 && near(shot.pixel(768, 432), frontFaceCentre); },
        still))
        << "centre " << hex(still.width == 1536 ? still.pixel(768, 432) : 0u);

    // Auto-rotation is off and no key is pressed, so the overlay stays as it
    // is and only the drag can change the cube.
    const std::string id = std::to_string(window);
    runCommand("timeout 10 xdotool mousemove --window " + id + " 700 400 mousedown 1 mousemove --window " + id
               + " 745 400 mousemove --window " + id + " 790 400 mouseup 1");
    Screenshot turned;
    EXPECT_TRUE(waitForScreenshot(
        window, (shots / "turned.ppm").string(),
        [&](const Screenshot& shot) { return shot.width == 1536 && near(shot.pixel(768, 432), leftFaceCentre); },
        turned))
        << "centre " << hex(turned.width == 1536 ? turned.pixel(768, 432) : 0u);
    ASSERT_EQ(still.rgb.size(), turned.rgb.size());
    // The cube's part of the window, below the frame-rate text (which may
    // change between the shots) and clear of the overlay lines.
    EXPECT_TRUE(regionDiffers(still, turned, 384, 108, 1152, 756));
    EXPECT_TRUE(requestWindowClose(window));
    EXPECT_EQ(0, run->waitForExit()) << run->errors();
}

TEST_F(EndToEnd, WindowManagerCloseEndsWithStatusZero)
{
    auto run = start({"-test", "1"});
    const unsigned long window = findWindowByTitle(vboTitle);
    ASSERT_NE(0ul, window);
    ASSERT_TRUE(run->waitForOutput("Current framerate: "));
    ASSERT_TRUE(requestWindowClose(window));
    EXPECT_EQ(0, run->waitForExit());
    const std::string all = run->output();
    EXPECT_EQ(1u, occurrences(all, exitMessage));
    EXPECT_EQ(std::string::npos, all.find("Escape pressed"));
    EXPECT_EQ(all.size() - exitMessage.size(), all.rfind(exitMessage));
}

TEST_F(EndToEnd, EachPathIssuesExactlyItsDrawCallAndTheBuffersAreUploadedOnce)
{
    VELMORA_SKIP_TRACED_RUN_UNDER_ASAN();
    const std::string trace = (shots / "vbo.trace").string();
    auto run = startTraced({"-test", "1"}, trace);
    const unsigned long window = findWindowByTitle(vboTitle);
    ASSERT_NE(0ul, window) << run->errors();
    ASSERT_TRUE(run->waitForOutput("Current framerate: "));
    pressKeys(window, {"F2"});
    ASSERT_TRUE(run->waitForOutput("currentVBOTest: DRAW_ELEMENTS\n"));
    pressKeys(window, {"F3"});
    ASSERT_TRUE(run->waitForOutput("currentVBOTest: DRAW_RANGE_ELEMENTS\n"));
    pressKeys(window, {"Escape"});
    ASSERT_EQ(0, run->waitForExit());

    std::vector<std::string> draws;
    std::vector<std::string> uploads;
    int deletes = 0;
    for (const std::string& line : tracedCalls(trace, "^(glDraw|glBufferData|glDeleteBuffers)")) {
        if (line.rfind("glDraw", 0) == 0) {
            if (draws.empty() || draws.back() != line)
                draws.push_back(line);
        } else if (line.rfind("glBufferData", 0) == 0) {
            uploads.push_back(line.substr(0, line.find(", data")));
        } else {
            ++deletes;
        }
    }
    EXPECT_EQ((std::vector<std::string>{
                  "glDrawArrays(mode = GL_QUADS, first = 0, count = 24)",
                  "glDrawElements(mode = GL_TRIANGLES, count = 36, type = GL_UNSIGNED_BYTE, indices = NULL)",
                  "glDrawRangeElements(mode = GL_TRIANGLES, start = 0, end = 12, count = 12, "
                  "type = GL_UNSIGNED_BYTE, indices = NULL)",
              }),
              draws);
    EXPECT_EQ((std::vector<std::string>{
                  "glBufferData(target = GL_ARRAY_BUFFER, size = 288",
                  "glBufferData(target = GL_ARRAY_BUFFER, size = 288",
                  "glBufferData(target = GL_ARRAY_BUFFER, size = 192",
                  "glBufferData(target = GL_ARRAY_BUFFER, size = 288",
                  "glBufferData(target = GL_ELEMENT_ARRAY_BUFFER, size = 36",
              }),
              uploads);
    EXPECT_EQ(5, deletes) << "the five buffers are deleted when the window closes";
}

TEST_F(EndToEnd, OverlayListIsReplayedAndRecompiledAfterEveryKey)
{
    VELMORA_SKIP_TRACED_RUN_UNDER_ASAN();
    // Keys without any action, a character and a function key, still
    // recompile the overlay, once, on the next frame.
    const std::vector<std::string> keys{"x", "F12"};
    const std::string trace = (shots / "overlay.trace").string();
    auto run = startTraced({"-test", "1"}, trace);
    const unsigned long window = findWindowByTitle(vboTitle);
    ASSERT_NE(0ul, window) << run->errors();
    // The frame-rate line comes once a second. Two more of them after a key
    // reached the program's queue mean the key has been handled and frames
    // without a key have followed.
    const std::string rate = "Current framerate: ";
    ASSERT_TRUE(run->waitForOutput(rate, 2, 60s));
    for (const std::string& key : keys) {
        const std::size_t seen = occurrences(run->output(), rate);
        pressKeys(window, {key});
        ASSERT_TRUE(run->waitForOutput(rate, seen + 2, 60s)) << key;
    }
    // Closing through the window manager, not Escape, so no further key
    // reaches the program.
    ASSERT_TRUE(requestWindowClose(window));
    ASSERT_EQ(0, run->waitForExit(60s));

    const std::vector<std::string> calls = tracedCalls(trace, "^(glGenLists|glNewList|glCallList|glXSwapBuffers)");
    ASSERT_FALSE(calls.empty());
    ASSERT_EQ(0u, calls.front().rfind("glGenLists(range = 1) = ", 0)) << calls.front();
    const std::string list = calls.front().substr(calls.front().rfind(' ') + 1);
    // One letter per frame for what it did with the overlay list: "N" for
    // glNewList (compiled), "C" for glCallList (replayed).
    std::string frames;
    std::string frame;
    for (const std::string& call : calls) {
        if (call.rfind("glNewList(list = " + list + ",", 0) == 0)
            frame += "N";
        else if (call == "glCallList(list = " + list + ")")
            frame += "C";
        else if (call.rfind("glXSwapBuffers(", 0) == 0) {
            frames += frame.size() == 1 ? frame : "[" + frame + "]";
            frame.clear();
        }
    }
    EXPECT_TRUE(std::regex_match(frames, std::regex("NC+NC+NC+")))
        << "compiled on the first frame and once after each of " << keys.size()
        << " keys, replayed otherwise: " << runLengths(frames);
}

TEST_F(EndToEnd, DriversTooOldEndWithOneLineAndStatusOne)
{
    const struct {
        const char* version;
        const char* test;
        std::string error;
    } cases[] = {
        // GLEW's initialisation fails; the message after "Error: " is
        // GLEW's own description of that error.
        {"1.0", "1",
         "Error: " + std::string(reinterpret_cast<const char*>(glewGetErrorString(GLEW_ERROR_GL_VERSION_10_ONLY)))
             + "\n"},
        // GLEW starts but leaves the newer entry points null.
        {"1.4", "1",
         "OpenGL entry point glGenBuffers is missing: this driver is too old for the VBO Tests (OpenGL 1.5 or later "
         "needed)\n"},
        {"1.5", "2",
         "OpenGL entry point glCreateProgram is missing: this driver is too old for the Super Quadrics Tests (OpenGL "
         "2.0 or later needed)\n"},
        {"1.4", "3",
         "OpenGL entry point glCreateProgram is missing: this driver is too old for the Model Loader Tests (OpenGL "
         "2.0 or later needed)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("OpenGL ") + c.version + ", test " + c.test);
        auto run = start({"-test", c.test}, {{"MESA_GL_VERSION_OVERRIDE", c.version}});
        EXPECT_EQ(1, run->waitForExit());
        EXPECT_EQ(c.error, run->errors());
        EXPECT_EQ("", run->output()) << "nothing is reported before the entry points are checked";
    }
}

TEST_F(EndToEnd, DisableMultiSampleDropsMultisamplingFromTheWindowAndTheScene)
{
    VELMORA_SKIP_TRACED_RUN_UNDER_ASAN();
    // Xvfb offers no multisampled configurations, so the driver report
    // shows "Sample Buffers: 0" either way; what tells the two apart is the
    // request: the multisampled window asks GLX for sample buffers first
    // (freeglut then falls back), and the scene enables GL_MULTISAMPLE.
    struct Case {
        std::vector<std::string> arguments;
        bool multisampled;
    };
    for (const Case& c : {Case{{"-test", "1"}, true}, Case{{"-test", "1", "-disableMultiSample"}, false}}) {
        SCOPED_TRACE(c.multisampled ? "default" : "-disableMultiSample");
        const std::string trace = (shots / (c.multisampled ? "ms.trace" : "noms.trace")).string();
        auto run = startTraced(c.arguments, trace);
        const unsigned long window = findWindowByTitle(vboTitle);
        ASSERT_NE(0ul, window) << run->errors();
        ASSERT_TRUE(run->waitForOutput("Current framerate: ", 60s));
        ASSERT_TRUE(requestWindowClose(window));
        ASSERT_EQ(0, run->waitForExit(60s));

        bool askedForSampleBuffers = false;
        bool enabledMultisample = false;
        for (const std::string& call : tracedCalls(trace, "^(glXChooseFBConfig|glEnable)\\(")) {
            if (call.rfind("glXChooseFBConfig(", 0) == 0 && call.find("GLX_SAMPLE_BUFFERS, 1,") != std::string::npos)
                askedForSampleBuffers = true;
            if (call == "glEnable(cap = GL_MULTISAMPLE)")
                enabledMultisample = true;
        }
        EXPECT_EQ(c.multisampled, askedForSampleBuffers) << "glXChooseFBConfig with GLX_SAMPLE_BUFFERS 1";
        EXPECT_EQ(c.multisampled, enabledMultisample) << "glEnable(GL_MULTISAMPLE)";
    }
}
