#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string title = "Velmora Version 7.0.0.0: Model Loader Tests";
const std::string escapeMessage = "\nEscape pressed, now exiting Test: Model Loader Tests.\n\n";
const std::string exitMessage = "\nNow exiting the Corvane Tests.\n\n";
const std::string rate = "Current framerate: ";
constexpr int width = 1536;
constexpr int height = 864;

struct Rgb {
    int r;
    int g;
    int b;
};

Rgb channels(std::uint32_t colour)
{
    return {static_cast<int>((colour >> 16) & 0xffu), static_cast<int>((colour >> 8) & 0xffu),
            static_cast<int>(colour & 0xffu)};
}

// The model colour (0.75, 0.005, 0.25) under white lights: red well lit,
// blue a third of it, green next to nothing. Highlights, which add white,
// fall outside on purpose.
bool modelColoured(std::uint32_t colour)
{
    const Rgb c = channels(colour);
    return c.r >= 96 && c.g * 8 <= c.r && c.b * 4 >= c.r && c.b * 2 <= c.r;
}

// White lights scale the channels of a colour alike and add the same
// highlight to each, so the model colour can never turn green or blue.
bool greenDominant(std::uint32_t colour)
{
    const Rgb c = channels(colour);
    return c.g >= c.r + 10 && c.g >= c.b + 10;
}

bool blueDominant(std::uint32_t colour)
{
    const Rgb c = channels(colour);
    return c.b >= c.r + 40 && c.b >= c.g + 40;
}

// The overlay's black text at the top left and the frame rate's at the top
// right, on the white background: what every frame of the scene shows.
bool overlayShown(const Screenshot& shot)
{
    return shot.width == width && shot.height == height && regionHas(shot, 0, 0, 300, 40, 0x000000u)
           && regionHas(shot, width - 120, 0, width, 16, 0x000000u) && shot.pixel(width - 5, height / 2) == 0xffffffu;
}

// The lines a key press writes, in order: everything after `from` up to the
// Escape message, without the frame-rate lines and the GPU memory reports
// (a framed empty report on this driver) that come in between.
std::string keyMessages(const std::string& output, std::size_t from)
{
    const std::size_t end = output.find(escapeMessage, from);
    std::istringstream lines(output.substr(from, end == std::string::npos ? std::string::npos : end - from));
    std::string messages;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.rfind(rate, 0) == 0 || line == std::string(70, '='))
            continue;
        messages += line + "\n";
    }
    return messages;
}

// Feeds every recorded call of the trace whose line matches the extended
// regular expression to each, one line at a time without the call number, so
// a trace of a million calls never sits in memory; false when the dump
// fails.
bool forEachTracedCall(const std::string& trace, const std::string& pattern,
                       const std::function<void(const std::string&)>& each)
{
    FILE* pipe
        = popen(("apitrace dump --call-nos=no --color=never '" + trace + "' | grep -E '" + pattern + "'").c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            each(line);
            line.clear();
        }
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each test gets its own X server and a working directory of its own with
// the generated textures and models, so the import logs the program writes
// beside the models stay with the test.
class ModelLoaderEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path run = VELMORA_RUN_DIRECTORY;
        ASSERT_TRUE(fs::exists(run / "Models" / "dragon.ply")) << "the build generates " << run;
        ASSERT_TRUE(server.start()) << server.failure();
        const std::string name
            = std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        directory = fs::temp_directory_path() / ("velmora-model-e2e-" + name);
        shots = fs::temp_directory_path() / ("velmora-model-shots-" + name);
        fs::remove_all(directory);
        fs::remove_all(shots);
        fs::create_directories(directory / "Models");
        fs::create_directories(shots);
        fs::create_directory_symlink(run / "Textures", directory / "Textures");
        for (const fs::directory_entry& model : fs::directory_iterator(run / "Models"))
            fs::create_symlink(model.path(), directory / "Models" / model.path().filename());
    }

    void TearDown() override
    {
        fs::remove_all(directory);
        fs::remove_all(shots);
    }

    std::unique_ptr<ProgramRun> start(const std::vector<std::string>& arguments)
    {
        return std::make_unique<ProgramRun>(VELMORA_BINARY, arguments, directory.string());
    }

    std::unique_ptr<ProgramRun> startTraced(const std::vector<std::string>& arguments, const std::string& trace)
    {
        std::vector<std::string> command{"trace", "--api", "gl", "-o", trace, VELMORA_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return std::make_unique<ProgramRun>("/usr/bin/apitrace", command, directory.string());
    }

    // Escape ends the run with status 0, the scene's Escape message once and
    // the program's exit message once and last; no frame or resize on the
    // way reported an OpenGL error.
    static void expectEscapeExit(ProgramRun& run, unsigned long window)
    {
        pressKeys(window, {"Escape"});
        EXPECT_EQ(0, run.waitForExit(60s)) << run.errors();
        const std::string all = run.output();
        EXPECT_EQ(1u, occurrences(all, escapeMessage));
        EXPECT_EQ(1u, occurrences(all, exitMessage));
        EXPECT_LT(all.find(escapeMessage), all.find(exitMessage));
        EXPECT_EQ(all.size() - exitMessage.size(), all.rfind(exitMessage)) << "the exit message comes last";
        EXPECT_EQ(std::string::npos, all.find("glGetError() returned: ")) << all;
    }

    PrivateXServer server;
    fs::path directory;
    fs::path shots;
};

} // namespace

