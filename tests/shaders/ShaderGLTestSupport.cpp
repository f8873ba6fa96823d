/*
 * Implements the shader-test helpers. compiledAndLinked gathers the compile log of every shader
 * object and the program's link log into one assertion result. GLCallRecorder saves five GLEW
 * function pointers and replaces them with wrappers that count or record each call and then
 * forward it to the saved real function. The wrappers reach the live recorder through a file-level
 * pointer, so only one recorder can be served at a time. The destructor puts the real pointers
 * back before clearing that pointer.
 */
#include "ShaderGLTestSupport.h"

#include "shaders/ShaderStatusReport.h"

namespace shader_testing {

namespace {

// This is the recorder the wrappers write to. The constructor sets it and the destructor clears
// it.
GLCallRecorder* recorder = nullptr;
// The real GLEW pointers are kept so that each wrapper still reaches the driver and the destructor
// can restore them.
PFNGLGETUNIFORMLOCATIONPROC realGetUniformLocation = nullptr;
PFNGLUNIFORM1IPROC realUniform1i = nullptr;
PFNGLUNIFORM1FPROC realUniform1f = nullptr;
PFNGLATTACHSHADERPROC realAttachShader = nullptr;
PFNGLDELETESHADERPROC realDeleteShader = nullptr;

GLint GLAPIENTRY countingGetUniformLocation(GLuint program, const GLchar* name)
{
    ++recorder->uniformLocationQueries;
    return realGetUniformLocation(program, name);
}

void GLAPIENTRY countingUniform1i(GLint location, GLint value)
{
    ++recorder->uniformCalls;
    realUniform1i(location, value);
}

void GLAPIENTRY countingUniform1f(GLint location, GLfloat value)
{
    ++recorder->uniformCalls;
    realUniform1f(location, value);
}

void GLAPIENTRY recordingAttachShader(GLuint program, GLuint shader)
{
    recorder->attachedShaders.push_back(shader);
    realAttachShader(program, shader);
}

void GLAPIENTRY recordingDeleteShader(GLuint shader)
{
    recorder->deletedShaders.push_back(shader);
    realDeleteShader(shader);
}

} // namespace

testing::AssertionResult compiledAndLinked(const Velmora::OpenGLShaderProgram& program)
{
    std::string failures;
    for (const auto& library : program.getShaderLibrarySet().getLibraries()) {
        for (int i = 0; i < SHADER_STAGE_COUNT; ++i) {
            const GLuint shader = library.second->shaderObjects[i];
            // A zero object marks a stage with no shader, so that stage is not checked.
            if (shader != 0 && !shaderCompiled(shader))
                failures
                    += library.first + "::" + shaderStages[i].name + " does not compile:\n" + shaderInfoLog(shader);
        }
    }
    // The link is checked even after compile failures, so a single report carries both kinds of
    // log.
    if (!programLinked(program.getProgramObject()))
        failures += "the program does not link:\n" + programInfoLog(program.getProgramObject());
    if (failures.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << failures;
}

GLCallRecorder::GLCallRecorder()
{
    recorder = this;
    realGetUniformLocation = __glewGetUniformLocation;
    realUniform1i = __glewUniform1i;
    realUniform1f = __glewUniform1f;
    realAttachShader = __glewAttachShader;
    realDeleteShader = __glewDeleteShader;
    // All five real pointers are saved above before any is replaced, so the wrappers forward to
    // the driver and not to themselves.
    __glewGetUniformLocation = countingGetUniformLocation;
    __glewUniform1i = countingUniform1i;
    __glewUniform1f = countingUniform1f;
    __glewAttachShader = recordingAttachShader;
    __glewDeleteShader = recordingDeleteShader;
}

GLCallRecorder::~GLCallRecorder()
{
    // The saved pointers are restored before recorder is cleared, so no wrapper stays installed
    // without a recorder.
    __glewGetUniformLocation = realGetUniformLocation;
    __glewUniform1i = realUniform1i;
    __glewUniform1f = realUniform1f;
    __glewAttachShader = realAttachShader;
    __glewDeleteShader = realDeleteShader;
    recorder = nullptr;
}

} // namespace shader_testing
