#pragma once
// Helpers of the shader GL tests: an assertion that a whole program
// compiled and linked, and GLEW entry points swapped for counting wrappers.

#include "shaders/OpenGLShaderProgram.h"
#include "support/GLTestContext.h"

#include <string>
#include <vector>

namespace shader_testing {

// Success when every shader object of the program compiled and the program
// linked; otherwise the info logs, named by library and stage.
testing::AssertionResult compiledAndLinked(const Velmora::OpenGLShaderProgram& program);

// Counts the calls of some GLEW entry points while it lives; the real
// functions still run. One at a time.
class GLCallRecorder {
public:
    GLCallRecorder();
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    int uniformLocationQueries = 0;
    int uniformCalls = 0; // glUniform1i and glUniform1f
    std::vector<GLuint> attachedShaders;
    std::vector<GLuint> deletedShaders;
};

} // namespace shader_testing
