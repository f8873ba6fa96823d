#pragma once
// OpenGL functions beyond 1.1 reach the program through GLEW's pointers,
// which stay null when the driver lacks them: calling one crashes. The
// program checks the ones a scene calls without asking the driver first,
// right after GLEW starts, and ends with one line naming the first missing
// one instead of crashing later.

#include <optional>
#include <string>
#include <vector>

// An OpenGL function: its name, GLEW's pointer to it (null when the driver
// does not provide it) and the OpenGL version that made it core.
struct EntryPoint {
    const char* name;
    void (*address)();
    int coreMajor;
    int coreMinor;
};

// GLEW's pointer of any type, as stored in EntryPoint::address.
template <typename Function> void (*entryPointAddress(Function function))()
{
    return reinterpret_cast<void (*)()>(function);
}

// The line (without line end) naming the first entry point of needed that
// is missing, the test it is missing for and the OpenGL version the whole
// list needs; nothing when every one is there.
std::optional<std::string> missingEntryPointMessage(const std::vector<EntryPoint>& needed, const std::string& testName);
