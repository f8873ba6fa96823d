#include "scenes/SceneEntryPoints.h"

#include <GL/glew.h>

namespace {

// Which tests call a row's entry point unconditionally.
enum TestBits : unsigned { vboTests = 1u, superQuadrics = 2u, modelLoader = 4u };

struct Row {
    EntryPoint entryPoint;
    unsigned tests;
};

std::vector<EntryPoint> entryPointsOf(unsigned test)
{
    // Oldest first, so the line names what an old driver lacks first. Key
    // choices (another caching method, a draw call, framebuffer objects,
    // geometry and tessellation stages) are not listed: the scenes decide
    // them by capability.
    const Row rows[] = {
        // The scene texture goes to unit 0; the buffer-object draws choose
        // the client unit of their texture coordinates.
        {{"glActiveTexture", entryPointAddress(glActiveTexture), 1, 3}, superQuadrics | modelLoader},
        {{"glClientActiveTexture", entryPointAddress(glClientActiveTexture), 1, 3}, superQuadrics},
        // The cube's buffers, and the default caching method of the
        // superquadrics.
        {{"glGenBuffers", entryPointAddress(glGenBuffers), 1, 5}, vboTests | superQuadrics},
        {{"glBindBuffer", entryPointAddress(glBindBuffer), 1, 5}, vboTests | superQuadrics},
        {{"glBufferData", entryPointAddress(glBufferData), 1, 5}, vboTests | superQuadrics},
        {{"glIsBuffer", entryPointAddress(glIsBuffer), 1, 5}, superQuadrics},
        {{"glDeleteBuffers", entryPointAddress(glDeleteBuffers), 1, 5}, vboTests | superQuadrics},
        // The lighting programs both large scenes build in their
        // constructors and use for their default lighting model.
        {{"glCreateProgram", entryPointAddress(glCreateProgram), 2, 0}, superQuadrics | modelLoader},
        {{"glIsProgram", entryPointAddress(glIsProgram), 2, 0}, superQuadrics | modelLoader},
        {{"glCreateShader", entryPointAddress(glCreateShader), 2, 0}, superQuadrics | modelLoader},
        {{"glShaderSource", entryPointAddress(glShaderSource), 2, 0}, superQuadrics | modelLoader},
        {{"glCompileShader", entryPointAddress(glCompileShader), 2, 0}, superQuadrics | modelLoader},
        {{"glGetShaderiv", entryPointAddress(glGetShaderiv), 2, 0}, superQuadrics | modelLoader},
        {{"glAttachShader", entryPointAddress(glAttachShader), 2, 0}, superQuadrics | modelLoader},
        {{"glLinkProgram", entryPointAddress(glLinkProgram), 2, 0}, superQuadrics | modelLoader},
        {{"glGetProgramiv", entryPointAddress(glGetProgramiv), 2, 0}, superQuadrics | modelLoader},
        {{"glUseProgram", entryPointAddress(glUseProgram), 2, 0}, superQuadrics | modelLoader},
        {{"glGetUniformLocation", entryPointAddress(glGetUniformLocation), 2, 0}, superQuadrics | modelLoader},
        {{"glUniform1i", entryPointAddress(glUniform1i), 2, 0}, superQuadrics | modelLoader},
        {{"glUniform1f", entryPointAddress(glUniform1f), 2, 0}, superQuadrics | modelLoader},
        {{"glDetachShader", entryPointAddress(glDetachShader), 2, 0}, superQuadrics | modelLoader},
        {{"glIsShader", entryPointAddress(glIsShader), 2, 0}, superQuadrics | modelLoader},
        {{"glDeleteShader", entryPointAddress(glDeleteShader), 2, 0}, superQuadrics | modelLoader},
        {{"glDeleteProgram", entryPointAddress(glDeleteProgram), 2, 0}, superQuadrics | modelLoader},
    };
    std::vector<EntryPoint> needed;
    for (const Row& row : rows)
        if ((row.tests & test) != 0)
            needed.push_back(row.entryPoint);
    return needed;
}

} // namespace

std::vector<EntryPoint> vboTestsEntryPoints()
{
    return entryPointsOf(vboTests);
}

std::vector<EntryPoint> superQuadricsEntryPoints()
{
    return entryPointsOf(superQuadrics);
}

std::vector<EntryPoint> modelLoaderEntryPoints()
{
    return entryPointsOf(modelLoader);
}
