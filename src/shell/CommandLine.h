#pragma once
// Start-up options: the command line, the usage text, the window placement
// and the option report. Plain functions, so they test without a window.

#include "platform/DefaultFileNames.h"

#include <string>

extern const char* const windowTitleBanner;
extern const char* const testNames[3]; // tests 1 to 3

struct StartupOptions {
    int currentTest = 3;
    std::string testName = "Model Loader Tests";
    std::string textureFileName = defaultTextureFileName;
    std::string modelFileName = defaultModelFileName;
    std::string modelLoaderDescriptorFileName;
    bool fullscreen = false;
    bool multisampling = true;
    // -h, or an option that needs a value came last: print the usage text
    // and exit with status -1.
    bool showUsage = false;
};

StartupOptions parseCommandLine(int argc, const char* const argv[]);

// Test number from the text after -test: 2 and 3 select those tests,
// anything else (including text and out-of-range numbers) test 1.
int testNumberFromText(const char* text);

std::string usageText(const std::string& programName);

// freeglut display-mode bits: RGBA, double, accum, alpha, depth, stencil,
// plus multisample when asked for.
unsigned displayModeFor(bool multisampling);

struct WindowGeometry {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

// 80 % of the screen, centred.
WindowGeometry windowGeometryFor(int screenWidth, int screenHeight);

std::string windowTitleFor(const StartupOptions& options);

// "\nStarting now with options:", the two option lines and an empty line.
std::string optionReportText(const StartupOptions& options);
