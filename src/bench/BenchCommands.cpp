/*
 * Helpers the bench's commands share: reading and writing a whole file as bytes, reading the
 * driver's strings, and report rows for chosen combinations the host cannot draw at all.
 */
#include "bench/BenchCommands.h"

#include "bench/BenchCombinations.h"
#include "app/SceneHost.h"
#include "gpu/OpenGLDriverInfo.h"
#include "scenes/SceneRegistry.h"

#include <GL/glew.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

bool readWholeFile(const std::string& path, std::string& text)
{
    // Binary mode keeps the bytes as they are. A false result means only that the file could not
    // be opened.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool writeWholeFile(const std::string& path, const std::string& text)
{
    // errno is cleared first so the message names only an error raised while opening or writing.
    // Closing before the check lets a failed final flush count as a failure too.
    errno = 0;
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out)
        std::cerr << "velmora-bench: " << path << ": " << (errno != 0 ? std::strerror(errno) : "write failed") << "\n";
    return static_cast<bool>(out);
}

std::string glText(unsigned int name)
{
    const GLubyte* text = glGetString(name);
    // A null pointer from glGetString becomes an empty string rather than undefined behaviour on
    // construction.
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

std::vector<CombinationResult> unsupportedOnThisHost(SceneHost& host, const BenchOptions& options)
{
    std::vector<CombinationResult> rows;
    for (int test : options.tests)
        for (const auto& [c, reason] : combinationsNotSupported(test, host.driver().accumColorBits[0] > 0))
            if (chosenCombination(c, options)) {
                CombinationResult row;
                row.test = c.test;
                row.name = c.name;
                row.cachingMethod = c.methodName;
                row.lightingModel = lightingModelNames[c.lightingModel];
                row.geometryShader = geometryShaderModeNames[c.geometryShader];
                row.effect = benchEffectNames[static_cast<int>(c.effect)];
                row.status = reason;
                rows.push_back(row);
            }
    return rows;
}