TEST_F(ModelLoaderEndToEnd, DefaultStartLoadsTheDragonAndCompilesItsDisplayListOnce)
{
    VELMORA_SKIP_TRACED_RUN_UNDER_ASAN();
    const std::string trace = (shots / "dragon.trace").string();
    auto run = startTraced({}, trace);
    const unsigned long window = findWindowByTitle(title, 60s);
    ASSERT_NE(0ul, window) << run->errors();
    // A few frames after the first, so that later frames can be told from
    // the one that compiled the model.
    ASSERT_TRUE(run->waitForOutput(rate, 3, 120s)) << run->output();
    expectEscapeExit(*run, window);

    // The dragon is a tube of 30 sides around the Heighway dragon of 9
    // folds: 2^9 segments give 513 path points, three rounds of corner
    // cutting double them to 4104 rings, two triangles join each side of
    // neighbouring rings and a fan of 30 closes either end, so
    // 4103 * 60 + 60 = 246240 triangles with 738720 corners. The import
    // generates smooth normals and the file has no colours.
    const std::string all = run->output();
    EXPECT_EQ(0u, all.find("\nStarting now with options:\nfullscreen:\t\t\tno\ncurrentTest:\t\t\t3\n\n"));
    EXPECT_NE(std::string::npos, all.find("\nprepareTexture('Textures/texture.png') initialized ok.\n\n"));
    EXPECT_NE(std::string::npos, all.find("\nloadModel('Models/dragon.ply') initialized ok.\n\n"
                                          "Model has primitives of type GL_TRIANGLES with 738720 vertices.\n"
                                          "The vertex stride is 3 (246240 triangles).\n\n"
                                          "Model has associated normals with 738720 normals.\n"
                                          "The normal stride is 3 (246240 normals per primitive).\n\n"))
        << all;
    EXPECT_EQ(1u, occurrences(all, "Model has primitives of type "));
    EXPECT_EQ(std::string::npos, all.find("Model has associated colors"));
    EXPECT_EQ(std::string::npos, all.find("Now loading file: ")) << "one model, no model list";
    EXPECT_TRUE(fs::exists(directory / "Models" / "dragon.ply_log.txt")) << "the import log beside the model";

    // One letter per frame for the model's list: "N" compiled (GL_COMPILE;
    // the overlay's list compiles with GL_COMPILE_AND_EXECUTE), "C" called.
    // Inside the compilation, the one triangle primitive of the dragon.
    std::string model;
    std::string frames;
    std::string frame;
    bool compiling = false;
    std::size_t begins = 0;
    std::size_t normals = 0;
    std::size_t vertices = 0;
    std::string primitive;
    const bool dumped = forEachTracedCall(
        trace, "^(glNewList|glEndList|glCallList|glBegin|glNormal3fv|glVertex3fv|glXSwapBuffers)\\(",
        [&](const std::string& call) {
            if (call.rfind("glNewList(", 0) == 0 && call.find("mode = GL_COMPILE)") != std::string::npos) {
                const std::size_t at = call.find("list = ") + 7;
                const std::string list = call.substr(at, call.find(',', at) - at);
                if (model.empty())
                    model = list;
                frame += list == model ? "N" : "?";
                compiling = true;
            } else if (call == "glEndList()") {
                compiling = false;
            } else if (!model.empty() && call == "glCallList(list = " + model + ")") {
                frame += "C";
            } else if (call.rfind("glXSwapBuffers(", 0) == 0) {
                frames += frame.size() == 1 ? frame : "[" + frame + "]";
                frame.clear();
            } else if (compiling && call.rfind("glBegin(", 0) == 0) {
                ++begins;
                primitive = call;
            } else if (compiling && call.rfind("glNormal3fv(", 0) == 0) {
                ++normals;
            } else if (compiling && call.rfind("glVertex3fv(", 0) == 0) {
                ++vertices;
            }
        });
    ASSERT_TRUE(dumped) << "apitrace dump of " << trace;
    EXPECT_FALSE(model.empty()) << "no list compiled with GL_COMPILE";
    EXPECT_TRUE(std::regex_match(frames, std::regex("\\[NC\\]C{2,}")))
        << "compiled and called on the first frame, only called on the later ones: " << frames;
    EXPECT_EQ(1u, begins);
    EXPECT_EQ("glBegin(mode = GL_TRIANGLES)", primitive);
    EXPECT_EQ(738720u, normals);
    EXPECT_EQ(738720u, vertices);
}

