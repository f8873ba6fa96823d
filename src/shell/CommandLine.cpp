/*
 * Turns argv into StartupOptions and builds the texts printed around start-up: the usage text, the
 * window title and the option report. parseCommandLine walks the arguments left to right, and each
 * recognised flag overwrites a default in StartupOptions. -test goes through testNumberFromText
 * and takes its title from sceneRow, so the test number and its name stay in step. The formatting
 * functions read only the options they are given.
 */
#include "shell/CommandLine.h"

#include "scenes/SceneRegistry.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

const char* const windowTitleBanner = "Velmora Version 7.0.0.0: ";

int testNumberFromText(const char* text)
{
    // Leading white space, a sign and digits up to the first other
    // character, as atoi reads them, but without atoi's overflow behaviour.
    errno = 0;
    // errno is cleared first because strtol sets it only on a range error, so a value left over
    // from earlier could not be told apart. Examples: "  +3x" reads 3 and gives 3, "abc" reads 0
    // and gives 1, and twenty nines set ERANGE and give 1.
    const long value = std::strtol(text, nullptr, 10);
    if (errno == ERANGE)
        return 1;
    return value == 2 || value == 3 ? static_cast<int>(value) : 1;
}

StartupOptions parseCommandLine(int argc, const char* const argv[])
{
    StartupOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const bool hasValue = i + 1 < argc;
        // -h ends the scan at once, so no option after it is applied.
        if (std::strcmp(argument, "-h") == 0) {
            options.showUsage = true;
            return options;
        } else if (std::strcmp(argument, "-f") == 0) {
            options.fullscreen = true;
        } else if (std::strcmp(argument, "-disableMultiSample") == 0) {
            options.multisampling = false;
        } else if (std::strcmp(argument, "-test") == 0) {
            // An option that needs a value but came last asks for the usage text. Options already
            // read stay set in the returned value.
            if (!hasValue) {
                options.showUsage = true;
                return options;
            }
            options.currentTest = testNumberFromText(argv[i + 1]);
            options.testName = sceneRow(options.currentTest).title;
        } else if (std::strcmp(argument, "-texture") == 0) {
            if (!hasValue) {
                options.showUsage = true;
                return options;
            }
            options.textureFileName = argv[i + 1];
        } else if (std::strcmp(argument, "-model") == 0) {
            if (!hasValue) {
                options.showUsage = true;
                return options;
            }
            options.modelFileName = argv[i + 1];
        } else if (std::strcmp(argument, "-useModelLoaderDescriptor") == 0) {
            // This flag takes no value. It replaces the empty default with the default descriptor
            // file name. An unrecognised argument matches no branch and is skipped.
            options.modelLoaderDescriptorFileName = defaultModelLoaderDescriptorFileName;
        }
        // The scan moves one position only, so an option's value is also
        // examined as an argument of its own ("-texture -f" also means -f).
    }
    return options;
}

std::string usageText(const std::string& programName)
{
    static const char* const lines[] = {
        "------------------------------------------------------------------\n",
        "   -h                             this text\n",
        "   -f                             full screen mode\n",
        "   -disableMultiSample            disable MultiSample (FSAA) mode (for Intel)\n",
        "   -test #                        start with test  #\n",
        "   -texture #                     use texture file #\n",
        "   -model #                       use model file   #\n",
        "   -useModelLoaderDescriptor      use model loader descriptor file\n",
    };
    std::string text
        = "\nUsage: " + programName + "\n[-h][-f][-test #][-texture #][-model #][-useModelLoaderDescriptor]\n";
    for (const char* line : lines)
        text += line;
    return text;
}

std::string windowTitleFor(const StartupOptions& options)
{
    return std::string(windowTitleBanner) + options.testName;
}

std::string optionReportText(const StartupOptions& options)
{
    std::ostringstream out;
    out << "\nStarting now with options:\n"
        << "fullscreen:\t\t\t" << (options.fullscreen ? "yes" : "no") << "\n"
        << "currentTest:\t\t\t" << options.currentTest << "\n\n";
    return out.str();
}
