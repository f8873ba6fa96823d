// Every key of every scene pressed one after another on the driver level
// the test runs at, a frame drawn after each: nothing may crash and no
// OpenGL error may show, neither in the scene's own report nor pending
// afterwards. Keys whose hardware the driver lacks must be refused quietly.

#include "scenes/FrameComposition.h"
#include "scenes/ModelLoaderTests.h"
#include "scenes/SceneRegistry.h"
#include "scenes/SuperQuadricsTests.h"
#include "scenes/VBOTests.h"
#include "support/CapturedOutput.h"
#include "support/GLTestContext.h"

#include <GL/freeglut.h>

#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One key press: an ordinary key or a GLUT special-key code.
struct Press {
    int key;
    bool special;
};

std::string pressName(const Press& press)
{
    if (press.special) {
        if (press.key >= GLUT_KEY_F1 && press.key <= GLUT_KEY_F12)
            return "F" + std::to_string(press.key - GLUT_KEY_F1 + 1);
        return "special " + std::to_string(press.key);
    }
    if (press.key == ' ')
        return "space";
    return std::string("'") + static_cast<char>(press.key) + "'";
}

void pressKey(TestInterface& scene, const Press& press)
{
    if (press.special)
        scene.specialKeys(press.key, 0, 0);
    else
        scene.keyboard(static_cast<unsigned char>(press.key), 0, 0);
}

class KeySequence {
public:
    // Each character of keys, the whole string `times` times over.
    KeySequence& keys(const std::string& keys, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            for (const char key : keys)
                presses.push_back({static_cast<unsigned char>(key), false});
        return *this;
    }

    KeySequence& special(int key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            presses.push_back({key, true});
        return *this;
    }

    std::vector<Press> presses;
};

// Keys no table lists, ordinary and special: they must do nothing harmful.
KeySequence& keysThatDoNothing(KeySequence& sequence)
{
    return sequence.keys("hy#/").special(GLUT_KEY_LEFT).special(GLUT_KEY_HOME).special(GLUT_KEY_PAGE_DOWN);
}

// The rows of a test's key table but Escape, which would end the program's
// main loop.
std::vector<SceneKeyRow> tableKeys(int test)
{
    std::vector<SceneKeyRow> rows;
    for (const SceneKeyRow& row : sceneRow(test).keyRows())
        if (row.command != "exit")
            rows.push_back(row);
    return rows;
}

// The cube: its keys twice (each toggle back), its letters again in upper
// case, every function key, its own function keys again, and keys that do
// nothing.
std::vector<Press> vboKeys()
{
    KeySequence s;
    for (int round = 0; round < 2; ++round)
        for (const SceneKeyRow& row : tableKeys(1))
            if (!row.special)
                s.presses.push_back({row.key, false});
    for (const SceneKeyRow& row : tableKeys(1))
        if (!row.special && row.key >= 'a' && row.key <= 'z')
            s.presses.push_back({row.key - 'a' + 'A', false});
    for (int key = GLUT_KEY_F1; key <= GLUT_KEY_F12; ++key)
        s.special(key);
    for (const SceneKeyRow& row : tableKeys(1))
        if (row.special)
            s.special(row.key);
    return keysThatDoNothing(s).presses;
}

