#pragma once
// The abstract base of the system's GLSL programs: one OpenGL program
// object with its preamble and library set, linked with the checks and
// parameters a geometry stage needs, and a cache of uniform locations so
// that each uniform name costs one location query in the program's life.
// A failed link is reported under the program's name (ShaderStatusReport.h).

#include "gpu/OpenGLDriverInfo.h"
#include "shaders/ShaderLibrarySet.h"
#include "shaders/ShaderPreamble.h"

#include <GL/glew.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora {

class OpenGLShaderProgram {
public:
    // Creates the program object; needs a current context. The record must
    // outlive the program.
    explicit OpenGLShaderProgram(OpenGLDriverInfo* driverInfo);

    // Writes the preamble, adds the libraries and links; returns glGetError
    // read right after linking.
    virtual GLenum loadShaderProgram() = 0;
    // Unbinds programs, detaches and deletes the shader objects and deletes
    // the program object; the context must still be current.
    virtual ~OpenGLShaderProgram();
    // Names the program in its link error message: the class and whatever
    // tells its builds apart. Read while linking, so from loadShaderProgram.
    virtual std::string programName() const = 0;

    OpenGLShaderProgram(const OpenGLShaderProgram&) = delete;
    OpenGLShaderProgram& operator=(const OpenGLShaderProgram&) = delete;

    // Set a uniform of the current program through the location cache; a
    // name the program lacks is skipped silently.
    void setUniform1i(const std::string& name, GLint value);
    void setUniform1f(const std::string& name, GLfloat value);

    GLuint getProgramObject() const { return programObject; }
    const ShaderLibrarySet& getShaderLibrarySet() const { return *librarySet; }

protected:
    // Links after all libraries are added. With a geometry stage the input
    // topology must be GL_POINTS or GL_TRIANGLES and the output vertices
    // within the driver's limit, or the program stays unlinked. After the
    // link a failure is reported with the driver's log.
    void linkShaderProgram(GLenum inputTopology, GLint maxOutputVertices);

    OpenGLDriverInfo* driverInfo;
    std::unique_ptr<ShaderPreamble> preamble;
    std::unique_ptr<ShaderLibrarySet> librarySet;
    GLuint programObject = 0;

    // On the first call only, queries the location of every name that is not
    // cached yet, so that later uniform calls never query.
    void cacheUniformLocationsOnce(const std::vector<const char*>& names);

private:
    GLint uniformLocation(const std::string& name);

    std::map<std::string, GLint> uniformLocations;
    bool uniformLocationsCached = false;
};

} // namespace Velmora
