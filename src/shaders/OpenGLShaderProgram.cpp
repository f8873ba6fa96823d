/*
 * Builds one GLSL program object for a derived class. The constructor creates the object, the
 * preamble and the library set. The derived loadShaderProgram adds libraries, which compiles them,
 * and then calls linkShaderProgram, which checks any geometry stage, links, reports and records
 * build times. Uniform setters go through a name-to-location map filled on first use, so each name
 * is queried from the driver once.
 */
#include "shaders/OpenGLShaderProgram.h"

#include "gpu/OpenGLCapabilities.h"
#include "shaders/ShaderBuildTimes.h"
#include "shaders/ShaderStatusReport.h"

#include <chrono>
#include <iostream>

namespace Velmora {

OpenGLShaderProgram::OpenGLShaderProgram(OpenGLDriverInfo* driverInfo)
    : driverInfo(driverInfo)
{
    // Two-sided vertex programs are switched on by every program and never
    // off: the lighting of back faces relies on it.
    glEnable(GL_VERTEX_PROGRAM_TWO_SIDE);
    // programObject starts at 0, which glIsProgram rejects, so an object is created here; it must
    // exist before the library set is made, because the set keeps the name by value.
    if (!glIsProgram(programObject))
        programObject = glCreateProgram();
    // The preamble is made before the library set, which keeps a pointer to it and prepends its
    // text to every stage it compiles.
    preamble = std::make_unique<ShaderPreamble>(driverInfo);
    preamble->clear();
    librarySet = std::make_unique<ShaderLibrarySet>(driverInfo, preamble.get(), programObject);
}

OpenGLShaderProgram::~OpenGLShaderProgram()
{
    glUseProgram(0);
    preamble->clear();
    preamble.reset();
    // The library set is released before the program is deleted, because its destructor detaches
    // its shaders only while glIsProgram still accepts the name.
    librarySet.reset();
    if (glIsProgram(programObject))
        glDeleteProgram(programObject);
}

void OpenGLShaderProgram::linkShaderProgram(GLenum inputTopology, GLint maxOutputVertices)
{
    // Every program gets its entry, linked or not: the compiles took time
    // either way.
    const auto recordBuild = [this](double linkMilliseconds) {
        recordShaderBuildTime({programName(), librarySet->compileMilliseconds(), linkMilliseconds});
    };
    // Zero means no program object exists; the attempt is still recorded, with 0 ms for the link.
    if (librarySet->getProgramObject() == 0) {
        std::cout << "Link Shader Error: Shader objects were attempted to be linked to a non-valid shader program!"
                  << std::endl;
        recordBuild(0.0);
        return;
    }
    if (librarySet->hasStage(GEOMETRY_SHADER_STAGE)) {
        if (inputTopology != GL_POINTS && inputTopology != GL_TRIANGLES) {
            std::cout << "Error: You have not specified a supported Geometry Shader Input Topology.\n"
                         "Shader loading process now aborted."
                      << std::endl;
            recordBuild(0.0);
            return;
        }
        const GLint limit = driverInfo->maxGeometryOutputVertices;
        // Example: with a driver limit of 256, a request for 12 passes, and a request for 300
        // aborts before linking.
        if (maxOutputVertices > limit) {
            std::cout << "Error: You have specified a larger number of Geometry Shader output vertices than this GPU "
                         "can handle.\nGL_MAX_GEOMETRY_OUTPUT_VERTICES: "
                      << limit << "\nShader loading process now aborted." << std::endl;
            recordBuild(0.0);
            return;
        }
        // The extension's own entry point: glProgramParameteri belongs to
        // GL_ARB_get_program_binary, which a driver may lack.
        if (geometryProgramParametersApply(*driverInfo)) {
            glProgramParameteriARB(programObject, GL_GEOMETRY_INPUT_TYPE_ARB, static_cast<GLint>(inputTopology));
            glProgramParameteriARB(programObject, GL_GEOMETRY_OUTPUT_TYPE_ARB, GL_TRIANGLE_STRIP);
            glProgramParameteriARB(programObject, GL_GEOMETRY_VERTICES_OUT_ARB, maxOutputVertices);
        }
    }
    // Only glLinkProgram and its status report are timed here; the library set summed the compile
    // time as stages were added.
    const auto start = std::chrono::steady_clock::now();
    glLinkProgram(programObject);
    reportProgramLinkStatus(programObject, programName());
    recordBuild(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

void OpenGLShaderProgram::cacheUniformLocationsOnce(const std::vector<const char*>& names)
{
    if (uniformLocationsCached)
        return;
    for (const char* name : names)
        uniformLocation(name);
    uniformLocationsCached = true;
}

GLint OpenGLShaderProgram::uniformLocation(const std::string& name)
{
    const auto found = uniformLocations.find(name);
    // Missing names are cached too, as the -1 from glGetUniformLocation, so a uniform the program
    // lacks is not queried again.
    if (found != uniformLocations.end())
        return found->second;
    const GLint location = glGetUniformLocation(programObject, name.c_str());
    uniformLocations.emplace(name, location);
    return location;
}

void OpenGLShaderProgram::setUniform1i(const std::string& name, GLint value)
{
    const GLint location = uniformLocation(name);
    // glUniform acts on the current program, so the caller must have made this one current first.
    if (location >= 0)
        glUniform1i(location, value);
}

void OpenGLShaderProgram::setUniform1f(const std::string& name, GLfloat value)
{
    const GLint location = uniformLocation(name);
    if (location >= 0)
        glUniform1f(location, value);
}

} // namespace Velmora
