#pragma once
// Compile and link status of shader and program objects. A stage that
// fails to compile or a program that fails to link is reported on standard
// output with the driver's info log; nothing else about the build changes,
// so a strict driver's refusal is said rather than shown as a blank scene.

#include <GL/glew.h>

#include <string>

// The report of a stage that failed to compile, named by its library
// entry ("<library>_<shader>::<stage>"), and of a program that failed to
// link: one header line, then the driver's log without its trailing line
// ends and NULs (no second line when the log is empty). No final line end.
std::string shaderCompileErrorMessage(const std::string& entryName, const std::string& infoLog);
std::string shaderLinkErrorMessage(const std::string& programName, const std::string& infoLog);

// The driver's info log of a shader or program object, up to its first NUL.
std::string shaderInfoLog(GLuint shader);
std::string programInfoLog(GLuint program);

bool shaderCompiled(GLuint shader);
bool programLinked(GLuint program);

// Read right after glCompileShader and glLinkProgram: on failure print the
// report above and a line end. The result says whether it succeeded.
bool reportShaderCompileStatus(GLuint shader, const std::string& entryName);
bool reportProgramLinkStatus(GLuint program, const std::string& programName);
