#pragma once
// The OpenGL errors of a stretch of frames, from three sources: the lines
// a scene prints about glGetError, glGetError itself, and KHR_debug
// messages above notification severity.

#include "platform/CapturedOutput.h"

#include <string>

struct CombinationResult;

// The scenes' own standard output (driver report, key messages, frame
// rate) is collected here while they run, so the bench's report stays
// readable; errors the scenes print are counted from it.
struct SceneOutput {
    std::string text;
};

struct ErrorTally {
    int glErrors = 0;
    int debugMessages = 0;
    std::string first;

    bool any() const { return glErrors > 0 || debugMessages > 0; }
};

// While it lives: std::cout is collected into SceneOutput and KHR_debug
// messages are counted (one watch at a time: the driver calls back into
// one counter).
class ErrorWatch {
public:
    explicit ErrorWatch(SceneOutput& sceneOutput);
    ~ErrorWatch();
    ErrorWatch(const ErrorWatch&) = delete;
    ErrorWatch& operator=(const ErrorWatch&) = delete;

    // Adds what happened since the last collection to tally.
    void collect(ErrorTally& tally);
    // The same, for a stretch whose errors are not wanted.
    void drop();

    // Where std::cout wrote before: findings must not be collected.
    std::streambuf* original() const { return captured.original(); }

private:
    SceneOutput& sceneOutput;
    CapturedOutput captured;
};

// Adds a tally to a sweep's result; the first error stays the first.
void addErrors(CombinationResult& result, const ErrorTally& tally);

// Counts the lines a scene printed about OpenGL errors, and returns the
// first of them in first (unchanged when there is none).
int sceneErrorLines(const std::string& text, std::string& first);
