#pragma once
// A reader of a format that is not ours: the test's python3 script run over
// a document the code under test wrote, in a directory of its own.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// What the script printed, or "python3 failed: " and its complaint. The
// script gets the document's path as its argument.
inline std::string runPythonScript(const std::string& stem, const std::string& documentName,
                                   const std::string& document, const std::string& script)
{
    namespace fs = std::filesystem;
    const fs::path directory = fs::temp_directory_path() / (stem + "-" + std::to_string(getpid()));
    fs::create_directories(directory);
    std::ofstream(directory / documentName, std::ios::binary) << document;
    std::ofstream(directory / "read.py") << script;
    const fs::path out = directory / "out.txt";
    const std::string command = "python3 '" + (directory / "read.py").string() + "' '"
                                + (directory / documentName).string() + "' >'" + out.string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in(out, std::ios::binary);
    std::ostringstream printed;
    printed << in.rdbuf();
    in.close();
    std::string text = (WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? "" : "python3 failed: ") + printed.str();
    fs::remove_all(directory);
    return text;
}
