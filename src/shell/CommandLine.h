#pragma once
// Start-up options: the command line, the usage text, the window placement
// and the option report. Plain functions, so they test without a window.

#include "platform/DefaultFileNames.h"

#include <string>

extern const char* const windowTitleBanner;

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

std::string windowTitleFor(const StartupOptions& options);

// "\nStarting now with options:", the two option lines and an empty line.
std::string optionReportText(const StartupOptions& options);
