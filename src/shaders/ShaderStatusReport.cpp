/*
 * Turns the compile and link status of shader and program objects into pass/fail results. The
 * driver's info log is read only on failure and formatted into one message on standard output. The
 * shader and program paths share the log reader and the message builder, differing only in the GL
 * getters and the header text.
 */
#include "shaders/ShaderStatusReport.h"

#include <iostream>

namespace {

const char* const compileErrorHeader = "Shader compile error in ";
const char* const linkErrorHeader = "Shader link error in ";

std::string errorMessage(const char* header, const std::string& name, std::string infoLog)
{
    // Drivers end their logs differently (a line end, a NUL, nothing); the
    // message ends the same way whatever they do.
    const std::size_t end = infoLog.find_last_not_of(std::string("\n\r\0", 3));
    // Example: a log "error\n\0" keeps "error". A log of only line ends and NULs, or an empty one,
    // becomes empty, so the message is just the header line with its colon.
    infoLog.erase(end == std::string::npos ? 0 : end + 1);
    std::string message = header + name + ":";
    if (!infoLog.empty())
        message += "\n" + infoLog;
    return message;
}

// Shader and program logs are read the same way, through their own getters.
template <class GetParameter, class GetLog> std::string infoLog(GLuint object, GetParameter getParameter, GetLog getLog)
{
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    // A reported length of zero still gets a one-byte buffer, leaving the getter room for its
    // terminating NUL.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    getLog(object, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
    // Building the result from c_str() cuts it at the first NUL, dropping the terminator and
    // anything after it.
    return log.c_str();
}

} // namespace

std::string shaderCompileErrorMessage(const std::string& entryName, const std::string& infoLog)
{
    return errorMessage(compileErrorHeader, entryName, infoLog);
}

std::string shaderLinkErrorMessage(const std::string& programName, const std::string& infoLog)
{
    return errorMessage(linkErrorHeader, programName, infoLog);
}

std::string shaderInfoLog(GLuint shader)
{
    return infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string programInfoLog(GLuint program)
{
    return infoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

bool shaderCompiled(GLuint shader)
{
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

bool programLinked(GLuint program)
{
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

bool reportShaderCompileStatus(GLuint shader, const std::string& entryName)
{
    if (shaderCompiled(shader))
        return true;
    std::cout << shaderCompileErrorMessage(entryName, shaderInfoLog(shader)) << std::endl;
    return false;
}

bool reportProgramLinkStatus(GLuint program, const std::string& programName)
{
    if (programLinked(program))
        return true;
    std::cout << shaderLinkErrorMessage(programName, programInfoLog(program)) << std::endl;
    return false;
}
