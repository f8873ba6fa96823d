// The command line: the bytes split at NUL characters are the arguments
// after the program name.

#include "FuzzSupport.h"
#include "scenes/SceneRegistry.h"
#include "shell/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each argument in its own allocation, so that a read past one
    // argument's end is caught rather than landing in the next.
    std::vector<std::vector<char>> arguments;
    arguments.push_back({'v', 'e', 'l', 'm', 'o', 'r', 'a', '\0'});
    std::vector<char> current;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        current.push_back(c);
        if (c == '\0') {
            arguments.push_back(current);
            current.clear();
        }
    }
    if (!current.empty()) {
        current.push_back('\0');
        arguments.push_back(current);
    }
    std::vector<const char*> argv;
    for (const std::vector<char>& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const StartupOptions options = parseCommandLine(static_cast<int>(arguments.size()), argv.data());
    require(options.currentTest >= 1 && options.currentTest <= 3, "the test number is 1, 2 or 3");
    require(options.testName == sceneRow(options.currentTest).title, "the test name belongs to the test number");
    // What the program prints or shows from the options.
    const std::string usage = usageText(argv[0]);
    const std::string title = windowTitleFor(options);
    const std::string report = optionReportText(options);
    require(!usage.empty() && !title.empty() && !report.empty(), "usage, title and report have text");
    return 0;
}
