/*
 * Counts GL errors for a combination from three sources: error lines in the scene's captured
 * output, glGetError, and KHR_debug messages sent to a callback. ErrorWatch installs the callback
 * for as long as it lives, when the context supports it. collect drains all three into an
 * ErrorTally, and addErrors adds a tally into a CombinationResult, keeping the first message only
 * when none was kept before. The debug count and message live at file scope, so whichever collect
 * runs next takes them.
 */
#include "bench/ErrorTally.h"

#include "measure/BenchReport.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <sstream>

namespace {

// KHR_debug messages above notification severity since the last take.
int debugMessageCount = 0;
std::string firstDebugMessage;

// Messages of notification severity are ignored. Only the first message counted since the last
// take is kept, and a negative length means a null-terminated string.
void GLAPIENTRY countDebugMessage(GLenum, GLenum, GLuint, GLenum severity, GLsizei length, const GLchar* message,
                                  const void*)
{
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION)
        return;
    if (debugMessageCount++ == 0 && message != nullptr)
        firstDebugMessage = length >= 0 ? std::string(message, static_cast<std::size_t>(length)) : message;
}

} // namespace

ErrorWatch::ErrorWatch(SceneOutput& sceneOutput)
    : sceneOutput(sceneOutput)
{
    if (!GLEW_KHR_debug || glDebugMessageCallback == nullptr)
        return;
    glEnable(GL_DEBUG_OUTPUT);
    glDebugMessageCallback(countDebugMessage, nullptr);
}

ErrorWatch::~ErrorWatch()
{
    if (GLEW_KHR_debug && glDebugMessageCallback != nullptr) {
        glDebugMessageCallback(nullptr, nullptr);
        glDisable(GL_DEBUG_OUTPUT);
    }
}

void ErrorWatch::collect(ErrorTally& tally)
{
    const std::string text = captured.takeNew();
    // The captured text is appended to the scene's output as well as counted, so it is kept.
    sceneOutput.text += text;
    tally.glErrors += sceneErrorLines(text, tally.first);
    // glGetError is called until it returns GL_NO_ERROR, since several error flags may be set at
    // once.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (tally.glErrors++ == 0 && tally.first.empty())
            tally.first = std::string("glGetError() returned: ") + reinterpret_cast<const char*>(gluErrorString(error));
    }
    if (debugMessageCount > 0) {
        tally.debugMessages += debugMessageCount;
        if (tally.first.empty())
            tally.first = firstDebugMessage;
        // The count is reset, so the next collect sees only messages that arrive after this one.
        debugMessageCount = 0;
    }
}

// Drains every pending error into a tally that is thrown away, so errors from before this call are
// not counted by the next collect.
void ErrorWatch::drop()
{
    ErrorTally ignored;
    collect(ignored);
}

void addErrors(CombinationResult& result, const ErrorTally& tally)
{
    result.glErrors += tally.glErrors;
    result.debugMessages += tally.debugMessages;
    if (result.firstError.empty())
        result.firstError = tally.first;
}

int sceneErrorLines(const std::string& text, std::string& first)
{
    // Counts the lines containing "glGetError() returned" and keeps the first of them when first
    // is still empty.
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("glGetError() returned") == std::string::npos)
            continue;
        if (count++ == 0 && first.empty())
            first = line;
    }
    return count;
}
