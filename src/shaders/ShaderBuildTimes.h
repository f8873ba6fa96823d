#pragma once
// How long each GLSL program took to build: wall-clock time of its shader
// compiles (each glCompileShader with its status query) and of its link
// (glLinkProgram with its status query). Every program adds its entry when
// it links; a measuring tool takes the entries after building a scene.

#include <string>
#include <vector>

namespace Velmora {

struct ShaderBuildTime {
    // As the program names itself in its messages.
    std::string programName;
    double compileMilliseconds = 0.0;
    // 0 when the link was not tried (a geometry stage it could not take).
    double linkMilliseconds = 0.0;
};

void recordShaderBuildTime(const ShaderBuildTime& time);
// The entries since the last call, in build order; the record is empty
// afterwards.
std::vector<ShaderBuildTime> takeShaderBuildTimes();

} // namespace Velmora
