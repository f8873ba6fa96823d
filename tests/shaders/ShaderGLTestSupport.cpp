#include "ShaderGLTestSupport.h"

namespace shader_testing {

namespace {

GLCallRecorder* recorder = nullptr;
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

namespace {

// Shader and program logs are read the same way, through their own getters.
template <class GetParameter, class GetLog>
std::string infoLog(GLuint object, GetParameter getParameter, GetLog getLog)
{
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    getLog(object, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
    return log.c_str();
}

} // namespace

std::string shaderInfoLog(GLuint shader)
{
    return infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string programInfoLog(GLuint program)
{
    return infoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

bool compiled(GLuint shader)
{
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

bool linked(GLuint program)
{
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

testing::AssertionResult compiledAndLinked(const Velmora::OpenGLShaderProgram& program)
{
    std::string failures;
    for (const auto& library : program.getShaderLibrarySet().getLibraries()) {
        for (int i = 0; i < SHADER_STAGE_COUNT; ++i) {
            const GLuint shader = library.second->shaderObjects[i];
            if (shader != 0 && !compiled(shader))
                failures += library.first + "::" + shaderStages[i].name + " does not compile:\n" + shaderInfoLog(shader);
        }
    }
    if (!linked(program.getProgramObject()))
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
    __glewGetUniformLocation = countingGetUniformLocation;
    __glewUniform1i = countingUniform1i;
    __glewUniform1f = countingUniform1f;
    __glewAttachShader = recordingAttachShader;
    __glewDeleteShader = recordingDeleteShader;
}

GLCallRecorder::~GLCallRecorder()
{
    __glewGetUniformLocation = realGetUniformLocation;
    __glewUniform1i = realUniform1i;
    __glewUniform1f = realUniform1f;
    __glewAttachShader = realAttachShader;
    __glewDeleteShader = realDeleteShader;
    recorder = nullptr;
}

} // namespace shader_testing
