/*
 * Checks command-line parsing into StartupOptions, the usage text, the GLUT display mode, the
 * window placement, and the title and option report built from the options. The parsing test is a
 * table: each row gives the arguments after the program name and every option field expected. A
 * local helper adds the program name as argv[0].
 */
#include "app/WindowPlacement.h"
#include "shell/CommandLine.h"
#include "support/ExpectedUsage.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expected values mirror, field by field, the StartupOptions members that the test compares.
struct ParseCase {
    const char* name;
    std::vector<const char*> arguments; // after the program name
    bool showUsage;
    int currentTest;
    const char* testName;
    const char* texture;
    const char* model;
    const char* descriptor;
    bool fullscreen;
    bool multisampling;
};

StartupOptions parse(const std::vector<const char*>& arguments)
{
    // The rows hold only the arguments, so "velmora" is put in front as argv[0].
    std::vector<const char*> argv{"velmora"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

} // namespace

// Options match exactly and by case: "-F", "--test" and "-Test" are ignored like any unknown
// option, and so is the "2" that follows "--test". "-h" sets showUsage and stops the scan, so a
// later "-f" has no effect.
TEST(CommandLine, ParsesOptionsAsATable)
{
    // With no arguments, the options are test 3 "Model Loader Tests", texture.png, dragon.ply, no
    // descriptor, windowed and multisampled. A test number accepts a leading blank and sign and
    // ignores trailing text, so " +3abc" is 3. Any value outside 1 to 3, including text, 7 and an
    // overflowing number, gives test 1. An option that lacks its value sets showUsage but keeps
    // the defaults, and options before it still apply. A value is taken verbatim and still scanned
    // as an option, so "-texture -f" also sets fullscreen.
    const ParseCase cases[] = {
        {"no arguments", {}, false, 3, "Model Loader Tests", "texture.png", "dragon.ply", "", false, true},
        {"test 1", {"-test", "1"}, false, 1, "VBO Tests", "texture.png", "dragon.ply", "", false, true},
        {"test 2", {"-test", "2"}, false, 2, "Super Quadrics Tests", "texture.png", "dragon.ply", "", false, true},
        {"test 7 is test 1", {"-test", "7"}, false, 1, "VBO Tests", "texture.png", "dragon.ply", "", false, true},
        {"text is test 1", {"-test", "x"}, false, 1, "VBO Tests", "texture.png", "dragon.ply", "", false, true},
        {"leading blank and sign",
         {"-test", " +3abc"},
         false,
         3,
         "Model Loader Tests",
         "texture.png",
         "dragon.ply",
         "",
         false,
         true},
        {"huge number is test 1",
         {"-test", "99999999999999999999"},
         false,
         1,
         "VBO Tests",
         "texture.png",
         "dragon.ply",
         "",
         false,
         true},
        {"test last", {"-test"}, true, 3, "Model Loader Tests", "texture.png", "dragon.ply", "", false, true},
        {"texture last",
         {"-f", "-texture"},
         true,
         3,
         "Model Loader Tests",
         "texture.png",
         "dragon.ply",
         "",
         true,
         true},
        {"model last", {"-model"}, true, 3, "Model Loader Tests", "texture.png", "dragon.ply", "", false, true},
        {"help stops the scan",
         {"-h", "-f"},
         true,
         3,
         "Model Loader Tests",
         "texture.png",
         "dragon.ply",
         "",
         false,
         true},
        {"texture value is also an option",
         {"-texture", "-f"},
         false,
         3,
         "Model Loader Tests",
         "-f",
         "dragon.ply",
         "",
         true,
         true},
        {"files taken as text",
         {"-texture", "12", "-model", "a b.obj"},
         false,
         3,
         "Model Loader Tests",
         "12",
         "a b.obj",
         "",
         false,
         true},
        {"no multisampling",
         {"-disableMultiSample"},
         false,
         3,
         "Model Loader Tests",
         "texture.png",
         "dragon.ply",
         "",
         false,
         false},
        {"descriptor",
         {"-useModelLoaderDescriptor"},
         false,
         3,
         "Model Loader Tests",
         "texture.png",
         "dragon.ply",
         "ModelLoaderDescriptor.tsr",
         false,
         true},
        {"unknown and case-different ignored",
         {"-x", "-F", "--test", "2", "-Test"},
         false,
         3,
         "Model Loader Tests",
         "texture.png",
         "dragon.ply",
         "",
         false,
         true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StartupOptions options = parse(c.arguments);
        EXPECT_EQ(c.showUsage, options.showUsage);
        EXPECT_EQ(c.currentTest, options.currentTest);
        EXPECT_EQ(c.testName, options.testName);
        EXPECT_EQ(c.texture, options.textureFileName);
        EXPECT_EQ(c.model, options.modelFileName);
        EXPECT_EQ(c.descriptor, options.modelLoaderDescriptorFileName);
        EXPECT_EQ(c.fullscreen, options.fullscreen);
        EXPECT_EQ(c.multisampling, options.multisampling);
    }
}

TEST(CommandLine, UsageTextIsExact)
{
    // The whole usage text for a given program name must match the expected text exactly.
    EXPECT_EQ(expected_usage::velmora("./velmora"), usageText("./velmora"));
}

TEST(CommandLine, DisplayModeWindowAndReports)
{
    // A double-buffered RGBA window with alpha, depth, stencil and
    // accumulation buffers; multisampled unless switched off.
    const unsigned windowBuffers
        = static_cast<unsigned>(GLUT_RGBA | GLUT_DOUBLE | GLUT_ACCUM | GLUT_ALPHA | GLUT_DEPTH | GLUT_STENCIL);
    // Turning multisampling off removes only GLUT_MULTISAMPLE.
    EXPECT_EQ(windowBuffers | static_cast<unsigned>(GLUT_MULTISAMPLE), displayModeFor(true));
    EXPECT_EQ(windowBuffers, displayModeFor(false));

    // The window takes 80% of each screen side, truncated, and is centred. For 1920 x 1080 this
    // gives 1536 x 864 at (192, 108). For 1280 x 1024, 1024*0.8 = 819.2 becomes 819, and
    // (1024-819)/2 = 102.5 becomes 102. A 1 x 1 screen gives a zero-sized window at the origin.
    const struct {
        int screenWidth, screenHeight, width, height, x, y;
    } windows[] = {
        {1920, 1080, 1536, 864, 192, 108},
        {1280, 1024, 1024, 819, 128, 102},
        {1, 1, 0, 0, 0, 0},
    };
    for (const auto& w : windows) {
        const WindowGeometry geometry = windowGeometryFor(w.screenWidth, w.screenHeight);
        EXPECT_EQ(w.width, geometry.width) << w.screenWidth;
        EXPECT_EQ(w.height, geometry.height) << w.screenHeight;
        EXPECT_EQ(w.x, geometry.x);
        EXPECT_EQ(w.y, geometry.y);
    }

    // Default options match the no-argument parse: test 3, not fullscreen. The report uses tabs
    // and writes fullscreen as yes or no.
    StartupOptions options;
    EXPECT_EQ("Velmora Version 7.0.0.0: Model Loader Tests", windowTitleFor(options));
    EXPECT_EQ("\nStarting now with options:\nfullscreen:\t\t\tno\ncurrentTest:\t\t\t3\n\n", optionReportText(options));
    // "-test x" falls back to test 1, so the title names "VBO Tests".
    options = parse({"-test", "x", "-f"});
    EXPECT_EQ("Velmora Version 7.0.0.0: VBO Tests", windowTitleFor(options));
    EXPECT_EQ("\nStarting now with options:\nfullscreen:\t\t\tyes\ncurrentTest:\t\t\t1\n\n", optionReportText(options));
}