TEST_F(ModelLoaderEndToEnd, SceneKeysPrintTheirMessagesInOrder)
{
    // Which keys the driver allows: tessellation needs GLSL 4.20 and
    // GL_ARB_tessellation_shader, environment mapping GL_EXT_framebuffer_object.
    enum class Needs { nothing, tessellation, framebufferObjects };
    struct Key {
        std::string key;
        std::string message; // empty: the key is refused in that state
        Needs needs = Needs::nothing;
    };
    const std::vector<Key> keys{
        {"q", "Toggle Back Face Culling: on"},
        {"Q", "Toggle Back Face Culling: off"},
        // Without LOD turned on the tessellation keys do nothing.
        {"7", ""},
        {"n", ""},
        {"space", ""},
        {"s", "Toggle Spherical Mapping:on"},
        // t with spherical mapping on clears it and keeps plain texturing.
        {"t", "Toggle Texturing:on"},
        {"t", "Toggle Texturing:off"},
        // e brings spherical mapping and texturing with it; t clears all
        // three and turns plain texturing on again.
        {"e", "Toggle Environment Mapping:on", Needs::framebufferObjects},
        {"t", "Toggle Texturing:on"},
        {"e", "Toggle Environment Mapping:on", Needs::framebufferObjects},
        // s with environment mapping on clears the three first, then turns
        // spherical mapping on.
        {"s", "Toggle Spherical Mapping:on"},
        {"s", "Toggle Spherical Mapping:off"},
        {"e", "Toggle Environment Mapping:on", Needs::framebufferObjects},
        {"e", "Toggle Environment Mapping:off", Needs::framebufferObjects},
        {"F10", "currentGeometryShader: NO_USE with LOD turned on.", Needs::tessellation},
        {"9", "currentLODModel: PN_TRIANGLES", Needs::tessellation},
        {"0", "currentLODModel: PHONG_TESSELLATION", Needs::tessellation},
        {"8", "tessellationAlpha: 1", Needs::tessellation},
        {"7", "tessellationAlpha: 0.95", Needs::tessellation},
        {"7", "tessellationAlpha: 0.9", Needs::tessellation},
        {"n", "tessellationLevel: 31", Needs::tessellation},
        {"m", "tessellationLevel: 32", Needs::tessellation},
        {"m", "tessellationLevel: 33", Needs::tessellation},
        // The adaptive mode goes round from the triangle position metric.
        {"space", "currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_LIGHT_METRIC", Needs::tessellation},
        {"space", "currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_CONTOUR_METRIC", Needs::tessellation},
        {"space", "currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_ALL_METRICS", Needs::tessellation},
        {"space", "currentAdaptiveTesselationMode: NO_ADAPTIVE_TESSELLATION", Needs::tessellation},
        {"space", "currentAdaptiveTesselationMode: ADAPTIVE_TESSELLATION_TRIANGLE_POSITION_METRIC",
         Needs::tessellation},
        {"F6", "useMotionBlurForScene: ACCUM BUFFER"},
        {"bracketright", "motionBlurSize: 0.65"},
        {"bracketright", "motionBlurSize: 0.7"},
        {"bracketleft", "motionBlurSize: 0.65"},
        {"F6", "useMotionBlurForScene: NO_USE"},
        {"u", "Toggle UI Information: off"},
        {"u", "Toggle UI Information: on"},
        {"F7", "currentGeometryShader: NO_USE with LOD turned off."},
        {"space", ""},
        {"m", ""},
        {"q", "Toggle Back Face Culling: on"},
    };

    // The torus of quads: a small model, so frames come quickly.
    auto run = start({"-model", "torus_quads.obj"});
    const unsigned long window = findWindowByTitle(title);
    ASSERT_NE(0ul, window) << run->errors();
    ASSERT_TRUE(run->waitForOutput(rate, 60s)) << run->output();
    const std::string report = run->output();
    const bool tessellation = report.find("420 GLSL Shaders: true\n") != std::string::npos
                              && report.find("GL_ARB_tessellation_shader:\t\ttrue\n") != std::string::npos;
    const bool framebufferObjects = report.find("GL_EXT_framebuffer_object:\t\ttrue\n") != std::string::npos;

    std::vector<std::string> names;
    std::string expected;
    for (const Key& key : keys) {
        names.push_back(key.key);
        const bool allowed = key.needs == Needs::nothing || (key.needs == Needs::tessellation && tessellation)
                             || (key.needs == Needs::framebufferObjects && framebufferObjects);
        if (allowed && !key.message.empty())
            expected += key.message + "\n";
    }
    const std::string last = keys.back().message + "\n";
    const std::size_t from = report.size();
    pressKeys(window, names);
    ASSERT_TRUE(run->waitForOutput(last, occurrences(expected, last), 120s)) << run->output().substr(from);
    expectEscapeExit(*run, window);
    EXPECT_EQ(expected, keyMessages(run->output(), from))
        << (tessellation ? "with" : "without") << " tessellation, " << (framebufferObjects ? "with" : "without")
        << " framebuffer objects";
}