// The two large scenes share the key table; the order keeps every frame
// cheap on a software driver: the superquadrics down to few slices and
// little repetition, the tessellation level lowered before a lighting
// program tessellates, and the stencil outline off again before the
// geometry stages draw. Then any key of the scene's table the order left
// out, so that a new row is pressed too.
std::vector<Press> frameCompositionKeys(int test)
{
    KeySequence s;
    // Slices (superquadrics: 38 down to 3, a few up and back) and geometry
    // repetition (up twice and back).
    s.keys("z", 35).keys("xxzz").keys("ppoo");
    // The display toggles, each on and off again; 'a' leaves the rotation on.
    s.keys("vvabbwwccggu").keys("u").keys("r");
    s.keys("llddff").keys("ttsseettss").keys("qq");
    // Texturing, then spherical and environment mapping, then back.
    s.keys("tsets").keys("tt");
    // The lighting models; the cartoon ones come with an outline, turned
    // off, on, and to the high-quality one and back.
    s.keys("1234");
    s.keys("5j").keys("6j").keys("j").keys("kk").keys("j").keys("2");
    s.keys("jkkj");
    // Every caching method under the fixed pipeline and a program.
    for (const char lighting : {'1', '2'}) {
        s.keys(std::string(1, lighting));
        for (int key = GLUT_KEY_F1; key <= GLUT_KEY_F5; ++key)
            s.special(key);
    }
    // Motion blur and its size.
    s.special(GLUT_KEY_F6).keys("[[]]").special(GLUT_KEY_F6);
    // The geometry stages without LOD, with a cartoon model (outline off).
    s.special(GLUT_KEY_F8).special(GLUT_KEY_F9).keys("6j").keys("2").special(GLUT_KEY_F7);
    // LOD: switched on under the fixed pipeline, which never tessellates,
    // so that the level comes down from 32 to 1 before a program draws.
    s.keys("1").special(GLUT_KEY_F10).keys("n", 40).keys("2");
    s.keys("78").keys("90").keys("9").keys(" ", 5).keys("mnmn").keys("7788");
    s.special(GLUT_KEY_F11).special(GLUT_KEY_F12).special(GLUT_KEY_F10);
    s.keys("3").keys("4").keys("5j").keys("2");
    s.special(GLUT_KEY_F7);
    // Back to the default method and program.
    s.special(GLUT_KEY_F5).keys("2");
    std::set<std::pair<bool, int>> pressed;
    for (const Press& press : s.presses)
        pressed.insert({press.special, press.key});
    for (const SceneKeyRow& row : tableKeys(test))
        if (pressed.count({row.special, row.key}) == 0)
            s.presses.push_back({row.key, row.special});
    return keysThatDoNothing(s).presses;
}

// The first line of text that reports an OpenGL error, or nothing.
std::string errorLine(const std::string& text)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find("glGetError() returned") != std::string::npos)
            return line;
    return "";
}

// The scenes read the generated models and texture from the run directory,
// as the program does from its own.
class EveryKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_GL_CONTEXT();
        ASSERT_EQ(chdir(VELMORA_RUN_DIRECTORY), 0);
        // From before the scene's construction, whose errors count too.
        output = std::make_unique<CapturedOutput>();
    }

    void TearDown() override { output.reset(); }

    // True when the program would refuse the test on this driver (then the
    // sweep has nothing to run).
    static bool refusedByTheProgram(int test, const char* testName)
    {
        const auto missing = missingEntryPointMessage(sceneRow(test).entryPoints(), testName);
        if (missing)
            std::cerr << "refused: " << *missing << '\n';
        return missing.has_value();
    }

    // Presses the keys in order, drawing a frame after each; every press
    // that shows an error is reported with the keys up to it.
    void sweep(TestInterface& scene, const std::vector<Press>& presses)
    {
        scene.changeSize(testing_gl::windowSize, testing_gl::windowSize);
        scene.renderScene();
        std::string failures;
        int failureCount = 0;
        const auto check = [&](const std::string& where) {
            const std::string line = errorLine(output->takeNew());
            const GLenum pending = testing_gl::takeError();
            if (line.empty() && pending == GL_NO_ERROR)
                return;
            if (++failureCount <= 10)
                failures += where + ": " + (line.empty() ? "" : line + "; ") + "pending error "
                            + std::to_string(pending) + "\n";
        };
        check("construction and first frame");
        std::string pressed;
        for (std::size_t i = 0; i < presses.size(); ++i) {
            const Press& press = presses[i];
            pressKey(scene, press);
            pressed += (pressed.empty() ? "" : " ") + pressName(press);
            scene.renderScene();
            check("press " + std::to_string(i + 1) + " (" + pressName(press) + ")");
        }
        scene.closeFunc();
        check("close");
        EXPECT_EQ(0, failureCount) << failures << "keys pressed: " << pressed;
    }

    // The keys of hardware this driver lacks, each pressed with a frame
    // after it, must print nothing at all; the number of keys checked.
    int expectMissingHardwareKeysSilent(FrameComposition& scene)
    {
        const struct {
            const char* hardware;
            bool SceneCapabilities::*available;
            std::vector<Press> presses;
        } rows[] = {
            // LOD on, its model, and what only LOD uses: alpha, level, adaptive.
            {"tessellation", &SceneCapabilities::tessellation,
             KeySequence()
                 .special(GLUT_KEY_F10)
                 .special(GLUT_KEY_F11)
                 .special(GLUT_KEY_F12)
                 .keys("90")
                 .keys("78nm ")
                 .presses},
            {"accumulation buffer", &SceneCapabilities::accumulation,
             KeySequence().special(GLUT_KEY_F6).keys("[]").presses},
            {"outline target", &SceneCapabilities::outlineTarget, KeySequence().keys("k").presses},
            {"environment target", &SceneCapabilities::environmentTarget,
             scene.kind == SceneKind::ModelLoader ? KeySequence().keys("e").presses : std::vector<Press>{}},
        };
        // An interval that never ends: no frame-rate text between the keys.
        scene.frameRate.fpsStartCounter = std::numeric_limits<std::int64_t>::max();
        scene.changeSize(testing_gl::windowSize, testing_gl::windowSize);
        // The memory report follows the first build a couple of frames later.
        for (int frame = 0; frame < 4; ++frame)
            scene.renderScene();
        output->takeNew();
        int checked = 0;
        for (const auto& row : rows) {
            if (scene.capabilities.*row.available)
                continue;
            for (const Press& press : row.presses) {
                pressKey(scene, press);
                scene.renderScene();
                EXPECT_EQ("", output->takeNew()) << "no " << row.hardware << ": " << pressName(press);
                EXPECT_EQ(GLenum(GL_NO_ERROR), testing_gl::takeError())
                    << "no " << row.hardware << ": " << pressName(press);
                ++checked;
            }
        }
        scene.closeFunc();
        return checked;
    }

    std::unique_ptr<CapturedOutput> output;
};

} // namespace