TEST_F(ModelLoaderEndToEnd, ModelIsDrawnInTheModelColourOrItsOwnVertexColours)
{
    struct Case {
        std::string model;
        std::function<bool(const Screenshot&)> drawn;
        std::string what;
    };
    const int cx = width / 2;
    const int cy = height / 2;
    const std::vector<Case> cases{
        // The torus lies around the view axis, centred on the window: its
        // hole shows the background at the centre, and the centre row crosses
        // the ring at the same distance on either side. It has no colours of
        // its own, so it is all in the model colour.
        {"torus_quads.obj",
         [=](const Screenshot& shot) {
             int first = -1;
             int lastPixel = -1;
             for (int x = 0; x < width; ++x)
                 if (modelColoured(shot.pixel(x, cy))) {
                     first = first < 0 ? x : first;
                     lastPixel = x;
                 }
             const int middle = (first + lastPixel) / 2;
             return shot.pixel(cx, cy) == 0xffffffu && first >= 0 && first < cx && lastPixel > cx && middle >= cx - 4
                    && middle <= cx + 4 && !regionHas(shot, 0, 0, width, height, greenDominant)
                    && !regionHas(shot, 0, 0, width, height, blueDominant);
         },
         "white centre, ring in the model colour centred on the middle row, no green or blue"},
        // The sphere's colours follow its normals, (n + 1) / 2: facing the
        // viewer (0.5, 0.5, 1), blue; towards its top (0.5, 1, 0.5), green.
        {"colored_sphere.ply",
         [=](const Screenshot& shot) {
             return blueDominant(shot.pixel(cx, cy)) && regionHas(shot, 300, 0, width - 300, cy, greenDominant)
                    && !regionHas(shot, 0, 0, width, height, modelColoured);
         },
         "blue centre, green above it, nothing in the model colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        auto run = start({"-model", c.model});
        const unsigned long window = findWindowByTitle(title);
        ASSERT_NE(0ul, window) << run->errors();
        Screenshot shot;
        EXPECT_TRUE(waitForScreenshot(
            window, (shots / "model.ppm").string(), [&](const Screenshot& s) { return overlayShown(s) && c.drawn(s); },
            shot))
            << c.what << "; centre " << hex(shot.rgb.empty() ? 0u : shot.pixel(cx, cy));
        ASSERT_EQ(width, shot.width);
        EXPECT_TRUE(regionHas(shot, 0, 0, 300, 40, 0x000000u)) << "overlay text, top left";
        EXPECT_TRUE(regionHas(shot, width - 120, 0, width, 16, 0x000000u)) << "frame rate, top right";
        EXPECT_EQ(0xffffffu, shot.pixel(width - 5, cy)) << "white background";
        expectEscapeExit(*run, window);
    }
}

TEST_F(ModelLoaderEndToEnd, MissingModelIsReportedAndTheSceneRunsWithoutIt)
{
    auto run = start({"-model", "missing.ply"});
    const unsigned long window = findWindowByTitle(title);
    ASSERT_NE(0ul, window) << run->errors();
    ASSERT_TRUE(run->waitForOutput(rate, 2, 60s)) << run->output();
    const std::string all = run->output();
    EXPECT_NE(std::string::npos,
              all.find("Error occurred with loadModel().\nNow aborting loading model 'Models/missing.ply'.\n"))
        << all;
    EXPECT_EQ(std::string::npos, all.find("initialized ok.\n\nModel has")) << "no statistics";
    EXPECT_EQ(std::string::npos, all.find("Model has primitives"));
    EXPECT_TRUE(fs::exists(directory / "Models" / "missing.ply_log.txt")) << "the log is written for a failed load too";

    // The overlay and the frame rate, and nothing where the model would be:
    // between the overlay's columns, below its top-centre block and above
    // its bottom lines.
    Screenshot shot;
    EXPECT_TRUE(waitForScreenshot(
        window, (shots / "empty.ppm").string(),
        [](const Screenshot& s) {
            return overlayShown(s) && !regionHas(s, 620, 80, 1380, 820, [](std::uint32_t c) { return c != 0xffffffu; });
        },
        shot));
    expectEscapeExit(*run, window);
}

TEST_F(ModelLoaderEndToEnd, VertexArraysAndBufferObjectsDrawEachRunOfFacesWithOneCall)
{
    VELMORA_SKIP_TRACED_RUN_UNDER_ASAN();
    // Three quads and two triangles: one run of each size.
    std::ofstream(directory / "Models" / "mixed.obj") << "v -5 -5 0\nv -2 -5 0\nv -2 -2 0\nv -5 -2 0\n"
                                                         "v 2 -5 0\nv 5 -5 0\nv 5 -2 0\nv 2 -2 0\n"
                                                         "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                                         "v -5 1 0\nv -1 1 0\nv -5 5 0\n"
                                                         "v 1 1 0\nv 5 1 0\nv 5 5 0\n"
                                                         "f 1 2 3 4\nf 5 6 7 8\nf 9 10 11 12\n"
                                                         "f 13 14 15\nf 16 17 18\n";
    const std::string trace = (shots / "mixed.trace").string();
    auto run = startTraced({"-test", "3", "-model", "mixed.obj"}, trace);
    const unsigned long window = findWindowByTitle(title, 60s);
    ASSERT_NE(0ul, window) << run->errors();
    ASSERT_TRUE(run->waitForOutput(rate, 60s)) << run->output();
    // Each method for two frame-rate lines: frames drawn after the key.
    for (const auto& [key, message] : {std::pair<const char*, const char*>{"F3", "currentVBOTest: USE_VERTEX_ARRAYS\n"},
                                       {"F5", "currentVBOTest: USE_VBOS\n"}}) {
        pressKeys(window, {key});
        ASSERT_TRUE(run->waitForOutput(message, 60s)) << run->output();
        const std::size_t rates = occurrences(run->output(), rate);
        ASSERT_TRUE(run->waitForOutput(rate, rates + 2, 60s)) << run->output();
    }
    expectEscapeExit(*run, window);

    // The draws of each frame, one line each.
    std::map<std::string, int> frames;
    std::string frame;
    const bool dumped
        = forEachTracedCall(trace, "^(glDrawArrays|glMultiDrawArrays|glXSwapBuffers)\\(", [&](const std::string& call) {
              if (call.rfind("glXSwapBuffers(", 0) == 0) {
                  if (!frame.empty())
                      ++frames[frame];
                  frame.clear();
              } else {
                  frame += call + "\n";
              }
          });
    ASSERT_TRUE(dumped) << "apitrace dump of " << trace;
    ASSERT_EQ(1u, frames.size()) << "every frame drawn from arrays issues the same calls";
    // The triangles' six corners first, then the quads' twelve, four each.
    EXPECT_EQ("glDrawArrays(mode = GL_TRIANGLES, first = 0, count = 6)\n"
              "glMultiDrawArrays(mode = GL_POLYGON, first = {6, 10, 14}, count = {4, 4, 4}, drawcount = 3)\n",
              frames.begin()->first);
    EXPECT_GE(frames.begin()->second, 4) << "frames with vertex arrays and with buffer objects";
}