TEST_F(EveryKey, VBOTests)
{
    if (refusedByTheProgram(1, "VBO Tests"))
        GTEST_SKIP() << "the program refuses the test on this driver";
    VBOTests scene(testing_gl::sceneHost(), testing_gl::windowSize, testing_gl::windowSize, false);
    sweep(scene, vboKeys());
}

TEST_F(EveryKey, SuperQuadricsTests)
{
    if (refusedByTheProgram(2, "Super Quadrics Tests"))
        GTEST_SKIP() << "the program refuses the test on this driver";
    SuperQuadricsTests scene(testing_gl::sceneHost(), testing_gl::windowSize, testing_gl::windowSize, "Textures/",
                             "texture.png", false);
    sweep(scene, frameCompositionKeys(2));
}

TEST_F(EveryKey, ModelLoaderTests)
{
    if (refusedByTheProgram(3, "Model Loader Tests"))
        GTEST_SKIP() << "the program refuses the test on this driver";
    ModelLoaderTests scene(testing_gl::sceneHost(), testing_gl::windowSize, testing_gl::windowSize, "Textures/",
                           "texture.png", "Models/", "colored_sphere.ply", "", false);
    sweep(scene, frameCompositionKeys(3));
}

TEST_F(EveryKey, SuperQuadricsKeysOfMissingHardwareSayNothing)
{
    if (refusedByTheProgram(2, "Super Quadrics Tests"))
        GTEST_SKIP() << "the program refuses the test on this driver";
    SuperQuadricsTests scene(testing_gl::sceneHost(), testing_gl::windowSize, testing_gl::windowSize, "Textures/",
                             "texture.png", false);
    for (int i = 0; i < 35; ++i) // the fewest slices, for quick frames
        scene.keyboard('z', 0, 0);
    if (expectMissingHardwareKeysSilent(scene) == 0)
        GTEST_SKIP() << "the driver lacks none of the hardware keys ask for";
}

TEST_F(EveryKey, ModelLoaderKeysOfMissingHardwareSayNothing)
{
    if (refusedByTheProgram(3, "Model Loader Tests"))
        GTEST_SKIP() << "the program refuses the test on this driver";
    ModelLoaderTests scene(testing_gl::sceneHost(), testing_gl::windowSize, testing_gl::windowSize, "Textures/",
                           "texture.png", "Models/", "colored_sphere.ply", "", false);
    if (expectMissingHardwareKeysSilent(scene) == 0)
        GTEST_SKIP() << "the driver lacks none of the hardware keys ask for";
}

// Below OpenGL 2.0 there are no shader programs, which both large scenes
// build in their constructors: the program must refuse them, and still
// run the cube on a 1.5 driver, whose buffer objects it needs.
TEST_F(EveryKey, BelowOpenGL2OnlyTheCubeRuns)
{
    const std::string version = testing_gl::contextVersion();
    if (version.empty() || version[0] != '1')
        GTEST_SKIP() << "OpenGL " << version;
    EXPECT_TRUE(refusedByTheProgram(2, "Super Quadrics Tests"));
    EXPECT_TRUE(refusedByTheProgram(3, "Model Loader Tests"));
    if (version >= "1.5") {
        EXPECT_FALSE(refusedByTheProgram(1, "VBO Tests"));
    }
}
